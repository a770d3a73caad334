// Messages of the GELLO compiler's class definitions, members and lambda types (the actions are
// members of Gello_rev2a_norwYaccClass, in GelloActionsClass.cpp).
#pragma once

namespace halyard {

extern const char* const kCollectionElementClassNotFound;
extern const char* const kClassAlreadyDefined;
extern const char* const kAncestorClassNotFound;
extern const char* const kBadPragma;
extern const char* const kAliasedClassNotDefined;
extern const char* const kMemberClassNotFound;
extern const char* const kClassAttributeExists;
extern const char* const kParameterClassNotFound;
extern const char* const kAncestorCycle;

}  // namespace halyard
