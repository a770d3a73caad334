// The Qt main-thread dispatcher.
#include "ui/ebMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include "core/ebException.h"

namespace halyard {

TQtMainThreadDispatcher::TQtMainThreadDispatcher() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) throw EQDException("No application object to dispatch to the main thread");
  FContext = new QObject;
  // Made on whatever thread; it must live where the event loop that runs the work turns.
  if (FContext->thread() != application->thread()) FContext->moveToThread(application->thread());
}

TQtMainThreadDispatcher::~TQtMainThreadDispatcher() {
  delete FContext;
}

void TQtMainThreadDispatcher::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(FContext, std::move(work), Qt::QueuedConnection);
}

void InstallQtMainThreadDispatcher() {
  SetMainThreadDispatcherFactory([] { return std::make_unique<TQtMainThreadDispatcher>(); });
}

}  // namespace halyard
