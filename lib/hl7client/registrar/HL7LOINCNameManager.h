// One display name per LOINC code for observation identifiers, remembered for the life of the
// manager: the registrar's local or preferred name, nothing for a comment code, the
// laboratory's own text while the server is unreachable.
#pragma once

#include <string>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"

namespace halyard {

class TLOINCNameManager : public TebInterfacedObject, public virtual ILOINCNameManager {
 public:
  TLOINCNameManager();
  // The name for a code of coding system exactly "LN" (else its alternate triplet's); for
  // another identifier its text, else its identifier, not remembered.
  std::string AlignLOINCName(const TRef<IHL7CE>& observationIdentifier) override;
  void Clear() override { FLOINCList.Clear(); }

 private:
  std::string LookupLOINCName(const std::string& code, const std::string& currentName);

  // "CODE=name" per code asked for, an empty name included.
  TStringList FLOINCList;
};

}  // namespace halyard
