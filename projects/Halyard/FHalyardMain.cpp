// The main window's widgets over its presenter.
#include "Halyard/FHalyardMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>

#include "Halyard/HalyardDesktopEntries.h"
#include "Halyard/HalyardDesktopShortcuts.h"
#include "Halyard/HalyardEnvironment.h"
#include "Halyard/HalyardServerDiscovery.h"
#include "Ldap/hicLdapUtils.h"
#include "PKI/IPKIKeys.h"
#include "PKI/PKIComponent.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIObjects.h"
#include "PKI_ui/LoadPKISitefrm.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/HeartbeatConfig.h"
#include "config_ui/ClientConfigFrames.h"
#include "controls_ui/HL7DateEdit.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebPopupIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/orders/FAusPathSelect.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "ebobj/ebFrameUtil.h"
#include "ebobj/ebTransportServices.h"
#include "editing/HL7EditingModel.h"
#include "editing/ModelComposedDocument.h"
#include "history_ui/editor/FArchetypedEditor.h"
#include "history_ui/editor/FEHREdit.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/caches/TypedProvider.h"
#include "hl7client/lookups/HL7Finders.h"
#include "html_ui/MessagePreview.h"
#include "platform/InstallServices.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "platform/ebWinExec.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "shell_ui/AboutBoxes.h"
#include "shell_ui/ClipboardWatcher.h"
#include "shell_ui/FAppStatus.h"
#include "shell_ui/FHL7Monitor.h"
#include "shell_ui/TokenSetup.h"
#include "shell_ui/TrayFormPresenter.h"
#include "shell_ui/UNotifications.h"
#include "shell_ui/UUserMessageThread.h"
#include "snmp/ebInetMib1.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "ui/ebApplication.h"
#include "ui/ebStatusClient.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/FormGeometry.h"
#include "upgrade_ui/UpgradeManager.h"
#include "upgrade_ui/frmAutoUpgrade.h"

