// The shared null objects of server-side processing.
#include "hl7server/ebNullObj.h"

#include <mutex>

#include "core/FrameworkLog.h"
#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"

namespace halyard {
namespace {

// Creates the shared null error handler and null HL7 value on first request and hands the same
// instances to later callers. The lock covers creation, hand-out and release, and a request after
// ReleaseNullObjects creates a new instance.
struct TNullObjects {
  std::mutex Lock;
  TRef<IdbErrorHandler> ErrorHandler;
  TRef<IInterface> Hl7Type;
};

TNullObjects& NullObjects() {
  static TNullObjects objects;
  return objects;
}

void ReleaseNullObjects() {
  // Declared outside the locked block, so the references are dropped after the lock is released. A
  // destructor that asked for a null object would otherwise wait on a mutex its own thread holds.
  TRef<IdbErrorHandler> handler;
  TRef<IInterface> value;
  {
    TNullObjects& objects = NullObjects();
    std::lock_guard<std::mutex> guard(objects.Lock);
    handler = std::move(objects.ErrorHandler);
    value = std::move(objects.Hl7Type);
  }
}

TLibraryRegistration gNullObjectsRegistration;

}  // namespace

void TNullErrorhandler::Add(const std::string& msg, TErrorType) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, "Null Error handler Message is:", msg);
}

TRef<IdbErrorHandler> NullErrorHandler() {
  TNullObjects& objects = NullObjects();
  std::lock_guard<std::mutex> guard(objects.Lock);
  if (!objects.ErrorHandler) objects.ErrorHandler = MakeRef<TNullErrorhandler>();
  return objects.ErrorHandler;
}

TRef<IInterface> NullHl7Type() {
  TNullObjects& objects = NullObjects();
  std::lock_guard<std::mutex> guard(objects.Lock);
  if (!objects.Hl7Type) objects.Hl7Type = TRef<IHL7HD>(MakeRef<TNullHl7Type>());
  return objects.Hl7Type;
}

void RegisterNullObjects() {
  // The null HL7 value is created during registration, while the null error handler waits for its
  // first request. There is no start-up procedure, just the release at shut-down.
  gNullObjectsRegistration.Register([] {
    (void)NullHl7Type();
    FrameworkReg().RegisterStartupShutDownProcedure(1, "ebNullObj", nullptr, ReleaseNullObjects);
  });
}

}  // namespace halyard
