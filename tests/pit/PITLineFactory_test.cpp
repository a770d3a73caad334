// The result lines of one report: the value kinds, the columns, percent joining, coded stops,
// text kinds and the normal-result indicator.
#include "pit/PITLineFactory.h"

#include <gtest/gtest.h>

#include "PITTestSupport.h"
#include "hl7/IOBXGen.h"
#include "hl7client/handlers/DORXHandler.h"
#include "pit/HL7ToPITConfig.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

std::string Report(const std::string& observations, const std::string& facility = "LAB") {
  return "MSH|^~\\&|LAB|" + facility +
         "|PMS|CLINIC|20260301101500||ORU^R01|T1|P|2.3.1\r"
         "PID|1||||DOE^JO||19800101|F\r"
         "OBR|1||L-1|DIFF^Differential^L|||20260301083000\r" +
         observations;
}

class PITLineFactoryTest : public PITTest {
 protected:
  TRef<IMESSAGE_ORX> Load(const std::string& observations, const std::string& facility = "LAB") {
    FAccess = MakeRef<TdmORXHandler>();
    FAccess->ProcessMessage(Report(observations, facility));
    return FAccess->ORX(0, 0, 0);
  }
  // The result lines without the line factory's opening blank and title lines.
  std::vector<std::string> Lines(const std::string& observations,
                                 const TRef<IHL7ToPITConfig>& config = nullptr) {
    TStringBuffer output(256, 256);
    FFactory.SetAddTestTitleLine301(false);
    FFactory.ConvertOBXtoPIT(Load(observations), output, config);
    std::vector<std::string> lines = PITLines(output.Data());
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  TRef<IORXAccess> FAccess;
  TPITLineFactory FFactory;
};

std::string Pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

TEST_F(PITLineFactoryTest, TheReportBeginsWithItsTestAndColumnTitles) {
  TStringBuffer output(256, 256);
  FFactory.ConvertOBXtoPIT(Load("OBX|1|NM|GLU^Glucose^L||5.4|mmol/L|3.0-7.7||||F\r"), output,
                           nullptr);
  // Name 10, value 12, units 6: "Units" stands one column left of the units.
  EXPECT_EQ(PITLines(output.Data()),
            (std::vector<std::string>{"301 ", "301 Differential", "301 ",
                                      "301 " + std::string(23, ' ') + "Units " + "  Ref Range",
                                      "301 ", "301 Glucose    5.4          mmol/L (3.0-7.7)"}));
}

TEST_F(PITLineFactoryTest, ValueTypesFindTheirConverterInAnyCase) {
  // Units of one character give no column title line.
  EXPECT_EQ(Lines("OBX|1|nm|HB^Haemoglobin^L||140|%|||||F\r"),
            (std::vector<std::string>{"301 Haemoglobin 140          % "}));
  EXPECT_EQ(Lines("OBX|1|XY|Q^Query^L||odd|||||F\r"),
            (std::vector<std::string>{"301  Alert: Unable to convert data of type XY"}));
}

TEST_F(PITLineFactoryTest, AbnormalFlagsHighlightUnlessNormalOrSusceptible) {
  struct Case {
    const char* Flag;
    bool Highlighted;
  } cases[] = {{"N", false}, {"S", false}, {"", false}, {"n", true}, {"L", true}, {"HH", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flag);
    const std::vector<std::string> lines =
        Lines("OBX|1|NM|HB^Haemoglobin^L||140|g/L||" + std::string(c.Flag) + "|||F\r");
    // The column titles, a blank line, the value.
    ASSERT_EQ(lines.size(), 3u);
    const std::string& line = lines[2];
    EXPECT_EQ(line.find("~FG04~") == 4 && line.compare(line.size() - 6, 6, "~FG99~") == 0,
              c.Highlighted)
        << line;
  }
}

TEST_F(PITLineFactoryTest, AShortValueMeasuresAtMostTwentyFive) {
  TRef<IMESSAGE_ORX> report = Load("OBX|1|ST|X^Note^L||" + std::string(23, 'v') +
                                   "|||H|||F\r"
                                   "OBX|2|ST|Y^Note^L||" +
                                   std::string(30, 'w') +
                                   "|||H|||F\r"
                                   "OBX|3|ST|Z^Note^L||abc||||||F\r"
                                   "OBX|4|ST|8251-1^Comment^LN||" +
                                   std::string(20, 'c') + "||||||F\r");
  TOBXConverter& st = FFactory.Converter("ST");
  const std::int32_t expected[] = {25, 25, 4, 4};
  for (std::int32_t index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    report->SetOBXIndex(index);
    EXPECT_EQ(st.ValueLength(report->GetOBX()), expected[index]);
  }
  EXPECT_EQ(FFactory.Converter("").ValueLength(report->GetOBX()), 45);
}

TEST_F(PITLineFactoryTest, APercentageJoinsTheCountThatFollowsIt) {
  const std::string percent = "OBX|1|NM|NEUT%^Neutrophils^L||60|%|40-75||||F\r";
  const std::string count = "OBX|2|NM|NEUT^Neutrophil Count^L||4.2|10*9/L|2.0-7.5||||F\r";
  const std::string other = "OBX|3|NM|LYMPH%^Lymphocytes^L||30|%|20-45||||F\r";
  // Name 16, value 12, units 6.
  const std::string title = "301 " + std::string(16 + 1 + 12, ' ') + "Units " + "  Ref Range";
  EXPECT_EQ(Lines(percent + count + other),
            (std::vector<std::string>{title, "301 ",
                                      "301 " + Pad("Neutrophil Count", 16) + " " +
                                          Pad("4.2 (60 %) ", 12) + " " + "10*9/L" + " (2.0-7.5)",
                                      "301 " + Pad("Lymphocytes", 16) + " " + Pad("30 ", 12) + " " +
                                          Pad("%", 6) + " (20-45)"}));
  // The count as the last OBX has no partner: the percentage stands on its own line.
  EXPECT_EQ(Lines(percent + count),
            (std::vector<std::string>{title, "301 ",
                                      "301 " + Pad("Neutrophils", 16) + " " + Pad("60 ", 12) + " " +
                                          Pad("%", 6) + " (40-75)",
                                      "301 " + Pad("Neutrophil Count", 16) + " " + Pad("4.2 ", 12) +
                                          " " + "10*9/L" + " (2.0-7.5)"}));
}

TEST_F(PITLineFactoryTest, ACodedStopHidesItsSubIDsAndItself) {
  const std::vector<std::string> lines = Lines(
      "OBX|1|NM|A^Alpha^L|1|1||||||F\r"
      "OBX|2|CE|STOP^Stop^L|2|103764000^Not done^SCT||||||F\r"
      "OBX|3|NM|B^Beta^L|2.1|2||||||F\r"
      "OBX|4|NM|C^Gamma^L|20|3||||||F\r"
      "OBX|5|NM|D^Delta^L|3|4||||||F\r");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 9), "301 Alpha");
  EXPECT_EQ(lines[1].substr(0, 9), "301 Delta");
}