namespace halyard {
namespace {

QString MainText(const std::string& text) { return QString::fromStdString(text); }

// Empties the editor and puts its formats back to the plain ones: a letter taken after a page
// of headings (help, sending, sent) would otherwise take the headings' format, and be sent so.
void ResetEditor(QTextEdit& editor) {
  editor.clear();
  QTextCursor cursor(editor.document());
  cursor.setBlockFormat(QTextBlockFormat());
  cursor.setBlockCharFormat(QTextCharFormat());
  cursor.setCharFormat(QTextCharFormat());
  editor.setCurrentCharFormat(QTextCharFormat());
}

// Sets a flag for a scope and puts back the value it had.
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : FFlag(flag), FKept(flag) { flag = value; }
  ~TFlagScope() { FFlag = FKept; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FKept;
};

void LogNotServedYet(const std::string& action) {
  if (TRef<IebLog> log = Framework()->Log())
    log->SendString(llInfo, "TfrmHalyard", "not served yet: %s", {action});
}

// The glyph images of the status panes: 0 busy, 1 idle, 2 error, 3 open, 4 secured.
QColor StatusColour(int index) {
  static const QColor kColours[] = {QColor(230, 160, 20), QColor(60, 150, 60),
                                    QColor(200, 40, 40), QColor(140, 140, 140),
                                    QColor(40, 110, 200)};
  return kColours[std::clamp(index, 0, 4)];
}

// The pane's glyph as a coloured disc before its caption.
QString PaneText(const TGlyphPane& pane) {
  return QStringLiteral("<span style=\"color:%1\">\u25CF</span> %2")
      .arg(StatusColour(pane.ImageIndex).name(), MainText(pane.Caption).toHtmlEscaped());
}

QPixmap ActivityGlyph() {
  QPixmap image(14, 14);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(StatusColour(0));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(1, 1, 12, 12);
  return image;
}

}  // namespace

TfrmHalyard::TfrmHalyard(TMainWindowHost host, QWidget* parent)
    : QMainWindow(parent),
      FHost(std::move(host)),
      FPresenter(ExecutablePath(), GetProgramFilesFolder()) {
  setWindowTitle(QString::fromLatin1(kMainWindowTitle));
  FPresenter.AttachServerChoiceSite(*this);
  FPresenter.ServerChoice().RegisterDefaultConnectionFactory();
  FPresenter.AttachKeyRing([this] { return &PKI(); });
  FSend = std::make_unique<TReferralSend>(*this);
  ErrorHandler = new TRzErrorHandler(this);
  ErrorHandler->SetCaption(QStringLiteral("Validation Errors"));
  ErrorHandler->SetOKCaption(QStringLiteral("OK"));
  ErrorHandler->SetCancelCaption(QStringLiteral("Cancel"));
  ErrorHandler->SetProceedCaption(QStringLiteral("Proceed"));
  tmClose.setSingleShot(true);
  tmClose.setInterval(2000);
  connect(&tmClose, &QTimer::timeout, this, [this] {
    WPRichText1->clear();
    hide();
  });
  setMinimumSize(640, 400);
  resize(820, 640);
  setObjectName(QString::fromLatin1(kMainWindowFormName));
  FGeometry = std::make_unique<TQtFormGeometry>(*this, kMainWindowFormName);
  try {
    if (const TRef<IFramework> framework = Framework())
      if (TRef<IebSettings> settings = framework->Settings()) settings->RestoreForm(*FGeometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // No settings: the window opens where the window system places it.
  }
  MakeActions();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* fields = new QFormLayout;
  edSurname = new QLineEdit(central);
  edSurname->setToolTip(QStringLiteral("Patients Family Name"));
  fields->addRow(QStringLiteral("Surname"), edSurname);
  edGivenname = new QLineEdit(central);
  edGivenname->setToolTip(QStringLiteral("Patients Given Name"));
  fields->addRow(QStringLiteral("Given Name"), edGivenname);
  // Typed as a person writes a date ("01/01/1970"), read by the date-entry grammar; blank until
  // one is entered.
  edDOB = new THL7DateEdit(central);
  edDOB->setToolTip(QStringLiteral("Patients Date of Birth"));
  fields->addRow(QStringLiteral("Date of Birth"), edDOB);
  auto* referRow = new QHBoxLayout;
  edReferTo = new TEditXCN(central);
  edReferTo->setToolTip(QStringLiteral("Send Referral to this Provider (F2 to Lookup)"));
  edReferTo->SetUseCentralStaffServer(true);
  edReferTo->SetOnXCNChanged([this](QObject*) { ReferToChanged(); });
  edReferTo->installEventFilter(this);
  referRow->addWidget(edReferTo, 1);
  XCNEditButton1 = new TXCNEditButton(central);
  XCNEditButton1->setToolTip(QStringLiteral("Address this referral"));
  XCNEditButton1->SetHL7XCNEdit(edReferTo);
  referRow->addWidget(XCNEditButton1);
  fields->addRow(QStringLiteral("Referral to:"), referRow);
  layout->addLayout(fields);
  auto* switches = new QHBoxLayout;
  cbxAdvanced = new QCheckBox(QStringLiteral("Advanced"), central);
  cbxRequestAccept = new QCheckBox(QStringLiteral("Request Acceptance of This Referral"), central);
  switches->addWidget(cbxAdvanced);
  switches->addWidget(cbxRequestAccept);
  switches->addStretch(1);
  layout->addLayout(switches);

  pnlBlockEditing = new QWidget(central);
  pnlBlockEditing->setAutoFillBackground(true);
  QPalette bannerPalette = pnlBlockEditing->palette();
  bannerPalette.setColor(QPalette::Window, QColor(255, 244, 200));
  pnlBlockEditing->setPalette(bannerPalette);
  auto* banner = new QHBoxLayout(pnlBlockEditing);
  auto* bannerText = NewPlainLabel(QString::fromLatin1(kEditingBlockedText), pnlBlockEditing);
  bannerText->setWordWrap(true);
  banner->addWidget(bannerText, 1);
  btnEnableEditing = new QPushButton(QString::fromLatin1(kEnableEditingCaption), pnlBlockEditing);
  banner->addWidget(btnEnableEditing);
  connect(btnEnableEditing, &QPushButton::clicked, this, [this] { SetEditingBlocked(false); });
  pnlBlockEditing->hide();
  layout->addWidget(pnlBlockEditing);

  auto* splitter = new QSplitter(Qt::Horizontal, central);
  WPRichText1 = new QTextEdit(splitter);
  // A letter taken from the clipboard may name pictures in files or on the network: none is read.
  WPRichText1->setDocument(new TEmbeddedOnlyTextDocument(WPRichText1));
  WPRichText1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pnlAdvanced = new QWidget(splitter);
  auto* advanced = new QFormLayout(pnlAdvanced);
  UniversalServiceID = new QComboBox(pnlAdvanced);
  UniversalServiceID->addItem(QStringLiteral("Patient Summary"), QStringLiteral("60591-5^LN"));
  advanced->addRow(QStringLiteral("Report T&itle"), UniversalServiceID);
  FraXCNList1 = new QListWidget(pnlAdvanced);
  advanced->addRow(QStringLiteral("C&opies to:"), FraXCNList1);
  pnlAdvanced->hide();
  connect(cbxAdvanced, &QCheckBox::toggled, pnlAdvanced, &QWidget::setVisible);
  // A click in the editor while the help page shows puts the user's document back.
  WPRichText1->viewport()->installEventFilter(this);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);
  setCentralWidget(central);

  auto* toolbar = addToolBar(QStringLiteral("Send"));
  toolbar->setMovable(false);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar->addAction(ActionByName("ActSend"));
  toolbar->addAction(ActionByName("actExit"));
  toolbar->addAction(ActionByName("actLogout"));
  // The bar's buttons are in the keyboard's reach, in reading order before the patient's fields
  // (Shift+Tab from the surname reaches them, and the chain goes round to them after the letter).
  QWidget* before = edSurname->previousInFocusChain();
  for (const char* name : {"ActSend", "actExit", "actLogout"}) {
    QWidget* button = toolbar->widgetForAction(ActionByName(name));
    if (!button) continue;
    button->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(before, button);
    before = button;
  }

  QMenu* utility = menuBar()->addMenu(QStringLiteral("&Utility"));
  FillMenu(utility, UtilityMenu());
  trayMenu = new QMenu(this);
  FillMenu(trayMenu, TrayMenu());
  connect(trayMenu, &QMenu::aboutToShow, this, &TfrmHalyard::RefreshActions);
  connect(utility, &QMenu::aboutToShow, this, &TfrmHalyard::RefreshActions);
  if (!FHost.TrayAvailable) {
    // Without a notification area the icon's menu joins the menu bar.
    QMenu* trayItems = menuBar()->addMenu(QStringLiteral("&Halyard"));
    FillMenu(trayItems, TrayMenu());
    connect(trayItems, &QMenu::aboutToShow, this, &TfrmHalyard::RefreshActions);
  }

  RzGlyphStatus = new QLabel(this);
  RzGlyphStatus->setToolTip(QStringLiteral("Background Processes"));
  RzGlyphStatus->installEventFilter(this);
  GlSecurity = new QLabel(this);
  GlSecurity->setToolTip(
      QStringLiteral("Security Mode - Double click to change Token Passphrase"));
  GlSecurity->installEventFilter(this);
  gsActive = NewPlainLabel(this);
  gsActive->setFixedWidth(120);
  OtherStatusPane = NewPlainLabel(this);
  statusBar()->addWidget(RzGlyphStatus);
  statusBar()->addWidget(GlSecurity);
  statusBar()->addWidget(gsActive);
  statusBar()->addWidget(OtherStatusPane, 1);
  SocketTimer.setInterval(50);
  connect(&SocketTimer, &QTimer::timeout, this, [this] {
    FPresenter.AnimateActivity(gsActive->width());
    RefreshStatusBar();
  });

  FStatusClient = std::make_unique<TStatusClient>();
  FStatusClient->SetOnNewStatusGlyph([this](TObject*, const std::string& text, int target,
                                            int glyph) {
    FPresenter.StatusGlyph(text, target, glyph);
    RefreshStatusBar();
  });
  FStatusClient->SetOnNewStatusText([this](TObject*, const std::string& text, int panel) {
    FPresenter.StatusText(text, panel);
    RefreshStatusBar();
  });
  FStatusClient->SetOnStatusChange(
      [this](TObject*, int type, const std::string& text, int value, TObject*) {
        if (type != THalyardMainPresenter::kSecurityLevelStatusEvent) return;
        std::string server;
        if (TRef<IConnectionManager> manager = GetConnectionManager())
          server = manager->GetDefaultServer();
        if (FPresenter.StatusChange(type, text, value, server))
          if (TRef<IConnectionManager> manager = GetConnectionManager())
            manager->ClearHistory(true);
        setWindowTitle(MainText(FPresenter.Caption()));
      });
  try {
    FStatusClient->SetActive(true);
  } catch (const Exception& e) {
    Framework()->Log()->SendException(e, "TfrmHalyard.FormCreate", false);
  }

  Tray = new QSystemTrayIcon(this);
  Tray->setToolTip(AsPlainText(QString::fromLatin1(kTrayIconHint)));
  Tray->setIcon(QIcon(QPixmap::fromImage(MakeHalyardLogo().scaled(32, 32, Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation))));
  Tray->setContextMenu(trayMenu);
  connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) PopupTrayMenu(QCursor::pos());
  });
  connect(this, &TfrmHalyard::captureRequested, this, &TfrmHalyard::StartMessageFromClipboard,
          Qt::QueuedConnection);
  RefreshStatusBar();
  RefreshActions();
  // Scheduled checks start with the program's window, unless the package manager keeps it.
  if (FHost.ScheduleUpgrades && FPresenter.UpgradeOffered()) UpgradeManager().SetEnabled(true);
}

