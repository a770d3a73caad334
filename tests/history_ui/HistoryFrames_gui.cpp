// Smoke test in a real window (Xvfb, CTest label gui): the history frames of the health record in
// one window (allergies, past illnesses, procedures, social history); an allergy, an illness with
// its dates, a procedure with its date and a social history entered with the keyboard (concepts
// over the embedded SNOMED CT subset, the allergen as its control tells it), the entries handed
// out, and a screenshot saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "XML/RegisterXML.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "editing/EditingTestSupport.h"
#include "history/model/SocialHistoryIntf.h"
#include "history_ui/EmbeddedSnomed.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "history_ui/pages/FraAllergies.h"
#include "history_ui/pages/SocialHistoryControls.h"
#include "history_ui/pages/fraAllergyList.h"
#include "history_ui/pages/fraSocialHistory.h"
#include "hl7/IAL1Gen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "parsers/RegisterParsers.h"
#include "support/ScopedFolder.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebSnomedEmbedded.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The embedded subset the concept controls search: findings and procedures.
constexpr const char* kHistoryFramesSubset =
    "SNOMED_CODE,SNOMED_TXT,ALT_TEXT,TLC\n"
    "195967001,Asthma,wheezy chest,404684003\n"
    "38341003,Hypertension,high blood pressure,404684003\n"
    "80146002,Appendicectomy,appendix removed,71388002\n"
    "173422009,Tonsillectomy,tonsils removed,71388002\n";

class HistoryFramesSmoke : public TEditingTest {
 protected:
  HistoryFramesSmoke() { EnsureApplication(); }
  void SetUp() override {
    RegisterXML();
    RegisterTerminology();
    RegisterLookupTables();
    TEditingTest::SetUp();
    RegisterParsers();
    RegisterHistoryUI();
    snomed_test::UseEmbeddedSnomed(*Storage, FFolder, kHistoryFramesSubset);
  }
  void TearDown() override {
    ReleaseEmbeddedSnomedLookup();
    TEditingTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }

  // Other windows on the display may take the activation; the keys go to this window's focus.
  void Activate() {
    if (FWindow->isActiveWindow()) return;
    FWindow->activateWindow();
    // A window that stays inactive still takes keys sent to its controls.
    static_cast<void>(QTest::qWaitForWindowActive(FWindow));
  }
  QWidget* Focused() {
    Activate();
    return FWindow->focusWidget();
  }
  // Keys to whatever has the focus, as the user would type them.
  void Keys(const char* text) {
    if (QWidget* target = Focused()) QTest::keyClicks(target, QString::fromUtf8(text));
  }
  void Key(Qt::Key key) {
    if (QWidget* target = Focused()) QTest::keyClick(target, key);
  }
  QWidget* FWindow = nullptr;
  std::filesystem::path FFolder = MakeTestFolder("history_frames");
};

