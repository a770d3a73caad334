// The composite ID with check digit: its designator is its own component 4, so the assigning
// authority it hands out is the object itself. The other identifier types are generated whole
// from tables/identifiers.tsv.
#pragma once

#include "hl7/THL7CKGen.h"

namespace halyard {

class THL7CK : public THL7CKGen {
 public:
  using THL7CKGen::THL7CKGen;
  // This object through IHL7HD (sub-components 1 to 3 of component 4).
  TRef<IHL7HD> GetAssigningAuthority() override;
  // Copies the designator into component 4 (AssignHD); copying the object onto itself does
  // nothing.
  void SetAssigningAuthority(const TRef<IHL7HD>& value) override;
};

}  // namespace halyard
