// The genetic-risk rows offscreen: the number rules as a table, a row's edits writing through
// to its risk, the list's row identifiers, deletions and clean-up, why a row is not kept as it
// shows, and the family-history frame's check that refuses a risk the user typed but that fails
// its check, then a relative given what it cannot keep.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <limits>

#include "controls_ui/ebControlGrid.h"
#include "history/FamilyFixture.h"
#include "history/family/ClinicalGenomics.h"
#include "history_ui/family/Genogram.h"
#include "history_ui/family/fraFamilyHistoryV2.h"
#include "history_ui/family/fraGeneticDisease.h"
#include "history_ui/family/fraGeneticDiseaseList.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Each test builds its own family history, risks and widgets, works the widgets as a user would,
// then reads the risk or the list back. The fixture holds no data, so tests share nothing through
// it. Risk makes the model side and Type the user's side. Where a test makes a widget before
// filling it, that order is itself under test, since loading must not write to the risk.
class GeneticRisks : public ::testing::Test {
 protected:
  // A QWidget cannot be built before the application object exists, so this runs in the
  // constructor, ahead of SetUp and of every test body.
  GeneticRisks() { EnsureApplication(); }
  void SetUp() override { RegisterHL7(); }

  // The risk is already in the history when it is returned, so a change made through the result is
  // a change to the history. A null disease leaves the disease untouched, which is how tests get a
  // row with nothing entered. Each named risk carries the same code, so tests must tell risks
  // apart by text or by reference, not by identifier.
  static TRef<IGeneticRisk> Risk(const TRef<IFamilyHistory>& history, const char* disease) {
    const TRef<IGeneticRisk> risk = history->GetGeneticRisks()->AddNewGeneticRisk();
    if (disease) {
      risk->GetGeneticDiseaseAssessed()->SetIdentifier("254843006");
      risk->GetGeneticDiseaseAssessed()->SetText(disease);
      risk->GetGeneticDiseaseAssessed()->SetNameOfCodingSystem("SCT");
    }
    return risk;
  }
  // Sends one key at a time, so the row's handlers see each text on the way: "150" passes through
  // "1" and "15". Clearing first matters because the keys are added to what the box already holds.
  static void Type(QLineEdit* edit, const char* text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromUtf8(text));
  }
};

