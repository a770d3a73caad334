/*
 * Renders whole groups of observations and looks for fragments in the normalised markup. Rows goes
 * straight to the result rows, while Section first builds the display kinds into Params, activates
 * the default one and then renders the section over an index range. Both read Params, so flags
 * must be set before the call, and the table-driven tests that vary flags make a new Params per
 * case to keep one case from colouring the next. Installed specific formatting lives outside
 * Params and is removed in TearDown.
 */
#include "html/obx/ebhtmlOBXSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7TypesCodes.h"
#include "html/DocumentAdapterTestSupport.h"
#include "html/OBXRowsTestSupport.h"
#include "html/seams/SpecificFormattingIntf.h"
#include "html/style/UDisplaySegmentTypes.h"

namespace halyard {
namespace {

// Counts how often `part` occurs in `text`.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class OBXSectionTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
  }
  void TearDown() override {
    // The formatter is installed globally rather than in the fixture, so without this line the
    // rows of a later test would still be shaped by it. TearDown also runs after a failed
    // assertion, which a reset at the end of the test body would not.
    SetSpecificFormatting(nullptr);
    OBXRowsTest::TearDown();
  }
  // Every OBX of `observations` as result rows.
  std::string Rows(const std::string& observations) {
    TRef<IOBXSequence> sequence = Group(observations);
    TXMLNode parent("div");
    CreateOBXHTMLGenerator()->RenderCDSHTML(&parent, sequence, Params);
    return NormaliseMarkup(parent.innerHTML());
  }
  // The section of `observations` with the display kinds built from them and the default
  // choice active.
  std::string Section(const std::string& observations) {
    TRef<IOBXSequence> sequence = Group(observations);
    // The order of these two calls matters: the default choice is made among the kinds held in the
    // container of Params, so they have to be built first.
    BuildDisplaySegmentTypes(sequence, Params, 0);
    SelectActiveDisplayTypes(Params->GetDisplaySegmentTypeListContainer(), "");
    TXMLNode parent("div");
    // The range is inclusive: three observations give 0 to 2. An empty group gives last = -1, and
    // the start is then -1 as well, so that the range does not claim a first observation.
    const std::int32_t last = sequence->GetOBXCount() - 1;
    CreateOBXHTMLGenerator()->RenderHTML(&parent, sequence, Params, last < 0 ? -1 : 0, last, 0);
    return NormaliseMarkup(parent.innerHTML());
  }
};

const char* const kSodium = "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
// The segment is left open in its value field. A caller appends the archetype name and a carriage
// return, and gives the members sub-IDs below 2, such as 2.1.
const char* const kArchetypeMarker = "OBX|1|ST|ARCHETYPE^Archetype^L|2|";

