// Scopes: members by name and interface, methods by argument types, containers.
#include "rtti/model/RTTIScope.h"

#include "core/ebLogIntf.h"
#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

// Keeps members in one list, FMembers, and builds the look-ups on it. Find matches by name and
// interface, Lookup adds a second try by UMLID, and FindAll collects all matches, from which
// FindMethod picks an overload by argument types. The remaining operations walk the same list and
// pass the work on to the members, some of them only to members that are scopes themselves.
// FMembers is never null, as SetMembers replaces null with an empty list.
TRTTIScope::TRTTIScope(const std::string& name, bool ownsMembers)
    : TRTTIElement(name), FOwnsMembers(ownsMembers), FMembers(MakeRef<TRTTIElementList>()) {}

TRTTIScope::~TRTTIScope() { TRTTIScope::Clear(); }

// Refuses a member whose name is already taken, and also one whose name equals the UMLID of a
// member, because Lookup tries both. The member must not be null, since its name is read first.
bool TRTTIScope::AddMember(const TRef<IRTTIElement>& member) {
  if (Lookup(member->GetName(), RootInterfaceId())) return false;
  FMembers->Add(member);
  return true;
}

// Only one element is fetched by name. If it lacks the interface the answer is null, even when
// another member of that name has it; FindAll sees them all.
TRef<IRTTIElement> TRTTIScope::Find(const std::string& name, const TInterfaceID& intf) {
  TRef<IRTTIElement> member = FMembers->GetItemByName(name);
  if (member && (&intf == &RootInterfaceId() || intf.Supports(member.get()))) return member;
  return nullptr;
}

TRef<IRTTIElement> TRTTIScope::Lookup(const std::string& name, const TInterfaceID& intf) {
  if (TRef<IRTTIElement> member = Find(name, intf)) return member;
  // Reached when the name is missing or its element lacks the interface. A hit is logged with the
  // real name.
  TRef<IRTTIElement> byId = FMembers->GetItemByUMLID(name);
  if (byId) QDLogger().SendFmtMsg("UMLID %s found.  Real name %s", {name, byId->GetName()});
  return byId;
}

TRef<IRTTIElementList> TRTTIScope::FindAll(const std::string& name, const TInterfaceID& intf) {
  auto list = MakeRef<TRTTIElementList>();
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    TRef<IRTTIElement> member = FMembers->GetItems(index);
    // An empty name matches every non-null member, so FindAll can list all members of one
    // interface.
    if (!member || (!name.empty() && member->GetName() != name)) continue;
    if (&intf == &RootInterfaceId() || intf.Supports(member.get())) list->Add(member);
  }
  return list;
}

TRef<IRTTIElementList> TRTTIScope::LookupAll(const std::string& name, const TInterfaceID& intf) {
  return FindAll(name, intf);
}

TRef<IRTTIClass> TRTTIScope::FindClass(const std::string& name) {
  return Supports<IRTTIClass>(Find(name, InterfaceIdOf<IRTTIClass>()));
}

// Returns the scope that holds the element directly, not an outer one: this list is tested first,
// then each nested scope in member order, depth first.
TRef<IRTTIScope> TRTTIScope::FindContainer(const TRef<IRTTIElement>& element) {
  if (FMembers->Exists(element)) return TRef<IRTTIScope>(this);
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    if (auto scope = Supports<IRTTIScope>(FMembers->GetItems(index))) {
      if (TRef<IRTTIScope> found = scope->FindContainer(element)) return found;
    }
  }
  return nullptr;
}

