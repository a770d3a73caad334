#include "terminology/RegisterTerminology.h"

#include "core/LibraryRegistration.h"
#include "terminology/TerminologyExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "terminology/TerminologyExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gTerminologyRegistration;

}  // namespace

void RegisterTerminology() {
  gTerminologyRegistration.Register([] { RegisterExceptionTable(); });
}

void UnregisterTerminology() {
  gTerminologyRegistration.Unregister([] {});
}

}  // namespace halyard
