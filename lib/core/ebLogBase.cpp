// Logger base and the bootstrap sink on standard error.
#include "core/ebLogBase.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <unistd.h>

#include <cstdio>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Indexed directly by level number, so the order here must follow the level constants: level 2
// reads "Error". The names become the tag that WriteLine puts before each line.
const char* const kLevelNames[kLogLevelCount] = {"None",  "Security", "Error",  "Info",
                                                 "Debug", "Creation", "Details"};

struct TMessageTypeRow {
  int Value;
  const char* Name;
};

// The rows come from the .def file: while the macro is defined, each entry there expands to one
// {Constant, Name} pair. A new message type is added in that file, not here.
constexpr TMessageTypeRow kMessageTypes[] = {
#define HALYARD_LOG_MESSAGE_TYPE(Constant, Value, Name) {Constant, Name},
#include "core/LogMessageTypes.def"
#undef HALYARD_LOG_MESSAGE_TYPE
};

// MessageTypeName indexes the table by value.
constexpr bool ValuesRunFromZero() {
  // This runs at compile time. If the table had fewer rows than kMessageTypeCount, the read past
  // its end would not be a constant expression, so the build would stop there too.
  for (int i = 0; i < kMessageTypeCount; ++i)
    if (kMessageTypes[i].Value != i) return false;
  return true;
}
static_assert(ValuesRunFromZero(), "log message type values must run from 0 without gaps");


// The trailing dot lets callers append the method name directly: class TFoo and method Run give
// "TFoo.Run", while a null object gives just "Run".
std::string ObjectName(const TObject* obj) {
  return obj ? obj->ClassName() + "." : std::string();
}

// Logs the method exit when the last reference goes.
class TConsoleAutoExit : public TebInterfacedObject {
 public:
  TConsoleAutoExit(TRef<IebLog> log, const TObject* obj, std::string methodName)
      : FLog(std::move(log)), FObj(obj), FMethodName(std::move(methodName)) {}
  ~TConsoleAutoExit() override {
    // An exception that left a destructor would end the process, so a failure to log the exit is
    // dropped.
    try {
      FLog->ExitMethod(FObj, FMethodName);
    } catch (...) {
    }
  }

 private:
  // Counted, so the logger stays alive until the exit line has been written.
  TRef<IebLog> FLog;
  // Not counted: the object must outlive this guard, because ExitMethod asks it for its class
  // name.
  const TObject* FObj;
  std::string FMethodName;
};

}  // namespace

// An out-of-range level gives an empty string rather than an error, so WriteLine would tag such a
// line "[]".
std::string LogLevelName(int level) {
  return (level >= 0 && level < kLogLevelCount) ? kLevelNames[level] : std::string();
}

std::string MessageTypeName(int msgType) {
  return (msgType >= 0 && msgType < kMessageTypeCount) ? kMessageTypes[msgType].Name : std::string();
}

namespace {

IQDLogger* StubQDLogger() {
  // Never freed, so calls made while the process ends still find it.
  static TQDLoggerStub* stub = [] {
    auto* made = new TQDLoggerStub;
    // This extra reference is never dropped, so the count cannot fall back to 0 and free the stub
    // when a caller's temporary TRef goes away.
    made->_AddRef();
    return made;
  }();
  return stub;
}

// Null means that no logger is installed and the stub answers. The pointer holds no reference
// itself; the list in SetQDLogger does.
std::atomic<IQDLogger*> gQDLogger{nullptr};

}  // namespace

// Takes no lock. The acquire load pairs with the release store in SetQDLogger, so a thread that
// sees the pointer also sees the finished logger behind it. The returned reference stays usable
// after another logger is installed, since replaced ones are kept.
IQDLogger& QDLogger() {
  IQDLogger* installed = gQDLogger.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : *StubQDLogger();
}

