// Shared constants and the SNOMED CT coding-system test.
#include "util/ebConst.h"

#include "core/StrCase.h"

namespace halyard {

bool IsSnomedCodingSystem(std::string_view name) {
  return SameText(name, kCodingSystemSCT) || SameText(name, kCodingSystemSNOMEDCT) ||
         SameText(name, kCodingSystemSNOMED_CT);
}

}  // namespace halyard
