#include "shell_ui/RegisterShellUI.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "core/LibraryRegistration.h"
#include "dialogs_ui/orders/OrderSending.h"
#include "shell_ui/UHalyardSendingThread.h"

namespace halyard {

namespace {

TLibraryRegistration gShellUIRegistration;

// Called on the main thread: each send posts its outcome through a port of its own, made here.
// The port has to outlive the outcome it carries: the Qt dispatcher drops work queued to a
// dispatcher that is gone, and the thread lets go of the port as soon as it has posted. So the
// outcome holds the port, and lets go of it on a later turn of the event loop, once the work
// queued through it has run.
bool StartOrderSendingThread(const TOrderSendJob& job, TOrderSendDone done) {
  TRef<TSendCompletionPort> port = MakeRef<TSendCompletionPort>();
  auto held = std::make_shared<TRef<TSendCompletionPort>>(port);
  TOrderSendDone outcome = [done = std::move(done), held](bool success,
                                                         const std::string& errorMessage) {
    done(success, errorMessage);
    QTimer::singleShot(0, QCoreApplication::instance(), [held] { *held = nullptr; });
  };
  return THalyardSendingThread::Create(std::move(outcome), job.HL7Message, job.Host, job.Port,
                                       job.UnicodeAware, port);
}

}  // namespace

void RegisterShellUI() {
  gShellUIRegistration.Register([] { OrderSendingEntry() = &StartOrderSendingThread; });
}

void UnregisterShellUI() {
  gShellUIRegistration.Unregister([] { OrderSendingEntry() = nullptr; });
}

}  // namespace halyard
