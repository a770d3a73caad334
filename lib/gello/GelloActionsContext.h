// Messages of the GELLO compiler's context statements and DEF definitions (the actions are
// members of Gello_rev2a_norwYaccClass, in GelloActionsContext.cpp).
#pragma once

namespace halyard {

extern const char* const kContextMustMatchDefault;
extern const char* const kContextClassNameNotFound;
extern const char* const kContextClassNotInModel;
extern const char* const kContextElementNotFound;
// The scope of an operation's parameters while its body is compiled.
extern const char* const kParamsScopeName;

}  // namespace halyard
