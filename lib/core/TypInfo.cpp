// Type information of published properties: the boolean enumeration type.
#include "core/TypInfo.h"

namespace halyard {

const TEnumTypeInfo& BooleanTypeInfo() {
  static const TEnumTypeInfo info{"Boolean", {"False", "True"}};
  return info;
}

IPublishedProperties::~IPublishedProperties() = default;

}  // namespace halyard
