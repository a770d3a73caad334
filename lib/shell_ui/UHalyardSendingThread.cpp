// The sending thread: the delivery, its two checks of the reply and the outcome's way back.
#include "shell_ui/UHalyardSendingThread.h"

#include <typeinfo>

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

void TSendCompletionPort::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FDispatcher) FDispatcher->Post(std::move(work));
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
}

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

void THalyardSendingThread::ExecuteInThread(TPxaThread& thread) {
  TRef<IThreadManager> threads = Framework()->ThreadManager();
  try {
    if (threads) threads->RegisterThread(&thread, FTask);
  } catch (const Exception& e) {
    // A manager that is shutting down refuses the thread before anything is sent; the creator
    // still hears of it, so its document does not wait for an outcome that never comes.
    if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, kSendViaTolvaneLocation, true);
    Report(false, e.ClassName() + ":" + e.Message());
    return;
  }
  bool success = false;
  const std::string error = SendViaTolvane(success);
  Report(success, error);
  // The process status lists the send as it ended: a letter that did not go is no "Completed",
  // and its line gives the reason rather than the task's name again.
  if (threads) threads->UnRegisterThread(&thread, success, success ? FTask : error);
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

void THalyardSendingThread::Report(bool success, const std::string& errorMessage) {
  if (!FOnSendComplete || !FPort) return;
  TSendCompleteNotify callback = FOnSendComplete;
  FPort->Post([callback, success, errorMessage] { callback(success, errorMessage); });
}

}  // namespace halyard
