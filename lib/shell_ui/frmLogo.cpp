// The tray form's widgets and its site: the Qt clipboard, the settings, the pool and the main
// window behind the presenter's interface.
#include "shell_ui/frmLogo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

#include "collections/ebPxaPool.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/HeartbeatConfig.h"
#include "core/FailureKit.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebObserverPattern.h"
#include "core/ebStorageIntf.h"
#include "ebobj/PrintTargetServer.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/datasets/UDataRepositoryUpdateThread.h"
#include "platform/Paths.h"
#include "shell_ui/ClipboardWatcher.h"
#include "shell_ui/GlobalHotKey.h"
#include "shell_ui/ShapedImageForm.h"
#include "shell_ui/UNotifications.h"
#include "ui/PlainText.h"
#include "ui/ebApplication.h"
#include "ui/placement/FormGeometry.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

// The hot key of the tray form that lives, if any.
QPointer<TGlobalHotKey>& TrayHotKeySlot() {
  static QPointer<TGlobalHotKey> hotKey;
  return hotKey;
}

constexpr int kLogoMargin = 20;
// How long the print receiver waits for the main thread to send a captured order.
constexpr std::chrono::minutes kCapturedOrderWait{2};

bool ReadPrintCaptureFlag(const char* key) {
  TRef<IebStorage> storage = Framework()->GlobalStorage();
  if (!storage) return false;
  TRef<ISync> sync = Framework()->StorageSync();
  if (sync) sync->BeginRead();
  bool value = false;
  try {
    value = storage->ReadBool("ORDER_PRINT_CAPTURE", key, false);
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  return value;
}

std::int64_t ClipboardRTFMaximum() {
  try {
    return FrameworkConfig()->EditingConfig()->GetRTFMaximumSize();
  } catch (const Exception&) {
    return 3072000;
  }
}

}  // namespace

