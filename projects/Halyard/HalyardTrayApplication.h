// The tray application: the tray form and the main window it creates, started by the program
// block, and the commands of a second copy (a PDF to send, "shutdown") served on the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Halyard/HalyardSingleInstance.h"

namespace halyard {

class TfrmHalyard;
class TTolvaneDesktopShortcutsThread;
class TfrmMain;
class IMainThreadDispatcher;

// Owns the two windows; made and destroyed on the main thread.
class THalyardTrayApplication : public IHalyardInstanceTarget {
 public:
  // `trayAvailable`: the desktop has a notification area; without one the main window is shown
  // at start with every tray action in its menu. `stopQuestionMs`: how long the question over a
  // changed record waits when another start asks this copy to stop.
  explicit THalyardTrayApplication(bool trayAvailable,
                                   int stopQuestionMs = kHalyardStopQuestionMs);
  ~THalyardTrayApplication() override;

  TfrmMain& TrayForm() { return *FTrayForm; }
  // Null until the first tick.
  TfrmHalyard* MainWindow() { return FMainWindow.get(); }

  // Called on the single-instance listener's thread: the work is posted to the main thread.
  // A stop asks about a changed record as Shutdown does (unanswered: No after the question's
  // wait); the reply is given once answered, and when the application ends.
  void Shutdown(THalyardStopReply reply) override;
  bool OpenPDF(const std::string& path) override;

 private:
  TfrmHalyard* CreateMainWindow();

  bool FTrayAvailable;
  int FStopQuestionMs;
  std::mutex FRepliesLock;
  std::vector<THalyardStopReply> FReplies;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
  std::unique_ptr<TfrmHalyard> FMainWindow;
  std::unique_ptr<TfrmMain> FTrayForm;
  // The start-up shortcut thread, once the tray form's first tick started it.
  std::unique_ptr<TTolvaneDesktopShortcutsThread> FShortcuts;
};

}  // namespace halyard
