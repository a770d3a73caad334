// The one logger interface of the program, its log levels and message types, and the older
// logger interface whose only implementation drops every call.
#pragma once

#include <string>

#include "core/Exception.h"
#include "core/Guid.h"
#include "core/VarRec.h"
#include "core/ebFormatArgUtil.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;
using TDateTime = double;

// Log levels: lower is more important. A sink with threshold T keeps a message of level L when
// L <= T.
enum : int {
  llNone = 0,
  llSecurity = 1,
  llError = 2,
  llInfo = 3,
  llDebug = 4,
  llCreation = 5,
  llDetails = 6,
};
inline constexpr int kLogLevelCount = 7;
// "None", "Security", ... for levels 0 to 6; empty text for any other level.
std::string LogLevelName(int level);
// True when a sink with `threshold` keeps a message of `level`.
inline bool LevelPasses(int level, int threshold) {
  return level <= threshold;
}

// Message types: how a viewer shows a record. The same numbers are the content codes of a log
// packet.
enum : int {
#define HALYARD_LOG_MESSAGE_TYPE(Constant, Value, Name) Constant = Value,
#include "core/LogMessageTypes.def"
#undef HALYARD_LOG_MESSAGE_TYPE
};
inline constexpr int kMessageTypeCount = 0
#define HALYARD_LOG_MESSAGE_TYPE(Constant, Value, Name) +1
#include "core/LogMessageTypes.def"
#undef HALYARD_LOG_MESSAGE_TYPE
    ;
// The viewer name of a message type ("Info" ... "Timing"); empty text outside 0 to
// kMessageTypeCount - 1.
std::string MessageTypeName(int msgType);

// The program's logger. Every operation with a level does nothing when the level is above the
// sink's threshold; no operation reports a status. Each formatted variant formats its text with
// its arguments and then behaves as the plain variant.
class IebLog : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F2E5D184-6D95-11D5-88D9-0010A497C634}";

  virtual void AddCheckPoint() = 0;
  virtual void AddSeparator() = 0;
  virtual int LogLevel() = 0;
  virtual void SetLogLevel(int level) = 0;
  virtual void SendInteger(int level, const std::string& msg, int value) = 0;
  virtual void SendMemoryStatus(int level) = 0;
  virtual void SendString(int level, const std::string& msg, const std::string& value) = 0;
  virtual void EnterMethod(const TObject* obj, const std::string& methodName) = 0;
  virtual void EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                           const TArgs& methodNameArgs) = 0;
  virtual TRef<IInterface> EnterMethodAutoExit(const TObject* obj,
                                               const std::string& methodName) = 0;
  virtual TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodNameFmt,
                                               const TArgs& methodNameArgs) = 0;
  virtual void ExitMethod(const TObject* obj, const std::string& methodName) = 0;
  virtual void ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                          const TArgs& methodNameArgs) = 0;
  virtual void SendException(const Exception& e, const std::string& location,
                             bool includeBackTrace) = 0;
  virtual std::string ConnectionString() = 0;
  virtual bool DumbTrace() = 0;
  virtual bool LogExceptionBackTraces() = 0;
  virtual void SetConnectionString(const std::string& value) = 0;
  virtual void SendStringList(int level, const std::string& msg, const TStringList& list) = 0;
  virtual void ResetCheckPoint() = 0;
  virtual void Send(int level, int msgType, const std::string& msg) = 0;
  virtual void Send(int level, int msgType, const std::string& description, bool value) = 0;
  virtual void Send(int level, int msgType, const std::string& description, double value) = 0;
  virtual void Send(int level, int msgType, const std::string& description, int value) = 0;
  virtual void SendDateTime(int level, int msgType, const std::string& msg, TDateTime value) = 0;
  virtual void SendException(const Exception& e, const std::string& locationFmt,
                             const TArgs& locationArgs, bool includeBackTrace) = 0;
  virtual void SendExceptionBacktrace(const Exception& e, const std::string& location,
                                      const std::string& backTrace, int depth,
                                      const TGUID& exceptionChainId) = 0;
  virtual void SendExceptionBacktrace(const Exception& e, const std::string& locationFmt,
                                      const TArgs& locationArgs, const std::string& backTrace,
                                      int depth, const TGUID& exceptionChainId) = 0;
  virtual void SendFmtMsg(int level, int msgType, const std::string& fmtMsg, const TArgs& args) = 0;
  virtual void SendInteger(int level, const std::string& msgFmt, const TArgs& msgArgs,
                           int value) = 0;
  virtual void SendMsg(int level, int msgType, const std::string& msg) = 0;
  virtual void SendStackTrace(int level, const std::string& msg) = 0;
  virtual void SendStackTrace(int level, const std::string& msgFmt, const TArgs& msgArgs) = 0;
  virtual void SendString(int level, const std::string& msg, const std::string& valueFmt,
                          const TArgs& valueArgs) = 0;
  virtual void SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                          const std::string& value) = 0;
  virtual void SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                          const std::string& valueFmt, const TArgs& valueArgs) = 0;
  virtual void SendString(int level, const std::string& msg, const TFormatParams& value) = 0;
  virtual void SendStringList(int level, const std::string& msgFmt, const TArgs& msgArgs,
                              const TStringList& list) = 0;
  virtual void SendXMLData(int level, const std::string& msg, const std::string& xmlData) = 0;
  virtual void SendXMLData(int level, const std::string& msgFmt, const TArgs& msgArgs,
                           const std::string& xmlData) = 0;
  virtual void SetDumbTrace(bool value) = 0;
  virtual void SetLogExceptionBackTraces(bool value) = 0;
};

