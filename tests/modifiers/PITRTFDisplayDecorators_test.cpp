// The PIT and RTF display decorators: each case a message before and after, under the settings
// the case names.
#include "modifiers/PITRTFDisplayDecorators.h"

#include <gtest/gtest.h>

#include <map>

#include "ModifierTestSupport.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7RegistrarFake.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "routing/EMailConnections.h"
#include "support/FakePITConverter.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Only the type (MSH-9) and control ID (MSH-10) vary. The fixed P that follows the ID matters: the
// test converter below finds the ID by searching for "|P|".
std::string PITRTFTestMSH(const std::string& type, const std::string& id = "M1") {
  return "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||" + type + "|" + id + "|P|2.3.1\r";
}
// The value goes to OBX-5 and a status, if given, to OBX-11. Without a status the segment ends
// right after the value, with no trailing bars. The cases compare whole strings, so an extra bar
// would fail them.
std::string PITRTFTestOBX(int setID, const std::string& type, const std::string& code,
                          const std::string& value, const std::string& status = "") {
  return "OBX|" + std::to_string(setID) + "|" + type + "|" + code + "||" + value +
         (status.empty() ? "" : "||||||" + status) + "\r";
}
// These three segments frame the displays under test. The OBR opens a report, and the NTE serves
// to stand after a display or between the OBR and its OBX segments, which is how position rules
// are tested.
const std::string kPITRTFTestPID = "PID|1||123||Citizen^Jane\r";
const std::string kPITRTFTestOBR = "OBR|1||F1^Path\r";
const std::string kPITRTFTestNTE = "NTE|1||note\r";

// Names the laboratory it was made for and the message's control ID.
class TPITRTFTestConverter : public TFakePITConverter {
 public:
  explicit TPITRTFTestConverter(std::string laboratory) : FLaboratory(std::move(laboratory)) {}
  // Builds no real PIT. It returns a line starting "001 " that shows which laboratory and which
  // message reached the converter, so an expected string can prove both. The other two arguments
  // are ignored.
  std::string Convert(const std::string& message, std::string&, const std::string&) override {
    // For "...|ORU^R01|M1|P|2.3.1", end is the bar after M1. Searching backwards from the
    // character before it finds the bar in front of M1, so the substring is "M1". This takes the
    // first "|P|" in the text, so a batch yields M1 and then M2 only if each message is converted
    // on its own.
    const std::size_t end = message.find("|P|");
    const std::size_t start = message.rfind('|', end - 1) + 1;
    return "001 " + FLaboratory + " " + message.substr(start, end - start);
  }

 private:
  std::string FLaboratory;
};

// One row of a table test. Settings holds what differs from the defaults of the test, and an empty
// map means none are set. Before and After are complete messages compared character by character,
// so After must also state what is to stay unchanged.
struct TPITRTFCase {
  const char* Label;
  const char* Decorator;
  // Global settings "SECTION/KEY" = value for this case.
  std::map<std::string, std::string> Settings;
  std::string Before;
  std::string After;
};

