// The drug database's splash window.
#include "medication_ui/UFrmMIMSSplashScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "medication/UMIMSIntegration.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

TFrmMIMSSplashScreen::TFrmMIMSSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("FrmMIMSSplashScreen");
  setFixedSize(449, 103);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FLogo = NewPlainLabel(this);
  FLogo->setObjectName("imgLogo");
  FLogo->setAlignment(Qt::AlignCenter);
  FLogo->setAutoFillBackground(true);
  FLogo->setPalette(white);
  const std::string_view gif = MimsResource(kMimsLogoResourceName);
  QPixmap logo;
  // A missing or undecodable picture raises nothing: the pixmap stays null and the window shows
  // plain white.
  if (!gif.empty())
    logo.loadFromData(reinterpret_cast<const uchar*>(gif.data()), static_cast<uint>(gif.size()));
  if (!logo.isNull()) FLogo->setPixmap(logo);
  // The label fills the window, its margins being zero, so clicks land on it and are caught
  // through this filter.
  FLogo->installEventFilter(this);
  layout->addWidget(FLogo);
  Timer1.setSingleShot(true);
  Timer1.setInterval(1500);
  connect(&Timer1, &QTimer::timeout, this, &QWidget::close);
  CentreWithinScreen(*this);
}

TFrmMIMSSplashScreen* TFrmMIMSSplashScreen::ShowSplashScreen() {
  auto* splash = new TFrmMIMSSplashScreen();
  // The window deletes itself when it closes, by click or timer, so the caller must not delete it
  // or rely on the pointer later.
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  // Lets the window paint now, even if the caller goes on with long work before returning to the
  // event loop.
  QApplication::processEvents();
  return splash;
}

void TFrmMIMSSplashScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Started on showing, not in the constructor, so the 1.5 seconds are time on screen.
  Timer1.start();
}

bool TFrmMIMSSplashScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FLogo && event->type() == QEvent::MouseButtonRelease) {
    Timer1.stop();
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace halyard
