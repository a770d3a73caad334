// OBX renumbering per OBR.
#include "convert/RenumberOBX.h"

#include <cstdint>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

void RenumberOBXsInCurrentMessage(THL7MsgTranslator& translator) {
  HALYARD_ASSERT(translator.IndividualMessages(), kRenumberNeedsIndividualMessages);
  std::int32_t setID = 1;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "OBR") {
      setID = 1;
    } else if (name == "OBX") {
      if (TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index)))
        obx->SetSet_ID(IntToStr(setID));
      ++setID;
    }
  }
}

}  // namespace halyard
