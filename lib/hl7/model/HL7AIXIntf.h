// The common view of the four appointment resource segments (AIS, AIG, AIL, AIP), through which
// the appointment model treats any resource alike.
#pragma once

#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IAIX : public virtual IInterface {
 public:
  // Whether `aix` is a segment of the same kind naming the same resource; false for an object of
  // another kind.
  virtual bool Equals(const TRef<IInterface>& aix) = 0;
  virtual TAIXType AIXType() = 0;
};

}  // namespace halyard