TEST_F(OBXSectionTest, AtomicRows) {
  struct Case {
    const char* name;
    std::string observations;
    bool showRPLinkAsText;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // This count and the percentage below have different codes; they are paired by name,
  // "Neutrophils" with "Neutrophil Count".
  const std::string count = "OBX|2|NM|NEUT^Neutrophil Count||4.2|x10*9/L|2-7.5||||F\r";
  const std::string percent = "OBX|1|NM|NEUTP^Neutrophils||60|%|40-75||||F\r";
  const std::string pit = "OBX|1|FT|PIT^^AUSPDI||report text\r";
  const std::string text = "OBX|2|FT|TXT^^AUSPDI||plain text\r";
  // The whole address is in the pointer and the prefix subcomponent is empty, so the link equals
  // the pointer unchanged.
  const std::string uri = "OBX|3|RP|URL^Link||https://lab.example/r^&&URI^TEXT^HTML\r";
  // A percentage gives up its row when the next observation is its count: 60 % followed by 4.2
  // shows as 4.2(60 %). Order matters, because a percentage in last place has no following count
  // and keeps its row. The display data cases vary the company the text keeps: with the flag on it
  // shows among other display data, but a single sodium result in the range hides it again.
  const Case cases[] = {
      {"percentage shown with its count, which is the last OBX",
       percent + count,
       false,
       {"<td align=\"left\">4.2(60 %)</td>"},
       {"Neutrophils</a>"}},
      {"percentage named like its count",
       percent + "OBX|2|SN|NEUTC^neutrophils||^4.2\r",
       false,
       {"4.2(60 %)"},
       {">60<"}},
      {"percentage as the last OBX keeps its row",
       count + percent,
       false,
       {"Neutrophils</a>", ">60<", ">4.2<"},
       {"%)"}},
      {"percentage before a count of another name keeps its row",
       percent + "OBX|2|NM|LYM^Lymphocyte Count||2.0\r",
       false,
       {">60<", ">2.0<"},
       {"%)"}},
      {"second OBX of the same name starts no group",
       std::string(kSodium) + "OBX|2|NM|NA^Sodium||141|mmol/L\r",
       false,
       {"class=\"hint\">Sodium</a>", "class=\"hint\">&nbsp;</a>"},
       {}},
      {"display data is no row",
       pit + text + uri,
       false,
       {"<a href=\"https://lab.example/r\" class=\"Action\">Link</a>"},
       {"plain text", "plain&nbsp;text"}},
      {"text display data shows where the range holds only display data",
       pit + text + uri,
       true,
       {"class=\"freeText SnomedParent\">plain text</td>"},
       {"OBX with Value type of"}},
      {"text display data among results stays hidden",
       pit + text + kSodium,
       true,
       {">140<"},
       {"OBX with Value type of FT"}},
      {"ST renders as wrapped text, named TX as a simple value",
       "OBX|1|ST|C^Comment||seen\rOBX|2|TX|D^Detail||also seen\r",
       false,
       {">seen<", ">also seen<"},
       {"OBX with Value type of"}},
      {"unnamed TX is free text",
       "OBX|1|TX|D||also seen\r",
       false,
       {"class=\"freeText\">also seen</td>"},
       {"OBX with Value type of"}},
      {"unknown value type",
       "OBX|1|ZZ|Q^Query||x\r",
       false,
       {"<tr><td>OBX with Value type of ZZ</td><td /><td /><td /><td /><td /></tr>"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Params per case drops both the flag of the previous case and anything its rows
    // recorded in the OBX properties.
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetShowRPLinkAsText(c.showRPLinkAsText);
    const std::string markup = Rows(c.observations);
    for (const std::string& part : c.present)
      EXPECT_NE(markup.find(part), std::string::npos) << part << "\n" << markup;
    for (const std::string& part : c.absent)
      EXPECT_EQ(markup.find(part), std::string::npos) << part << "\n" << markup;
  }
}

TEST_F(OBXSectionTest, RowClassesAlternateAndTheSectionNotesAbnormalAndModifiedValues) {
  // The four observations have to yield one row of each class. Potassium carries the abnormal flag
  // H, and chloride has result status C, which gives it the modified class in place of odd or
  // even.
  const std::string markup = Rows(std::string(kSodium) +
                                  "OBX|2|NM|K^Potassium||6.1|mmol/L|3.5-5.2|H|||F\r"
                                  "OBX|3|NM|CL^Chloride||100|mmol/L|95-110||||C\r"
                                  "OBX|4|NM|U^Urea||5|mmol/L\r");
  EXPECT_EQ(Occurrences(markup, "<tr class=\"odd\">"), 1) << markup;
  // The closing quote belongs to the searched text, so the row with class "even abnormal" is not
  // counted here as well.
  EXPECT_EQ(Occurrences(markup, "<tr class=\"even\">"), 1);
  EXPECT_EQ(Occurrences(markup, "<tr class=\"even abnormal\""), 1);
  EXPECT_EQ(Occurrences(markup, "<tr class=\"modified\">"), 1);
  EXPECT_TRUE(Params->GetOBXProperties()->GetAnyAbnormal());
  EXPECT_TRUE(Params->GetOBXProperties()->GetAnyModified());
  const std::string plain = Rows(kSodium);
  // This asks a newly made Params, not the one used for rendering, and so pins the starting value:
  // nothing is abnormal until rows have been rendered with it.
  EXPECT_FALSE(MakeRef<THtmlDisplayParams>()->GetOBXProperties()->GetAnyAbnormal());
  EXPECT_NE(plain.find(">140<"), std::string::npos);
}

// The observation-date cells of `markup` in order.
std::vector<std::string> DateCells(const std::string& markup) {
  const std::string open = "<td style=\"font-weight:normal;\">";
  std::vector<std::string> cells;
  // Each pass moves past the opening tag before searching again, so the same cell is not found
  // twice. The text up to the next closing tag is the cell's content, which assumes that no table
  // is nested inside it.
  for (std::size_t at = markup.find(open); at != std::string::npos; at = markup.find(open, at)) {
    at += open.size();
    cells.push_back(markup.substr(at, markup.find("</td>", at) - at));
  }
  return cells;
}

TEST_F(OBXSectionTest, EveryRowShowsItsOwnObservationDate) {
  // Each date as its row shows it alone, against the rows of one walk, where one date follows
  // another, repeats, equals the report's, and cannot be read.
  const std::vector<std::string> dates = {"202601031200", "202601031200", "202601031900",
                                          "202601021030", "20261340",     "202601031200",
                                          "",             "202601041500"};
  // The layout changes the date format, so both are walked: 202601031200 shows as 3.1.2026 for
  // pathology and as 3.1.2026 12:00 otherwise.
  for (const bool pathology : {false, true}) {
    SCOPED_TRACE(pathology ? "pathology" : "not pathology");
    std::string observations;
    std::vector<std::string> alone;
    for (const std::string& date : dates) {
      const std::string obx = "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F|||" + date + "\r";
      observations += obx;
      // Every date is first rendered with a Params of its own, so no earlier row can influence it.
      // These cells become the expected result for the combined walk below.
      Params = MakeRef<THtmlDisplayParams>();
      Params->SetReportDate("202601021030");
      Params->SetIsPathology(pathology);
      const std::vector<std::string> cells = DateCells(Rows(obx));
      // Exactly one date cell is required here, which also guards the access to cells[0].
      ASSERT_EQ(cells.size(), 1u) << obx;
      alone.push_back(cells[0]);
    }
    // The walk is compared with single rows, so an error common to both would go unnoticed; these
    // fixed values anchor the comparison. Entry 3 equals the report date and is therefore left
    // blank.
    EXPECT_EQ(alone[0], pathology ? "3.1.2026" : "3.1.2026 12:00");
    EXPECT_EQ(alone[3], "&nbsp;") << "the report's date";
    // Now all eight rows share one Params. A date remembered from an earlier row must not leak
    // into a later one: the seventh observation has no date and follows 202601031200, yet it has
    // to show what it shows alone.
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetReportDate("202601021030");
    Params->SetIsPathology(pathology);
    EXPECT_EQ(DateCells(Rows(observations)), alone);
  }
}

TEST_F(OBXSectionTest, CommentsFollowTheirObservation) {
  // The source field of the NTE selects the heading: P the recipient, O another system, and an
  // empty one no heading, in which case the text spans six columns instead of five. A tilde
  // separates repetitions and becomes a line break, and angle brackets in the text are escaped.
  const std::string markup =
      Rows(std::string(kSodium) +
           "NTE|1|P|first <line>~second\rNTE|2|O|from the lab\rNTE|3||plain\r"
           "OBX|2|NM|K^Potassium||4.1|mmol/L\r");
  const std::string expected =
      "<tr class=\"even\"><td class=\"dataheading\">Comment by recipient</td>"
      "<td class=\"freeText\" colspan=\"5\">first &lt;line&gt;<br />second</td></tr>"
      "<tr class=\"even\"><td class=\"dataheading\">Comment by another system</td>"
      "<td class=\"freeText\" colspan=\"5\">from the lab</td></tr>"
      "<tr class=\"even\"><td class=\"freeText\" colspan=\"6\">plain</td></tr>";
  const std::size_t comments = markup.find(expected);
  ASSERT_NE(comments, std::string::npos) << markup;
  // Positions are compared to prove that the comments stand between their own observation and the
  // next one.
  EXPECT_LT(markup.find(">140<"), comments);
  EXPECT_GT(markup.find(">4.1<"), comments);
}

TEST_F(OBXSectionTest, ArchetypeGroupsGoToTheirRenderers) {
  // The marker opens the group with sub-ID 2, and 2.1 to 2.3 belong to it. The sodium result
  // appended later has no sub-ID, so it must come out as an ordinary row. The note behind the last
  // member is swallowed with the group.
  const std::string followup = std::string(kArchetypeMarker) + "CEN-PlannedAction.v1\r" +
                               "OBX|2|CE|C^Follow up category|2.1|^Review\r"
                               "OBX|3|CE|A^Planned Action|2.2|^Recall\r"
                               "OBX|4|CE|S^Action status|2.3|^Open\r"
                               "NTE|1||not shown with the group\r";
  const std::string markup = Rows(followup + kSodium);
  EXPECT_NE(markup.find("<b>Review</b>&nbsp;-&nbsp;"), std::string::npos) << markup;
  EXPECT_NE(markup.find("<b>Recall</b>"), std::string::npos);
  EXPECT_EQ(markup.find("Planned Action</a>"), std::string::npos) << "no rows of the group";
  EXPECT_EQ(markup.find("not shown"), std::string::npos);
  EXPECT_NE(markup.find(">140<"), std::string::npos) << "the row after the group";

  // Another archetype name leads to another renderer. The nested sub-ID 2.1.1 puts the pulse under
  // the Vitals cluster at 2.1, and the marker itself must not appear as a row.
  const std::string record = std::string(kArchetypeMarker) + "HL7V2-VMR.v1\r" +
                             "OBX|2|CE|^^^CLUSTER|2.1|^Vitals\r"
                             "OBX|3|NM|^Pulse|2.1.1|72|/min\r";
  const std::string history = Rows(record);
  EXPECT_NE(history.find("Vitals"), std::string::npos) << history;
  EXPECT_EQ(history.find("Archetype</a>"), std::string::npos);
}

// Answers through the three reference parameters and assigns each of them on every call, so no
// value of the caller survives. Observations with identifier K lose their name and get a blank
// line before them; others are left as they are.
class TSuppressingFormatting : public TebInterfacedObject, public virtual ISpecificFormatting {
 public:
  void DisplayProperties(const TRef<IHL7CE>& observationID, const std::string&,
                         bool& suppressObservationID, bool& addBlankLineBefore,
                         bool& createHeader) override {
    suppressObservationID = observationID->GetIdentifier() == "K";
    addBlankLineBefore = observationID->GetIdentifier() == "K";
    createHeader = false;
  }
};

TEST_F(OBXSectionTest, SpecificFormattingSuppressesTheNameAndAddsABlankLine) {
  // All three start as true, so finding them false proves that the default formatting writes each
  // one instead of leaving it untouched.
  bool suppress = true;
  bool blank = true;
  bool header = true;
  TRef<IOBXSequence> sequence = Group(kSodium);
  sequence->SetOBXIndex(0);
  SpecificFormatting()->DisplayProperties(sequence->GetOBX()->GetObservation_Identifier(), "",
                                          suppress, blank, header);
  EXPECT_FALSE(suppress || blank || header) << "nothing installed: no for all three";

  SetSpecificFormatting(MakeRef<TSuppressingFormatting>());
  // The blank line takes the even class and the potassium row after it the odd one, so the added
  // line counts in the alternation. Suppressing the name replaces the link text with a space but
  // keeps the hint link.
  const std::string markup = Rows(std::string(kSodium) + "OBX|2|NM|K^Potassium||4.1|mmol/L\r");
  EXPECT_NE(markup.find("<tr class=\"even\"><td>&nbsp;</td><td colspan=\"5\" /></tr>"
                        "<tr class=\"odd\"><td><a href=\"hint=CODE:K\" class=\"hint\">&nbsp;"),
            std::string::npos)
      << markup;
}

TEST_F(OBXSectionTest, HeadingRowAtTheHeaderIndex) {
  struct Case {
    bool dashboard;
    bool aputs;
    bool units;
    TAbnormalFlagDisplay flags;
    const char* row;
  };
  // The column set follows the flags. Without units, the dashboard heading drops that column and
  // starts with document and organisation instead. The third case asks for a separate flag column,
  // but the layout chosen by its second member overrides that.
  const Case cases[] = {
      {false, false, true, TAbnormalFlagDisplay::afSeparateColumn,
       "<tr><td></td><td></td><td class=\"dataheading\">Units</td>"
       "<td class=\"dataheading\">Ref.&nbsp;Range</td><td class=\"dataheading\"></td>"
       "<td class=\"dataheading\">Time</td></tr>"},
      {true, false, false, TAbnormalFlagDisplay::afNextToValueColumn,
       "<tr><td class=\"dataheading\">Document</td><td class=\"dataheading\">Organisation</td>"
       "<td class=\"dataheading\"></td><td class=\"dataheading\"></td>"
       "<td class=\"dataheading\">Ref.&nbsp;Range</td><td class=\"dataheading\">Time</td></tr>"},
      // The standard's layout: flags beside the value, the range before the units, no time.
      {false, true, true, TAbnormalFlagDisplay::afSeparateColumn,
       "<tr><td></td><td></td><td class=\"dataheading\"></td>"
       "<td class=\"dataheading\">Reference</td><td class=\"dataheading\">Units</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForDashboard(c.dashboard);
    Params->SetAPUTSDisplay(c.aputs);
    Params->SetAbnormalFlagDisplay(c.flags);
    // The properties object is shared with Params, so values set through this reference reach the
    // renderer. They are set by hand because Rows does not go through the building of display
    // kinds.
    TRef<IOBXDisplayParams> properties = Params->GetOBXProperties();
    properties->SetHaveUnits(c.units);
    properties->SetHaveReferenceRange(true);
    properties->SetHaveObservationDateTime(true);
    // The index counts from zero, so 1 puts the heading before the second observation, between 140
    // and 4.1.
    properties->SetStartHeaderIndex(1);
    const std::string markup = Rows(std::string(kSodium) + "OBX|2|NM|K^Potassium||4.1\r");
    const std::size_t heading = markup.find(c.row);
    // The test must stop here if the heading is missing, as the position comparisons below would
    // otherwise use the not-found value.
    ASSERT_NE(heading, std::string::npos) << markup;
    EXPECT_LT(markup.find(">140<"), heading);
    EXPECT_GT(markup.find(">4.1<"), heading);
  }
}

TEST_F(OBXSectionTest, NoDisplayKindGivesTheErrorDisplay) {
  TRef<TRecordingAdapter> adapter = MakeRef<TRecordingAdapter>();
  struct Case {
    bool rtfInMultiple;
    bool forWeb;
    const char* text;
    std::size_t adapterCalls;
  };
  const Case cases[] = {
      {false, false,
       "Error during display generation: No atomic data or display segment found in message "
       "to display",
       0},
      {true, true,
       "RTF printing should be separately printed, Please use Format-Print for single RTF "
       "printing",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForRTFPrintInMult(c.rtfInMultiple);
    Params->SetForWeb(c.forWeb);
    Params->SetDocumentAdapter(adapter);
    // One adapter serves both cases, so its record is emptied to count the calls of the current
    // case alone.
    adapter->Segments.clear();
    // An empty group reaches the section with the range -1 to -1 and no display kind, which leads
    // to the error display.
    EXPECT_EQ(Section(""), std::string("<div class=\"reportDisplay\" data-display-type=\"Error\" "
                                       "data-display-name=\"Error\"><table width=\"100%\" "
                                       "style=\"border-spacing: 0px;\" cellspacing=\"0\">") +
                               c.text + "</table></div>");
    // The size is asserted before the first segment is read. Even without any observation the
    // second case hands the adapter one segment, named ATOMIC.
    ASSERT_EQ(adapter->Segments.size(), c.adapterCalls);
    if (c.adapterCalls) {
      EXPECT_EQ(adapter->Segments[0].Name, "ATOMIC");
      EXPECT_EQ(adapter->Segments[0].Flag, 1);
    }
  }
}

TEST_F(OBXSectionTest, TheScreenShowsTheActiveKindInATableOfTheLayoutsWidth) {
  struct Case {
    bool bestPractice;
    bool medicalDirector;
    const char* width;
  };
  // With both flags set, the best practice width of 650px wins over the 720px of the medical
  // director.
  const Case cases[] = {{false, false, "100%"}, {true, true, "650px"}, {false, true, "720px"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForBestPractice(c.bestPractice);
    Params->SetForMedicalDirector(c.medicalDirector);
    const std::string markup = Section(kSodium);
    EXPECT_TRUE(markup.starts_with(std::string("<div class=\"reportDisplay\"><table width=\"") +
                                   c.width + "\""))
        << markup;
    EXPECT_NE(markup.find(">140<"), std::string::npos);
  }
  Params = MakeRef<THtmlDisplayParams>();
  // The leading 301 and the space after it do not reach the cell, and the space inside the
  // remaining text becomes a non-breaking one.
  const std::string report = Section("OBX|1|FT|PIT^^AUSPDI||301 report line\r");
  EXPECT_NE(report.find("<td colspan=\"6\" class=\"freeText\">report&nbsp;line"), std::string::npos)
      << report;
}

TEST_F(OBXSectionTest, WebPagesShowEveryKindOrThePreferredOne) {
  const std::string observations = std::string(kSodium) + "OBX|2|FT|PIT^^AUSPDI||report line\r" +
                                   "OBX|3|FT|RTF^^AUSPDI||{\\E\\rtf1 letter}\r";
  struct Case {
    const char* name;
    bool forPrinter;
    TDisplaySegmentTypes printing;
    std::vector<std::string> preference;
    std::vector<std::string> kinds;
    int separators;
  };
  // An empty printing set means no limit. The preference list is tried in order: PDF is not in the
  // group, NOSUCH is no kind at all, so RTF is taken. When nothing on the list is present, the
  // first kind of the group, ATOMIC, is shown instead of nothing.
  const Case cases[] = {
      {"all kinds", false, {}, {}, {"ATOMIC", "OTHER", "RTF"}, 0},
      {"printed, each with its separator", true, {}, {}, {"ATOMIC", "OTHER", "RTF"}, 3},
      {"printed, limited to the printing set",
       true,
       {TDisplaySegmentType::dstAtomic, TDisplaySegmentType::dstRTF},
       {},
       {"ATOMIC", "RTF"},
       2},
      {"the first preferred kind present", false, {}, {"PDF", "NOSUCH", "RTF"}, {"RTF"}, 0},
      {"no preferred kind present: the first", false, {}, {"PDF"}, {"ATOMIC"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForWeb(true);
    Params->SetForPrinter(c.forPrinter);
    Params->SetDisplaySegmentTypesForPrinting(c.printing);
    Params->SetUseDisplaySegmentPreferenceList(!c.preference.empty());
    for (const std::string& kind : c.preference)
      Params->GetDisplaySegmentTypePrecedence().Add(kind);
    const std::string markup = Section(observations);
    std::vector<std::string> kinds;
    for (std::size_t at = markup.find("data-display-type=\""); at != std::string::npos;
         at = markup.find("data-display-type=\"", at + 1)) {
      // 19 is the length of the searched text, data-display-type= with its opening quote, so the
      // value starts right behind it and ends before the next quote.
      const std::size_t start = at + 19;
      kinds.push_back(markup.substr(start, markup.find('"', start) - start));
    }
    EXPECT_EQ(kinds, c.kinds) << markup;
    EXPECT_EQ(Occurrences(markup, "class=\"displaySegmentSeparator\""), c.separators);
  }
  Params = MakeRef<THtmlDisplayParams>();
  Params->SetForWeb(true);
  Params->SetForPrinter(true);
  // The separator carries the name of the kind it belongs to.
  EXPECT_NE(Section(observations)
                .find("<div class=\"displaySegmentSeparator\">RTF Display "
                      "Segment</div>"),
            std::string::npos);
}

TEST_F(OBXSectionTest, PercentOfNextCountNeedsAPercentageAndANamedCount) {
  struct Case {
    const char* obx;
    const char* next;
    bool expected;
  };
  // The names match when they are equal apart from case, or when the first without its last
  // letter, followed by " Count", gives the second: "Neutrophils" gives "Neutrophil Count", and
  // "N" gives " Count" in the last case. The percentage has to be an NM with the unit exactly "%",
  // so "%25" fails, the count an NM or SN, and two empty names do not match.
  const Case cases[] = {
      {"OBX|1|NM|A^Neutrophils||60|%", "OBX|2|NM|B^Neutrophil Count||4", true},
      {"OBX|1|NM|A^Neutrophils||60|%", "OBX|2|SN|B^NEUTROPHILS||^4", true},
      {"OBX|1|NM|A^Neutrophils||60|%", "OBX|2|ST|B^Neutrophil Count||4", false},
      {"OBX|1|SN|A^Neutrophils||^60|%", "OBX|2|NM|B^Neutrophil Count||4", false},
      {"OBX|1|NM|A^Neutrophils||60|%25", "OBX|2|NM|B^Neutrophil Count||4", false},
      {"OBX|1|NM|A||60|%", "OBX|2|NM|B||4", false},
      {"OBX|1|NM|A^Neutrophils||60|%", "OBX|2|NM|B^Lymphocyte Count||4", false},
      {"OBX|1|NM|A^N||60|%", "OBX|2|NM|B^ Count||4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.obx) + " / " + c.next);
    TRef<IOBXSequence> sequence = Group(std::string(c.obx) + "\r" + c.next + "\r");
    sequence->SetOBXIndex(0);
    // This reference has to keep naming the first observation after the index moves on, since both
    // are passed together.
    TRef<IOBX> obx = sequence->GetOBX();
    sequence->SetOBXIndex(1);
    EXPECT_EQ(IsPercentWithCount(obx, sequence->GetOBX()), c.expected);
    // A null second argument stands for the last observation, which has no successor, and has to
    // give false.
    EXPECT_FALSE(IsPercentWithCount(obx, nullptr));
  }
}

}  // namespace
}  // namespace halyard
