/*
 * Hands one callback to a file-local registration object; when run, it registers the global thread
 * pool first and the exception table second.
 */
#include "collections/RegisterCollections.h"

#include "collections/CollectionsExceptions.h"
#include "collections/ebPxaPool.h"
#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "collections/CollectionsExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterCollections() {
  gRegistration.Register([] {
    RegisterGlobalThreadPool();
    RegisterExceptionTable();
  });
}

}  // namespace halyard
