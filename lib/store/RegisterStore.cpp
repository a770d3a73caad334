#include "store/RegisterStore.h"

#include "core/LibraryRegistration.h"
#include "store/DISQLite3IniFile.h"
#include "store/SQLiteDB.h"
#include "store/ebIniStore.h"
#include "util/ebCommon.h"

namespace halyard {

// Every row of the exception table names a class that derives from its parent.
#define HALYARD_EXCEPTION HALYARD_EXCEPTION_CHECK
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "store/StoreExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM

namespace {

TLibraryRegistration& Registration() {
  static TLibraryRegistration registration;
  return registration;
}

// The classes of the exception table that the exception factory makes by name.
void RegisterStoreExceptionClasses() {
  RegisterExceptionClassesByName({
#define HALYARD_EXCEPTION(Class, Parent, ByName) HALYARD_EXCEPTION_BY_NAME_##ByName(Class)
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "store/StoreExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM
  });
}

}  // namespace

void RegisterStore() {
  Registration().Register([] {
    RegisterStoreClasses();
    RegisterStoreExceptionClasses();
  });
}

void UnregisterStore() {
  Registration().Unregister([] {
    UnregisterStoreClasses();
  });
}

}  // namespace halyard