QImage MakeHalyardLogo() {
  QImage logo(240, 96, QImage::Format_RGB32);
  logo.fill(Qt::red);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath badge;
  badge.addRoundedRect(QRectF(2, 2, 236, 92), 18, 18);
  painter.fillPath(badge, QColor(16, 52, 96));
  QPainterPath sail;
  sail.moveTo(26, 78);
  sail.lineTo(56, 16);
  sail.lineTo(62, 78);
  sail.closeSubpath();
  painter.fillPath(sail, QColor(240, 240, 240));
  painter.setPen(Qt::white);
  QFont title = painter.font();
  title.setPixelSize(30);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(76, 12, 160, 40), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Halyard"));
  QFont hint = painter.font();
  hint.setPixelSize(12);
  hint.setBold(false);
  painter.setFont(hint);
  painter.drawText(QRect(76, 52, 160, 36), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Double-click to send this letter, Esc to ignore"));
  return logo;
}

// The presenter's world as this form and the program give it.
class TfrmMain::TSite : public ITrayFormSite {
 public:
  explicit TSite(TfrmMain& form) : FForm(form) {}

  TClipboardSnapshot Clipboard() override { return FForm.FClipboard->Snapshot(); }
  void ShowLogo() override {
    if (!FForm.isVisible()) {
      FForm.show();
      FForm.ShapedImageForm1->Render();
    }
    FForm.raise();
  }
  void HideLogo() override { FForm.hide(); }
  void SetTimerInterval(int milliseconds) override { FForm.tmCapture.setInterval(milliseconds); }
  void ShowError(const std::string& text) override { ShowMessageBox(TMsgDlgType::mtError, text); }
  void RestorePosition() override {
    if (TRef<IebSettings> settings = Framework()->Settings())
      settings->RestoreForm(*FForm.FGeometry);
  }
  void SavePosition() override {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->SaveForm(*FForm.FGeometry);
  }
  bool MainWindowExists() override { return FForm.FMainWindow != nullptr; }
  void CreateMainWindow() override {
    if (FForm.FHost.CreateMainWindow) FForm.FMainWindow = FForm.FHost.CreateMainWindow();
  }
  void MainWindowCapture() override {
    if (FForm.FMainWindow) FForm.FMainWindow->Capture();
  }
  void ShowMainWindow(bool stayOnTop) override {
    if (FForm.FMainWindow) FForm.FMainWindow->ShowWindow(stayOnTop);
  }
  void MainWindowSetupForPDF(const std::string& fileName) override {
    if (FForm.FMainWindow) FForm.FMainWindow->SetupForPDFMessage(fileName);
  }
  void CloseMainWindow() override {
    if (FForm.FMainWindow) FForm.FMainWindow->CloseWindow();
  }
  bool EnableTrayIcon() override {
    return FForm.FMainWindow && FForm.FMainWindow->EnableTrayIcon();
  }
  void SetupEnvironment() override {
    if (FForm.FHost.SetupEnvironment) FForm.FHost.SetupEnvironment();
  }
  std::string ReadSearchString() override {
    return FrameworkConfig()->CaptureMessage()->GetHalyardSearchString();
  }
  void SaveSearchString(const std::string& value) override {
    FrameworkConfig()->CaptureMessage()->SetHalyardSearchString(value);
  }
  bool AskSearchString(std::string& value) override {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(&FForm, QString::fromLatin1(kResetSearchStringTitle),
                              AsPlainText(QString::fromLatin1(kResetSearchStringPrompt)),
                              QLineEdit::Normal, QString::fromStdString(value), &ok);
    if (ok) value = answer.toStdString();
    return ok;
  }
  bool ReadLogPdf() override { return ReadPrintCaptureFlag("LogPdf"); }
  bool ReadLogPrintJob() override { return ReadPrintCaptureFlag("LogPrintJob"); }
  bool RegisterHotKey() override {
    return FForm.FHotKey->Register(FrameworkConfig()->CaptureMessage()->GetReferralHotKey());
  }
  void TellHotKeyUnavailable() override {
    TRef<INotificationManager> notifications = GetNotificationManager();
    if (!notifications) return;
    notifications->Add(
        kHotKeyUnavailableNotification, kHotKeyUnavailableTitle,
        Format(kHotKeyUnavailableText, {FrameworkConfig()->CaptureMessage()->GetReferralHotKey()}),
        nullptr);
  }
  void TellPrintedRequest(const std::string& title, const std::string& text) override {
    if (TRef<INotificationManager> notifications = GetNotificationManager())
      notifications->Add(title, text, nullptr);
  }
  void UnregisterHotKey() override { FForm.FHotKey->Unregister(); }
  void SendSelectAllCopyEnd() override { TGlobalHotKey::SendSelectAllCopyEnd(); }
  bool DispatchRepositoryUpdate() override {
    return DispatchToGlobalThreadPool(MakeRef<TUpdateDataRepositoryThread>(true));
  }
  TDateTime Now() override { return halyard::Now(); }
  int StartOwnCopy(std::string& reason) override {
    if (FForm.FHost.StartOwnCopy) return FForm.FHost.StartOwnCopy(reason);
    reason = "the program cannot start itself here";
    return 0;
  }
  void TerminateApplication() override { EndApplication(); }
  void StartDesktopShortcuts() override {
    if (FForm.FHost.StartDesktopShortcuts) FForm.FHost.StartDesktopShortcuts();
  }
  std::vector<std::string> CommandLine() override { return CmdLineParams(); }
  std::string DataFolder() override {
    return IncludeTrailingPathDelimiter(Framework()->Base_Directory());
  }
  bool EnsureLoggedIntoLocalServer() override {
    return FForm.FMainWindow && FForm.FMainWindow->EnsureLoggedIntoLocalTolvaneServer();
  }
  TRef<IHL7HD> PracticeFacility() override {
    TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices();
    return registrar ? registrar->MyAssigningFacility() : TRef<IHL7HD>();
  }
  std::string SendToDefaultServer(const std::string& message) override {
    TRef<IConnectionManager> manager = GetConnectionManager();
    TRef<IHL7Connect> connection = manager ? manager->ServerConnection("DEFAULT") : nullptr;
    if (!connection) throw EQDException("No server connection \"DEFAULT\"");
    return connection->SendHL7Message(message, THL7MessageType::mtORU_W);
  }
  bool RunOnMainThread(const std::function<bool()>& work) override {
    if (QThread::currentThread() == FForm.thread()) return work();
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    QMetaObject::invokeMethod(
        &FForm, [work, done] { done->set_value(work()); }, Qt::QueuedConnection);
    // A main thread that ends without running the work leaves the job unsent.
    if (result.wait_for(kCapturedOrderWait) != std::future_status::ready) return false;
    return result.get();
  }

 private:
  TfrmMain& FForm;
};

TfrmMain::TfrmMain(TTrayFormHost host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FHost(std::move(host)),
      FSite(std::make_unique<TSite>(*this)) {
  setWindowTitle(QStringLiteral("Halyard"));
  ShapedImageForm1 = new TShapedImageForm(this);
  ShapedImageForm1->SetTransparentColor(Qt::red);
  ShapedImageForm1->SetTolerance(0);
  ShapedImageForm1->SetMoveForm(true);
  ShapedImageForm1->SetSolidControls(true);
  ShapedImageForm1->SetAutoRender(TAutoRender::arColor);
  ShapedImageForm1->SetPicture(MakeHalyardLogo());
  connect(ShapedImageForm1, &TShapedImageForm::doubleClicked, this,
          [this] { FPresenter->Send(); });
  connect(ShapedImageForm1, &TShapedImageForm::mousePressed, this, [this](Qt::MouseButton b) {
    if (b == Qt::RightButton) FPresenter->Ignore();
  });
  auto* send = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
  connect(send, &QShortcut::activated, this, [this] { FPresenter->Send(); });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.width() - width() - kLogoMargin, area.height() - height() - kLogoMargin);
  }
  FGeometry = std::make_unique<TQtFormGeometry>(*this, "TfrmMain");
  FClipboard = new TClipboardWatcher(ClipboardRTFMaximum(), this);
  FHotKey = new TGlobalHotKey(this);
  TrayHotKeySlot() = FHotKey;
  connect(FHotKey, &TGlobalHotKey::activated, this, [this] { FPresenter->HotKey(); });
  FPresenter = std::make_unique<TTrayFormPresenter>(*FSite, CreatePrintTargetServer());
  FPresenter->FormCreate();
  if (TRef<IebStorage> storage = Framework()->GlobalStorage())
    if (TRef<IebObservers> observers = storage->GetObservers())
      observers->Add(MakeObserverEvent<&TfrmMain::GlobalStoreChanged>(this));
  tmCapture.setInterval(kFirstCaptureTickMs);
  connect(&tmCapture, &QTimer::timeout, this, &TfrmMain::RunTick);
  tmCapture.start();
}

