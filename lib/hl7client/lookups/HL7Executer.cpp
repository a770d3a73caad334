// Requests and jobs on the global thread pool or inline, and the property bag.
#include "hl7client/lookups/HL7Executer.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/calls/QueryReplyCheck.h"
#include "logging/ebStatusManager.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Runs requests to the messaging server and background jobs, on a pooled worker or on the calling
// thread, and reports how each run ended. DoIt hands the object to the global pool, the worker
// enters ExecuteInThread, and that gives the class's own work to the shared RunInThread, which
// records the outcome and sends the end to the sink or, without a sink, to the end event. A run
// the pool refuses is reported through ReportRefusedRun instead. Inline runs go through RunInline,
// which notifies nobody and lets failures reach the caller. The sink, the token and the end event
// must be set before DoIt, because the worker reads them without a lock.
constexpr std::chrono::milliseconds kJobRedispatchPause{20};
constexpr const char* kExecuterRunWhere = "TExecutionRun.Run";

std::int32_t ExecuterMillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
}

// Null when there is no framework or asking for it raises, so the caller must test the result
// before registering a run.
TRef<IThreadManager> ExecuterThreadManager() {
  try {
    if (TRef<IFramework> framework = Framework()) return framework->ThreadManager();
  } catch (const Exception&) {
    // Outside the framework's life the run is simply not registered.
  }
  return nullptr;
}

void LogFailedPooledThread(const std::string& className) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, kFailedPooledThread, className);
}

// Records a failed run: its message and its memento. Nothing a request raises crosses the pool.
void RecordExecuterFailure(const Exception& failure, std::string& completionMessage,
                           std::string& errorMemento) {
  completionMessage = failure.Message();
  errorMemento = ExceptionFactory().Create_Memento(failure);
}

// The memento of memory that ran out, made once, before the first run needs it.
const std::string& OutOfMemoryMemento() {
  // Initialising a local static is thread-safe, so workers that start together still build the
  // memento once.
  static const std::string memento = ExceptionFactory().Create_Memento(*OutOfMemoryFailure());
  return memento;
}

const std::string& DefaultCompletionText() {
  // A static string rather than the bare constant, because CompletionText returns a reference that
  // must outlive the call.
  static const std::string text = kDefaultCompletionMessage;
  return text;
}