TEST_F(GeneticRisks, NumbersTypedIntoARow) {
  // -1 stands for text that does not read as a number. The whole text must read, so "12abc" fails,
  // and a comma is no decimal point, so "1,5" fails too. "NAN" and "INF" are refused although
  // common number parsers take them. "150" reads as 150 because range is not judged here; that
  // depends on the probability type and is checked by the row.
  const struct {
    const char* Text;
    double Value;
  } cases[] = {
      {"abc", -1}, {"", -1},        {"   ", -1},  {"0.25", 0.25}, {" 50 ", 50},
      {"150", 150}, {"0", 0},       {"1e2", 100}, {"1,5", -1},    {"NAN", -1},
      {"INF", -1},  {"12abc", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_DOUBLE_EQ(GeneticRiskNumber(c.Text), c.Value);
  }
  // The way back: -1 shows as an empty box, so a number never given does not appear as "-1", while
  // 0 is a real value and shows as "0". A value such as 0.3 must come back in its short form, not
  // with the digits of its binary rounding.
  EXPECT_EQ(GeneticRiskNumberText(-1), "");
  EXPECT_EQ(GeneticRiskNumberText(0), "0");
  EXPECT_EQ(GeneticRiskNumberText(0.3), "0.3");
  EXPECT_EQ(GeneticRiskNumberText(12.5), "12.5");
}

// Follows one risk through a change of probability type. The stored number is never rescaled; only
// the range it is judged by and its units change, so the same 50 fails as a probability and passes
// as a percentage.
TEST_F(GeneticRisks, ProbabilityAndTypeWriteThrough) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  const TRef<IGeneticRisk> risk = Risk(history, "Cystic fibrosis");
  TfrGeneticDisease frame;
  frame.SetGeneticRisk(risk);

  // Text that does not read stores -1, which the risk takes as no probability; the row, which
  // shows the text, is not kept as it shows and names it.
  Type(frame.edProbability, "abc");
  // The count is asserted before FirstProbabilityOfDisease is called, because that call makes an
  // entry when there is none and would hide a row that wrote nothing. Three keystrokes must still
  // leave one entry.
  ASSERT_EQ(risk->GetProbabilityOfDisease()->GetCount(), 1);
  EXPECT_DOUBLE_EQ(risk->FirstProbabilityOfDisease()->GetRisk(), -1);
  EXPECT_TRUE(risk->Validate());
  EXPECT_FALSE(frame.isValid());
  EXPECT_EQ(frame.Problem(), "the probability \"abc\" is not a number from 0 to 1");

  Type(frame.edProbability, "50");
  EXPECT_FALSE(risk->Validate()) << "50 is no probability";
  // Index 1 is the percentage type. Changing it alone, with no new typing, must write the type and
  // the "%" unit to the risk and refresh the label; the risk then validates with 50 unchanged, now
  // measured against 0 to 100.
  frame.cbxProbability->setCurrentIndex(1);
  EXPECT_EQ(risk->FirstProbabilityOfDisease()->GetProbabilityType(), ptPercentageRisk);
  EXPECT_EQ(risk->FirstProbabilityOfDisease()->GetProbabilityUnits()->GetIdentifier(), "%");
  EXPECT_EQ(frame.lblUnits->text(), QStringLiteral("%"));
  EXPECT_DOUBLE_EQ(risk->FirstProbabilityOfDisease()->GetRisk(), 50);
  EXPECT_TRUE(risk->Validate());
  Type(frame.edProbability, "150");
  EXPECT_FALSE(frame.isValid());
  // Going back to index 0 must empty the units as well as the label, or the risk would keep "%"
  // beside a plain probability.
  frame.cbxProbability->setCurrentIndex(0);
  EXPECT_EQ(risk->FirstProbabilityOfDisease()->GetProbabilityUnits()->GetIdentifier(), "");
  EXPECT_EQ(frame.lblUnits->text(), QString());
  EXPECT_EQ(risk->GetProbabilityOfDisease()->GetCount(), 1) << "the first entry is edited";

  // A risk without a disease text fails however good its numbers.
  const TRef<IGeneticRisk> blank = Risk(history, nullptr);
  TfrGeneticDisease other;
  other.SetGeneticRisk(blank);
  // 0.5 is in range for the default type, so the missing disease is what makes the row invalid.
  Type(other.edProbability, "0.5");
  EXPECT_FALSE(other.isValid());
}