TRef<IRTTIMethod> TRTTIScope::FindMethod(const std::string& name,
                                         const TRef<IRTTIElementList>& params) {
  TRef<IRTTIElementList> candidates = LookupAll(name, InterfaceIdOf<IRTTIMethod>());
  // A null argument list means a call without arguments and fits only methods with no parameters.
  int argumentCount = params ? params->GetCount() : 0;
  for (int index = 0; index < candidates->GetCount(); ++index) {
    TRef<IRTTIMethod> method = Supports<IRTTIMethod>(candidates->GetItems(index));
    TRef<IRTTIElementList> formals = method ? method->GetParams() : nullptr;
    if (!formals || formals->GetCount() != argumentCount) continue;
    bool fits = true;
    for (int position = 0; fits && position < argumentCount; ++position) {
      TRef<IRTTIProperty> formal = Supports<IRTTIProperty>(formals->GetItems(position));
      TRef<IRTTIValue> actual = Supports<IRTTIValue>(params->GetItems(position));
      TRef<IRTTIClass> formalType = formal ? formal->GetPropertyType() : nullptr;
      TRef<IRTTIClass> actualType = actual ? actual->GetValueType() : nullptr;
      // A formal without a type fits nothing, and an actual without a type fits only a generic
      // formal. There is no ranking: the first candidate whose positions all fit is returned, so
      // member order decides between overloads.
      fits = formalType && ((actualType && actualType->IsClass(formalType)) || formalType->IsGeneric());
    }
    if (fits) return method;
  }
  return nullptr;
}

// Uses the same filter as GetVisibleMembers, so indexes from 0 to this count less one are valid
// there.
int TRTTIScope::GetVisibleCount() {
  int visible = 0;
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    TRef<IRTTIElement> member = FMembers->GetItems(index);
    if (member && !member->GetHidden()) ++visible;
  }
  return visible;
}

TRef<IRTTIElement> TRTTIScope::GetVisibleMembers(int index) {
  int count = FMembers->GetCount();
  for (int position = 0; position < count; ++position) {
    TRef<IRTTIElement> member = FMembers->GetItems(position);
    // The index is decremented only for visible members, because the hidden test comes first. With
    // A, hidden B and C, index 1 drops to 0 at A, skips B and returns C.
    if (member && !member->GetHidden() && index-- == 0) return member;
  }
  return nullptr;
}

void TRTTIScope::PrepareForMultiThreading() {
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    if (auto scope = Supports<IRTTIScope>(FMembers->GetItems(index))) scope->PrepareForMultiThreading();
  }
}

void TRTTIScope::SetMembers(const TRef<IRTTIElementList>& value) {
  FMembers = value ? value : NewElementList();
}

void TRTTIScope::SortAll() {
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    if (auto scope = Supports<IRTTIScope>(FMembers->GetItems(index))) scope->SortAll();
  }
  // Sorting this list last keeps the positions steady while the loop above visits the nested
  // scopes.
  FMembers->Sort();
}

void TRTTIScope::Clear() {
  // A scope that does not own its members leaves the list as it is, both here and when the
  // destructor calls Clear.
  if (FOwnsMembers && FMembers) FMembers->Clear();
}

void TRTTIScope::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIElement::Resolve(scope);
  ResolvePart(FMembers, scope);
}

void TRTTIScope::SetXMLOptions(TXML_Options value) {
  TRTTIElement::SetXMLOptions(value);
  // Only xml_Element is handed down, and only when it is set; leaving it out of the value does not
  // remove it from members.
  if (!value.Has(xml_Element)) return;
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    TRef<IRTTIElement> member = FMembers->GetItems(index);
    if (!member) continue;
    TXML_Options options = member->GetXMLOptions();
    // Adds to the member's own options, so its other settings survive.
    options.Include(xml_Element);
    member->SetXMLOptions(options);
  }
}

void TRTTIScope::WalkClasses(const TRef<IRTTIElementList>& closure) {
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    if (TRef<IRTTIElement> member = FMembers->GetItems(index)) member->WalkClasses(closure);
  }
}

void TRTTIScope::SerializeParts(const TRef<IRTTISerializer>& serializer) {
  TRTTIElement::SerializeParts(serializer);
  // The scope itself is sent before its members, which follow in list order; sorting therefore
  // changes the serialized sequence.
  serializer->SerializeReference(TRef<IInterface>(static_cast<IRTTIScope*>(this)));
  int count = FMembers->GetCount();
  for (int index = 0; index < count; ++index) {
    if (TRef<IRTTIElement> member = FMembers->GetItems(index)) member->SerializeParts(serializer);
  }
}

}  // namespace halyard
