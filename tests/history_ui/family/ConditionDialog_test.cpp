// The condition dialog and the relative editor offscreen: loading and writing back a condition,
// "Not Present", the loci memo, the OK rule, and the relative frame's conditions, sizes,
// validity and control-grid row.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "controls_ui/ebControlGrid.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "history/FamilyFixture.h"
#include "history/family/ClinicalGenomics.h"
#include "history_ui/family/FClinicalGenomicChoice.h"
#include "history_ui/family/fraFamilyRelative.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedSelectionCombos.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// A coded concept with the last three fields left empty. The system defaults to "SCT"; tests of
// incomplete concepts pass "" for the part they want absent.
TRef<IHL7CE> CE(const std::string& id, const std::string& text, const std::string& system = "SCT") {
  return MakeRef<TDefaultCE>(id, text, system, "", "", "");
}

// A condition ready to load into the dialog. An age of 0 stands for none, so Choice("1", "x") has
// neither age nor loci.
TRef<IClinicalGenomicChoice> Choice(const std::string& id, const std::string& text, double age = 0,
                                    std::vector<std::string> loci = {}) {
  TRef<IClinicalGenomicChoice> choice = MakeRef<TClinicalGenomicChoice>();
  choice->SetClinicalObservation(CE(id, text));
  choice->SetDataEstimatedAge(age);
  TStringList list;
  for (const std::string& locus : loci) list.Add(locus);
  choice->SetGeneticLoci(list);
  return choice;
}

// Copies the loci into a vector, so that a test can compare the whole list at once and gtest can
// print it when it differs.
std::vector<std::string> Loci(const TRef<IClinicalGenomicChoice>& choice) {
  std::vector<std::string> lines;
  const TStringList& loci = choice->GetGeneticLoci();
  for (int i = 0; i < loci.Count(); ++i) lines.push_back(loci[i]);
  return lines;
}

// Replaces the running of the condition dialog by a scripted answer. AnswerDialogs installs the
// script as the runner, code under test that would open the dialog calls it instead, and Captions
// keeps the titles seen.
class ConditionEditors : public ::testing::Test {
 protected:
  // Does its work in the constructor, so that it happens while the fixture is built and ahead of a
  // test's body. gtest builds a new fixture for each test, so both calls are repeated for each.
  struct TApplication {
    TApplication() {
      EnsureApplication();
      RegisterHL7();
    }
  } Application;  // before any widget
  // The runner holds a pointer to this fixture; left in place, it would be called in a later test
  // after the fixture is destroyed.
  void TearDown() override { SetClinicalGenomicChoiceRunner(nullptr); }
  // Every dialog run picks `picked`, applies `edit` and ends with `ok`.
  void AnswerDialogs(TRef<IHL7CE> picked, bool ok,
                     std::function<void(TfrmClinicalGenomicChoice&)> edit = nullptr) {
    // Captures `picked`, `ok` and `edit` by copy, because the dialogs run after AnswerDialogs has
    // returned. A second call replaces the first script. The returned value stands for how the
    // dialog was closed: true for OK, false for cancelled.
    SetClinicalGenomicChoiceRunner([=, this](TfrmClinicalGenomicChoice& dialog) {
      Captions.push_back(dialog.windowTitle().toStdString());
      // With no pick the dialog keeps the concept it loaded, which lets a test edit just the other
      // fields.
      if (picked) dialog.Observation()->SetSelectedConcept(picked);
      if (edit) edit(dialog);
      return ok;
    });
  }
  // Titles in the order the dialogs ran, cancelled ones included.
  std::vector<std::string> Captions;
};

