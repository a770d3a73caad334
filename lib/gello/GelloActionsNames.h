// Messages of the GELLO compiler's name resolution, navigation and method calls (the actions are
// members of Gello_rev2a_norwYaccClass, in GelloActionsNames.cpp).
#pragma once

namespace halyard {

extern const char* const kVariableNotDefined;
extern const char* const kFactoryClassWarning;
extern const char* const kMissingParameterList;
extern const char* const kAttributeNotInElement;
extern const char* const kAttributeNotDefined;
extern const char* const kMethodNotFound;
extern const char* const kCollectionResultWithDot;
extern const char* const kParameterTypeMismatch;
extern const char* const kAmbiguousOverload;
extern const char* const kNoMatchingMethod;
extern const char* const kIndexDimensions;
extern const char* const kOperandNotCollection;
extern const char* const kNoFactoryClass;
extern const char* const kSelfOutsideContext;
// "<name> is not a method": a call on a name that is neither a method nor a function value.
extern const char* const kNotAMethod;
extern const char* const kCallWithoutObject;

}  // namespace halyard
