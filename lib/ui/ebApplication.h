// The program's application object: an exception that escapes an event handler or a slot is
// reported where Qt would otherwise end the process, and the event loop goes on.
#pragma once

#include <QApplication>

namespace halyard {

// Every event passes through `notify`; an exception escaping its handler is handed to the crash
// reporter (which logs it, writes the report and shows the report window) and the event counts
// as not handled.
class TebApplication : public QApplication {
  Q_OBJECT
 public:
  TebApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

// Every road out of the program ends here: the program is marked as ending (ApplicationEnding),
// then its event loop is told to return (from another thread, once the main thread comes to it).
void EndApplication();

}  // namespace halyard