// Lets a sink say whether it can work on this machine.
class IebLogAvailable : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D14BE0A0-7C39-4D42-94D8-73DED2E4FE48}";
  virtual bool IsSupported() = 0;
};

// The older logger interface: the section timer calls the formatted message; the transport
// library (lib/wlt) writes its six kinds of message through it. No operation raises to its caller.
class IQDLogger : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6FC041DE-0D1F-4A52-9890-73D4D94595D9}";
  virtual void AddCheckPoint() = 0;
  virtual void AddSeparator() = 0;
  virtual void ResetCheckPoint() = 0;
  virtual void SendFmtMsg(const std::string& fmt, const TArgs& args) = 0;
  virtual void SendDateTime(int msgType, const std::string& msg, TDateTime value) = 0;
  // A plain message.
  virtual void SendMsg(const std::string& msg) = 0;
  // A message with an integer value.
  virtual void SendInteger(const std::string& msg, int value) = 0;
  // A message with a text value.
  virtual void SendString(const std::string& msg, const std::string& value) = 0;
  // A formatted message followed by a block of text (a request or a response).
  virtual void SendFmtBlock(const std::string& fmt, const TArgs& args, const std::string& block) = 0;
  // A formatted message about an exception.
  virtual void SendFmtException(const std::string& fmt, const TArgs& args, const Exception& e) = 0;
};

// The logger that start-up installs: it ignores every call.
class TQDLoggerStub : public TebInterfacedObject, public virtual IQDLogger {
 public:
  void AddCheckPoint() override {}
  void AddSeparator() override {}
  void ResetCheckPoint() override {}
  void SendFmtMsg(const std::string&, const TArgs&) override {}
  void SendDateTime(int, const std::string&, TDateTime) override {}
  void SendMsg(const std::string&) override {}
  void SendInteger(const std::string&, int) override {}
  void SendString(const std::string&, const std::string&) override {}
  void SendFmtBlock(const std::string&, const TArgs&, const std::string&) override {}
  void SendFmtException(const std::string&, const TArgs&, const Exception&) override {}
};

// The process-wide older logger: a TQDLoggerStub until SetQDLogger installs another one.
IQDLogger& QDLogger();
// Installs `logger` as the process-wide older logger (null puts the stub back). A logger that
// was installed once is kept alive for the rest of the process, so a caller still holding the
// reference QDLogger() gave it can finish its call.
void SetQDLogger(TRef<IQDLogger> logger);

}  // namespace halyard
