// SNOMED CT coding-system names: single coded elements, then whole messages whose converted
// components are marked in a template, both ways.
#include "hl7/structures/HL7SnomedCodingSystem.h"

#include <gtest/gtest.h>

#include <string>

#include "hl7/types/HL7Contrns.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

// The two names of an element are converted independently: SNOMED-CT/LN to short gives SCT/LN. A
// name already in the target form stays as it is, so a mixed SCT/SNOMED-CT pair ends as SCT/SCT.
// Matching is exact, so another case or a trailing space leaves the name alone. Both identifiers
// are checked as well, because only the names may change.
TEST(HL7SnomedCodingSystem, ConvertsBothCodingSystemNamesOfOneElement) {
  struct Case {
    const char* codingSystem;
    const char* alternate;
    bool toShort;
    const char* expectedCodingSystem;
    const char* expectedAlternate;
  } cases[] = {
      {"SNOMED-CT", "SNOMED-CT", true, "SCT", "SCT"},
      {"SNOMED-CT", "LN", true, "SCT", "LN"},
      {"LN", "SNOMED-CT", true, "LN", "SCT"},
      {"SCT", "SNOMED-CT", true, "SCT", "SCT"},
      {"snomed-ct", "SNOMED-CT ", true, "snomed-ct", "SNOMED-CT "},  // exact names only
      {"SCT", "SCT", false, "SNOMED-CT", "SNOMED-CT"},
      {"SNOMED-CT", "SCT", false, "SNOMED-CT", "SNOMED-CT"},
      {"sct", "SCT", false, "sct", "SNOMED-CT"},
      {"", "", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codingSystem) + "/" + c.alternate + (c.toShort ? " short" : " long"));
    auto ce = MakeRef<TDefaultCE>("44054006", "Diabetes", c.codingSystem, "E11", "DM", c.alternate);
    ConvertSnomedCodingSystem(ce, c.toShort);
    EXPECT_EQ(ce->GetNameOfCodingSystem(), c.expectedCodingSystem);
    EXPECT_EQ(ce->GetNameOfAlternateCodingSystem(), c.expectedAlternate);
    EXPECT_EQ(ce->GetIdentifier(), "44054006");
    EXPECT_EQ(ce->GetAlternateIdentifier(), "E11");
  }
  // Null is a permitted element; returning without a crash is the whole check.
  ConvertSnomedCodingSystem(nullptr, true);
}

// A message template: {S} marks a converted component that starts in the long form, {L} one that
// starts in the short form; every literal coding-system name stays as it is.
std::string Filled(std::string text, const char* longMarks, const char* shortMarks) {
  // Both pairs spell out std::string so that they have one type, which the braced list needs for
  // deduction.
  for (const auto& [mark, value] : {std::pair{std::string("{S}"), longMarks},
                                    std::pair{std::string("{L}"), shortMarks}}) {
    // The search resumes where the replacement begins. It ends because neither replacement value
    // contains a mark.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// OM1 with a coded element in every field that holds one: the listed fields converted in every
// repeat, the text fields 3 and 4 left alone.
std::string OM1Template() {
  std::string segment = "OM1";
  for (int field = 1; field <= 47; ++field) {
    // The separator is added even for an empty field, so the number of bars keeps each value at
    // its own field number.
    segment += "|";
    switch (field) {
      case 7: case 13: case 14: case 16: case 27: case 31: case 33: case 34: case 38: case 46:
        // The second repeat swaps the marks, so each name position meets both starting forms.
        // Field 7 becomes r7^a^{S}^b^c^{L}~s^d^{L}^e^f^{S}.
        segment += "r" + std::to_string(field) + "^a^{S}^b^c^{L}~s^d^{L}^e^f^{S}";
        break;
      case 2: case 5: case 6: case 19: case 36: case 42: case 43: case 45: case 47:
        segment += "c" + std::to_string(field) + "^a^{S}^b^c^{L}";
        break;
      case 3: case 4:
        // A literal name acts as a tripwire here: converting a text field to the short form would
        // change it to SCT.
        segment += "t^x^SNOMED-CT";
        break;
      default:
        break;
    }
  }
  return segment;
}

// Literal names stand where conversion must not reach: the PID, ZZZ and NTE segments, the second
// repeat of the CE value, the value of an ST observation, and the observation whose type is
// written cE. RXO, in contrast, has marks in both repeats of its last field.
const std::string kMessageTemplate =
    "MSH|^~\\&|LAB|HOSP|||20240301||ORU^R01|1|P|2.3.1\r"
    "PID|||42^^^HOSP||SMITH^JOHN|||||x^y^SNOMED-CT\r"
    "OBR|1|||26604007^FBC^{S}^FBC^Full count^{L}\r"
    "OBX|1|CE|1234-5^Test^LN||44054006^Diabetes^{S}^E11^DM^{S}~73211009^DM^SNOMED-CT\r"
    "OBX|2|ST|363698007^Site^{S}||a^b^SNOMED-CT\r"
    "OBX|3|CWE|1^a^{L}||2^b^{S}\r"
    "OBX|4|CNE|1^a^L||3^c^^4^d^{S}\r"
    "OBX|5|cE|1^a^snomed-ct||5^e^SNOMED-CT\r"
    "RXO|1^drug^{S}|||mg^mg^{L}|TAB^tab^{S}|||||||||||||||i1^x^{S}~i2^y^{L}^i3^z^{S}\r"
    "AL1|1|DA^Drug^{S}|91936005^Penicillin^{S}|SV^Severe^{L}\r"
    "ZZZ|1^a^SNOMED-CT|2^b^SCT\r"
    "NTE|1||SNOMED-CT\r" +
    OM1Template() + "\r";

class HL7SnomedMessage : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    Component.SetHL7MessageString(Filled(kMessageTemplate, "SNOMED-CT", "SCT"));
    Translator.SetMessageComponent(&Component);
  }
  // Members are destroyed in reverse order, so Translator, which was given Component's address,
  // goes first.
  THL7Message Component;
  THL7MsgTranslator Translator;
};