TEST_F(ConditionEditors, TheDialogLoadsAConditionAndWritesItBack) {
  const TRef<IClinicalGenomicChoice> choice = Choice("254837009", "Breast cancer", 45.5, {"BRCA1", "BRCA2"});
  choice->SetCauseOfDeath(true);
  TfrmClinicalGenomicChoice dialog(nullptr, choice);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Clinical Genomic Choice");
  EXPECT_EQ(dialog.Observation()->SelectedConcept()->GetText(), "Breast cancer");
  EXPECT_TRUE(dialog.CauseOfDeathCheck()->isChecked());
  EXPECT_FALSE(dialog.NegationCheck()->isChecked());
  EXPECT_EQ(dialog.AgeEdit()->text().toStdString(), "45.5");
  EXPECT_EQ(dialog.LociMemo()->toPlainText().toStdString(), "BRCA1\nBRCA2");
  EXPECT_TRUE(dialog.OkEnabled());

  // From here the controls differ from the condition; the condition takes the new values when
  // ClinicalGenomicChoice() is called below.
  dialog.Observation()->SetSelectedConcept(CE("363406005", "Colon cancer"));
  dialog.AgeEdit()->setText(QStringLiteral("abc"));
  // Blank lines of the memo go, from the memo too.
  dialog.LociMemo()->setPlainText(QStringLiteral("BRCA1\n\n  "));
  // This call writes the controls back into the condition it was given and returns that same
  // object, so the checks that follow depend on it having been made.
  EXPECT_EQ(dialog.ClinicalGenomicChoice().get(), choice.get()) << "the same condition";
  EXPECT_EQ(choice->GetClinicalObservation()->GetIdentifier(), "363406005");
  EXPECT_EQ(choice->GetClinicalObservation()->GetNameOfCodingSystem(), "SCT");
  EXPECT_EQ(choice->GetDataEstimatedAge(), 0) << "an age that does not read";
  EXPECT_EQ(Loci(choice), (std::vector<std::string>{"BRCA1"}));
  EXPECT_EQ(dialog.LociMemo()->toPlainText().toStdString(), "BRCA1");

  // An age of none loads as "0", not as an empty text; the field is empty after "Not Present"
  // cleared it.
  const TRef<IClinicalGenomicChoice> unknownAge = Choice("1", "x");
  TfrmClinicalGenomicChoice zero(nullptr, unknownAge);
  EXPECT_EQ(zero.AgeEdit()->text().toStdString(), "0");
}

// An age at onset is kept as a number of 0 or more (0, shown for none, is none); anything else
// would be stored as none, so OK stays disabled and says why.
TEST_F(ConditionEditors, AnAgeAtOnsetThatIsNotKeptHoldsOK) {
  // Spaces around the text do not count: "  " is the same as empty and " 45.5 " is 45.5. "-3",
  // "NAN" and "INF" may read as numbers but are not kept as an age, so they are refused along with
  // plain words.
  const struct {
    const char* Age;
    bool Kept;
  } cases[] = {
      {"", true},     {"  ", true},  {"0", true},    {"45", true},   {" 45.5 ", true},
      {"abc", false}, {"-3", false}, {"NAN", false}, {"INF", false}, {"about 40", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Age);
    // The rule is checked twice, in the function and through the dialog, so that the two cannot
    // drift apart.
    EXPECT_EQ(ConditionAgeKept(c.Age), c.Kept);
    TfrmClinicalGenomicChoice dialog(nullptr, Choice("254837009", "Breast cancer"));
    dialog.AgeEdit()->setText(QString::fromUtf8(c.Age));
    // Called by hand so that OK and the refusal are worked out for the text just set before they
    // are compared.
    dialog.UpdateActions();
    EXPECT_EQ(dialog.OkEnabled(), c.Kept);
    // The refusal quotes the trimmed text and is empty when the age is kept: "abc" gives: The age
    // at onset "abc" is not a number of 0 or more.
    EXPECT_EQ(dialog.OkRefusal(), c.Kept ? std::string()
                                         : "The age at onset \"" +
                                               QString::fromUtf8(c.Age).trimmed().toStdString() +
                                               "\" is not a number of 0 or more.");
    EXPECT_EQ(dialog.OkRefusalLabel()->text().toStdString(), dialog.OkRefusal());
  }
}

TEST_F(ConditionEditors, NotPresentClearsAgeLociAndCauseOfDeathAtOnce) {
  const TRef<IClinicalGenomicChoice> choice = Choice("254837009", "Breast cancer", 45, {"BRCA1"});
  choice->SetCauseOfDeath(true);
  TfrmClinicalGenomicChoice dialog(nullptr, choice);
  // Shown so that the check box is laid out and has a real size; the click below is aimed at the
  // centre of its rectangle.
  dialog.show();
  QTest::mouseClick(dialog.NegationCheck(), Qt::LeftButton, {},
                    dialog.NegationCheck()->rect().center());
  // Stops here if the click missed the box, since the checks below would then fail for a reason
  // that has nothing to do with clearing.
  ASSERT_TRUE(dialog.NegationCheck()->isChecked());
  EXPECT_FALSE(dialog.CauseOfDeathCheck()->isChecked());
  EXPECT_TRUE(dialog.AgeEdit()->text().isEmpty());
  EXPECT_TRUE(dialog.LociMemo()->toPlainText().isEmpty());
  EXPECT_FALSE(dialog.AgeEdit()->isEnabled());
  EXPECT_FALSE(dialog.LociMemo()->isEnabled());
  EXPECT_FALSE(dialog.CauseOfDeathCheck()->isEnabled());
  // The result is not needed; the call is made to write the cleared controls into the condition,
  // where the empty age becomes 0.
  dialog.ClinicalGenomicChoice();
  EXPECT_TRUE(choice->GetNegationIndicator());
  EXPECT_FALSE(choice->GetCauseOfDeath());
  EXPECT_EQ(choice->GetDataEstimatedAge(), 0);
  EXPECT_TRUE(Loci(choice).empty());
  // Unchecking gives the controls back, without the cleared values.
  QTest::mouseClick(dialog.NegationCheck(), Qt::LeftButton, {},
                    dialog.NegationCheck()->rect().center());
  EXPECT_TRUE(dialog.AgeEdit()->isEnabled());
  EXPECT_TRUE(dialog.AgeEdit()->text().isEmpty());
  // A loaded absent condition starts with them disabled.
  TfrmClinicalGenomicChoice absent(nullptr, choice);
  // The condition is still absent: the box was unchecked in the first dialog without writing back,
  // so this one loads what was stored while it was checked.
  EXPECT_FALSE(absent.AgeEdit()->isEnabled());
}

