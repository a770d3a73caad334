#include "editing/SegmentFinder.h"

#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

void TSegmentFinder::ParseCombo(THL7ComboBase& combo) {
  FSegmentList.Clear();
  THL7MsgTranslator& translator = combo.HL7Decoder();
  // From the last to the first, so that the first occurrence of a name writes last.
  for (std::int32_t index = translator.GetCount() - 1; index >= 0; --index)
    SetSegmentIndex(translator.GetSegmentName(index), index);
}

int TSegmentFinder::SegmentIndex(const std::string& segmentName) const {
  if (FSegmentList.IndexOfName(segmentName) < 0) return -1;
  return StrToIntDef(FSegmentList.Values(segmentName), -1);
}

void TSegmentFinder::SetSegmentIndex(const std::string& segmentName, int index) {
  FSegmentList.SetValue(segmentName, std::to_string(index));
}

}  // namespace halyard