TEST_F(GeneticRisks, AlgorithmAndSensitivityMadeOnTheFirstKeystroke) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  const TRef<IGeneticRisk> risk = Risk(history, "Huntington's chorea");
  TfrGeneticDisease frame;
  // Stale text is put in before the risk is set. Without it the empty box checked below would
  // prove nothing, as a new box is empty anyway.
  frame.edSensitivity->setText(QStringLiteral("left over"));
  frame.SetGeneticRisk(risk);
  EXPECT_EQ(frame.edSensitivity->text(), QString());
  EXPECT_EQ(frame.edGeneticAlgorithm->text(), QString());
  EXPECT_EQ(frame.cbxProbability->currentIndex(), 0);
  // Loading must read without making entries, or merely showing a risk would change it. The counts
  // come from the lists, since asking for the first entry would make one.
  EXPECT_EQ(risk->GetInputParameters()->GetCount(), 0) << "loading makes no input parameter";
  EXPECT_EQ(risk->GetProbabilityOfDisease()->GetCount(), 0);

  // Typed as "0", "0." and "0.9": the first key makes the input parameter and the next two must
  // reuse it, so the count is 1 and not 3.
  Type(frame.edSensitivity, "0.9");
  ASSERT_EQ(risk->GetInputParameters()->GetCount(), 1);
  EXPECT_DOUBLE_EQ(risk->FirstInputParameter()->GetSensitivity(), 0.9);
  Type(frame.edGeneticAlgorithm, "BOADICEA");
  // The typed algorithm is free text, so the same words are stored as both text and identifier,
  // under the coding system "L". It goes into the input parameter that the sensitivity already
  // made.
  const TRef<IHL7CE> algorithm = risk->FirstInputParameter()->GetAlgorithmUsed();
  EXPECT_EQ(algorithm->GetText(), "BOADICEA");
  EXPECT_EQ(algorithm->GetIdentifier(), "BOADICEA");
  EXPECT_EQ(algorithm->GetNameOfCodingSystem(), "L");
  // Text that does not read replaces the earlier 0.9 with -1 instead of leaving the old number in
  // the risk, and the parameter itself stays.
  Type(frame.edSensitivity, "high");
  EXPECT_DOUBLE_EQ(risk->FirstInputParameter()->GetSensitivity(), -1);
  EXPECT_EQ(risk->GetInputParameters()->GetCount(), 1);

  // Shown again, the row gives back what was stored.
  risk->FirstInputParameter()->SetSensitivity(0.75);
  // These values are set on the risk, not typed, so the second frame can only get them by loading.
  risk->FirstProbabilityOfDisease()->SetProbabilityType(ptPercentageRisk);
  risk->FirstProbabilityOfDisease()->SetRisk(12.5);
  TfrGeneticDisease again;
  again.SetGeneticRisk(risk);
  EXPECT_EQ(again.edSensitivity->text(), QStringLiteral("0.75"));
  EXPECT_EQ(again.edGeneticAlgorithm->text(), QStringLiteral("BOADICEA"));
  EXPECT_EQ(again.cbxProbability->currentIndex(), 1);
  EXPECT_EQ(again.edProbability->text(), QStringLiteral("12.5"));
  EXPECT_EQ(again.lblUnits->text(), QStringLiteral("%"));
  // Loading moves the type box to index 1 and fills the edits. If those changes were written back
  // while loading, a box not yet filled could overwrite 12.5 with -1.
  EXPECT_DOUBLE_EQ(risk->FirstProbabilityOfDisease()->GetRisk(), 12.5) << "loading wrote nothing";
}

