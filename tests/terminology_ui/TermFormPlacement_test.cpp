// The terminology dialogs' saved place and size: each opens where the settings put it under its
// own form name and saves where the user left it when it closes (the forms that say so also write
// the user settings store to its file); with no settings, or settings that fail, the dialogs still
// open and close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>

#include "TerminologyUiTestSupport.h"
#include "support/FakeSettings.h"
#include "terminology/ebSMObjects.h"
#include "terminology_ui/FCETreeFragment.h"
#include "terminology_ui/FCompareCodes.h"
#include "terminology_ui/FICD10Search.h"
#include "terminology_ui/FLOINCSearch.h"
#include "terminology_ui/FSnomedBrowser.h"
#include "terminology_ui/FSnomedSearch.h"

namespace halyard {
namespace {

// Settings whose every operation fails, as a store that cannot be read or written.
class TFailingSettings : public TFakeSettings {
 public:
  bool RestoreForm(TComponent&) override { throw Exception("settings store failed"); }
  void SaveForm(TComponent&) override { throw Exception("settings store failed"); }
};

struct TPlacementCase {
  const char* FormName;
  std::function<std::unique_ptr<QDialog>()> Make;
  // Restored when first shown (else when made); saved when closed (else when destroyed).
  bool OnShowAndClose;
  bool WritesUserStore;
};

std::vector<TPlacementCase> PlacementCases() {
  return {
      {kICDSearchFormName, [] { return std::make_unique<TfrmICD10Search>(); }, true, false},
      {kSnomedSearchFormName, [] { return std::make_unique<TfrmSnomedSearch>(); }, true, true},
      {kLOINCSearchFormName,
       [] { return std::make_unique<TfrmLOINCSearch>(TCESearchMode::ceSeLOINC); }, true, false},
      {kCEFragmentFormName, [] { return std::make_unique<TfrmCEFragment>(); }, false, true},
      {kCompareCodesFormName, [] { return std::make_unique<TfrmCompareCodes>(); }, false, true},
      {kSnomedExplorerFormName, [] { return std::make_unique<TfrmSnomed>(); }, false, false},
  };
}

class TermFormPlacementTest : public TTerminologyUiTest {
 protected:
  void SetUp() override {
    TTerminologyUiTest::SetUp();
    RunningTestFramework().FSettings = Settings;
    RunningTestFramework().FUserStorage = User;
  }
  void TearDown() override {
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
  static void Open(QDialog& form) {
    form.show();
    QApplication::processEvents();
  }
  // Closes the form the way its placement is saved: closing it, or destroying it.
  static void Close(std::unique_ptr<QDialog>& form, const TPlacementCase& entry) {
    form->reject();
    if (!entry.OnShowAndClose) form.reset();
    QApplication::processEvents();
  }

  TRef<TFakeSettings> Settings = MakeRef<TFakeSettings>();
  TRef<TFakeStorage> User = MakeRef<TFakeStorage>();
};

TEST_F(TermFormPlacementTest, EachDialogOpensWhereItWasSavedAndSavesWhereItIsLeft) {
  for (const TPlacementCase& entry : PlacementCases()) {
    SCOPED_TRACE(entry.FormName);
    Settings->Forms[entry.FormName] = {20, 30, 1000, 700, 0};
    const int restores = Settings->Restores;
    std::unique_ptr<QDialog> form = entry.Make();
    // Made, the form restored already, or waits for its showing.
    EXPECT_EQ(Settings->Restores, restores + (entry.OnShowAndClose ? 0 : 1));
    Open(*form);
    EXPECT_EQ(Settings->Restores, restores + 1);
    EXPECT_EQ(form->width(), 1000);
    EXPECT_EQ(form->height(), 700);

    // Left elsewhere and closed: saved under its name once, the user's file written if it says so.
    form->setGeometry(40, 50, 960, 660);
    QApplication::processEvents();
    const int saves = Settings->Saves;
    const int updates = User->UpdateCount;
    Close(form, entry);
    EXPECT_EQ(Settings->Saves, saves + 1);
    EXPECT_EQ(User->UpdateCount > updates, entry.WritesUserStore);
    const TFakeSettings::TPlacement& saved = Settings->Forms[entry.FormName];
    EXPECT_EQ(saved.Width, 960);
    EXPECT_EQ(saved.Height, 660);
    EXPECT_EQ(saved.State, 0);
    form.reset();
    EXPECT_EQ(Settings->Saves, saves + 1) << "saved again on destruction";

    // The next one opens as this one was left.
    std::unique_ptr<QDialog> again = entry.Make();
    Open(*again);
    EXPECT_EQ(again->width(), 960);
    EXPECT_EQ(again->height(), 660);
    again->reject();
  }
}

TEST_F(TermFormPlacementTest, WithoutSavedPlacementOrWorkingSettingsTheDesignedSizeStays) {
  for (const TPlacementCase& entry : PlacementCases()) {
    SCOPED_TRACE(entry.FormName);
    // Nothing saved for it: the size it was designed with.
    std::unique_ptr<QDialog> designed = entry.Make();
    Open(*designed);
    const QSize size = designed->size();
    Close(designed, entry);
    Settings->Forms.clear();
    // Settings that fail, and no settings at all: the same size, and closing goes on.
    for (TRef<IebSettings> settings :
         {TRef<IebSettings>(MakeRef<TFailingSettings>()), TRef<IebSettings>()}) {
      RunningTestFramework().FSettings = settings;
      std::unique_ptr<QDialog> form = entry.Make();
      Open(*form);
      EXPECT_EQ(form->size(), size);
      Close(form, entry);
      EXPECT_FALSE(form && form->isVisible());
    }
    RunningTestFramework().FSettings = Settings;
  }
}

}  // namespace
}  // namespace halyard