class PITRTFDisplayDecoratorsTest : public TModifierFrameworkTest {
 protected:
  // The laboratory's name is read through the registrar.
  PITRTFDisplayDecoratorsTest() { FRegistrar = MakeRef<TFakeHL7Registrar>(); }
  // The constructor has already set the registrar by the time this runs. GoogleTest builds a new
  // fixture object for each test, so RegisterModifiers is called again for each one when the tests
  // share a process.
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
    // Replaces the PIT converter with the predictable one above. An empty laboratory name would
    // turn up as "?" in the result, so the cases that expect "LabFac" also prove that the name was
    // found.
    SetHL72PITMaker([](const std::string& laboratory, int) -> TRef<IHL72PIT> {
      return MakeRef<TPITRTFTestConverter>(laboratory.empty() ? "?" : laboratory);
    });
  }
  void TearDown() override {
    // The maker is installed through a free function and not held by the fixture, so it is taken
    // back here, before the base class tears down. Otherwise the test converter would stay in
    // place after this test.
    SetHL72PITMaker(nullptr);
    TModifierFrameworkTest::TearDown();
  }

  // Takes each row through the same steps: apply its settings, run the one named decorator on
  // Before, compare with After, then blank the settings. The rows share one FGlobal, so their
  // independence rests on that last step.
  void ExpectCases(const std::vector<TPITRTFCase>& cases) {
    for (const TPITRTFCase& c : cases) {
      SCOPED_TRACE(c.Label);
      for (const auto& [key, value] : c.Settings) {
        // Splits at the first slash, so "SERVER/CONVERT_TO_PIT" gives section "SERVER" and key
        // "CONVERT_TO_PIT". A key without a slash would be used whole for both parts, because npos
        // + 1 wraps round to 0.
        const std::size_t slash = key.find('/');
        FGlobal->Set(key.substr(0, slash), key.substr(slash + 1), value);
      }
      // EXPECT_EQ records a mismatch and carries on, so the settings are still blanked below. An
      // ASSERT would return from the function first and leave them set. With false as the
      // argument, a batch comes back whole, as the batch row shows.
      EXPECT_EQ(MessageModifierFactory()
                    ->CreateSingleDecorator(c.Before, c.Decorator)
                    ->HL7Response(false),
                c.After);
      // Settings are overwritten with an empty string, not put back to an earlier value. The rows
      // rely on empty acting as not switched on: BADRTF is "1" in one row, and the next row
      // expects escaped RTF again.
      for (const auto& [key, value] : c.Settings) {
        const std::size_t slash = key.find('/');
        FGlobal->Set(key.substr(0, slash), key.substr(slash + 1), "");
      }
    }
  }
};

