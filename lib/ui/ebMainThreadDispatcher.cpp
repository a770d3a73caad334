// The Qt main-thread dispatcher.
#include "ui/ebMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

#include "core/ebException.h"

namespace halyard {
namespace {

// Work made ready to post: the event that carries it, made in Prepare.
class TWorkEvent : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
  }
  explicit TWorkEvent(std::function<void()> work) : QEvent(Kind()), Work(std::move(work)) {}
  std::function<void()> Work;
};

struct TPreparedEvent : TPreparedWork {
  std::unique_ptr<TWorkEvent> Event;
};

// The context the work runs in: prepared work arrives as its events.
class TDispatchContext : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != TWorkEvent::Kind()) return QObject::event(event);
    static_cast<TWorkEvent*>(event)->Work();
    return true;
  }
};

}  // namespace

TQtMainThreadDispatcher::TQtMainThreadDispatcher() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) throw EQDException("No application object to dispatch to the main thread");
  FContext = new TDispatchContext;
  // Made on whatever thread; it must live where the event loop that runs the work turns.
  if (FContext->thread() != application->thread()) FContext->moveToThread(application->thread());
}

TQtMainThreadDispatcher::~TQtMainThreadDispatcher() {
  delete FContext;
}

void TQtMainThreadDispatcher::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(FContext, std::move(work), Qt::QueuedConnection);
}

std::unique_ptr<TPreparedWork> TQtMainThreadDispatcher::Prepare(std::function<void()> work) {
  auto prepared = std::make_unique<TPreparedEvent>();
  prepared->Event = std::make_unique<TWorkEvent>(std::move(work));
  return prepared;
}

void TQtMainThreadDispatcher::PostPrepared(std::unique_ptr<TPreparedWork> prepared) {
  auto* made = dynamic_cast<TPreparedEvent*>(prepared.get());
  if (!made || !made->Event) return;
  // The event was made in Prepare; Qt takes it over.
  QCoreApplication::postEvent(FContext, made->Event.release());
}

void InstallQtMainThreadDispatcher() {
  SetMainThreadDispatcherFactory([] { return std::make_unique<TQtMainThreadDispatcher>(); });
}

}  // namespace halyard
