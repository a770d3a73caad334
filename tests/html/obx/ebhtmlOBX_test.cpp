/*
 * Exercises the behaviour shared by OBX rows through the base renderer: row classes, abnormal
 * marks, labels, indents and dates, then the table that picks a renderer, and last the follow-up
 * groups that use up several observations at once. Most tests build a line on the first
 * observation, set Params or the framework config, and call one method. The follow-up tests
 * instead hand a whole sequence to TFollowupRenderer and watch how far it moves the index.
 */
#include "html/obx/ebhtmlOBX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "html/OBXRowsTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class OBXLineTest : public OBXRowsTest {
 protected:
  // The base renderer of the first OBX of `observations`.
  TRef<TebOBXHtmlLine> Line(const std::string& observations) {
    TRef<IOBXSequence> sequence = Group(observations);
    sequence->SetOBXIndex(0);
    // Built directly and not through the renderer choice, so the base class code runs whatever the
    // value type is.
    return MakeRef<TebOBXHtmlLine>(sequence);
  }
  static std::string Markup(const TXMLNode& node) { return node.innerHTML(); }
};

TEST_F(OBXLineTest, RowClassesAndAbnormalMarks) {
  struct Case {
    const char* obx;
    bool highLightSUBID;
    bool aputs;
    const char* classes;
    const char* style;
    const char* flags;
  };
  const char* const red = "color:red; font-weight:bold;";
  // A highlighted sub ID wins over the modified mark: sub ID 3 with status C gives SUBID3, while 7
  // is not highlighted and gives odd, and 1.2 with status C gives modified. Flags are trimmed but
  // keep their case, so " hu " is written as hu, and one that is not known is reported as UNKNOWN
  // yet still counts as abnormal. S does not count. The standard layout keeps the abnormal class
  // but leaves out the red style.
  const Case cases[] = {
      {"OBX|1|NM|NA^Sodium||140|mmol/L||N|||F", true, false, "odd", "", ""},
      {"OBX|1|NM|NA^Sodium||150|mmol/L||H|||C", true, false, "modified abnormal", red, "H"},
      {"OBX|1|NM|NA^Sodium|3|150|mmol/L||h|||F", true, false, "SUBID3 abnormal", red, "h"},
      {"OBX|1|NM|NA^Sodium|3|150|mmol/L||H|||C", true, false, "SUBID3 abnormal", red, "H"},
      {"OBX|1|NM|NA^Sodium|3|150|mmol/L||H|||F", false, false, "odd abnormal", red, "H"},
      {"OBX|1|NM|NA^Sodium|7|150|mmol/L||||F", true, false, "odd", "", ""},
      {"OBX|1|NM|NA^Sodium|1.2|150|mmol/L|||||C", true, false, "modified", "", ""},
      {"OBX|1|NM|NA^Sodium||150|mmol/L||XYZ|||F", true, false, "odd abnormal", red, "UNKNOWN"},
      {"OBX|1|NM|NA^Sodium||150|mmol/L|| hu |||F", true, false, "odd abnormal", red, "hu"},
      {"OBX|1|NM|NA^Sodium||150|mmol/L||H|||F", true, true, "odd abnormal", "", "H"},
      {"OBX|1|NM|NA^Sodium||140|mmol/L||S|||F", true, false, "odd", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obx);
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(c.highLightSUBID);
    Params->SetAPUTSDisplay(c.aputs);
    TRef<TebOBXHtmlLine> line = Line(std::string(c.obx) + "\r");
    TXMLNode table("table");
    TXMLNode* row = line->AddRow(&table, Params);
    EXPECT_EQ(row->GetAttributeByName("class"), c.classes);
    EXPECT_EQ(row->GetAttributeByName("style"), c.style);
    // A missing attribute reads as an empty string, so presence is checked separately from the
    // value.
    EXPECT_EQ(row->HasAttribute("abnormal-flags"), *c.flags != 0);
    EXPECT_EQ(row->GetAttributeByName("abnormal-flags"), c.flags);
  }
}

TEST_F(OBXLineTest, AddClassTrimsAndSkipsEmptyNames) {
  TXMLNode element("td");
  // A name of blanks only must not even create the class attribute.
  TebOBXHtmlLine::AddClass("  ", &element);
  EXPECT_FALSE(element.HasAttribute("class"));
  TebOBXHtmlLine::AddClass(" IN2 ", &element);
  TebOBXHtmlLine::AddClass("CodedValue", &element);
  EXPECT_EQ(element.GetAttributeByName("class"), "IN2 CodedValue");
}

