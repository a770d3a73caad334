// The JSON forms of rule-language values: the compact form (plain JSON where the value is plain),
// the full form (always typed), the implied form (types only where a reader cannot infer them),
// and the readers that fill a value or make one, with or without a target class, from parsed
// JSON or through a JSON cursor.
#pragma once

#include <string>

#include "json/JSONValueIntf.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

// Input nested deeper than this is refused with "nesting too deep at %s".
inline constexpr int kOCLJSONMaxDepth = 512;

// A value made from JSON. With `aClass` the class's instance filled from the JSON; without,
// the kind of the JSON decides (Boolean, Integer or Real, String, Sequence, typed object or
// tuple). `package` receives the classes made on the way; `globals` names the classes of "#type".
TRef<IRTTIClassInstance> OCLCreateFromJSON(const TRef<IJSONValue>& value,
                                           const TRef<IRTTIClass>& aClass = nullptr,
                                           const TRef<IRTTIPackage>& package = nullptr,
                                           const TRef<IRTTIGlobals>& globals = nullptr);
TRef<IRTTIClassInstance> OCLCreateFromJSONCursor(const TRef<IJSONCursor>& value,
                                                 const TRef<IRTTIClass>& aClass = nullptr,
                                                 const TRef<IRTTIGlobals>& globals = nullptr);
// The class of `value` as a member of formal type `formalType`; unwraps a type wrapper in place.
TRef<IRTTIClass> OCLGetJSONType(const TRef<IRTTIClass>& formalType, TRef<IJSONValue>& value);
TRef<IRTTIClass> OCLGetJSONTypeCursor(const TRef<IRTTIClass>& formalType, TRef<IJSONCursor>& value);

inline constexpr const char* kOCLSetasJSONNotImplemented =
    "TOCLAny.SetasJSONCursor not implemented.  use CreateFromJSON instead.";

}  // namespace halyard
