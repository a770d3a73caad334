// The tray form: the hidden logo window that owns the capture timer, the clipboard watch, the hot
// key and the print target server, and shows the shaped logo over every window while a letter
// waits on the clipboard. Its behaviour is TTrayFormPresenter's; this is the Qt binding.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "shell_ui/TrayFormPresenter.h"

namespace halyard {

class TClipboardWatcher;
class TGlobalHotKey;
class TObject;
class TQtFormGeometry;
class TShapedImageForm;

// The main window as the tray form drives it (the program's TfrmHalyard).
class ITrayMainWindow {
 public:
  virtual ~ITrayMainWindow() = default;
  // "Capture From Clipboard".
  virtual void Capture() = 0;
  virtual void ShowWindow(bool stayOnTop) = 0;
  virtual void SetupForPDFMessage(const std::string& fileName) = 0;
  virtual void CloseWindow() = 0;
  // True when its tray icon (or, without a tray host, its stand-in) is enabled.
  virtual bool EnableTrayIcon() = 0;
  // Logs into the local server (connecting when none is) for a captured order; true when
  // logged in.
  virtual bool EnsureLoggedIntoLocalTolvaneServer() = 0;
};

// What the program gives the tray form.
struct TTrayFormHost {
  // Makes the main window once; the program owns it.
  std::function<ITrayMainWindow*()> CreateMainWindow;
  std::function<void()> SetupEnvironment;
  std::function<void()> StartDesktopShortcuts;
  // Starts a new copy of the program: its process id, or 0 with why it could not be started.
  std::function<int(std::string& reason)> StartOwnCopy;
};

// Unregisters the tray form's global hot key and registers it again as `keyText` (as the capture
// settings write it); false without a tray form or when the key cannot be grabbed.
bool ReregisterTrayHotKey(const std::string& keyText);

// The logo picture: the key colour red around a badge.
QImage MakeHalyardLogo();

class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMain(TTrayFormHost host, QWidget* parent = nullptr);
  ~TfrmMain() override;

  TTrayFormPresenter& Presenter() { return *FPresenter; }
  TShapedImageForm* ShapedImageForm1 = nullptr;
  QTimer tmCapture;

  // The main window's hide handler.
  void ClearExtracting() { FPresenter->SetExtracting(false); }
  void LaunchFromPDF(const std::string& fileName) { FPresenter->LaunchFromPDF(fileName); }
  // Runs one tick now (tests and the smoke run).
  void RunTick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class TSite;
  friend class TSite;
  // The global store's observer: the capture-log settings are read again.
  void GlobalStoreChanged(TObject* sender);

  TTrayFormHost FHost;
  ITrayMainWindow* FMainWindow = nullptr;
  std::unique_ptr<TSite> FSite;
  TClipboardWatcher* FClipboard = nullptr;
  TGlobalHotKey* FHotKey = nullptr;
  std::unique_ptr<TQtFormGeometry> FGeometry;
  std::unique_ptr<TTrayFormPresenter> FPresenter;
};

}  // namespace halyard
