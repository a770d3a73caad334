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
      // A set ID that is right already is left alone: the received segment is then copied as
      // it came, without being split into its fields.
      if (TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index))) {
        const std::string wanted = IntToStr(setID);
        if (obx->GetSet_ID() != wanted) obx->SetSet_ID(wanted);
      }
      ++setID;
    }
  }
}

}  // namespace halyard
