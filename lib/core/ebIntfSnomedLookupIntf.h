// The SNOMED CT look-up service that code below the terminology library (the ISO data types of
// the rule language) reaches through the class registrar: interface "IebIntfSnomedLookup", mode
// "ANY".
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

inline constexpr const char* kSnomedLookupInterface = "IebIntfSnomedLookup";

class IebIntfSnomedLookup : public virtual IInterface {
 public:
  // Whether expression A (a concept identifier or a whole expression) is subsumed by B; false
  // when A is not an expression.
  virtual bool IsConceptAChildOfConceptB(const std::string& conceptA,
                                         const std::string& conceptB) = 0;
  // The concept's preferred name; an unknown identifier raises EHL7FailedMethod.
  virtual std::string LookupDisplayName(const std::string& aConcept) = 0;
};

}  // namespace halyard
