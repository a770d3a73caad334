// Registration of the HL7 library. Its units register nothing yet; segment classes add their
// registration here when they come.
#include "hl7/RegisterHL7.h"

#include "core/LibraryRegistration.h"
#include "hl7/HL7Exceptions.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "hl7/HL7Exceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRegistration;

}  // namespace

void RegisterHL7() {
  gRegistration.Register([] { RegisterExceptionTable(); });
}

}  // namespace halyard
