// The framework object's base, the accessor that hands it out, the start-up and shut-down
// procedures that units register with a priority, and the base of the program's background
// threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Thread.h"
#include "core/ebCommon.h"
#include "core/ebException.h"

namespace halyard {

using TStartupShutDownProcedure = std::function<void()>;

// One registration: a priority, the registering unit's name and either procedure.
struct TFrameworkStartShutProc {
  std::int32_t Priority = 0;
  std::string UnitName;
  TStartupShutDownProcedure Startup;
  TStartupShutDownProcedure Shutdown;
};

// The sort key of a registration: the priority padded with "0" to five digits (a longer number is
// not cut), "-" and the unit name. Keys compare as text, case-sensitively.
std::string StartShutKey(const TFrameworkStartShutProc& proc);

// The registrations made while units initialise, in registration order.
class TFrameworkReg {
 public:
  // Raises EFrameworkAlreadyRunning once the framework has started.
  void RegisterStartupShutDownProcedure(std::int32_t priority, const std::string& unitName,
                                        TStartupShutDownProcedure startup,
                                        TStartupShutDownProcedure shutdown);
  std::vector<TFrameworkStartShutProc> Procedures() const;
  void Clear();

 private:
  std::vector<TFrameworkStartShutProc> FProcedures;
};

TFrameworkReg& FrameworkReg();

// Base of the framework classes: it keeps its own copy of the registered procedures and runs
// them.
class TFrameworkBase : public TebInterfacedObject,
                       public virtual IFramework,
                       public virtual IFrameworkAccess {
 public:
  explicit TFrameworkBase(const TFrameworkReg& reg);
  ~TFrameworkBase() override;

  virtual std::string FriendlyName() = 0;
  std::string ID() override { return FID; }
  std::int32_t DebugGetRefCount() override { return Refcount(); }
  // Runs the start-up procedures in ascending key order. A procedure that raises is logged as
  // "Error in Startup of "<priority>-<unit>"" and the next one runs.
  void _RunStartupProcedures() override;
  // Runs the shut-down procedures in descending key order, logging and skipping any that raise,
  // then frees the registrar's kept-alive services.
  void _RunShutdownProcedures() override;

 protected:
  void SetID(const std::string& id) { FID = id; }

 private:
  std::vector<TFrameworkStartShutProc> SortedProcedures() const;

  std::vector<TFrameworkStartShutProc> FProcedures;
  std::string FID;
};

// Makes the default framework; the program sets the client framework's factory before it starts
// the framework.
using TFrameworkFactory = std::function<TRef<IFramework>(const TFrameworkReg& reg)>;
void SetFrameworkClass(TFrameworkFactory factory);

// The default framework, made on first use once started; raises EFrameworkShutdown "Framework is
// shutdown" before StartFramework and after StopFramework.
TRef<IFramework> Framework();
// True when `framework` is the default framework now; takes no lock (a framework replaced at the
// same moment may be answered either way).
bool IsDefaultFramework(const IFramework* framework);
// A further framework by id (compared without regard to case); the program registers none.
TRef<IFramework> Framework(const std::string& id);
// The framework's HL7 registrar service; raises as Framework() does outside its life.
TRef<IHL7Registrar> HL7Registrar();
// Raises EFrameworkAlreadyRunning "Application default framework already running" when running.
void StartFramework();
void StopFramework();
bool IsFrameworkStopped();
// The end of the process: releases a framework still running without running its procedures and
// forgets the registrations.
void FinalizeFramework();

// A read or write bracket of a settings store (ISync), ended when the bracket goes out of scope.
// A null ISync makes an empty bracket.
class TSyncBracket {
 public:
  TSyncBracket(const TRef<ISync>& sync, bool write);
  ~TSyncBracket();
  TSyncBracket(const TSyncBracket&) = delete;
  TSyncBracket& operator=(const TSyncBracket&) = delete;

 private:
  TRef<ISync> FSync;
  bool FWrite;
};

// Write the default into the framework's global settings when the key is missing (tested inside
// the read bracket, then again inside the write bracket), then flush the settings.
void EnsureGlobalSetting(const std::string& section, const std::string& key,
                         const std::string& defaultValue);
void EnsureGlobalIntegerSetting(const std::string& section, const std::string& key,
                                int defaultValue);

// Base of the program's background threads: it registers with the thread manager, runs DoIt,
// logs the outcome and always reports it to the thread manager. An ordinary exception of DoIt
// never escapes the thread.
class TebThread : public TThread {
 public:
  explicit TebThread(bool createSuspended);

  bool Success() const { return FSuccess; }
  void SetSuccess(bool value) { FSuccess = value; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  const std::string& Task() const { return FTask; }
  void SetTask(const std::string& task) { FTask = task; }
  const std::string& CompletionMessage() const { return FCompletionMessage; }
  void SetCompletionMessage(const std::string& message) { FCompletionMessage = message; }

  // Passes the text to the thread manager as this thread's status.
  void SendStatusMessage(const std::string& text);
  // For DoIt that handles its own failure rather than raising it: the thread ends as failed,
  // with `reason` as what the thread manager lists.
  void SetFailed(const std::string& reason) {
    FFailed = true;
    FErrorMessage = reason;
  }
  // Asks the thread to stop; the default requests termination.
  virtual void ForcedShutdown();

 protected:
  virtual void DoIt() = 0;
  void Execute() override;

 private:
  bool FSuccess = false;
  bool FFailed = false;
  std::string FErrorMessage;
  std::string FTask;
  std::string FCompletionMessage;
};

}  // namespace halyard
