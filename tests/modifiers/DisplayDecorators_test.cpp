// The rebuilding decorators' batch envelope and the display-segment decorators: each case a
// message before and after, whole and single-message.
#include "modifiers/DisplayDecorators.h"

#include <gtest/gtest.h>

#include "ModifierTestSupport.h"
#include "core/ebInterfaceBase.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "routing/EMailConnections.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string DisplayTestMSH(const std::string& type, const std::string& id) {
  return "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||" + type + "|" + id + "|P|2.3.1\r";
}
std::string DisplayTestOBX(int setID, const std::string& type, const std::string& code,
                           const std::string& value) {
  return "OBX|" + std::to_string(setID) + "|" + type + "|" + code + "||" + value + "\r";
}
const std::string kDisplayTestOBR = "OBR|1||F1^Path\r";
const std::string kDisplayTestPID = "PID|1||123||Citizen^Jane\r";

// The PIT converter stand-in: the text it returns names the message's control ID.
class TDisplayTestPIT : public TebInterfacedObject, public virtual IHL72PIT {
 public:
  std::string Convert(const std::string& message, std::string&, const std::string&) override {
    const std::size_t end = message.find("|P|");
    const std::size_t start = message.rfind('|', end - 1) + 1;
    return "PIT for " + message.substr(start, end - start);
  }
};

class DisplayDecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
    SetHL72PITMaker(
        [](const std::string&, int) -> TRef<IHL72PIT> { return MakeRef<TDisplayTestPIT>(); });
  }
  void TearDown() override {
    SetHL72PITMaker(nullptr);
    TModifierFrameworkTest::TearDown();
  }

  static std::string Run(const std::string& decorator, const std::string& before, bool single) {
    return MessageModifierFactory()->CreateSingleDecorator(before, decorator)->HL7Response(single);
  }
};

TEST_F(DisplayDecoratorsTest, RebuildingKeepsTheBatchEnvelope) {
  const std::string fhs = "FHS|^~\\&|Lab|LabFac|||||||F1\r";
  const std::string bhs = "BHS|^~\\&|Lab|LabFac|||||||B1\r";
  const std::string bts = "BTS|2\r";
  const std::string fts = "FTS|1\r";
  const std::string text = DisplayTestOBX(1, "FT", "GLU^Glucose^LN", "5.1");
  const std::string html =
      DisplayTestOBX(2, "ED", "HTML^Display format in HTML^AUSPDI", "Lab^text^html^A^<p>x</p>");
  const std::string first = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestOBR + text + html;
  const std::string second = DisplayTestMSH("ORU^R01", "M2") + kDisplayTestOBR + text;
  const std::string firstSelected = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestOBR + html;
  ExpectDecoratorCases({
      {"FHS, BHS, two messages, BTS, FTS", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       fhs + bhs + first + second + bts + fts, false,
       fhs + bhs + firstSelected + second + bts + fts},
      {"no FHS: the BTS is still copied", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       first + second + bts, false, firstSelected + second + bts},
      {"single message: only the first message", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       fhs + bhs + first + second + bts + fts, true, firstSelected},
      {"a lone message", "TSelectOnlyHTMLDisplaySegmentIfPresent", first, false, firstSelected},
  });
}

TEST_F(DisplayDecoratorsTest, SelectsOnlyTheHTMLDisplay) {
  const std::string pit = DisplayTestOBX(1, "FT", "^^PIT", "report");
  const std::string html =
      DisplayTestOBX(2, "ED", "HTML^Display format in HTML^AUSPDI", "Lab^text^html^A^<p>x</p>");
  const std::string pdf = DisplayTestOBX(3, "ED", "PDF^Display format in PDF^AUSPDI",
                                         "Lab^application^pdf^Base64^JVBERi0=");
  const std::string nte = "NTE|1||note\r";
  const std::string head = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestPID + kDisplayTestOBR;
  ExpectDecoratorCases({
      {"PIT, HTML, PDF: the HTML alone", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       head + pit + nte + html + pdf, false, head + nte + html},
      {"no HTML display: every OBX kept", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       head + pit + pdf, false, head + pit + pdf},
      {"lower-case html/auspdi is no HTML display", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       head + pit + DisplayTestOBX(2, "ED", "html^^auspdi", "x"), false,
       head + pit + DisplayTestOBX(2, "ED", "html^^auspdi", "x")},
      {"an RTF display: no PDF added", "TNoAUSPDIAddPDFDisplay",
       head + DisplayTestOBX(1, "FT", "RTF^^AUSPDI", "{\\rtf1 x}"), false,
       head + DisplayTestOBX(1, "FT", "RTF^^AUSPDI", "{\\rtf1 x}")},
  });
}

TEST_F(DisplayDecoratorsTest, AddsThePITDisplayToResults) {
  const std::string head = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestPID + kDisplayTestOBR;
  const std::string glucose = DisplayTestOBX(1, "NM", "GLU^Glucose^LN", "5.1");
  const std::string sodium = DisplayTestOBX(2, "NM", "NA^Sodium^LN", "140");
  const std::string potassium = DisplayTestOBX(3, "NM", "K^Potassium^LN", "4.1");
  const std::string html = DisplayTestOBX(2, "ED", "HTML^^AUSPDI", "Lab^text^html^A^x");
  const std::string pdf = DisplayTestOBX(3, "ED", "PDF^^AUSPDI", "Lab^application^pdf^A^x");
  const auto pitOBX = [](int setID, const std::string& id) {
    return "OBX|" + std::to_string(setID) + "|FT|^^PIT||PIT for " + id + "||||||F\r";
  };
  const std::string order = DisplayTestMSH("ORM^O01", "O1") + kDisplayTestPID + kDisplayTestOBR;
  const std::string second = DisplayTestMSH("ORU^R01", "M2") + kDisplayTestOBR + glucose;
  ExpectDecoratorCases({
      {"three atomic OBX: PIT gets set ID 4", "TAddPITDisplay", head + glucose + sodium + potassium,
       false, head + glucose + sodium + potassium + pitOBX(4, "M1")},
      {"later display OBX dropped: PIT gets set ID 2", "TAddPITDisplay",
       head + glucose + html + pdf, false, head + glucose + pitOBX(2, "M1")},
      {"an only OBX already PIT, lower case", "TAddPITDisplay",
       head + DisplayTestOBX(1, "FT", "pit^^L", "x"), false,
       head + DisplayTestOBX(1, "FT", "pit^^L", "x")},
      {"an order is copied unchanged", "TAddPITDisplay", order + glucose + html, false,
       order + glucose + html},
      {"each message of a batch its own PIT", "TAddPITDisplay",
       "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + order + head + glucose + second + "BTS|3\r", false,
       "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + order + head + glucose + pitOBX(2, "M1") + second +
           pitOBX(2, "M2") + "BTS|3\r"},
  });
}

TEST_F(DisplayDecoratorsTest, FailedPITConversionIsLoggedAndTheMessageKept) {
  SetHL72PITMaker(nullptr);
  const std::string message = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestOBR +
                              DisplayTestOBX(1, "NM", "GLU^Glucose^LN", "5.1");
  EXPECT_EQ(Run("TAddPITDisplay", message, false), message);
  EXPECT_FALSE(FLog->LinesWith(kAddPITSegmentContext).empty());
}

}  // namespace
}  // namespace halyard
