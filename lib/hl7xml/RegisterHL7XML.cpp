#include "hl7xml/RegisterHL7XML.h"

#include "core/LibraryRegistration.h"
#include "hl7xml/HL7XMLExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "hl7xml/HL7XMLExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterHL7XML() {
  gRegistration.Register([] { RegisterExceptionTable(); });
}

}  // namespace halyard