TfrmHalyard::~TfrmHalyard() {
  if (FStatusClient) FStatusClient->SetActive(false);
  // The place is a convenience; the program ends all the same.
  RunWithoutRaising("TfrmHalyard.SavePlacement", [&] {
    if (const TRef<IFramework> framework = Framework())
      if (TRef<IebSettings> settings = framework->Settings()) {
        settings->SaveForm(*FGeometry);
        if (TRef<IebStorage> user = framework->UserStorage()) user->UpdateFile();
      }
  });
}

void TfrmHalyard::MakeActions() {
  for (const TMainAction& entry : kMainActions) {
    auto* action = new QAction(QString::fromLatin1(entry.Caption), this);
    action->setStatusTip(QString::fromLatin1(entry.Hint));
    action->setToolTip(AsPlainText(QString::fromLatin1(entry.Hint)));
    const std::string name = entry.Name;
    connect(action, &QAction::triggered, this, [this, name] { RunAction(name); });
    FActions[name] = action;
  }
  ActionByName("actHelp")->setShortcut(QKeySequence(Qt::Key_F1));
}

QAction* TfrmHalyard::ActionByName(const std::string& name) const {
  auto found = FActions.find(name);
  return found == FActions.end() ? nullptr : found->second;
}

void TfrmHalyard::FillMenu(QMenu* menu, const std::vector<TMenuEntry>& entries) {
  for (const TMenuEntry& entry : entries) {
    if (entry.Name == "-") {
      menu->addSeparator();
    } else if (!entry.Name.empty() && entry.Name[0] == '#') {
      const QString caption = MainText(entry.Name.substr(1));
      if (entry.Children.empty())
        menu->addAction(caption);  // "Provider Delivery &Status": nothing behind it.
      else
        FillMenu(menu->addMenu(caption), entry.Children);
    } else if (QAction* action = ActionByName(entry.Name)) {
      menu->addAction(action);
    }
  }
}

TMainWindowState TfrmHalyard::State() const {
  TMainWindowState state;
  state.Sending = FSendingReferral;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  state.ClipboardHasDocument = data && (data->hasText() || data->hasFormat("text/rtf") ||
                                        data->hasFormat("text/richtext") ||
                                        data->hasFormat("application/rtf"));
  state.DeveloperMode = IsDeveloperMode();
  state.ServerChosen = FPresenter.ServerChosen();
  // The component's count is cached for a second and never waits for the PKI lock here.
  state.HasToken = FPKI && FPKI->TokenCount() > 0;
  state.UpgradeDownloading = FUpgradeManager && FUpgradeManager->UpdateDownloadingInProgress();
  return state;
}

IPKIKeys& TfrmHalyard::PKI() {
  if (!FPKI) FPKI = MakeRef<TPKI>();
  return *FPKI;
}

void TfrmHalyard::RefreshActions() {
  PKI();  // the token actions' rules read its tokens
  const TMainWindowState state = State();
  for (const auto& [name, action] : FActions) {
    action->setEnabled(FPresenter.Enabled(name, state));
    action->setVisible(FPresenter.Visible(name, state));
  }
  ActionByName("actCapture")->setText(MainText(FPresenter.CaptureCaption(state)));
  ActionByName("actExplorerContextMenu")
      ->setText(QString::fromLatin1(ExplorerContextMenuInstalled() ? kRemoveFileManagerVerbCaption
                                                                   : kAddFileManagerVerbCaption));
}

void TfrmHalyard::RefreshStatusBar() {
  RzGlyphStatus->setText(PaneText(FPresenter.BackgroundPane()));
  GlSecurity->setText(PaneText(FPresenter.SecurityPane()));
  OtherStatusPane->setText(MainText(FPresenter.MarqueeText()));
  if (FPresenter.Animating()) {
    if (!SocketTimer.isActive()) SocketTimer.start();
    gsActive->setIndent(FPresenter.ActivityOffset());
    gsActive->setPixmap(ActivityGlyph());
  } else {
    SocketTimer.stop();
    gsActive->clear();
  }
}

