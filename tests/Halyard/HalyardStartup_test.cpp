/*
 * Checks that registering the CodeSite start-up procedure twice leaves one entry, and that a
 * finalisation backtrace is written only when a setting or a file in the current folder asks for
 * it. The backtrace tests read the results back through fakes shared with the running framework.
 */
#include "Halyard/HalyardStartup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ebFrame.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

TEST(HalyardStartup, CodeSiteInitRegistersOnceAtPriorityZero) {
  // The registry is shared, so it is emptied first for an exact count and again afterwards to
  // leave no entry behind.
  FrameworkReg().Clear();
  RegisterCodeSiteInit();
  RegisterCodeSiteInit();
  const auto procedures = FrameworkReg().Procedures();
  ASSERT_EQ(procedures.size(), 1u);
  EXPECT_EQ(StartShutKey(procedures[0]), "00000-ebCodeSiteInit");
  FrameworkReg().Clear();
}

// The framework with a settings store and a status manager, run from a folder of the test's own.
class FinalisationBacktraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FStorage = MakeRef<TFakeStorage>();
    FStatus = MakeRef<TStatusTexts>();
    FLog = MakeRef<TLinesLog>();
    TTestServices services;
    services.GlobalStorage = FStorage;
    services.StatusManager = FStatus;
    services.Log = FLog;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  ScopedFolder FFolder{"backtrace"};
  // Declared after FFolder because members are built in order and this needs its path; it is also
  // destroyed first.
  ScopedCurrentDirectory FInFolder{FFolder.Path()};
  TRef<TFakeStorage> FStorage;
  TRef<TStatusTexts> FStatus;
  TRef<TLinesLog> FLog;
};

TEST_F(FinalisationBacktraceTest, TheFileInTheCurrentFolderOrTheSettingAsksForIt) {
  EXPECT_FALSE(WantBacktraceOnFinalization());
  // With neither file nor setting, the call must leave no status text.
  LogFinalizationBacktrace();
  EXPECT_TRUE(FStatus->Texts().empty());

  FStorage->Set("Framework", "LogBacktraceOnFinalization", "1");
  EXPECT_TRUE(WantBacktraceOnFinalization());

  // The file wins over a setting that says no.
  FStorage->Set("Framework", "LogBacktraceOnFinalization", "0");
  EXPECT_FALSE(WantBacktraceOnFinalization());
  // Empty content suffices: the file's presence decides.
  FFolder.Write("LogBacktraceOnFinalization", "");
  EXPECT_TRUE(WantBacktraceOnFinalization());

  LogFinalizationBacktrace();
  const auto texts = FStatus->Texts();
  ASSERT_EQ(texts.size(), 1u);
  // rfind from position 0 matches only a prefix; the size check then demands text beyond the
  // heading.
  EXPECT_EQ(texts[0].rfind("0: ebFrameInit Finalisation\r\n", 0), 0u) << texts[0];
  EXPECT_GT(texts[0].size(), std::string("0: ebFrameInit Finalisation\r\n").size());
  EXPECT_FALSE(FLog->LinesWith("ebFrameInit Finalisation").empty());
}

}  // namespace
}  // namespace halyard
