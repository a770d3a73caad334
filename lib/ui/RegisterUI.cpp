#include "ui/RegisterUI.h"

#include "core/LibraryRegistration.h"
#include "ui/FCloseThreads.h"
#include "ui/ebUiServices.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "ui/UIExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterUI() {
  gRegistration.Register([] {
    RegisterUiServices();
    RegisterCloseThreadsDialog();
    RegisterExceptionTable();
  });
}

void UnregisterUI() {
  gRegistration.Unregister([] {
    UnregisterUiServices();
  });
}

}  // namespace halyard