void SetQDLogger(TRef<IQDLogger> logger) {
  // Every logger installed is kept here for the rest of the process (see the header): held, not
  // dropped, so that a leak check sees it still reachable. Never freed, like the stub.
  static std::mutex lock;
  // Held through a pointer so that no destructor runs at process exit and releases loggers that
  // late calls may still use.
  static auto* installed = new std::vector<TRef<IQDLogger>>;
  std::lock_guard<std::mutex> guard(lock);
  IQDLogger* raw = logger.get();
  // The search keeps the list from growing when loggers alternate: installing A, B, then A again
  // leaves two entries. Null is not stored; it only switches back to the stub.
  if (raw != nullptr && std::find(installed->begin(), installed->end(), logger) == installed->end())
    installed->push_back(logger);
  // Published last: the list already holds its reference by the time another thread can see the
  // pointer, and if push_back throws, the previous logger stays in place.
  gQDLogger.store(raw, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------

TebLogBase::TebLogBase(int logLevel) : FLogLevel(logLevel) {}

std::string TebLogBase::ConnectionString() {
  std::lock_guard<std::mutex> guard(FConnectionLock);
  // Returns a copy made under the lock; a reference would be read after the lock was released.
  return FConnectionString;
}

void TebLogBase::SetConnectionString(const std::string& value) {
  std::lock_guard<std::mutex> guard(FConnectionLock);
  FConnectionString = value;
}

// Keeps a bad format string from raising out of a logging call. If Format fails on "Count %d", the
// result is "Count %d [reason]", so the text still reaches the log. Only Exception and its
// descendants are caught.
std::string SafeFormat(const std::string& fmt, const TArgs& args) {
  try {
    return Format(fmt, args);
  } catch (const Exception& e) {
    return fmt + " [" + e.Message() + "]";
  }
}

void TebLogBase::EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                             const TArgs& methodNameArgs) {
  // The level is tested before formatting, so a dropped message costs no formatting. The call then
  // goes to the overload that takes finished text; the other format overloads below work the same
  // way.
  if (Keeps(llDebug)) EnterMethod(obj, FormatText(methodNameFmt, methodNameArgs));
}

TRef<IInterface> TebLogBase::EnterMethodAutoExit(const TObject* obj,
                                                 const std::string& methodNameFmt,
                                                 const TArgs& methodNameArgs) {
  // A null reference is a valid result: the caller holds nothing, and no exit line is written
  // later.
  if (!Keeps(llDebug)) return nullptr;
  return EnterMethodAutoExit(obj, FormatText(methodNameFmt, methodNameArgs));
}

void TebLogBase::ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                            const TArgs& methodNameArgs) {
  if (Keeps(llDebug)) ExitMethod(obj, FormatText(methodNameFmt, methodNameArgs));
}

void TebLogBase::SendException(const Exception& e, const std::string& locationFmt,
                               const TArgs& locationArgs, bool includeBackTrace) {
  // Unlike the message overloads, this has no level test, so the location is formatted for every
  // exception.
  SendException(e, FormatText(locationFmt, locationArgs), includeBackTrace);
}

void TebLogBase::SendExceptionBacktrace(const Exception& e, const std::string& locationFmt,
                                        const TArgs& locationArgs, const std::string& backTrace,
                                        int depth, const TGUID& exceptionChainId) {
  SendExceptionBacktrace(e, FormatText(locationFmt, locationArgs), backTrace, depth,
                         exceptionChainId);
}

void TebLogBase::SendFmtMsg(int level, int msgType, const std::string& fmtMsg, const TArgs& args) {
  if (Keeps(level)) SendMsg(level, msgType, FormatText(fmtMsg, args));
}

void TebLogBase::SendInteger(int level, const std::string& msgFmt, const TArgs& msgArgs,
                             int value) {
  if (Keeps(level)) SendInteger(level, FormatText(msgFmt, msgArgs), value);
}

void TebLogBase::SendStackTrace(int level, const std::string& msgFmt, const TArgs& msgArgs) {
  if (Keeps(level)) SendStackTrace(level, FormatText(msgFmt, msgArgs));
}

void TebLogBase::SendString(int level, const std::string& msg, const std::string& valueFmt,
                            const TArgs& valueArgs) {
  // Only the value is a format here; msg passes through unchanged, so a percent sign in it stays
  // literal.
  if (Keeps(level)) SendString(level, msg, FormatText(valueFmt, valueArgs));
}

void TebLogBase::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                            const std::string& value) {
  if (Keeps(level)) SendString(level, FormatText(msgFmt, msgArgs), value);
}

void TebLogBase::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                            const std::string& valueFmt, const TArgs& valueArgs) {
  if (Keeps(level))
    SendString(level, FormatText(msgFmt, msgArgs), FormatText(valueFmt, valueArgs));
}

void TebLogBase::SendString(int level, const std::string& msg, const TFormatParams& value) {
  if (Keeps(level)) SendString(level, msg, FormatText(value.Fmt(), value.Args()));
}

void TebLogBase::SendStringList(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                const TStringList& list) {
  if (Keeps(level)) SendStringList(level, FormatText(msgFmt, msgArgs), list);
}

void TebLogBase::SendXMLData(int level, const std::string& msgFmt, const TArgs& msgArgs,
                             const std::string& xmlData) {
  if (Keeps(level)) SendXMLData(level, FormatText(msgFmt, msgArgs), xmlData);
}

// ---------------------------------------------------------------------------------------------

TebConsoleLog::TebConsoleLog(int logLevel) : TebLogBase(logLevel) {}