TEST_F(OBXLineTest, LabelAndValueClasses) {
  struct Case {
    const char* observations;
    bool nextPresent;
    const char* nextSubID;
    std::int32_t depth;
    const char* coded;
    const char* labelClasses;
    const char* valueText;
  };
  // The depth is the number of dots in the sub ID: 1 gives 0, and 1.1.2 gives 2. At depth 1 the
  // value is shown in capitals, at 0 and 2 as it was sent. The label becomes a SnomedParent when
  // the next observation lies beneath it, as 1.1 does under 1; the coded class depends on the
  // value type, so the ST rows have none.
  const Case cases[] = {
      {"OBX|1|ST|ORG^Organism|1|seen\r", true, "1.1", 0, "", "SnomedParent", "seen"},
      {"OBX|1|CE|ORG^Organism|1.1|^E.coli\r", false, "1.1", 1, "CodedValue", "", "E.COLI"},
      {"OBX|1|CWE|ORG^Organism|1.1.2|^E.coli\r", true, "2", 2, "CodedValue", "", "E.coli"},
      {"OBX|1|ST|ORG^Organism|1.1|seen\r", false, "", 1, "", "", "SEEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.observations);
    TRef<TebOBXHtmlLine> line = Line(c.observations);
    Params->GetOBXProperties()->SetNextOBXPresent(c.nextPresent);
    Params->GetOBXProperties()->SetNextOBXSubID(c.nextSubID);
    EXPECT_EQ(line->SubIDDepth(), c.depth);
    EXPECT_EQ(line->CodedValueClass(), c.coded);
    EXPECT_EQ(line->LabelClasses(Params), c.labelClasses);
    EXPECT_EQ(line->ValueDisplayText(), c.valueText);
  }
}

TEST_F(OBXLineTest, IndentClassFollowsTheCalculator) {
  TRef<IOBXSequence> sequence = Group(
      "OBX|1|ST|A^Panel|1.1|x\r"
      "OBX|2|ST|B^Part|1.1.1|y\r");
  // The calculator works out the indents from the whole list, so it has to parse the sequence
  // before a line asks for its class.
  Params->GetOBXProperties()->GetIndentCalculator()->ParseOBXList(sequence);
  sequence->SetOBXIndex(1);
  TRef<TebOBXHtmlLine> line = MakeRef<TebOBXHtmlLine>(sequence);
  Params->GetOBXProperties()->SetOBXIndex(1);
  EXPECT_EQ(line->IndentClass(Params), "IN1");
  // Only the index in Params changes here while the sequence stays at 1, which shows that the
  // indent is looked up by the Params index: 1.1.1 gives IN1 and 1.1 gives nothing.
  Params->GetOBXProperties()->SetOBXIndex(0);
  EXPECT_EQ(line->IndentClass(Params), "");
}

TEST_F(OBXLineTest, AbnormalFlagForDisplay) {
  struct Case {
    const char* flag;
    const char* highLow;
  };
  // In the high/low mode blanks are ignored and signs are counted up to two, so "+ + +" is HH just
  // like " ++ ". The default mode returns the flag untouched, blanks included.
  const Case cases[] = {{"+", "H"},     {" ++ ", "HH"}, {"+ + +", "HH"}, {"-", "L"},
                        {"- -", "LL"},  {"---", "LL"},  {" A ", "A"},    {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    Params->SetAbnormalFlagMode(TAbnormalFlagMode::afmHighLowOnly);
    EXPECT_EQ(TebOBXHtmlLine::AbnormalFlagForDisplay(c.flag, Params), c.highLow);
    Params->SetAbnormalFlagMode(TAbnormalFlagMode::afmDefault);
    EXPECT_EQ(TebOBXHtmlLine::AbnormalFlagForDisplay(c.flag, Params), c.flag);
  }
}

TEST_F(OBXLineTest, ObservationDateShownOnlyWhenItDiffersFromTheReport) {
  struct Case {
    const char* reportDate;
    bool pathology;
    const char* expected;
  };
  // The observation is stamped 202601021030. An equal report date leaves the cell empty; a report
  // date without a time counts as different, and then the date is shown with 10:30, or without it
  // for pathology.
  const Case cases[] = {
      {"202601021030", false, ""},
      {"20260102", false, "2.1.2026 10:30"},
      {"20260102", true, "2.1.2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reportDate);
    Params->SetReportDate(c.reportDate);
    Params->SetIsPathology(c.pathology);
    TRef<TebOBXHtmlLine> line = Line("OBX|1|NM|NA^Sodium||140|||||F||||202601021030\r");
    EXPECT_EQ(line->DateObservationIfNotSameAsOBRReported(Params), c.expected);
  }
  // Month 13 and day 40 cannot be a date; the method answers with a text instead of throwing, so
  // the row can still be written.
  Params->SetReportDate("");
  EXPECT_EQ(Line("OBX|1|NM|NA^Sodium||140|||||F||||20261340\r")
                ->DateObservationIfNotSameAsOBRReported(Params),
            "Invalid date");
}

TEST_F(OBXLineTest, UnknownValueTypeSpansTheColumns) {
  // The message takes one cell and empty ones fill up the span, so 4 gives three empty cells after
  // it.
  Params->SetColSpan(4);
  TRef<IOBXSequence> sequence = Group("OBX|1|ZZ|Q^Query||odd\r");
  sequence->SetOBXIndex(0);
  TRef<IHtmlOBXLine> line = CreateOBXLineRendererForKey("ZZ", sequence);
  TXMLNode table("table");
  std::int32_t obxIndex = 0;
  line->RenderHTML(&table, Params, obxIndex, nullptr);
  EXPECT_EQ(Markup(table), "<tr><td>OBX with Value type of ZZ</td><td /><td /><td /></tr>");
  EXPECT_EQ(obxIndex, 0);
  TStringList images;
  line->AddImages(&images);
  EXPECT_EQ(images.Count(), 0);
}

TEST_F(OBXLineTest, UnknownValueTypeWithControlCharactersKeepsTheRowWellFormed) {
  Params->SetColSpan(1);
  TRef<IOBXSequence> sequence = Group("OBX|1|\x0e<M\x01\"|Q^Query||odd\r");
  sequence->SetOBXIndex(0);
  TXMLNode table("table");
  std::int32_t obxIndex = 0;
  // The key ZZ forces the base renderer, while the text shown comes from the segment's own value
  // type.
  CreateOBXLineRendererForKey("ZZ", sequence)->RenderHTML(&table, Params, obxIndex, nullptr);
  EXPECT_EQ(Markup(table), "<tr><td>OBX with Value type of &lt;M&quot;</td></tr>");
  TXMLDoc reread;
  // XML 1.0 does not allow these control characters even as references, so a row that kept them
  // would make this read throw and fail the test.
  reread.ReadFromString(table.WriteToString());
}

TEST_F(OBXLineTest, RendererTableTakesTheFirstClassThatAccepts) {
  // The table is shared by the whole program, so it is copied here and put back at the end for the
  // tests that follow.
  std::vector<TOBXLineRendererClass> saved = OBXLineRendererClasses();
  // Keeps just the last entry, the catch-all TebOBXHtmlLine, so that the built-in classes cannot
  // answer before the two registered below.
  OBXLineRendererClasses().erase(OBXLineRendererClasses().begin(),
                                 OBXLineRendererClasses().end() - 1);
  std::vector<std::string> made;
  auto recorder = [&made](const char* name) {
    // The name is captured by value because the parameter is gone once recorder returns; the list
    // is captured by reference so that every factory writes to the same one.
    return [&made, name](const TRef<IOBXSequence>& sequence) -> TRef<IHtmlOBXLine> {
      made.push_back(name);
      return MakeRef<TebOBXHtmlLine>(sequence);
    };
  };
  RegisterOBXLineRenderer({"TNumbers", [](const std::string& key) { return key == "NM"; },
                           recorder("TNumbers"), TOBXLinePlace::Simple});
  RegisterOBXLineRenderer({"TAnything", [](const std::string&) { return true; },
                           recorder("TAnything"), TOBXLinePlace::Simple});
  TRef<IOBXSequence> sequence = Group("OBX|1|NM|NA^Sodium||140\r");
  sequence->SetOBXIndex(0);
  // Both registered classes accept NM, and the earlier registration gets it; ST is refused by
  // TNumbers and goes to TAnything. Neither reaches the base class, which must still be last.
  CreateOBXLineRendererForKey("NM", sequence);
  CreateOBXLineRendererForKey("ST", sequence);
  EXPECT_EQ(made, (std::vector<std::string>{"TNumbers", "TAnything"}));
  EXPECT_EQ(OBXLineRendererClasses().back().ClassName, "TebOBXHtmlLine");
  OBXLineRendererClasses() = saved;
}

// ---- Follow-up groups ---------------------------------------------------------------------------

const char* const kFollowupMarker = "OBX|1|ST|ARCH^Archetype|2|CEN-PlannedAction.v1\r";

// One complete action: six observations with the sub IDs 2.1 to 2.6, all beneath the marker's sub
// ID 2. Putting two of these in a row repeats the sub IDs, and the category at the front marks
// where the second action starts.
std::string FollowupAction(const char* category, const char* action, const char* due,
                           const char* notes, const char* status) {
  return std::string("OBX|2|CE|C^Follow up category|2.1|^") + category + "\r" +
         "OBX|3|XCN|P^Responsible Provider|2.2|^Jones^Ann\r" +
         "OBX|4|CE|A^Planned Action|2.3|^" + action + "\r" + "OBX|5|DT|D^Due Date|2.4|" + due +
         "\r" + "OBX|6|FT|N^Notes|2.5|" + notes + "\r" + "OBX|7|CE|S^Action status|2.6|^" +
         status + "\r";
}

TEST_F(OBXLineTest, FollowupGroupWritesTheCategoryOnceAndNestsTheNextAction) {
  TRef<IOBXSequence> sequence = Group(std::string(kFollowupMarker) +
                                      FollowupAction("Review", "Recall", "20260301",
                                                     "Fasting\\.br\\first", "Open") +
                                      FollowupAction("Review", "Repeat A\\T\\B", "20260401", "",
                                                     "Done") +
                                      "OBX|8|NM|NA^Sodium|3|140\r");
  TXMLNode table("table");
  std::int32_t obxIndex = 0;
  MakeRef<TFollowupRenderer>()->RenderHTML(&table, sequence, Params, obxIndex);
  // The marker is at index 0 and the two actions fill 1 to 12, so 13 is the Sodium row, whose sub
  // ID 3 lies outside the group and is left for the caller.
  EXPECT_EQ(obxIndex, 13);
  // The second action has the same category, so its table has no heading and sits inside the last
  // cell of the first one. Its empty notes give an empty cell spanning two columns.
  const std::string inner =
      "<table><tr><td><ul><li>&nbsp;</li></ul></td><td><b>Repeat A&amp;B</b></td>"
      "<td>1/4/2026&nbsp;&nbsp;Done</td></tr>"
      "<tr><td>&nbsp;</td><td colspan=\"2\" /></tr>"
      "<tr><td colspan=\"3\">&nbsp;</td></tr></table>";
  EXPECT_EQ(Markup(table),
            "<tr><td><table>"
            "<tr><td colspan=\"3\"><b>Review</b>&nbsp;-&nbsp;Ann Jones</td></tr>"
            "<tr><td><ul><li>&nbsp;</li></ul></td><td><b>Recall</b></td>"
            "<td>1/3/2026&nbsp;&nbsp;Open</td></tr>"
            "<tr><td>&nbsp;</td><td colspan=\"2\">Fasting<br/>first</td></tr>"
            "<tr><td colspan=\"3\">&nbsp;" +
                inner + "</td></tr></table></td></tr>");
}

TEST_F(OBXLineTest, FollowupMarkerWithoutSubIDEndsAtOnce) {
  TRef<IOBXSequence> sequence =
      Group("OBX|1|ST|ARCH^Archetype||CEN-PlannedAction.v1\r" +
            FollowupAction("Review", "Recall", "20260301", "", "Open"));
  TXMLNode table("table");
  std::int32_t obxIndex = 0;
  MakeRef<TFollowupRenderer>()->RenderHTML(&table, sequence, Params, obxIndex);
  // Without a sub ID nothing can be matched to the marker, so only the marker is used up and its
  // cell stays empty, although a full action follows.
  EXPECT_EQ(obxIndex, 1);
  EXPECT_EQ(Markup(table), "<tr><td /></tr>");
}

TEST_F(OBXLineTest, FollowupBadValuesPassTheErrorUp) {
  struct Case {
    const char* obx;
  };
  // The first due date has month 13; the second category comes as a number where a coded value is
  // expected. Neither is shown as text in the row: the exception leaves RenderHTML.
  const Case cases[] = {
      {"OBX|2|ST|D^Due Date|2.1|20261340\rOBX|3|CE|S^Action status|2.2|^Open\r"},
      {"OBX|2|NM|C^Follow up category|2.1|5\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obx);
    TRef<IOBXSequence> sequence = Group(std::string(kFollowupMarker) + c.obx);
    TXMLNode table("table");
    std::int32_t obxIndex = 0;
    EXPECT_THROW(MakeRef<TFollowupRenderer>()->RenderHTML(&table, sequence, Params, obxIndex),
                 Exception);
  }
}

}  // namespace
}  // namespace halyard
