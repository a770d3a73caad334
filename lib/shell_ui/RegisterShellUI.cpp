#include "shell_ui/RegisterShellUI.h"

#include "core/LibraryRegistration.h"
#include "dialogs_ui/OrderSending.h"
#include "shell_ui/UHalyardSendingThread.h"

namespace halyard {

namespace {

TLibraryRegistration gShellUIRegistration;

// Called on the main thread: each send posts its outcome through a port of its own, made here.
bool StartOrderSendingThread(const TOrderSendJob& job, TOrderSendDone done) {
  return THalyardSendingThread::Create(std::move(done), job.HL7Message, job.Host, job.Port,
                                       job.UnicodeAware, MakeRef<TSendCompletionPort>());
}

}  // namespace

void RegisterShellUI() {
  gShellUIRegistration.Register([] { OrderSendingEntry() = &StartOrderSendingThread; });
}

void UnregisterShellUI() {
  gShellUIRegistration.Unregister([] { OrderSendingEntry() = nullptr; });
}

}  // namespace halyard
