// The code comparison over the fake server's concepts: the attribute rows a concept's canonical
// form gives, the report as a golden text, what an added row contributes, and the value sets and
// errors of an attribute row's look-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "TerminologyUiTestSupport.h"
#include "core/Exception.h"
#include "terminology/ebSMObjects.h"
#include "terminology_ui/FCETreeFragment.h"
#include "terminology_ui/FCompareCodes.h"
#include "terminology_ui/TermSearchForms.h"
#include "ui/ebIniOut.h"

namespace halyard {
namespace {

// Fixture in which the fake server gives the same two-item canonical form whatever concept is
// asked for. Differences between two reports therefore come from the attribute rows a test passes
// in, not from the concepts' own definitions.
class CompareCodesTest : public TTerminologyUiTest {
 protected:
  // Every concept's canonical form: an "Is a" item and a finding site.
  void SetUp() override {
    // The base runs first because the next statement already uses Server.
    TTerminologyUiTest::SetUp();
    Server->SetReplyFor(
        "SNOMED_CANONICAL_FORM",
        std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA|Q1\r" +
            TFakeTerminologyServer::Row({"Is a(116680003)", "Test cardiac finding(90005007)", "0"}) +
            TFakeTerminologyServer::Row(
                {"Finding site(363698007)", "Test heart structure(90001003)", "0"}));
  }
  void TearDown() override {
    // Concepts are kept in a cache shared through SMCache(), so it is emptied before the base is
    // torn down. Otherwise concepts read in one test could answer a look-up in the next.
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
  // Every line gets a newline, the last one too, so an empty report line shows up as a bare "\n"
  // in the golden text.
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
};

TEST_F(CompareCodesTest, TheReportOfTwoIdenticalConcepts) {
  TRef<ISMConcept> infarction = SMCache()->RetrieveConcept("22298006");
  const std::string report = Joined(CompareCodesReport(infarction, {}, infarction, {}));
  // A concept includes itself but is not its own child, hence True for the include questions and
  // False for the last two. The canonical form is printed once for each side, with each item's
  // relationship and value ids joined by a hyphen. The comparison is exact, down to "Inheritance"
  // in the first pair of headings and "inheritance" in the second.
  EXPECT_EQ(report,
            "----Equality test----\n"
            "True\n"
            "----Does Test heart muscle infarction include Test heart muscle infarction----\n"
            "True\n"
            "----Does Test heart muscle infarction include Test heart muscle infarction with "
            "Inheritance----\n"
            "True\n"
            "----Does Test heart muscle infarction include Test heart muscle infarction----\n"
            "True\n"
            "----Does Test heart muscle infarction include Test heart muscle infarction with "
            "inheritance----\n"
            "True\n"
            "----Is Test heart muscle infarction a child of Test heart muscle infarction----\n"
            "False\n"
            "----Is Test heart muscle infarction a child of Test heart muscle infarction----\n"
            "False\n"
            "----------------------\n"
            "    Short Canonical Form for: 22298006\n"
            "    Is a : Test cardiac finding 0(116680003-90005007)\n"
            "    Finding site : Test heart structure 0(363698007-90001003)\n"
            "\n"
            "----------------------\n"
            "    Short Canonical Form for: 22298006\n"
            "    Is a : Test cardiac finding 0(116680003-90005007)\n"
            "    Finding site : Test heart structure 0(363698007-90001003)\n"
            "\n");
}

TEST_F(CompareCodesTest, WhatAnAddedRowContributes) {
  TRef<ISMConcept> infarction = SMCache()->RetrieveConcept("22298006");
  const std::vector<std::string> plain = CompareCodesReport(infarction, {}, infarction, {});
  // Text that is no number, and a row that is not added, contribute nothing.
  const std::vector<TCompareRow> ignored = {{"363698007", nullptr, "left side", true},
                                            {"363698007", SMCache()->RetrieveConcept("90002005"),
                                             "", false}};
  // The whole report is compared with the plain one, so an ignored row may not appear in the
  // canonical forms either, not just leave the verdicts alone.
  EXPECT_EQ(CompareCodesReport(infarction, ignored, infarction, {}), plain);
  struct TCase {
    TCompareRow Row;
    std::string Code;
  };
  // A row's concept wins over its text: 90003000 is returned although the text says "text".
  // Without a concept the text counts only if all of it is a number, so "-1.5" is kept while "1a"
  // gives an empty code in spite of its leading digit.
  for (const TCase& entry :
       {TCase{{"363698007", nullptr, "90002005", true}, "90002005"},
        TCase{{"363698007", nullptr, "-1.5", true}, "-1.5"},
        TCase{{"363698007", nullptr, "1a", true}, ""},
        TCase{{"363698007", SMCache()->RetrieveConcept("90003000"), "text", true}, "90003000"}})
    EXPECT_EQ(FinalCode(entry.Row), entry.Code) << entry.Row.Text;
  // A second finding site makes the first expression more specific.
  const std::vector<std::string> refined = CompareCodesReport(
      infarction, {{"363698007", SMCache()->RetrieveConcept("90002005"), "", true}}, infarction,
      {});
  // Guards the two indexed reads below, which would run past the end of a shorter report.
  ASSERT_GE(refined.size(), 3u);
  EXPECT_EQ(refined[1], "False");
  // This heading is missing from the report of identical concepts, where the third line is already
  // the first include question. The test with inheritance is thus made only after plain equality
  // has failed.
  EXPECT_EQ(refined[2], "----Testing Equality with Inheritance----");
}

TEST_F(CompareCodesTest, ConceptRowsSkipIsAAndLookupsFollowTheRelationship) {
  TfrmCompareCodes form;
  // Execute needs both concepts. It is still disabled after the first is set, while adding a
  // qualifier to the first side is possible at once.
  EXPECT_FALSE(form.actExecute->isEnabled());
  form.SetConcept1(SMCache()->RetrieveConcept("22298006"));
  // The canonical form's "Is a" items give no row; the finding site does.
  const std::vector<TCompareRow> rows = form.Rows(form.sbConcept1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].RelationshipID, "363698007");
  EXPECT_EQ(rows[0].Concept->ConceptID(), "90001003");
  // Rows that come from the concept itself are not marked as added, and rows not marked so
  // contribute nothing to a report.
  EXPECT_FALSE(rows[0].Added);
  EXPECT_TRUE(form.actAddQual1->isEnabled());
  EXPECT_FALSE(form.actExecute->isEnabled());
  form.SetConcept2(SMCache()->RetrieveConcept("22298006"));
  form.actExecute->trigger();
  EXPECT_TRUE(form.edResults->toPlainText().startsWith("----Equality test----\nTrue\n"));
  // A null concept empties its side completely: the attribute rows go and so does the text in the
  // edit.
  form.SetConcept1(nullptr);
  EXPECT_TRUE(form.Rows(form.sbConcept1).empty());
  EXPECT_EQ(form.edConcept1->text(), "");