TEST_F(HL7SnomedMessage, ConvertsTheListedElementsOfEverySegmentBothWays) {
  ConvertMessageSnomedCodingSystems(Translator, true);
  EXPECT_EQ(Component.HL7MessageString(), Filled(kMessageTemplate, "SCT", "SCT"));
  // This runs on the result of the first conversion, so it does not restore the starting text: a
  // {L} component that began as SCT ends as SNOMED-CT.
  ConvertMessageSnomedCodingSystems(Translator, false);
  EXPECT_EQ(Component.HL7MessageString(), Filled(kMessageTemplate, "SNOMED-CT", "SNOMED-CT"));
}

TEST_F(HL7SnomedMessage, PassesOverOtherNamesAndObjectsWithoutTheInterface) {
  const std::string before = Component.HL7MessageString();
  const std::int32_t obr = Translator.IndexOfFirst("OBR");
  const std::int32_t pid = Translator.IndexOfFirst("PID");
  // Four calls that must change nothing: a name in the wrong case, an unlisted name, a listed name
  // with another segment's object, and a null segment.
  ConvertSegmentSnomedCodingSystems("obr", Translator.GetSegment(obr), true);
  ConvertSegmentSnomedCodingSystems("ORC", Translator.GetSegment(obr), true);
  ConvertSegmentSnomedCodingSystems("OBR", Translator.GetSegment(pid), true);
  ConvertSegmentSnomedCodingSystems("OM1", nullptr, true);
  EXPECT_EQ(Component.HL7MessageString(), before);

  // The right name with the same OBR object does convert, which shows that the earlier calls were
  // turned away by their arguments and not by the segment's content.
  ConvertSegmentSnomedCodingSystems("OBR", Translator.GetSegment(obr), true);
  EXPECT_EQ(Component.GetHL7SegmentString(obr), "OBR|1|||26604007^FBC^SCT^FBC^Full count^SCT");
}

TEST(HL7SnomedBatch, ConvertsOnlyTheSelectedMessage) {
  RegisterHL7();
  THL7Message component;
  component.SetHL7MessageString(
      "FHS|^~\\&|LAB|LAB|HALYARD|CLINIC|20240601120000\rBHS|^~\\&|LAB\r"
      "MSH|^~\\&|A||||||ORU^R01|1|P|2.3.1\rOBR|1|||1^a^SNOMED-CT\r"
      "MSH|^~\\&|A||||||ORU^R01|2|P|2.3.1\rOBR|1|||2^b^SNOMED-CT\r"
      "BTS|2\rFTS|1\r");
  THL7MsgTranslator translator;
  translator.SetMessageComponent(&component);
  translator.SetIndividualMessages(true);
  // The index counts from zero, so 1 selects the message with 2^b. The first message and the batch
  // envelope must come out unchanged.
  translator.SetMessageIndex(1);
  ConvertMessageSnomedCodingSystems(translator, true);
  EXPECT_EQ(component.HL7MessageString(),
            "FHS|^~\\&|LAB|LAB|HALYARD|CLINIC|20240601120000\rBHS|^~\\&|LAB\r"
            "MSH|^~\\&|A||||||ORU^R01|1|P|2.3.1\rOBR|1|||1^a^SNOMED-CT\r"
            "MSH|^~\\&|A||||||ORU^R01|2|P|2.3.1\rOBR|1|||2^b^SCT\r"
            "BTS|2\rFTS|1\r");
}

}  // namespace
}  // namespace halyard
