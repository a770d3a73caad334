// Registration of lib/capture.
#include "capture/RegisterCapture.h"

#include "capture/CaptureExceptions.h"
#include "capture/QdPrnHalyardServer.h"
#include "capture/UNamedPipeCommon.h"
#include "core/LibraryRegistration.h"
#include "ebobj/PrintTargetServer.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "capture/CaptureExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {
TLibraryRegistration gCaptureRegistration;
}  // namespace

void RegisterCapture() {
  gCaptureRegistration.Register([] {
    RegisterExceptionTable();
    SetPrintTargetServerMaker([] { return CreateQdPrnTargetServer(); });
  });
}

}  // namespace halyard