  // A course row opens the Courses value set; the chosen value shows its code.
  TAttributePanel* course = form.AddAttributePanel("260908002", form.sbConcept2, true);
  // The cast is dynamic because a look-up can open either of two dialogs. A search dialog here
  // would give null and fail the check, where a static cast would hide the mix-up.
  WhenModal([](QWidget& modal) {
    auto* picker = dynamic_cast<TfrmCEFragment*>(&modal);
    ASSERT_TRUE(picker) << "the value set, not the search dialog";
    EXPECT_EQ(picker->windowTitle(), kSelectValueCaption);
    picker->actcancel->trigger();
  });
  // The text is a marker: after a cancelled look-up it must still be there, neither cleared nor
  // replaced.
  course->Edit()->setText("kept");
  course->DoLookup();
  EXPECT_EQ(course->Edit()->text(), "kept");
  // These relationships have no look-up and must throw. ADD_FAILURE is reached only when the call
  // returns normally.
  for (TsmRelationShip relationship :
       {TsmRelationShip::rlAssociatedFinding, TsmRelationShip::rlSubjectRelationship}) {
    try {
      AttributeLookupFor(relationship);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), kUnknownRelationshipe);
    }
  }
  // A look-up is described in one of two ways: by the concept whose descendants are searched, as
  // for the finding site, or by the name of a value set, as for severity.
  EXPECT_EQ(AttributeLookupFor(TsmRelationShip::rlFindingSite).ChildOf, "257728006");
  EXPECT_EQ(AttributeLookupFor(TsmRelationShip::rlSeverity).ValueSet, "Severities");
}

TEST_F(CompareCodesTest, TheSplitterPlaceIsKeptBetweenOpenings) {
  // The storage outlives both forms and is the only thing they share, so the second form can get
  // the place only from what the first one saved.
  TRef<TFakeStorage> settings = MakeRef<TFakeStorage>();
  {
    TfrmCompareCodes form;
    form.IniOut1->SetStorage(settings);
    form.show();
    // Pending events are run so that the window is laid out before the splitter is moved.
    QApplication::processEvents();
    form.splmain->SetPosition(123);
    EXPECT_EQ(form.splmain->Position(), 123);
    form.SaveSettings();
  }
  EXPECT_EQ(settings->ReadString("CodesForm", "SpMain", ""), "123");
  TfrmCompareCodes form;
  form.show();
  QApplication::processEvents();
  form.IniOut1->SetStorage(settings);
  form.LoadSettings();
  EXPECT_EQ(form.splmain->Position(), 123);
  // A value the settings cannot give is no place.
  settings->WriteString("CodesForm", "SpMain", "wide");
  // The text "wide" is not a number. The splitter stays at 123 and does not jump to zero or to a
  // default.
  form.LoadSettings();
  EXPECT_EQ(form.splmain->Position(), 123);
}

}  // namespace
}  // namespace halyard
