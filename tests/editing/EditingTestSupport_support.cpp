/*
 * Lists a container's segment names in message order, joined by single blanks, so tests can
 * compare a layout as one string.
 */
#include "EditingTestSupport.h"

#include "hl7/model/HL7MsgTran.h"

namespace halyard {

std::string TEditingTest::Names(THL7ComboBase& combo) {
  std::string names;
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (!names.empty()) names += ' ';
    names += translator.GetSegmentName(index);
  }
  return names;
}

}  // namespace halyard