void TfrmHalyard::RunAction(const std::string& action) {
  // Nothing may leave an event handler: a cancelled choice ends the action silently, any other
  // failure is logged and shown, as the application's handler would.
  try {
    Execute(action);
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    Framework()->Log()->SendException(e, "TfrmHalyard." + action, false);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

void TfrmHalyard::Execute(const std::string& action) {
  if (action == "ActSend") {
    SendReferral();
  } else if (action == "actPDFMessage") {
    ChoosePDFMessage();
  } else if (action == "actHelp") {
    ShowHelp();
  } else if (action == "actCapture") {
    Capture();
  } else if (action == "actExit") {
    ClearControls();
    hide();
  } else if (action == "actAbout") {
    ShowQDAboutBox(this);
  } else if (action == "actResetSearchString") {
    if (FHost.ResetSearchString) FHost.ResetSearchString();
  } else if (action == "actRestartHalyard") {
    Restart(false);
  } else if (action == "actShutdown") {
    if (!ConfirmShutdown()) return;
    AllowTrayFormClose();
    EndApplication();
  } else if (action == "actHL7Monitor") {
    THL7MonitorComponent::Execute(true);
  } else if (action == "actEditMessagingServers") {
    EditConfigurationPage(kMessagingServersFrameClass);
  } else if (action == "actShowWindow") {
    ShowWindow(false);
    // A modal editor stays in front of the window it blocks.
    if (QWidget* modal = QApplication::activeModalWidget()) BringForward(*modal);
  } else if (action == "actNewMessage") {
    StartNewMessage();
    ShowWindow(false);
  } else if (action == "actLogout") {
    FPresenter.Logout();
    FPatientFinderEnabled = false;
    ApplyServerToModel();
    RefreshActions();
  } else if (action == "actPassword") {
    ChangePassword();
  } else if (action == "actLoadPKICertIntoTolvane") {
    LoadSiteCertificate();
  } else if (action == "actSTFEdit" || action == "actSTFAdd") {
    ProviderEntry(action);
  } else if (action == "actSTFLookup") {
    ProviderLookup();
  } else if (action == "actCreateOrder") {
    CreateOrder();
  } else if (action == "actEditConfig") {
    EditConfiguration();
  } else if (action == "actIgnoreProviders") {
    EditConfigurationPage(kIgnoreProviderIDsFrameClass);
  } else if (action == "actViewDocumentDelivery") {
    ViewDeliveryReport();
  } else if (action == "actExplorerContextMenu") {
    // The verb is the user's own desktop entry: no administrator is needed on this desktop.
    if (ExplorerContextMenuInstalled())
      RemoveExplorerContextMenu();
    else
      AddExplorerContextMenu(ExecutablePath());
  } else if (action == "actCheckUpgrade") {
    CheckForUpgrade();
  } else if (action == "Stop_TransferAction") {
    if (TRef<IConnectionManager> manager = GetConnectionManager()) manager->DisconnectAll();
  } else {
    LogNotServedYet(action);
  }
}

void TfrmHalyard::EditConfiguration() {
  TRef<IEditConfig> editor = Framework()->Config();
  if (!editor) throw EQDException(kNoConfigurationEditor);
  // The page a person setting the program up needs first.
  editor->EditAt(kMessagingServersFrameClass);
  if (FHost.ConfigurationEdited) FHost.ConfigurationEdited();
}

void TfrmHalyard::EditConfigurationPage(const std::string& frameClass) {
  TRef<IEditConfig> editor = Framework()->Config();
  if (!editor) throw EQDException(kNoConfigurationEditor);
  editor->EditSpecific(frameClass);
}

void TfrmHalyard::NotifyWhenNoServerConfigured() {
  if (MessagingServerConfigured()) return;
  if (TRef<IebLog> log = Framework()->Log())
    log->SendString(llError, "TfrmHalyard", kNoMessagingServerText);
  TRef<INotificationManager> notifications =
      FHost.Notifications ? FHost.Notifications() : GetNotificationManager();
  if (!notifications) return;
  QPointer<TfrmHalyard> window(this);
  notifications->Add(kNoMessagingServerNotification, kNoMessagingServerTitle,
                     kNoMessagingServerText, [window] {
                       if (window) window->RunAction("actEditMessagingServers");
                     });
}

void TfrmHalyard::ViewDeliveryReport() {
  if (!FPresenter.ServerChosen()) FPresenter.ChooseTolvaneServer(true);
  const TRef<IServerDiscovery>& server = FPresenter.TolvaneServer();
  if (!server) {
    ShowMessageBox(TMsgDlgType::mtInformation,
                   std::string(kTolvaneNotInstalled) + "\r\n\r\n" + kHelpdeskLine);
    return;
  }
  const std::string address = server->ServerIP();
  if (!IsLocalIPAddress(address) && !IsOnLocalSubnet(address)) {
    ShowMessageBox(TMsgDlgType::mtError, kDeliveryReportsLocalOnly);
    return;
  }
  OpenDeliveryReport(DeliveryReportAddress(*server));
}

void TfrmHalyard::OpenDeliveryReport(const std::string& address) {
  const std::vector<std::string> opener = ShellCommands().Opener;
  if (!IsSafeShellOpenTarget(address) || opener.empty())
    throw EWinExError(std::string(kRefusedShellTarget) + address);
  QStringList arguments;
  for (std::size_t index = 1; index < opener.size(); ++index) arguments << MainText(opener[index]);
  arguments << MainText(address);
  // The opener answers at once when it finds no browser; it is watched, not waited for. It has
  // no parent: a browser it runs in the foreground outlives the window and the program.
  auto* process = new QProcess;
  QPointer<TfrmHalyard> window(this);
  const auto noBrowser = [window, process, address] {
    process->deleteLater();
    if (window)
      ShowMessageBox(TMsgDlgType::mtError, Format(kNoBrowserForDeliveryReport, {address}));
  };
  connect(process, &QProcess::errorOccurred, process, [noBrowser](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) noBrowser();
  });
  connect(process, &QProcess::finished, process,
          [process, noBrowser](int exitCode, QProcess::ExitStatus status) {
            if (exitCode != 0 || status != QProcess::NormalExit)
              noBrowser();
            else
              process->deleteLater();
          });
  process->start(MainText(opener.front()), arguments);
}

void TfrmHalyard::CheckForUpgrade() {
  TUpgradeManager& manager = UpgradeManager();
  manager.SetServerToContact(THL7MessageType::mtORU_W);
  manager.CheckForUpdatesNow(true, true);
}

TUpgradeManager& TfrmHalyard::UpgradeManager() {
  if (FUpgradeManager) return *FUpgradeManager;
  FUpgradeManager = std::make_unique<TUpgradeManager>();
  TUpgradeManager& manager = *FUpgradeManager;
  manager.SetCheckOnlyWhenAlreadyLoggedIn(false);
  manager.SetInitialWaitSecs(60);
  manager.SetLoginNotNeeded(true);
  manager.SetServerToContact(THL7MessageType::mtORU_W);
  manager.SetAppTitle(kMainWindowTitle);
  manager.SetDialogs(UpgradeManagerDialogs(this));
  // The changeover ends this process: through the one gate (a raise cancels it), then the
  // background threads stop.
  manager.SetOnNotifyUpgradeChangeOver([this](TUpgradeManager&) {
    if (!ConfirmShutdown()) throw EAbort("The changeover waits for the record");
    if (TRef<IThreadManager> threads = Framework()->ThreadManager()) threads->TerminateAll();
  });
  manager.SetOnUpgradeRestartPendingEvent([this](TUpgradeManager&) { Restart(true); });
  // Offered again every tenth of a second until no referral is being sent and no record holds
  // changes.
  manager.SetOnIsAppReadyForImmediateChangeover(
      [this](TUpgradeManager&) { return ReadyForChangeover(); });
  return manager;
}

void TfrmHalyard::ChangePassword() {
  ChangePKIPassword(PKI(), [](const std::string& text) {
    ShowMessageBox(TMsgDlgType::mtError, text);
  });
}

void TfrmHalyard::LoadSiteCertificate() {
  TRef<IRemotePKISigner> signer = FPresenter.SiteCertificateSigner();
  if (!signer) {
    ShowMessageBox(TMsgDlgType::mtInformation, kUnableToConnectToTolvane);
    return;
  }
  TfrmLoadPKISite::Execute(signer, TRef<IPKIKeys>(&PKI()), GetPKIConfig());
}

namespace {

// The main window's provider look-up: one record, no Add, the inactive box, the central
// provider server.
void ConfigureMainStaffLookup(THL7StaffLookup& lookup) {
  lookup.MultiSelect = false;
  lookup.ShowAddButton = false;
  lookup.ShowInactiveCheckbox = true;
  lookup.UseCentralStaffServer = true;
}

constexpr int kStaffSearchByName = 0;
constexpr int kStaffSearchByPKIKeyName = 3;

}  // namespace

// The user's own provider record, found by the token's name as a PKI key name and edited through
// the editing model's staff record editor; the request for a new entry comes with that editor.
void TfrmHalyard::ProviderEntry(const std::string& action) {
  std::string commonName;
  TRef<IPKIToken> token;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestoreCursor {
      ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    token = ChooseProviderToken(PKI(), commonName);
  }
  if (!token) return;
  if (action != "actSTFEdit") {
    AddProviderEntry(commonName);
    return;
  }
  THL7StaffLookup lookup;
  ConfigureMainStaffLookup(lookup);
  if (!lookup.Execute(commonName, kStaffSearchByPKIKeyName)) return;
  THL7EditingModel model;
  model.SetSTF(lookup.SelectedSTF());
  if (model.EditUsersSTFRecord())
    ShowMessageBox(TMsgDlgType::mtInformation, "Your Provider entry has been updated.");
}

// The request for a new entry: the token's name split into the provider's name, the name in
// upper case as the PKI key name, sent through the staff record editor.
void TfrmHalyard::AddProviderEntry(const std::string& commonName) {
  std::string surname, firstName, initial, pkiNumber;
  THicLdap::ExtractName(commonName, surname, firstName, initial, pkiNumber);
  THL7EditingModel model;
  TRef<ISTF> stf = model.STF();
  TRef<IHL7XPN> name = stf->GetStaff_Name();
  name->SetFamilyName(UpperCase(surname));
  name->SetGivenName(firstName);
  name->SetMiddleName(initial);
  TRef<IHL7CX> key = MakeRef<TSpecificCX>(TCXType::cxPKIKeyName);
  key->SetIDNumber(UpperCase(commonName));
  stf->setStaff_ID_Code(stf->Staff_ID_Code_count(), key);
  if (model.AddUsersSTFRecord())
    ShowMessageBox(TMsgDlgType::mtInformation,
                   "The request for adding a provider has been sent to Helpdesk!");
}

void TfrmHalyard::ProviderLookup() {
  if (!FPresenter.PrepareServerAndToken(false)) {
    ShowMessageBox(TMsgDlgType::mtError, kSelectServerBeforeLookup);
    return;
  }
  THL7StaffLookup lookup;
  ConfigureMainStaffLookup(lookup);
  lookup.Execute("", kStaffSearchByName);
}

// An order for the logged-in provider on the editing model's server; the order form previews,
// prints and sends it itself, so its text is not needed here.
void TfrmHalyard::CreateOrder() {
  if (!FPresenter.PrepareServerAndToken(true)) {
    ShowMessageBox(TMsgDlgType::mtError, kSelectServerBeforeOrder);
    return;
  }
  std::string orderMessage;
  TfrmAusPathSelect::ConstructOrderHalyard(FPresenter.LoggedInUser(), orderMessage,
                                           FModelConnection);
}

void TfrmHalyard::Capture() {
  emit captureRequested();
}

void TfrmHalyard::StartNewMessage() {
  ClearControls();
  FPresenter.StatusText("", 1);
  RefreshStatusBar();
}

void TfrmHalyard::StartMessageFromClipboard() {
  ShowWindow(false);
  StartNewMessage();
  const TClipboardDocument document =
      ReadClipboardDocument(QGuiApplication::clipboard()->mimeData(), 3072000);
  // A letter taken while the help shows replaces it: a click in the editor keeps the letter.
  FShowingHelp = false;
  FHelpKeptHTML.clear();
  ResetEditor(*WPRichText1);
  if (document.RTF.empty()) {
    WPRichText1->setPlainText(MainText(document.Text));
    SetEditingBlocked(false);
  } else {
    FOriginalRTF = document.RTF;
    try {
      RTFToTextDocument(document.RTF, *WPRichText1->document());
    } catch (const Exception& e) {
      Framework()->Log()->SendException(e, "TfrmHalyard.Capture", false);
      WPRichText1->setPlainText(MainText(document.Text));
    }
    SetEditingBlocked(true);
  }
  if (TRef<IConnectionManager> manager = GetConnectionManager()) manager->ClearHistory(true);
  // A captured letter may already be complete: the "Referral to" handler decides.
  ReferToChanged();
}

void TfrmHalyard::SetEditingBlocked(bool blocked) {
  FPresenter.SetEditingBlocked(blocked);
  pnlBlockEditing->setVisible(blocked);
  WPRichText1->setReadOnly(blocked);
  if (!blocked) FOriginalRTF.clear();
}

std::string TfrmHalyard::DocumentRTF() const {
  if (FPresenter.EditingBlocked()) return FOriginalRTF;
  return TextDocumentToRTF(*WPRichText1->document());
}

void TfrmHalyard::ClearControls() {
  edSurname->clear();
  edGivenname->clear();
  edReferTo->Clear();
  edDOB->clear();
  FraXCNList1->clear();
  ResetEditor(*WPRichText1);
  SetEditingBlocked(false);
  FPDF = {};
  FPDFSending = false;
  FAutoSend.Reset();
  FDocument = nullptr;
  // The last send's outcome page would empty and hide the new document.
  tmClose.stop();
}

void TfrmHalyard::ShowWindow(bool stayOnTop) {
  // A window manager places a window shown again after it was hidden anew, which brought it back
  // away from where it was (a send's outcome, up and to the left): the geometry kept when it was
  // hidden is put back. The stay-on-top state changes on the window as it is, so a person typing
  // into it while a letter is handed in loses no key.
  const bool hidden = !isVisible();
  SetStaysOnTop(*this, stayOnTop);
  if (hidden && !FHiddenGeometry.isEmpty()) {
    restoreGeometry(FHiddenGeometry);
    // The place asked for by the program, as a window manager keeps it: one the person moved
    // the window to is the window manager's own, and a window mapped anew without an asked-for
    // place is placed by the window manager's rule (the middle of the screen).
    if (QWindow* native = windowHandle()) native->setPosition(geometry().topLeft());
  }
  // Minimized by its title bar's button since, it comes back too.
  BringForward(*this);
}

void TfrmHalyard::SetupForPDFMessage(const std::string& fileName) {
  // A second copy's message without a path leaves the window as it is.
  const std::optional<std::string> path = PDFPathFromCopyData(fileName);
  if (!path) return;
  if (AttachPDF(*path)) ShowWindow(false);
}

void TfrmHalyard::ChoosePDFMessage() {
  const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("PDF Document (*.pdf)"));
  if (chosen.isEmpty()) return;
  if (AttachPDF(chosen.toStdString())) ShowWindow(false);
}

