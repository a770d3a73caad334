// The registrar's SNOMED CT look-up service: display names through the concept cache and
// subsumption through the expression model. One lock serialises every call of the service.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "core/ebIntfSnomedLookupIntf.h"

namespace halyard {

inline constexpr const char* kSnomedLookupClass = "TebIntfSnomedLookup";
inline constexpr const char* kSnomedLookupMode = "ANY";

class TebIntfSnomedLookup : public TebInterfacedObject, public virtual IebIntfSnomedLookup {
 public:
  bool IsConceptAChildOfConceptB(const std::string& conceptA, const std::string& conceptB) override;
  std::string LookupDisplayName(const std::string& aConcept) override;
};

// Registers the class and its registrar entry; Unregister undoes both.
void RegisterSnomedLookup();
void UnregisterSnomedLookup();

}  // namespace halyard
