// Smoke test in a real window (Xvfb, CTest label gui): a past-history form with a composite
// concept control and a look-up combo bound to the model's CE field, both over the fake
// terminology server; a term typed, the tree dropped down, a row expanded and its child chosen,
// the model saved, and a screenshot with the open tree saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include "TerminologyUiTestSupport.h"
#include "editing/HL7EditingModel.h"
#include "terminology/ebSMObjects.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedLookupCombo.h"

namespace halyard {

class SnomedPickListsSmokeTest : public TTerminologyUiTest {
 protected:
  void TearDown() override {
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
};

TEST_F(SnomedPickListsSmokeTest, ATermIsTypedAndAChildConceptChosenFromTheTree) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  Storage->Set("SNOMED", "SERVER_SNOMEDLITE", "0");
  ReleaseFrameworkConfig();

  THL7EditingModel model;
  model.SetOBR_Text("OBR|1||F0^FAC");
  QWidget window;
  window.setWindowTitle(QStringLiteral("Past history"));
  auto* outer = new QVBoxLayout(&window);
  auto* fields = new QFormLayout;
  outer->addLayout(fields);
  auto* condition = new TSnomedControl;
  auto* finding = new TSnomedLookupCombo;
  finding->SetHL7Model(&model);
  finding->SetHL7Segment(THL7SegmentType::sOBR);
  finding->SetHL7Fieldname("Universal_Service_ID");
  fields->addRow(QStringLiteral("Condition:"), condition);
  fields->addRow(QStringLiteral("Finding:"), finding);
  auto* chosen = new QLabel;
  outer->addWidget(chosen);
  outer->addStretch(1);
  window.resize(460, 140);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(condition->CurrentControl(), TSnomedControlKind::LookupCombo);
  finding->DoHL7Load();
  EXPECT_EQ(finding->text().toStdString(), "HL7 field unassigned");

  condition->LookupCombo()->setText(QStringLiteral("test heart attack"));
  finding->setFocus();
  finding->clear();
  finding->SetDelay(50);
  QTest::keyClicks(finding, "test heart");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finding->IsOpen(); }, 10000))
      << "the count drops the tree down";
  TSnomedVT& tree = finding->Tree();
  TSnomedTreeModel& rows = tree.Model();
  QModelIndex infarction;
  for (int i = 0; i < rows.rowCount(); ++i)
    if (rows.ConceptAt(rows.index(i, 0))->ConceptID() == "22298006") infarction = rows.index(i, 0);
  ASSERT_TRUE(infarction.isValid());
  tree.expand(infarction);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows.rowCount(infarction) > 0; }, 10000));
  tree.setCurrentIndex(rows.index(0, 0, infarction));
  // Painted now, before the screen is read: the picture shows the current row.
  window.repaint();
  finding->PopupWindow()->repaint();

  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/snomed_pick_lists.png");
  // The screen, not the window, so that the open popup is in the picture.
  const QRect frame = window.frameGeometry();
  const QRect popup = finding->PopupWindow()->frameGeometry();
  const QRect both = frame.united(popup);
  const QPixmap picture =
      window.screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height());
  EXPECT_TRUE(picture.save(shot));

  QTest::keyClick(finding->PopupWindow(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !finding->IsOpen(); }, 10000));
  const std::string id = finding->SelectedConcept()->GetIdentifier();
  EXPECT_TRUE(id == "90006008" || id == "90007004") << id;
  chosen->setText(QStringLiteral("Chosen: %1").arg(finding->text()));
  finding->DoHL7Save();
  EXPECT_NE(model.OBR_Text().find(id + "^"), std::string::npos) << model.OBR_Text();
}

}  // namespace halyard
