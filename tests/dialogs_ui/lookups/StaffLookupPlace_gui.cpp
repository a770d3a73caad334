// Under a window manager (openbox, when installed; skipped without one) on the real display
// (Xvfb, CTest label gui): "Lookup Provider" opened and closed ten times comes back where it was
// left, its frame's corner within a pixel, its size the same, and so does each other kind of
// window that keeps its place ("Report Details", a dialog, a main window, a frameless window):
// left where it opened or dragged by its title bar, and again after a restart; dragged half past
// the screen's edge, it comes back beside that edge (tests/ui/placement/PlacedWindows.h). The
// places are kept by the settings store's own rule. Picture staff-lookup-place.png.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "core/ebFrame.h"
#include "dialogs_ui/OBRSetupFormTestSupport.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "dialogs_ui/orders/FOBRSetup.h"
#include "support/FakeSettings.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/PlacedWindows.h"

namespace halyard {
namespace {

// A window of kind `Base` that keeps its place as the program's forms do: restored through the
// settings when made, saved when destroyed.
template <class Base>
class TPlacedWindow : public Base {
 public:
  explicit TPlacedWindow(const char* name, Qt::WindowFlags flags = {})
      : Base(nullptr, flags), FGeometry(*this, name) {
    this->resize(420, 260);
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->RestoreForm(FGeometry);
  }
  ~TPlacedWindow() override {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->SaveForm(FGeometry);
  }

 private:
  TQtFormGeometry FGeometry;
};

// Settings that keep form places by the store's own rule (SaveFormGeometry, RestoreFormGeometry)
// in a storage in memory.
class TPlaceSettings : public TFakeSettings {
 public:
  bool RestoreForm(TComponent& form) override {
    return RestoreFormGeometry(*Storage, dynamic_cast<IFormGeometry&>(form));
  }
  void SaveForm(TComponent& form) override {
    SaveFormGeometry(*Storage, dynamic_cast<IFormGeometry&>(form));
  }
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
};

class StaffPlaceTest : public TStaffLoopbackTest {
 protected:
  // The fixture's services only in the windows' process: the first process must not connect
  // to the display before the window manager runs.
  void SetUp() override {
    if (placed::PlacesFile()) TStaffLoopbackTest::SetUp();
  }
  void TearDown() override {
    if (placed::PlacesFile()) TStaffLoopbackTest::TearDown();
  }
};

// Each kind of window that keeps its place, opened, moved and closed again and again under the
// window manager, comes back where it was left, also in the next process. A frameless window
// (the tray's logo) has no frame to make up for.
TEST_F(StaffPlaceTest, EachKindOfPlacedWindowComesBackWhereItWasLeft) {
  if (!placed::PlacesFile()) return placed::RunPlacedWindowsUnderOpenbox();
  TRef<TPlaceSettings> settings = MakeRef<TPlaceSettings>();
  RunningTestFramework().FSettings = settings;
  // "Report Details" with its body hidden, as a result is shown for sending; its toolbar's
  // state goes to a scratch folder.
  ScopedFolder config("staff-place-config");
  setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
  TOBRSetupFormServices services;
  SetOBRSetupServices(&services);
  FrameworkConfig()->DataRepositoryConfig()->SetEnabled(false);
  placed::EachComesBackWhereItWasLeft(
      *settings->Storage,
      {
          {"Lookup Provider", "FrmStaffLookup", [] { return std::make_unique<TFrmStaffLookup>(); },
           true},
          {"Report Details", kOBRSetupFormName,
           [] {
             auto form = std::make_unique<TfrmOBRSetup>(nullptr);
             form->SetEditPaneVisible(false);
             return form;
           },
           true},
          {"dialog", "frmPlacedDialog",
           [] { return std::make_unique<TPlacedWindow<QDialog>>("frmPlacedDialog"); }, true},
          {"main window", "frmPlacedMain",
           [] { return std::make_unique<TPlacedWindow<QMainWindow>>("frmPlacedMain"); }, true},
          {"frameless", "frmPlacedLogo",
           [] {
             return std::make_unique<TPlacedWindow<QWidget>>("frmPlacedLogo",
                                                             Qt::Window | Qt::FramelessWindowHint);
           },
           false},
      },
      10, std::string(HALYARD_SCREENSHOT_DIR) + "/staff-lookup-place.png");
  SetOBRSetupServices(nullptr);
  unsetenv("XDG_CONFIG_HOME");
  RunningTestFramework().FSettings = nullptr;
}

}  // namespace
}  // namespace halyard
