// The failure kit: the one place where a handler of every failure (`catch (...)`, a catch of
// std::exception) is written, so that memory that ran out is never taken for data.
//
// The rule. Memory that runs out (std::bad_alloc, std::bad_array_new_length) is a failure of the
// machine, not of what was being read, computed or sent. A handler that catches every failure
// and goes on with something in the failure's place, or raises a class of its own, first lets
// memory that ran out leave as it came, to a caller that can tell a failure from an answer:
//   - a translation (a data error raised in place of any failure) is RaiseInPlaceOf;
//   - a handler that answers (a value, a default, a null flavor, a message shown) starts with
//     PassOnOutOfMemory (core/Exception.h) and then answers;
//   - the top of a thread, a pooled job or a service loop's pass, and a step that must not raise
//     (a destructor's, a placement saved on the way out), where there is no caller to pass to,
//     run under RunThreadTop, RunServicePass, RunHandingFailureOn or RunWithoutRaising: they
//     never need memory while they handle, and report the failure once;
//   - a write to the log, which must not raise, runs under LogWithoutRaising.
// tools/check_out_of_memory.py refuses every other handler of every failure in lib/ and projects/
// unless it ends by raising the failure again.
//
// The reading taken. Where the program's own documents say that "any failure" of a conversion
// raises the conversion's error (a date read from what a person typed raises EDateTimeConvertError
// for any failure), that a value that cannot be had "is empty" or becomes a null flavor, or that
// "the exception is not passed on", they speak of a failure of the text or the value: memory that
// ran out is none of these, and leaves as std::bad_alloc. A date typed while memory is short
// therefore raises, never reads as "no date", and a stored value is never replaced with empty.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/Exception.h"

namespace halyard {

// The class of the failure of memory made in advance (OutOfMemoryFailure): what a thread, a pool
// or a service keeps and reports when memory ran out, made before any memory is short.
HALYARD_EXCEPTION_CLASS(EOutOfMemory, Exception);

// The text of that failure.
inline constexpr const char* kOutOfMemoryText = "Out of memory";

// Whether `error` is memory that ran out (std::bad_alloc or a class derived from it).
bool IsOutOfMemory(const std::exception& error) noexcept;
// Whether the failure being handled is memory that ran out; false outside a handler. Never
// allocates.
bool HandlingOutOfMemory() noexcept;

// Raises `raised` in place of the failure being handled, that failure as its inner exception
// (as RaiseOuterException does), unless the failure is memory that ran out: that leaves as it
// came, first. Memory that runs out while the inner exception is copied leaves as std::bad_alloc
// too. The translation of a handler that raises its own class for any failure:
//   } catch (...) {
//     RaiseInPlaceOf(EDateTimeConvertError(message));
//   }
// Call it only inside a handler.
template <typename E>
[[noreturn]] void RaiseInPlaceOf(E raised) {
  PassOnOutOfMemory();
  RaiseOuterException(std::move(raised));
}

// The failure of memory made in advance: an EOutOfMemory "Out of memory", made when the program
// starts. Copying the pointer needs no memory.
const std::shared_ptr<const Exception>& OutOfMemoryFailure() noexcept;

// The failure being handled, kept for an owner to read (as CurrentException makes it): memory
// that ran out, or that runs out while the failure is copied, gives OutOfMemoryFailure(). Never
// raises; needs no memory when memory is short. Null outside a handler.
std::shared_ptr<const Exception> KeepFailure() noexcept;

// Writes the failure being handled to the framework's log once, under `where` (a thread's,
// service's or step's name): its class and message. When there is no log, or the log cannot take
// the line (memory ran out on the way), the line "<where>: <message>" goes to standard error
// instead, written without asking for memory. Never raises. Call it only inside a handler.
void ReportFailure(const char* where) noexcept;
// As ReportFailure, under the log location `location()` answers (a std::string, which may ask for
// memory: when it cannot be made, or the log cannot take the line, `where` stands in on standard
// error).
template <typename Location>
void ReportFailureAt(const char* where, Location&& location) noexcept;
// Writes "Log line not written: <message>" for the failure being handled to standard error,
// without asking for memory. Never raises. Call it only inside a handler.
void ReportLogFailure() noexcept;

// The two halves of ReportFailureAt. SendFailureToLog writes the failure being handled to the
// framework's log under `location` and answers true, false when there is no log; it may raise.
bool SendFailureToLog(const std::string& location);
// Writes "<where>: <message>" for the failure being handled to standard error, asking for no
// memory.
void ReportFailureToStandardError(const char* where) noexcept;

template <typename Location>
void ReportFailureAt(const char* where, Location&& location) noexcept {
  try {
    if (SendFailureToLog(std::forward<Location>(location)())) return;
  } catch (...) {
    // The log could not take the line (memory ran out on the way): standard error has it.
  }
  ReportFailureToStandardError(where);
}

// Runs one pass of a service loop. True when the pass ended normally; on any failure the failure
// is reported once (ReportFailure, no memory needed when memory is short) and the answer is
// false, so that the caller's loop goes on to its next pass. A caller that shows a failure of
// the data its own way catches inside `pass`, starting with PassOnOutOfMemory.
template <typename Pass>
bool RunServicePass(const char* serviceName, Pass&& pass) noexcept {
  try {
    std::forward<Pass>(pass)();
    return true;
  } catch (...) {
    ReportFailure(serviceName);
    return false;
  }
}

// As RunServicePass, the failure logged under the location `location()` answers (made only when
// a pass fails; see ReportFailureAt).
template <typename Location, typename Pass>
bool RunServicePassAt(const char* serviceName, Location&& location, Pass&& pass) noexcept {
  try {
    std::forward<Pass>(pass)();
    return true;
  } catch (...) {
    ReportFailureAt(serviceName, std::forward<Location>(location));
    return false;
  }
}

// Runs the work of a thread or of a pooled job at its top, where nothing may escape: the failure
// that ends it is reported once and kept. Answers the kept failure (KeepFailure: the failure of
// memory made in advance when memory ran out), null when the work ended normally.
template <typename Work>
std::shared_ptr<const Exception> RunThreadTop(const char* threadName, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return nullptr;
  } catch (...) {
    std::shared_ptr<const Exception> kept = KeepFailure();
    ReportFailure(threadName);
    return kept;
  }
}

