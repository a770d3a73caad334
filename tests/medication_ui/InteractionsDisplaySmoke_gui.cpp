// Smoke test in a real window (Xvfb, CTest label gui): the interactions bar at the foot of a form
// rolls up its summary after the lists change; screenshots are saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cstdlib>

#include <QComboBox>

#include "htmlview_ui/HTMLView.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(InteractionsDisplaySmoke, AChangedListRollsUpTheSummary) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Medications"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QTextEdit(&window), 1);
  auto* bar = new TInteractionsDisplay(&window);
  layout->addWidget(bar);
  bar->SeverityCombo()->addItems({"Severe", "Moderate", "Minor"});
  window.resize(1000, 420);
  window.move(100, 300);
  window.show();
  int summaries = 0;
  bar->OnSummaryDisplayed = [&] { ++summaries; };

  TStringList drugs, allergies, excluded;
  drugs.Add("Warfarin 5 mg tablets - Aspirin 100 mg tablets <b>(Severe)</b>");
  allergies.Add("\"Amoxil 500 mg capsules\" - Penicillin");
  excluded.Add("Home-made remedy");
  bar->Warnings().Add("Drug interactions could not be checked: the server did not answer");
  bar->UpdateDrugInteractionList(&drugs, 3);
  bar->UpdateAllergyInteractionList(&allergies);
  bar->UpdateExcludedDrugList(&excluded);
  bar->UpdateWarningList();

  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 2500 &&
         !(bar->InteractionPopUp() && !bar->InteractionPopUp()->RollingUp()))
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_NE(bar->InteractionPopUp(), nullptr);
  EXPECT_EQ(summaries, 1);
  EXPECT_GT(bar->InteractionPopUp()->height(), 100);
  EXPECT_NE(bar->InteractionPopUp()->View()->AllText().find("Amoxil 500 mg capsules - Penicillin"),
            std::string::npos);
  EXPECT_TRUE(window.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/interactions_bar.png")));
  EXPECT_TRUE(bar->InteractionPopUp()->grab().save(
      QStringLiteral(HALYARD_SCREENSHOT_DIR "/interactions_summary.png")));
  bar->HandleLink("close");
  EXPECT_EQ(bar->InteractionPopUp(), nullptr);
}

}  // namespace
}  // namespace halyard
