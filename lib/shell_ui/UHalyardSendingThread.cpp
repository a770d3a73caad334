// The sending thread: the delivery, its two checks of the reply and the outcome's way back.
#include "shell_ui/UHalyardSendingThread.h"

#include <memory>
#include <typeinfo>
#include <utility>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "ebobj/HL7MessageType.h"
#include "hl7client/calls/HL7Combo.h"

namespace halyard {
namespace {

constexpr const char* kSendingWhere = "THalyardSendingThread.Execute";

void SendingThreadStatus(const std::string& text) {
  if (TRef<IStatusManager> status = Framework()->StatusManager()) status->SetStatusText(text, 1);
}

}  // namespace

TSendCompletionPort::TSendCompletionPort() : FDispatcher(CreateMainThreadDispatcher()) {}

TSendCompletionPort::TSendCompletionPort(std::unique_ptr<IMainThreadDispatcher> dispatcher)
    : FDispatcher(std::move(dispatcher)) {}

std::unique_ptr<TPreparedWork> TSendCompletionPort::Prepare(std::function<void()> work) {
  std::lock_guard<std::mutex> guard(FLock);
  return FDispatcher ? FDispatcher->Prepare(std::move(work)) : nullptr;
}

void TSendCompletionPort::PostPrepared(std::unique_ptr<TPreparedWork> prepared) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FDispatcher && prepared) FDispatcher->PostPrepared(std::move(prepared));
}

void TSendCompletionPort::Close() {
  std::unique_ptr<IMainThreadDispatcher> closing;
  {
    std::lock_guard<std::mutex> guard(FLock);
    closing = std::move(FDispatcher);
  }
}

TRef<TSendCompletionPort> DefaultSendCompletionPort() {
  static TSendCompletionPort* port = [] {
    auto* made = new TSendCompletionPort;
    made->_AddRef();  // kept for the life of the process
    return made;
  }();
  return TRef<TSendCompletionPort>(port);
}

THalyardSendingThread::THalyardSendingThread(TSendCompleteNotify callback,
                                             std::string hl7Message, std::string hostIP,
                                             int hostPort, bool unicodeAware,
                                             TRef<TSendCompletionPort> port)
    : FHL7Message(std::move(hl7Message)),
      FOnSendComplete(std::move(callback)),
      FUnicodeAware(unicodeAware),
      FPort(std::move(port)) {
  FPKITokenName = Framework()->CurrentPKITokenName();
  if (!hostIP.empty()) {
    FTolvaneIP = std::move(hostIP);
    FTolvanePort = hostPort;
  }
  if (FOnSendComplete && !FPort) FPort = DefaultSendCompletionPort();
  FReport = PrepareReport();
}

THalyardSendingThread::~THalyardSendingThread() = default;

bool THalyardSendingThread::Start(const TRef<THalyardSendingThread>& thread) {
  return DispatchToGlobalThreadPool(thread);
}

bool THalyardSendingThread::Create(TSendCompleteNotify callback, const std::string& hl7Message,
                                   const std::string& hostIP, int hostPort, bool unicodeAware,
                                   TRef<TSendCompletionPort> port) {
  return Start(MakeRef<THalyardSendingThread>(std::move(callback), hl7Message, hostIP, hostPort,
                                              unicodeAware, std::move(port)));
}

std::unique_ptr<THL7Combo> THalyardSendingThread::NewCombo() {
  return std::make_unique<THL7Combo>();
}

// What the creator is told, filled in when the send is over: the closure posted to it holds it.
struct THalyardSendingThread::TReport {
  struct TOutcome {
    bool Success = false;
    std::string Error;
    // Told when the failure's text could not be made for want of memory.
    std::string OutOfMemory;
  };
  std::shared_ptr<TOutcome> Outcome;
  std::unique_ptr<TPreparedWork> Post;
};

