// Under Xvfb (CTest label gui): what a person types into a concept stays there. A past illness
// typed as "asthma" with no term chosen keeps its text when the focus leaves, says so beside
// itself, and OK names the row (typed-past-illness.png); a relative's condition typed as
// "diabetes" says why OK is disabled (typed-condition.png).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "EHREditFixtures.h"
#include "EHRMedicationFakes.h"
#include "controls_ui/HL7DateEdit.h"
#include "history/family/ClinicalGenomics.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/editor/FEHREditBuild.h"
#include "history_ui/family/FClinicalGenomicChoice.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/grid/TypedTermGuard.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {
namespace {

QLineEdit* ConceptEdit(TSnomedControl* control) {
  return qobject_cast<QLineEdit*>(control->InnerWidget());
}

class TypedTextGui : public ehr_test::TEHREditTest {};

TEST_F(TypedTextGui, APastIllnessTypedWithNoTermKeepsItsTextAndOkNamesTheRow) {
  ehr_test::TInstalledMedicationFakes fakes;
  auto* form = new TfrmEHREdit(nullptr, false);
  form->FinalMessageType = "ORU";
  form->InputORUMessage = ehr_test::FixtureHistoryORU(3);
  std::vector<std::string> saved;
  form->CallBackOnSave = [&](const std::string& text) { saved.push_back(text); };
  EXPECT_FALSE(form->Execute());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
  auto* row = dynamic_cast<TebPastIllnessPanel*>(form->frPMH->AddItem(nullptr));
  ASSERT_NE(row, nullptr);
  const int rowNumber = form->frPMH->Count();
  TfrPastIllness* frame = row->Frame();
  QLineEdit* typed = ConceptEdit(frame->edSMCode);
  ASSERT_NE(typed, nullptr);
  typed->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(typed->hasFocus()); }, 5000));
  QTest::keyClicks(typed, QStringLiteral("asthma"));
  // The focus leaves for the start date: the text stays and the row says it has no term.
  frame->edStartDate->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(frame->edStartDate->hasFocus()); }, 5000));
  // The picker clears its text once it has closed; the text comes back.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return frame->lbNoTerm->isVisible() && typed->text() == QStringLiteral("asthma"); },
      5000));
  EXPECT_EQ(frame->lbNoTerm->text(), QString::fromUtf8(kNoTermChosen));
  EXPECT_TRUE(frame->lbNoTerm->toolTip().contains(QStringLiteral("\"asthma\"")));
  EXPECT_EQ(frame->UnchosenConceptText(), "asthma");
  QTest::qWait(0);  // the note's first paint
  EXPECT_TRUE(form->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/typed-past-illness.png")));

  form->actOK->trigger();
  EXPECT_TRUE(saved.empty()) << "an illness with no term is not sent";
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], std::string(kEHRInvalidPastIllness) + "\n\nPast illness " +
                          std::to_string(rowNumber) + ": no term was chosen for \"asthma\".");
  EXPECT_EQ(typed->text(), QStringLiteral("asthma")) << "nothing typed is dropped by OK";
  // Closing would ask about the typed illness; the test only lets the form go.
  form->hide();
  delete form;
}

TEST_F(TypedTextGui, AConditionTypedWithNoTermSaysWhyOkIsDisabled) {
  const TRef<IClinicalGenomicChoice> choice = MakeRef<TClinicalGenomicChoice>();
  TfrmClinicalGenomicChoice dialog(nullptr, choice);
  dialog.setWindowTitle(QString::fromUtf8(kAddConditionCaption));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QLineEdit* typed = ConceptEdit(dialog.Observation());
  ASSERT_NE(typed, nullptr);
  typed->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(typed->hasFocus()); }, 5000));
  QTest::keyClicks(typed, QStringLiteral("diabetes"));
  dialog.AgeEdit()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dialog.AgeEdit()->hasFocus()); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return dialog.OkRefusalLabel()->text().contains(QStringLiteral("\"diabetes\"")); },
      5000));
  EXPECT_EQ(typed->text(), QStringLiteral("diabetes"));
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  EXPECT_TRUE(dialog.OkRefusalLabel()->isVisible());
  EXPECT_TRUE(dialog.OkButton()->toolTip().contains(QStringLiteral("\"diabetes\"")))
      << "the tool tip shows the typed text as typed";
  EXPECT_EQ(dialog.OkRefusalLabel()->text().toStdString(),
            "No term chosen for \"diabetes\": " + std::string(kConditionNeedsTerm) + ".");
  QTest::qWait(0);  // the pending layout and paint events, then the picture
  EXPECT_TRUE(dialog.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/typed-condition.png")));
}

// A condition whose term was chosen and whose text was then typed over is the typed text, with
// no term behind it: OK says so and names the text, and nothing is recorded as the term.
TEST_F(TypedTextGui, AConditionTypedOverAfterItsTermWasChosenNamesTheTypedText) {
  const TRef<IClinicalGenomicChoice> choice = MakeRef<TClinicalGenomicChoice>();
  TfrmClinicalGenomicChoice dialog(nullptr, choice);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.Observation()->SetSelectedConcept(
      MakeRef<TDefaultCE>("73211009", "Diabetes mellitus", "SCT", "", "", ""));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.OkButton()->isEnabled(); }, 5000));
  QLineEdit* typed = ConceptEdit(dialog.Observation());
  ASSERT_NE(typed, nullptr);
  typed->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bool(typed->hasFocus()); }, 5000));
  typed->selectAll();
  QTest::keyClicks(typed, QStringLiteral("45"));
  dialog.AgeEdit()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return dialog.OkRefusalLabel()->text().contains(QStringLiteral("\"45\"")); }, 5000));
  EXPECT_EQ(typed->text(), QStringLiteral("45"));
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  EXPECT_EQ(dialog.OkRefusalLabel()->text().toStdString(),
            "No term chosen for \"45\": " + std::string(kConditionNeedsTerm) + ".");
}

}  // namespace
}  // namespace halyard
