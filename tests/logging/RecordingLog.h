// A log sink for tests that records every call it receives as one line of text.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/ebLogIntf.h"

namespace halyard {

// One exception record as received by SendExceptionBacktrace.
struct TRecordedException {
  std::string ClassName;
  std::string Message;
  std::string Location;
  std::string BackTrace;
  int Depth = 0;
  TGUID ChainId;
};

// Records calls as "<operation>(<arguments>)"; formatted variants show the format and the
// arguments unformatted, so a test sees exactly what reached the sink. `Tag` is prefixed to each
// line, so two sinks can share one journal.
class TRecordingLog : public TebInterfacedObject, public virtual IebLog {
 public:
  explicit TRecordingLog(std::string tag = "", std::vector<std::string>* journal = nullptr);

  std::vector<std::string> Calls();
  std::vector<TRecordedException> Exceptions();
  // The operation named here raises Exception "sink failed" instead of recording.
  void FailOn(const std::string& operation) { FFailOn = operation; }

  int LogLevel() override { return FLogLevel; }
  void SetLogLevel(int level) override;
  std::string ConnectionString() override { return FConnectionString; }
  void SetConnectionString(const std::string& value) override;
  bool DumbTrace() override { return FDumbTrace; }
  void SetDumbTrace(bool value) override;
  bool LogExceptionBackTraces() override { return FLogExceptionBackTraces; }
  void SetLogExceptionBackTraces(bool value) override;

#define HALYARD_LOG_OPERATION(result, name, parameters) result name parameters override;
#define HALYARD_LOG_FORMATTED_OPERATION(result, name, parameters) result name parameters override;
#include "logging/IebLogOperations.def"
#undef HALYARD_LOG_FORMATTED_OPERATION
#undef HALYARD_LOG_OPERATION

 private:
  void Record(const std::string& operation, const std::string& arguments);

  std::string FTag;
  std::vector<std::string>* FJournal;
  std::string FFailOn;
  std::mutex FLock;
  std::vector<std::string> FCalls;
  std::vector<TRecordedException> FExceptions;
  int FLogLevel = 0;
  std::string FConnectionString;
  bool FDumbTrace = false;
  bool FLogExceptionBackTraces = false;
};

// "[a,1]": the arguments as texts, for comparing argument lists.
std::string ArgsText(const TArgs& args);

}  // namespace halyard
