// Requests to the messaging server and background jobs, run on a worker of the global thread pool
// (reporting to a request-thread component) or inline: the executer base, the executer of a ready
// ER7 text, the job base and the property bag a caller attaches to a request.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Encoding.h"
#include "core/StringList.h"
#include "core/ebInterface.h"
#include "core/ebPxaThread.h"
#include "ebobj/HL7MessageType.h"
#include "ebobj/ebTransportServices.h"
#include "hl7client/lookups/HL7InThreadIntf.h"

namespace halyard {

inline constexpr const char* kDefaultExecuterTask = "Execute HL7 Message";
inline constexpr const char* kDefaultCompletionMessage = "Task Succeeded";
inline constexpr const char* kDefaultExecuterServer = "DEFAULT";
inline constexpr const char* kFailedPooledThread = "Failed pooled thread method";
inline constexpr const char* kTerminatedBeforeStart = "Thread Terminated Before Start";
inline constexpr const char* kTerminatedBeforeExecution = "Thread Terminated Before Execution";
inline constexpr const char* kTerminatedBeforeCompletion = "Thread Terminated Before Completion";

class IMainThreadDispatcher;

// Called when a finished run has no sink to report to: posted to the main thread through a
// dispatcher made when the event is set (on the caller's thread), or called on the worker when
// the program has no main-thread dispatcher.
using TExecuterNotifyEvent = std::function<void(TObject* sender)>;

// The event of a run's end and the dispatcher that takes it to the main thread.
class TTerminateNotifier {
 public:
  TTerminateNotifier();
  ~TTerminateNotifier();
  void Set(TExecuterNotifyEvent event);
  bool Assigned() const { return static_cast<bool>(FEvent); }
  // `sender` is held until the event has run.
  void Run(const TRef<IInterface>& holder, TObject* sender);
  // Run made ready in advance, for PostPrepared, which then asks for no memory (on this thread
  // when there is no dispatcher); null without an event.
  std::unique_ptr<TPreparedWork> Prepare(const TRef<IInterface>& holder, TObject* sender);
  void PostPrepared(std::unique_ptr<TPreparedWork> prepared);

 private:
  TExecuterNotifyEvent FEvent;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
};

// Free name=value strings a caller attaches to a request.
class IPropertyBag : public virtual IInterface {
 public:
  virtual TStringList& GetStrings() = 0;
};

class TPropertyBag : public TebInterfacedObject, public virtual IPropertyBag {
 public:
  TStringList& GetStrings() override;

 private:
  std::unique_ptr<TStringList> FStrings;
};

// What executers and jobs share: the task, the outcome of the last run and where its end goes.
// Between DoIt and the report only the worker writes these fields.
class TExecutionRun : public virtual IRequestRun {
 public:
  explicit TExecutionRun(std::int32_t token) : FToken(token) {}

  // --- IRequestRun
  bool GetSuccess() override { return FSuccess; }
  std::string GetErrorMemento() override { return FErrorMemento; }
  void SetSink(const TRef<IHL7RequestSink>& sink) override { FSink = sink; }
  void SetToken(std::int32_t token) override { FToken = token; }
  std::int32_t GetToken() override { return FToken; }

  std::string Task() const;
  void SetTask(const std::string& value) { FTask = value; }
  std::string CompletionMessage() const;
  // CompletionMessage without a copy.
  const std::string& CompletionText() const;
  std::int32_t ExecutionTime() const { return FExecutionTime; }
  bool SendTerminationNotification() const { return FSendTerminationNotification; }
  void SetSendTerminationNotification(bool value) { FSendTerminationNotification = value; }
  void SetOnTerminate(TExecuterNotifyEvent event) { FOnTerminate.Set(std::move(event)); }
  // A worker runs the request and has been asked to stop.
  bool Terminated() const;
  // True once a worker's run has ended and its outcome is written: for callers that gave the run
  // neither a sink nor an end event and read the outcome on the object.
  bool RunFinished() const { return FRunFinished.load(std::memory_order_acquire); }

 protected:
  // The worker's run: registered with the thread manager under Task; `work` returns the success
  // and sets a completion message of its own where it stops early; whatever it raises, the
  // registration's refusal included, is caught into the completion message and the memento.
  // Then the end goes to the sink through what `prepareEnd` made, or to the end event when there
  // is no sink. The end and the texts of a failure for want of memory are made before the run,
  // so that what follows the run asks for no memory.
  void RunInThread(TPxaThread& thread, const TRef<IInterface>& holder, TObject* sender,
                   const std::function<bool()>& work,
                   const std::function<std::unique_ptr<TPreparedWork>()>& prepareEnd);
  // The inline run's timing around `work`; failures raise to the caller.
  void RunInline(const std::function<bool()>& work);
  // The pool turned the run away: logged, and the run ends as a failure with its memento, to the
  // sink through `post` as a failed run would, or to the end event when there is no sink.
  void ReportRefusedRun(const TRef<IInterface>& holder, TObject* sender,
                        const std::function<void()>& post);

