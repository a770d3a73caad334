// A recording log sink for tests.
#include "logging/RecordingLog.h"

#include "core/StringList.h"
#include "logging/ebLogMethodAutoExit.h"

namespace halyard {

namespace {

// Turns log calls and setting changes into lines of text, added to the sink's own list and, when
// one was given, to a journal that other sinks may share. Record is the common path: it raises a
// requested failure first, then locks and stores. Overloads are told apart by the recorded
// operation name, and formats are kept next to their arguments instead of being expanded.
// Exceptions sent with a back trace are also stored as structured entries.
std::string ObjText(const TObject* obj) {
  return obj ? obj->ClassName() : "nil";
}

// Kinds are tried in turn: text, integer, float, boolean. Floats get six decimals, so 1.5 shows as
// 1.500000. An argument of another kind shows as "?" and does not fail the call.
std::string ArgText(const TVarRec& arg) {
  if (arg.IsText()) return arg.AsText();
  if (arg.IsInteger()) return std::to_string(arg.AsInt64());
  if (arg.IsFloat()) return std::to_string(arg.AsFloat());
  if (arg.VType() == TVarType::vtBoolean) return arg.AsBoolean() ? "true" : "false";
  return "?";
}

}  // namespace

std::string ArgsText(const TArgs& args) {
  std::string text = "[";
  // The comma goes before each argument but the first, so "x" and 7 give [x,7] and an empty list
  // gives []. Texts are not quoted, so a comma inside an argument looks like a separator.
  for (std::size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + ArgText(args[i]);
  return text + "]";
}

// The journal is not owned and may be null. When given, it must outlive the sink, because Record
// keeps appending to it.
TRecordingLog::TRecordingLog(std::string tag, std::vector<std::string>* journal)
    : FTag(std::move(tag)), FJournal(journal) {}

// Returns a copy made under the lock, so the caller can walk it while other threads keep
// recording.
std::vector<std::string> TRecordingLog::Calls() {
  std::lock_guard<std::mutex> guard(FLock);
  return FCalls;
}

std::vector<TRecordedException> TRecordingLog::Exceptions() {
  std::lock_guard<std::mutex> guard(FLock);
  return FExceptions;
}

void TRecordingLog::Record(const std::string& operation, const std::string& arguments) {
  // Checked before anything is stored, so a failing call leaves no line in the list or the
  // journal. The match is on the recorded name: to fail the overload with a formatted message,
  // pass "SendStringMsgFmt", not "SendString".
  if (operation == FFailOn) throw Exception("sink failed");
  std::lock_guard<std::mutex> guard(FLock);
  // With the tag "A:" a call SendInteger(2, "n", 5) becomes A:SendInteger(2,n,5).
  std::string line = FTag + operation + "(" + arguments + ")";
  FCalls.push_back(line);
  if (FJournal) FJournal->push_back(line);
}

void TRecordingLog::SetLogLevel(int level) {
  // Set before Record, so the new level stays in place even when FailOn makes this operation
  // raise. The other setters keep the same order.
  FLogLevel = level;
  Record("SetLogLevel", std::to_string(level));
}
void TRecordingLog::SetConnectionString(const std::string& value) {
  FConnectionString = value;
  Record("SetConnectionString", value);
}
void TRecordingLog::SetDumbTrace(bool value) {
  FDumbTrace = value;
  Record("SetDumbTrace", value ? "true" : "false");
}
void TRecordingLog::SetLogExceptionBackTraces(bool value) {
  FLogExceptionBackTraces = value;
  Record("SetLogExceptionBackTraces", value ? "true" : "false");
}

void TRecordingLog::AddCheckPoint() {
  Record("AddCheckPoint", "");
}
void TRecordingLog::AddSeparator() {
  Record("AddSeparator", "");
}
void TRecordingLog::SendInteger(int level, const std::string& msg, int value) {
  Record("SendInteger", std::to_string(level) + "," + msg + "," + std::to_string(value));
}
void TRecordingLog::SendMemoryStatus(int level) {
  Record("SendMemoryStatus", std::to_string(level));
}
void TRecordingLog::SendString(int level, const std::string& msg, const std::string& value) {
  Record("SendString", std::to_string(level) + "," + msg + "," + value);
}
void TRecordingLog::EnterMethod(const TObject* obj, const std::string& methodName) {
  Record("EnterMethod", ObjText(obj) + "," + methodName);
}
void TRecordingLog::EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                                const TArgs& methodNameArgs) {
  // The Fmt suffix separates this overload from the plain one. A null object with "Run %d" and 2
  // gives EnterMethodFmt(nil,Run %d,[2]).
  Record("EnterMethodFmt", ObjText(obj) + "," + methodNameFmt + "," + ArgsText(methodNameArgs));
}
TRef<IInterface> TRecordingLog::EnterMethodAutoExit(const TObject* obj,
                                                    const std::string& methodName) {
  // Recorded before the object is made, so a failure requested for this operation leaves no object
  // behind.
  Record("EnterMethodAutoExit", ObjText(obj) + "," + methodName);
  // The object is given a reference to this sink, so the log calls it makes are recorded here too.
  return MakeRef<TAutoExitLogEnterMethod>(obj, methodName, TRef<IebLog>(this));
}
TRef<IInterface> TRecordingLog::EnterMethodAutoExit(const TObject* obj,
                                                    const std::string& methodNameFmt,
                                                    const TArgs& methodNameArgs) {
  Record("EnterMethodAutoExitFmt",
         ObjText(obj) + "," + methodNameFmt + "," + ArgsText(methodNameArgs));
  return MakeRef<TAutoExitLogEnterMethodFmt>(obj, methodNameFmt, methodNameArgs,
                                             TRef<IebLog>(this));
}
void TRecordingLog::ExitMethod(const TObject* obj, const std::string& methodName) {
  Record("ExitMethod", ObjText(obj) + "," + methodName);
}
void TRecordingLog::ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                               const TArgs& methodNameArgs) {
  Record("ExitMethodFmt", ObjText(obj) + "," + methodNameFmt + "," + ArgsText(methodNameArgs));
}
void TRecordingLog::SendException(const Exception& e, const std::string& location,
                                  bool includeBackTrace) {
  // The last part shows the flag as the caller passed it; no stack is collected here.
  Record("SendException", e.Message() + "," + location + "," + (includeBackTrace ? "bt" : "nobt"));
}
void TRecordingLog::SendException(const Exception& e, const std::string& locationFmt,
                                  const TArgs& locationArgs, bool includeBackTrace) {
  Record("SendExceptionFmt", e.Message() + "," + locationFmt + "," + ArgsText(locationArgs) + "," +
                                 (includeBackTrace ? "bt" : "nobt"));
}
void TRecordingLog::SendStringList(int level, const std::string& msg, const TStringList& list) {
  // The list is turned into text during the call, so later changes to it do not alter the record.
  Record("SendStringList", std::to_string(level) + "," + msg + "," + list.CommaText());
}
void TRecordingLog::ResetCheckPoint() {
  Record("ResetCheckPoint", "");
}
void TRecordingLog::Send(int level, int msgType, const std::string& msg) {
  // The four Send overloads record as Send, SendBool, SendFloat and SendInt, which shows a test
  // which one the compiler picked for the argument's type.
  Record("Send", std::to_string(level) + "," + std::to_string(msgType) + "," + msg);
}
void TRecordingLog::Send(int level, int msgType, const std::string& description, bool value) {
  Record("SendBool", std::to_string(level) + "," + std::to_string(msgType) + "," + description +
                         "," + (value ? "true" : "false"));
}
void TRecordingLog::Send(int level, int msgType, const std::string& description, double value) {
  // Six fixed decimals: 2.5 is recorded as 2.500000, and digits beyond the sixth are rounded away.
  Record("SendFloat", std::to_string(level) + "," + std::to_string(msgType) + "," + description +
                          "," + std::to_string(value));
}
void TRecordingLog::Send(int level, int msgType, const std::string& description, int value) {
  Record("SendInt", std::to_string(level) + "," + std::to_string(msgType) + "," + description +
                        "," + std::to_string(value));
}
void TRecordingLog::SendDateTime(int level, int msgType, const std::string& msg, TDateTime value) {
  // The moment is recorded as a number, not as a calendar date.
  Record("SendDateTime", std::to_string(level) + "," + std::to_string(msgType) + "," + msg + "," +
                             std::to_string(value));
}
void TRecordingLog::SendExceptionBacktrace(const Exception& e, const std::string& location,
                                           const std::string& backTrace, int depth,
                                           const TGUID& exceptionChainId) {
  // The line leaves out the back trace and the chain id, which are found through Exceptions.
  // Record comes first because it may raise, and then no entry is added either.
  Record("SendExceptionBacktrace", e.Message() + "," + location + "," + std::to_string(depth));
  // Record has released the lock by now. Holding it around both steps would deadlock, since Record
  // takes the same non-recursive mutex.
  std::lock_guard<std::mutex> guard(FLock);
  FExceptions.push_back({e.ClassName(), e.Message(), location, backTrace, depth, exceptionChainId});
}
void TRecordingLog::SendExceptionBacktrace(const Exception& e, const std::string& locationFmt,
                                           const TArgs& locationArgs, const std::string& backTrace,
                                           int depth, const TGUID& exceptionChainId) {
  Record("SendExceptionBacktraceFmt", e.Message() + "," + locationFmt + "," +
                                          ArgsText(locationArgs) + "," + std::to_string(depth));
  std::lock_guard<std::mutex> guard(FLock);
  // Location holds the raw format here; its arguments appear only in the recorded line.
  FExceptions.push_back(
      {e.ClassName(), e.Message(), locationFmt, backTrace, depth, exceptionChainId});
}
void TRecordingLog::SendFmtMsg(int level, int msgType, const std::string& fmtMsg,
                               const TArgs& args) {
  Record("SendFmtMsg", std::to_string(level) + "," + std::to_string(msgType) + "," + fmtMsg + "," +
                           ArgsText(args));
}
void TRecordingLog::SendInteger(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                int value) {
  // The value follows the argument list, as in SendIntegerFmt(2,Item %d,[4],9).
  Record("SendIntegerFmt", std::to_string(level) + "," + msgFmt + "," + ArgsText(msgArgs) + "," +
                               std::to_string(value));
}
void TRecordingLog::SendMsg(int level, int msgType, const std::string& msg) {
  Record("SendMsg", std::to_string(level) + "," + std::to_string(msgType) + "," + msg);
}
void TRecordingLog::SendStackTrace(int level, const std::string& msg) {
  Record("SendStackTrace", std::to_string(level) + "," + msg);
}
void TRecordingLog::SendStackTrace(int level, const std::string& msgFmt, const TArgs& msgArgs) {
  Record("SendStackTraceFmt", std::to_string(level) + "," + msgFmt + "," + ArgsText(msgArgs));
}
void TRecordingLog::SendString(int level, const std::string& msg, const std::string& valueFmt,
                               const TArgs& valueArgs) {
  // Here the message is plain and only the value has a format. The next two overloads cover the
  // opposite case and the case where both have one.
  Record("SendStringValueFmt",
         std::to_string(level) + "," + msg + "," + valueFmt + "," + ArgsText(valueArgs));
}
void TRecordingLog::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                               const std::string& value) {
  Record("SendStringMsgFmt",
         std::to_string(level) + "," + msgFmt + "," + ArgsText(msgArgs) + "," + value);
}
void TRecordingLog::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                               const std::string& valueFmt, const TArgs& valueArgs) {
  // Each format is followed by its own arguments, as in SendStringBothFmt(1,a %s,[x],b %s,[y]).
  Record("SendStringBothFmt", std::to_string(level) + "," + msgFmt + "," + ArgsText(msgArgs) + "," +
                                  valueFmt + "," + ArgsText(valueArgs));
}
void TRecordingLog::SendString(int level, const std::string& msg, const TFormatParams& value) {
  // Unpacks the format and its arguments, so apart from the operation name the line equals that of
  // SendStringValueFmt.
  Record("SendStringParams",
         std::to_string(level) + "," + msg + "," + value.Fmt() + "," + ArgsText(value.Args()));
}
void TRecordingLog::SendStringList(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                   const TStringList& list) {
  Record("SendStringListFmt",
         std::to_string(level) + "," + msgFmt + "," + ArgsText(msgArgs) + "," + list.CommaText());
}
void TRecordingLog::SendXMLData(int level, const std::string& msg, const std::string& xmlData) {
  Record("SendXMLData", std::to_string(level) + "," + msg + "," + xmlData);
}
void TRecordingLog::SendXMLData(int level, const std::string& msgFmt, const TArgs& msgArgs,
                                const std::string& xmlData) {
  // The XML is recorded as received, after the message arguments.
  Record("SendXMLDataFmt",
         std::to_string(level) + "," + msgFmt + "," + ArgsText(msgArgs) + "," + xmlData);
}

}  // namespace halyard
