// Handler threads: a thread that runs one work object.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "core/ebPxaSync.h"

namespace halyard {

class TPxaThread;

// A work object that runs on a TPxaThread.
class IPxaThreadHandler : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{84D087B2-437E-49AA-9817-601A15C4ECA6}";
  virtual void ExecuteInThread(TPxaThread& thread) = 0;
  virtual std::string MyClassname() = 0;
};

// Base of the work objects; subclasses do their work in ExecuteInThread and watch the thread's
// Terminated flag.
class TPxaThreadHandler : public TebInterfacedObject, public virtual IPxaThreadHandler {
 public:
  std::string MyClassname() override { return TebInterfacedObject::MyClassname(); }
  void ExecuteInThread(TPxaThread& thread) override = 0;
};

// A thread that runs one work object. An exception from the handler ends the thread (it is kept
// as the thread's FatalException).
class TPxaThread : public TWaitableThread {
 public:
  // Keeps a reference to the handler; start the thread with AfterConstruction (or Start when
  // created suspended). CreateThread does both.
  TPxaThread(TRef<IPxaThreadHandler> handler, bool createSuspended);
  static TPxaThread* CreateThread(TRef<IPxaThreadHandler> handler, bool createSuspended);
  // Asks a running thread to stop and waits for it before the handler is dropped.
  ~TPxaThread() override;

  const TRef<IPxaThreadHandler>& Handler() const { return FHandler; }

 protected:
  void Execute() override;

 private:
  TRef<IPxaThreadHandler> FHandler;
};

}  // namespace halyard
