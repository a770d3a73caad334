// The system-log sink: its threshold and machine-wide cap, the events and data items it writes
// (through a recording stand-in for the journal), exception chains and the argument texts.
#include "logging/ebWinEventLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/ebAppClusterID.h"
#include "core/ebFormatException.h"
#include "core/ebLogDataThreadElements.h"
#include "logging/RecordingEventApi.h"
#include "logging/ebCodeSiteLogging.h"
#include "logging/ebFormatDeconstruction.h"
#include "platform/KeyStore.h"
#include "support/ScopedEnv.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Serves as the cluster id in the events and also as the name of the registry value that holds
// this cluster's own cap.
constexpr const char* kClusterId = "{0A529690-3CF4-4FAC-B5ED-A594453503BA}";

// Every test starts with its own key stores, no switches and a fresh recorder. A sink made without
// further settings therefore has a threshold and a cap of 2.
class WinEventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = fs::path(::testing::TempDir()) / ("eventlog-" + std::to_string(::getpid()));
    // The name holds just the process id, so tests in one process reuse the folder, and a cap left
    // behind by an aborted test would otherwise count here.
    fs::remove_all(FRoot);
    fs::create_directories(FRoot);
    SetKeyStoreFiles((FRoot / "user").string(), (FRoot / "machine").string());
    SetAppClusterID(StringToGUID(kClusterId));
    SetCmdLineParams(std::vector<std::string>{});
    // Request, session and actor ids are kept per thread and go into the events, so values from an
    // earlier test on this thread must be dropped.
    TLoggingThreadVars::Clear();
    FApi = MakeRef<TRecordingEventApi>();
  }
  void TearDown() override {
    SetKeyStoreFiles("", "");
    fs::remove_all(FRoot);
  }

  // An empty value name writes the key's default value, which applies to any cluster; the cluster
  // id as the name writes the value for that cluster alone.
  void SetCap(const std::string& valueName, const std::string& levelName) {
    TKeyStore(krLocalMachine).WriteString(kWinLogMaxLogLevelKey, valueName, levelName);
  }
  // A new sink already has its starting threshold from the switch and the cap, so a test writes
  // both before it calls this.
  TRef<TebWinEventLog> MakeSink() { return MakeRef<TebWinEventLog>(FApi); }

  fs::path FRoot;
  TRef<TRecordingEventApi> FApi;
};

TEST_F(WinEventLogTest, ThresholdIsCappedByTheMachineWideSetting) {
  // The cluster's value is looked at first, then the default value, then 2. With "Details" as
  // default and "Info" for the cluster, a written 6 becomes 3. With "Bogus" for the cluster the
  // default counts again, and a written 5 stays 5.
  struct Case {
    const char* defaultValue;  // nullptr: not written
    const char* clusterValue;
    int written;
    int expected;
  } cases[] = {
      {nullptr, nullptr, 6, 2},     // no key: cap 2
      {"Details", nullptr, 6, 6},   // default value
      {"details", "Info", 6, 3},    // the cluster's own value wins
      {"Details", "Bogus", 5, 5},   // an unknown name counts as absent
      {"Nonsense", nullptr, 6, 2},  // nothing usable: 2
      {"Details", nullptr, 1, 1},   // lower levels stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaultValue ? c.defaultValue : "-") + "/" +
                 (c.clusterValue ? c.clusterValue : "-"));
    // Removes the values of the previous case; a case with nullptr depends on the value really
    // being absent.
    TKeyStore(krLocalMachine).DeleteKey(kWinLogMaxLogLevelKey);
    if (c.defaultValue) SetCap("", c.defaultValue);
    if (c.clusterValue) SetCap(kClusterId, c.clusterValue);
    TRef<TebWinEventLog> sink = MakeSink();
    // The cap limits the threshold but does not raise it: even under "Details" a new sink starts
    // at 2.
    EXPECT_EQ(sink->LogLevel(), 2);
    sink->SetLogLevel(c.written);
    EXPECT_EQ(sink->LogLevel(), c.expected);
  }
}

TEST_F(WinEventLogTest, IntegerValueInTheKeyCountsAsAbsent) {
  // The cap is a level name stored as a string. The integer 6 is not taken as a level, so the cap
  // stays 2.
  TKeyStore(krLocalMachine).WriteInteger(kWinLogMaxLogLevelKey, "", 6);
  TRef<TebWinEventLog> sink = MakeSink();
  sink->SetLogLevel(6);
  EXPECT_EQ(sink->LogLevel(), 2);
}

