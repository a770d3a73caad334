// The fan-out log: calls reach every sink in order and unchanged, properties are the
// multi-log's own, and exception chains become one record per exception with a chain id.
#include "core/ebException.h"
#include "logging/ebMultiLog.h"

#include <gtest/gtest.h>

#include "core/StringList.h"
#include "core/ebFormatException.h"
#include "logging/RecordingLog.h"

namespace halyard {
namespace {

using Lines = std::vector<std::string>;

// Both sinks write into one journal under the prefixes "A:" and "B:". That makes the order of
// calls across sinks visible, which separate lists could not show.
class MultiLogTest : public ::testing::Test {
 protected:
  MultiLogTest() : FLog(MakeRef<TMultiLog>()) {
    FFirst = MakeRef<TRecordingLog>("A:", &FJournal);
    FSecond = MakeRef<TRecordingLog>("B:", &FJournal);
    FLog->AddLogger(TRef<IebLog>(FFirst.get()));
    FLog->AddLogger(TRef<IebLog>(FSecond.get()));
  }

  // Declared first, so it is destroyed last: the sinks keep a pointer to it and may still be alive
  // while the other members go.
  Lines FJournal;
  TRef<TRecordingLog> FFirst;
  TRef<TRecordingLog> FSecond;
  TRef<TMultiLog> FLog;
};

TEST_F(MultiLogTest, RepeatsEveryCallOnEachSinkInOrderWithFormatsUntouched) {
  TStringList list;
  list.Add("x");
  FLog->AddCheckPoint();
  FLog->SendString(3, "msg", "value");
  // Format and arguments must arrive apart. A multi-log that formatted early would show "m1" and
  // "v7" here instead of m%s,[1] and v%d,[7], and a sink could no longer store the format itself.
  FLog->SendString(2, "m%s", {"1"}, "v%d", {7});
  FLog->SendFmtMsg(4, mtWarning, "n=%d", {5});
  FLog->SendStringList(2, "L%s", {"z"}, list);
  // The journal prints message types as numbers: mtNote appears as 8, and mtWarning in the call
  // above as 1.
  FLog->Send(1, mtNote, "flag", true);
  FLog->SendMemoryStatus(6);
  FLog->SendStackTrace(2, "st");
  EXPECT_EQ(FJournal,
            (Lines{"A:AddCheckPoint()", "B:AddCheckPoint()", "A:SendString(3,msg,value)",
                   "B:SendString(3,msg,value)", "A:SendStringBothFmt(2,m%s,[1],v%d,[7])",
                   "B:SendStringBothFmt(2,m%s,[1],v%d,[7])", "A:SendFmtMsg(4,1,n=%d,[5])",
                   "B:SendFmtMsg(4,1,n=%d,[5])", "A:SendStringListFmt(2,L%s,[z],x)",
                   "B:SendStringListFmt(2,L%s,[z],x)", "A:SendBool(1,8,flag,true)",
                   "B:SendBool(1,8,flag,true)", "A:SendMemoryStatus(6)", "B:SendMemoryStatus(6)",
                   "A:SendStackTrace(2,st)", "B:SendStackTrace(2,st)"}));
}

// Properties are not replayed to a sink that joins later. The multi-log answers reads from its own
// values, so its level of 4 and the late sink's 0 can differ.
TEST_F(MultiLogTest, PropertiesAreItsOwnAndReachOnlySinksPresentWhenWritten) {
  FLog->SetLogLevel(4);
  FLog->SetConnectionString("conn");
  FLog->SetDumbTrace(true);
  FLog->SetLogExceptionBackTraces(true);
  auto late = MakeRef<TRecordingLog>("C:", &FJournal);
  FLog->AddLogger(TRef<IebLog>(late.get()));

  EXPECT_EQ(FLog->LogLevel(), 4);
  EXPECT_EQ(FLog->ConnectionString(), "conn");
  EXPECT_TRUE(FLog->DumbTrace());
  EXPECT_TRUE(FLog->LogExceptionBackTraces());
  EXPECT_EQ(FFirst->LogLevel(), 4);
  EXPECT_EQ(late->LogLevel(), 0);
  // Adding a sink must not call it either; its record stays empty until the next call on the
  // multi-log.
  EXPECT_TRUE(late->Calls().empty());
  EXPECT_EQ(FJournal.front(), "A:SetLogLevel(4)");
}

// AddLogger does not look for duplicates, so a caller that adds a sink twice gets doubled records.
TEST_F(MultiLogTest, SinkAddedTwiceHearsEveryCallTwice) {
  auto log = MakeRef<TMultiLog>();
  auto sink = MakeRef<TRecordingLog>();
  log->AddLogger(TRef<IebLog>(sink.get()));
  log->AddLogger(TRef<IebLog>(sink.get()));
  log->SendMsg(2, mtInfo, "twice");
  EXPECT_EQ(sink->Calls(), (Lines{"SendMsg(2,0,twice)", "SendMsg(2,0,twice)"}));
}

// Without sinks the calls do nothing, yet EnterMethodAutoExit still returns an object, so callers
// can hold the result without a special case.
TEST(MultiLogEmpty, AcceptsEveryCallAndStillReturnsAnExitObject) {
  auto log = MakeRef<TMultiLog>();
  log->SendString(0, "a", "b");
  log->SendException(Exception("x"), "here", true);
  TRef<IInterface> exit = log->EnterMethodAutoExit(nullptr, "Run");
  EXPECT_TRUE(exit);
}

// The multi-log walks the inner exceptions itself and sends one back-trace call per exception,
// counting the depth from 0 at the outermost. The sinks therefore need not follow the chain.
TEST_F(MultiLogTest, ExceptionChainGivesOneRecordPerExceptionWithDepthAndSharedChainId) {
  // Outer -> middle -> inner.
  EQDException outer("outer");
  auto middle = std::make_shared<EQDException>("middle");
  middle->SetInnerException(std::make_shared<Exception>("inner"));
  outer.SetInnerException(middle);

  FLog->SendException(outer, "Loc", false);

  auto records = FFirst->Exceptions();
  ASSERT_EQ(records.size(), 3u);
  for (int depth = 0; depth < 3; ++depth) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(records[depth].Depth, depth);
    EXPECT_EQ(records[depth].Location, "Loc");
    EXPECT_EQ(records[depth].ChainId, records[0].ChainId);
  }
  EXPECT_FALSE(records[0].ChainId.IsEmpty());
  EXPECT_EQ(records[0].Message, "outer");
  EXPECT_EQ(records[1].Message, "middle");
  EXPECT_EQ(records[2].Message, "inner");
  // The class name is that of the exception at this depth, not that of the outermost one, which is
  // an EQDException.
  EXPECT_EQ(records[2].ClassName, "Exception");
  // Both sinks hear the same chain id.
  EXPECT_EQ(FSecond->Exceptions()[1].ChainId, records[0].ChainId);
  // The plain form turns into the plain SendExceptionBacktrace, never into SendException.
  EXPECT_EQ(FFirst->Calls()[0], "A:SendExceptionBacktrace(outer,Loc,0)");
}

// A zero id marks an exception that has no inner one. An id is made per SendException call, so
// logging the same exception object twice gives two different chains.
TEST_F(MultiLogTest, SingleExceptionHasTheZeroChainIdAndEachChainANewOne) {
  FLog->SendException(Exception("alone"), "L%d", {3}, true);
  auto records = FFirst->Exceptions();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].ChainId.IsEmpty());
  EXPECT_EQ(records[0].Depth, 0);
  EXPECT_EQ(FFirst->Calls()[0], "A:SendExceptionBacktraceFmt(alone,L%d,[3],0)");

  Exception first("a");
  first.SetInnerException(std::make_shared<Exception>("b"));
  FLog->SendException(first, "x", false);
  FLog->SendException(first, "x", false);
  records = FFirst->Exceptions();
  // One record from the single exception and two from each chain make five. Indexes 1 and 3 are
  // therefore the outermost records of the two chains.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_FALSE(records[1].ChainId == records[3].ChainId);
}

