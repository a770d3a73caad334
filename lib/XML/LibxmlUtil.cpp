// The per-thread error record of the libxml2 wrappers and the string output buffer.
#include "XML/LibxmlUtil.h"

#include "XML/XMLExceptions.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

struct TThreadErrors {
  bool HandlerInstalled = false;
  bool Reported = false;
  std::string Report;
};

TThreadErrors& ThreadErrors() {
  thread_local TThreadErrors errors;
  return errors;
}

void RecordError(void* /*context*/, xmlErrorPtr error) {
  TThreadErrors& errors = ThreadErrors();
  if (errors.Reported || !error) return;
  errors.Reported = true;
  errors.Report = ComposeLibxmlError(*error);
}

int AppendChunk(void* context, const char* buffer, int len) {
  static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(len));
  return len;
}

int CloseNothing(void*) {
  return 0;
}

}  // namespace

std::string TakeXml(xmlChar* text) {
  TxmlCharOwner owner(text);
  return FromXml(text);
}

xmlOutputBufferPtr NewStringOutputBuffer(std::string& target) {
  return xmlOutputBufferCreateIO(AppendChunk, CloseNothing, &target, nullptr);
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

TLibxmlCall::TLibxmlCall() {
  xmlSetStructuredErrorFunc(nullptr, RecordError);
  TThreadErrors& errors = ThreadErrors();
  errors.Reported = false;
  errors.Report.clear();
}

bool TLibxmlCall::Reported() const {
  return ThreadErrors().Reported;
}

const std::string& TLibxmlCall::Report() const {
  return ThreadErrors().Report;
}

void TLibxmlCall::RaiseReported() const {
  if (MustRaise()) throw ElibxmlError(Report());
}

}  // namespace halyard
