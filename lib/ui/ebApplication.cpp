// Qt cannot carry an exception through its own frames: one escaping an event handler would end
// the process from inside Qt, so it stops at the top of the event's dispatch.
#include "ui/ebApplication.h"

#include <QThread>
#include <exception>

#include "core/ApplicationEnd.h"
#include "ebobj/ebMadExceptLogger.h"

namespace halyard {

TebApplication::TebApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TebApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    CrashReporter().HandleException(std::current_exception());
    return false;
  }
}

void EndApplication() {
  MarkApplicationEnding();
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  if (QThread::currentThread() == application->thread())
    QCoreApplication::exit(0);
  else
    QMetaObject::invokeMethod(application, [] { QCoreApplication::exit(0); },
                              Qt::QueuedConnection);
}

}  // namespace halyard