bool TfrmHalyard::AttachPDF(const std::string& path) {
  const TPDFFile file =
      ReadPDFForSending(path, FrameworkConfig()->EditingConfig()->GetPDFMaximumSize());
  if (!file.Error.empty()) {
    Dialog(TSendDialogKind::Error, file.Error, TSendDialogButtons::OK);
    return false;
  }
  if (file.Warn &&
      !Dialog(TSendDialogKind::Warning, kPDFLargeWarning, TSendDialogButtons::OKCancel))
    return false;
  cbxRequestAccept->setEnabled(false);
  if (!FPresenter.PrepareServerAndToken(true)) {
    cbxRequestAccept->setEnabled(true);
    return false;
  }
  const std::string surname = edSurname->text().toStdString();
  const std::string given = edGivenname->text().toStdString();
  StartNewMessage();
  FPDF = file.PDF;
  FPDFSending = true;
  WPRichText1->setPlainText(QStringLiteral("PDF document: %1 (%2 KB)")
                                .arg(MainText(FPDF.FileName))
                                .arg(FPDF.Bytes.size() / 1024));
  SetEditingBlocked(true);
  pnlBlockEditing->setVisible(false);
  edSurname->setText(MainText(surname));
  edGivenname->setText(MainText(given));
  ReferToChanged();
  return true;
}

