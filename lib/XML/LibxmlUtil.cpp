// The per-thread error record of the libxml2 wrappers and the string output buffer.
#include "XML/LibxmlUtil.h"

#include <cstdarg>
#include <cstdio>

#include "XML/XMLExceptions.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

constexpr const char* kLibxmlLogMessage = "libxml2 reported";
constexpr std::size_t kMaximumGenericText = 4096;

struct TThreadErrors {
  bool HandlerInstalled = false;
  bool Reported = false;
  std::string Report;
  // libxml2's generic messages of the current call (some of its errors are written only
  // there), kept for the raised error instead of reaching standard error.
  std::string Generic;
  std::string Raised;  // Report with Generic after it
};

TThreadErrors& ThreadErrors() {
  thread_local TThreadErrors errors;
  return errors;
}

void LogLibxmlMessage(const std::string& text) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, kLibxmlLogMessage, text);
}

void RecordError(void* /*context*/, xmlErrorPtr error) {
  TThreadErrors& errors = ThreadErrors();
  if (errors.Reported || !error) return;
  errors.Reported = true;
  errors.Report = ComposeLibxmlError(*error);
  LogLibxmlMessage(errors.Report);
}

// libxml2 writes a generic message in one or more pieces, each ending its line with "\n".
void RecordGenericError(void* /*context*/, const char* format, ...) {
  char piece[1024];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (written < 0) return;
  TThreadErrors& errors = ThreadErrors();
  // Bounded: a call that reports without end must not grow the record without end.
  if (errors.Generic.size() > kMaximumGenericText) return;
  const std::string text =
      StringReplace(piece, "\n", "\r\n", TReplaceFlags{rfReplaceAll});
  errors.Generic += text;
  LogLibxmlMessage(text);
}

int AppendChunk(void* context, const char* buffer, int len) {
  static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(len));
  return len;
}

int CloseNoStream(void*) {
  return 0;
}

}  // namespace

std::string TakeXml(xmlChar* text) {
  TxmlCharOwner owner(text);
  return FromXml(text);
}

xmlOutputBufferPtr NewStringOutputBuffer(std::string& target) {
  return xmlOutputBufferCreateIO(AppendChunk, CloseNoStream, &target, nullptr);
}

std::string ComposeLibxmlError(const xmlError& error) {
  std::string text = StringReplace(error.message ? error.message : "", "\n", "\r\n",
                                   TReplaceFlags{rfReplaceAll});
  text += " in file ";
  text += error.file ? error.file : "";
  text += " line " + IntToStr(error.line) + " column " + IntToStr(error.int2);
  for (const char* extra : {error.str1, error.str2, error.str3}) {
    if (extra) {
      text += "\r\n";
      text += extra;
    }
  }
  return text;
}

void InstallLibxmlErrorHandler() {
  ThreadErrors().HandlerInstalled = true;
}

bool LibxmlErrorHandlerInstalled() {
  return ThreadErrors().HandlerInstalled;
}

void RouteLibxmlErrors() {
  // The thread's own handlers, and the defaults of threads libxml2 meets later.
  xmlSetStructuredErrorFunc(nullptr, RecordError);
  xmlSetGenericErrorFunc(nullptr, RecordGenericError);
  xmlThrDefSetStructuredErrorFunc(nullptr, RecordError);
  xmlThrDefSetGenericErrorFunc(nullptr, RecordGenericError);
}

TLibxmlCall::TLibxmlCall() {
  xmlSetStructuredErrorFunc(nullptr, RecordError);
  xmlSetGenericErrorFunc(nullptr, RecordGenericError);
  TThreadErrors& errors = ThreadErrors();
  errors.Reported = false;
  errors.Report.clear();
  errors.Generic.clear();
}

bool TLibxmlCall::Reported() const {
  return ThreadErrors().Reported;
}

const std::string& TLibxmlCall::Report() const {
  TThreadErrors& errors = ThreadErrors();
  if (errors.Generic.empty()) return errors.Report;
  errors.Raised = errors.Report;
  if (!errors.Raised.empty()) errors.Raised += "\r\n";
  errors.Raised += errors.Generic;
  return errors.Raised;
}

void TLibxmlCall::RaiseReported() const {
  if (MustRaise()) throw ElibxmlError(Report());
}

}  // namespace halyard