// The file named by the variable really holds "Details", so a sink that followed the environment
// would reach 6. Staying at 2 shows that the cap ignores the variable.
TEST_F(WinEventLogTest, CapIsNotTakenFromAStoreTheEnvironmentNames) {
  SetCap("", "Details");
  const std::string userMachineFile = (FRoot / "machine").string();
  // An empty machine path takes away the explicit file set in SetUp, which would otherwise supply
  // the cap itself.
  SetKeyStoreFiles((FRoot / "user").string(), "");
  ScopedEnv redirect("HALYARD_MACHINE_KEYSTORE", userMachineFile);
  TRef<TebWinEventLog> sink = MakeSink();
  sink->SetLogLevel(6);
  EXPECT_EQ(sink->LogLevel(), 2);
}

// The level may follow a colon or an equals sign, stand in the next parameter or, as with "None",
// be joined to the switch name. Letter case does not matter. "Details" under a cap of "Info" gives
// 3, and an unknown name such as "loud" leaves 2.
TEST_F(WinEventLogTest, SwitchNamesTheStartingThresholdWithinTheCap) {
  struct Case {
    std::vector<std::string> params;
    const char* cap;
    int expected;
  } cases[] = {
      {{"-WinEventLogSeverityThreshold:debug"}, "Details", 4},
      {{"/wineventlogseveritythreshold", "Info"}, "Details", 3},
      {{"-WinEventLogSeverityThresholdNone"}, "Details", 0},
      {{"-WinEventLogSeverityThreshold=Details"}, "Info", 3},
      {{"-WinEventLogSeverityThreshold:loud"}, "Details", 2},
      {{"-other"}, "Details", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.front());
    // Each case writes the default value again, so nothing has to be deleted between cases.
    SetCap("", c.cap);
    SetCmdLineParams(c.params);
    EXPECT_EQ(MakeSink()->LogLevel(), c.expected);
  }
}

TEST_F(WinEventLogTest, WritesOnlyLevelsAtOrBelowTheThresholdWithEventLevel16PlusLevel) {
  TRef<TebWinEventLog> sink = MakeSink();
  // Seven levels are sent to a sink at threshold 2, and just levels 0, 1 and 2 come through. Their
  // event levels are 16, 17 and 18.
  for (int level = 0; level <= 6; ++level) sink->SendString(level, "m", std::to_string(level));
  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 3u);
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(events[level].Descriptor.Id, 3);
    EXPECT_EQ(events[level].Descriptor.Version, 2);
    EXPECT_EQ(events[level].Descriptor.Level, 16 + level);
    EXPECT_EQ(events[level].Descriptor.Channel, 17);
    EXPECT_EQ(events[level].Descriptor.Keyword, 0x4000000000000000ULL);
    EXPECT_EQ(events[level].Value("VALUE"), std::to_string(level));
  }
  EXPECT_EQ(events[0].Message, "m = 0");
}

// The order of the items matters as much as their values: text and value, then the context ids,
// then the format, the argument count and forty numbered argument slots.
TEST_F(WinEventLogTest, FormattedIntegerCarriesFormatCountAndFortyInsertionStrings) {
  TLoggingThreadVars::UseRequestID("req-1");
  TLoggingThreadVars::PushAndUseAuthActor("dr.who");
  TRef<TebWinEventLog> sink = MakeSink();
  sink->SendInteger(2, "Got %d of %s", {5, "abc"}, 7);

  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 1u);
  const TRecordedEvent& event = events[0];
  EXPECT_EQ(event.Descriptor.Id, 1);
  EXPECT_EQ(event.Descriptor.Version, 6);
  std::vector<std::string> expectedNames = {"MSG",        "VALUE",          "CLUSTER_ID",
                                            "REQUEST_ID", "CORRELATION_ID", "SESSION_ID",
                                            "ACTOR",      "MSG_FORMAT",     "MSG_ARG_COUNT"};
  // Builds MSG_ARG_01 to MSG_ARG_40. The longest name takes ten characters and the terminator,
  // which fits the buffer of 16.
  for (int i = 1; i <= 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "MSG_ARG_%02d", i);
    expectedNames.push_back(name);
  }
  EXPECT_EQ(event.Names(), expectedNames);
  EXPECT_EQ(event.Value("MSG"), "Got 5 of abc");
  EXPECT_EQ(event.Value("VALUE"), "7");
  EXPECT_EQ(event.Value("CLUSTER_ID"), kClusterId);
  EXPECT_EQ(event.Value("REQUEST_ID"), "req-1");
  EXPECT_EQ(event.Value("ACTOR"), "dr.who");
  EXPECT_EQ(event.Value("MSG_FORMAT"), "Got %d of %s");
  EXPECT_EQ(event.Value("MSG_ARG_COUNT"), "2");
  EXPECT_EQ(event.Value("MSG_ARG_01"), "5");
  EXPECT_EQ(event.Value("MSG_ARG_02"), "abc");
  // The nine named items take indexes 0 to 8, so argument i sits at 8 + i, and the third one at
  // 11. Unused slots are written as empty strings, which keeps the number of items the same for
  // any argument count.
  for (int i = 3; i <= 40; ++i) EXPECT_EQ(event.Data[8 + i].Value, "") << i;
}

