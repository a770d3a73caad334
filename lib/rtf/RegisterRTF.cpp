// The RTF library's one registration call.
#include "rtf/RegisterRTF.h"

#include "core/LibraryRegistration.h"
#include "rtf/RTFExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "rtf/RTFExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gRTFRegistration;

}  // namespace

void RegisterRTF() {
  gRTFRegistration.Register([] { RegisterExceptionTable(); });
}

}  // namespace halyard
