// The failure kit: a translation passes memory that ran out on unchanged and raises its own class
// for every other failure; the tops of threads, pools and service passes keep and report the
// failure once and let nothing escape.
#include "core/FailureKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// How a translation of `failure` ended: the class that left it and, for a program exception, its
// inner exception's message.
struct TTranslated {
  // Holds "class: message" for a program exception, the bare std name for exhausted memory, and
  // "nothing" when no exception came out.
  std::string left;
  // Reads "(none)" when a program exception has no inner one, and stays empty for the other
  // outcomes.
  std::string inner;
};

// RaiseInPlaceOf runs while the failure is still being handled, and what it throws leaves the
// inner try for the outer handlers. The array form is caught before std::bad_alloc, its base, so
// the table can tell whether the exact class survived.
TTranslated Translate(const std::function<void()>& failure) {
  try {
    try {
      failure();
    } catch (...) {
      RaiseInPlaceOf(EConvertError("not a date"));
    }
  } catch (const std::bad_array_new_length&) {
    return {"std::bad_array_new_length", ""};
  } catch (const std::bad_alloc&) {
    return {"std::bad_alloc", ""};
  } catch (const Exception& error) {
    return {error.ClassName() + ": " + error.Message(),
            error.InnerException() ? error.InnerException()->Message() : "(none)"};
  }
  return {"nothing", ""};
}

TEST(FailureKit, ATranslationPassesMemoryOnAndRaisesItsClassForEveryOtherFailure) {
  struct TCase {
    const char* name;
    std::function<void()> failure;
    TTranslated expected;
  };
  // Memory failures keep their own class, while the other three arrive as EConvertError with the
  // cause inside. A thrown int has no text, so its inner message is "Unknown exception".
  const std::vector<TCase> cases = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, {"std::bad_alloc", ""}},
      {"bad_array_new_length",
       [] { throw std::bad_array_new_length(); },
       {"std::bad_array_new_length", ""}},
      {"program exception",
       [] { throw EArgumentException("bad field"); },
       {"EConvertError: not a date", "bad field"}},
      {"foreign exception",
       [] { throw std::runtime_error("short read"); },
       {"EConvertError: not a date", "short read"}},
      {"no known class", [] { throw 7; }, {"EConvertError: not a date", "Unknown exception"}},
  };
  for (const TCase& c : cases) {
    const TTranslated got = Translate(c.failure);
    EXPECT_EQ(got.left, c.expected.left) << c.name;
    EXPECT_EQ(got.inner, c.expected.inner) << c.name;
  }
}

TEST(FailureKit, TellsMemoryThatRanOutFromOtherFailures) {
  // Asks about the exception now being handled; outside a handler there is none and the answer is
  // false.
  EXPECT_FALSE(HandlingOutOfMemory());
  EXPECT_TRUE(IsOutOfMemory(std::bad_alloc()));
  EXPECT_TRUE(IsOutOfMemory(std::bad_array_new_length()));
  EXPECT_FALSE(IsOutOfMemory(std::runtime_error("x")));
  // Despite its name EOutOfResources does not count as exhausted memory, so a translation would
  // replace it like other failures.
  EXPECT_FALSE(IsOutOfMemory(EOutOfResources("x")));
  try {
    throw std::bad_array_new_length();
  } catch (...) {
    EXPECT_TRUE(HandlingOutOfMemory());
  }
  try {
    throw std::length_error("x");
  } catch (...) {
    EXPECT_FALSE(HandlingOutOfMemory());
  }
}

TEST(FailureKit, KeepsTheFailureWithItsClassAndMemoryAsTheFailureMadeInAdvance) {
  // With no exception being handled there is nothing to keep, and the result is null.
  EXPECT_EQ(KeepFailure(), nullptr);
  const std::shared_ptr<const Exception>& made = OutOfMemoryFailure();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "EOutOfMemory");
  EXPECT_EQ(made->Message(), "Out of memory");
  try {
    throw std::bad_alloc();
  } catch (...) {
    // Compares pointers, not texts: keeping a bad_alloc hands out the one shared object made in
    // advance rather than a new exception.
    EXPECT_EQ(KeepFailure(), made);
  }
  try {
    throw EArgumentException("bad field");
  } catch (...) {
    const std::shared_ptr<const Exception> kept = KeepFailure();
    ASSERT_NE(kept, nullptr);
    // The concrete class survives although the pointer is to the base, so a later reader can still
    // tell what went wrong.
    EXPECT_EQ(kept->ClassName(), "EArgumentException");
    EXPECT_EQ(kept->Message(), "bad field");
  }
}

// The tops report on standard error when there is no framework: one line a failure.
TEST(FailureKit, AServicePassThatFailsIsReportedOnceAndTheLoopGoesOn) {
  int passes = 0;
  std::vector<bool> ended;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) {
    // The second and third passes throw, yet the loop reaches the fourth because RunServicePass
    // turns a failure into false. The results are therefore true, false, false, true, with two
    // lines on standard error.
    ended.push_back(RunServicePass("TTestService.Pass", [&] {
      ++passes;
      if (passes == 2) throw std::bad_alloc();
      if (passes == 3) throw EArgumentException("bad reply");
    }));
  }
  // Ends the capture before the checks. Google Test allows one standard error capture at a time,
  // so a capture must be closed before the next begins.
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(passes, 4);
  EXPECT_EQ(ended, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(told, "TTestService.Pass: Out of memory\nTTestService.Pass: bad reply\n");
}