TEST_F(GeneticRisks, RowIdentifiersAndDeletion) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  for (const char* disease : {"Cystic fibrosis", "Haemophilia", "Thalassaemia"}) Risk(history, disease);
  TfrGeneticDiseaseList list;
  EXPECT_EQ(list.TopLevelConcept(), TsmTopLevelConcept::tlNull);
  list.SetFamilyHistory(history);
  // An identifier is the base path, a dot and the row's index from 0; with no base path set, the
  // first row is ".0".
  EXPECT_EQ(list.ebControlGrid1->Panels(), (std::vector<std::string>{".0", ".1", ".2"}));
  EXPECT_EQ(list.Row(1)->GeneticRisk(), history->GetGeneticRisks()->GetGeneticRisk(1));
  EXPECT_EQ(list.ebControlGrid1->PanelClassName(), "TebGeneticDiseasePanel");
  EXPECT_FALSE(list.actDelete->isEnabled()) << "no row is selected";

  // The base path and the concept are set after three rows exist. The fourth row gets "FH.3" and
  // the new concept, while row 0 keeps tlNull: the concept reaches rows as they are added and is
  // not pushed to those already shown.
  list.SetBasePath("FH");
  list.SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  list.actADD->trigger();
  EXPECT_EQ(list.ebControlGrid1->Panels().back(), "FH.3");
  EXPECT_EQ(history->GetGeneticRisks()->GetCount(), 4);
  EXPECT_EQ(list.Row(3)->Frame()->edSMCode->TopLevelConcept(), TsmTopLevelConcept::tlClinicalFinding);
  EXPECT_EQ(list.Row(0)->Frame()->edSMCode->TopLevelConcept(), TsmTopLevelConcept::tlNull);

  // Deleting the selected row takes its risk out of the family history.
  list.show();
  list.activateWindow();
  // Keyboard focus needs an active window, and the selection checked next follows the focus, so
  // the test stops here if the window does not become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  // Focus on any edit inside a row is meant to select that row, which in turn enables the delete
  // action and shows the row's labels. The events are processed so that this has happened before
  // the checks.
  list.Row(1)->Frame()->edProbability->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.ebControlGrid1->ItemIndex(), 1);
  EXPECT_TRUE(list.actDelete->isEnabled());
  EXPECT_TRUE(list.Row(1)->Frame()->LabelsShown()) << "shown while the row has the focus";
  EXPECT_FALSE(list.Row(3)->Frame()->LabelsShown());
  list.actDelete->trigger();
  ASSERT_EQ(history->GetGeneticRisks()->GetCount(), 3);
  // Four risks less one leaves three. The count alone would also pass if the wrong row went, so
  // each remaining text is checked; the row added last has an empty one.
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(history->GetGeneticRisks()->GetGeneticRisk(i)->GetGeneticDiseaseAssessed()->GetText(),
              "Haemophilia");
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(GeneticRisks, WritingAFamilyHistoryAgainKeepsItsRisks) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  Risk(history, "Cystic fibrosis");
  Risk(history, "Haemophilia");
  TfrGeneticDiseaseList list;
  list.SetFamilyHistory(history);
  // Setting the same history again must not count as replacing it. Replacing takes the shown risks
  // out of the old history, as the count of 0 further down shows, and here that would lose both
  // risks.
  list.SetFamilyHistory(history);
  EXPECT_EQ(history->GetGeneticRisks()->GetCount(), 2);
  EXPECT_EQ(list.Count(), 2);

  // Another family history takes the place of the first; the rows shown leave the first.
  TRef<TFamilyHistory> other = MakeRef<TFamilyHistory>();
  Risk(other, "Thalassaemia");
  list.SetFamilyHistory(other);
  EXPECT_EQ(history->GetGeneticRisks()->GetCount(), 0);
  EXPECT_EQ(list.Count(), 1);
  list.SetFamilyHistory(nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.FamilyHistory()) << "an empty one is made on reading";
}