TEST_F(PITRTFDisplayDecoratorsTest, RepairsAndCompletesPITDisplays) {
  const std::string head = PITRTFTestMSH("ORU^R01") + kPITRTFTestPID + kPITRTFTestOBR;
  const std::string glucose = PITRTFTestOBX(1, "NM", "GLU^Glucose^LN", "5.1");
  // The set ID is 2 even where no OBX comes before it. The expected messages keep that 2, so these
  // decorators are also held to leaving set IDs alone.
  const auto pit = [](const std::string& text, const std::string& code = "^^PIT") {
    return PITRTFTestOBX(2, "FT", code, text);
  };
  // Four lines, numbered 301, 309, 319 and 311. The 309 and 319 lines should each become an empty
  // "301 " line, which also drops the word "more", while 301 and 311 keep their text. The last
  // line has no line end here but gains one in the result.
  const std::string blank = "301 text\\.br\\309\\.br\\319 more\\.br\\311 end";
  // Numbers 001, 100 and 200 with no 110. The first number above 110 is 200, so "110 Your
  // Reference :" belongs between 100 and 200.
  const std::string short110 = "001 a\\.br\\100 b\\.br\\200 c";
  ExpectCases({
      {"309 and 319 lines become 301 blanks",
       "TFixMDEncapsulatedPITBlankLines",
       {},
       head + glucose + pit(blank),
       head + glucose + pit("301 text\\.br\\301 \\.br\\301 \\.br\\311 end\\.br\\")},
      {"any PIT code, anywhere in the message",
       "TFixMDEncapsulatedPITBlankLines",
       {},
       head + pit("309 x", "PIT^^auspdi") + glucose,
       head + pit("301 \\.br\\", "PIT^^auspdi") + glucose},
      {"blank lines kept while output is converted to PIT",
       "TFixMDEncapsulatedPITBlankLines",
       {{"SERVER/CONVERT_TO_PIT", "1"}},
       head + pit(blank),
       head + pit(blank)},
      {"line 110 before the first line above it",
       "TAddLine110ToPIT",
       {},
       head + glucose + pit(short110),
       head + glucose + pit("001 a\\.br\\100 b\\.br\\110 Your Reference :\\.br\\200 c\\.br\\")},
      {"no line above 110: only the line ends rewritten",
       "TAddLine110ToPIT",
       {},
       head + pit("001 a\\.br\\100 b"),
       head + pit("001 a\\.br\\100 b\\.br\\")},
      {"a first line 110 changes nothing",
       "TAddLine110ToPIT",
       {},
       head + pit("110 ref\\.br\\200 c\\.br\\"),
       head + pit("110 ref\\.br\\200 c\\.br\\")},
      {"a later line 110 stops the search",
       "TAddLine110ToPIT",
       {},
       head + pit("001 a\\.br\\110 ref\\.br\\200 c\\.br\\"),
       head + pit("001 a\\.br\\110 ref\\.br\\200 c\\.br\\")},
      {"the PIT display must close the message",
       "TAddLine110ToPIT",
       {},
       head + pit(short110) + kPITRTFTestNTE,
       head + pit(short110) + kPITRTFTestNTE},
      {"only ORU^R01",
       "TAddLine110ToPIT",
       {},
       PITRTFTestMSH("ORU^R03") + kPITRTFTestOBR + pit(short110),
       PITRTFTestMSH("ORU^R03") + kPITRTFTestOBR + pit(short110)},
      {"short PIT expanded",
       "TExpandPITDisplayToFullPIT",
       {},
       head + glucose + pit("100 short"),
       head + glucose + pit("001 LabFac M1")},
      {"full PIT kept",
       "TExpandPITDisplayToFullPIT",
       {},
       head + pit("001 full"),
       head + pit("001 full")},
      {"expansion: the PIT display must close the message",
       "TExpandPITDisplayToFullPIT",
       {},
       head + pit("100 short") + kPITRTFTestNTE,
       head + pit("100 short") + kPITRTFTestNTE},
      {"each message of a batch",
       "TExpandPITDisplayToFullPIT",
       {},
       "FHS|^~\\&|Lab\r" + head + pit("1") + PITRTFTestMSH("ORU^R01", "M2") + kPITRTFTestOBR +
           pit("2") + "FTS|1\r",
       "FHS|^~\\&|Lab\r" + head + pit("001 LabFac M1") + PITRTFTestMSH("ORU^R01", "M2") +
           kPITRTFTestOBR + pit("001 LabFac M2") + "FTS|1\r"},
  });
}