void TfrmHalyard::EndPDFMessage() {
  FPDFSending = false;
  FPDF = {};
  cbxRequestAccept->setEnabled(true);
  SetEditingBlocked(true);
  pnlBlockEditing->setVisible(false);
}

void TfrmHalyard::SetReferTo(const std::string& xcnText) {
  const TFlagScope given(FReferToGiven, true);
  edReferTo->SetXCN(TextToXCN(xcnText));
}

TRef<IHL7XCN> TfrmHalyard::ProviderByNumber(const std::string& number) {
  if (FHost.ProviderByNumber) return FHost.ProviderByNumber(number);
  return StaffProviderByNumber(number);
}

void TfrmHalyard::ReferToLeft(bool sayUnknown) {
  edReferTo->TakeTypedProvider([this](const std::string& number) { return ProviderByNumber(number); },
                               sayUnknown);
}

bool TfrmHalyard::FocusGoesToSend() const {
  const auto* button = qobject_cast<const QToolButton*>(QApplication::focusWidget());
  return button && button->defaultAction() == ActionByName("ActSend");
}

bool TfrmHalyard::FocusOutLeavesReferTo(const QFocusEvent& event) const {
  return event.reason() != Qt::PopupFocusReason && event.reason() != Qt::ActiveWindowFocusReason;
}

void TfrmHalyard::SendReferral() {
  // A send's own dialogs take the keyboard from "Referral to"; nothing they set off may start
  // another send meanwhile.
  if (FSendActionRunning) return;
  const TFlagScope running(FSendActionRunning, true);
  FAutoSend.SendStarted();
  // The cursor may still be in "Referral to": what was typed there is the addressee.
  ReferToLeft(false);
  FSend->ActSendExecute();
}

void TfrmHalyard::ReferToChanged() {
  if (FInsideReferToChanged) return;
  const TFlagScope inside(FInsideReferToChanged, true);
  TAutoSendState state;
  state.ProviderValid = edReferTo->isValidXCN();
  state.Sending = FSendActionRunning || FSend->SendingReferral();
  state.Extracting = false;
  state.NamesAndDOBPresent = !edSurname->text().trimmed().isEmpty() &&
                             !edGivenname->text().trimmed().isEmpty() &&
                             !edDOB->HL7DateTime().empty();
  if (state.ProviderValid && !state.Sending) RefreshActions();
  if (state.ProviderValid && state.NamesAndDOBPresent && FraXCNList1->count() > 0)
    cbxAdvanced->setChecked(true);
  QAction* send = ActionByName("ActSend");
  state.SendEnabled = send && send->isEnabled();
  state.DocumentEmpty = WPRichText1->toPlainText().trimmed().isEmpty();
  state.PDFSending = FPDFSending;
  if (FReferToGiven && FAutoSend.ProviderChanged(state)) RunAction("ActSend");
}

// ---------------------------------------------------------------------------------------------
// The send road's site

void TfrmHalyard::SetupEnvironment() { SetupHalyardEnvironment(); }

IComposedDocument& TfrmHalyard::Document() {
  if (!FDocument) {
    FDocument = CreateComposedDocument();
    ApplyServerToModel();
  }
  return *FDocument;
}

void TfrmHalyard::ApplyServerToModel() {
  THL7EditingModel* model = HL7Model();
  if (!model) return;
  model->SetConnection(FModelConnection);
  model->HL7PatientFinder().SetServerConnection(FModelConnection);
  model->HL7PatientFinder().SetEnabled(FPatientFinderEnabled);
}

THL7EditingModel* TfrmHalyard::HL7Model() {
  return FDocument ? ComposedDocumentModel(*FDocument) : nullptr;
}

TRef<IComposedDocument> TfrmHalyard::ComposeDocument() {
  TRef<IComposedDocument> document(&Document());
  TRef<IPID> pid = document->Patient();
  pid->SetSetID("1");
  TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  name->SetFamilyName(edSurname->text().trimmed().toStdString());
  name->SetGivenName(edGivenname->text().trimmed().toStdString());
  name->SetNameTypeCode("L");
  // Text the grammar cannot read is sent as no date, which the checks refuse by name.
  pid->SetDate_Of_Birth(edDOB->HL7DateTime());
  if (edReferTo->isValidXCN()) {
    document->SetAddressee(TDefaultXCN::CloneXCN(edReferTo->XCN()));
  } else if (const std::string number =
                 TypedProviderNumber(edReferTo->toPlainText().toStdString());
             !number.empty()) {
    // A number the staff server does not know: the send's checks name it.
    TRef<IHL7XCN> unknown = MakeRef<TDefaultXCN>();
    unknown->SetIDNumber(number);
    document->SetAddressee(unknown);
  }
  document->SetTitle(UniversalServiceID->currentText().toStdString());
  const QStringList code = UniversalServiceID->currentData().toString().split(QLatin1Char('^'));
  TRef<IHL7CE> service = document->Order()->GetUniversal_Service_ID();
  if (!code.isEmpty()) service->SetIdentifier(code.value(0).toStdString());
  if (code.size() > 1) service->SetNameOfCodingSystem(code.value(1).toStdString());
  std::vector<TRef<IHL7XCN>> copies;
  for (int row = 0; row < FraXCNList1->count(); ++row)
    if (TRef<IHL7XCN> copy = TextToXCN(FraXCNList1->item(row)->text().toStdString()))
      copies.push_back(copy);
  document->SetCopiesTo(copies);
  if (FPDFSending) {
    document->SetAttachedPDF(FPDF);
  } else {
    const std::string rtf = DocumentRTF();
    document->SetOriginalRTF(rtf);
    document->SetBodyFT(BodyFTFromRTF(rtf, WPRichText1->toPlainText().toStdString()));
  }
  return document;
}