TEST_F(HistoryFramesSmoke, TheFourFramesAreFilledInWithTheKeyboard) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";

  QWidget window;
  window.setWindowTitle(QStringLiteral("Patient History"));
  auto* layout = new QGridLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Allergies:")), 0, 0);
  auto* frAllergies = new TfrAllergyList;
  layout->addWidget(frAllergies, 1, 0);
  layout->addWidget(new QLabel(QStringLiteral("Past Illness:")), 2, 0);
  auto* frPMH = new TfrPastIllnessList;
  frPMH->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  frPMH->SetTag(1);
  layout->addWidget(frPMH, 3, 0);
  layout->addWidget(new QLabel(QStringLiteral("Procedures:")), 4, 0);
  auto* frPSH = new TfrPastHistoryList;
  frPSH->SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  frPSH->SetTag(2);
  layout->addWidget(frPSH, 5, 0);
  layout->addWidget(new QLabel(QStringLiteral("Social History:")), 0, 1);
  auto* frSocial = new TfrSocialHistory;
  layout->addWidget(frSocial, 1, 1, 5, 1);
  for (int row : {1, 3, 5}) layout->setRowStretch(row, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  window.resize(1260, 900);
  window.show();
  FWindow = &window;
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // The allergy: its type and severity picked with the keys, the reactions typed; the allergen
  // (a substance, which the embedded subset does not hold) chosen as the control would tell it.
  frAllergies->actADD->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frAllergies->Count() == 1; }, 10000));
  TfrAllergies* allergy = frAllergies->Row(0)->Frame();
  ASSERT_NE(allergy, nullptr);
  allergy->edAllergyType->setFocus(Qt::TabFocusReason);
  Keys("Food");
  allergy->AllergyTypeChanged();
  EXPECT_EQ(allergy->edAllergyType->HL7Code(), "FA");
  allergy->edAllergyTo->SetSelectedConcept(
      MakeRef<TDefaultCE>("256349002", "Peanut", "SCT", "", "", ""));
  if (allergy->edAllergyTo->OnNewSelected) allergy->edAllergyTo->OnNewSelected(allergy->edAllergyTo);
  // Expanded, the row shows its severity, date and reactions.
  allergy->ExpandClicked();
  allergy->edSeverity->setFocus(Qt::TabFocusReason);
  Keys("Severe");
  EXPECT_EQ(allergy->edSeverity->currentText(), QStringLiteral("Severe"));
  allergy->edReaction->setFocus(Qt::TabFocusReason);
  Keys("Anaphylaxis");

  // The social history: the smoker's status and consumption, and the situation.
  QRadioButton* smoker = nullptr;
  for (QRadioButton* button : frSocial->radSmokerType->findChildren<QRadioButton*>())
    if (button->text() == QStringLiteral("Smoker")) smoker = button;
  ASSERT_NE(smoker, nullptr);
  smoker->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Space);
  EXPECT_EQ(frSocial->radSmokerType->Text(), "Smoker");
  frSocial->edtSmokingConsumption->setFocus(Qt::TabFocusReason);
  frSocial->edtSmokingConsumption->selectAll();
  Keys("15");
  frSocial->edSocialHistory->setFocus(Qt::TabFocusReason);
  Keys("Lives with partner, works part time");

  // The illness: the finding, Tab to the start date, Tab to the end date, then its notes.
  frPMH->actADD->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frPMH->Count() == 1; }, 10000));
  auto* illness = dynamic_cast<TebPastIllnessPanel*>(frPMH->Row(0));
  ASSERT_NE(illness, nullptr);
  ASSERT_EQ(illness->Frame()->edSMCode->CurrentControl(), TSnomedControlKind::EmbeddedSubset);
  snomed_test::ChooseConcept(illness->Frame()->edSMCode, "wheezy");
  EXPECT_EQ(illness->DiagnosisCode()->GetIdentifier(), "195967001");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), illness->Frame()->edStartDate);
  Keys("1/2/1990");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), illness->Frame()->edEndDate);
  Keys("2005");
  illness->Frame()->imgCollapsed->click();
  EXPECT_EQ(Focused(), illness->Frame()->edNotes);
  Keys("Childhood asthma, no admissions since");

  // The procedure: the concept, Tab to its date.
  frPSH->actADD->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frPSH->Count() == 1; }, 10000));
  auto* procedure = dynamic_cast<TebPastHistoryPanel*>(frPSH->Row(0));
  ASSERT_NE(procedure, nullptr);
  snomed_test::ChooseConcept(procedure->Frame()->edSMCode, "appendix");
  EXPECT_EQ(procedure->DiagnosisCode()->GetIdentifier(), "80146002");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), procedure->Frame()->edDate);
  Keys("13/6/1998");
  // An entry left empty goes at the clean-up.
  frPSH->actADD->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frPSH->Count() == 2; }, 10000));

  frPMH->CleanupInvalidEntries();
  frPSH->CleanupInvalidEntries();
  ASSERT_EQ(frPMH->Count(), 1);
  // Back in the illness, its date labels show (when no other window holds the activation).
  Activate();
  illness->Frame()->edStartDate->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return illness->Frame()->edStartDate->hasFocus(); }, 10000));
  ASSERT_EQ(frPSH->Count(), 1);
  // The allergy's row, filled and left, keeps its captions.
  EXPECT_FALSE(allergy->isAncestorOf(QApplication::focusWidget()));
  EXPECT_TRUE(allergy->lbType->isVisible()) << "\"Allergy Type:\" after the row was left";
  EXPECT_TRUE(allergy->lbSnomed->isVisible());
  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/history_frames.png");
  EXPECT_TRUE(window.grab().save(shot));
  const TRef<ICENSnomedContextList> illnesses = frPMH->Members();
  ASSERT_EQ(illnesses->GetCount(), 1);
  EXPECT_EQ(illnesses->GetItem(0)->GetFocusConcept()->GetText(), "Asthma");
  EXPECT_EQ(illnesses->GetItem(0)->GetFocusConceptTS(), "19900201");
  EXPECT_EQ(illnesses->GetItem(0)->GetFocusConceptEndTS(), "2005");
  EXPECT_EQ(illnesses->GetItem(0)->GetTemporalContext()->GetText(), "Past - specified");
  EXPECT_NE(illnesses->GetItem(0)->GetNotes().find("no admissions"), std::string::npos);
  const TRef<ISocialHistory> social = frSocial->SocialHistory();
  EXPECT_EQ(social->GetSmokingHistory()->GetSmokerType()->GetText(), "Smoker");
  EXPECT_EQ(social->GetSmokingHistory()->GetTobaccoSmokingConsumption(), "15");
  EXPECT_EQ(social->GetSocialSituation(), "Lives with partner, works part time");
  frAllergies->CleanupInvalidEntries();
  const TRef<IQDAllergies> allergies = frAllergies->GetAllergyList();
  ASSERT_EQ(allergies->AL1Count(), 1);
  const TRef<ICENSnomedContextList> procedures = frPSH->Members();
  ASSERT_EQ(procedures->GetCount(), 1);
  EXPECT_EQ(procedures->GetItem(0)->GetFocusConcept()->GetText(), "Appendicectomy");
  EXPECT_EQ(procedures->GetItem(0)->GetFocusConceptTS(), "19980613");
}

}  // namespace
}  // namespace halyard
