/*
 * Sends one query through the threaded look-up and waits in a nested event loop, so that Exchange
 * looks synchronous to its caller. The loop ends when the subscriber's event has stored the reply,
 * when the poll timer sees a failed run, or when Abandon quits it; Exchange then tells these apart
 * by FAbandoned and `arrived`. FLoop is set only during the wait and doubles as the running mark.
 */
#include "dialogs_ui/lookups/ThreadedExchange.h"

#include <QEventLoop>
#include <QTimer>

#include "core/Exception.h"
#include "core/ebSubNotify.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7Executer.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The broker reports a failed exchange to nobody; the worker's own end flag tells the waiting
// loop, which looks this often.
constexpr int kFailurePollMilliseconds = 20;

bool HoldsSegment(THL7Combo& combo, const std::string& name) {
  // Without a row segment name nothing counts as rows, so Exchange passes on each response error.
  if (name.empty()) return false;
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index)
    if (translator.GetSegmentName(index) == name) return true;
  return false;
}

}  // namespace

TThreadedExchange::~TThreadedExchange() {
  Abandon();
}

void TThreadedExchange::Abandon() {
  if (!FLoop) return;
  FAbandoned = true;
  FLoop->quit();
}

void TThreadedExchange::Exchange(THL7Combo& combo, THL7MessageType messageType,
                                 const std::string& rowSegment, const std::string& serverName) {
  // The nested loop can deliver an action that starts another look-up; FLoop holds one loop only,
  // so the second is refused.
  if (FLoop) throw EQDException("A look-up is already running");
  const TRef<IThreadedLookup> broker = GetThreadedLookup();
  auto executer = MakeRef<TStaticExecuter>(0, messageType, combo.AsString());
  if (!serverName.empty()) executer->SetServerName(serverName);
  QEventLoop loop;
  std::string reply;
  bool arrived = false;
  TRef<ISubScribe> subscriber;
  subscriber = TSubscriber::CreateForEvent([&](const std::string&, ISignalServer&) {
    reply = broker->GetResponse(subscriber);
    arrived = true;
    loop.quit();
  });
  QTimer poll;
  poll.setInterval(kFailurePollMilliseconds);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // A successful run is left alone here, because its reply still has to come through the
    // subscriber's event.
    if (executer->RunFinished() && !executer->GetSuccess()) loop.quit();
  });
  FAbandoned = false;
  FLoop = &loop;
  try {
    broker->ExecuteObject(subscriber, executer);
    poll.start();
    loop.exec(FBlockInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
  } catch (...) {
    FLoop = nullptr;
    subscriber->RemoveEvent();
    broker->UnregisterObject(subscriber);
    throw;
  }
  FLoop = nullptr;
  // The event handler refers to locals of this call, so it is detached before they go, here and on
  // the exception path.
  subscriber->RemoveEvent();
  broker->UnregisterObject(subscriber);
  // Tested before `arrived`, so a cancelled look-up raises EAbort even if its reply came in.
  if (FAbandoned) throw EAbort(kExchangeAbandoned);
  if (!arrived) ExceptionFactory().RaiseFromMemento(executer->GetErrorMemento());
  combo.LoadFromString(reply);
  if (!combo.Exception_on_Error()) return;
  try {
    combo.CheckForErrors();
  } catch (const EHL7ResponseException& e) {
    // Rows that came before the server's error are the caller's to show; a routing failure is
    // the caller's to retry.
    if (dynamic_cast<const EHL7RoutingException*>(e.RemoteException()) ||
        !HoldsSegment(combo, rowSegment))
      throw;
  }
}

void TThreadedExchange::Attach(TMFQCreate& query, const std::string& rowSegment) {
  // The handler keeps a plain `this`, so this object must outlive any query executed through it.
  query.SetOnCustomExecute([this, rowSegment](THL7Combo& combo, THL7MessageType messageType,
                                              const std::string& serverName) {
    Exchange(combo, messageType, rowSegment, serverName);
  });
}

}  // namespace halyard