std::unique_ptr<THalyardSendingThread::TReport> THalyardSendingThread::PrepareReport() {
  if (!FOnSendComplete || !FPort) return nullptr;
  auto report = std::make_unique<TReport>();
  report->Outcome = std::make_shared<TReport::TOutcome>();
  const Exception& outOfMemory = *OutOfMemoryFailure();
  report->Outcome->OutOfMemory = outOfMemory.ClassName() + ":" + outOfMemory.Message();
  TSendCompleteNotify callback = FOnSendComplete;
  report->Post = FPort->Prepare([callback, outcome = report->Outcome] {
    callback(outcome->Success, outcome->Error);
  });
  return report;
}

void THalyardSendingThread::ExecuteInThread(TPxaThread& thread) {
  // Whatever the send meets, the creator is told through the report made with the thread, so its
  // document never waits on "sending" for good.
  TRef<IThreadManager> threads = Framework()->ThreadManager();
  std::string refused;
  const bool registered = RunHandingFailureOn(
      kSendingWhere, [&] { if (threads) threads->RegisterThread(&thread, FTask); },
      [&](const Exception& e) {
        // A manager that is shutting down refuses the thread before anything is sent; the
        // creator still hears of it.
        if (TRef<IebLog> log = Framework()->Log())
          log->SendException(e, kSendViaTolvaneLocation, true);
        refused = e.ClassName() + ":" + e.Message();
      });
  if (!registered) {
    Report(false, std::move(refused));
    return;
  }
  bool success = false;
  std::string error;
  RunWithoutRaising(kSendingWhere, [&] { error = SendViaTolvane(success); });
  Report(success, std::move(error));
  // The process status lists the send as it ended: a letter that did not go is no "Completed",
  // and its line gives the reason rather than the task's name again.
  RunWithoutRaising(kSendingWhere, [&] {
    if (threads) threads->UnRegisterThread(&thread, success, success ? FTask : FLocalErrorMessage);
  });
}

std::string THalyardSendingThread::SendViaTolvane(bool& success) {
  success = false;
  bool replyReceived = false;
  FLocalErrorMessage.clear();
  TRef<IebLog> log = Framework()->Log();
  TRef<IInterface> trace = log ? log->EnterMethodAutoExit(nullptr, "SendViaTolvane") : nullptr;
  auto fail = [&](const Exception& e, const std::string& className) {
    if (log) log->SendException(e, kSendViaTolvaneLocation, true);
    success = false;
    FLocalErrorMessage = (replyReceived ? std::string(kSentOKPrefix) : std::string()) +
                         className + ":" + e.Message();
  };
  // Memory that ran out reaches the creator too, as the failure of memory made in advance.
  RunHandingFailureOn(
      kSendingWhere,
      [&] {
        try {
          std::unique_ptr<THL7Combo> combo = NewCombo();
          combo->LoadFromString(FHL7Message);
          const std::string reply = combo->Execute(THL7MessageType::mtORU_W, kDefaultServerName);
          SendingThreadStatus(kCheckingServerResponse);
          if (!reply.empty()) {
            replyReceived = true;
            combo->LoadFromString(reply);
            combo->CheckForErrors();
            SendingThreadStatus(kMessageSentSuccessfully);
            success = true;
          } else {
            FLocalErrorMessage = kNoValidResponse;
          }
        } catch (const Exception& e) {
          fail(e, e.ClassName());
        } catch (const std::exception& e) {
          PassOnOutOfMemory(e);
          // Outside the program's own family (the standard library's, a library's): the creator
          // must still hear of it, or its window would wait on "sending" for good.
          fail(Exception(e.what()), ClassNameOf(typeid(e)));
        } catch (...) {
          PassOnOutOfMemory();
          fail(Exception("Unknown exception"), "Exception");
        }
      },
      [&](const Exception& e) { fail(e, e.ClassName()); });
  return FLocalErrorMessage;
}

void THalyardSendingThread::Report(bool success, std::string errorMessage) {
  if (!FReport || !FReport->Post) return;
  TReport::TOutcome& outcome = *FReport->Outcome;
  outcome.Success = success;
  // Moving a text asks for no memory; a failure whose text could not be made is told as memory
  // that ran out.
  outcome.Error = std::move(success || !errorMessage.empty() ? errorMessage : outcome.OutOfMemory);
  RunWithoutRaising(kSendingWhere, [&] { FPort->PostPrepared(std::move(FReport->Post)); });
}

}  // namespace halyard