TEST_F(PITRTFDisplayDecoratorsTest, StripsOrUsesRTFDisplays) {
  const std::string rtf = "{\\rtf1 report}";
  // An ED value has five components, here source, type, subtype, encoding and data. The report
  // text is Base64 in the fifth, so a decorator that wants the RTF itself has to decode it.
  const std::string rtfED = "Lab^TEXT^RTF^Base64^" + Base64EncodeString(rtf);
  // The same RTF display is built twice, with set ID 1 and set ID 4, to stand as the first OBX and
  // as a later one.
  const std::string rtfFirst = PITRTFTestOBX(1, "ED", "RTF^^AUSPDI", rtfED);
  const std::string text = PITRTFTestOBX(2, "FT", "GLU^Glucose^LN", "report");
  const std::string html = PITRTFTestOBX(3, "ED", "HTML^^AUSPDI", "Lab^TEXT^HTML^A^x");
  const std::string rtfLater = PITRTFTestOBX(4, "ED", "RTF^^AUSPDI", rtfED);
  const std::string strip = "BRANNOCK/STRIP_RTF_DISPLAY";
  const auto result = [](const std::string& type) {
    return PITRTFTestMSH(type) + kPITRTFTestPID + kPITRTFTestOBR;
  };
  // What protects an RTF display is being the first OBX in the message, not its set ID. In the
  // first row the RTF in front survives and the one after the HTML goes; the remaining segments
  // keep set IDs 1, 2 and 3. In the REF^I12 row the text is the first OBX although its set ID is
  // 2. The ORU^R03 and MDM rows have the setting on, so it is the message type alone that keeps
  // their RTF.
  ExpectCases({
      {"first OBX kept, later RTF dropped, HTML kept",
       "TRemoveRTFDisplaySegment",
       {{strip, "1"}},
       result("ORU^R01") + rtfFirst + text + html + rtfLater,
       result("ORU^R01") + rtfFirst + text + html},
      {"REF^I12 too",
       "TRemoveRTFDisplaySegment",
       {{strip, "1"}},
       result("REF^I12") + text + rtfLater,
       result("REF^I12") + text},
      {"ORU^R03 kept whole",
       "TRemoveRTFDisplaySegment",
       {{strip, "1"}},
       result("ORU^R03") + text + rtfLater,
       result("ORU^R03") + text + rtfLater},
      {"MDM kept whole",
       "TRemoveRTFDisplaySegment",
       {{strip, "1"}},
       result("MDM^T02") + text + rtfLater,
       result("MDM^T02") + text + rtfLater},
      {"switched off: untouched",
       "TRemoveRTFDisplaySegment",
       {},
       result("ORU^R01") + text + rtfLater,
       result("ORU^R01") + text + rtfLater},
  });

  const std::string newRTF = "OBX|1|FT|RTF^^AUSPDI||{\\E\\rtf1 report}||||||F\r";
  const std::string referral = PITRTFTestMSH("REF^I12") + kPITRTFTestPID + kPITRTFTestOBR;
  const std::string atomic1 = PITRTFTestOBX(1, "NM", "NA^Sodium^LN", "140");
  const std::string atomic2 = PITRTFTestOBX(2, "NM", "K^Potassium^LN", "4.1");
  // An RTF display with nothing in it must not displace the atomic results, or the report would
  // lose its content. Its expected form is shorter than this input, because the empty OBX-4 and
  // OBX-5 are dropped when the segment is written out again.
  const std::string emptyRTF = PITRTFTestOBX(3, "FT", "RTF^^AUSPDI", "");
  const std::string second = "OBR|2||F2^Path\r";
  // Within a report, opened by an OBR or a TXA, the OBX segments are gathered and written straight
  // after the opening segment, ahead of an NTE that stood before them. If one is a filled RTF
  // display, it alone is written. The second report keeps its potassium result because the RTF
  // belongs to the first. No setting is needed to switch this on, while "0" in USE_RTF_DISPLAY,
  // stripping or PIT output switches it off, and then even the order of segments stays as it was.
  ExpectCases({
      {"the RTF display alone, set ID 1, before the NTE",
       "TUseRTFDisplaySegment",
       {},
       referral + kPITRTFTestNTE + atomic1 + atomic2 + rtfLater,
       referral + newRTF + kPITRTFTestNTE},
      {"an empty RTF display: every OBX kept, after the OBR",
       "TUseRTFDisplaySegment",
       {},
       referral + kPITRTFTestNTE + atomic1 + emptyRTF,
       referral + atomic1 + "OBX|3|FT|RTF^^AUSPDI\r" + kPITRTFTestNTE},
      {"each report on its own",
       "TUseRTFDisplaySegment",
       {},
       referral + atomic1 + rtfLater + second + atomic2,
       referral + newRTF + second + atomic2},
      {"unescaped when asked",
       "TUseRTFDisplaySegment",
       {{"BRANNOCK/BADRTF", "1"}},
       referral + rtfLater,
       referral + "OBX|1|FT|RTF^^AUSPDI||" + rtf + "||||||F\r"},
      {"a TXA starts a report and ends the one before",
       "TUseRTFDisplaySegment",
       {},
       PITRTFTestMSH("MDM^T02") + kPITRTFTestOBR + "TXA|1|CN\r" + rtfLater,
       PITRTFTestMSH("MDM^T02") + kPITRTFTestOBR + "TXA|1|CN\r" + newRTF},
      {"OBX before any report stay where they are",
       "TUseRTFDisplaySegment",
       {},
       PITRTFTestMSH("ORU^R01") + kPITRTFTestPID + atomic1 + kPITRTFTestOBR + rtfLater,
       PITRTFTestMSH("ORU^R01") + kPITRTFTestPID + atomic1 + kPITRTFTestOBR + newRTF},
      {"other message types copied",
       "TUseRTFDisplaySegment",
       {},
       PITRTFTestMSH("ADT^A08") + kPITRTFTestOBR + kPITRTFTestNTE + rtfLater,
       PITRTFTestMSH("ADT^A08") + kPITRTFTestOBR + kPITRTFTestNTE + rtfLater},
      {"switched off",
       "TUseRTFDisplaySegment",
       {{"BRANNOCK/USE_RTF_DISPLAY", "0"}},
       referral + atomic1 + rtfLater,
       referral + atomic1 + rtfLater},
      {"off while RTF displays are stripped",
       "TUseRTFDisplaySegment",
       {{"BRANNOCK/STRIP_RTF_DISPLAY", "1"}},
       referral + atomic1 + rtfLater,
       referral + atomic1 + rtfLater},
      {"off while output is converted to PIT",
       "TUseRTFDisplaySegment",
       {{"SERVER/CONVERT_TO_PIT", "1"}},
       referral + atomic1 + rtfLater,
       referral + atomic1 + rtfLater},
  });
}

