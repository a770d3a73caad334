// The fan-out log.
#include "logging/ebMultiLog.h"

#include <utility>

namespace halyard {

namespace {

// The stack-trace text an exception recorded where it was raised. The program's exceptions carry
// none, so it is empty; a sink that wants a back trace of its own makes a stack report.
std::string RecordedStackTrace(const Exception&) {
  return std::string();
}

TGUID ChainIdFor(const Exception& e) {
  return e.InnerException() ? NewGUID() : TGUID{};
}

}  // namespace

TMultiLog::TMultiLog() = default;

TMultiLog::~TMultiLog() = default;

void TMultiLog::AddLogger(TRef<IebLog> logger) {
  FLoggers.push_back(std::move(logger));
}

void TMultiLog::SetLogLevel(int level) {
  FLogLevel = level;
  for (auto& logger : FLoggers) logger->SetLogLevel(level);
}

std::string TMultiLog::ConnectionString() {
  std::lock_guard<std::mutex> guard(FConnectionLock);
  return FConnectionString;
}

void TMultiLog::SetConnectionString(const std::string& value) {
  {
    std::lock_guard<std::mutex> guard(FConnectionLock);
    FConnectionString = value;
  }
  for (auto& logger : FLoggers) logger->SetConnectionString(value);
}

void TMultiLog::SetDumbTrace(bool value) {
  FDumbTrace = value;
  for (auto& logger : FLoggers) logger->SetDumbTrace(value);
}

void TMultiLog::SetLogExceptionBackTraces(bool value) {
  FLogExceptionBackTraces = value;
  for (auto& logger : FLoggers) logger->SetLogExceptionBackTraces(value);
}

void TMultiLog::AddCheckPoint() {
  for (auto& logger : FLoggers) logger->AddCheckPoint();
}

void TMultiLog::AddSeparator() {
  for (auto& logger : FLoggers) logger->AddSeparator();
}

void TMultiLog::SendInteger(int level, const std::string& msg, int value) {
  for (auto& logger : FLoggers) logger->SendInteger(level, msg, value);
}

void TMultiLog::SendMemoryStatus(int level) {
  for (auto& logger : FLoggers) logger->SendMemoryStatus(level);
}

void TMultiLog::SendString(int level, const std::string& msg, const std::string& value) {
  for (auto& logger : FLoggers) logger->SendString(level, msg, value);
}

void TMultiLog::EnterMethod(const TObject* obj, const std::string& methodName) {
  for (auto& logger : FLoggers) logger->EnterMethod(obj, methodName);
}

void TMultiLog::EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                            const TArgs& methodNameArgs) {
  for (auto& logger : FLoggers) logger->EnterMethod(obj, methodNameFmt, methodNameArgs);
}

TRef<IInterface> TMultiLog::EnterMethodAutoExit(const TObject* obj, const std::string& methodName) {
  // Held by reference while the sinks are asked, so that when one of them raises, the exit
  // objects collected so far are released with it and their exits still recorded.
  TRef<TMultiLogMethodAutoExit> result = MakeRef<TMultiLogMethodAutoExit>();
  for (auto& logger : FLoggers) result->Add(logger->EnterMethodAutoExit(obj, methodName));
  return TRef<IInterface>(result);
}

TRef<IInterface> TMultiLog::EnterMethodAutoExit(const TObject* obj,
                                                const std::string& methodNameFmt,
                                                const TArgs& methodNameArgs) {
  TRef<TMultiLogMethodAutoExit> result = MakeRef<TMultiLogMethodAutoExit>();
  for (auto& logger : FLoggers)
    result->Add(logger->EnterMethodAutoExit(obj, methodNameFmt, methodNameArgs));
  return TRef<IInterface>(result);
}

void TMultiLog::ExitMethod(const TObject* obj, const std::string& methodName) {
  for (auto& logger : FLoggers) logger->ExitMethod(obj, methodName);
}

void TMultiLog::ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                           const TArgs& methodNameArgs) {
  for (auto& logger : FLoggers) logger->ExitMethod(obj, methodNameFmt, methodNameArgs);
}

void TMultiLog::SendException(const Exception& e, const std::string& location,
                              bool includeBackTrace) {
  const TGUID chainId = ChainIdFor(e);
  int depth = 0;
  for (const Exception* x = &e; x; x = x->InnerException(), ++depth) {
    SendExceptionBacktrace(*x, location, includeBackTrace ? RecordedStackTrace(*x) : std::string(),
                           depth, chainId);
  }
}

void TMultiLog::SendException(const Exception& e, const std::string& locationFmt,
                              const TArgs& locationArgs, bool includeBackTrace) {
  const TGUID chainId = ChainIdFor(e);
  int depth = 0;
  for (const Exception* x = &e; x; x = x->InnerException(), ++depth) {
    SendExceptionBacktrace(*x, locationFmt, locationArgs,
                           includeBackTrace ? RecordedStackTrace(*x) : std::string(), depth,
                           chainId);
  }
}

