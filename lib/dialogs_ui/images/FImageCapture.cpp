// The image client window: placement, server search and the hosted frame.
#include "dialogs_ui/images/FImageCapture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ImageServerConfig.h"
#include "controls_ui/UebControlState.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/UserMessages.h"
#include "dialogs_ui/images/FraImageClient.h"
#include "dialogs_ui/images/ImageClientModel.h"
#include "images/ImageServerClient.h"
#include "images/uImageServerDiscoverer.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Finds an image server, hosts the client frame connected to it and keeps the window's placement
// and the remembered server in the image client settings. The static Execute() drives the
// sequence: LookforImageServer() must succeed first because it creates the frame, then the
// caller's list is handed over and the window runs modally. The frame's OK and Cancel come back as
// accept() and reject(), both ending in done(). The destructor stores the placement and takes the
// frame down.
TRef<IImageClientConfig> ClientSettings() {
  return FrameworkConfig()->ImageClientConfig();
}

}  // namespace

TfrmQDImageClient::TfrmQDImageClient(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

TfrmQDImageClient::~TfrmQDImageClient() {
  // The placement is a convenience; a store that cannot take it loses nothing else.
  RunWithoutRaising("TfrmQDImageClient.SaveToConfig", [&] { SaveToConfig(); });
  // The frame holds a raw pointer to FControlState. Left to Qt's parent-child cleanup, it would be
  // deleted after that member is gone, so it is deleted here, and after SaveToConfig(), which
  // needs it.
  delete FFrame;
  FFrame = nullptr;
}

// A stored size of 0 or less means none is set. The width then leaves the same margin on both
// sides: with a 1920 pixel wide screen and left at 100 it becomes 1720. The height becomes the
// available height less 100.
void TfrmQDImageClient::LoadFromConfig() {
  TRef<IImageClientConfig> settings = ClientSettings();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const int left = settings->GetLeft();
  const int top = settings->GetTop();
  int width = settings->GetWidth();
  int height = settings->GetHeight();
  if (width <= 0) width = screen.width() - 2 * left;
  if (height <= 0) height = screen.height() - 100;
  PlaceWithinScreen(*this, QRect(left, top, width, height));
}

void TfrmQDImageClient::SaveToConfig() {
  // Without a frame the search found no server and the window was not used, so the stored
  // placement stays as it is.
  if (!FFrame) return;
  TRef<IImageClientConfig> settings = ClientSettings();
  settings->SetLeft(geometry().left());
  settings->SetTop(geometry().top());
  settings->SetWidth(geometry().width());
  settings->SetHeight(geometry().height());
}

bool TfrmQDImageClient::LookforImageServer() {
  LoadFromConfig();
  setWindowTitle(kImageClientCaption);
  TRef<IImageClientConfig> settings = ClientSettings();
  TRef<IImageServerDiscoverer> discoverer = ImageServerDiscoverer();
  // The discoverer gets the remembered choice before it runs and gives back its possibly changed
  // values further down, where they are stored once a server is found.
  discoverer->SetRememberChoice(settings->GetRememberServer());
  discoverer->SetRememberedPort(settings->GetServerPort());
  discoverer->SetRememberedHost(settings->GetServerIP());
  bool found = false;
  try {
    found = discoverer->Execute(kImageServerDiscoveryPort, ctDefault);
  } catch (const Exception& e) {
    ShowMessageBox(TMsgDlgType::mtError, e.Message());
    return false;
  }
  if (!found) {
    ShowMessageBox(TMsgDlgType::mtInformation, kNoImageServersFound);
    return false;
  }
  FControlState = std::make_unique<TebControlState>();
  FFrame = new TebImageClientFrame(this);
  FFrame->SetebControlState(FControlState.get());
  FFrame->SetHost(discoverer->Host());
  FFrame->SetPort(discoverer->Port());
  layout()->addWidget(FFrame);
  // The callbacks are set before init(), so the frame is fully wired when it starts.
  FFrame->SetOnOK([this] { accept(); });
  FFrame->SetOnCancel([this] { reject(); });
  FFrame->init();
  settings->SetRememberServer(discoverer->RememberChoice());
  settings->SetServerPort(discoverer->RememberedPort());
  settings->SetServerIP(discoverer->RememberedHost());
  return true;
}

TRef<IHL7ImageList> TfrmQDImageClient::HL7ImageList() {
  return FFrame ? FFrame->HL7ImageList() : FTarget;
}

// The list is kept in FTarget and passed on to the frame if there is one. LookforImageServer()
// does not hand FTarget to the frame it builds, so call this after it.
void TfrmQDImageClient::SetHL7ImageList(const TRef<IHL7ImageList>& list) {
  FTarget = list;
  if (FFrame) FFrame->SetHL7ImageList(list);
}

void TfrmQDImageClient::done(int result) {
  // Closing by the close box cuts the download link as Cancel does.
  if (result != QDialog::Accepted && FFrame && isVisible()) {
    // The cancel callback calls reject(), which leads back into this method, so it is removed
    // before the frame is told to cancel.
    FFrame->SetOnCancel(nullptr);
    FFrame->PressCancel();
  }
  QDialog::done(result);
}

bool TfrmQDImageClient::Execute(const TRef<IHL7ImageList>& selectedImages) {
  TfrmQDImageClient dialog(QApplication::activeWindow());
  if (!dialog.LookforImageServer()) return false;
  dialog.SetHL7ImageList(selectedImages);
  BelongToWindow(dialog, DialogOwnerWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.HL7ImageList();
  return true;
}

}  // namespace halyard
