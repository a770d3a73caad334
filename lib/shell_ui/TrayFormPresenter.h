// The tray form's behaviour without its widgets: the capture timer's tick (first-tick
// initialisation, the data-repository update at most once a minute, the clipboard offer), the
// send, ignore, close and hot-key actions, and the print-capture logs. Everything it does outside
// itself goes through ITrayFormSite.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7HD;
class IPrintTargetServer;
class THL7ComboBase;
class TStream;

inline constexpr const char* kDefaultSearchString = "re:";
// Shown when Restart Halyard could not start the new copy; the reason follows.
inline constexpr const char* kRestartFailedText = "Halyard could not be restarted: %s";
inline constexpr int kFirstCaptureTickMs = 2000;
inline constexpr int kCaptureTickMs = 1000;
inline constexpr const char* kPrintReceiverName = "HALYARD";
// What the person is told, once, when the hot key of the capture settings cannot be had.
inline constexpr const char* kHotKeyUnavailableNotification = "HotKeyUnavailable";
inline constexpr const char* kHotKeyUnavailableTitle = "Halyard hot key not available";
inline constexpr const char* kHotKeyUnavailableText =
    "The hot key %s cannot be used: another program holds it, or this desktop does not let "
    "programs take keys. Copy the letter and choose \"Capture From Clipboard\", or choose "
    "another hot key on the configuration page \"Report capture options\".";
// What the person is told of a printed request: sent as an order (patient and tests), or not and
// why; and of jobs the capture printer passed on as they came while nothing took them.
inline constexpr const char* kPrintedRequestSentTitle = "Printed request sent as an order";
inline constexpr const char* kPrintedRequestSentText =
    "%s: %s. The page prints with the order's code.";
inline constexpr const char* kPrintedRequestNotSentTitle = "Printed request not sent as an order";
inline constexpr const char* kPrintedRequestNotSentText =
    "%s: %s. %s The page prints without the order's code; print the request again once this is "
    "put right.";
inline constexpr const char* kPrintedRequestNotLoggedIn =
    "Halyard could not log in to the practice's server.";
inline constexpr const char* kPrintedRequestNotReadText =
    "The request could not be read as an order: %s. The page prints without the order's code.";
inline constexpr const char* kForwardedJobTitle = "Printed job not sent as an order";
inline constexpr const char* kForwardedJobText =
    "\"%s\", printed %s, went to the printer as it came: %s. A request in it was not sent as an "
    "order; print it again to send it.";
inline constexpr const char* kForwardedJobsMoreText =
    "%d more printed jobs went to the printer as they came; requests in them were not sent as "
    "orders.";
// At most this many forwarded jobs are told one by one; the rest in one more notification.
inline constexpr std::size_t kForwardedJobsToldSingly = 3;
inline constexpr const char* kNoDesktopShortcutsSwitch = "doNotCreateDesktopShortcuts";
inline constexpr const char* kResetSearchStringTitle = "Reset Search String";
inline constexpr const char* kResetSearchStringPrompt = "Search For:";
// Logged spool files start with a header record of this kind.
inline constexpr int kSpoolLogRecordKind = 1;

// Whether the tray form may really close (set by the main window's shut-down just before the
// program ends); until then closing only hides it.
bool TrayFormMayClose();
void AllowTrayFormClose();
// For tests: back to refusing.
void ResetTrayFormClose();

// What the clipboard holds, read once per change.
struct TClipboardSnapshot {
  // Text or RTF is there.
  bool HasDocument = false;
  // The document's text (RTF as its plain text), lower-cased.
  std::string LowerText;
  // Lower-case hexadecimal SHA-256 of the text's UTF-8 bytes; empty for no text.
  std::string Digest;
};

// The tray form's outside world: the clipboard, the logo window, the main window, the settings,
// the hot key and the program's services.
class ITrayFormSite {
 public:
  virtual ~ITrayFormSite() = default;

  virtual TClipboardSnapshot Clipboard() = 0;

  // The logo: shown on top of all windows with its shape made; hidden with the form's own style.
  virtual void ShowLogo() = 0;
  virtual void HideLogo() = 0;
  virtual void SetTimerInterval(int milliseconds) = 0;
  virtual void ShowError(const std::string& text) = 0;
  virtual void RestorePosition() = 0;
  virtual void SavePosition() = 0;

  virtual bool MainWindowExists() = 0;
  virtual void CreateMainWindow() = 0;
  // The main window's "Capture From Clipboard".
  virtual void MainWindowCapture() = 0;
  virtual void ShowMainWindow(bool stayOnTop) = 0;
  virtual void MainWindowSetupForPDF(const std::string& fileName) = 0;
  virtual void CloseMainWindow() = 0;
  // Enables the main window's tray icon; true when it reports itself enabled. May raise.
  virtual bool EnableTrayIcon() = 0;

  virtual void SetupEnvironment() = 0;
  // "CAPTURE SETTINGS"/"SEARCH_STRING" as stored (default "re:"), and its saving.
  virtual std::string ReadSearchString() = 0;
  virtual void SaveSearchString(const std::string& value) = 0;
  // Asks for a new search string, pre-filled; false when cancelled.
  virtual bool AskSearchString(std::string& value) = 0;
  // "ORDER_PRINT_CAPTURE"/"LogPdf" and "LogPrintJob".
  virtual bool ReadLogPdf() = 0;
  virtual bool ReadLogPrintJob() = 0;
  // Registers the global hot key of the capture settings; false when it cannot be had.
  virtual bool RegisterHotKey() = 0;
  // Tells the person, through the tray's notifications, that the hot key cannot be had.
  virtual void TellHotKeyUnavailable() = 0;
  virtual void UnregisterHotKey() = 0;
  // Ctrl+A, Ctrl+C and End to the window that has the keyboard focus.
  virtual void SendSelectAllCopyEnd() = 0;

