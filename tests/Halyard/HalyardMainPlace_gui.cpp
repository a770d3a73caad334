// The program's main window under a window manager (openbox, when installed; skipped without one)
// on the real display (Xvfb, CTest label gui): shown as the tray shows it, dragged by its title
// bar or left where it is, closed (which hides it) and shown again ten times, it comes back
// where it was left, its frame's corner within a pixel; and so it does after a restart, the
// program's settings keeping its place (tests/ui/placement/PlacedWindows.h). Picture
// main-window-place.png.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "Halyard/FHalyardMain.h"
#include "PKI/PKIGlobal.h"
#include "config/RegisterConfig.h"
#include "core/ebFrame.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "parsers/DateEditParser.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/PlacedWindows.h"

namespace halyard {
namespace {

class MainWindowPlaceGui : public ::testing::Test {
 protected:
  // The framework only in the windows' process: the first process must not connect to the
  // display before the window manager runs.
  void SetUp() override {
    if (!placed::PlacesFile()) return;
    FFramework = std::make_unique<TUiFramework>([] {
      RegisterDateEditParser();
      RegisterConfig();
      RegisterHL7();
      RegisterHL7Registrar();
    });
  }
  // The window reads the PKI configuration, which keeps the framework alive until the PKI
  // globals are released.
  void TearDown() override {
    if (!FFramework) return;
    ReleasePKIGlobals();
    FFramework.reset();
  }
  std::unique_ptr<TUiFramework> FFramework;
};

TEST_F(MainWindowPlaceGui, TheMainWindowComesBackWhereItWasLeftAlsoAfterARestart) {
  if (!placed::PlacesFile()) return placed::RunPlacedWindowsUnderOpenbox();
  TRef<IebStorage> user = Framework()->UserStorage();
  ASSERT_TRUE(user);
  const placed::TPlaceCase mainWindow = {
      "main window", kMainWindowFormName,
      [] {
        TMainWindowHost host;
        host.TrayAvailable = true;
        return std::make_unique<TfrmHalyard>(std::move(host));
      },
      true,
      // Shown from the tray's menu as the program shows it.
      [](QWidget& window) { static_cast<TfrmHalyard&>(window).ShowWindow(false); }};
  placed::EachComesBackWhereItWasLeft(*user, {mainWindow}, 10,
                                      std::string(HALYARD_SCREENSHOT_DIR) +
                                          "/main-window-place.png");
}

}  // namespace
}  // namespace halyard