TEST_F(GeneticRisks, CheckRefusesTypedRisksAndCleanupDropsEmptyRows) {
  TRef<TFamilyHistory> history = history_test::ThreeGenerations();
  const TRef<IGeneticRisk> kept = Risk(history, "Cystic fibrosis");
  kept->FirstProbabilityOfDisease()->SetProbabilityType(ptPercentageRisk);
  kept->FirstProbabilityOfDisease()->SetRisk(50);
  Risk(history, nullptr);  // nothing entered
  const TRef<IGeneticRisk> tooHigh = Risk(history, "Haemophilia");
  tooHigh->FirstProbabilityOfDisease()->SetProbabilityType(ptPercentageRisk);
  tooHigh->FirstProbabilityOfDisease()->SetRisk(150);
  // A sensitivity alone is enough to make the row an entry, so clean-up must keep it and leave the
  // check to name the missing disease.
  const TRef<IGeneticRisk> noDisease = Risk(history, nullptr);
  noDisease->FirstInputParameter()->SetSensitivity(0.8);

  TFamilyHistoryV2 editor;
  EXPECT_FALSE(editor.FamilyHistory());
  editor.SetFamilyHistory(history);
  EXPECT_EQ(editor.Pages()->tabText(0), QStringLiteral("Relatives"));
  EXPECT_EQ(editor.Pages()->tabText(1), QStringLiteral("Genetic Risks"));
  EXPECT_EQ(editor.Pages()->currentIndex(), 0);
  EXPECT_EQ(editor.fraFamilyTree->FamilyHistory(), TRef<IFamilyHistory>(history));
  EXPECT_EQ(editor.GeneticDiseaseList->FamilyHistory(), TRef<IFamilyHistory>(history));
  ASSERT_EQ(editor.GeneticDiseaseList->Count(), 4);

  // Clean-up comes before the check, because an empty row has no disease and the check would
  // refuse it. Removing the risk at index 1 moves the one with 150 from index 2 to 1 and the one
  // without a disease from 3 to 2.
  editor.CleanupInvalidEntries();
  ASSERT_EQ(history->GetGeneticRisks()->GetCount(), 3) << "only the empty row goes";
  EXPECT_EQ(history->GetGeneticRisks()->GetGeneticRisk(0), kept);
  EXPECT_EQ(history->GetGeneticRisks()->GetGeneticRisk(1), tooHigh);
  EXPECT_EQ(history->GetGeneticRisks()->GetGeneticRisk(2), noDisease);

  std::string message;
  EXPECT_FALSE(editor.CheckInvalidEntries(message));
  // Only the first failing row is named, although the third fails too. The message counts from 1
  // and ItemIndex from 0, so "Genetic risk 2" is the row at index 1.
  EXPECT_EQ(message,
            "Invalid Genetic Risk input. Ensure a disease is chosen and the probability is within "
            "its range.\n\nGenetic risk 2: the probability \"150\" is not a number from 0 to 100.");
  EXPECT_EQ(editor.Pages()->currentIndex(), 1) << "the row is shown";
  EXPECT_EQ(editor.GeneticDiseaseList->ebControlGrid1->ItemIndex(), 1);

  // Mended in its row, the risk passes and the next one is answered.
  Type(editor.GeneticDiseaseList->Row(1)->Frame()->edProbability, "15");
  EXPECT_EQ(tooHigh->FirstProbabilityOfDisease()->GetRisk(), 15);
  message.clear();
  EXPECT_FALSE(editor.CheckInvalidEntries(message));
  EXPECT_EQ(editor.GeneticDiseaseList->ebControlGrid1->ItemIndex(), 2);
  EXPECT_NE(message.find("Genetic risk 3: no disease was chosen."), std::string::npos) << message;
  TSnomedControl* disease = editor.GeneticDiseaseList->Row(2)->Frame()->edSMCode;
  disease->SetSelectedConcept(MakeRef<TDefaultCE>("40108008", "Thalassaemia", "SCT", "", "", ""));
  // The handler is called by hand in place of a user's choice in the control; the chosen term must
  // then reach the risk.
  disease->OnNewSelected(disease);
  EXPECT_EQ(noDisease->GetGeneticDiseaseAssessed()->GetText(), "Thalassaemia");
  message.clear();
  EXPECT_TRUE(editor.CheckInvalidEntries(message));
  EXPECT_EQ(message, "");
  editor.CleanupInvalidEntries();
  EXPECT_EQ(history->GetGeneticRisks()->GetCount(), 3);
}

