// The model-view builder and the structure walk of the model explorer.
#include "cds/ide/ModelViewBuilder.h"

#include <algorithm>
#include <vector>

#include "cds/ide/GelloIDE_Impl.h"
#include "core/Exception.h"
#include "core/ebLogIntf.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiClassAlias.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackage.h"

namespace halyard {

namespace {

// ---------------------------------------------------------------------------------------------
// The structure walk

struct TModelStructureWalk {
  // Null lets the structure of every property type be filled.
  TRef<IRTTIElementList> packageFilter;
  // The classes being filled at the moment, outermost first, compared by object and not by name.
  std::vector<IRTTIClass*> path;

  // Called only with a filter set; an entry of the filter that is not a scope is passed over.
  bool InFilter(const TRef<IRTTIClass>& type) const {
    int count = packageFilter->GetCount();
    for (int index = 0; index < count; ++index) {
      auto package = Supports<IRTTIScope>(packageFilter->GetItems(index));
      if (package && package->GetMembers()->Exists(type)) return true;
    }
    return false;
  }

  // Adds the nodes of `aClass` straight to `target`. The prefix names the class a property is
  // inherited from and is replaced, not extended, at each level: for C derived from B derived from
  // A, the nodes are "A::x", then "B::y", then plain "z".
  void Build(const TRef<IRTTIScope>& target, const TRef<IRTTIClass>& aClass, const std::string& prefix) {
    // The property node that led here has already been added, so a Person with a property spouse
    // of type Person gets a spouse node with nothing under it. Ancestors and collection types
    // stand on the path as well, so a cycle through them ends too. The return comes before the
    // push, which keeps push and pop in pairs.
    if (std::find(path.begin(), path.end(), aClass.get()) != path.end()) return;
    path.push_back(aClass.get());
    if (aClass->IsCollection()) {
      // A collection gets no level of its own: the element type's properties go directly under the
      // node that carries the marker.
      if (TRef<IRTTIClass> element = aClass->GetElementType()) Build(target, element, std::string());
    } else {
      if (TRef<IRTTIClass> ancestor = aClass->GetAncestor()) Build(target, ancestor, ancestor->GetName() + "::");
      TRef<IRTTIElementList> members = aClass->GetMembers();
      int count = members->GetCount();
      for (int index = 0; index < count; ++index) {
        auto property = Supports<IRTTIProperty>(members->GetItems(index));
        // Members of other kinds, such as nested classes, get no node.
        if (!property) continue;
        TRef<IRTTIClass> type = property->GetPropertyType();
        std::string name = prefix + property->GetName();
        if (type && type->IsCollection()) name += kCollectionMarker;
        auto node = MakeRef<TRTTIScopedProperty>(name, false);
        node->SetResolved(true);
        node->SetPropertyType(type);
        target->GetMembers()->Add(TRef<IRTTIElement>(static_cast<IRTTIScope*>(node.get())));
        // The filter decides only whether the node is filled; the node itself is there either way.
        if (type && (!packageFilter || InFilter(type)))
          Build(TRef<IRTTIScope>(static_cast<IRTTIScope*>(node.get())), type, std::string());
      }
    }
    // Taking the class off again lets a sibling property of the same type be filled as well: home
    // and work, both of type Address, each get the whole structure.
    path.pop_back();
  }
};

// ---------------------------------------------------------------------------------------------
// The view builder

TRef<IRTTIScope> NewViewScope(const std::string& name, const TRef<IRTTIElementList>& members) {
  auto scope = MakeRef<TRTTIScope>(name, false);
  scope->SetMembers(members);
  return TRef<IRTTIScope>(static_cast<IRTTIScope*>(scope.get()));
}

TRef<IRTTIClassAlias> NewViewAlias(const TRef<IRTTIClass>& aClass) {
  auto alias = MakeRef<TRTTIClassAlias>(aClass->GetName(), aClass);
  // The members the alias will show belong to the model, so the alias must not own them.
  alias->SetOwnsMembers(false);
  return TRef<IRTTIClassAlias>(static_cast<IRTTIClassAlias*>(alias.get()));
}

TRef<IRTTIPackage> NewViewPackage(const std::string& name) {
  auto package = MakeRef<TRTTIPackage>(name, false);
  return TRef<IRTTIPackage>(static_cast<IRTTIPackage*>(package.get()));
}

class TModelViewBuilder {
 public:
  TModelViewBuilder(const std::string& search, TModelViewKind kind) : FSearch(search), FKind(kind) {}

  // Copies the package tree and sends everything else to AddElement. The search text is not
  // applied to packages, so one without a matching class still appears, empty.
  void WalkPackage(const TRef<IRTTIScope>& package, const TRef<IRTTIScope>& target) {
    QDLogger().SendFmtMsg("walk package %s", {package->GetName()});
    int count = package->GetVisibleCount();
    for (int index = 0; index < count; ++index) {
      TRef<IRTTIElement> member = package->GetVisibleMembers(index);
      if (!member) continue;
      if (auto nested = Supports<IRTTIPackage>(member)) {
        TRef<IRTTIPackage> copy = NewViewPackage(nested->GetName());
        target->AddMember(copy);
        WalkPackage(nested, copy);
      } else {
        AddElement(member, target);
      }
    }
    QDLogger().SendFmtMsg("end package %s", {package->GetName()});
  }