TEST_F(ConditionEditors, OkNeedsIdentifierTextAndCodingSystem) {
  struct TCase {
    const char* Id;
    const char* Text;
    const char* System;
    bool Ok;
  };
  // One complete concept, then the same with its text, its system or its identifier taken away;
  // losing any one of the three must hold OK.
  const TCase cases[] = {
      {"254837009", "Breast cancer", "SCT", true},
      {"254837009", "", "SCT", false},
      {"254837009", "Breast cancer", "", false},
      {"", "Breast cancer", "SCT", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ConceptIsComplete(CE(c.Id, c.Text, c.System)), c.Ok) << c.Id << "/" << c.Text << "/" << c.System;
    const TRef<IClinicalGenomicChoice> choice = MakeRef<TClinicalGenomicChoice>();
    choice->SetClinicalObservation(CE(c.Id, c.Text, c.System));
    TfrmClinicalGenomicChoice dialog(nullptr, choice);
    dialog.UpdateActions();
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.Ok) << c.Id << "/" << c.Text << "/" << c.System;
  }
  EXPECT_FALSE(ConceptIsComplete(nullptr));
  try {
    // The constructor itself must throw on a null condition; reaching the next line means it did
    // not.
    TfrmClinicalGenomicChoice dialog(nullptr, nullptr);
    ADD_FAILURE() << "an unassigned condition is refused";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos) << e.what();
  }
}

TEST_F(ConditionEditors, ACancelledDialogLeavesTheConditionAsItWas) {
  const TRef<IClinicalGenomicChoice> choice = Choice("254837009", "Breast cancer", 45);
  // The script changes both concept and age and then cancels, so a write made too early would show
  // in either of the two checks below.
  AnswerDialogs(CE("363406005", "Colon cancer"), false,
                [](TfrmClinicalGenomicChoice& dialog) { dialog.AgeEdit()->setText("60"); });
  EXPECT_FALSE(EditClinicalGenomicChoice(nullptr, choice, kEditConditionCaption));
  EXPECT_EQ(choice->GetClinicalObservation()->GetText(), "Breast cancer");
  EXPECT_EQ(choice->GetDataEstimatedAge(), 45);
  EXPECT_EQ(Captions, (std::vector<std::string>{"Edit Condition"}));
}

TEST_F(ConditionEditors, DecimalTextsAndNumbers) {
  const std::pair<double, const char*> texts[] = {{0, "0"}, {45, "45"}, {45.5, "45.5"}, {0.1, "0.1"}};
  for (const auto& [value, text] : texts) EXPECT_EQ(DecimalText(value), text);
  // Spaces are trimmed, and a text that does not read as a whole gives 0: "4,5" is 0, not 4, since
  // a comma is no decimal point here. A negative number passes; refusing it is left to
  // ConditionAgeKept.
  const std::pair<const char*, double> numbers[] = {
      {"45.5", 45.5}, {" 45 ", 45}, {"", 0}, {"abc", 0}, {"4,5", 0}, {"-2", -2}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(ReadDecimal(text), value) << text;
}

// --- the relative editor ----------------------------------------------------------------------

std::vector<std::string> Rows(QTreeWidget& list) {
  // Reads the condition behind each row, from top to bottom, so the result shows the order of the
  // list and not the text stored in the item.
  std::vector<std::string> rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const TRef<IClinicalGenomicChoice> choice = TfrFamilyRelative::ChoiceOf(list.topLevelItem(i));
    rows.push_back(choice ? choice->GetAsString() : "(none)");
  }
  return rows;
}

