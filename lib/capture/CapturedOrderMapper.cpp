#include "capture/CapturedOrderMapper.h"

#include "capture/MapMetafileFormFieldToORM.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {

namespace {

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

std::unique_ptr<ICapturedOrderMapper> NewCapturedOrderMapper() {
  return std::make_unique<TCapturedOrderMapper>();
}

}  // namespace halyard
