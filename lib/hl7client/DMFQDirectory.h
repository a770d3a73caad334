// The directory, HD, resource, observation, value-set, alert, reminder and postcode queries are
// members of TMFQCreate (hl7client/DMFQCreate.h); this header keeps the older class name for code
// that still uses it.
#pragma once

#include "hl7client/DMFQCreate.h"

namespace halyard {

using TMFQDirectory = TMFQCreate;  // older name

}  // namespace halyard