TEST_F(WinEventLogTest, SessionIdIsWrittenInItsLogFormNeverInClear) {
  TLoggingThreadVars::UseAuthSessionID("bearer-abc123");
  TRef<TebWinEventLog> sink = MakeSink();
  sink->SendMsg(1, mtInfo, "login");
  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 1u);
  std::string session = events[0].Value("SESSION_ID");
  EXPECT_EQ(session, LogSafeSessionID("bearer-abc123"));
  // Needed beside the comparison above: if LogSafeSessionID returned the id unchanged, that
  // comparison would still hold, but this one would fail.
  EXPECT_EQ(session.find("abc123"), std::string::npos);
  EXPECT_FALSE(session.empty());
}

// Twelve calls lead to nine events. The memory status, the check-point reset and the stack trace
// write nothing, although two of them are sent at level 0 and so are not held back by the
// threshold.
TEST_F(WinEventLogTest, EventsOfEachOperationHaveTheirIdsVersionsAndItems) {
  SetCap("", "Details");
  TRef<TebWinEventLog> sink = MakeSink();
  // Raised because the formatted string goes out at level 3, which the starting threshold of 2
  // would drop. The cap has to allow it first.
  sink->SetLogLevel(6);
  TStringList list;
  list.Add("one");
  list.Add("two");
  sink->AddCheckPoint();
  sink->AddSeparator();
  sink->SendString(3, "Msg %s", {"x"}, "V%d", {9});
  sink->SendStringList(2, "L", list);
  sink->Send(2, mtNote, "flag", true);
  sink->Send(2, mtNote, "ratio", 2.5);
  sink->Send(2, mtNote, "count", 12);
  sink->SendFmtMsg(2, mtWarning, "%s!", {"hey"});
  sink->SendXMLData(2, "doc", "<a/>");
  sink->SendMemoryStatus(0);
  sink->ResetCheckPoint();
  sink->SendStackTrace(0, "st");

  // The version depends on the form of the call as well as on the operation: a string has version
  // 2 when sent plain and 16 when both message and value are formatted. The level is again 16 plus
  // the level sent, and the check point and the separator count as level 0.
  struct Expected {
    int id, version, level;
  } expected[] = {{18, 2, 16}, {19, 2, 16}, {3, 16, 19}, {7, 3, 18}, {9, 2, 18},
                  {11, 2, 18}, {12, 2, 18}, {14, 2, 18}, {17, 3, 18}};
  auto events = FApi->Events();
  ASSERT_EQ(events.size(), std::size(expected));
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].Descriptor.Id, expected[i].id);
    EXPECT_EQ(events[i].Descriptor.Version, expected[i].version);
    EXPECT_EQ(events[i].Descriptor.Level, expected[i].level);
  }
  // A check point has no text, so its event carries nothing but the five context items.
  EXPECT_EQ(events[0].Names(), (std::vector<std::string>{"CLUSTER_ID", "REQUEST_ID",
                                                         "CORRELATION_ID", "SESSION_ID", "ACTOR"}));
  EXPECT_EQ(events[2].Value("MSG"), "Msg x");
  EXPECT_EQ(events[2].Value("VALUE"), "V9");
  EXPECT_EQ(events[2].Value("VALUE_FORMAT"), "V%d");
  EXPECT_EQ(events[2].Value("VALUE_ARG_01"), "9");
  EXPECT_EQ(events[2].Value("MSG_ARG_01"), "x");
  // Every list entry ends with a line break, the last one included.
  EXPECT_EQ(events[3].Value("LIST"), "one\r\ntwo\r\n");
  // A Boolean true is written as -1, not as 1 or "true", so a reader of the events has to compare
  // with that.
  EXPECT_EQ(events[4].Value("VALUE"), "-1");
  EXPECT_EQ(events[4].Value("MSG_TYPE"), "8");
  EXPECT_EQ(events[5].Value("VALUE"), "2.5");
  EXPECT_EQ(events[6].Value("VALUE"), "12");
  EXPECT_EQ(events[7].Value("MSG"), "hey!");
  EXPECT_EQ(events[8].Value("XML_DATA"), "<a/>");
}

