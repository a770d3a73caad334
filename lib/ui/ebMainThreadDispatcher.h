// The Qt form of the main-thread dispatcher: work posted from any thread runs in the Qt event loop
// of the application's main thread.
#pragma once

#include <functional>
#include <memory>

#include "logging/ebStatusManager.h"

class QObject;

namespace halyard {

// Posts work as queued calls to a context object that lives in the application's thread. The
// context is deleted with the dispatcher, and Qt drops the calls still queued for it.
class TQtMainThreadDispatcher : public IMainThreadDispatcher {
 public:
  // Raises EQDException "No application object to dispatch to the main thread" when no
  // QCoreApplication exists.
  TQtMainThreadDispatcher();
  ~TQtMainThreadDispatcher() override;
  TQtMainThreadDispatcher(const TQtMainThreadDispatcher&) = delete;
  TQtMainThreadDispatcher& operator=(const TQtMainThreadDispatcher&) = delete;

  void Post(std::function<void()> work) override;
  // The event that carries the work is made here, and posted as it is.
  std::unique_ptr<TPreparedWork> Prepare(std::function<void()> work) override;
  void PostPrepared(std::unique_ptr<TPreparedWork> prepared) override;

 private:
  QObject* FContext;
};

// Installs TQtMainThreadDispatcher as the program's main-thread dispatcher.
void InstallQtMainThreadDispatcher();

}  // namespace halyard
