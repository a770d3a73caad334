// The pharmacy order segments RXO, RXR and RXC and their copy routines.
#pragma once

#include "hl7/THL7RXCGen.h"
#include "hl7/THL7RXOGen.h"
#include "hl7/THL7RXRGen.h"

namespace halyard {

// The segment copy rule: without customWrite nothing for the same object or a null side and the
// whole text between two segment objects; otherwise field by field through the interface. RXO
// copies its lists whole and leaves RXO-24 (supplementary codes) out.
void AssignRXO(const TRef<IRXO>& source, const TRef<IRXO>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignRXR(const TRef<IRXR>& source, const TRef<IRXR>& dest, bool customWrite,
               THL7Version hl7Version);
void AssignRXC(const TRef<IRXC>& source, const TRef<IRXC>& dest, bool customWrite,
               THL7Version hl7Version);

class THL7RXO : public THL7RXOGen {
 public:
  using THL7RXOGen::THL7RXOGen;
};

class THL7RXR : public THL7RXRGen {
 public:
  using THL7RXRGen::THL7RXRGen;
};

class THL7RXC : public THL7RXCGen {
 public:
  using THL7RXCGen::THL7RXCGen;
};

}  // namespace halyard
