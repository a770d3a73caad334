#include "PKI_ui/PKIConfirmfrm.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI/SignatureStrategies.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {
namespace {

// What a title bar takes beside its caption: the window menu, close and other buttons, margins.
constexpr int kTitleBarButtonsRoom = 120;

}  // namespace

TfrmPKIConfirm::TfrmPKIConfirm(QWidget* parent, std::function<int()> tokenCount,
                               std::function<void(bool)> writeSignReferrals)
    : QDialog(parent, Qt::Tool),
      FTokenCount(std::move(tokenCount)),
      FWriteSignReferrals(std::move(writeSignReferrals)) {
  if (!FTokenCount) FTokenCount = [] { return PKISigningServices()->TokenCount(); };
  if (!FWriteSignReferrals)
    FWriteSignReferrals = [](bool value) { GetPKIConfig()->KeepPKI_Sign_Referrals(value); };
  setWindowTitle(kPKIConfirmCaption);
  auto* layout = new QVBoxLayout(this);
  FImage1 = NewPlainLabel(this);
  FImage1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  FLabel1 = NewPlainLabel("Please Insert PKI Token now", this);
  FLabel2 = NewPlainLabel("OR", this);
  FlbSend = new QPushButton("&Send without signature", this);
  FlbSend->setStyleSheet("text-align: left; padding-left: 6px;");
  FcbRemind = new QCheckBox("Don't show this again", this);
  for (QWidget* widget : std::initializer_list<QWidget*>{FImage1, FLabel1, FLabel2, FlbSend, FcbRemind})
    layout->addWidget(widget);
  connect(FlbSend, &QPushButton::clicked, this, [this] { lbSendClick(); });
  connect(FcbRemind, &QCheckBox::clicked, this, [this] { cbRemindClick(); });
  FTimer1 = new QTimer(this);
  FTimer1->setInterval(kTokenPollMs);
  connect(FTimer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  FTimer1->start();
  // The window manager elides a caption wider than its title bar ("Waiti… oken"): the dialog is
  // at least as wide as the caption in a bold title font, with room for the bar's buttons.
  QFont titleFont = font();
  titleFont.setBold(true);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle());
  setMinimumWidth(std::max(sizeHint().width(), titleWidth + kTitleBarButtonsRoom));
  FMoveEnd = new QTimer(this);
  FMoveEnd->setSingleShot(true);
  FMoveEnd->setInterval(kMoveEndMs);
  connect(FMoveEnd, &QTimer::timeout, this, [this] { SnapIntoMonitor(); });
  if (parent) {
    adjustSize();
    CentreWithinScreen(*this, parent->geometry().center());
  }
}

bool TfrmPKIConfirm::WaitForToken() {
  // Over the window the send came from: the preview just closed may still be the active one.
  TfrmPKIConfirm dialog(DialogOwnerWindow());
  return dialog.exec() == QDialog::Accepted;
}

QRect TfrmPKIConfirm::KeptInside(const QRect& window, const QRect& monitor) {
  QRect kept = window;
  if (kept.left() < monitor.left()) kept.moveLeft(monitor.left());
  if (kept.left() - monitor.left() + kept.width() > monitor.width())
    kept.moveLeft(monitor.left() + monitor.width() - kept.width());
  if (kept.top() < monitor.top()) kept.moveTop(monitor.top());
  if (kept.top() - monitor.top() + kept.height() > monitor.height())
    kept.moveTop(monitor.top() + monitor.height() - kept.height());
  return kept;
}

void TfrmPKIConfirm::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  FMoveEnd->start();
}

void TfrmPKIConfirm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FMoveEnd->start();
}

void TfrmPKIConfirm::SnapIntoMonitor() {
  QScreen* monitor = screen();
  if (!monitor) return;
  const QRect kept = KeptInside(frameGeometry(), monitor->geometry());
  if (kept.topLeft() != frameGeometry().topLeft()) move(kept.topLeft());
}

void TfrmPKIConfirm::lbSendClick() { accept(); }

void TfrmPKIConfirm::cbRemindClick() {
  // Ticking the box stops the signing of referrals, so the dialog is not met again on that road.
  FWriteSignReferrals(!FcbRemind->isChecked());
}

void TfrmPKIConfirm::Timer1Timer() {
  if (FTokenCount() > 0) {
    FTimer1->stop();
    accept();
  }
}

}  // namespace halyard
