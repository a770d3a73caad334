// The delivery-setting switches: what each writes from a given start, that a value already in
// place is not written again, and that the message passes untouched.
#include "modifiers/DeliveryDecorators.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ModifierTestSupport.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"

namespace halyard {
namespace {

const std::string kDeliveryMessage =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\rOBR|1||F1^Path\r";

// The decorators under test change settings and leave the message alone, so the store is replaced
// by one that counts its writes.
class DeliveryDecoratorsTest : public TModifierFrameworkTest {
 protected:
  // The member initializer below has run by the time this body does, so FCounting is valid here.
  // The constructor also comes before SetUp, so the base class sets up with the counting store in
  // place.
  DeliveryDecoratorsTest() { FGlobal = FCounting; }
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
  TRef<TSwitchCountingStore> FCounting = MakeRef<TSwitchCountingStore>();
};

// "Section/Key" to the stored text; a boolean as the store writes it.
using TDeliveryValues = std::map<std::string, std::string>;

TEST_F(DeliveryDecoratorsTest, EachSwitchWritesOnlyWhatDiffers) {
  struct Case {
    const char* Label;
    const char* Decorator;
    TDeliveryValues Before;
    TDeliveryValues After;  // the keys expected written, with their values
  };
  const std::string scanTarget = "SCAN_SECTION/SCAN_TARGET_TYPE";
  const std::string scanTypes = "SCAN_SECTION/SCAN_REPORT_TYPES";
  // An empty After means nothing may be written, either because the value or its default already
  // fits or because a condition is not met. Scan HTML on a fresh store writes three keys but not
  // INLINE_HTML_IMAGES, which already reads as on; with a stored "0" it is written. MDM as HTML
  // switches PDF off only when it has to switch HTML on itself, and the ORR switch depends on
  // exported ACKs.
  const Case cases[] = {
      {"header segments off", "TNoHeaderSegments", {}, {{"BRANNOCK/USE_HL7_HEADER_SEGMENTS", "0"}}},
      {"header segments already on", "TAddHeaderSegments", {}, {}},
      {"header segments on",
       "TAddHeaderSegments",
       {{"BRANNOCK/USE_HL7_HEADER_SEGMENTS", "0"}},
       {{"BRANNOCK/USE_HL7_HEADER_SEGMENTS", "1"}}},
      {"PIT header",
       "TTurnOnPreserveSendingFaciliityInPITHeader",
       {},
       {{"BRANNOCK/PRESERVE_SENDING_FACILITY_IN_PIT_HEADER", "1"}}},
      {"MDM as HTML",
       "TSetConvertMDMToORUHTML",
       {},
       {{"BRANNOCK/CONVERT_MDM_HTML", "1"}, {"BRANNOCK/CONVERT_MDM_PDF", "0"}}},
      {"MDM HTML already on keeps PDF",
       "TSetConvertMDMToORUHTML",
       {{"BRANNOCK/CONVERT_MDM_HTML", "1"}, {"BRANNOCK/CONVERT_MDM_PDF", "1"}},
       {}},
      {"RTF detach", "TSetDetachRTFOff", {}, {{"SERVER/DETACH_RTF_DISPLAY", "0"}}},
      {"PDF detach", "TSetDetachPDFOff", {}, {{"SERVER/DETACH_PDF_DISPLAY", "0"}}},
      {"HTML detach", "TSetDetachHTMLOff", {}, {{"SERVER/DETACH_HTML_DISPLAY", "0"}}},
      {"RTF only as PIT already off", "TSetSaveRTFOnlyMessagesasPITOff", {}, {}},
      {"RTF only as PIT",
       "TSetSaveRTFOnlyMessagesasPITOff",
       {{"SERVER/SAVE_RTF_ONLY_AS_PIT2", "1"}},
       {{"SERVER/SAVE_RTF_ONLY_AS_PIT2", "0"}}},
      {"scanning never", "TSetReportScanningNever", {}, {{scanTypes, "srtNone"}}},
      {"scanning all", "TSetReportScanningAll", {}, {{scanTypes, "srtAllReports"}}},
      {"scanning all already", "TSetReportScanningAll", {{scanTypes, "srtAllReports"}}, {}},
      {"scan PDF already the default", "TSetReportScanningPDF", {}, {}},
      {"a stored TIFF reads as PDF", "TSetReportScanningPDF", {{scanTarget, "tfTiff"}}, {}},
      {"scan PDF", "TSetReportScanningPDF", {{scanTarget, "tfHTML"}}, {{scanTarget, "tfPDF"}}},
      {"scan HTML on a fresh installation",
       "TSetReportScanningHTML",
       {},
       {{scanTarget, "tfHTML"},
        {"BRANNOCK/CONVERT_MDM_HTML", "1"},
        {"BRANNOCK/CONVERT_MDM_PDF", "0"}}},
      {"scan HTML turns inline images on",
       "TSetReportScanningHTML",
       {{"SERVER/INLINE_HTML_IMAGES", "0"}, {"BRANNOCK/CONVERT_MDM_HTML", "1"}},
       {{scanTarget, "tfHTML"}, {"SERVER/INLINE_HTML_IMAGES", "1"}}},
      {"no ORR without exported ACKs", "TNoORRInbound", {}, {}},
      {"no ORR", "TNoORRInbound", {{"SERVER/EXPORT_ACKS", "1"}}, {{"GENERAL/NO_ORR_INBOUND", "1"}}},
      {"no ORR already",
       "TNoORRInbound",
       {{"SERVER/EXPORT_ACKS", "1"}, {"GENERAL/NO_ORR_INBOUND", "1"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // The cases share one store, so the values of the previous one have to go first.
    FCounting->Clear();
    for (const auto& [key, value] : c.Before) {
      // Splits at the first slash: "SERVER/EXPORT_ACKS" becomes section SERVER and key
      // EXPORT_ACKS.
      const std::size_t slash = key.find('/');
      FCounting->Set(key.substr(0, slash), key.substr(slash + 1), value);
    }
    const auto before = FCounting->Values();
    std::map<std::string, int> writesBefore;
    // Setting up a case may itself write a key, so the count is taken here and subtracted later.
    // With "header segments on", the starting "0" is a write that must not be charged to the
    // decorator.
    for (const auto& [key, value] : c.After) writesBefore[key] = FCounting->Writes(key);
    std::vector<std::string> chain = {c.Decorator};
    // Builds a new chain for each run, since one decorated message runs its chain a single time.
    // The second run finds the wanted value in place and must not write it again.
    for (int run = 0; run < 2; ++run)
      EXPECT_EQ(TDecoratedMessage::CreateFromMessagewithDecorators(&chain, kDeliveryMessage)
                    ->HL7Response(false),
                kDeliveryMessage);
    const auto after = FCounting->Values();
    for (const auto& [key, value] : after) {
      const auto was = before.find(key);
      // A key that was absent before counts as changed, so a switch that stores an extra setting
      // fails even if the value equals its default.
      const bool changed = was == before.end() || was->second != value;
      const auto wanted = c.After.find(key);
      if (wanted == c.After.end()) {
        EXPECT_FALSE(changed) << key << " " << value;
        continue;
      }
      // The table writes booleans as "1" and "0", while the store may hold them as "True" and
      // "False", so both spellings are accepted.
      EXPECT_TRUE(value == wanted->second || (value == "True" && wanted->second == "1") ||
                  (value == "False" && wanted->second == "0"))
          << key << " " << value;
      // Written once over the two runs.
      EXPECT_EQ(FCounting->Writes(key) - writesBefore[key], 1) << key;
    }
    // The loop above visits just the keys the store holds, so an expected key that was never
    // written would go unnoticed without this check.
    for (const auto& [key, value] : c.After) EXPECT_TRUE(after.count(key)) << key;
  }
}

}  // namespace
}  // namespace halyard