// Tests no level, so callers must filter first. It writes straight to the descriptor without stdio
// buffering, so a line is not left in a buffer if the process dies. A failed write is ignored.
void TebConsoleLog::WriteLine(int level, const std::string& line) {
  std::string text = "[" + LogLevelName(level) + "] " + line + "\n";
  // One write per line keeps lines of different threads apart.
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

void TebConsoleLog::AddCheckPoint() {
  // Incremented before use, so the first check point after ResetCheckPoint is number 1. No level
  // test applies.
  WriteLine(llNone, "Check point " + std::to_string(++FCheckPoint));
}

void TebConsoleLog::AddSeparator() {
  WriteLine(llNone, "----------------------------------------");
}

void TebConsoleLog::SendInteger(int level, const std::string& msg, int value) {
  if (Keeps(level)) WriteLine(level, msg + " = " + std::to_string(value));
}

void TebConsoleLog::SendMemoryStatus(int level) {
  if (Keeps(level)) WriteLine(level, "Memory status");
}

void TebConsoleLog::SendString(int level, const std::string& msg, const std::string& value) {
  if (Keeps(level)) WriteLine(level, msg + " = " + value);
}

void TebConsoleLog::EnterMethod(const TObject* obj, const std::string& methodName) {
  if (Passes(llDebug)) WriteLine(llDebug, "Enter " + ObjectName(obj) + methodName);
}

TRef<IInterface> TebConsoleLog::EnterMethodAutoExit(const TObject* obj,
                                                    const std::string& methodName) {
  if (!Passes(llDebug)) return nullptr;
  EnterMethod(obj, methodName);
  // The guard takes a counted reference to this logger, so the logger must itself be held by
  // reference, not live on the stack. The caller must keep the result for the whole method:
  // dropping it at once writes the exit line at once.
  return MakeRef<TConsoleAutoExit>(TRef<IebLog>(this), obj, methodName);
}

void TebConsoleLog::ExitMethod(const TObject* obj, const std::string& methodName) {
  if (Passes(llDebug)) WriteLine(llDebug, "Exit " + ObjectName(obj) + methodName);
}

void TebConsoleLog::SendException(const Exception& e, const std::string& location,
                                  bool includeBackTrace) {
  int depth = 0;
  // Walks from the outer exception to the innermost, one line each. An exception with one inner
  // gives depth 0, then depth 1, both with the same location.
  for (const Exception* current = &e; current; current = current->InnerException(), ++depth)
    SendExceptionBacktrace(*current, location, std::string(), depth, TGUID());
}

void TebConsoleLog::SendStringList(int level, const std::string& msg, const TStringList& list) {
  if (!Passes(level)) return;
  std::string text = msg;
  // The whole list is joined into one text so that it goes out in a single write; an empty list
  // leaves just the message.
  for (int i = 0; i < list.Count(); ++i) text += "\n  " + list[i];
  WriteLine(level, text);
}

void TebConsoleLog::ResetCheckPoint() {
  FCheckPoint = 0;
}

void TebConsoleLog::Send(int level, int msgType, const std::string& msg) {
  // The other Send overloads and SendMsg end here, so this test filters them even where they make
  // none of their own.
  if (Keeps(level)) WriteLine(level, MessageTypeName(msgType) + ": " + msg);
}

void TebConsoleLog::Send(int level, int msgType, const std::string& description, bool value) {
  Send(level, msgType, description + " = " + (value ? "True" : "False"));
}

void TebConsoleLog::Send(int level, int msgType, const std::string& description, double value) {
  // Tested here as well, to skip the number conversion for a dropped message; Send tests again.
  if (Keeps(level)) Send(level, msgType, description + " = " + FloatToStr(value));
}

void TebConsoleLog::Send(int level, int msgType, const std::string& description, int value) {
  Send(level, msgType, description + " = " + std::to_string(value));
}

void TebConsoleLog::SendDateTime(int level, int msgType, const std::string& msg, TDateTime value) {
  if (Keeps(level)) Send(level, msgType, msg + " = " + DateTimeToStr(value));
}

void TebConsoleLog::SendExceptionBacktrace(const Exception& e, const std::string& location,
                                           const std::string& backTrace, int depth,
                                           const TGUID& exceptionChainId) {
  std::string line = "Exception " + e.ClassName() + " at " + location + ": " + e.Message();
  // The outer exception has depth 0 and no prefix; the next begins "  inner (1) Exception".
  if (depth > 0) line = "  inner (" + std::to_string(depth) + ") " + line;
  if (!backTrace.empty()) line += "\n" + backTrace;
  WriteLine(llError, line);
}

void TebConsoleLog::SendMsg(int level, int msgType, const std::string& msg) {
  Send(level, msgType, msg);
}

void TebConsoleLog::SendStackTrace(int level, const std::string& msg) {
  if (Keeps(level)) WriteLine(level, "Stack trace: " + msg);
}

void TebConsoleLog::SendXMLData(int level, const std::string& msg, const std::string& xmlData) {
  // Line breaks inside the XML are kept, so only the first line of the output carries the level
  // tag.
  if (Keeps(level)) WriteLine(level, msg + "\n" + xmlData);
}

}  // namespace halyard
