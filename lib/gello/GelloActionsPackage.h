// Messages of the GELLO compiler's package statements and pragmas (the actions are members of
// Gello_rev2a_norwYaccClass, in GelloActionsPackage.cpp).
#pragma once

#include <string>

namespace halyard {

extern const char* const kUnknownPragma;
extern const char* const kLetMustBeConstant;
extern const char* const kPackageFileNameMismatch;
extern const char* const kInvalidPackageName;

// Whether a package name may name its ".model" file: no path separator and no "..", so that
// the file stays in the source's own folder.
bool IsPlainPackageName(const std::string& name);

}  // namespace halyard
