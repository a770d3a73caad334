// The tray application: the tray form and the main window it creates, started by the program
// block, and the commands of a second copy (a PDF to send, "shutdown") served on the main thread.
#pragma once

#include <memory>
#include <string>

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
  // at start with every tray action in its menu.
  explicit THalyardTrayApplication(bool trayAvailable);
  ~THalyardTrayApplication() override;

  TfrmMain& TrayForm() { return *FTrayForm; }
  // Null until the first tick.
  TfrmHalyard* MainWindow() { return FMainWindow.get(); }

  // Called on the single-instance listener's thread: the work is posted to the main thread.
  void Shutdown() override;
  bool OpenPDF(const std::string& path) override;

 private:
  TfrmHalyard* CreateMainWindow();

  bool FTrayAvailable;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
  std::unique_ptr<TfrmHalyard> FMainWindow;
  std::unique_ptr<TfrmMain> FTrayForm;
  // The start-up shortcut thread, once the tray form's first tick started it.
  std::unique_ptr<TTolvaneDesktopShortcutsThread> FShortcuts;
};

}  // namespace halyard
