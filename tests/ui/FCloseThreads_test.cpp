// The "Closing Background Processes" window: its progress rules, the window on the offscreen
// platform, and the thread manager showing it while it waits.
#include "ui/FCloseThreads.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <thread>

namespace halyard {
namespace {

// The first tests check the pure progress functions, the later ones the window itself and its use
// by the thread manager. The argument variables are static because QApplication keeps references
// to them for its whole life, and an application that already exists is reused.
void MakeApplication() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

TEST(CloseThreadsProgress, GrowsAcrossTheWindowThenStartsAgainWithOneBlockRoom) {
  struct Case {
    int progress;
    int width;
    int next;
  };
  // Progress grows by one until it reaches the width, so 419 still becomes 420. From there it
  // restarts at 11, not 0, which is just enough to draw the first block.
  const Case cases[] = {
      {0, 420, 1}, {11, 420, 12}, {419, 420, 420}, {420, 420, 11}, {500, 420, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.progress) + " of " + std::to_string(c.width));
    EXPECT_EQ(NextCloseThreadsProgress(c.progress, c.width), c.next);
  }
}

TEST(CloseThreadsProgress, BlocksAreDrawnWhileTheirRightEdgeIsBelowTheProgress) {
  struct Case {
    int progress;
    std::vector<int> lefts;
  };
  // Blocks are 10 wide and start every 12. The second spans 12 to 22, so it is missing at progress
  // 22 and drawn at 23.
  const Case cases[] = {{10, {}}, {11, {0}}, {22, {0}}, {23, {0, 12}}, {35, {0, 12, 24}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    EXPECT_EQ(CloseThreadsBlockLefts(c.progress), c.lefts);
  }
}

TEST(CloseThreadsWindow, OpensOffscreenAndItsProgressMovesWhileItWaits) {
  MakeApplication();
  TCloseThreadsWindow window;
  TfrmCloseThreads& form = window.Form();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle().toStdString(), "Closing Background Processes");

  // Never signalled, so each wait below runs into its 5 ms limit and returns false while the
  // progress moves on.
  TPxaEvent never(false, false);
  // About a dozen steps: enough for the first block to appear.
  constexpr int kBlockWidth = 10;
  // The limit of 200 rounds ends the loop if the progress stands still; the ASSERT after it then
  // reports that.
  for (int i = 0; i < 200 && form.Progress() <= kBlockWidth; ++i)
    EXPECT_FALSE(window.WaitFor(never.Handle(), 5));
  ASSERT_GT(form.Progress(), kBlockWidth);
  QImage image = form.grab().toImage();
  EXPECT_EQ(QColor(image.pixel(1, image.height() / 2)), QColor(Qt::blue));
  // The far end must still be empty, which shows that blocks were drawn and not a filled
  // background.
  EXPECT_NE(QColor(image.pixel(image.width() - 2, image.height() / 2)), QColor(Qt::blue));

  TPxaEvent done(false, true);
  EXPECT_TRUE(window.WaitFor(done.Handle(), 1000));
}

// A thread record for the manager; never started.
class TIdleThread : public TThread {
 public:
  TIdleThread() : TThread(true) {}

 protected:
  void Execute() override {}
};

TEST(CloseThreadsWindow, TheThreadManagerShowsItWhileWaitingForAThread) {
  MakeApplication();
  int windows = 0;
  SetCloseThreadsWindowFactory([&] {
    ++windows;
    return std::make_unique<TCloseThreadsWindow>();
  });
  auto manager = MakeRef<TThreadmanager>();
  manager->SetShutdownWaits({5000, 1, 5000});
  TIdleThread thread;
  manager->RegisterThread(&thread, "Background");
  // Unregisters from a second thread after a short delay, because CanShutDown blocks this one. The
  // delay leaves the manager time to begin waiting and open the window.
  std::thread finisher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    manager->UnRegisterThread(&thread, true, "done");
  });
  EXPECT_TRUE(manager->CanShutDown());
  finisher.join();
  EXPECT_EQ(windows, 1);
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<TfrmCloseThreads*>(widget), nullptr) << "the window is gone again";
  // The factory refers to the local counter, so it must not stay set after the test.
  SetCloseThreadsWindowFactory(nullptr);
}

}  // namespace
}  // namespace halyard
