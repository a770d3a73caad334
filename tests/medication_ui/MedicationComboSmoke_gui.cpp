// Smoke test in a real window (Xvfb, CTest label gui): a drug search box typed into finds its
// rows on the fake drug server and drops them down; screenshots are saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include "medication/MedicationTestSupport.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Adds nothing to the base fixture, whose fake server the test fills and questions; the class only
// gives the test its own suite name.
class MedicationComboSmokeTest : public TDrugServerTest {};

TEST_F(MedicationComboSmokeTest, TypingAPrefixDropsDownTheProducts) {
  const char* display = std::getenv("DISPLAY");
  // Comes before the application is created, since Qt's X platform ends the process when it can't
  // reach a display. The test is then reported as skipped, not failed.
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  // Fields are split by a bar and rows by a carriage return. The fourth field is the text that
  // ends up in the box.
  Server.SetRows("MIMS_LOOKUP_BY_PRODUCT_NAME",
                 "RDT|DR|M100|Testoprofen 200 mg tablets|EXP|testoprofen|P100|tablet|\r"
                 "RDT|DR|M101|Testoprofen 400 mg modified release tablets|EXP|testoprofen|P101|"
                 "tablet|\r"
                 "RDT|DR|M102|Testosal cream|EXP|testosal|P102|cream|\r");
  QWidget window;
  window.setWindowTitle(QStringLiteral("Medicine search"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Medicine:"), &window));
  auto* combo = new TebMIMSSelectionComboDrug(&window);
  // Long enough for the three simulated keys to fall into one delay, hence the single request
  // expected below.
  combo->SetChangeDelay(50);
  layout->addWidget(combo);
  layout->addStretch();
  window.resize(420, 240);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  combo->setFocus();
  QTest::keyClicks(combo, QStringLiteral("tes"));
  // Waits for the delay to run out, which starts the search.
  QTRY_VERIFY_WITH_TIMEOUT(!combo->ChangeTimer().isActive(), 2000);
  QApplication::processEvents();
  EXPECT_EQ(Server.Requests("MIMS_LOOKUP_BY_PRODUCT_NAME"), 1);
  EXPECT_EQ(combo->Count(), 3);
  ASSERT_TRUE(combo->Popup());
  EXPECT_TRUE(combo->Popup()->isVisible());
  // The rows drop down in a widget of their own, so they need a second grab.
  EXPECT_TRUE(window.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/medication_combo.png")));
  EXPECT_TRUE(combo->Popup()->grab().save(
      QStringLiteral(HALYARD_SCREENSHOT_DIR "/medication_combo_rows.png")));
  // Return without an arrow key takes the first row, so that row must already be current.
  QTest::keyClick(combo->Popup(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(combo->text().toStdString(), "Testoprofen 200 mg tablets");
}

}  // namespace
}  // namespace halyard