std::string TfrmHalyard::DocumentPlainText() {
  return WPRichText1->toPlainText().toStdString();
}

bool TfrmHalyard::EnsureLoggedIntoLocalTolvaneServer(bool requireUserSelection) {
  return FPresenter.EnsureLoggedIntoLocalTolvaneServer(requireUserSelection);
}

bool TfrmHalyard::Dialog(TSendDialogKind kind, const std::string& text,
                         TSendDialogButtons buttons) {
  if (FDialogAnswerer) return FDialogAnswerer(kind, text, buttons);
  TPlainMessageBox box(this);
  box.setWindowTitle(QString::fromLatin1(kMainWindowTitle));
  box.setText(MainText(text));
  switch (kind) {
    case TSendDialogKind::Information: box.setIcon(QMessageBox::Information); break;
    case TSendDialogKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case TSendDialogKind::Error: box.setIcon(QMessageBox::Critical); break;
    case TSendDialogKind::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  QMessageBox::StandardButton yes = QMessageBox::Ok;
  if (buttons == TSendDialogButtons::OK) {
    box.setStandardButtons(QMessageBox::Ok);
  } else if (buttons == TSendDialogButtons::OKCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
    yes = QMessageBox::Retry;
  }
  return box.exec() == yes;
}

bool TfrmHalyard::CanProceed(const std::vector<std::string>& errors) {
  ErrorHandler->Clear();
  for (const std::string& error : errors) ErrorHandler->Add(error, etValidation);
  return ErrorHandler->CanProceed();
}

bool TfrmHalyard::Preview(const std::string& batch) {
  if (FPreviewAnswerer) return FPreviewAnswerer(batch);
  return TMessagePreviewDialog::Execute(this, batch);
}

void TfrmHalyard::Repaint() { repaint(); }

void TfrmHalyard::SendingChanged(bool sending) {
  FSendingReferral = sending;
  RefreshActions();
}

void TfrmHalyard::BackupUserDocument() {
  FUserHTMLKept = !WPRichText1->document()->isEmpty();
  if (FUserHTMLKept) FUserHTML = WPRichText1->toHtml().toStdString();
  FUserEditingBlocked = FPresenter.EditingBlocked();
}

void TfrmHalyard::ShowSendingPage() {
  WPRichText1->setHtml(QStringLiteral(
      "<div align=\"center\"><h2>Contacting Server...</h2><h2>Sending Referral...</h2></div>"));
  WPRichText1->setReadOnly(true);
  WPRichText1->moveCursor(QTextCursor::Start);
}

void TfrmHalyard::ShowSuccessPage() {
  WPRichText1->setHtml(QStringLiteral(
      "<div align=\"center\"><h2>Message has been sent</h2><h3>Waiting for next report</h3>"
      "</div>"));
  WPRichText1->moveCursor(QTextCursor::Start);
}

void TfrmHalyard::RestoreUserDocument() {
  WPRichText1->clear();
  if (FUserHTMLKept) WPRichText1->setHtml(MainText(FUserHTML));
  // The restricted original stays the document: the editor shows its text again.
  FPresenter.SetEditingBlocked(FUserEditingBlocked);
  pnlBlockEditing->setVisible(FUserEditingBlocked && !FPDFSending);
  WPRichText1->setReadOnly(FUserEditingBlocked);
  FUserHTML.clear();
  FUserHTMLKept = false;
}

void TfrmHalyard::StartCloseTimer() { tmClose.start(); }

void TfrmHalyard::ShowWindowForOutcome() { ShowWindow(false); }

std::string TfrmHalyard::ServerAddress() {
  const TRef<IServerDiscovery>& server = FPresenter.TolvaneServer();
  if (!server) return {};
  return server->ServerIP() + ":" + std::to_string(server->ServerPort());
}

void TfrmHalyard::CloseWindow() { close(); }

QMenu* TfrmHalyard::PopupTrayMenu(const QPoint& where) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == this) {
    trayMenu->popup(where);
    return trayMenu;
  }
  // The same actions, in a menu of the modal window's: the program's own menu, which the window
  // (a record among them) only holds while it is open.
  auto* menu = new QMenu(modal);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  FillMenu(menu, TrayMenu());
  RefreshActions();
  menu->popup(where);
  return menu;
}

bool TfrmHalyard::ConfirmShutdown() {
  return TfrmEHREdit::ConfirmLosingOpenChanges(this) &&
         TfrmArchetypedEditor::ConfirmLosingOpenChanges(this);
}

bool TfrmHalyard::ConfirmShutdownWithin(int questionMs) {
  // Unanswered in time, each question is answered No: the asking start has given up.
  return AskWithin(questionMs, [this] { return ConfirmShutdown(); });
}

bool TfrmHalyard::RecordHasChanges() {
  return TfrmEHREdit::AnyOpenChanges() || TfrmArchetypedEditor::AnyOpenChanges();
}

bool TfrmHalyard::ReadyForChangeover() {
  if (FSendingReferral) return false;
  // The manager asks every tenth of a second, and reading a large record's changes takes about
  // as long (a tenth of a second at 2,000 items): asked that often, it would hold the window.
  // An answer up to a second old is enough: a changeover that goes ahead still passes through
  // ConfirmShutdown, which reads the records afresh.
  const auto now = std::chrono::steady_clock::now();
  if (now - FRecordsCheckedAt >= std::chrono::seconds(1)) {
    FRecordsHadChanges = RecordHasChanges();
    FRecordsCheckedAt = now;
  }
  return !FRecordsHadChanges;
}

