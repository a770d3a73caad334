// The common order segment (ORC): the generated fields with the PKI processing flag of ORC-50.
#pragma once

#include "hl7/THL7ORCGen.h"

namespace halyard {

class THL7ORC : public THL7ORCGen {
 public:
  using THL7ORCGen::THL7ORCGen;
  // ORC-50: "True"/"False" in any case or a number other than 0 read true; stored "-1"/"0".
  bool GetPKIProcessed() override;
  void SetPKIProcessed(bool value) override;
};

}  // namespace halyard