bool ReregisterTrayHotKey(const std::string& keyText) {
  TGlobalHotKey* hotKey = TrayHotKeySlot();
  if (!hotKey) return false;
  hotKey->Unregister();
  return hotKey->Register(keyText);
}

TfrmMain::~TfrmMain() {
  tmCapture.stop();
  if (TRef<IebStorage> storage = Framework()->GlobalStorage())
    if (TRef<IebObservers> observers = storage->GetObservers())
      observers->Remove(MakeObserverEvent<&TfrmMain::GlobalStoreChanged>(this));
  RunWithoutRaising("TfrmMain.FormDestroy", [&] { FPresenter->FormDestroy(); });
}

void TfrmMain::GlobalStoreChanged(TObject*) {
  try {
    FPresenter->ReadCaptureLogSettings();
  } catch (const Exception& e) {
    if (TRef<IebLog> log = Framework()->Log())
      log->SendException(e, "TfrmMain.ReadCaptureLogSettings", false);
  }
}

void TfrmMain::RunTick() {
  tmCapture.stop();
  FPresenter->Tick();
  tmCapture.start();
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  TTrayFormPresenter::TTrayKey key = TTrayFormPresenter::TTrayKey::tkOther;
  switch (event->key()) {
    case Qt::Key_Escape:
      key = TTrayFormPresenter::TTrayKey::tkEscape;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = TTrayFormPresenter::TTrayKey::tkEnter;
      break;
    case Qt::Key_F1:
      key = TTrayFormPresenter::TTrayKey::tkF1;
      break;
    default:
      break;
  }
  if (FPresenter->KeyDown(key)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (FPresenter->FormClose())
    event->accept();
  else
    event->ignore();
}

}  // namespace halyard
