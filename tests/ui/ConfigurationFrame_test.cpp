// The page base offscreen: edits reported only through a controller, the controller's Apply
// button, the configuration objects cached per framework, the Help button on focus, and pages
// made by class name.
#include "ui/ConfigurationFrame.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>

#include "core/Exception.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The tests drive small pages against one TConfigController, whose two buttons are real widgets. A
// page passes its edited state to the controller, and the controller switches the Apply button by
// the number of pages it lists. The last two tests need no controller: they follow the
// configuration objects from one framework to another and make pages from registered names.
class TCountingPage : public TConfigurationFrame {
 public:
  using TConfigurationFrame::TConfigurationFrame;
  void Load() override {
    ++Loads;
    // Filling a page is no edit by the user, so loading ends with the page marked unedited.
    SetEdited(false);
  }
  int Loads = 0;
};

// Configuration objects that remember the framework they were made for.
class TMadeFor : public TebInterfacedObject {
 public:
  // Keeps a bare pointer and no reference; the tests only compare it with the framework they hold
  // themselves.
  explicit TMadeFor(IFramework* framework) : Framework(framework) {}
  IFramework* Framework;
};

class ConfigurationFrameTest : public ::testing::Test {
 protected:
  // Runs before any fixture object is constructed. SetUp would be too late, because the button
  // members already need the application.
  static void SetUpTestSuite() { EnsureApplication(); }
  ConfigurationFrameTest() {
    FController.ApplyButton = &FApply;
    FController.HelpButton = &FHelp;
    // Starts enabled so that finding it disabled later proves that the page or controller switched
    // it off.
    FApply.setEnabled(true);
  }
  // Declared before the controller, so the buttons outlive the object that points to them.
  QPushButton FApply, FHelp;
  TConfigController FController;
};

TEST_F(ConfigurationFrameTest, APageWithoutAControllerNeverReportsEdits) {
  TCountingPage page;
  page.SetEdited(true);
  EXPECT_FALSE(page.Edited());
  page.SetController(&FController);
  page.SetEdited(true);
  EXPECT_TRUE(page.Edited());
  page.SetController(nullptr);
  page.SetEdited(false);
  EXPECT_TRUE(page.Edited()) << "unchanged once the controller is gone";
}

TEST_F(ConfigurationFrameTest, ApplyIsEnabledExactlyWhileAPageIsListed) {
  TCountingPage first, second;
  first.SetController(&FController);
  second.SetController(&FController);
  struct TStep {
    TCountingPage* Page;
    bool Edited;
    int Listed;
  } steps[] = {
      {&first, true, 1},  {&first, true, 1},   {&second, true, 2}, {&first, false, 1},
      {&first, false, 1}, {&second, false, 0}, {&second, true, 1},
  };
  for (const auto& step : steps) {
    step.Page->SetEdited(step.Edited);
    EXPECT_EQ(FController.EditedCount(), step.Listed);
    EXPECT_EQ(FApply.isEnabled(), step.Listed > 0);
  }
  FController.ClearEdits();
  EXPECT_FALSE(FApply.isEnabled());
  EXPECT_FALSE(FController.IsEdited(&second));
}

TEST_F(ConfigurationFrameTest, BindingAPageLoadsItAndLeavesApplyDisabled) {
  TCountingPage page;
  IConfigEditor& editor = page;
  editor.AssignController(&FController);
  editor.SetModel(nullptr);
  EXPECT_EQ(page.Loads, 1);
  EXPECT_FALSE(FApply.isEnabled());
  // Enabled by hand first, so that BeforeSetFocus is seen to turn it off. A page without a
  // controller raises an assertion instead.
  FHelp.setEnabled(true);
  editor.BeforeSetFocus();
  EXPECT_FALSE(FHelp.isEnabled());
  TCountingPage outside;
  EXPECT_THROW(outside.BeforeSetFocus(), EAssertionFailed);
}

TEST_F(ConfigurationFrameTest, TheConfigurationObjectsFollowTheFramework) {
  int made = 0;
  SetFrameworkConfigSource([&](const TRef<IFramework>& framework) -> TRef<IInterface> {
    ++made;
    return MakeRef<TMadeFor>(framework.get());
  });
  TRef<TTestFramework> one = MakeTestFramework({});
  TRef<TTestFramework> two = MakeTestFramework({});
  TCountingPage page;
  page.SetFrameFramework(one);
  auto madeFor = [&] { return dynamic_cast<TMadeFor*>(page.FrameworkConfig().get())->Framework; };
  EXPECT_EQ(madeFor(), one.get());
  // Asked twice on purpose: the second call must get the kept object, so the source has run once.
  EXPECT_EQ(madeFor(), one.get());
  EXPECT_EQ(made, 1) << "kept while the framework stays";
  page.SetFrameFramework(two);
  EXPECT_EQ(madeFor(), two.get());
  EXPECT_EQ(made, 2);
  // The source refers to the local counter, so it has to be removed before the test returns.
  SetFrameworkConfigSource(nullptr);
}

TEST_F(ConfigurationFrameTest, PagesAreMadeByTheirRegisteredClassName) {
  RegisterConfigurationFrame(
      "TCountingPage", [](QWidget* parent) { return new TCountingPage(parent); },
      "Counting page");
  // A plain widget, not a page: CreateConfigurationFrame answers null for this name, while
  // CreateConfigurationWidget hands the widget out.
  RegisterConfigurationFrame("TNotAPage", [](QWidget* parent) { return new QWidget(parent); });
  std::unique_ptr<TConfigurationFrame> page(CreateConfigurationFrame("TCountingPage", nullptr));
  EXPECT_TRUE(dynamic_cast<TCountingPage*>(page.get()));
  EXPECT_EQ(RegisteredConfigurationName("TCountingPage"), "Counting page");
  EXPECT_EQ(CreateConfigurationFrame("TNotAPage", nullptr), nullptr);
  std::unique_ptr<QWidget> widget(CreateConfigurationWidget("TNotAPage", nullptr));
  EXPECT_TRUE(widget);
  EXPECT_EQ(CreateConfigurationWidget("tcountingpage", nullptr), nullptr) << "names are exact";
  EXPECT_TRUE(TConfigurationFrame::CanAddEditor("TCountingPage", nullptr));
  UnregisterConfigurationFrame("TNotAPage");
  EXPECT_FALSE(ConfigurationFrameRegistered("TNotAPage"));
}

}  // namespace
}  // namespace halyard
