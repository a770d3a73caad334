// Exit objects record the method exit in their sink when the last reference goes.
#include "logging/ebLogMethodAutoExit.h"

#include <gtest/gtest.h>

#include "logging/RecordingLog.h"

namespace halyard {
namespace {

using Lines = std::vector<std::string>;

class Exiting : public TObject {};

TEST(AutoExitLogEnterMethod, RecordsExitWithTheObjectOrNilOnRelease) {
  auto sink = MakeRef<TRecordingLog>();
  Exiting traced;
  {
    TRef<IInterface> withObject =
        MakeRef<TAutoExitLogEnterMethod>(&traced, "Open", TRef<IebLog>(sink.get()));
    TRef<IInterface> withNil =
        MakeRef<TAutoExitLogEnterMethod>(nullptr, "Close", TRef<IebLog>(sink.get()));
    EXPECT_TRUE(sink->Calls().empty());
  }
  // Locals go in reverse order of construction.
  EXPECT_EQ(sink->Calls(), (Lines{"ExitMethod(nil,Close)", "ExitMethod(Exiting,Open)"}));
}

TEST(AutoExitLogEnterMethodFmt, KeepsItsOwnCopyOfTheArguments) {
  auto sink = MakeRef<TRecordingLog>();
  TRef<IInterface> exit;
  {
    std::string changing = "first";
    TArgs args{changing, 42};
    exit =
        MakeRef<TAutoExitLogEnterMethodFmt>(nullptr, "Load %s #%d", args, TRef<IebLog>(sink.get()));
    changing = "second";
    args.clear();
  }
  exit.reset();
  EXPECT_EQ(sink->Calls(), (Lines{"ExitMethodFmt(nil,Load %s #%d,[first,42])"}));
}

TEST(AutoExitLogEnterMethod, HoldsTheSinkAndSwallowsItsFailure) {
  TRecordingLog* raw = new TRecordingLog;
  TRef<IInterface> exit = MakeRef<TAutoExitLogEnterMethod>(nullptr, "Run", TRef<IebLog>(raw));
  // The exit object is now the only holder of the sink; releasing it must not throw even when
  // the sink fails.
  raw->FailOn("ExitMethod");
  EXPECT_NO_THROW(exit.reset());
}

}  // namespace
}  // namespace halyard
