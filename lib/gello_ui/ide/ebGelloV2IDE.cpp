// The debug window of the process and the hand-over of requests to the main thread.
#include "gello_ui/ide/ebGelloV2IDE.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <exception>
#include <mutex>

#include "core/Exception.h"
#include "gello_ui/ide/FGelloIDE.h"

namespace halyard {

namespace {

struct TDebugIDEState {
  std::mutex Lock;
  TGelloIDEFormFactory Factory;
  QPointer<TGELLO_IDE> DebugIDE;
};

TDebugIDEState& DebugIDEState() {
  static TDebugIDEState state;
  return state;
}

bool OnGelloMainThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

// Runs `work` on the main thread, waiting for it; its exception is raised here.
void RunOnGelloMainThread(const std::function<void()>& work) {
  if (OnGelloMainThread()) {
    work();
    return;
  }
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&work, &failure] {
        try {
          work();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void SetGelloIDEFormFactory(TGelloIDEFormFactory factory) {
  TDebugIDEState& state = DebugIDEState();
  std::lock_guard<std::mutex> guard(state.Lock);
  state.Factory = std::move(factory);
}

TGELLO_IDE* MakeGelloIDEForm() {
  TGelloIDEFormFactory factory;
  {
    TDebugIDEState& state = DebugIDEState();
    std::lock_guard<std::mutex> guard(state.Lock);
    factory = state.Factory;
  }
  return factory ? factory() : new TGELLO_IDE();
}

TGELLO_IDE* GetDebugIDE() {
  TGELLO_IDE* ide = nullptr;
  RunOnGelloMainThread([&ide] {
    TDebugIDEState& state = DebugIDEState();
    if (!state.DebugIDE) state.DebugIDE = MakeGelloIDEForm();
    ide = state.DebugIDE.data();
  });
  return ide;
}

void ReleaseDebugIDE() {
  RunOnGelloMainThread([] {
    TDebugIDEState& state = DebugIDEState();
    delete state.DebugIDE.data();
    state.DebugIDE = nullptr;
  });
}

void TDebugContext::Execute() {
  if (!GelloSource) throw EAssertionFailed("Assertion failure");
  Result = GetDebugIDE()->EmbeddedDebug(*GelloSource, ContextData, BaseGlobals, ContextID, ReadOnly);
}

TRef<IOCLAny> DebugGelloInIDE(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                              const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID,
                              bool readOnly) {
  TDebugContext context;
  context.GelloSource = &gelloSource;
  context.ContextData = contextData;
  context.BaseGlobals = baseGlobals;
  context.ContextID = contextID;
  context.ReadOnly = readOnly;
  // Without the application there are no windows to debug in.
  if (!QCoreApplication::instance()) throw Exception("No Gello IDE registered");
  RunOnGelloMainThread([&context] { context.Execute(); });
  return context.Result;
}

}  // namespace halyard
