// A result access object over a loaded message container, for the tests and fuzz targets that
// read results (the intake subsystem supplies the real one).
#pragma once

#include <string>

#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/OBXGroupORX.h"

namespace halyard {

// The group of one OBR and its OBX over a loaded container: one patient, one order.
class TComboORX : public TOBXGroupORX {
 public:
  explicit TComboORX(THL7ComboBase& combo) {
    THL7MsgTranslator& translator = combo.HL7Decoder();
    for (int index = 0; index < translator.GetCount(); ++index) {
      const std::string name = translator.GetSegmentName(index);
      TRef<IInterface> segment = translator.GetSegment(index);
      if (name == "OBX") FOBX.push_back(Supports<IOBX>(segment));
      if (name == "OBR") FOBR = Supports<IOBR>(segment);
      if (name == "MSH") FMSH = Supports<IMSH>(segment);
      if (name == "PID") FPID = Supports<IPID>(segment);
    }
  }
};

}  // namespace halyard