TEST_F(ConditionEditors, TheRelativeFrameListsConditionsSortedAndResizes) {
  TRef<TFamilyHistory> family = history_test::ThreeGenerations();
  const TRef<IRelative> mother = family->RelativeWithID("M");
  // Identifier, text and system are all filled in because the frame counts as valid further down
  // just with a complete relationship.
  mother->GetRelationship()->SetIdentifier("72705000");
  mother->GetRelationship()->SetText("Mother");
  mother->GetRelationship()->SetNameOfCodingSystem("SCT");
  const TRef<IClinicalGenomicChoices> choices = mother->GetClinicalGenomicChoices();
  // Two of the names differ in case alone, which pins down how the sort treats upper and lower
  // case.
  for (const char* text : {"Asthma", "Diabetes", "asthma"}) {
    const TRef<IClinicalGenomicChoice> choice = choices->NewClinicalGenomicChoice();
    choice->SetClinicalObservation(CE("1", text));
  }
  TfrFamilyRelative frame;
  EXPECT_EQ(frame.height(), kFamilyRelativeCollapsedHeight);
  frame.SetRelative(mother);
  EXPECT_EQ(frame.NameEdit()->text().toStdString(), "m");
  EXPECT_EQ(frame.RelationshipCombo()->text().toStdString(), "Mother");
  EXPECT_TRUE(frame.Expanded());
  EXPECT_EQ(frame.height(), kFamilyRelativeExpandedHeight);
  // Descending, by the display text, upper case before lower case.
  EXPECT_EQ(Rows(*frame.ConditionList()), (std::vector<std::string>{"asthma", "Diabetes", "Asthma"}));
  EXPECT_FALSE(frame.EditAction()->isEnabled()) << "nothing selected";

  // The name edit writes straight through; the frame with a full relationship is valid.
  frame.NameEdit()->selectAll();
  // The old name "m" is selected, so the first key replaces it; without the selection the letters
  // would be added to it.
  QTest::keyClicks(frame.NameEdit(), QStringLiteral("Mary"));
  EXPECT_EQ(mother->GetRelativeName(), "Mary");
  EXPECT_TRUE(frame.isValid());

  // Deleting every condition collapses the frame.
  for (int i = 0; i < 3; ++i) {
    // Row 0 every time, as the rows below move up after a deletion; the row is selected anew
    // because deleting acts on the current one.
    frame.ConditionList()->setCurrentItem(frame.ConditionList()->topLevelItem(0));
    ASSERT_TRUE(frame.DeleteAction()->isEnabled());
    frame.DeleteCurrentClinicalGenomicChoice();
  }
  // The conditions must be gone from the relative itself, not just from the rows.
  EXPECT_EQ(choices->GetCount(), 0);
  EXPECT_EQ(frame.SelectedClinicalObservation(), nullptr);
  EXPECT_FALSE(frame.Expanded());
  EXPECT_EQ(frame.height(), kFamilyRelativeCollapsedHeight);

  frame.SetRelative(nullptr);
  EXPECT_TRUE(frame.NameEdit()->text().isEmpty());
  EXPECT_EQ(frame.ConditionList()->topLevelItemCount(), 0);
  frame.AddClinicalGenomicChoice();  // nothing without a relative
  EXPECT_TRUE(Captions.empty());
}

