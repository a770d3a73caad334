// The value library's one registration call.
#include "ocl/RegisterOCL.h"

#include "core/LibraryRegistration.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebXMLAny.h"
#include "rtti/RegisterRtti.h"
#include "util/ebCommon.h"

namespace halyard {

// Expands the exception list named here into RegisterExceptionTable, which RegisterOCL runs after
// the rtti registration and before it adds the XML any package to the value registry's packages.
#define HALYARD_EXCEPTION_TABLE "ocl/OCLExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {
TLibraryRegistration gRegistration;
}  // namespace

void RegisterOCL() {
  gRegistration.Register([] {
    RegisterRtti();
    RegisterExceptionTable();
    AddOCLRegistryPackage(&RegisterXMLAnyPackage);
  });
}

}  // namespace halyard
