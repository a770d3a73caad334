// The PIT strip and its facility list, and the output switches.
#include "modifiers/PITOutputDecorators.h"

#include <gtest/gtest.h>

#include <vector>

#include "ModifierTestSupport.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7client/handlers/DORXHandler.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "routing/EMailConnections.h"
#include "support/FakePITConverter.h"
#include "util/ebBase64.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

std::string PITOutputMSH(const std::string& facility, const std::string& type) {
  return "MSH|^~\\&|Lab|" + facility + "|PMS|Clinic|20240301||" + type + "|M1|P|2.3.1\r";
}
const std::string kPITOutputBody = "PID|1||123||Smith^John\rOBR|1||F1|FBC^Blood count^L\r";
const std::string kPITOutputPIT = "OBX|1|FT|^^PIT||301 Haemoglobin 150\r";
const std::string kPITOutputHTML = "OBX|2|ED|HTML^^AUSPDI||^TEXT^HTML^A^<p>x</p>\r";

class PITOutputDecoratorsTest : public TModifierFrameworkTest {
 protected:
  PITOutputDecoratorsTest() {
    FGlobal = FCounting;
    FRegistrar = MakeRef<TFakeHL7Registrar>();
  }
  void SetUp() override {
    RegisterModifiers();
    RegisterORXAccess();
    TModifierFrameworkTest::SetUp();
  }
  static std::string Run(const std::string& text, std::vector<std::string> chain) {
    return TDecoratedMessage::CreateFromMessagewithDecorators(&chain, text)->HL7Response(false);
  }
  TRef<TSwitchCountingStore> FCounting = MakeRef<TSwitchCountingStore>();
};

TEST_F(PITOutputDecoratorsTest, PITIsStrippedOrBecomesTheFormattedReport) {
  const std::string oru = PITOutputMSH("LabFac", "ORU^R01") + kPITOutputBody;
  const std::string app =
      PITOutputMSH("Adelaide Pathology Partners^14213^AUSNATA", "ORU^R01") + kPITOutputBody;
  const std::string adt = PITOutputMSH("LabFac", "ADT^A08") + "PID|1\r" + kPITOutputPIT;
  ExpectDecoratorCases({
      {"lone PIT becomes FT", "TConvertPIT2HL7AndStrip", oru + kPITOutputPIT, false,
       oru + "OBX|1|FT|||Haemoglobin 150\\.br\\||||||F\r"},
      {"PIT beside an HTML display is dropped", "TConvertPIT2HL7AndStrip",
       oru + kPITOutputPIT + kPITOutputHTML, false, oru + kPITOutputHTML},
      {"ADT passes", "TConvertPIT2HL7AndStrip", adt, false, adt},
      {"not a listed facility", "TConvertPIT2HL7AndStripUnlessSpecificHD",
       app + kPITOutputPIT + kPITOutputHTML, false, app + kPITOutputHTML},
  });
  // Once the facility is listed, its messages keep their PIT; running the list twice adds it once.
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(Run(oru, {"TConvertToPITOnAPPSendingFacilityHD"}), oru);
  EXPECT_EQ(FCounting->Writes("SERVER/ConvertToPITOnSpecificSendingFacilityHDs"), 1);
  EXPECT_EQ(FCounting->Values().at("SERVER/ConvertToPITOnSpecificSendingFacilityHDs"),
            "Adelaide Pathology Partners^14213^AUSNATA");
  ExpectDecoratorCases({
      {"listed facility kept", "TConvertPIT2HL7AndStripUnlessSpecificHD",
       app + kPITOutputPIT + kPITOutputHTML, false, app + kPITOutputPIT + kPITOutputHTML},
      {"other facility still stripped", "TConvertPIT2HL7AndStripUnlessSpecificHD",
       oru + kPITOutputPIT + kPITOutputHTML, false, oru + kPITOutputHTML},
  });
}

