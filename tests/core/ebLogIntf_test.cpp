// Log levels, message types, the older logger, the logger base and the start-up self-check.
#include "core/ebLogIntf.h"

#include <gtest/gtest.h>

#include "core/CheckCompilerInterfaceRefCountSemantics.h"
#include "core/ebLogBase.h"

namespace halyard {
namespace {

class TRecordingLog : public TebConsoleLog {
 public:
  explicit TRecordingLog(int level) : TebConsoleLog(level) {}
  std::vector<std::string> Lines;

 protected:
  void WriteLine(int, const std::string& line) override { Lines.push_back(line); }
};

TEST(LogLevels, ThresholdKeepsLevelsAtOrBelowIt) {
  for (int level = 0; level < kLogLevelCount; ++level) {
    EXPECT_EQ(LevelPasses(level, 2), level <= 2) << level;
    EXPECT_EQ(LevelPasses(level, 0), level == 0) << level;
  }
  EXPECT_EQ(LogLevelName(0), "None");
  EXPECT_EQ(LogLevelName(6), "Details");
  EXPECT_EQ(LogLevelName(7), "");
}

TEST(MessageTypes, NamesOfTheFixedTable) {
  struct Case {
    int type;
    const char* name;
  } cases[] = {{0, "Info"},        {7, "Text"},    {21, "Text"}, {24, "Level1"}, {30, "Level7"},
               {36, "StackTrace"}, {45, "Timing"}, {46, ""},     {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(MessageTypeName(c.type), c.name) << c.type;
}

TEST(LogBase, FormattedVariantsBehaveAsPlainOnesAndRespectTheThreshold) {
  auto log = MakeRef<TRecordingLog>(llError);
  IebLog& asLog = *log;
  asLog.SendString(llError, "Sent %s", {"REF"}, "to %d", {3});
  asLog.SendString(llInfo, "dropped %s", {"x"}, "value");
  asLog.SendFmtMsg(llError, mtWarning, "%d%%", {50});
  asLog.SendString(llError, "bad %d", {"text"}, "kept");
  EXPECT_EQ(log->Lines, (std::vector<std::string>{"Sent REF = to 3", "Warning: 50%",
                                                  "bad %d [Format 'bad %d' invalid or "
                                                  "incompatible with argument] = kept"}));
}

TEST(LogBase, AutoExitLogsTheExitWhenReleased) {
  auto log = MakeRef<TRecordingLog>(llDebug);
  {
    TRef<IInterface> guard = log->EnterMethodAutoExit(nullptr, "Work");
    log->SendString(llDebug, "inside", "1");
  }
  EXPECT_EQ(log->Lines, (std::vector<std::string>{"Enter Work", "inside = 1", "Exit Work"}));
}

TEST(QDLogger, EveryCallReturnsWithoutOutput) {
  testing::internal::CaptureStderr();
  QDLogger().AddCheckPoint();
  QDLogger().SendFmtMsg("%s", {"x"});
  QDLogger().SendDateTime(0, "when", 1.5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SelfCheck, ScopeReleaseOrder) {
  EXPECT_NO_THROW(CheckCompilerInterfaceRefCountSemantics());
  // A guard released before the scope's work makes the check fail.
  EXPECT_THROW(CheckCompilerInterfaceRefCountSemantics([](std::vector<std::string>& trace) {
                 TAutoObj::EnterAutoExit(trace);
                 trace.push_back("1");
               }),
               ECompilerInterfaceSemanticsFailure);
}

}  // namespace
}  // namespace halyard
