// Providers completed from the STF cache and IHIs qualified in PID-3, each run twice to show that
// a second run changes nothing more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/ConvertTestSupport.h"
#include "convert/QualifyAusIHI.h"
#include "convert/UseXCNFromSTF.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kProviderIHIMSH =
    "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M1|P|2.3.1\r";
constexpr const char* kProviderIHIValid = "8003601234567894";

std::vector<std::string> ProviderIHILines(THL7ComboBase& combo, const std::string& name) {
  return ConvertSegmentsNamed(ER7SegmentLines(combo.AsString()), name);
}

class ProviderIHIFixupsTest : public ::testing::Test {
 protected:
  void Load(const std::string& text) {
    FCombo.LoadFromString(text);
    FCombo.HL7Decoder().SetIndividualMessages(true);
    FCombo.HL7Decoder().SetMessageIndex(0);
  }

  TConvertTestFramework FFramework;
  THL7ComboBase FCombo;
};

TEST_F(ProviderIHIFixupsTest, KnownProvidersAreFilledInWhereverTheyStand) {
  FFramework.Registrar->FProviderNames["0123456A"] = {"KNOWN", "KATE"};
  Load(std::string(kProviderIHIMSH) +
       "PV1|1||||||0123456A^X|0123456A|0123456A~9999999Z^STAY^ON||||||||0123456A\r"
       "ORC|NW|||||||||||0123456A\r"
       "OBR|1|||||||||||||||0123456A||||||||||||0123456A\r");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    FFramework.Registrar->FCompletedXCNs.clear();
    TCompleteXCNFromSTF::FixMessage(&FCombo.HL7Decoder());
    // Field order within a segment: PV1-7, 8, 9 (both), 17; ORC-12; OBR-28 before OBR-16.
    EXPECT_EQ(FFramework.Registrar->FCompletedXCNs,
              (std::vector<std::string>{"0123456A/replace", "0123456A/replace",
                                        "0123456A/replace", "9999999Z/replace",
                                        "0123456A/replace", "0123456A/replace",
                                        "0123456A/replace", "0123456A/replace"}));
    EXPECT_EQ(ProviderIHILines(FCombo, "PV1"),
              std::vector<std::string>{"PV1|1||||||0123456A^KNOWN^KATE|0123456A^KNOWN^KATE|"
                                       "0123456A^KNOWN^KATE~9999999Z^STAY^ON||||||||"
                                       "0123456A^KNOWN^KATE"});
    EXPECT_EQ(ProviderIHILines(FCombo, "ORC"),
              std::vector<std::string>{"ORC|NW|||||||||||0123456A^KNOWN^KATE"});
    EXPECT_EQ(ProviderIHILines(FCombo, "OBR"),
              std::vector<std::string>{"OBR|1|||||||||||||||0123456A^KNOWN^KATE||||||||||||"
                                       "0123456A^KNOWN^KATE"});
  }
  ExpectRaisesPrefix<EAssertionFailed>([] { TCompleteXCNFromSTF::FixMessage(nullptr); }, "");
}

TEST_F(ProviderIHIFixupsTest, OnlyValidIHIsOfTheFirstPIDAreQualified) {
  struct Case {
    const char* name;
    std::string pid3;
    std::string expected;
  };
  const std::string ihi = kProviderIHIValid;
  const Case cases[] = {
      {"Medicare number and IHI", "12345678901^^^AUSHICMED^MC~" + ihi,
       "12345678901^^^AUSHICMED^MC~" + ihi + "^^^AUSHIC^NI"},
      {"other components kept", ihi + "^5^M10^OLD&1.2&ISO^MR^FAC",
       ihi + "^5^M10^AUSHIC&1.2&ISO^NI^FAC"},
      {"wrong check digit", "8003601234567895", "8003601234567895"},
      {"HPI-I prefix", "8003611234567893", "8003611234567893"},
      {"fifteen digits", "800360123456789", "800360123456789"},
      {"already qualified", ihi + "^^^AUSHIC^NI", ihi + "^^^AUSHIC^NI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(std::string(kProviderIHIMSH) + "PID|1||" + c.pid3 + "||SMITH^JOHN\rPID|2||" + ihi +
         "||JONES^ANN\r");
    for (int run = 0; run < 2; ++run) {
      QualifyAusIHIInCurrentMessage(FCombo.HL7Decoder());
      EXPECT_EQ(ProviderIHILines(FCombo, "PID"),
                (std::vector<std::string>{"PID|1||" + c.expected + "||SMITH^JOHN",
                                          "PID|2||" + ihi + "||JONES^ANN"}));
    }
  }
}

TEST_F(ProviderIHIFixupsTest, QualificationNeedsIndividualMessagesAndAPID) {
  Load(std::string(kProviderIHIMSH) + "PID|1||" + kProviderIHIValid + "\r");
  FCombo.HL7Decoder().SetIndividualMessages(false);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { QualifyAusIHIInCurrentMessage(FCombo.HL7Decoder()); },
      kQualifyIHINeedsIndividualMessages);
  EXPECT_EQ(ProviderIHILines(FCombo, "PID"),
            std::vector<std::string>{std::string("PID|1||") + kProviderIHIValid});
  Load(std::string(kProviderIHIMSH) + "OBR|1\r");
  const std::string before = FCombo.AsString();
  QualifyAusIHIInCurrentMessage(FCombo.HL7Decoder());
  EXPECT_EQ(FCombo.AsString(), before);
}

}  // namespace
}  // namespace halyard
