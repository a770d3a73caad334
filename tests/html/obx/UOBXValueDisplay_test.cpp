// Observation values as display text: the value types, invalid values, abnormal flags and
// corrections, sub-ID markers, row labels and classes; PIT report text with its markers, and
// reference ranges.
#include "html/obx/UOBXValueDisplay.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Exception.h"
#include "html/ObservationTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using OBXValueDisplayTest = ObservationTest;

TEST_F(OBXValueDisplayTest, DisplayTextByValueType) {
  struct Case {
    const char* fields;
    const char* text;
  };
  // Each text starts at OBX-1, so its second field is the value type that picks the format. An
  // empty type gives X, an unknown one a message naming it. TM is read as a duration: 0130 becomes
  // 1 hour 30 minutes, with a trailing blank. RP keeps its @ even when no application follows the
  // pointer.
  const Case cases[] = {
      {"1|NM|GLU^Glucose^L||5.5|mmol/L", "5.5"},
      {"1|ST|C^Comment^L||Haemolysed sample", "Haemolysed sample"},
      {"1||GLU^Glucose^L||5.5", "X"},
            {"1|SN|GLU^Glucose^L||<^10", "< 10"},
      {"1|SN|RAT^Ratio^L||^1^:^40", "1 : 40"},
      {"1|CE|ORG^Organism^L||112283007^E. coli^SCT", "E. coli"},
      {"1|CWE|ORG^Organism^L||112283007^E. coli^SCT", "E. coli"},
      {"1|RP|IMG^Scan^L||scan.png^PACS&1.2.3&ISO^IM^PNG", "scan.png@PACS"},
      {"1|RP|IMG^Scan^L||scan.png^^IM^PNG", "scan.png@"},
      {"1|TM|DUR^Duration^L||0130", "1 hrs 30 mins "},
      {"1|DT|D^Collected^L||20260305", "05/03/2026"},
      {"1|TS|D^Collected^L||20260305073000", "05/03/2026 07:30"},
      {"1|DR|D^Period^L||20260305^20260306", "5.3.2026 - 6.3.2026"},
      {"1|FT|C^Comment^L||first\\.br\\second", "first\r\nsecond"},
      {"1|XCN|D^Doctor^L||123^SMITH^JOHN^^^DR", "Dr John SMITH (123)"},
      {"1|XPN|N^Name^L||SMITH^JOHN^^^DR", "Dr John Smith"},
      {"1|XAD|A^Address^L||1 Main St^^Town^VIC^3000^AU", "1 Main St Town VIC 3000"},
      {"1|XTN|T^Phone^L||^WPN^PH^^61^3^9999999", "61 (3) 9999999"},
      {"1|EI|E^Entity^L||E1^NS^1.2^ISO", "E1@NS"},
      {"1|ZZ|Z^Unknown^L||zz", "Unsupported Datatype in Message \"ZZ\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TOBXValueDisplay display(Observation(c.fields));
    EXPECT_EQ(display.GetDisplayText(), c.text);
  }
}

TEST_F(OBXValueDisplayTest, ValuesWithoutTheirTypeGiveTheInvalidText) {
  // A value that is no coded element (or none at all) under a typed value type.
  TRef<IOBX> obx = Observation("1|NM|GLU^Glucose^L||5.5");
  TOBXValueDisplay display(obx);
  // The formatters are called directly, past the choice by value type. Each one meets a plain
  // number and must answer its own text rather than raise.
  EXPECT_EQ(display.FormatCE(), "Invalid CE");
  EXPECT_EQ(display.FormatDR(), "Invalid DR");
  EXPECT_EQ(display.FormatEI(), "Invalid EI");
  EXPECT_EQ(display.FormatRP(), "Invalid RP");
  EXPECT_EQ(display.FormatXCN(), "Invalid XCN");
  EXPECT_EQ(display.FormatXAD(), "Invalid XAD");
  EXPECT_EQ(display.FormatXTN(), "Invalid XTN");
  EXPECT_EQ(display.FormatXPN(), "Invalid XPN");
}

TEST_F(OBXValueDisplayTest, NumberOfTheDisplayText) {
  TOBXValueDisplay display(Observation("1|NM|GLU^Glucose^L||5.5"));
  EXPECT_DOUBLE_EQ(display.GetValue(), 5.5);
  // ConnectTo points the same display at another observation. Text without a number reads 0, so
  // the result alone does not tell a real zero from text.
  display.ConnectTo(Observation("1|ST|GLU^Glucose^L||pending"));
  EXPECT_DOUBLE_EQ(display.GetValue(), 0);
}

TEST_F(OBXValueDisplayTest, AbnormalFlagsAndCorrections) {
  struct Case {
    const char* flags;
    const char* status;
    bool abnormal;
    const char* flagText;
    bool altered;
  };
  // The first flag decides: H~L is abnormal but ~H, whose first flag is empty, is not. The test
  // trims blanks yet minds case, so " N " is normal while n is abnormal. The flag text keeps the
  // blanks and joins repeats with a comma. A status of C counts as altered in either case.
  const Case cases[] = {
      {"H~L", "F", true, "H,L", false},
      {" N ", "F", false, " N ", false},
      {"n", "F", true, "n", false},
      {"S", "F", false, "S", false},
      {"~H", "F", false, ",H", false},
      {"", "c", false, "", true},
      {"", "C", false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + "/" + c.status);
    TOBXValueDisplay display(Observation(std::string("1|NM|GLU^Glucose^L||5.5|mmol/L|3.0-6.0|") +
                                         c.flags + "|||" + c.status));
    EXPECT_EQ(display.GetIsAbnormal(), c.abnormal);
    EXPECT_EQ(display.GetAbnormalFlagText(), c.flagText);
    EXPECT_EQ(display.GetAlteredValue(), c.altered);
  }
}

TEST_F(OBXValueDisplayTest, SubIDMarkers) {
  struct Case {
    const char* subID;
    const char* marker;
  };
  // The number before the point picks the marker, so 2.1 gets the one for 2. The numbers 1 to 3
  // have their own signs, while 7 takes the class SUBID4 and shows its digit. Zero, empty and
  // non-numeric sub-IDs give no marker.
  const Case cases[] = {
      {"", ""},
      {"0", ""},
      {"x", ""},
      {"1", "<span class=\"SUBID1\"><font color=\"white\">&dagger;</font></span>&nbsp;"},
      {"2.1", "<span class=\"SUBID2\"><font color=\"white\">&Dagger;</font></span>&nbsp;"},
      {"3", "<span class=\"SUBID3\"><font color=\"white\">&sect;</font></span>&nbsp;"},
      {"7", "<span class=\"SUBID4\"><font color=\"purple\">&sect;7</font></span>&nbsp;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subID);
    TOBXValueDisplay display(Observation(std::string("1|NM|GLU^Glucose^L|") + c.subID + "|5"));
    EXPECT_EQ(display.SubIDText(), c.marker);
  }
}

TEST_F(OBXValueDisplayTest, RowLabels) {
  struct Case {
    const char* identifier;
    bool firstInGroup;
    const char* label;
    const char* raw;
  };
  // Labels are escaped for HTML, while the raw form keeps the plain characters. A later row of a
  // group gets a non-breaking space as its label, but names and codes that are not labelled, such
  // as report or 8251-1, give empty text in either position.
  const Case cases[] = {
      {"NAK^Na <> K ratio^L", true, "Na &lt;&gt; K ratio", "Na <> K ratio"},
      {"NAK^Na <> K ratio^L", false, "&nbsp;", "Na <> K ratio"},
      {"REP^report^L", true, "", ""},
      {"REP^report^L", false, "", ""},
      {"INT^INTERPRETATION^L", true, "", ""},
      {"8251-1^Service comment^LN", true, "", ""},
      {"15431-2^Index^LN", true, "", ""},
      {"8250-3^Before the index codes^LN", true, "Before the index codes",
       "Before the index codes"},
      // The label is markup of its own cell: a marker left open is closed, control characters
      // XML cannot carry go.
      {"NA^\\H\\Sodium \\X01\\total^L", true, "<b>Sodium total</b>",
       "\x02Sodium \x01total"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + (c.firstInGroup ? " first" : " later"));
    TOBXValueDisplay display(Observation(std::string("1|NM|") + c.identifier + "||5"));
    EXPECT_EQ(display.DisplayLabel(c.firstInGroup), c.label);
    EXPECT_EQ(display.DisplayLabelRaw(), c.raw);
  }
}

TEST_F(OBXValueDisplayTest, RowClasses) {
  struct Case {
    const char* fields;
    const char* dataClass;
  };
  // The class texts start with a blank, so they can follow the opening of the cell directly. The
  // relation 116680003 makes a heading when its value has a text and gives no class without one.
  // The sub-ID 1.2 turns Snomed into Snomed1 for a coded value but gives nothing for a number.
  const Case cases[] = {
      {"1|ST|ENTRY^Entry^L^ENTRY^^ARCHETYPE||v", " class=\"dataheading\""},
      {"1|ST|G^Group^L^CLUSTER^^L||v", " class=\"cluster\""},
      {"1|ST|T^Tree^L^ITEM_TREE^^L||v", " class=\"dataheading\""},
      {"1|CE|116680003^Is a^SCT||22298006^Myocardial infarction^SCT", " class=\"dataheading\""},
      {"1|CE|116680003^Is a^SCT||22298006^^SCT", ""},
      {"1|CE|ORG^Organism^L|1|112283007^E. coli^SCT", " class=\"Snomed\""},
      {"1|CWE|ORG^Organism^L|1.2|112283007^E. coli^SCT", " class=\"Snomed1\""},
      {"1|NM|GLU^Glucose^L|1.2|5.5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TOBXValueDisplay display(Observation(c.fields));
    EXPECT_EQ(display.DataClass(), c.dataClass);
    EXPECT_EQ(display.GetTableDataClass(), "<td");
  }
}

TEST_F(OBXValueDisplayTest, CodedReadsOfAValueThatIsNotCoded) {
  TOBXValueDisplay display(Observation("1|ST|116680003^Is a^SCT||plain text"));
  // The identifier 116680003 makes DataClass read the value as a coded element, which an ST value
  // is not, so it raises. GetHint answers empty text for the same observation.
  ExpectRaises<EInvalidCast>([&] { display.DataClass(); }, "Interface not supported");
  EXPECT_EQ(display.GetHint(), "");
  display.ConnectTo(Observation("1|CE|ORG^Organism^L||112283007^E. coli^SCT"));
  EXPECT_EQ(display.GetHint(), "(112283007:SCT)");
  // Only "CE" has a hint.
  display.ConnectTo(Observation("1|CWE|ORG^Organism^L||112283007^E. coli^SCT"));
  EXPECT_EQ(display.GetHint(), "");
}

TEST_F(OBXValueDisplayTest, ObservationDateAndReconnection) {
  TOBXValueDisplay display(Observation("1|NM|GLU^Glucose^L||5||||||F|||20260305073000"));
  EXPECT_EQ(display.GetDateofObservation(), "5.3.2026 07:30");
  display.SetWordwrapText(false);
  TRef<IOBX> unreadable = Observation("1|NM|GLU^Glucose^L||5||||||F|||20261399");
  // ConnectTo returns the display itself, which allows chained calls, and sets word wrap back to
  // true after it was switched off above. An impossible date, month 13 here, gives a text instead
  // of an error.
  EXPECT_EQ(&display.ConnectTo(unreadable), &display);
  EXPECT_TRUE(display.GetWordwrapText());
  EXPECT_EQ(display.GetOBX(), unreadable);
  EXPECT_EQ(display.GetDateofObservation(), "Invalid date");
}

TEST_F(OBXValueDisplayTest, RowReadsKeptAnswerTheirFirstReading) {
  TRef<IOBX> obx = Observation("1|NM|GLU^Glucose^L|1.2|5.5|mmol/L^millimoles|3-6|H~L|||F|||2026");
  // Both readers share one observation. The first reads the fields anew at each call; the second,
  // created with true, holds on to what it read first.
  TOBXRowReads reads(obx);
  TOBXRowReads kept(obx, true);
  const struct {
    const char* name;
    std::string (*read)(TOBXRowReads&);
    std::string first;
  } fields[] = {
      {"value type", [](TOBXRowReads& r) { return r.ValueType(); }, "NM"},
      {"sub-ID", [](TOBXRowReads& r) { return r.SubID(); }, "1.2"},
      {"range", [](TOBXRowReads& r) { return r.ReferencesRange(); }, "3-6"},
      {"status", [](TOBXRowReads& r) { return r.ResultStatus(); }, "F"},
      {"date", [](TOBXRowReads& r) { return r.DateOfObservation(); }, "2026"},
      {"second flag", [](TOBXRowReads& r) { return r.AbnormalFlag(1); }, "L"},
      {"flag count", [](TOBXRowReads& r) { return std::to_string(r.AbnormalFlagCount()); }, "2"},
      {"identifier", [](TOBXRowReads& r) { return r.Identifier()->GetText(); }, "Glucose"},
      {"units", [](TOBXRowReads& r) { return r.Units()->GetText(); }, "millimoles"},
  };
  // This pass must come before the writes below: it gives the keeping reader its first readings,
  // which the second pass expects back.
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(field.read(reads), field.first);
    EXPECT_EQ(field.read(kept), field.first);
  }
  obx->SetValue_Type("ST");
  obx->SetObservation_SubID("2");
  obx->SetReferences_Range("");
  obx->SetObserv_Results_Status("C");
  obx->SetDate_Of_Observation("2027");
  // Flags are counted from 0, so index 1 replaces L and index 2 adds a third flag. This accounts
  // for HH and the count of 3 in the list below.
  obx->SetAbnormal_Flags(1, "HH");
  obx->SetAbnormal_Flags(2, "A");
  obx->GetObservation_Identifier()->SetText("Sugar");
  obx->GetUnits()->SetText("mM");
  // Must stay in the order of the fields table, since the loop pairs the two by index.
  const char* const changed[] = {"ST", "2", "", "C", "2027", "HH", "3", "Sugar", "mM"};
  for (std::size_t index = 0; index < std::size(fields); ++index) {
    SCOPED_TRACE(fields[index].name);
    EXPECT_EQ(fields[index].read(reads), changed[index]) << "not kept: read again";
    EXPECT_EQ(fields[index].read(kept), fields[index].first) << "kept: the first reading";
  }
  // A write through a kept coded element reaches the field and is read back.
  kept.Identifier()->SetText("Glucose level");
  EXPECT_EQ(obx->GetObservation_Identifier()->GetText(), "Glucose level");
  EXPECT_EQ(kept.Identifier()->GetText(), "Glucose level");
  EXPECT_EQ(kept.Identifier()->GetIdentifier(), "GLU");
}

TEST(PITText, RecordsAndMarkers) {
  struct Case {
    const char* name;
    std::string text;
    std::string display;
  };
  // Codes 301 and 311 give their text, 309 gives an empty line even when it carries text, and 900
  // is dropped. Each output line ends with \r\n, whatever ended the input line. Markers become
  // control characters. The literal "\x12" stands apart from "blue" because b is a hex digit and
  // would join the escape.
  const Case cases[] = {
      {"empty", "", ""},
      {"one 301 line", "301 Sodium normal", "Sodium normal\r\n"},
      {"301, 309 and 900", "301 first\r309 gap\r\n900 trailer\n311 last",
       "first\r\n\r\nlast\r\n"},
      {"short lines", "301 \r309\r311 \r", "\r\n\r\n"},
      {"not a code", "ab1 text\r\nx", ""},
      {"bold word", "301 ~SBLD~High~EBLD~", "\x02High\x03\r\n"},
      {"markers in any case", "301 ~fg04~red~Fg99~ ~sbLK~blue~EBLK~ ~SUND~u~EUND~",
       "\x0Ered\x0F \x12" "blue\x0F \x10u\x11\r\n"},
      {"unknown markers stay", "301 ~BG03~x~FG00~", "~BG03~x\x0F\r\n"},
      {"closing tilde missing", "301 ~SBLDHigh", "\x02~High\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PITTextToDisplayText(c.text), c.display);
  }
}

TEST(PITText, MarkerRepair) {
  struct Case {
    const char* line;
    const char* repaired;
  };
  // A known marker without its closing tilde gets that tilde and one more before the text, which
  // is why ~SBLDHigh shows as \x02~High above. A marker that ends the line stays as it is. Lower
  // case is not repaired, although the conversion accepts it when the tilde is there.
  const Case cases[] = {
      {"~SBLDword", "~SBLD~~word"},
      {"~SBLD~word", "~SBLD~word"},
      {"~SBLD", "~SBLD"},
      {"~SBLDEBLDx", "~SBLD~~EBLD~~x"},
      {"~sbldword", "~sbldword"},
      {"~ABCDword", "~ABCDword"},
      {"a~BG15b~FG01~c", "a~BG15~~b~FG01~c"},
      {"~~", "~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RepairPITMarkers(c.line), c.repaired);
  }
}

TEST(ReferenceRange, Limits) {
  struct Case {
    const char* range;
    double delta;
    double low;
    double high;
    bool differ;
  };
  // The answer tells whether the two limits differ, so 4-4 gives false. A missing low limit reads
  // 0, and a range open at the top ends at 2147483647. The delta narrows a one-sided range: >60
  // with 0.5 starts at 60.5, and <5 with 0.1 ends at 4.9.
  const Case cases[] = {
      {" % ", 0, 0, 100, true},
      {"3.5-5.0", 0, 3.5, 5.0, true},
      {"-5", 0, 0, 5, true},
      {" 1 - 2 ", 0, 1, 2, true},
      {">60", 0, 60, 2147483647.0, true},
      {">60", 0.5, 60.5, 2147483647.0, true},
      {"> x", 0, 0, 2147483647.0, true},
      {"<5", 0, 0, 5, true},
      {"<5", 0.1, 0, 4.9, true},
      {"<", 0, 0, 2147483647.0, true},
      {"4-4", 0, 4, 4, false},
      {"a-b", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    double low = -1;
    double high = -1;
    EXPECT_EQ(ParseReferenceRange(c.range, low, high, c.delta), c.differ);
    EXPECT_DOUBLE_EQ(low, c.low);
    EXPECT_DOUBLE_EQ(high, c.high);
  }
}

TEST(ReferenceRange, UnreadableTextKeepsThePassedLimits) {
  double low = 2;
  double high = 8;
  // Text without a range leaves both limits alone, and the answer then comes from the passed
  // values: 2 and 8 differ, 3 and 3 do not. Callers must therefore set them first.
  EXPECT_TRUE(ParseReferenceRange("abc", low, high, 0));
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 8);
  low = high = 3;
  EXPECT_FALSE(ParseReferenceRange("", low, high, 0));
}

}  // namespace
}  // namespace halyard