TEST_F(WinEventLogTest, MethodEventsNeedAThresholdAboveInfo) {
  SetCap("", "Details");
  TRef<TebWinEventLog> sink = MakeSink();
  sink->SetLogLevel(3);
  sink->EnterMethod(nullptr, "Quiet");
  // Below the needed threshold no exit object is returned at all, so callers have to accept an
  // empty result.
  EXPECT_FALSE(sink->EnterMethodAutoExit(nullptr, "Quiet"));
  EXPECT_TRUE(FApi->Events().empty());

  sink->SetLogLevel(4);
  {
    // The enter event is written by this call and the exit event when the reference goes at the
    // closing brace. The exit repeats the formatted name "Run 3".
    TRef<IInterface> exit = sink->EnterMethodAutoExit(sink.get(), "Run %d", {3});
    ASSERT_TRUE(exit);
  }
  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Descriptor.Id, 4);
  EXPECT_EQ(events[0].Descriptor.Version, 2);
  // Method events count as level 4, hence 16 + 4 = 20, and a threshold of 4 is the lowest that
  // lets them through.
  EXPECT_EQ(events[0].Descriptor.Level, 20);
  EXPECT_EQ(events[0].Value("METHOD"), "Run 3");
  EXPECT_EQ(events[0].Value("CLASS"), "TebWinEventLog");
  EXPECT_EQ(events[0].Value("METHOD_FORMAT"), "Run %d");
  EXPECT_EQ(events[1].Descriptor.Id, 5);
  EXPECT_EQ(events[1].Value("METHOD"), "Run 3");
}

// Called directly, without a multi-log in front, the sink walks the inner exceptions itself. Depth
// runs from 0 for the outermost to 2 for the innermost, and the formatted location is repeated in
// each event.
TEST_F(WinEventLogTest, ExceptionChainWritesOneEventPerExceptionWithDepthAndChainId) {
  EQDException outer("Outer %s failed", {"job"});
  auto middle = std::make_shared<EQDException>("middle");
  middle->SetInnerException(std::make_shared<Exception>("inner"));
  outer.SetInnerException(middle);
  TRef<TebWinEventLog> sink = MakeSink();
  sink->SendException(outer, "At %s", {"Run"}, true);

  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 3u);
  for (int depth = 0; depth < 3; ++depth) {
    SCOPED_TRACE(depth);
    const TRecordedEvent& event = events[depth];
    EXPECT_EQ(event.Descriptor.Id, 6);
    EXPECT_EQ(event.Descriptor.Version, 18);
    // Exceptions are written at level 2, so the event level is 16 + 2 = 18, whatever their depth.
    EXPECT_EQ(event.Descriptor.Level, 18);
    EXPECT_EQ(event.Data.size(), 32u);
    EXPECT_EQ(event.Value("DEPTH"), std::to_string(depth));
    EXPECT_EQ(event.Value("CHAIN_ID"), events[0].Value("CHAIN_ID"));
    EXPECT_EQ(event.Value("LOCATION"), "At Run");
    EXPECT_EQ(event.Value("LOCATION_FORMAT"), "At %s");
    EXPECT_EQ(event.Value("LOCATION_ARG_01"), "Run");
    EXPECT_EQ(event.Value("MSG_TYPE"), "37");
  }
  // The formatted form keeps the chain id in upper case.
  std::string chainId = events[0].Value("CHAIN_ID");
  // A GUID in text form has 32 hexadecimal digits, four hyphens and two braces, which makes 38
  // characters.
  EXPECT_EQ(chainId.size(), 38u);
  EXPECT_EQ(chainId, UpperCase(chainId));
  EXPECT_EQ(events[0].Value("EXCEPTION_CLASS"), "EQDException");
  EXPECT_EQ(events[0].Value("EXCEPTION_MESSAGE"), "Outer job failed");
  // EQDException keeps its format and arguments apart from the finished message, so the event can
  // carry "Outer %s failed" and "job" beside "Outer job failed".
  EXPECT_EQ(events[0].Value("MESSAGE_FORMAT"), "Outer %s failed");
  EXPECT_EQ(events[0].Value("MESSAGE_ARG_COUNT"), "1");
  EXPECT_EQ(events[0].Value("MESSAGE_ARG_01"), "job");
  EXPECT_EQ(events[2].Value("EXCEPTION_MESSAGE"), "inner");
}

