// Messages of the GELLO compiler's let variables and imports (the actions are members of
// Gello_rev2a_norwYaccClass, in GelloActionsTop.cpp).
#pragma once

namespace halyard {

extern const char* const kLetAlreadyDefined;
extern const char* const kLetInContextClass;
extern const char* const kLetWithStackNotEmpty;
extern const char* const kLetEnumMismatch;
extern const char* const kImportParametersIgnored;

}  // namespace halyard