namespace {

// Calls `closed` on the next turn of the event loop after a record's window hides (by then it
// has left the open records).
class TRecordCloseWatch : public QObject {
 public:
  TRecordCloseWatch(QObject* owner, std::function<void()> closed)
      : QObject(owner), FClosed(std::move(closed)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        (dynamic_cast<TfrmEHREdit*>(watched) || dynamic_cast<TfrmArchetypedEditor*>(watched)))
      QTimer::singleShot(0, this, [this] { FClosed(); });
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> FClosed;
};

}  // namespace

bool TfrmHalyard::Restart(bool fromUpgrade) {
  if (!FHost.Restart) return false;
  // The upgrade's minute comes again and again: a restart already waiting for the record is not
  // asked about once more.
  if (fromUpgrade && FRestartPutOff && RecordHasChanges()) return false;
  if (!ConfirmShutdown()) {
    FRestartPutOff = true;
    if (!FRecordCloseWatch)
      FRecordCloseWatch = new TRecordCloseWatch(this, [this] {
        if (FRestartPutOff && !RecordHasChanges()) Restart(false);
      });
    return false;
  }
  FRestartPutOff = false;
  delete FRecordCloseWatch;
  FRecordCloseWatch = nullptr;
  // The Yes over a record holds only if the program ends: a restart that did not start told the
  // person so, and the program goes on as though nothing had been asked.
  return FHost.Restart();
}

namespace {

// An icon the notification area shows is a window of the program's own (the desktop embeds it),
// and a modal window, such as the health-record editor, blocks every other window of the program:
// a click on the icon would not reach it, and neither its menu nor Shutdown could be had while
// an editor is open. The icon's window is made the modal window's transient child each time one
// blocks it, which a modal window leaves usable. A question asked over the editor (Shutdown's
// own) blocks it again and takes it; when the question goes, its window goes with it, and the
// editor blocks the icon again with no event to say so: the icon would stay deaf for the rest of
// the editor's life. So the icon follows the modal window left in front (or none) each time the
// one it belongs to hides. Watched application-wide: the toolkit makes the icon's window again
// when the tray restarts.
class TTrayIconOverModal : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked && watched->isWidgetType() &&
        watched->inherits("QSystemTrayIconSys")) {
      QPointer<QWidget> icon = static_cast<QWidget*>(watched);
      QTimer::singleShot(0, this, [this, icon] { FollowModal(icon); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void FollowModal(const QPointer<QWidget>& icon) {
    if (!icon || !icon->windowHandle()) return;
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == icon->windowHandle()) return;
    icon->windowHandle()->setTransientParent(modal);
    QObject::disconnect(FModalHidden);
    if (!modal) return;
    // Once hidden, the window has left the modal windows by the next turn of the event loop.
    FModalHidden = connect(modal, &QWindow::visibleChanged, this, [this, icon](bool shown) {
      if (!shown) QTimer::singleShot(0, this, [this, icon] { FollowModal(icon); });
    });
  }

  QMetaObject::Connection FModalHidden;
};

}  // namespace

bool TfrmHalyard::EnableTrayIcon() {
  if (!FHost.TrayAvailable) return true;
  Tray->show();
  if (!FTrayIconOverModal) {
    FTrayIconOverModal = new TTrayIconOverModal(this);
    qApp->installEventFilter(FTrayIconOverModal);
  }
  return Tray->isVisible();
}

void TfrmHalyard::ShowHelp() {
  if (!FShowingHelp) {
    FHelpKeptHTML = WPRichText1->toHtml().toStdString();
    FHelpKeptReadOnly = WPRichText1->isReadOnly();
  }
  FShowingHelp = true;
  WPRichText1->setHtml(QString::fromLatin1(kHalyardHelpHTML));
  WPRichText1->setReadOnly(true);
  WPRichText1->moveCursor(QTextCursor::Start);
  ShowWindow(false);
}

void TfrmHalyard::HideHelp() {
  if (!FShowingHelp) return;
  FShowingHelp = false;
  WPRichText1->setHtml(MainText(FHelpKeptHTML));
  WPRichText1->setReadOnly(FHelpKeptReadOnly);
  FHelpKeptHTML.clear();
}

bool TfrmHalyard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WPRichText1->viewport() && event->type() == QEvent::MouseButtonPress &&
      FShowingHelp) {
    HideHelp();
    return true;
  }
  if (watched == edReferTo && event->type() == QEvent::FocusOut &&
      FocusOutLeavesReferTo(*static_cast<QFocusEvent*>(event)))
    ReferToLeft(!FocusGoesToSend() && !FSendActionRunning);  // a send's checks say it
  if (watched == RzGlyphStatus && event->type() == QEvent::MouseButtonRelease) {
    TfrmStatus::ShowStatus();
    return true;
  }
  if (watched == GlSecurity && event->type() == QEvent::MouseButtonDblClick) {
    RunAction("actPassword");
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TfrmHalyard::EnsureLoggedIntoLocalTolvaneServer() {
  try {
    return FPresenter.EnsureLoggedIntoLocalTolvaneServer(false);
  } catch (const Exception& e) {
    Framework()->Log()->SendException(e, "TfrmHalyard.EnsureLoggedIntoLocalTolvaneServer", false);
    return false;
  }
}

void TfrmHalyard::RunInBackground(const std::function<void()>& work) {
  if (QThread::currentThread() != thread()) {
    work();
    return;
  }
  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  QApplication::setOverrideCursor(Qt::BusyCursor);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QApplication::restoreOverrideCursor();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

int TfrmHalyard::SelectServer(const std::vector<std::string>& lines, const std::string& caption) {
  TRef<IebPopup> popup = Framework()->Popup();
  if (!popup) return -1;
  TStringList list;
  for (const std::string& line : lines) list.Add(line);
  return popup->SelectFromTStrings(&list, caption, -1);
}

void TfrmHalyard::CaptionChanged(const std::string& caption) { setWindowTitle(MainText(caption)); }

// The editing model and its patient finder take the connection of the server just chosen.
void TfrmHalyard::ServerConnected(const TRef<IHL7Connect>& connection) {
  FModelConnection = connection;
  FPatientFinderEnabled = true;
  ApplyServerToModel();
  // The server's user messages, once for each connection.
  StartUserMessageTask();
  RefreshActions();
}

void TfrmHalyard::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void TfrmHalyard::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (event->spontaneous()) return;
  FHiddenGeometry = saveGeometry();
  // A PDF message stays what it is while the window is away: a hide comes also from the window
  // system (a stay-on-top change makes a new native window), and the file is the letter. It ends
  // with its send's outcome or when the person starts another message.
  if (FHost.ClearExtracting) FHost.ClearExtracting();
}

void TfrmHalyard::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  RefreshActions();
  WPRichText1->viewport()->update();
}

}  // namespace halyard