TEST_F(WinEventLogTest, ExceptionBacktraceEventKeepsItsTraceHashAndLowerCaseChainId) {
  TRef<TebWinEventLog> sink = MakeSink();
  TGUID chain = StringToGUID("{ABCDEF01-2345-6789-ABCD-EF0123456789}");
  // The id is given in upper case and must come out in lower case, unlike in the formatted form.
  // The trace is stored whole, but its hash leaves out the date line, so the same trace hashes
  // alike at any time.
  sink->SendExceptionBacktrace(Exception("boom"), "Here", "date/time : now\r\nframe 1\r\n", 1,
                               chain);
  sink->SendExceptionBacktrace(Exception("calm"), "There", "", 0, TGUID{});
  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Descriptor.Version, 2);
  EXPECT_EQ(events[0].Data.size(), 25u);
  EXPECT_EQ(events[0].Value("CHAIN_ID"), "{abcdef01-2345-6789-abcd-ef0123456789}");
  EXPECT_EQ(events[0].Value("BACKTRACE"), "date/time : now\r\nframe 1\r\n");
  EXPECT_EQ(events[0].Value("BACKTRACE_HASH"), BackTraceHash("frame 1\r\n"));
  EXPECT_EQ(events[0].Value("DEPTH"), "1");
  // A zero chain id is written as an empty string, not as a row of zeros, and an empty trace has
  // an empty hash.
  EXPECT_EQ(events[1].Value("CHAIN_ID"), "");
  EXPECT_EQ(events[1].Value("BACKTRACE_HASH"), "");
}

TEST_F(WinEventLogTest, PlainExceptionMessageIsTakenApartByTheRegisteredFormats) {
  // An ordinary exception has just its finished text. The registered format lets the sink find the
  // pattern in that text again and recover "abc" as the argument.
  TFormatStringDeconstructor::RegisterFormatString("'%s' is not a valid integer value");
  TRef<TebWinEventLog> sink = MakeSink();
  sink->SendExceptionBacktrace(EConvertError("'abc' is not a valid integer value"), "Parse", "", 0,
                               TGUID{});
  sink->SendExceptionBacktrace(Exception("no format here"), "Parse", "", 0, TGUID{});
  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Value("MESSAGE_FORMAT"), "'%s' is not a valid integer value");
  EXPECT_EQ(events[0].Value("MESSAGE_ARG_COUNT"), "1");
  EXPECT_EQ(events[0].Value("MESSAGE_ARG_01"), "abc");
  // A text that fits no registered format leaves the format empty and the count at 0; the event is
  // still written.
  EXPECT_EQ(events[1].Value("MESSAGE_FORMAT"), "");
  EXPECT_EQ(events[1].Value("MESSAGE_ARG_COUNT"), "0");
  // The list of formats is shared by the process, so the entry is removed before other tests take
  // messages apart.
  TFormatStringDeconstructor::UnRegisterFormatString("'%s' is not a valid integer value");
}

// The cap "Security" stands for level 1 and pulls the starting threshold down from 2. Exceptions
// count as level 2 and are dropped, while the check point at level 0 still gets through, which
// leaves one event.
TEST_F(WinEventLogTest, ExceptionsNeedAThresholdOfAtLeastError) {
  SetCap("", "Security");
  TRef<TebWinEventLog> sink = MakeSink();
  EXPECT_EQ(sink->LogLevel(), 1);
  sink->SendException(Exception("x"), "L", false);
  sink->AddCheckPoint();
  auto events = FApi->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Descriptor.Id, 18);
}