TEST_F(PITRTFDisplayDecoratorsTest, RewritesReportTextCodes) {
  const std::string head = PITRTFTestMSH("ORU^R01") + kPITRTFTestPID + kPITRTFTestOBR;
  const std::string report = PITRTFTestOBX(1, "FT", "REPORT^^LN", "text");
  const std::string local = PITRTFTestOBX(1, "FT", "REPORT^^L", "text");
  const std::string html = PITRTFTestOBX(2, "ED", "HTML^^AUSPDI", "Lab^TEXT^HTML^A^x");
  const std::string second = "OBR|2||F2^Path\r";
  // The TXT code matches in any letter case and OBX-3 is replaced whole, so its text and alternate
  // components go too, while the lower-case "ft" in OBX-2 stays as written. REPORT^^LN changes to
  // REPORT^^L only when an HTML display follows it within the same report: an HTML display earlier
  // on, or one after the next OBR, does not count.
  ExpectCases({
      {"TXT^^AUSPDI in any case to REPORT^^LN",
       "TConvertTXTAUSPDItoREPORTLN",
       {},
       head + PITRTFTestOBX(1, "ft", "txt^Text^auspdi^ALT^Alt^L", "text"),
       head + PITRTFTestOBX(1, "ft", "REPORT^^LN", "text")},
      {"ED and ST left",
       "TConvertTXTAUSPDItoREPORTLN",
       {},
       head + PITRTFTestOBX(1, "ED", "TXT^^AUSPDI", "Lab^TEXT^HTML^A^x") +
           PITRTFTestOBX(2, "ST", "TXT^^AUSPDI", "x"),
       head + PITRTFTestOBX(1, "ED", "TXT^^AUSPDI", "Lab^TEXT^HTML^A^x") +
           PITRTFTestOBX(2, "ST", "TXT^^AUSPDI", "x")},
      {"REPORT^^LN before the HTML display becomes REPORT^^L",
       "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3",
       {},
       head + report + html,
       head + local + html},
      {"HTML display first: left",
       "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3",
       {},
       head + html + report,
       head + html + report},
      {"HTML display in the next report: left",
       "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3",
       {},
       head + report + second + html,
       head + report + second + html},
      {"a REPORT^^LN with text is no plain report code",
       "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3",
       {},
       head + PITRTFTestOBX(1, "FT", "REPORT^Report^LN", "text") + html,
       head + PITRTFTestOBX(1, "FT", "REPORT^Report^LN", "text") + html},
  });
}

}  // namespace
}  // namespace halyard
