// Installs the upgrade's process hooks for a Qt application.
#include "upgrade_ui/RegisterUpgradeUI.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <cstdlib>

#include "ui/ebApplication.h"
#include "upgrade/UpgradeVersionCheck.h"

namespace halyard {

void RegisterUpgradeUI() {
  TUpgradeProcessHooks hooks;
  hooks.HasMainWindow = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isWindow() && !widget->isHidden()) return true;
    return false;
  };
  // The normal way out: the event loop ends and the program shuts down as it always does.
  hooks.Terminate = [] { EndApplication(); };
  hooks.Halt = [] { std::_Exit(0); };
  SetUpgradeProcessHooks(std::move(hooks));
}

}  // namespace halyard
