// Under Xvfb (CTest label gui): the tabbed About box and the process status window in real
// windows, driven to their main view, with screenshots in the build folder.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "hl7/RegisterHL7.h"
#include "shell_ui/AboutBoxesView.h"
#include "shell_ui/FAppStatus.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class TNoAboutActions : public IAboutBoxActions {
 public:
  void OpenAddress(const std::string&) override {}
  void OpenFolder(const std::string&) override {}
  bool FileExists(const std::string&) override { return false; }
  bool DirectoryExists(const std::string&) override { return false; }
  void StartElevated(const std::string&) override {}
  void CopyText(const std::string&) override {}
  int CurrentYear() override { return 2026; }
};

class TFixedStatusSource : public IAppStatusSource {
 public:
  std::string ClientStatus() override {
    return "MSH|^~\\&|HALYARD||||20260102030405||TBR^R08|1|P|2.3.1\r"
           "MSA|AA\rQAK|Thread Status|OK\r"
           "RDF|4|ThreadID^ST^10~Status^NM^12~Task^ST^40~Info^^40\r"
           "RDT|140|0|Update Data Repository|\r"
           "RDT|141|2|Send Referral|Task successful\r"
           "RDT|142|3|Retrieve User Messages|EQDException: server not reachable\r";
  }
  std::string ServerStatus() override { return ClientStatus(); }
};

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

TEST(ShellWindowsGui, AboutBoxShowsTheProgramsVersionLines) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  TNoAboutActions actions;
  TfrmQDAbout box(nullptr, GetVersionInformation(), actions, "/tmp/");
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_GT(box.lvInformation->topLevelItemCount(), 0);
  EXPECT_EQ(box.PageControl->tabText(0), QStringLiteral("Information"));
  QTest::qWait(50);
  EXPECT_TRUE(box.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/about-box.png")));
}

TEST(ShellWindowsGui, StatusWindowListsTheThreads) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  RegisterHL7();
  TfrmStatus window(std::make_unique<TFixedStatusSource>());
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.actClientStatus->trigger();
  ASSERT_EQ(window.lvThreads->topLevelItemCount(), 3);
  EXPECT_EQ(window.lvThreads->topLevelItem(2)->text(1), QStringLiteral("Failure"));
  QTest::qWait(50);
  EXPECT_TRUE(window.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/process-status.png")));
}

}  // namespace
}  // namespace halyard
