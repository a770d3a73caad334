// The one QApplication of a fuzz target that draws or makes widgets, on the offscreen platform
// unless one is set, with its fonts loaded.
#pragma once

#include <QApplication>
#include <QFontMetrics>

namespace halyard::fuzz {

inline void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "halyard_fuzz";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* application = new QApplication(argc, argv);
  static_cast<void>(application);
  // Font set-up allocates once for the process; done here, it is not taken for an input's leak.
  static_cast<void>(QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Ag")));
}

}  // namespace halyard::fuzz
