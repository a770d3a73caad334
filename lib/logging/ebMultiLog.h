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
  void AddLogger(TRef<IebLog> logger);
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

  // IebLog, each call forwarded to every sink. EnterMethodAutoExit gives an exit object holding
  // what each sink returned (null entries included); releasing it releases those in sink order,
  // which records the exit in each sink. SendException sends one SendExceptionBacktrace per
  // exception of the chain, Depth 0 at `e`; all share a new chain id when `e` has an inner
  // exception, the all-zero id otherwise.
#define HALYARD_LOG_OPERATION(result, name, parameters) result name parameters override;
#define HALYARD_LOG_FORMATTED_OPERATION(result, name, parameters) result name parameters override;
#include "logging/IebLogOperations.def"
#undef HALYARD_LOG_FORMATTED_OPERATION
#undef HALYARD_LOG_OPERATION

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
  void Add(TRef<IInterface> ref);
  int Count();

 private:
  std::mutex FLock;
  std::vector<TRef<IInterface>> FInterfaceList;
};

}  // namespace halyard
