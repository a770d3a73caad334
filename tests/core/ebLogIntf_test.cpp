// Log levels, message types, the older logger, the logger base and the start-up self-check.
#include "core/ebLogIntf.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/CheckCompilerInterfaceRefCountSemantics.h"
#include "core/StringList.h"
#include "core/ebLogBase.h"
#include "support/FormatCountingLog.h"

namespace halyard {
namespace {

// A log sink that stores each line handed to WriteLine, in order, in place of printing it. Only
// the output step is overridden, so the threshold and the formatting under test remain those of
// the inherited logger. The level passed to WriteLine is ignored, as tests compare text only.
class TRecordingLog : public TebConsoleLog {
 public:
  explicit TRecordingLog(int level) : TebConsoleLog(level) {}
  std::vector<std::string> Lines;

 protected:
  void WriteLine(int, const std::string& line) override { Lines.push_back(line); }
};

TEST(LogLevels, ThresholdKeepsLevelsAtOrBelowIt) {
  for (int level = 0; level < kLogLevelCount; ++level) {
    // With threshold 2 the levels 0, 1 and 2 pass and 3 does not. With threshold 0 only level 0
    // passes.
    EXPECT_EQ(LevelPasses(level, 2), level <= 2) << level;
    EXPECT_EQ(LevelPasses(level, 0), level == 0) << level;
  }
  EXPECT_EQ(LogLevelName(0), "None");
  EXPECT_EQ(LogLevelName(6), "Details");
  // A level past the last name gives an empty string; MessageTypeName below does the same for 46
  // and -1.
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
  // Calling through the interface reference makes overload resolution use the overloads declared
  // by IebLog, not those visible in the recording class.
  IebLog& asLog = *log;
  asLog.SendString(llError, "Sent %s", {"REF"}, "to %d", {3});
  // llInfo lies above the llError threshold, so this call adds nothing, and the four calls leave
  // three lines.
  asLog.SendString(llInfo, "dropped %s", {"x"}, "value");
  asLog.SendFmtMsg(llError, mtWarning, "%d%%", {50});
  // A format that does not fit its argument must not throw or lose the message. The name becomes
  // the format text followed by a notice, and the value "kept" is still logged.
  asLog.SendString(llError, "bad %d", {"text"}, "kept");
  EXPECT_EQ(log->Lines, (std::vector<std::string>{"Sent REF = to 3", "Warning: 50%",
                                                  "bad %d [Format 'bad %d' invalid or "
                                                  "incompatible with argument] = kept"}));
}

TEST(LogBase, AutoExitLogsTheExitWhenReleased) {
  auto log = MakeRef<TRecordingLog>(llDebug);
  {
    // The guard needs a name. An unnamed result would be released at the end of this statement,
    // and "Exit Work" would come before "inside = 1".
    TRef<IInterface> guard = log->EnterMethodAutoExit(nullptr, "Work");
    log->SendString(llDebug, "inside", "1");
  }
  EXPECT_EQ(log->Lines, (std::vector<std::string>{"Enter Work", "inside = 1", "Exit Work"}));
}

TEST(LogBase, FormatsOnlyTheLinesTheSinkKeeps) {
  struct Case {
    const char* name;
    int level;  // the call's level; method entry and exit count as llDebug
    std::function<void(IebLog&)> call;
    std::vector<std::string> lines;  // kept at threshold `level`
    // Counts formatted texts, not lines: a call whose name and value both have formats counts 2,
    // while entry and exit sharing one text count 1.
    int formats;                     // texts formatted at threshold `level`
  } cases[] = {
      {"fmt msg", llError, [](IebLog& l) { l.SendFmtMsg(llError, mtInfo, "n=%d", {7}); },
       {"Info: n=7"}, 1},
      {"integer", llInfo, [](IebLog& l) { l.SendInteger(llInfo, "%s", {"count"}, 3); },
       {"count = 3"}, 1},
      {"stack", llDebug, [](IebLog& l) { l.SendStackTrace(llDebug, "at %s", {"here"}); },
       {"Stack trace: at here"}, 1},
      {"string value fmt", llDebug,
       [](IebLog& l) { l.SendString(llDebug, "Key", "%d-%d", {1, 2}); }, {"Key = 1-2"}, 1},
      {"string both fmt", llDebug,
       [](IebLog& l) { l.SendString(llDebug, "%s", {"Key"}, "%d", {5}); }, {"Key = 5"}, 2},
      {"string params", llDebug,
       [](IebLog& l) { l.SendString(llDebug, "Key", MakeFormatParams("<%s>", {"v"})); },
       {"Key = <v>"}, 1},
      {"string list", llDebug,
       [](IebLog& l) { l.SendStringList(llDebug, "%d items", {0}, TStringList()); },
       {"0 items"}, 1},
      {"xml", llDebug, [](IebLog& l) { l.SendXMLData(llDebug, "%s", {"doc"}, "<a/>"); },
       {"doc\n<a/>"}, 1},
      {"enter", llDebug, [](IebLog& l) { l.EnterMethod(nullptr, "Run - %s", {"A"}); },
       {"Enter Run - A"}, 1},
      {"exit", llDebug, [](IebLog& l) { l.ExitMethod(nullptr, "Run - %s", {"A"}); },
       {"Exit Run - A"}, 1},
      {"enter auto exit", llDebug,
       [](IebLog& l) {
         // The guard is released when the lambda returns, so the exit line is already recorded
         // when the caller compares the lines.
         TRef<IInterface> guard = l.EnterMethodAutoExit(nullptr, "Run - %s", {"A"});
       },
       {"Enter Run - A", "Exit Run - A"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto kept = MakeRef<TFormatCountingLog<TRecordingLog>>(c.level);
    c.call(*kept);
    EXPECT_EQ(kept->Lines, c.lines);
    EXPECT_EQ(kept->Formatted, c.formats);
    // Tries the lowest threshold and the one just below the call's level, which is the closest
    // that must still drop it. The int{} gives both list elements the same type.
    for (int threshold : {int{llNone}, c.level - 1}) {
      auto dropping = MakeRef<TFormatCountingLog<TRecordingLog>>(threshold);
      c.call(*dropping);
      EXPECT_TRUE(dropping->Lines.empty()) << threshold;
      // An empty line list alone would not show that the formatting was skipped; this count does,
      // so a dropped call must decide on its level before it builds any text.
      EXPECT_EQ(dropping->Formatted, 0) << threshold;
    }
  }
}

TEST(QDLogger, EveryCallReturnsWithoutOutput) {
  // Only stderr is captured, and GetCapturedStderr ends the capture, so the calls to be checked
  // must stand between the two.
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
                 // The returned guard is discarded, so it is released at the end of this
                 // statement, before "1" is added. The trace then has the release ahead of the
                 // work, and the check must throw.
                 TAutoObj::EnterAutoExit(trace);
                 trace.push_back("1");
               }),
               ECompilerInterfaceSemanticsFailure);
}

}  // namespace
}  // namespace halyard
