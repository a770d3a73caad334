// A base for loggers: it keeps the four properties and turns every formatted operation into its
// plain one, so a sink implements only the plain operations. Also the bootstrap sink that writes
// to standard error until the file log exists.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "core/ebLogIntf.h"

namespace halyard {

// `fmt` formatted with `args`; on a format error the format text and the error, so that a log
// call never raises for its text.
std::string SafeFormat(const std::string& fmt, const TArgs& args);

// Implements the properties and the formatted variants of IebLog. A formatted variant formats its
// text only when the sink would keep the line: one with a level asks Keeps(level), method entry
// and exit ask Keeps(llDebug). A format error in a log call never escapes: the format text is
// logged as it stands with the error appended.
class TebLogBase : public TebInterfacedObject, public virtual IebLog {
 public:
  explicit TebLogBase(int logLevel = llError);

  int LogLevel() override { return FLogLevel.load(); }
  void SetLogLevel(int level) override { FLogLevel = level; }
  std::string ConnectionString() override;
  void SetConnectionString(const std::string& value) override;
  bool DumbTrace() override { return FDumbTrace.load(); }
  void SetDumbTrace(bool value) override { FDumbTrace = value; }
  bool LogExceptionBackTraces() override { return FLogExceptionBackTraces.load(); }
  void SetLogExceptionBackTraces(bool value) override { FLogExceptionBackTraces = value; }

  using IebLog::EnterMethod;
  using IebLog::EnterMethodAutoExit;
  using IebLog::ExitMethod;
  using IebLog::SendException;
  using IebLog::SendExceptionBacktrace;
  using IebLog::SendInteger;
  using IebLog::SendStackTrace;
  using IebLog::SendString;
  using IebLog::SendStringList;
  using IebLog::SendXMLData;

  void EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                   const TArgs& methodNameArgs) override;
  TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodNameFmt,
                                       const TArgs& methodNameArgs) override;
  void ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                  const TArgs& methodNameArgs) override;
  void SendException(const Exception& e, const std::string& locationFmt, const TArgs& locationArgs,
                     bool includeBackTrace) override;
  void SendExceptionBacktrace(const Exception& e, const std::string& locationFmt,
                              const TArgs& locationArgs, const std::string& backTrace, int depth,
                              const TGUID& exceptionChainId) override;
  void SendFmtMsg(int level, int msgType, const std::string& fmtMsg, const TArgs& args) override;
  void SendInteger(int level, const std::string& msgFmt, const TArgs& msgArgs, int value) override;
  void SendStackTrace(int level, const std::string& msgFmt, const TArgs& msgArgs) override;
  void SendString(int level, const std::string& msg, const std::string& valueFmt,
                  const TArgs& valueArgs) override;
  void SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                  const std::string& value) override;
  void SendString(int level, const std::string& msgFmt, const TArgs& msgArgs,
                  const std::string& valueFmt, const TArgs& valueArgs) override;
  void SendString(int level, const std::string& msg, const TFormatParams& value) override;
  void SendStringList(int level, const std::string& msgFmt, const TArgs& msgArgs,
                      const TStringList& list) override;
  void SendXMLData(int level, const std::string& msgFmt, const TArgs& msgArgs,
                   const std::string& xmlData) override;

 protected:
  bool Passes(int level) const { return LevelPasses(level, FLogLevel.load()); }
  // Whether the sink keeps a line at `level`; method entry and exit count as llDebug. A sink
  // whose plain operations keep lines by another rule overrides this with that rule.
  virtual bool Keeps(int level) const { return Passes(level); }
  // The text of a formatted variant; every formatted variant formats through here.
  virtual std::string FormatText(const std::string& fmt, const TArgs& args) const {
    return SafeFormat(fmt, args);
  }

 private:
  std::atomic<int> FLogLevel;
  std::atomic<bool> FDumbTrace{false};
  std::atomic<bool> FLogExceptionBackTraces{true};
  std::mutex FConnectionLock;
  std::string FConnectionString;
};

// The bootstrap sink: one line per kept call on standard error. It is the framework's log until
// the file log is registered, and it never logs through anything that takes a framework lock.
class TebConsoleLog : public TebLogBase {
 public:
  explicit TebConsoleLog(int logLevel = llError);

  using TebLogBase::EnterMethod;
  using TebLogBase::EnterMethodAutoExit;
  using TebLogBase::ExitMethod;
  using TebLogBase::SendException;
  using TebLogBase::SendExceptionBacktrace;
  using TebLogBase::SendInteger;
  using TebLogBase::SendStackTrace;
  using TebLogBase::SendString;
  using TebLogBase::SendStringList;
  using TebLogBase::SendXMLData;

  void AddCheckPoint() override;
  void AddSeparator() override;
  void SendInteger(int level, const std::string& msg, int value) override;
  void SendMemoryStatus(int level) override;
  void SendString(int level, const std::string& msg, const std::string& value) override;
  void EnterMethod(const TObject* obj, const std::string& methodName) override;
  TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodName) override;
  void ExitMethod(const TObject* obj, const std::string& methodName) override;
  void SendException(const Exception& e, const std::string& location,
                     bool includeBackTrace) override;
  void SendStringList(int level, const std::string& msg, const TStringList& list) override;
  void ResetCheckPoint() override;
  void Send(int level, int msgType, const std::string& msg) override;
  void Send(int level, int msgType, const std::string& description, bool value) override;
  void Send(int level, int msgType, const std::string& description, double value) override;
  void Send(int level, int msgType, const std::string& description, int value) override;
  void SendDateTime(int level, int msgType, const std::string& msg, TDateTime value) override;
  void SendExceptionBacktrace(const Exception& e, const std::string& location,
                              const std::string& backTrace, int depth,
                              const TGUID& exceptionChainId) override;
  void SendMsg(int level, int msgType, const std::string& msg) override;
  void SendStackTrace(int level, const std::string& msg) override;
  void SendXMLData(int level, const std::string& msg, const std::string& xmlData) override;

 protected:
  // Writes one line; a test double overrides it to collect the lines.
  virtual void WriteLine(int level, const std::string& line);

 private:
  std::atomic<int> FCheckPoint{0};
};

}  // namespace halyard
