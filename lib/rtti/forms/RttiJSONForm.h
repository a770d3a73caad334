// The JSON form of every element kind and of element lists.
#pragma once

#include "rtti/model/RTTIElement.h"

namespace halyard {

// Reads "name" and "kind" of the object, makes an element of that kind and lets it read the
// object; null for an empty kind.
TRef<IRTTIElement> LoadFromJSONValue(const TRef<IJSONValue>& value);

}  // namespace halyard