  // Hands a data-repository update to the global thread pool; false when the pool refused it.
  virtual bool DispatchRepositoryUpdate() = 0;
  virtual TDateTime Now() = 0;
  // Starts a new copy of the program; its result (0 when it could not be started, as the shell's
  // codes of 32 and less, with why in `reason`).
  virtual int StartOwnCopy(std::string& reason) = 0;
  virtual void TerminateApplication() = 0;
  // The start-up discovery of desktop shortcuts.
  virtual void StartDesktopShortcuts() = 0;
  virtual std::vector<std::string> CommandLine() = 0;
  // The data folder, with its trailing delimiter.
  virtual std::string DataFolder() = 0;

  // Captured orders: the main window's log-in to the local server (connecting when none is),
  // the practice's own facility, the exchange with the server "DEFAULT", and the move of the
  // work from the print receiver's thread to the main thread (the caller waits; false when the
  // main thread never ran it).
  virtual bool EnsureLoggedIntoLocalServer() = 0;
  virtual TRef<IHL7HD> PracticeFacility() = 0;
  virtual std::string SendToDefaultServer(const std::string& message) = 0;
  virtual bool RunOnMainThread(const std::function<bool()>& work) = 0;
  // Tells the person, through the tray's notifications, what became of printed requests.
  virtual void TellPrintedRequest(const std::string& title, const std::string& text) = 0;
};

class TTrayFormPresenter {
 public:
  // `printServer` may be null (no printing subsystem).
  TTrayFormPresenter(ITrayFormSite& site, TRef<IPrintTargetServer> printServer);
  ~TTrayFormPresenter();
  TTrayFormPresenter(const TTrayFormPresenter&) = delete;
  TTrayFormPresenter& operator=(const TTrayFormPresenter&) = delete;

  // The form's creation: the clipboard's document at start is ignored, the print server's events
  // are set, the shortcut discovery starts and the capture-log settings are read.
  void FormCreate();
  // The form's destruction: the print server stops, the hot key goes, the position is saved.
  void FormDestroy();
  // The timer's tick (the view stops the timer around it).
  void Tick();
  void InitialiseHalyard();

  // "&Send Report" (double click, Enter, Ctrl+S): the clipboard's letter goes to the main window
  // and is not offered again until the clipboard holds another.
  void Send();
  // "Ignore this letter" (Esc, right click): the clipboard's text is not offered again.
  void Ignore();
  // Closing the form: true when it may close; otherwise the main window closes, the text is
  // ignored and the logo hides.
  bool FormClose();
  // The key handler: Esc ignores, Enter sends, F1 resets the search string. True when the key
  // was used (Esc and Enter).
  enum class TTrayKey { tkEscape, tkEnter, tkF1, tkOther };
  bool KeyDown(TTrayKey key);
  void ResetSearchString();
  // The global hot key arrived.
  void HotKey();
  void LaunchFromPDF(const std::string& fileName);
  // Starts a new copy and ends this one (the caller has asked about open records); false, with
  // this copy left running, when the new one could not be started.
  bool AppRestart();
  // Re-reads the capture-log settings (also when the global store changes).
  void ReadCaptureLogSettings();

  // On the main thread: fixes the order's facilities, sends it and checks the reply when the
  // main window is logged into the local server; false otherwise or when it fails (logged). The
  // person is told either way, with the order's patient and tests.
  bool SendCapturedPrintedOrderMessage(THL7ComboBase& order);
  // A recognised request that gave no order (on the receiver's thread): the person is told why.
  void CapturedOrderNotTaken(const std::string& reason);
  // The jobs the capture printer passed on as they came are told, once each.
  void TellForwardedJobs();

  // The print server's logging events (on its thread).
  void LogReceivedSpoolStream(TStream& source);
  void LogProducedPDF(TStream& source);

  bool Initialized() const { return FInitialized; }
  bool Extracting() const { return FExtracting; }
  // The main window's hide handler clears it.
  void SetExtracting(bool value) { FExtracting = value; }
  const std::string& SearchString() const { return FSearchString; }
  void SetSearchString(const std::string& value);
  const std::string& IgnoreHash() const { return FIgnoreHash; }
  bool SkipBigM() const { return FSkipBigM; }

 private:
  void CheckDataRepositoryUpdate();
  void SetTrayIcon();
  bool ClipboardOffered(const TClipboardSnapshot& snapshot) const;
  // Writes the stream to LOG/<time><extension> in the data folder after `header`.
  void LogStreamToFile(TStream& source, const std::string& extension,
                       const std::vector<std::uint8_t>& header);

  ITrayFormSite& FSite;
  TRef<IPrintTargetServer> FPrintServer;
  bool FExtracting = false;
  bool FInitialized = false;
  bool FShowError = true;
  bool FSkipBigM = false;
  // The person has been told that the hot key cannot be had.
  bool FHotKeyUnavailableTold = false;
  bool FTrayIconSet = false;
  // Read by the print receiver's thread, changed when the global store changes.
  std::atomic<bool> FLogOrderCapturePDF{false};
  std::atomic<bool> FLogSpoolFile{false};
  std::string FIgnoreHash;
  std::string FSearchString;
  TDateTime FLastDataRepositoryUpdate = 0;
};

}  // namespace halyard
