#include "collections/RegisterCollections.h"

#include "collections/CollectionsExceptions.h"
#include "collections/ebPxaPool.h"
#include "core/LibraryRegistration.h"
#include "util/ebCommon.h"

namespace halyard {

// Every row of the exception table names a class that derives from its parent.
#define HALYARD_EXCEPTION HALYARD_EXCEPTION_CHECK
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "collections/CollectionsExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM

namespace {

TLibraryRegistration& Registration() {
  static TLibraryRegistration registration;
  return registration;
}

// The classes of the exception table that the exception factory makes by name.
void RegisterCollectionsExceptionClasses() {
  RegisterExceptionClassesByName({
#define HALYARD_EXCEPTION(Class, Parent, ByName) HALYARD_EXCEPTION_BY_NAME_##ByName(Class)
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "collections/CollectionsExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM
  });
}

}  // namespace

void RegisterCollections() {
  Registration().Register([] {
    RegisterGlobalThreadPool();
    RegisterCollectionsExceptionClasses();
  });
}

}  // namespace halyard
