// Smoke test in a real window (Xvfb, CTest label gui): the EHR editor on the fixture patient's
// history with the fake medication services, every page visited, an illness added, OK pressed;
// the referral built holds the new illness, and screenshots of the medical history page are saved
// (as it is, and with the line saying the patient's record cannot be read).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "history_ui/EHREditFixtures.h"
#include "history_ui/EHRMedicationFakes.h"
#include "controls_ui/HL7DateEdit.h"
#include "dialogs_ui/providers/FraPRDList.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {
namespace {

class EHREditorSmoke : public ehr_test::TEHREditTest {};

TEST_F(EHREditorSmoke, EveryPageVisitedAnIllnessAddedAndOK) {
  ehr_test::TInstalledMedicationFakes fakes;
  auto* form = new TfrmEHREdit(nullptr, false);
  QPointer<TfrmEHREdit> alive(form);
  form->FinalMessageType = "REF";
  form->InputORUMessage = ehr_test::FixtureHistoryORU(3);
  std::vector<std::string> saved;
  form->CallBackOnSave = [&](const std::string& text) { saved.push_back(text); };
  EXPECT_FALSE(form->Execute());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  for (int page = 0; page < form->pcEHR->count(); ++page) {
    if (!form->pcEHR->isTabVisible(page) || !form->pcEHR->isTabEnabled(page)) continue;
    form->pcEHR->setCurrentIndex(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->pcEHR->currentIndex() == page; }, 10000));
  }
  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsProviders);
  TRef<IPRD> provider;
  THL7ComboBase::SegmentFromString("PRD", "PRD|RT|Smith^John^^^Dr|||||0499999B", provider);
  form->edProviders->AddPanel(provider);

  form->pcEHR->setCurrentIndex(TfrmEHREdit::tsPastHistory);
  auto* row = dynamic_cast<TebPastIllnessPanel*>(form->frPMH->AddItem(nullptr));
  ASSERT_NE(row, nullptr);
  row->Frame()->edSMCode->SetSelectedConcept(ehr_test::FixtureCE("38341003", "Hypertension"));
  QTest::keyClicks(row->Frame()->edStartDate, "2012");
  QCoreApplication::processEvents();
  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/ehr_editor.png");
  EXPECT_TRUE(form->grab().save(shot));
  // The same page when the patient's record cannot be read.
  form->ShowHistoryUnreadable("HL7 to VMR conversion: the first message has no PID");
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/ehr_editor_unreadable.png")));

  form->actOK->trigger();
  ASSERT_EQ(saved.size(), 1u) << (Shown.empty() ? "" : Shown[0]);
  EXPECT_NE(saved[0].find("38341003^Hypertension^SCT"), std::string::npos);
  EXPECT_NE(saved[0].find("195967001^Asthma^SCT"), std::string::npos);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
}  // namespace halyard
