/*
 * Runs the store library's registration through one TLibraryRegistration object: registering adds
 * the store classes, then the shared store, then the exception table, while unregistering takes
 * the shared store down before the classes it followed.
 */
#include "store/RegisterStore.h"

#include "core/LibraryRegistration.h"
#include "store/DISQLite3IniFile.h"
#include "store/SQLiteDB.h"
#include "store/ebIniStore.h"
#include "store/ebSharedStore.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "store/StoreExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterStore() {
  gRegistration.Register([] {
    RegisterStoreClasses();
    RegisterSharedStore();
    RegisterExceptionTable();
  });
}

void UnregisterStore() {
  gRegistration.Unregister([] {
    UnregisterSharedStore();
    UnregisterStoreClasses();
  });
}

}  // namespace halyard
