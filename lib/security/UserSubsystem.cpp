// The process-wide user subsystem controller, assembled from the parts registered with the
// class registry.
#include <mutex>

#include "core/Exception.h"
#include "core/ebCreationLock.h"
#include "core/ebRegistrar.h"
#include "security/UserSubsystemIntf.h"

namespace halyard {

namespace {

constexpr const char* kRuntimeMode = "RUNTIME";

TebCreationLock gCreationLock;

std::mutex& StoredLock() {
  static std::mutex lock;
  return lock;
}
TRef<IUserSubsystemController>& Stored() {
  static TRef<IUserSubsystemController> controller;
  return controller;
}
TRef<IUserSubsystemController> StoredController() {
  std::lock_guard<std::mutex> guard(StoredLock());
  return Stored();
}

TRef<IUserSubsystemController> Assemble() {
  TRef<IUserSubsystemControllerComposite> composite = Supports<IUserSubsystemControllerComposite>(
      Registrar().CreateObject("IUserSubsystemControllerComposite", kRuntimeMode, true));
  if (!composite) return nullptr;
  TRef<IUserSubsystemStorage> storage = Supports<IUserSubsystemStorage>(
      Registrar().CreateObject("IUserSubsystemStorage", kRuntimeMode, true));
  HALYARD_ASSERT(storage, "Primary Storage must be setup");
  composite->SetPrimaryStorage(storage);
  for (const TRef<IInterface>& object :
       Registrar().CreateObjects("IUserSubsystemEvents", kRuntimeMode, true)) {
    TRef<IUserSubsystemEvents> sink = Supports<IUserSubsystemEvents>(object);
    if (sink) composite->AddEventsSink(sink);
  }
  return TRef<IUserSubsystemController>(composite.get());
}

}  // namespace

TRef<IUserSubsystemController> GetUserSubsystem() {
  TRef<IUserSubsystemController> controller = StoredController();
  if (!controller) {
    TCreationLockGuard guard(gCreationLock);
    controller = StoredController();
    if (!controller) {
      controller = Assemble();
      if (controller) {
        std::lock_guard<std::mutex> lock(StoredLock());
        Stored() = controller;
      }
    }
  }
  if (!controller) throw Exception(kNoUserSubsystem);
  return controller;
}

void ReleaseUserSubsystem() {
  TRef<IUserSubsystemController> released;
  std::lock_guard<std::mutex> guard(StoredLock());
  released = std::move(Stored());
  Stored() = nullptr;
}

}  // namespace halyard