// Runs a step and keeps its failure for the caller to handle its own way, outside any handler:
// the kept failure (KeepFailure: the failure of memory made in advance when memory ran out), null
// when the step ended normally. Reports nothing.
template <typename Step>
std::shared_ptr<const Exception> RunKeepingFailure(Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
    return nullptr;
  } catch (...) {
    return KeepFailure();
  }
}

// Runs a step whose failure goes to someone who waits for it (an asker's failure handler, a
// window, a job's record): on a failure `onFailure` gets the kept failure (KeepFailure: an
// EOutOfMemory "Out of memory" when memory ran out), and a failure of `onFailure` itself is
// reported once (ReportFailure) and goes no further. True when `work` ended normally.
template <typename Work, typename OnFailure>
bool RunHandingFailureOn(const char* where, Work&& work, OnFailure&& onFailure) noexcept {
  std::shared_ptr<const Exception> kept;
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    kept = KeepFailure();
  }
  try {
    std::forward<OnFailure>(onFailure)(*kept);
  } catch (...) {
    ReportFailure(where);
  }
  return false;
}

// Runs a step that must not raise: a destructor's, a placement saved on a window's way out, a
// clean-up while another failure goes on. A failure of the step, memory that ran out included,
// is reported once (ReportFailure) and goes no further. True when the step ended normally.
template <typename Step>
bool RunWithoutRaising(const char* stepName, Step&& step) noexcept {
  // A pass of a service and a step that must not raise are handled alike.
  return RunServicePass(stepName, std::forward<Step>(step));
}

// Runs a write to the log, which must not raise: a log line that cannot be written is no
// answer, and whatever the write met (memory that ran out included) is told on standard error,
// written without asking for memory, and goes no further. True when the write ended normally.
template <typename Write>
bool LogWithoutRaising(Write&& write) noexcept {
  try {
    std::forward<Write>(write)();
    return true;
  } catch (...) {
    ReportLogFailure();
    return false;
  }
}

}  // namespace halyard
