// The registrar's SNOMED CT look-up service: display names through the concept cache and
// subsumption through the expression model. One lock serialises every call of the service.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "core/ebIntfSnomedLookupIntf.h"
#include "ocl/OCLIntf.h"

namespace halyard {

inline constexpr const char* kSnomedLookupClass = "TebIntfSnomedLookup";
inline constexpr const char* kSnomedLookupMode = "ANY";

class TebIntfSnomedLookup : public TebInterfacedObject, public virtual IebIntfSnomedLookup {
 public:
  bool IsConceptAChildOfConceptB(const std::string& conceptA, const std::string& conceptB) override;
  std::string LookupDisplayName(const std::string& aConcept) override;
};

// The display name of `code` as a value of the rule language, through the registrar's look-up: a
// String, or a null value saying why there is none ("no snomed lookup available", or the failure's
// class name and message as "<class>: <message>").
TRef<IOCLAny> LookupSnomedDisplayName(const std::string& code);

// Registers the class and its registrar entry; Unregister undoes both.
void RegisterSnomedLookup();
void UnregisterSnomedLookup();

}  // namespace halyard
