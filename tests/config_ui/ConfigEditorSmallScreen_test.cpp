// On a 1024 by 768 screen the configuration editors take their first size within the screen's
// area, their frames and the buttons at their foot inside it: the main editor and the tabbed one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <functional>
#include <memory>

#include "ConfigTestPages.h"
#include "config_ui/frmConfigEdit.h"
#include "config_ui/frmOskelConfigEdit.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The application made on the small screen before the editors' fixture makes one of its own.
struct TOnSmallScreen {
  bool FOnSmallScreen = EnsureApplicationOnScreen(QSize(1024, 768));
};

class ConfigEditorSmallScreen : public ::testing::Test,
                                public TOnSmallScreen,
                                public TConfigEditorFixture {
 protected:
  ConfigEditorSmallScreen() {
    FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
    FList->AddEditor("TTestLoggingPage", "logging", nullptr);
  }
  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
};

TEST_F(ConfigEditorSmallScreen, TheEditorsAndTheirButtonsFitInside) {
  if (!FOnSmallScreen) GTEST_SKIP() << "the application was made on another screen";
  const struct {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Make;
  } windows[] = {
      {"configuration editor",
       [this] {
         auto form = std::make_unique<TOskelConfigEditForm>();
         form->Framework = Framework();
         form->ConfigItemList = FList.get();
         return std::unique_ptr<QWidget>(std::move(form));
       }},
      {"tabbed configuration editor",
       [this] {
         auto form = std::make_unique<TConfigEditForm>();
         form->Framework = Framework();
         form->ConfigItemList = FList.get();
         return std::unique_ptr<QWidget>(std::move(form));
       }},
  };
  for (const auto& window : windows) {
    SCOPED_TRACE(window.Name);
    const std::unique_ptr<QWidget> form = window.Make();
    EXPECT_EQ(ShownOutsideScreen(*form), "");
  }
}

}  // namespace
}  // namespace halyard