TEST(FailureKit, AThreadTopKeepsTheFailureThatEndedItAndANormalEndKeepsNothing) {
  testing::internal::CaptureStderr();
  // Called directly on the test's thread; a null result means that the body ended normally.
  EXPECT_EQ(RunThreadTop("TTestThread.Execute", [] {}), nullptr);
  const std::shared_ptr<const Exception> memory =
      RunThreadTop("TTestThread.Execute", [] { throw std::bad_alloc(); });
  const std::shared_ptr<const Exception> data =
      RunThreadTop("TTestThread.Execute", [] { throw std::runtime_error("socket closed"); });
  const std::string told = testing::internal::GetCapturedStderr();
  // The same shared object as OutOfMemoryFailure returns, so the pointers are equal.
  EXPECT_EQ(memory, OutOfMemoryFailure());
  ASSERT_NE(data, nullptr);
  // A foreign exception is kept as an Exception whose message is its what() text.
  EXPECT_EQ(data->Message(), "socket closed");
  EXPECT_EQ(told, "TTestThread.Execute: Out of memory\nTTestThread.Execute: socket closed\n");
}

TEST(FailureKit, AFailureHandedOnReachesItsHandlerAndTheHandlersOwnFailureStops) {
  std::string handed;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunHandingFailureOn(
      "TTestAsker", [] {}, [&](const Exception&) { handed = "?"; }));
  // The body's failure reaches the handler already as an Exception, even for std::bad_alloc, so
  // the handler can read its class and message. The result is false although the handler
  // succeeded.
  EXPECT_FALSE(RunHandingFailureOn(
      "TTestAsker", [] { throw std::bad_alloc(); },
      [&](const Exception& failure) { handed = failure.ClassName() + ": " + failure.Message(); }));
  EXPECT_EQ(handed, "EOutOfMemory: Out of memory");
  EXPECT_FALSE(RunHandingFailureOn(
      "TTestAsker", [] { throw EArgumentException("no such drug"); },
      [&](const Exception& failure) {
        // Stored before the throw, so the check below can see that the handler was reached with
        // the original failure.
        handed = failure.Message();
        throw std::bad_alloc();
      }));
  EXPECT_EQ(handed, "no such drug");
  // The single line comes from the last handler's own bad_alloc. Failures that were handed on are
  // not reported as well, or there would be more lines here.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TTestAsker: Out of memory\n");
}

TEST(FailureKit, AStepThatMustNotRaiseSwallowsAndReportsOnce) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunWithoutRaising("TTestForm.SavePlacement", [] {}));
  // Even a value that is no exception class must be stopped; it is reported with the text "Unknown
  // exception".
  EXPECT_FALSE(RunWithoutRaising("TTestForm.SavePlacement", [] { throw 3; }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TTestForm.SavePlacement: Unknown exception\n");
}

// A log whose writes run out of memory.
class TShortLog : public TLinesLog {
 public:
  using TLinesLog::SendException;
  // Declaring this overload would hide the base's other SendException overloads, which the using
  // declaration above keeps visible.
  void SendException(const Exception&, const std::string&, bool) override {
    throw std::bad_alloc();
  }
};

// With a framework the failure goes to its log once (class, message, location), and standard
// error stays quiet; a log that cannot take the line leaves it to standard error, once.
TEST(FailureKit, AReportGoesToTheFrameworksLogOnceOrToStandardErrorWhenTheLogFails) {
  // The test holds its own reference so that it can search the lines after the passes have run.
  TRef<TLinesLog> log{new TLinesLog};
  StartTestFramework({.Log = log});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunServicePass("TTestService.Pass", [] { throw EArgumentException("bad reply"); }));
  EXPECT_FALSE(RunServicePass("TTestService.Pass", [] { throw std::bad_alloc(); }));
  // Takes the location as a function returning the text instead of a ready string, for places
  // whose name has to be put together.
  EXPECT_FALSE(RunServicePassAt(
      "TTestPool", [] { return std::string("Thread pool job TJob raised an exception"); },
      [] { throw std::out_of_range("index 7"); }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(log->LinesWith("TTestService.Pass: bad reply").size(), 1u);
  EXPECT_EQ(log->LinesWith("EArgumentException").size(), 1u);
  EXPECT_EQ(log->LinesWith("EOutOfMemory").size(), 1u);
  EXPECT_EQ(log->LinesWith("Out of memory").size(), 1u);
  // The line joins location, class and message; for a foreign exception the class appears without
  // its std qualifier.
  EXPECT_EQ(log->LinesWith("Thread pool job TJob raised an exception: out_of_range: index 7").size(),
            1u);
  // Ends the first framework before the second one is started with a different log.
  StopTestFramework();

  StartTestFramework({.Log = TRef<IebLog>(new TShortLog)});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunServicePass("TTestService.Pass", [] { throw EArgumentException("bad reply"); }));
  // The log throws while taking the report, so the original failure goes to standard error
  // instead. The log's own bad_alloc adds no second line and does not escape the pass.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TTestService.Pass: bad reply\n");
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