void TMultiLog::SendStringList(int level, const std::string& msg, const TStringList& list) {
  for (auto& logger : FLoggers) logger->SendStringList(level, msg, list);
}

void TMultiLog::ResetCheckPoint() {
  for (auto& logger : FLoggers) logger->ResetCheckPoint();
}

void TMultiLog::Send(int level, int msgType, const std::string& msg) {
  for (auto& logger : FLoggers) logger->Send(level, msgType, msg);
}

void TMultiLog::Send(int level, int msgType, const std::string& description, bool value) {
  for (auto& logger : FLoggers) logger->Send(level, msgType, description, value);
}

void TMultiLog::Send(int level, int msgType, const std::string& description, double value) {
  for (auto& logger : FLoggers) logger->Send(level, msgType, description, value);
}

void TMultiLog::Send(int level, int msgType, const std::string& description, int value) {
  for (auto& logger : FLoggers) logger->Send(level, msgType, description, value);
}

void TMultiLog::SendDateTime(int level, int msgType, const std::string& msg, TDateTime value) {
  for (auto& logger : FLoggers) logger->SendDateTime(level, msgType, msg, value);
}

void TMultiLog::SendExceptionBacktrace(const Exception& e, const std::string& location,
                                       const std::string& backTrace, int depth,
                                       const TGUID& exceptionChainId) {
  for (auto& logger : FLoggers)
    logger->SendExceptionBacktrace(e, location, backTrace, depth, exceptionChainId);
}

void TMultiLog::SendExceptionBacktrace(const Exception& e, const std::string& locationFmt,
                                       const TArgs& locationArgs, const std::string& backTrace,
                                       int depth, const TGUID& exceptionChainId) {
  for (auto& logger : FLoggers)
    logger->SendExceptionBacktrace(e, locationFmt, locationArgs, backTrace, depth,
                                   exceptionChainId);
}

void TMultiLog::SendFmtMsg(int level, int msgType, const std::string& fmtMsg, const TArgs& args) {
  for (auto& logger : FLoggers) logger->SendFmtMsg(level, msgType, fmtMsg, args);
}

void TMultiLog::SendInteger(int level, const std::string& msgFmt, const TArgs& msgArgs, int value) {
  for (auto& logger : FLoggers) logger->SendInteger(level, msgFmt, msgArgs, value);
}

void TMultiLog::SendMsg(int level, int msgType, const std::string& msg) {
  for (auto& logger : FLoggers) logger->SendMsg(level, msgType, msg);
}

void TMultiLog::SendStackTrace(int level, const std::string& msg) {
  for (auto& logger : FLoggers) logger->SendStackTrace(level, msg);
}

void TMultiLog::SendStackTrace(int level, const std::string& msgFmt, const TArgs& msgArgs) {
  for (auto& logger : FLoggers) logger->SendStackTrace(level, msgFmt, msgArgs);
}

void TMultiLog::SendString(int level, const std::string& msg, const std::string& valueFmt,
                           const TArgs& valueArgs) {
  for (auto& logger : FLoggers) logger->SendString(level, msg, valueFmt, valueArgs);
}

void TMultiLog::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                           const std::string& value) {
  for (auto& logger : FLoggers) logger->SendString(level, msgFmt, msgArgs, value);
}

void TMultiLog::SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                           const std::string& valueFmt, const TArgs& valueArgs) {
  for (auto& logger : FLoggers) logger->SendString(level, msgFmt, msgArgs, valueFmt, valueArgs);
}

void TMultiLog::SendString(int level, const std::string& msg, const TFormatParams& value) {
  for (auto& logger : FLoggers) logger->SendString(level, msg, value);
}

void TMultiLog::SendStringList(int level, const std::string& msgFmt, const TArgs& msgArgs,
                               const TStringList& list) {
  for (auto& logger : FLoggers) logger->SendStringList(level, msgFmt, msgArgs, list);
}

void TMultiLog::SendXMLData(int level, const std::string& msg, const std::string& xmlData) {
  for (auto& logger : FLoggers) logger->SendXMLData(level, msg, xmlData);
}

void TMultiLog::SendXMLData(int level, const std::string& msgFmt, const TArgs& msgArgs,
                            const std::string& xmlData) {
  for (auto& logger : FLoggers) logger->SendXMLData(level, msgFmt, msgArgs, xmlData);
}

// ---------------------------------------------------------------------------------------------

TMultiLogMethodAutoExit::~TMultiLogMethodAutoExit() {
  // First to last, so each sink records its exit in the order the entries were made.
  for (auto& ref : FInterfaceList) ref.reset();
}

void TMultiLogMethodAutoExit::Add(TRef<IInterface> ref) {
  std::lock_guard<std::mutex> guard(FLock);
  FInterfaceList.push_back(std::move(ref));
}

int TMultiLogMethodAutoExit::Count() {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FInterfaceList.size());
}

}  // namespace halyard
