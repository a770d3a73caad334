// The engine and the RTF layer lay text out with Qt's fonts: one application object for the
// image tests' process, offscreen unless the caller chose a platform.
#pragma once

#include <QGuiApplication>

namespace halyard::testing {

inline void EnsureImagesQtApplication() {
  if (QCoreApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "images_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

}  // namespace halyard::testing