// Registration waits for the first event, so several threads may reach it at once. Exactly one may
// register, and no event may be lost meanwhile: 4 threads times 50 messages make 200.
TEST_F(WinEventLogTest, RegistersOnceOnFirstEventEvenFromSeveralThreads) {
  {
    TRef<TebWinEventLog> sink = MakeSink();
    EXPECT_FALSE(sink->IsSupported());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
      threads.emplace_back([&sink] {
        for (int j = 0; j < 50; ++j) sink->SendMsg(0, mtInfo, "m");
      });
    // The threads use the sink through a reference, so they must have ended before it is read
    // below and released at the end of the block.
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(sink->IsSupported());
    EXPECT_EQ(FApi->Registrations(), 1);
    EXPECT_EQ(GUIDToString(FApi->LastProvider()), "{E596115A-FADE-494A-A1D3-E86CC89713A1}");
    EXPECT_EQ(FApi->Events().size(), 200u);
  }
  // Checked outside the block because the provider is unregistered when the last reference to the
  // sink goes.
  EXPECT_EQ(FApi->Unregistrations(), 1);
}

// An explicit index also moves the position for what follows: in "%1:s %s" the first takes
// argument 1, "b", and the second goes on with argument 2, "c". A doubled percent sign uses no
// argument. A value the specifier cannot show gives an empty text but is still counted.
TEST(EventArgStrings, TakeArgumentsInOrderOrByExplicitIndex) {
  struct Case {
    const char* fmt;
    TArgs args;
    int count;
    std::vector<std::string> texts;  // first three
  } cases[] = {
      {"%d then %s", {5, "abc"}, 2, {"5", "abc", ""}},
      {"%1:s and %0:s", {"a", "b"}, 2, {"b", "a", ""}},
      {"%1:s %s", {"a", "b", "c"}, 2, {"b", "c", ""}},
      {"100%% %s", {"x"}, 1, {"x", "", ""}},
      {"%-6s|%.2f", {"ab", 1.5}, 2, {"ab    ", "1.50", ""}},
      {"%s %s", {true, "t"}, 2, {"", "t", ""}},
      {"no args %s", {}, 0, {"", "", ""}},
      {"%d", {"not a number"}, 1, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmt);
    // Starts at a value that cannot be a real count, so the test notices if ArgStrings leaves it
    // unset.
    int count = -1;
    EXPECT_EQ(ArgStrings(c.fmt, c.args, 3, count), c.texts);
    EXPECT_EQ(count, c.count);
  }
  TArgs thirteen;
  // Argument i holds i * 10, so index 12 must give "120". Reading just one digit of the index
  // would pick argument 1 and give "10".
  for (int i = 0; i < 13; ++i) thirteen.push_back(i * 10);
  int count = 0;
  EXPECT_EQ(ArgStrings("%12:d", thirteen, 1, count), std::vector<std::string>{"120"});
  // The count covers every specifier, even beyond the texts kept.
  ArgStrings("%d %d %d %d", {1, 2, 3, 4}, 2, count);
  EXPECT_EQ(count, 4);
}

TEST(EventBackTraceHash, IsLookup3OfTheUtf16BytesWithoutTheDateLine) {
  const char* text = "Four score and seven years ago";
  // The seed enters the starting state, which for empty input is the result itself. The next two
  // checks hash the same 30 characters with seeds 0 and 1 and must differ.
  EXPECT_EQ(HashLittle("", 0, 0), 0xdeadbeefu);
  EXPECT_EQ(HashLittle(text, 30, 0), 0x17770551u);
  EXPECT_EQ(HashLittle(text, 30, 1), 0xcd628161u);
  // Spelled out byte by byte, low byte first, because "ab" in UTF-16 contains zero bytes that a
  // string literal would end at. The length 4 is passed on for the same reason.
  std::string utf16 = {'a', 0, 'b', 0};
  // Eight hexadecimal digits and the terminator.
  char expected[9];
  std::snprintf(expected, sizeof expected, "%08X", HashLittle(utf16.data(), 4, 0));
  EXPECT_EQ(BackTraceHash("ab"), expected);
  // The first line starts with "date/time" and is left out together with its line break, so the
  // hash equals that of "ab" alone.
  EXPECT_EQ(BackTraceHash("date/time: x\r\nab"), expected);
  EXPECT_EQ(BackTraceHash(""), "");
}

}  // namespace
}  // namespace halyard
