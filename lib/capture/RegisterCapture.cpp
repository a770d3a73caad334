// Registration of lib/capture.
#include "capture/RegisterCapture.h"

#include "capture/CaptureExceptions.h"
#include "capture/CapturedOrderMapper.h"
#include "capture/QdPrnHalyardServer.h"
#include "capture/UNamedPipeCommon.h"
#include "capture/UPDFPageText.h"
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
    SetCapturedOrderMapperMaker([] { return NewCapturedOrderMapper(); });
    SetCapturedPDFPageTextMaker([](const std::string& pdf) -> std::unique_ptr<ICapturedPageText> {
      return std::make_unique<TPDFPageText>(pdf);
    });
    SetPrintTargetServerMaker([] { return CreateQdPrnTargetServer(); });
  });
}

}  // namespace halyard
