#include "shell_ui/RegisterShellUI.h"

#include "core/LibraryRegistration.h"
#include "dialogs_ui/OrderSending.h"
#include "shell_ui/UHalyardSendingThread.h"

namespace halyard {

namespace {

TLibraryRegistration gShellUIRegistration;

bool StartOrderSendingThread(const TOrderSendJob& job, TOrderSendDone done) {
  return THalyardSendingThread::Create(std::move(done), job.HL7Message, job.Host, job.Port,
                                       job.UnicodeAware);
}

}  // namespace

void RegisterShellUI() {
  gShellUIRegistration.Register([] { OrderSendingEntry() = &StartOrderSendingThread; });
}

void UnregisterShellUI() {
  gShellUIRegistration.Unregister([] { OrderSendingEntry() = nullptr; });
}

}  // namespace halyard