// Why a risk is not kept as its row shows it, against the rule: a disease is a term chosen (the
// box showing it) or the risk's own as the box shows it; a probability is a number in its type's
// range, a sensitivity a number of 0 or more; what the risk itself fails is named last.
TEST_F(GeneticRisks, ARowIsKeptAsShownOrItsFieldIsNamed) {
  const auto ce = [](const char* code, const char* text) {
    // An empty code also gets an empty coding system, so a disease given only in words does not
    // look like a coded one.
    return MakeRef<TDefaultCE>(code, text, code[0] ? "SCT" : "", "", "", "");
  };
  // Fields left out of a case keep their defaults: an empty Problem expects the row to be kept as
  // shown, and a HeldRisk of -1 leaves the risk without a probability entry.
  const struct {
    const char* Case;
    TRef<IHL7CE> Held;   // the risk's disease
    TRef<IHL7CE> Shown;  // the concept the box holds
    const char* Text;    // what the box shows
    int Type = 0;
    const char* Probability = "";
    const char* Sensitivity = "";
    const char* Problem = "";
    double HeldRisk = -1;
  } cases[] = {
      {"a term chosen", ce("190905008", "Cystic fibrosis"), ce("190905008", "Cystic fibrosis"),
       "Cystic fibrosis"},
      {"a term chosen, shown with spaces", ce("190905008", "Cystic fibrosis"),
       ce("190905008", "Cystic fibrosis"), " Cystic fibrosis "},
      {"typed into a chosen term's box", ce("190905008", "Cystic fibrosis"),
       ce("190905008", "Cystic fibrosis"), "Cystic", 0, "", "",
       "no disease was chosen for \"Cystic\""},
      {"typed on a new row", ce("", ""), ce("", ""), "huntington", 0, "", "",
       "no disease was chosen for \"huntington\""},
      {"a peer's words without a term", ce("", "Bowel cancer"), ce("", "Bowel cancer"),
       "Bowel cancer"},
      {"a coded disease whose term the box let go", ce("190905008", "Cystic fibrosis"), ce("", ""),
       "Cystic fibrosis"},
      {"other words over a peer's", ce("", "Bowel cancer"), ce("", ""), "Colon cancer", 0, "", "",
       "no disease was chosen for \"Colon cancer\""},
      {"the box cleared", ce("190905008", "Cystic fibrosis"), ce("", ""), "", 0, "", "",
       "no disease was chosen"},
      {"nothing anywhere", ce("", ""), ce("", ""), "", 0, "", "", "no disease was chosen"},
      {"a coded disease without words", ce("190905008", ""), ce("190905008", ""), "", 0, "", "",
       "no disease was chosen"},
      {"a probability", ce("1", "D"), ce("1", "D"), "D", 0, "0.25"},
      {"a probability of 1", ce("1", "D"), ce("1", "D"), "D", 0, "1"},
      {"a probability above 1", ce("1", "D"), ce("1", "D"), "D", 0, "1.5", "",
       "the probability \"1.5\" is not a number from 0 to 1"},
      {"a percentage of 100", ce("1", "D"), ce("1", "D"), "D", 1, "100"},
      {"a percentage above 100", ce("1", "D"), ce("1", "D"), "D", 1, " 150 ", "",
       "the probability \"150\" is not a number from 0 to 100"},
      {"a probability that is no number", ce("1", "D"), ce("1", "D"), "D", 0, "abc", "",
       "the probability \"abc\" is not a number from 0 to 1"},
      {"a negative probability", ce("1", "D"), ce("1", "D"), "D", 0, "-0.5", "",
       "the probability \"-0.5\" is not a number from 0 to 1"},
      {"a sensitivity", ce("1", "D"), ce("1", "D"), "D", 0, "", "0.9"},
      {"a sensitivity that is no number", ce("1", "D"), ce("1", "D"), "D", 0, "", "high",
       "the sensitivity \"high\" is not a number of 0 or more"},
      {"a negative sensitivity", ce("1", "D"), ce("1", "D"), "D", 0, "", "-1",
       "the sensitivity \"-1\" is not a number of 0 or more"},
      {"the disease named before the probability", ce("", ""), ce("", ""), "x", 0, "abc", "",
       "no disease was chosen for \"x\""},
      {"the risk's own probability out of range", ce("1", "D"), ce("1", "D"), "D", 0, "", "",
       "the probability is out of its range", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const TRef<IGeneticRisk> risk = MakeRef<TGeneticRisk>();
    AssignCE(c.Held, risk->GetGeneticDiseaseAssessed(), THL7Version::hl7v_unknown);
    // The test for 0 or more is needed because FirstProbabilityOfDisease makes an entry just by
    // being called, which would give the other cases a probability they are not meant to hold.
    if (c.HeldRisk >= 0) risk->FirstProbabilityOfDisease()->SetRisk(c.HeldRisk);
    TGeneticRiskShown shown;
    shown.Disease = c.Shown;
    shown.DiseaseText = c.Text;
    shown.ProbabilityType = c.Type;
    shown.Probability = c.Probability;
    shown.Sensitivity = c.Sensitivity;
    // For " 150 " with type 1, the text is trimmed, read as 150, found above 100 and quoted as
    // "150". In the last case the boxes are blank and raise nothing, so the 7 held by the risk,
    // too high for a plain probability, is caught by the risk's own check.
    EXPECT_EQ(GeneticRiskProblem(risk, shown), c.Problem);
  }
  EXPECT_EQ(GeneticRiskProblem(nullptr, {}), "no risk");
  // An input parameter with neither an algorithm nor a sensitivity is not one the risk keeps.
  const TRef<IGeneticRisk> bare = MakeRef<TGeneticRisk>();
  bare->GetGeneticDiseaseAssessed()->SetText("D");
  // Called only for its effect: it adds an empty input parameter. The disease words match those
  // shown, so that parameter is the one thing left to fail.
  bare->FirstInputParameter();
  TGeneticRiskShown shown;
  shown.DiseaseText = "D";
  EXPECT_EQ(GeneticRiskProblem(bare, shown), "no algorithm or sensitivity was given");
}

// A disease typed and not chosen, or only a probability type chosen, is an entry: the row stays
// for OK to name, and is told among the rows not written; a row left as it was added goes.
TEST_F(GeneticRisks, ADiseaseTypedOrATypeChosenKeepsTheRowForOKToName) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  TFamilyHistoryV2 editor;
  editor.SetFamilyHistory(history);
  TfrGeneticDiseaseList& list = *editor.GeneticDiseaseList;
  for (int row = 0; row < 3; ++row) list.actADD->trigger();
  ASSERT_EQ(list.Count(), 3);
  // The control hands out its inner widget by a general type, so the cast is asserted before keys
  // are sent to it. Typing here, instead of setting a concept, leaves words in the box with no
  // term chosen.
  auto* typed = qobject_cast<QLineEdit*>(list.Row(0)->Frame()->edSMCode->InnerWidget());
  ASSERT_NE(typed, nullptr);
  Type(typed, "huntington");
  list.Row(1)->Frame()->cbxProbability->setCurrentIndex(1);
  // This list numbers rows from 0 and names every failing row, the untouched one included, since
  // clean-up has not run yet. The check's message further down numbers the same row 1.
  EXPECT_EQ(list.RowsNotWritten(),
            "0: no disease was chosen for \"huntington\"\n1: no disease was chosen\n"
            "2: no disease was chosen\n");
  editor.CleanupInvalidEntries();
  ASSERT_EQ(list.Count(), 2) << "the untouched row goes";
  EXPECT_EQ(history->GetGeneticRisks()->GetCount(), 2);
  std::string message;
  EXPECT_FALSE(editor.CheckInvalidEntries(message));
  EXPECT_NE(message.find("\n\nGenetic risk 1: no disease was chosen for \"huntington\"."),
            std::string::npos)
      << message;
  EXPECT_EQ(list.FirstInvalidEntry(), 0);
}

