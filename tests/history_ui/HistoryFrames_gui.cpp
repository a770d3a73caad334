// Smoke test in a real window (Xvfb, CTest label gui): the history entry frames of the health
// record's "Medical History" page in one window, an illness with its dates and a procedure with
// its date entered with the keyboard over the embedded SNOMED CT subset, the entries handed out,
// and a screenshot saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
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
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/fraPastHistory.h"
#include "history_ui/fraPastHistoryList.h"
#include "history_ui/fraPastIllness.h"
#include "history_ui/fraPastIllnessList.h"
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
    TEditingTest::SetUp();
    RegisterParsers();
    RegisterHistoryUI();
    Storage->Set("SNOMED", "USE_EMBEDDED", "1");
    Storage->Set("SNOMED", "SERVER_SNOMEDLITE", "0");
    ReleaseFrameworkConfig();
    ReleaseEmbeddedSnomedLookup();
    const std::filesystem::path subset = FFolder / kEmbeddedSnomedFile;
    std::ofstream(subset) << kHistoryFramesSubset;
    GetClientHL7Files()->AddVirtualFile(kEmbeddedSnomedFile, subset.string(), "");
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
    QTest::qWaitForWindowActive(FWindow);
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
  // A concept typed into the control and the first match taken; the keys go to the control
  // itself, so that the drop-down open meanwhile keeps them.
  static void ChooseConcept(TSnomedControl* control, const char* text) {
    QWidget* inner = control->InnerWidget();
    ASSERT_NE(inner, nullptr);
    QTest::keyClicks(inner, QString::fromUtf8(text));
    // The match is highlighted once the filter has run.
    if (TebSnomedSelectionCombo* subset = control->SubsetCombo())
      for (int i = 0; i < 100 && subset->Box()->ItemIndex() < 0; ++i) QTest::qWait(20);
    QTest::keyClick(inner, Qt::Key_Return);
    QTest::qWait(50);
  }

  QWidget* FWindow = nullptr;
  std::filesystem::path FFolder = MakeTestFolder("history_frames");
};

TEST_F(HistoryFramesSmoke, AnIllnessAndAProcedureAreEnteredWithTheKeyboard) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";

  QWidget window;
  window.setWindowTitle(QStringLiteral("Medical History"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Past Illness:")));
  auto* frPMH = new TfrPastIllnessList;
  frPMH->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  frPMH->SetTag(1);
  layout->addWidget(frPMH, 1);
  layout->addWidget(new QLabel(QStringLiteral("Procedures:")));
  auto* frPSH = new TfrPastHistoryList;
  frPSH->SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  frPSH->SetTag(2);
  layout->addWidget(frPSH, 1);
  window.resize(760, 560);
  window.show();
  FWindow = &window;
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // The illness: the finding, Tab to the start date, Tab to the end date, then its notes.
  frPMH->actADD->trigger();
  QTest::qWait(20);
  auto* illness = dynamic_cast<TebPastIllnessPanel*>(frPMH->Row(0));
  ASSERT_NE(illness, nullptr);
  ASSERT_EQ(illness->Frame()->edSMCode->CurrentControl(), TSnomedControlKind::EmbeddedSubset);
  ChooseConcept(illness->Frame()->edSMCode, "wheezy");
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
  QTest::qWait(20);
  auto* procedure = dynamic_cast<TebPastHistoryPanel*>(frPSH->Row(0));
  ASSERT_NE(procedure, nullptr);
  ChooseConcept(procedure->Frame()->edSMCode, "appendix");
  EXPECT_EQ(procedure->DiagnosisCode()->GetIdentifier(), "80146002");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), procedure->Frame()->edDate);
  Keys("13/6/1998");
  // An entry left empty goes at the clean-up.
  frPSH->actADD->trigger();
  QTest::qWait(50);

  frPMH->CleanupInvalidEntries();
  frPSH->CleanupInvalidEntries();
  ASSERT_EQ(frPMH->Count(), 1);
  // Back in the illness, its date labels show.
  Activate();
  illness->Frame()->edStartDate->setFocus(Qt::TabFocusReason);
  QTest::qWait(50);
  EXPECT_TRUE(illness->Frame()->EntryLabelsShown());
  ASSERT_EQ(frPSH->Count(), 1);
  EXPECT_FALSE(procedure->Frame()->EntryLabelsShown());
  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/history_frames.png");
  EXPECT_TRUE(window.grab().save(shot));
  const TRef<ICENSnomedContextList> illnesses = frPMH->Members();
  ASSERT_EQ(illnesses->GetCount(), 1);
  EXPECT_EQ(illnesses->GetItem(0)->GetFocusConcept()->GetText(), "Asthma");
  EXPECT_EQ(illnesses->GetItem(0)->GetFocusConceptTS(), "19900201");
  EXPECT_EQ(illnesses->GetItem(0)->GetFocusConceptEndTS(), "2005");
  EXPECT_EQ(illnesses->GetItem(0)->GetTemporalContext()->GetText(), "Past - specified");
  EXPECT_NE(illnesses->GetItem(0)->GetNotes().find("no admissions"), std::string::npos);
  const TRef<ICENSnomedContextList> procedures = frPSH->Members();
  ASSERT_EQ(procedures->GetCount(), 1);
  EXPECT_EQ(procedures->GetItem(0)->GetFocusConcept()->GetText(), "Appendicectomy");
  EXPECT_EQ(procedures->GetItem(0)->GetFocusConceptTS(), "19980613");
}

}  // namespace
}  // namespace halyard