TEST_F(PITLineFactoryTest, TextKinds) {
  // An empty ST is "301 " alone, highlight or not.
  EXPECT_EQ(Lines("OBX|1|ST|N^Note^L||||A|||F\r"), (std::vector<std::string>{"301 "}));
  // TX: a line per repetition, then "301  ".
  EXPECT_EQ(Lines("OBX|1|TX|N^Note^L||first line~second line||||||F\r"),
            (std::vector<std::string>{"301 first line", "301 second line", "301  "}));
  // PIT text is written only when the report's first OBX is PIT coded.
  EXPECT_EQ(Lines("OBX|1|NM|A^Alpha^L||1||||||F\r"
                  "OBX|2|FT|PIT^Display^AUSPDI||301 pre-made " +
                  std::string(90, 'x') + "||||||F\r"),
            (std::vector<std::string>{"301 Alpha      1" + std::string(14, ' ')}));
  // A long ST wraps under its name, the tail on the first line only: name 10 and tail
  // " H u (1-2)" leave 56 columns for the value.
  std::string words;
  for (int index = 0; index < 16; ++index) words += (index ? " " : "") + std::string("abcdefghi");
  const std::vector<std::string> wrapped = Lines("OBX|1|ST|N^Note^L||" + words + "|u|1-2|H|||F\r");
  ASSERT_GE(wrapped.size(), 3u);
  EXPECT_EQ(wrapped[0].size(), 4 + 6 + 10 + 56 + 10 + 6u);
  EXPECT_EQ(wrapped[0].substr(0, 20), "301 ~FG04~Note      ");
  EXPECT_EQ(wrapped[0].substr(wrapped[0].size() - 16), " H u (1-2)~FG99~");
  std::string rejoined = wrapped[0].substr(20, 56);
  for (std::size_t index = 1; index < wrapped.size(); ++index) {
    EXPECT_EQ(wrapped[index].substr(0, 20), "301 ~FG04~" + std::string(10, ' '));
    EXPECT_EQ(wrapped[index].substr(wrapped[index].size() - 6), "~FG99~");
    rejoined += " " + wrapped[index].substr(20, wrapped[index].size() - 26);
  }
  std::string collapsed;
  for (char ch : rejoined)
    if (ch != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += ch;
  while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  EXPECT_EQ(collapsed, words);
}

TEST_F(PITLineFactoryTest, TheTextDisplaySegmentCanStandForTheAtomicResults) {
  const std::string observations =
      "OBX|1|NM|A^Alpha^L||1||||||F\r"
      "OBX|2|FT|TXT^Report^AUSPDI||The report text||||||F\r";
  TRef<IHL7ToPITConfig> prefer = CreateDefaultHL7ToPITConfig();
  prefer->SetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT(true);
  EXPECT_EQ(Lines(observations, prefer),
            (std::vector<std::string>{"301 Report     The report text    "}));
  // Without the preference the display segment is left out.
  EXPECT_EQ(Lines(observations),
            (std::vector<std::string>{"301 Alpha      1" + std::string(14, ' ')}));
  // A report of one OBX writes it even when it is display data.
  EXPECT_EQ(Lines("OBX|1|FT|TXT^Report^AUSPDI||Only text||||||F\r"),
            (std::vector<std::string>{"301 Report     Only text      "}));
}

TEST_F(PITLineFactoryTest, TheNormalResultIndicator) {
  struct Case {
    const char* Label;
    const char* Observations;
    const char* Expected;
  } cases[] = {
      {"all normal", "OBX|1|NM|A^A^L||1|||N|||F\r", "Y"},
      {"one abnormal", "OBX|1|NM|A^A^L||1|||N|||F\rOBX|2|NM|B^B^L||1|||H|||F\r", "N"},
      {"no flags", "OBX|1|NM|A^A^L||1||||||F\r", "Y"},
      {"display data without a flag", "OBX|1|FT|TXT^T^AUSPDI||x||||||F\r", ""},
      {"display data flagged normal", "OBX|1|FT|TXT^T^AUSPDI||x|||N|||F\r", "Y"},
      {"display data flagged abnormal", "OBX|1|FT|TXT^T^AUSPDI||x|||A|||F\r", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(FFactory.MessageNormal(Load(c.Observations)), c.Expected);
  }
}

}  // namespace
}  // namespace halyard