// After the risks, the relatives: one given an age it cannot keep is named with its name, and
// selected; both are told among what the family does not carry.
TEST_F(GeneticRisks, ARelativeGivenWhatItCannotKeepIsNamedAfterTheRisks) {
  TRef<TFamilyHistory> history = history_test::ThreeGenerations();
  TFamilyHistoryV2 editor;
  editor.SetFamilyHistory(history);
  editor.GeneticDiseaseList->actADD->trigger();
  Type(editor.GeneticDiseaseList->Row(0)->Frame()->edProbability, "0.5");
  TfraFamilyTree& tree = *editor.fraFamilyTree;
  // The tree has one age box for whichever relative is selected, so the selection must be made
  // before typing. Moving to the proband afterwards proves that "forty" is remembered for MAU and
  // not lost with the selection.
  tree.Genogram().SelectWithRelativeID("MAU");
  Type(tree.AgeEdit(), "forty");
  tree.SelectProband();
  const std::string aunt = history->RelativeWithID("MAU")->GetRelativeName();
  EXPECT_EQ(editor.RowsNotWritten(), "genetic risks\n0: no disease was chosen\nrelatives\nMAU " +
                                         aunt + ": the age \"forty\" is not a number above 0\n");
  std::string message;
  EXPECT_FALSE(editor.CheckInvalidEntries(message));
  EXPECT_NE(message.find("Genetic risk 1: no disease was chosen."), std::string::npos) << message;
  // The delete action works on the selected row. With the only bad risk gone, the next check gets
  // as far as the relatives.
  editor.GeneticDiseaseList->ebControlGrid1->SetItemIndex(0);
  editor.GeneticDiseaseList->actDelete->trigger();
  ASSERT_EQ(editor.GeneticDiseaseList->Count(), 0);
  message.clear();
  EXPECT_FALSE(editor.CheckInvalidEntries(message));
  EXPECT_EQ(message, std::string(kInvalidRelativeText) + "\n\nRelative \"" + aunt +
                         "\": the age \"forty\" is not a number above 0.");
  // The check must bring back the relatives page and select MAU again, with the refused text still
  // in the age box for the user to mend.
  EXPECT_EQ(editor.Pages()->currentIndex(), 0);
  ASSERT_TRUE(tree.SelectedRelative());
  EXPECT_EQ(tree.SelectedRelative()->GetRelativeID(), "MAU");
  EXPECT_EQ(tree.AgeEdit()->text(), QStringLiteral("forty"));
}