// A prepared end event with no dispatcher: the event runs on the worker when posted.
struct TDirectEnd : TPreparedWork {
  explicit TDirectEnd(std::function<void()> run) : Run(std::move(run)) {}
  std::function<void()> Run;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Property bag and end-of-run notifier
// ---------------------------------------------------------------------------------------------

TStringList& TPropertyBag::GetStrings() {
  if (!FStrings) FStrings = std::make_unique<TStringList>();
  return *FStrings;
}

TTerminateNotifier::TTerminateNotifier() = default;
TTerminateNotifier::~TTerminateNotifier() = default;

void TTerminateNotifier::Set(TExecuterNotifyEvent event) {
  // The dispatcher is made once and kept when the event is replaced or cleared; with the event
  // cleared, Run and Prepare stop before they reach it.
  FEvent = std::move(event);
  if (FEvent && !FDispatcher && HasMainThreadDispatcherFactory())
    FDispatcher = CreateMainThreadDispatcher();
}

void TTerminateNotifier::Run(const TRef<IInterface>& holder, TObject* sender) {
  if (!FEvent) return;
  if (!FDispatcher) {
    FEvent(sender);
    return;
  }
  // The closure holds the holder reference, which keeps the raw sender pointer valid until the
  // event has run, and a copy of the event, so a later Set does not change an end already posted.
  FDispatcher->Post([holder, event = FEvent, sender] { event(sender); });
}

std::unique_ptr<TPreparedWork> TTerminateNotifier::Prepare(const TRef<IInterface>& holder,
                                                           TObject* sender) {
  if (!FEvent) return nullptr;
  if (!FDispatcher)
    return std::make_unique<TDirectEnd>([event = FEvent, sender] { event(sender); });
  return FDispatcher->Prepare([holder, event = FEvent, sender] { event(sender); });
}

void TTerminateNotifier::PostPrepared(std::unique_ptr<TPreparedWork> prepared) {
  // The cast tells the two kinds of prepared end apart: a direct one runs here on the posting
  // thread, others go to the dispatcher. A null pointer fails the cast and the test below, so it
  // is ignored.
  if (auto* direct = dynamic_cast<TDirectEnd*>(prepared.get())) {
    direct->Run();
    return;
  }
  if (FDispatcher && prepared) FDispatcher->PostPrepared(std::move(prepared));
}

// ---------------------------------------------------------------------------------------------
// The run shared by executers and jobs
// ---------------------------------------------------------------------------------------------

std::string TExecutionRun::Task() const {
  return FTask.empty() ? kDefaultExecuterTask : FTask;
}

std::string TExecutionRun::CompletionMessage() const {
  return CompletionText();
}

const std::string& TExecutionRun::CompletionText() const {
  return FCompletionMessage.empty() ? DefaultCompletionText() : FCompletionMessage;
}

// Called for its side effects, before the work starts: both static texts are built, and the two
// strings get enough capacity for the out-of-memory message and memento, so assigning those later
// fits in the room already held.
void TExecutionRun::ReserveFailureTexts() {
  DefaultCompletionText();
  FCompletionMessage.reserve(std::char_traits<char>::length(kOutOfMemoryText));
  FErrorMemento.reserve(OutOfMemoryMemento().size());
}

void TExecutionRun::RecordRunFailure(const Exception& failure) {
  // The comparison below is by pointer, so it matches only the one shared out-of-memory object. A
  // record lost for another reason leaves the texts as they were at that moment.
  const std::shared_ptr<const Exception> lost = RunKeepingFailure(
      [&] { RecordExecuterFailure(failure, FCompletionMessage, FErrorMemento); });
  // The record could not be made for want of memory: the run ends as memory that ran out, in
  // the room made before the run.
  if (lost && lost == OutOfMemoryFailure()) {
    FCompletionMessage.assign(kOutOfMemoryText);
    FErrorMemento.assign(OutOfMemoryMemento());
  }
}

// The thread pointer is set only while RunInThread is working, so an inline run never counts as
// terminated.
bool TExecutionRun::Terminated() const {
  return FThread != nullptr && FThread->Terminated();
}

void TExecutionRun::RunInThread(TPxaThread& thread, const TRef<IInterface>& holder,
                                TObject* sender, const std::function<bool()>& work,
                                const std::function<std::unique_ptr<TPreparedWork>()>& prepareEnd) {
  const auto start = std::chrono::steady_clock::now();
  // Relaxed is enough for the reset, as it publishes nothing; the release store at the end is what
  // makes the outcome visible to a reader of RunFinished.
  FRunFinished.store(false, std::memory_order_relaxed);
  FSuccess = false;
  FThread = &thread;
  std::unique_ptr<TPreparedWork> end;
  // Leaves the end null when notification is switched off. prepareEnd is called only with a sink
  // present, which is why the callers' lambdas use FSink without testing it.
  auto prepare = [&] {
    if (!FSendTerminationNotification) return;
    end = FSink ? prepareEnd() : FOnTerminate.Prepare(holder, sender);
  };
  // A failure here does not stop the run: the end stays null and is prepared again after the work.
  RunWithoutRaising(kExecuterRunWhere, [&] {
    ReserveFailureTexts();
    prepare();
  });
  TRef<IThreadManager> manager = ExecuterThreadManager();
  // The top of a pooled run: its failure, memory that ran out included, is the run's failure.
  RunHandingFailureOn(
      kExecuterRunWhere,
      [&] {
        // Registration stands inside the guarded part, so a refusal ends the run as failed and the
        // work is not started. Work that returns false leaves FSuccess false and the execution
        // time at its previous value.
        if (manager) manager->RegisterThread(&thread, Task());
        if (work()) {
          FSuccess = true;
          FExecutionTime = ExecuterMillisecondsSince(start);
        }
      },
      [&](const Exception& failure) { RecordRunFailure(failure); });
  // Guarded apart from the work, so a failure to unregister neither changes the recorded outcome
  // nor skips the report.
  RunWithoutRaising(kExecuterRunWhere, [&] {
    if (manager) manager->UnRegisterThread(&thread, FSuccess, CompletionText());
  });
  // Cleared before the finish is published. Once the store below is seen, another thread may read
  // the outcome, so no outcome field may be written after it.
  FThread = nullptr;
  FRunFinished.store(true, std::memory_order_release);
  // With notification off, RunFinished is the only sign that the run has ended.
  if (!FSendTerminationNotification) return;
  RunWithoutRaising(kExecuterRunWhere, [&] {
    // Made now when it could not be made before the run.
    if (!end) prepare();
    if (FSink)
      FSink->PostPrepared(std::move(end));
    else
      FOnTerminate.PostPrepared(std::move(end));
  });
}

// Runs on the thread that called DoIt, not on a worker. With neither a sink nor a dispatcher, the
// end event is therefore called before DoIt returns.
void TExecutionRun::ReportRefusedRun(const TRef<IInterface>& holder, TObject* sender,
                                    const std::function<void()>& post) {
  // A cross-cast: the run base does not derive from the handler interface, but the concrete
  // classes have both. The class name stays empty if the cast fails.
  auto* handler = dynamic_cast<IPxaThreadHandler*>(this);
  LogFailedPooledThread(handler ? handler->MyClassname() : std::string());
  FSuccess = false;
  RecordExecuterFailure(EHL7ThreadException(kFailedPooledThread), FCompletionMessage,
                        FErrorMemento);
  FRunFinished.store(true, std::memory_order_release);
  if (FSink)
    post();
  else
    FOnTerminate.Run(holder, sender);
}

void TExecutionRun::RunInline(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  // Reset first, so that work that raises leaves the run marked as failed. Unlike a pooled run,
  // the time is also recorded when the work returns false.
  FSuccess = false;
  FSuccess = work();
  FExecutionTime = ExecuterMillisecondsSince(start);
}

// ---------------------------------------------------------------------------------------------
// THL7Executer
// ---------------------------------------------------------------------------------------------

THL7Executer::THL7Executer(std::int32_t token, THL7MessageType messageType)
    : TExecutionRun(token), FOriginalToken(token), FMessageType(messageType) {}

std::string THL7Executer::HL7ToSend() const {
  return FHL7ToSendEncoding == teUTF8 ? FHL7ToSend : DecodeText(FHL7ToSend, FHL7ToSendEncoding);
}

// Conversion happens here, not at sending: a character the encoding cannot hold is already lost
// when HL7ToSend decodes the bytes again. UTF-8 text is stored unchanged.
void THL7Executer::SetHL7ToSend(const std::string& text, TTextEncoding encoding) {
  FHL7ToSend = encoding == teUTF8 ? text : EncodeText(text, encoding);
  FHL7ToSendEncoding = encoding;
}

TRef<IPropertyBag> THL7Executer::PropertyBag() {
  if (!FPropertyBag) FPropertyBag = MakeRef<TPropertyBag>();
  return FPropertyBag;
}

void THL7Executer::SendToServer() {
  // A connection set on the request takes precedence; the server name matters only without one.
  TRef<IHL7Connect> connection = FConnection;
  if (!connection) connection = GetConnectionManager()->ServerConnection(FServerName);
  if (AdminMethod())
    FResponse = connection->SendAdminMessage(HL7ToSend(), std::string(), FMessageType);
  else
    FResponse = connection->SendHL7Message(HL7ToSend(), FMessageType);
  // A reply to another query fails the run instead of reaching its reader.
  if (!AdminMethod()) CheckQueryReplyText(HL7ToSend(), FResponse);
}

// After a successful dispatch nothing more is touched, since the worker may already be running
// this object.
void THL7Executer::DoIt() {
  if (DispatchToGlobalThreadPool(TRef<IPxaThreadHandler>(this))) return;
  ReportRefusedRun(TRef<IHL7Executer>(this), this, [this] { SendThreadBackMessage(); });
}

void THL7Executer::ExecuteInThread(TPxaThread& thread) {
  // Holds the object until the run and its report are over, even if the other references are
  // dropped meanwhile.
  const TRef<IHL7Executer> keepAlive(this);
  RunInThread(
      thread, keepAlive, this,
      [this] {
        // Termination is tested between the steps, and a send in progress is not interrupted. Each
        // early stop sets its own message and returns false without raising, so it adds no
        // memento. At the last test the reply has been received but is not processed.
        if (Terminated()) {
          FCompletionMessage = kTerminatedBeforeStart;
          return false;
        }
        PrepareHL7ToSend();
        if (Terminated()) {
          FCompletionMessage = kTerminatedBeforeExecution;
          return false;
        }
        SendToServer();
        if (Terminated()) {
          FCompletionMessage = kTerminatedBeforeCompletion;
          return false;
        }
        ProcessResponse();
        return true;
      },
      [this] { return FSink->PrepareExecuterDone(TRef<IHL7Executer>(this), FToken); });
}

// The work always returns true, so the call either returns true or raises. The argument is not
// used.
bool THL7Executer::ExecuteInCallingThread(const TRef<IInterface>&) {
  const TRef<IHL7Executer> keepAlive(this);
  RunInline([this] {
    PrepareHL7ToSend();
    SendToServer();
    ProcessResponse();
    return true;
  });
  return FSuccess;
}

bool THL7Executer::SendThreadBackMessage() {
  TRef<IHL7RequestSink> sink = FSink;
  if (!sink) return false;
  sink->PostExecuterDone(TRef<IHL7Executer>(this), FToken);
  return true;
}

bool THL7Executer::SendDataNotifyMessage() {
  TRef<IHL7RequestSink> sink = FSink;
  if (!sink) return false;
  // Uses the token given at construction, which SetToken does not change.
  sink->PostDataNotify(FOriginalToken);
  return true;
}

TStaticExecuter::TStaticExecuter(std::int32_t token, THL7MessageType messageType,
                                 const std::string& hl7Message)
    : THL7Executer(token, messageType) {
  SetHL7ToSend(hl7Message, teANSI);
}

// ---------------------------------------------------------------------------------------------
// TJobExecuter
// ---------------------------------------------------------------------------------------------

TJobExecuter::TJobExecuter(std::int32_t token, const std::string& task) : TExecutionRun(token) {
  SetTask(task);
}

bool TJobExecuter::PerformJob(TPxaThread*) {
  return false;
}

void TJobExecuter::Execute() {
  const TRef<IJobExecuter> keepAlive(this);
  // The job gets a null thread here, so an override of PerformJob must cope with having no worker.
  RunInline([this] { return PerformJob(nullptr); });
}

void TJobExecuter::DoIt() {
  const TRef<IPxaThreadHandler> handler(this);
  if (DispatchToGlobalThreadPool(handler)) return;
  // A refused job gets one more try after 20 ms, during which the calling thread is blocked. Only
  // a second refusal is reported as a failure.
  std::this_thread::sleep_for(kJobRedispatchPause);
  if (DispatchToGlobalThreadPool(handler)) return;
  ReportRefusedRun(TRef<IJobExecuter>(this), this, [this] { SendThreadBackMessage(); });
}

void TJobExecuter::ExecuteInThread(TPxaThread& thread) {
  const TRef<IJobExecuter> keepAlive(this);
  // Termination is tested once, before the job begins; a long job has to watch the thread it is
  // given.
  RunInThread(
      thread, keepAlive, this, [this, &thread] { return !Terminated() && PerformJob(&thread); },
      [this] { return FSink->PrepareJobDone(TRef<IJobExecuter>(this), FToken); });
}

bool TJobExecuter::SendThreadBackMessage() {
  TRef<IHL7RequestSink> sink = FSink;
  if (!sink) return false;
  sink->PostJobDone(TRef<IJobExecuter>(this), FToken);
  return true;
}

}  // namespace halyard
