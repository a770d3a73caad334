// The development environment in a real window: a fixture module opened from a file, compiled,
// stepped once, and the window saved as gello-ide.png in the build folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <cstdlib>
#include <string>

#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/FGelloIDE.h"
#include "gello_ui/GelloMemo.h"
#include "gello_ui/ebGelloIDETabSheet.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(GelloIDEGui, OpensCompilesAndStepsAModule) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  RegisterGello();
  ScopedFolder folder;
  const std::string module = folder.Write("three.gello",
                                          "let s : Sequence(Integer) = Sequence{4, 5, 6}\n"
                                          "let n : Integer = s->size() * 2\n"
                                          "n + s->size()\n");
  TGELLO_IDE ide(folder.Path());
  ide.Prompts().AskSave = [](const std::string&, const std::string&) { return TGelloSaveAnswer::No; };
  ide.resize(1200, 800);
  ide.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ide));
  ide.OpenCommandLine({module});
  ASSERT_TRUE(ide.CurrentMemo());
  EXPECT_EQ(ide.StatusText(), kCompileValid);
  ASSERT_TRUE(ide.CurrentMemo()->vm());
  ide.Action("actProgramStep")->trigger();
  ASSERT_TRUE(ide.WaitForRunToSettle());
  EXPECT_EQ(ide.CurrentMemo()->Memo()->LineMarker(), 0);
  QTest::qWait(200);
  EXPECT_TRUE(ide.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/gello-ide.png")));
  ide.ResetRun();
}

}  // namespace
}  // namespace halyard