TEST_F(ConditionEditors, TheRelativeFrameAddsAndEditsThroughTheDialog) {
  TRef<TFamilyHistory> family = history_test::ThreeGenerations();
  const TRef<IRelative> aunt = family->RelativeWithID("MAU");
  aunt->GetClinicalGenomicChoices()->NewClinicalGenomicChoice()->SetClinicalObservation(CE("1", "Asthma"));
  TfrFamilyRelative frame;
  frame.SetRelative(aunt);
  AnswerDialogs(CE("254837009", "Breast cancer"), true, [](TfrmClinicalGenomicChoice& dialog) {
    dialog.AgeEdit()->setText("45");
    dialog.LociMemo()->setPlainText("BRCA1\n\n  ");
  });
  frame.AddClinicalGenomicChoice();
  const TRef<IClinicalGenomicChoices> choices = aunt->GetClinicalGenomicChoices();
  ASSERT_EQ(choices->GetCount(), 2);
  // Positions count from 0 and keys from 1, so the second condition is at position 1 and has the
  // key 2.
  const TRef<IClinicalGenomicChoice> added = choices->GetChoice(1);
  EXPECT_EQ(added->GetKey(), 2);
  EXPECT_EQ(Loci(added), (std::vector<std::string>{"BRCA1"}));
  // The rows sort in descending order, so the condition added last stands first, while the
  // relative's own list keeps it second.
  EXPECT_EQ(Rows(*frame.ConditionList()),
            (std::vector<std::string>{"Breast cancer (Age:45) [Genetic Loci: BRCA1]", "Asthma"}));

  // Edit the selected one; a cancelled add keeps the list.
  frame.ConditionList()->setCurrentItem(frame.ConditionList()->topLevelItem(1));
  AnswerDialogs(nullptr, true, [](TfrmClinicalGenomicChoice& dialog) { dialog.CauseOfDeathCheck()->setChecked(true); });
  // Row 1 is "Asthma", which is position 0 in the relative's list; the check below would fail if
  // the frame took the row number for the position.
  frame.EditCurrentClinicalGenomicChoice();
  EXPECT_TRUE(choices->GetChoice(0)->GetCauseOfDeath());
  // Looks through all the rows, as the changed text may have moved the row, and reads the item's
  // own data to prove that the row was refreshed.
  bool shown = false;
  for (int i = 0; i < frame.ConditionList()->topLevelItemCount(); ++i)
    shown |= frame.ConditionList()->topLevelItem(i)->data(0, Qt::UserRole + 1).toString().contains("Cause of Death");
  EXPECT_TRUE(shown) << "the row shows the edit";
  AnswerDialogs(CE("2", "Gout"), false);
  frame.AddClinicalGenomicChoice();
  // A cancelled add must not leave its new condition behind, so the count stays at 2.
  EXPECT_EQ(choices->GetCount(), 2);
  EXPECT_EQ(Captions, (std::vector<std::string>{"Add New Condition", "Edit Condition", "Add New Condition"}));
}

TEST_F(ConditionEditors, RelativeFrameValidity) {
  struct TCase {
    const char* Name;
    TRef<IHL7CE> Relationship;
    bool Valid;
  };
  // A name of spaces counts as no name, and the relationship needs its identifier and its coding
  // system; each refused case lacks one thing.
  const std::vector<TCase> cases = {
      {"Ann", CE("72705000", "Mother"), true},
      {"  ", CE("72705000", "Mother"), false},
      {"", CE("72705000", "Mother"), false},
      {"Ann", CE("72705000", "Mother", ""), false},
      {"Ann", CE("", "Mother"), false},
  };
  for (const TCase& c : cases) {
    const TRef<TFamilyHistory> family = MakeRef<TFamilyHistory>();
    const TRef<IRelative> relative = family->GetRelatives()->AddNewRelative("R");
    relative->SetRelativeName(c.Name);
    relative->SetRelationship(c.Relationship);
    TfrFamilyRelative frame;
    frame.SetRelative(relative);
    EXPECT_EQ(frame.isValid(), c.Valid) << "'" << c.Name << "' " << c.Relationship->GetIdentifier();
  }
}

TEST_F(ConditionEditors, TheGridMakesRelativeRowsByName) {
  // The grid makes its rows from a class name, so the class has to be registered before Add is
  // called.
  RegisterFamilyRelativePanel();
  TebControlGrid grid;
  grid.resize(600, 400);
  grid.show();
  grid.SetPanelClassName(kFamilyRelativePanelClass);
  // Add hands back a general panel; the cast gives null if the name led to another class, and the
  // assertion then stops the test before the pointer is used.
  auto* panel = dynamic_cast<TebFamilyRelativePanel*>(grid.Add("R1", 7));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->Frame(), nullptr);
  EXPECT_EQ(panel->Tag(), 7);
  EXPECT_EQ(panel->height(), kFamilyRelativeCollapsedHeight);
  EXPECT_EQ(panel->Frame()->width(), panel->width());
  TRef<TFamilyHistory> family = history_test::ThreeGenerations();
  const TRef<IRelative> mother = family->RelativeWithID("M");
  mother->GetClinicalGenomicChoices()->NewClinicalGenomicChoice()->SetClinicalObservation(CE("1", "Asthma"));
  panel->SetRelative(mother);
  EXPECT_TRUE(panel->Expanded());
  EXPECT_EQ(panel->height(), kFamilyRelativeExpandedHeight) << "the row follows its frame";
  EXPECT_FALSE(panel->isValid()) << "no relationship yet";
  // Changes the width alone, to see the frame follow its row; above, the height went the other
  // way, from frame to row.
  panel->resize(500, panel->height());
  EXPECT_EQ(panel->Frame()->width(), 500);
  // The relative still has its condition, so a row can be collapsed by hand without being emptied.
  panel->SetExpanded(false);
  EXPECT_EQ(panel->height(), kFamilyRelativeCollapsedHeight);
}

}  // namespace
}  // namespace halyard
