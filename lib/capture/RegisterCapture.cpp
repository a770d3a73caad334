// Registration of lib/capture.
#include "capture/RegisterCapture.h"

#include "capture/CaptureExceptions.h"
#include "capture/MapMetafileFormFieldToORM.h"
#include "capture/QdPrnHalyardServer.h"
#include "capture/UPDFPageText.h"
#include "hl7/model/HL7ComboBase.h"
#include "capture/UNamedPipeCommon.h"
#include "core/LibraryRegistration.h"
#include "ebobj/PrintTargetServer.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "capture/CaptureExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gCaptureRegistration;

// The print target server's orders come from the order mapper.
class TCapturedOrderMapper : public ICapturedOrderMapper {
 public:
  bool BuildOrder(const TCapturedOrderRequest& request, THL7ComboBase& order,
                  std::string& placerGroupNumber) override {
    TCapturedOrderInput input;
    input.Fields = request.Fields;
    input.OBXItems = request.AtomicOBXs;
    input.PDF = request.PagePDF;
    input.Nonce = request.Nonce;
    input.DefaultCountryHL7Code = request.DefaultCountryHL7Code;
    input.PatchOrderingProviderNo = request.PatchOrderingProviderNo;
    TCapturedOrder captured;
    if (!MapMetafileFormFieldToORM(input, captured)) return false;
    order.LoadFromString(captured.OrderMessage);
    placerGroupNumber = captured.PlacerGroupNumber;
    return true;
  }
};

}  // namespace

void RegisterCapture() {
  gCaptureRegistration.Register([] {
    RegisterExceptionTable();
    SetCapturedOrderMapperMaker([] { return std::make_unique<TCapturedOrderMapper>(); });
    SetCapturedPDFPageTextMaker([](const std::string& pdf) -> std::unique_ptr<ICapturedPageText> {
      return std::make_unique<TPDFPageText>(pdf);
    });
    SetPrintTargetServerMaker([] { return CreateQdPrnTargetServer(); });
  });
}

}  // namespace halyard
