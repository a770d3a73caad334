// The fan-out log: one IebLog that repeats every call on an ordered list of sinks and turns an
// exception chain into one record per exception, tied together by a chain id.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebLogIntf.h"

namespace halyard {

using TLoggers = std::vector<TRef<IebLog>>;

// Repeats each call on every sink in the order they were added; it filters nothing itself, each
// sink applies its own threshold. The sinks are added before the log is shared between threads;
// after that any number of threads may call it, and the sinks take their own locks.
class TMultiLog : public TebInterfacedObject, public virtual IebLog {
 public:
  TMultiLog();
  ~TMultiLog() override;

  // Appends the sink at the end; duplicates are kept (such a sink hears every call twice).
  void AddLogger(TRef<IebLog> Logger);
  const TLoggers& Loggers() const { return FLoggers; }

  // The four properties read the multi-log's own value; writing one stores it and passes it to
  // every sink present now.
  int LogLevel() override { return FLogLevel.load(); }
  void SetLogLevel(int level) override;
  std::string ConnectionString() override;
  void SetConnectionString(const std::string& value) override;
  bool DumbTrace() override { return FDumbTrace.load(); }
  void SetDumbTrace(bool value) override;
  bool LogExceptionBackTraces() override { return FLogExceptionBackTraces.load(); }
  void SetLogExceptionBackTraces(bool value) override;

  void AddCheckPoint() override;
  void AddSeparator() override;
  void SendInteger(int level, const std::string& msg, int value) override;
  void SendMemoryStatus(int level) override;
  void SendString(int level, const std::string& msg, const std::string& value) override;
  void EnterMethod(const TObject* obj, const std::string& methodName) override;
  void EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                   const TArgs& methodNameArgs) override;
  // An exit object holding what each sink returned (null entries included); releasing it
  // releases those in sink order, which records the exit in each sink.
  TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodName) override;
  TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodNameFmt,
                                       const TArgs& methodNameArgs) override;
  void ExitMethod(const TObject* obj, const std::string& methodName) override;
  void ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                  const TArgs& methodNameArgs) override;
  // One SendExceptionBacktrace per exception of the chain, Depth 0 at `e`; all share a new chain
  // id when `e` has an inner exception, the all-zero id otherwise.
  void SendException(const Exception& e, const std::string& location,
                     bool includeBackTrace) override;
  void SendException(const Exception& e, const std::string& locationFmt, const TArgs& locationArgs,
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
  void SendExceptionBacktrace(const Exception& e, const std::string& locationFmt,
                              const TArgs& locationArgs, const std::string& backTrace, int depth,
                              const TGUID& exceptionChainId) override;
  void SendFmtMsg(int level, int msgType, const std::string& fmtMsg, const TArgs& args) override;
  void SendInteger(int level, const std::string& msgFmt, const TArgs& msgArgs, int value) override;
  void SendMsg(int level, int msgType, const std::string& msg) override;
  void SendStackTrace(int level, const std::string& msg) override;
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
  void SendXMLData(int level, const std::string& msg, const std::string& xmlData) override;
  void SendXMLData(int level, const std::string& msgFmt, const TArgs& msgArgs,
                   const std::string& xmlData) override;

 private:
  std::mutex FConnectionLock;  // guards FConnectionString only
  std::string FConnectionString;
  std::atomic<bool> FDumbTrace{false};
  TLoggers FLoggers;
  std::atomic<int> FLogLevel{0};
  std::atomic<bool> FLogExceptionBackTraces{false};
};

// The exit object of the multi-log: a list of the sinks' exit objects, released first to last
// when it goes.
class TMultiLogMethodAutoExit : public TebInterfacedObject {
 public:
  ~TMultiLogMethodAutoExit() override;
  // Appends a reference; null is kept as an entry.
  void Add(TRef<IInterface> Ref);
  int Count();

 private:
  std::mutex FLock;
  std::vector<TRef<IInterface>> FInterfaceList;
};

}  // namespace halyard
