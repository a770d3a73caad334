// The model explorer's views: a package of aliases, scopes and structure classes made over a class
// model without copying its member lists, and the property structure of a class.
#pragma once

#include <string>

#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

class IRTTIGlobals;

// How the model explorer arranges the classes.
enum TModelViewKind : int {
  mvByClass = 0,
  mvByClassIncludeInherited = 1,
  mvByAncestor = 2,
  mvByStructure = 3,
};

inline constexpr const char* kInheritedScopePrefix = "inherited from ";
inline constexpr const char* kOwnMembersScopeName = "<members>";
// Appended to the name of a structure node whose property is a collection.
inline constexpr const char* kCollectionMarker = "[*]";

// A new package named like `globals` holding, for each package of the model, a package of the same
// name with the classes whose name contains `search` (case-sensitive; empty: every class) in the
// arrangement `kind`. The view refers to the model's classes and member lists; only the packages,
// aliases, scopes and structure classes are new, and none of them owns its members.
TRef<IRTTIPackage> BuildModelView(const std::string& search, TModelViewKind kind,
                                  const TRef<IRTTIGlobals>& globals);

// Adds to `target` one scoped property per property of `aClass` (ancestors' first, named with the
// ancestor's name and "::" before them; "[*]" after the name of a collection), each filled in turn
// with the structure of its type. A class already on the path of the walk stops it, so a cycle
// of types ends. With `packageFilter` (a list of packages) a property's structure is filled only
// when its type is a member of one of them.
void BuildStructure(const TRef<IRTTIScope>& target, const TRef<IRTTIClass>& aClass,
                    const TRef<IRTTIElementList>& packageFilter);

// The first member of `scope`, searched depth first in member order, whose name is `name` (exact)
// and which is a scope; null when there is none.
TRef<IRTTIScope> FindScopeByName(const TRef<IRTTIScope>& scope, const std::string& name);

// A package of the same name that does not own its members, holding every member of `package`
// sorted by name; `package` itself is left as it is.
TRef<IRTTIPackage> SortedPackageView(const TRef<IRTTIPackage>& package);

}  // namespace halyard