TEST_F(GeneticRisks, TextTheRiskCouldNotTakeCountsAsAnEntry) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  TfrGeneticDiseaseList list;
  list.SetFamilyHistory(history);
  list.actADD->trigger();
  list.actADD->trigger();
  ASSERT_EQ(list.Count(), 2);
  Type(list.Row(0)->Frame()->edProbability, "abc");
  // "abc" is stored as -1, so the risk alone looks empty. The frame also counts the text in its
  // boxes, and clean-up must go by the frame, or it would drop a row in which the user had typed
  // something.
  EXPECT_FALSE(GeneticRiskHasEntry(list.Row(0)->GeneticRisk()));
  EXPECT_TRUE(list.Row(0)->Frame()->HasEntry());
  EXPECT_EQ(list.FirstInvalidEntry(), 0);
  list.CleanupInvalidEntries();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(history->GetGeneticRisks()->GetCount(), 1);
}

TEST_F(GeneticRisks, RegisteredRowsComeFromTheirClassNames) {
  // The grid makes its rows from a class name, so the class must be registered before Add is
  // called.
  RegisterGeneticDiseasePanel();
  TebControlGrid grid;
  grid.SetPanelClassName("TebGeneticDiseasePanel");
  // The second argument of Add ends up as the tag of the row's frame. The cast shows that the name
  // produced the right class; the row then takes its height from its frame.
  auto* row = dynamic_cast<TebGeneticDiseasePanel*>(grid.Add("x", 7));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->Frame(), nullptr);
  EXPECT_EQ(row->Frame()->Tag(), 7);
  EXPECT_EQ(row->height(), row->Frame()->height());
  EXPECT_EQ(row->Frame()->height(), 30);
  EXPECT_FALSE(row->Frame()->LabelsShown());
  EXPECT_FALSE(row->isValid()) << "no risk";
  // Asking a row for its risk before one is set gives none and makes none, unlike the list, which
  // makes a family history on reading.
  EXPECT_FALSE(row->GeneticRisk());
}

}  // namespace
}  // namespace halyard
