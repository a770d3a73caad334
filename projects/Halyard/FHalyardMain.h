// The main window: patient fields, "Referral to", the document editor with the pasted-RTF banner,
// the "Advanced" pane, the "&Utility" menu, the notification-area icon and its menu, and the
// status bar. Closing hides it. Behaviour is THalyardMainPresenter's; this binds the widgets.
#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Halyard/FHalyardMainPresenter.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/send/ComposedDocument.h"
#include "shell_ui/DocumentComposition.h"
#include "shell_ui/ReferralSend.h"
#include "shell_ui/frmLogo.h"

class QAction;
class QCheckBox;
class QFocusEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTextEdit;
class QWidget;

namespace halyard {

class IPKIKeys;
class INotificationManager;
class TEditXCN;
class THL7DateEdit;
class TUpgradeManager;
class TXCNEditButton;
class THL7EditingModel;
class TRzErrorHandler;
class TQtFormGeometry;
class TStatusClient;

// The help page the editor shows for "Help" (a click in the editor goes back to the document).
inline constexpr const char* kHalyardHelpHTML =
    "<h2>Sending a referral with Halyard</h2>"
    "<ol><li>Copy the letter in your word processor, or choose <i>Create new message</i>.</li>"
    "<li>Check the patient's surname, given name and date of birth.</li>"
    "<li>Choose the provider in <i>Referral to</i>; under <i>Advanced</i> set the report "
    "title and the copies.</li>"
    "<li>Press <i>Send Referral</i>, check the preview and confirm it.</li></ol>"
    "<p>The letter is signed with your PKI token, enciphered for the practice's server and "
    "sent in the background. Click here to return to your document.</p>";

// What the main window asks of the tray form and the program.
struct TMainWindowHost {
  // The tray form's extracting flag is cleared when the window hides.
  std::function<void()> ClearExtracting;
  std::function<void()> ResetSearchString;
  // Starts a new copy and ends this one; false when the new copy could not be started.
  std::function<bool()> Restart;
  // The configuration editor was closed: the tray form takes the capture search string again.
  std::function<void()> ConfigurationEdited;
  // The desktop notifications; the process's manager on the session bus when empty.
  std::function<TRef<INotificationManager>()> Notifications;
  // Whether the desktop has a notification area (a tray host).
  bool TrayAvailable = true;
  // The program's window schedules upgrade checks; a window made by a test checks only on request.
  bool ScheduleUpgrades = false;
  // The provider of a number on the practice's staff server, null when it has none; the
  // provider cache's look-up (the server's staff records) when empty.
  std::function<TRef<IHL7XCN>(const std::string& number)> ProviderByNumber;
};

class TfrmHalyard : public QMainWindow,
                    public ITrayMainWindow,
                    public IServerChoiceSite,
                    public IReferralSendSite {
  Q_OBJECT
 public:
  explicit TfrmHalyard(TMainWindowHost host, QWidget* parent = nullptr);
  ~TfrmHalyard() override;

  THalyardMainPresenter& Presenter() { return FPresenter; }
  // The upgrade manager ("Check for &Upgrade" and the scheduled checks), made on first use.
  TUpgradeManager& UpgradeManager();
  // The key ring of this machine's tokens (the window's PKI component), made on first use.
  IPKIKeys& PKI();
  QAction* ActionByName(const std::string& name) const;

  // ITrayMainWindow
  void Capture() override;
  void ShowWindow(bool stayOnTop) override;
  void SetupForPDFMessage(const std::string& fileName) override;
  void CloseWindow() override;
  bool EnableTrayIcon() override;
  // The captured-order road: the server chosen without the provider log-in; a failure is
  // logged and answers false.
  bool EnsureLoggedIntoLocalTolvaneServer() override;

  // IServerChoiceSite: the work runs on a thread of its own while the event loop goes on without
  // user input; the selection list is the framework's.
  void RunInBackground(const std::function<void()>& work) override;
  int SelectServer(const std::vector<std::string>& lines, const std::string& caption) override;
  void CaptionChanged(const std::string& caption) override;
  void ServerConnected(const TRef<IHL7Connect>& connection) override;

  // A new message from the clipboard: RTF read into the editor with editing restricted (RTF the
  // layer refuses as its plain text), else the plain text, editable.
  void StartMessageFromClipboard();
  void SetEditingBlocked(bool blocked);
  // The document to send: the stored original while editing is restricted, else the editor's.
  std::string DocumentRTF() const;
  // Empties the editor and the patient and order fields.
  void ClearControls() override;
  // The send road ("Send Referral") and its outcome.
  TReferralSend& Send() { return *FSend; }
  // The dialogs of the send road and of the document composition; tests answer them instead of
  // a user (the modal box when none is set).
  using TDialogAnswerer = std::function<bool(TSendDialogKind kind, const std::string& text,
                                             TSendDialogButtons buttons)>;
  void SetDialogAnswerer(TDialogAnswerer answerer) { FDialogAnswerer = std::move(answerer); }
  // The preview before sending; the message preview dialog when none is set.
  void SetPreviewAnswerer(std::function<bool(const std::string& batch)> answerer) {
    FPreviewAnswerer = std::move(answerer);
  }
  // The "Referral to" provider (an XCN in ER7 text, "ID^Family^Given").
  void SetReferTo(const std::string& xcnText);
  // The PDF attached to the message; empty while the document is text.
  const TAttachedPDF& AttachedPDF() const { return FPDF; }
  bool AutoSendOfferedAlready() const { return FAutoSend.OfferedAlready(); }
  // The editing model of the document being composed; null before the document is made.
  THL7EditingModel* HL7Model();

  // IReferralSendSite
  void SetupEnvironment() override;
  TRef<IComposedDocument> ComposeDocument() override;
  std::string DocumentPlainText() override;
  bool PDFSending() override { return FPDFSending; }
  bool EnsureLoggedIntoLocalTolvaneServer(bool requireUserSelection) override;
  bool ServerSelected() override { return FPresenter.ServerChosen(); }
  TRef<IHL7XCN> LoggedInUser() override { return FPresenter.LoggedInUser(); }
  void SetupToken() override { FPresenter.SetupToken(); }
  bool RemoteSigningActive() override { return FPresenter.UseRemotePKIService(); }
  std::string SignMessageRemotely(THL7ComboBase& combo) override {
    return FPresenter.SignMessageRemotely(combo);
  }
  bool Dialog(TSendDialogKind kind, const std::string& text,
              TSendDialogButtons buttons) override;
  bool CanProceed(const std::vector<std::string>& errors) override;
  bool Preview(const std::string& batch) override;
  void Repaint() override;
  void SendingChanged(bool sending) override;
  void BackupUserDocument() override;
  void ShowSendingPage() override;
  void ShowSuccessPage() override;
  void RestoreUserDocument() override;
  void StartCloseTimer() override;
  void ShowWindowForOutcome() override;
  std::string ServerAddress() override;
  std::string NoServerCause() override { return FPresenter.ServerChoice().NoServerCause(); }
  void EndPDFMessage() override;

  // The configuration editor, then the tray form's search string from the settings.
  void EditConfiguration();
  // The configuration editor with one page only (its frame class).
  void EditConfigurationPage(const std::string& frameClass);
  // A start with no messaging server to find (no static server, no discovery key) says so once
  // in a notification whose click opens the page where servers are named.
  void NotifyWhenNoServerConfigured();
  // The delivery report's address through the desktop's opener; when it cannot start or finds
  // no browser, an error box says so and shows the address.
  void OpenDeliveryReport(const std::string& address);
  // Shows the status bar's state again (the status client's events call it).
  void RefreshStatusBar();
  void RefreshActions();
  // Opens the tray icon's menu at `where` and returns it. While a modal window (the health
  // record's editor) is up, a copy of the menu opens over that window (the window's own menu
  // would be blocked), so that showing the program and shutting it down stay in reach; the copy
  // goes when it closes.
  QMenu* PopupTrayMenu(const QPoint& where);
  // Whether ending the program may go on: each open health-record editor (and archetyped form)
  // with changes the person made asks first (TfrmEHREdit::ConfirmLosingOpenChanges); false when
  // one of them is kept. The one gate of every road that ends the program: Shutdown, Restart,
  // the upgrade's restart and changeover, another start asking this copy to stop.
  bool ConfirmShutdown();
  // ConfirmShutdown for another process's request (a second start, -killrunning, -uninstall): a
  // question left unanswered for `questionMs` is answered No.
  bool ConfirmShutdownWithin(int questionMs);
  // An open record has changes that ending the program would lose.
  static bool RecordHasChanges();
  // Whether the upgrade's changeover may go ahead now: no referral is being sent and no record
  // holds changes (read again at most once a second, as below).
  bool ReadyForChangeover();
  // Restart Halyard through ConfirmShutdown. Put off by a kept record, it is offered again when a record
  // closes with nothing left to lose. `fromUpgrade`: the upgrade's restart pending, which comes
  // every minute and asks nothing while a put-off restart waits. True when the program is on its
  // way out; false when it goes on (put off, or the new copy did not start: the person was told,
  // and a record asks again as it did before).
  bool Restart(bool fromUpgrade);

  QLineEdit* edSurname = nullptr;
  QLineEdit* edGivenname = nullptr;
  THL7DateEdit* edDOB = nullptr;
  TEditXCN* edReferTo = nullptr;
  TXCNEditButton* XCNEditButton1 = nullptr;
  QCheckBox* cbxAdvanced = nullptr;
  QCheckBox* cbxRequestAccept = nullptr;
  QTextEdit* WPRichText1 = nullptr;
  QWidget* pnlBlockEditing = nullptr;
  QPushButton* btnEnableEditing = nullptr;
  QWidget* pnlAdvanced = nullptr;
  QComboBox* UniversalServiceID = nullptr;
  QListWidget* FraXCNList1 = nullptr;
  QLabel* RzGlyphStatus = nullptr;
  QLabel* GlSecurity = nullptr;
  QLabel* gsActive = nullptr;
  QLabel* OtherStatusPane = nullptr;
  QMenu* trayMenu = nullptr;
  QSystemTrayIcon* Tray = nullptr;
  // Keeps the icon's window usable while a modal window is up.
  QObject* FTrayIconOverModal = nullptr;
  QTimer SocketTimer;
  // Hides the window after a successful send.
  QTimer tmClose;
  TRzErrorHandler* ErrorHandler = nullptr;

 signals:
  // The window's own capture message, handled after the events already queued.
  void captureRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A click on the background-task pane opens the process status window.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void MakeActions();
  void FillMenu(QMenu* menu, const std::vector<TMenuEntry>& entries);
  TMainWindowState State() const;
  void Execute(const std::string& action);
  // Execute at an event handler's edge.
  void RunAction(const std::string& action);

  // The token and provider actions; what they raise is the application's to show.
  void ChangePassword();
  void LoadSiteCertificate();
  void CreateOrder();
  void ProviderEntry(const std::string& action);
  void AddProviderEntry(const std::string& commonName);
  void ProviderLookup();
  // The document being composed, held in an editing model; made when first asked for and again
  // after the window is cleared, with the server's connection and the patient finder's state.
  IComposedDocument& Document();
  // The chosen server's connection and the patient finder's state into the document's model.
  void ApplyServerToModel();
  // "Create new message (PDF)": the file chosen, its checks, then the PDF message.
  void ChoosePDFMessage();
  // The checks of a PDF to attach with their dialogs; true when it is attached.
  bool AttachPDF(const std::string& path);
  // A new message (blank, from the clipboard, a PDF) starts with empty fields and a status line
  // that no longer tells the last message's outcome.
  void StartNewMessage();
  // The "Referral to" handler: the actions follow the provider. The automatic send runs only for
  // an addressee given with the letter (SetReferTo) once the document is complete; a provider
  // the user chooses, types or looks up is sent with "Send Referral", never by itself.
  void ReferToChanged();
  // Leaving "Referral to": typed text that names a provider in HL7 form becomes the provider, and
  // a provider number typed alone is looked up on the staff server and becomes its provider; a
  // number the server does not know is said when `sayUnknown` (a send's checks say it instead).
  // Neither starts a send.
  void ReferToLeft(bool sayUnknown);
  TRef<IHL7XCN> ProviderByNumber(const std::string& number);
  // Whether a focus change away from "Referral to" leaves the field: a pop-up menu or another
  // window taking the keyboard leaves the cursor where it is, and focus that goes to the send
  // action's own button is the send itself, not a reason for an automatic one.
  bool FocusOutLeavesReferTo(const QFocusEvent& event) const;
  bool FocusGoesToSend() const;
  // "Send Referral": typed provider text becomes the provider first, then one send; while it is
  // under way (until its outcome) the automatic send does nothing.
  void SendReferral();
  // "View Delivery Report": the chosen server's statistics page in the browser.
  void ViewDeliveryReport();
  // "Check for Upgrade": the upgrade service's check, or word that none is installed.
  void CheckForUpgrade();
  // "Help": the help page in the editor until the next click in it.
  void ShowHelp();
  void HideHelp();

  TMainWindowHost FHost;
  THalyardMainPresenter FPresenter;
  TRef<IPKIKeys> FPKI;
  std::map<std::string, QAction*> FActions;
  std::unique_ptr<TStatusClient> FStatusClient;
  // The window as the settings keep its place (section "frmHalyard-<screen>"): restored when it
  // is made, saved when it goes, so that it comes back after a restart where it was left.
  std::unique_ptr<TQtFormGeometry> FGeometry;
  std::string FOriginalRTF;
  bool FSendingReferral = false;
  // A restart waits for the record that kept it to close; its watch on the windows' hiding.
  bool FRestartPutOff = false;
  // The changeover's last look at the records: when, and what it found.
  std::chrono::steady_clock::time_point FRecordsCheckedAt{};
  bool FRecordsHadChanges = false;
  QObject* FRecordCloseWatch = nullptr;
  std::unique_ptr<TReferralSend> FSend;
  std::unique_ptr<TUpgradeManager> FUpgradeManager;
  TDialogAnswerer FDialogAnswerer;
  std::function<bool(const std::string&)> FPreviewAnswerer;
  TAutoSendGate FAutoSend;
  TAttachedPDF FPDF;
  bool FPDFSending = false;
  TRef<IComposedDocument> FDocument;
  TRef<IHL7Connect> FModelConnection;
  bool FPatientFinderEnabled = false;
  bool FInsideReferToChanged = false;
  // While an addressee given with the letter is set: its change may start the automatic send.
  bool FReferToGiven = false;
  // From the start of a send action until it returns (its checks, dialogs and preview).
  bool FSendActionRunning = false;
  // The user's document while the editor shows the sending page: its rich text and whether
  // editing was restricted.
  std::string FUserHTML;
  bool FUserHTMLKept = false;
  bool FUserEditingBlocked = false;
  bool FShowingHelp = false;
  // Where the window was when it was last hidden; it comes back there.
  QByteArray FHiddenGeometry;
  std::string FHelpKeptHTML;
  bool FHelpKeptReadOnly = false;
};

}  // namespace halyard