TEST_F(MultiLogTest, AutoExitRecordsEachSinksExitInSinkOrderWhenReleased) {
  TRef<IInterface> exit = FLog->EnterMethodAutoExit(nullptr, "Run%d", {1});
  EXPECT_EQ(FJournal, (Lines{"A:EnterMethodAutoExitFmt(nil,Run%d,[1])",
                             "B:EnterMethodAutoExitFmt(nil,Run%d,[1])"}));
  // Cleared so that the next check sees nothing but what releasing the exit object adds.
  FJournal.clear();
  exit.reset();
  EXPECT_EQ(FJournal, (Lines{"A:ExitMethodFmt(nil,Run%d,[1])", "B:ExitMethodFmt(nil,Run%d,[1])"}));
}

// There is no catch around the sinks: the first has already recorded the message when the second
// throws, and the exception reaches the caller.
TEST_F(MultiLogTest, FailingSinkStopsTheCallButCollectedExitsAreStillRecorded) {
  FSecond->FailOn("SendMsg");
  EXPECT_THROW(FLog->SendMsg(2, mtInfo, "m"), Exception);
  EXPECT_EQ(FJournal, (Lines{"A:SendMsg(2,0,m)"}));

  FJournal.clear();
  FSecond->FailOn("EnterMethodAutoExit");
  EXPECT_THROW(FLog->EnterMethodAutoExit(nullptr, "Run"), Exception);
  // The first sink had handed over its exit object before the second one failed. Unwinding
  // releases that object, so its enter record still gets a matching exit.
  EXPECT_EQ(FJournal, (Lines{"A:EnterMethodAutoExit(nil,Run)", "A:ExitMethod(nil,Run)"}));
}

}  // namespace
}  // namespace halyard
