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

  void AddCheckPoint() override;
  void AddSeparator() override;
  void SendInteger(int level, const std::string& msg, int value) override;
  void SendMemoryStatus(int level) override;
  void SendString(int level, const std::string& msg, const std::string& value) override;
  void EnterMethod(const TObject* obj, const std::string& methodName) override;
  void EnterMethod(const TObject* obj, const std::string& methodNameFmt,
                   const TArgs& methodNameArgs) override;
  TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodName) override;
  TRef<IInterface> EnterMethodAutoExit(const TObject* obj, const std::string& methodNameFmt,
                                       const TArgs& methodNameArgs) override;
  void ExitMethod(const TObject* obj, const std::string& methodName) override;
  void ExitMethod(const TObject* obj, const std::string& methodNameFmt,
                  const TArgs& methodNameArgs) override;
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
