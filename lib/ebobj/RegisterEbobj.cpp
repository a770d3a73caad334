#include "ebobj/RegisterEbobj.h"

#include "core/LibraryRegistration.h"
#include "ebobj/ebClientFramework.h"
#include "ebobj/ebThread.h"
#include "ebobj/ebTransportServices.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "ebobj/EbobjExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterEbobj() {
  gRegistration.Register([] {
    RegisterThreadManagerClasses();
    RegisterClientFramework();
    RegisterExceptionTable();
  });
}

void UnregisterEbobj() {
  gRegistration.Unregister([] {
    UnregisterThreadManagerClasses();
  });
}

}  // namespace halyard
