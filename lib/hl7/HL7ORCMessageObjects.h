// The common order segment (ORC): the generated fields with the PKI processing flag of ORC-50.
#pragma once

#include "hl7/THL7ORCGen.h"

namespace halyard {

// The segment copy rule: without customWrite nothing for the same object or a null side and the
// whole text between two segment objects; otherwise ORC-1 to ORC-24 through IORC, the four
// repeating fields as whole lists. ORC-25, ORC-50 and ORC-51 are not copied field by field.
void AssignORC(const TRef<IORC>& source, const TRef<IORC>& dest, bool customWrite,
               THL7Version hl7Version);

class THL7ORC : public THL7ORCGen {
 public:
  using THL7ORCGen::THL7ORCGen;
  // ORC-50: "True"/"False" in any case or a number other than 0 read true; stored "-1"/"0".
  bool GetPKIProcessed() override;
  void SetPKIProcessed(bool value) override;
};

}  // namespace halyard
