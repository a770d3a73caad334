// The "Closing Background Processes" window that shows while the thread manager waits for the
// program's threads at shut-down: a bar of blue blocks that a progress thread moves across it.
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Thread.h"
#include "ebobj/ebThread.h"

namespace halyard {

inline constexpr const char* kCloseThreadsCaption = "Closing Background Processes";
// Width of a block and the distance from one block's left edge to the next.
inline constexpr int kCloseThreadsBlockWidth = 10;
inline constexpr int kCloseThreadsBlockStep = 12;
// Pause of the progress thread between steps.
inline constexpr int kCloseThreadsStepMs = 25;

// The progress after `progress` on a window `width` wide: one more while below the width,
// otherwise the bar starts again (cleared) at 11.
int NextCloseThreadsProgress(int progress, int width);
// The left edges of the blocks drawn at `progress`: 0, 12, 24, ... while the edge plus the block
// width is below it.
std::vector<int> CloseThreadsBlockLefts(int progress);

class TfrmCloseThreads;

// Moves the progress on and asks the window to repaint, every 25 ms until asked to stop.
class TProgressThread : public TThread {
 public:
  TProgressThread(TfrmCloseThreads* form, int width);
  ~TProgressThread() override;
  int Progress() const { return FProgress.load(); }

 protected:
  void Execute() override;

 private:
  TfrmCloseThreads* FForm;
  int FWidth;
  std::atomic<int> FProgress{0};
};

// The window; it starts its progress thread when made and stops it when destroyed.
class TfrmCloseThreads : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmCloseThreads(QWidget* parent = nullptr);
  ~TfrmCloseThreads() override;

  int Progress() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<TProgressThread> FProgressThread;
};

// The window as the thread manager uses it: shown and painted at once when made; its waits keep
// the window painted (the main thread handles everything but user input meanwhile).
class TCloseThreadsWindow : public ICloseThreadsWindow {
 public:
  TCloseThreadsWindow();
  ~TCloseThreadsWindow() override;
  bool WaitFor(const THandle& event, std::uint32_t milliseconds) override;
  TfrmCloseThreads& Form() { return *FForm; }

 private:
  std::unique_ptr<TfrmCloseThreads> FForm;
};

// Makes the thread manager show this window at shut-down.
void RegisterCloseThreadsDialog();

}  // namespace halyard