 private:
  // Looks inside the element whether or not it matched itself, so a matching class nested in one
  // that does not match is still found. Nested classes are handed the same `target` as the outer
  // one.
  void AddElement(const TRef<IRTTIElement>& element, const TRef<IRTTIScope>& target) {
    auto aClass = Supports<IRTTIClass>(element);
    if (aClass && (FSearch.empty() || aClass->GetName().find(FSearch) != std::string::npos)) AddClass(aClass, target);
    if (auto scope = Supports<IRTTIScope>(element)) {
      TRef<IRTTIElementList> members = scope->GetMembers();
      int count = members->GetCount();
      for (int index = 0; index < count; ++index) AddElement(members->GetItems(index), target);
    }
  }

  void AddClass(const TRef<IRTTIClass>& aClass, const TRef<IRTTIScope>& target) {
    switch (FKind) {
      case mvByClass:
        target->AddMember(aClass);
        break;
      case mvByClassIncludeInherited: {
        TRef<IRTTIClassAlias> alias = NewViewAlias(aClass);
        // The class's own members stand directly in the alias, and each ancestor's follow in a
        // scope of their own, nearest first: for C derived from B derived from A, "inherited from
        // B" comes before "inherited from A".
        alias->GetMembers()->Include(aClass->GetMembers());
        for (TRef<IRTTIClass> ancestor = aClass->GetAncestor(); ancestor; ancestor = ancestor->GetAncestor())
          alias->GetMembers()->Add(NewViewScope(kInheritedScopePrefix + ancestor->GetName(), ancestor->GetMembers()));
        target->AddMember(alias);
        break;
      }
      case mvByAncestor: {
        TRef<IRTTIClassAlias> alias = NewViewAlias(aClass);
        // Own members go into a scope of their own because the aliases of descendants are later
        // added beside them; a class without members gets no such scope.
        if (aClass->GetMembers()->GetCount() > 0)
          alias->GetMembers()->Add(NewViewScope(kOwnMembersScopeName, aClass->GetMembers()));
        // The alias stays at the top level of `target` when the class has no ancestor, or when no
        // scope with the ancestor's name is found, for example because the search text left the
        // ancestor out.
        TRef<IRTTIScope> home = target;
        if (TRef<IRTTIClass> ancestor = aClass->GetAncestor()) {
          // The ancestor's alias goes in first (a second one of the same name is refused), so
          // that its descendants have a place to go.
          AddElement(ancestor, target);
          if (TRef<IRTTIScope> found = FindScopeByName(target, ancestor->GetName())) home = found;
        }
        home->AddMember(alias);
        break;
      }
      case mvByStructure: {
        // The walk adds nodes to its target, so it is given a new class of the same name; the
        // model's class must not receive them.
        auto structure = MakeRef<TRTTIClass>(aClass->GetName());
        structure->SetOwnsMembers(false);
        structure->SetResolved(true);
        TRef<IRTTIClass> structureRef(static_cast<IRTTIClass*>(structure.get()));
        target->AddMember(structureRef);
        BuildStructure(structureRef, aClass, nullptr);
        break;
      }
    }
  }

  std::string FSearch;
  TModelViewKind FKind;
};

}  // namespace

void BuildStructure(const TRef<IRTTIScope>& target, const TRef<IRTTIClass>& aClass,
                    const TRef<IRTTIElementList>& packageFilter) {
  // A null target or class leaves everything as it is.
  if (!target || !aClass) return;
  TModelStructureWalk walk{packageFilter, {}};
  walk.Build(target, aClass, std::string());
}

// A member's whole subtree is searched before the next member is looked at. With the members X,
// which holds a scope Y, and then another Y, the search for "Y" returns the one inside X.
// BuildModelView's arrangement by ancestor relies on the descent, since an ancestor's alias may
// itself lie under that of its own ancestor.
TRef<IRTTIScope> FindScopeByName(const TRef<IRTTIScope>& scope, const std::string& name) {
  if (!scope) return nullptr;
  TRef<IRTTIElementList> members = scope->GetMembers();
  int count = members->GetCount();
  for (int index = 0; index < count; ++index) {
    auto member = Supports<IRTTIScope>(members->GetItems(index));
    if (!member) continue;
    if (member->GetName() == name) return member;
    if (TRef<IRTTIScope> found = FindScopeByName(member, name)) return found;
  }
  return nullptr;
}

TRef<IRTTIPackage> BuildModelView(const std::string& search, TModelViewKind kind,
                                  const TRef<IRTTIGlobals>& globals) {
  // Declared outside the try block so that the cursor reference lives until the view is finished.
  TRef<IInterface> busy;
  try {
    busy = GetGelloIDE()->BusyCursor();
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // Without a development environment there is no cursor to show.
  }
  // Without globals the result is an empty package with an empty name, not null.
  TRef<IRTTIPackage> view = NewViewPackage(globals ? globals->GetName() : std::string());
  if (globals) TModelViewBuilder(search, kind).WalkPackage(globals, view);
  return view;
}

TRef<IRTTIPackage> SortedPackageView(const TRef<IRTTIPackage>& package) {
  TRef<IRTTIPackage> sorted = NewViewPackage(package->GetName());
  // The members are put into the new package's list first and sorted there, which keeps the order
  // in `package` untouched.
  sorted->GetMembers()->Include(package->GetMembers());
  sorted->GetMembers()->Sort();
  sorted->SetImports(package->GetImports());
  return sorted;
}

}  // namespace halyard