TEST_F(PITOutputDecoratorsTest, OutputSwitchesWriteOnlyWhatDiffers) {
  const std::string keys[] = {"SERVER/CONVERT_TO_PIT",
                              "BRANNOCK/PRESERVE_SENDING_FACILITY_IN_PIT_HEADER",
                              "SERVER/CONVERT_HL7_TO_HL7_V2_XML"};
  struct Case {
    const char* Decorator;
    int Before[3];
    int After[3];
  } cases[] = {
      {"TConvert2PITUseQDSendingFacility", {0, 1, 1}, {1, 0, 0}},
      {"TConvert2PITPreserveSendingFacility", {0, 0, 0}, {1, 1, 0}},
      {"TConvert2PITPreserveSendingFacility", {1, 1, 0}, {1, 1, 0}},
      {"TConvertHL7ToHL7V2XML", {1, 0, 0}, {0, 1, 1}},
  };
  const std::string oru = PITOutputMSH("LabFac", "ORU^R01") + kPITOutputBody;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Decorator);
    FCounting->Clear();
    int writes[3];
    for (int key = 0; key < 3; ++key) {
      const std::size_t slash = keys[key].find('/');
      FCounting->Set(keys[key].substr(0, slash), keys[key].substr(slash + 1),
                     std::to_string(c.Before[key]));
      writes[key] = FCounting->Writes(keys[key]);
    }
    for (int run = 0; run < 2; ++run) EXPECT_EQ(Run(oru, {c.Decorator}), oru);
    const auto values = FCounting->Values();
    for (int key = 0; key < 3; ++key) {
      const std::string value = values.at(keys[key]);
      EXPECT_EQ(value == "1" || value == "True", c.After[key] == 1) << keys[key];
      EXPECT_EQ(FCounting->Writes(keys[key]) - writes[key], c.Before[key] == c.After[key] ? 0 : 1)
          << keys[key];
    }
  }
}

// The PIT text of a message: its control ID, and the file name it chose.
class TPITOutputConverter : public TFakePITConverter {
 public:
  std::string Convert(const std::string& message, std::string& fileName,
                      const std::string&) override {
    const std::size_t at = message.find("|P|");
    fileName = "pit" + message.substr(at - 2, 2) + ".pit";
    return "001 " + message.substr(at - 2, 2) + "\r\n";
  }
};

TEST_F(PITOutputDecoratorsTest, EachMessageBecomesAPITMessageWithItsAcknowledgement) {
  SetHL72PITMaker(
      [](const std::string&, int) -> TRef<IHL72PIT> { return MakeRef<TPITOutputConverter>(); });
  const std::string first = "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r" +
                            kPITOutputBody + kPITOutputPIT;
  const std::string second =
      "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M2|P|2.3.1\r" + kPITOutputBody;
  const std::string reply =
      Run("FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + first + second + "BTS|2\rFTS|1\r",
          {"TPITAndACKinMessage"});
  SetHL72PITMaker(nullptr);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = reply.find('\r', start)) != std::string::npos; start = end + 1)
      out.push_back(reply.substr(start, end - start));
    return out;
  }();
  ASSERT_EQ(lines.size(), 12u) << reply;
  EXPECT_EQ(lines[0], "FHS|^~\\&|Lab");
  EXPECT_EQ(lines[1], "BHS|^~\\&|Lab");
  EXPECT_EQ(lines[10], "BTS|2");
  EXPECT_EQ(lines[11], "FTS|1");
  for (int message = 0; message < 2; ++message) {
    SCOPED_TRACE(message);
    const std::string id = "M" + std::to_string(message + 1);
    const std::string pit = "001 " + id + "\r\n";
    const std::size_t at = 2 + message * 4;
    EXPECT_NE(lines[at].find("|ORU^PIT|"), std::string::npos) << lines[at];
    EXPECT_EQ(lines[at + 1].rfind("OBR|1||pit" + id + ".pit^", 0), 0u) << lines[at + 1];
    EXPECT_NE(lines[at + 1].find("|PIT^PIT Version of Messages^L|"), std::string::npos);
    EXPECT_EQ(lines[at + 2].rfind("OBX|1|ED|^" + MD5HexOfString(pit) + "^PIT||", 0), 0u)
        << lines[at + 2];
    EXPECT_NE(lines[at + 2].find(Base64EncodeString(pit)), std::string::npos) << lines[at + 2];
    EXPECT_EQ(lines[at + 3].rfind("OBX|2|ED|ACK^HL7 ACK^L||", 0), 0u) << lines[at + 3];
  }
}

}  // namespace
}  // namespace halyard
