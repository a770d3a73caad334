// The drug database's splash: a small borderless window with the publisher's logo that closes
// itself 1.5 s after it is shown, or at once when the logo is clicked.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace halyard {

class TFrmMIMSSplashScreen : public QWidget {
 public:
  explicit TFrmMIMSSplashScreen(QWidget* parent = nullptr);
  // Creates the splash without an owner, shows it without waiting and paints it at once; it
  // frees itself when it closes.
  static TFrmMIMSSplashScreen* ShowSplashScreen();
  QTimer& SplashTimer() { return Timer1; }
  QLabel* Logo() const { return FLogo; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* FLogo;
  QTimer Timer1;
};

}  // namespace halyard