  std::string FCompletionMessage;
  TTerminateNotifier FOnTerminate;
  TRef<IHL7RequestSink> FSink;
  bool FSuccess = false;
  std::int32_t FToken;
  std::string FErrorMemento;

 private:
  // Room for the texts of a failure for want of memory, so that recording one asks for none.
  void ReserveFailureTexts();
  void RecordRunFailure(const Exception& failure);

  std::string FTask;
  TPxaThread* FThread = nullptr;
  std::atomic<bool> FRunFinished{false};
  bool FSendTerminationNotification = true;
  std::int32_t FExecutionTime = 0;
};

// One request to the messaging server: the text to send, where to send it, and afterwards the
// reply and the outcome.
class THL7Executer : public TebInterfacedObject,
                     public TExecutionRun,
                     public virtual IHL7Executer,
                     public virtual IPxaThreadHandler {
 public:
  THL7Executer(std::int32_t token, THL7MessageType messageType);

  // --- IHL7Executer
  void DoIt() override;
  bool ExecuteInCallingThread(const TRef<IInterface>& security) override;
  std::string GetResponse() override { return FResponse; }

  // --- IPxaThreadHandler
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return TebInterfacedObject::MyClassname(); }

  // Posts the end of the run to the sink; false without one.
  bool SendThreadBackMessage();
  // Posts a data notification with the creation token; false without a sink.
  bool SendDataNotifyMessage();

  std::int32_t OriginalToken() const { return FOriginalToken; }
  // The text to send, kept as 8-bit bytes in `encoding` and turned back into text through it when
  // it is sent.
  const std::string& HL7ToSendBytes() const { return FHL7ToSend; }
  std::string HL7ToSend() const;
  void SetHL7ToSend(const std::string& text, TTextEncoding encoding = teUTF8);
  bool AdminMethod() const { return FAdminMethod; }
  void SetAdminMethod(bool value) { FAdminMethod = value; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& value) { FCaption = value; }
  const std::string& ServerName() const { return FServerName; }
  void SetServerName(const std::string& value) { FServerName = value; }
  const TRef<IHL7Connect>& Connection() const { return FConnection; }
  void SetConnection(const TRef<IHL7Connect>& connection) { FConnection = connection; }
  THL7MessageType MessageType() const { return FMessageType; }
  // Made empty on first read.
  TRef<IPropertyBag> PropertyBag();
  void SetPropertyBag(const TRef<IPropertyBag>& bag) { FPropertyBag = bag; }

 protected:
  // Builds the text to send; nothing here.
  virtual void PrepareHL7ToSend() {}
  // Reads the reply; nothing here.
  virtual void ProcessResponse() {}
  void SetResponse(const std::string& value) { FResponse = value; }

 private:
  void SendToServer();

  bool FAdminMethod = false;
  std::string FCaption;
  std::int32_t FOriginalToken;
  TRef<IHL7Connect> FConnection;
  TRef<IPropertyBag> FPropertyBag;
  std::string FServerName = kDefaultExecuterServer;
  std::string FResponse;
  std::string FHL7ToSend;
  TTextEncoding FHL7ToSendEncoding = teUTF8;
  THL7MessageType FMessageType;
};

// Sends a ready ER7 text, converted to the ANSI code page (what it cannot hold is lost).
class TStaticExecuter : public THL7Executer {
 public:
  TStaticExecuter(std::int32_t token, THL7MessageType messageType, const std::string& hl7Message);
};

// Background work that is not one HL7 exchange.
class TJobExecuter : public TebInterfacedObject,
                     public TExecutionRun,
                     public virtual IJobExecuter,
                     public virtual IPxaThreadHandler {
 public:
  TJobExecuter(std::int32_t token, const std::string& task);

  // --- IJobExecuter
  std::string JobName() override { return Task(); }
  // Runs the work on the calling thread; failures raise to the caller.
  void Execute() override;
  void DoIt() override;

  // --- IPxaThreadHandler
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return TebInterfacedObject::MyClassname(); }

  bool SendThreadBackMessage();

 protected:
  // The work; its result is the job's success. False here.
  virtual bool PerformJob(TPxaThread* thread);
};

}  // namespace halyard
