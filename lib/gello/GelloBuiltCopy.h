// The operations that build a collection from their argument: `including`, `append`, `prepend`,
// `insertAt`, `union` and `symmetricDifference` answer a copy of the receiver with the argument,
// or the argument's elements, added. The copy's element class is the one a collection literal of
// the same elements widens to (WidenedElementClass): the compiler types the call so, with the
// literal's warning, and the machine makes the copy of that class, so that its elements answer
// as that class's do (the sum of Integers and a Real is a Real, not Integers truncated).
#pragma once

#include <string>

#include "ocl/OCLIntf.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RttiReferences.h"

namespace halyard {

// The warning where an element does not conform to the element class so far, followed by the
// class the collection widens to.
inline constexpr const char* kGelloDemotedElementClass = "incompatible element types. demoting to ancestor ";

// Whether the collection operation of that name adds its last argument (or that argument's
// elements) to a copy of the receiver.
bool GelloBuildsFromArgument(const std::string& name);

// The class of what the operation's last argument adds: the elements' class of the collection
// `union` and `symmetricDifference` take, the argument's own class for the others.
TRef<IRTTIClass> GelloAddedClass(const std::string& name, const TRef<IRTTIClass>& argument);

// The class the machine makes a call's copy as: the call's own class where the compiler widened
// the receiver's element class for it; null where the copy keeps the class the operation gives.
TRef<IRTTIClass> GelloWidenedCopyClass(const TRef<IRTTIMethodCall>& call);

// A copy a building call made, as a collection of `aClass` holding its elements in order
// (itself when it is already of that class, or no defined collection).
TRef<IOCLAny> GelloCopyAs(const TRef<IOCLAny>& copy, const TRef<IRTTIClass>& aClass);

}  // namespace halyard
