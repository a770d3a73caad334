// The stamp and the page's PDF are drawn with Qt's fonts: one application object for the capture
// tests' process, offscreen unless the caller chose a platform.
#pragma once

#include <QGuiApplication>

namespace halyard {

inline void CaptureEnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "capture_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

}  // namespace halyard
