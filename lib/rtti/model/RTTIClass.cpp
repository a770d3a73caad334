// Classes: ancestry (a chain that loops is refused), conformance, reachability, property lists,
// look-up up the chain, and the implementation of model classes that extend native ones.
#include "rtti/model/RTTIClass.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "core/Exception.h"
#include "core/ebLogIntf.h"
#include "rtti/RttiExceptions.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {

namespace {

// The walked names are joined in order and closed with the repeated one: a chain of A and B that
// meets A again reads "A -> B -> A".
[[noreturn]] void RaiseCycle(const std::vector<IRTTIClass*>& chain, IRTTIClass* repeated) {
  std::string text;
  for (IRTTIClass* cls : chain) text += cls->GetName() + " -> ";
  text += repeated->GetName();
  throw EebRTTIException("Class ancestor cycle: %s", {text});
}

// The number of distinct classes on the chain from `start` through its ancestors, and whether the
// chain loops back to one of them after that many (Brent's cycle finding: no memory asked for,
// as a class's freeing walks its chain).
std::size_t DistinctOnChain(IRTTIClass* start, bool& loops) {
  // Worked case, A -> B -> C -> B: the mark moves to B, C is passed, and B is met again with
  // `cycle` at 2. Two walkers 2 apart then start at A and C and meet at B after one step, so
  // `before` is 1 and the answer is 3.
  loops = false;
  if (!start) return 0;
  std::size_t power = 1;
  std::size_t cycle = 1;
  std::size_t length = 1;
  TRef<IRTTIClass> mark(start);
  for (TRef<IRTTIClass> cls = start->GetAncestor(); cls; cls = cls->GetAncestor(), ++cycle, ++length) {
    if (cls == mark) {
      loops = true;
      break;
    }
    // The mark jumps forward at doubling distances, so it ends up inside the loop with a stretch
    // long enough to go all the way round it. `cycle` is zeroed here because the for statement
    // adds one before the next test.
    if (power == cycle) {
      mark = cls;
      power *= 2;
      cycle = 0;
    }
  }
  if (!loops) return length;
  // The loop is `cycle` long; the classes before it are those until two walkers that far apart meet.
  TRef<IRTTIClass> ahead(start);
  for (std::size_t i = 0; i < cycle; ++i) ahead = ahead->GetAncestor();
  std::size_t before = 0;
  // Both walkers move one step a round, which keeps them exactly one loop length apart. They first
  // coincide at the class where the loop is entered.
  for (TRef<IRTTIClass> behind(start); behind != ahead; behind = behind->GetAncestor(), ++before)
    ahead = ahead->GetAncestor();
  return before + cycle;
}

// Raises the cycle of the chain from `start`, which loops: its distinct classes, then the one
// met again.
[[noreturn]] void RaiseChainCycle(IRTTIClass* start) {
  bool loops = false;
  const std::size_t distinct = DistinctOnChain(start, loops);
  std::vector<IRTTIClass*> chain;
  TRef<IRTTIClass> walked(start);
  // When the count is reached, `walked` stands on the class that closes the loop. For A -> B -> C
  // -> B the chain holds A, B and C, and `walked` is B.
  for (; chain.size() < distinct; walked = walked->GetAncestor()) chain.push_back(walked.get());
  RaiseCycle(chain, walked.get());
}

// Calls `visit` for `start` and each of its ancestors in turn until it answers true. Models are
// read from files: a chain that loops raises instead of walking for ever, found as it is walked
// (Brent's method, as DistinctOnChain), so a walk that stops early walks no further.
template <class F>
bool WalkChain(IRTTIClass* start, F&& visit) {
  if (!start) return false;
  // The start is visited ahead of the loop, so callers see the class itself as the first link of
  // its own chain.
  if (visit(TRef<IRTTIClass>(start))) return true;
  std::size_t power = 1;
  std::size_t cycle = 1;
  TRef<IRTTIClass> mark(start);
  for (TRef<IRTTIClass> cls = start->GetAncestor(); cls; cls = cls->GetAncestor(), ++cycle) {
    // The raise comes only when the mark is met, so a visitor can see a class twice first: on A ->
    // B -> C -> D -> B, B and C are visited again before D raises. A visitor with side effects
    // must tolerate that, and its earlier effects stay.
    if (cls == mark) RaiseChainCycle(start);
    if (visit(cls)) return true;
    if (power == cycle) {
      mark = cls;
      power *= 2;
      cycle = 0;
    }
  }
  return false;
}

}  // namespace

// The result is a new class that carries only the name; ResolveClass can later swap it for the
// class a scope knows by that name. An empty name means no type and gives null.
TRef<IRTTIClass> TRTTIElement::BuildClassRef(const std::string& typeName) {
  if (typeName.empty()) return nullptr;
  return MakeRef<TRTTIClass>(typeName);
}

// The caller's reference is replaced in place. A name the scope cannot find raises nothing and
// leaves the unresolved class there, so a later call with another scope can still succeed.
void TRTTIElement::ResolveClass(const TRef<IRTTIScope>& scope, TRef<IRTTIClass>& classType) {
  if (!scope || !classType || classType->GetResolved()) return;
  if (auto found = Supports<IRTTIClass>(scope->Lookup(classType->GetName(), InterfaceIdOf<IRTTIClass>()))) {
    classType = found;
  }
}

TRTTIClass::TRTTIClass(const std::string& name, const TRef<IRTTIClass>& ancestor,
                       const TRef<IRTTIClass>& elementType)
    : TRTTIScope(name, true), FInstanceIntf(&InterfaceIdOf<IRTTIClassInstance>()) {
  // SetAncestor walks from the ancestor and compares raw pointers, so it takes no counted
  // reference to the object still being constructed.
  SetAncestor(ancestor);
  FElementType = elementType;
}

TRTTIClass::~TRTTIClass() {
  // The cloner was given a pointer to this class when it was made, so it goes first, while the
  // other members still exist.
  FCloneClass.reset();
  FLazyLoadVTable.reset();
}

// ----------------------------------------------------------------------------------------------
// Ancestry and descendants

void TRTTIClass::SetAncestor(const TRef<IRTTIClass>& value) {
  IRTTIClass* self = this;
  if (value.get() == self) {
    // Naming the class as its own ancestor is only logged and leaves it with no ancestor. A longer
    // loop raises instead.
    QDLogger().SendFmtMsg("Warning: trying to set Class ancestor to Self (%s). resetting to nil",
                          {GetName()});
    FAncestor = nullptr;
    return;
  }
  if (value) {
    // The walk ends before FAncestor is assigned, so a refused ancestor leaves the old one in
    // place. With C extending B and B extending A, giving A the ancestor C raises "A -> C -> B ->
    // A".
    std::vector<IRTTIClass*> chain{self};
    WalkChain(value.get(), [&](const TRef<IRTTIClass>& cls) {
      if (cls.get() == self) RaiseCycle(chain, self);
      chain.push_back(cls.get());
      return false;
    });
  }
  FAncestor = value;
  // The kind is taken over only while undefined; a kind already set survives a change of ancestor.
  // Descendant lists are not touched here: Resolve does the registering.
  if (FClassKind == rtti_undefined && value) FClassKind = value->GetClassKind();
}

// The walk begins at the class itself, so a class counts as its own ancestor. Conformance tests
// rely on this to accept equal types.
bool TRTTIClass::HasAncestor(const TRef<IRTTIClass>& anAncestor) {
  if (!anAncestor) return false;
  return WalkChain(this, [&](const TRef<IRTTIClass>& cls) { return cls == anAncestor; });
}

// The list is made on first request, so asking allocates. RemoveDescendant reads the field
// directly for that reason.
TRef<IRTTIElementList> TRTTIClass::GetDescendants() {
  if (!FDescendants) FDescendants = MakeRef<TRTTIElementList>();
  return FDescendants;
}

// The class is entered in the list of this class and of each ancestor above, which makes every
// list hold indirect descendants too. The walk stops at the first list where a different element
// has the same qualified name, and the ancestors beyond it are left as they were. Finding the same
// object does not stop it.
void TRTTIClass::AddDescendant(const TRef<IRTTIClass>& aClass) {
  if (!aClass) return;
  std::string key = aClass->QualifiedName();
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    TRef<IRTTIElementList> descendants = cls->GetDescendants();
    TRef<IRTTIElement> held = descendants->GetItemByName(key);
    if (held && held.get() != static_cast<IRTTIElement*>(aClass.get())) return true;
    descendants->IncludeElement(aClass);
    return false;
  });
}

// Asks for no memory (a class's freeing runs it): a class of this kind that has no list of
// descendants is not given one.
void TRTTIClass::RemoveDescendant(const TRef<IRTTIClass>& aClass) {
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    // Reading the field of a TRTTIClass avoids GetDescendants, which would create the list. Other
    // implementations can only be asked through the interface.
    auto* own = dynamic_cast<TRTTIClass*>(cls.get());
    TRef<IRTTIElementList> descendants = own ? own->FDescendants : cls->GetDescendants();
    if (!descendants) return false;
    int index = descendants->IndexOfElement(aClass);
    if (index >= 0) descendants->Delete(index);
    return false;
  });
}

// One list is enough, with no descent into subclasses, because AddDescendant enters a class with
// all its ancestors. The class's own name is tried first.
TRef<IRTTIClass> TRTTIClass::FindDescendant(const std::string& className) {
  if (GetName() == className) return TRef<IRTTIClass>(this);
  return Supports<IRTTIClass>(GetDescendants()->GetItemByName(className));
}

// ----------------------------------------------------------------------------------------------
// Element types and kinds

TRef<IRTTIClass> TRTTIClass::GetElementType() {
  // The nearest element type wins, so a class that declares its own overrides the inherited one.
  // Null means that no class on the chain has one, the same condition for which IsCollection
  // answers false.
  TRef<IRTTIClass> found;
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    found = cls->GetImmediateElementType();
    return found != nullptr;
  });
  return found;
}

bool TRTTIClass::IsCollection() {
  return WalkChain(this, [](const TRef<IRTTIClass>& cls) {
    return cls->GetImmediateElementType() != nullptr;
  });
}

// A constraint has an ancestor but adds no members to it. A class that merely inherits an element
// type is excluded, as IsCollection looks up the chain.
bool TRTTIClass::IsConstraint() {
  return !IsCollection() && GetMembers()->GetCount() == 0 && FAncestor != nullptr;
}

// A definition can be given only while the kind is undefined, so it must come before an ancestor
// that passes its own kind on, and a second definition raises. Null clears the definition without
// touching the kind.
void TRTTIClass::SetLambdaDef(const TRef<IRTTIMethod>& value) {
  if (value) {
    if (FClassKind != rtti_undefined) throw EAssertionFailed("Assertion failure");
    FClassKind = rtti_lambda;
  }
  FLambdaDef = value;
}

// "List(Item)" gives "Item"; a name without both brackets in the right order gives an empty
// string.
std::string TRTTIClass::ExtractElementName() {
  const std::string& name = GetName();
  std::size_t open = name.find('(');
  std::size_t close = name.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return name.substr(open + 1, close - open - 1);
}

// "List(Item)" gives "List". Without a bracket, find returns npos and substr keeps the whole name.
std::string TRTTIClass::ExtractBaseName() {
  const std::string& name = GetName();
  return name.substr(0, name.find('('));
}

std::string TRTTIClass::DerivedNamespaceURI() {
  std::string uri;
  // The nearest class with a non-empty URI decides; if none has one, the result stays empty.
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    uri = cls->GetXMLNamespaceURI();
    return !uri.empty();
  });
  return uri;
}

// ----------------------------------------------------------------------------------------------
// Properties

void TRTTIClass::BuildPropertyList(const TRef<IRTTIElementList>& propList) {
  // The chain is gathered first because WalkChain goes from the class upwards, while the list has
  // to be filled from the root down.
  std::vector<TRef<IRTTIClass>> chain;
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    chain.push_back(cls);
    return false;
  });
  // Root first: a redefined property takes the place of the inherited one.
  for (auto cls = chain.rbegin(); cls != chain.rend(); ++cls) {
    TRef<IRTTIElementList> members = (*cls)->GetMembers();
    int count = members->GetCount();
    for (int index = 0; index < count; ++index) {
      TRef<IRTTIProperty> property = Supports<IRTTIProperty>(members->GetItems(index));
      if (!property) continue;
      // With A holding x and y, and B redefining x and adding z, B's list is B's x, y, z at 0, 1,
      // 2. Inherited names thus keep their ancestor's positions, so the index stored in a shared
      // property object suits both classes, and new properties follow the inherited ones.
      // CloneClassInstanceImpl depends on this.
      int position = propList->IndexOf(property->GetName());
      if (position < 0) {
        property->SetPropertyIndex(propList->GetCount());
        propList->Add(property);
      } else {
        property->SetPropertyIndex(position);
        propList->SetItems(position, property);
      }
    }
  }
}

// The same list object is refilled, so those who hold it see the result. Names already present are
// replaced at their position and not added twice.
void TRTTIClass::RebuildPropertyList() {
  if (!FPropertyList) FPropertyList = MakeRef<TRTTIElementList>();
  BuildPropertyList(TRef<IRTTIElementList>(FPropertyList));
}

TRef<IRTTIElementList> TRTTIClass::PropertyList() {
  if (!FPropertyList) {
    // The list is kept only once it is complete. If a looping chain raises during the build, the
    // field stays null and the next call starts again.
    auto list = MakeRef<TRTTIElementList>();
    BuildPropertyList(TRef<IRTTIElementList>(list));
    FPropertyList = list;
  }
  return TRef<IRTTIElementList>(FPropertyList);
}

// The index counts inherited properties first. Out of range gives null, not an exception.
TRef<IRTTIProperty> TRTTIClass::GetProperties(int index) {
  TRef<IRTTIElementList> list = PropertyList();
  if (index < 0 || index >= list->GetCount()) return nullptr;
  return Supports<IRTTIProperty>(list->GetItems(index));
}

int TRTTIClass::GetPropertyCount() { return PropertyList()->GetCount(); }

TRef<IRTTIProperty> TRTTIClass::GetPropertyByName(const std::string& name) {
  return Supports<IRTTIProperty>(PropertyList()->GetItemByName(name));
}

// Asked on every read of a tuple's part: the own property is told without a reference taken.
int TRTTIClass::PlaceOfPart(IRTTIProperty& prop, int index) {
  // Called only to fill FPropertyList, which is dereferenced next.
  if (!FPropertyList) PropertyList();
  TRTTIElementList& list = *FPropertyList;
  const IRTTIElement* asked = &prop;
  // `index` is the caller's guess, confirmed by comparing pointers. A wrong guess, or a property
  // of the same name from another class, falls through to the look-up by name; -1 means this class
  // has no such property.
  if (index >= 0 && index < list.GetCount() && list.ItemAt(index) == asked) return index;
  auto named = Supports<IRTTIProperty>(list.GetItemByName(prop.GetName()));
  return named ? named->GetPropertyIndex() : -1;
}

bool TRTTIClass::AddMember(const TRef<IRTTIElement>& member) {
  bool added = TRTTIScope::AddMember(member);
  // A new property makes the cached list stale, so it is dropped and PropertyList builds another
  // on the next request. Members of other sorts leave it alone.
  if (Supports<IRTTIProperty>(member)) FPropertyList = nullptr;
  return added;
}

// ----------------------------------------------------------------------------------------------
// Conformance and reachability

bool TRTTIClass::IsClass(const TRef<IRTTIClass>& candidate) {
  // The tests run from identity and ancestry to structure. The first that holds answers true, and
  // one that fails falls through to the next.
  if (!candidate) return false;
  IRTTIClass* self = this;
  if (candidate.get() == self) return true;
  if (HasAncestor(candidate) || IsGeneric()) return true;
  // This test runs the other way: a class accepts its direct subclass if that has enum values or
  // is a constraint. With Colour an enumeration extending String, String passes for Colour, but a
  // class two levels below String is not accepted by this rule.
  TRef<IRTTIElementList> enums = candidate->GetEnums();
  if (((enums && enums->GetCount() > 0) || candidate->IsConstraint()) &&
      candidate->GetAncestor().get() == self) {
    return true;
  }
  // Collections of the same kind compare their elements: a list of Dog passes for a list of Animal
  // when Dog extends Animal. An untyped element on this side passes for anything, and tuple or
  // lambda elements are compared by structure.
  if (IsCollection() && candidate->IsCollection() && GetClassKind() == candidate->GetClassKind()) {
    TRef<IRTTIClass> mine = GetElementType();
    TRef<IRTTIClass> theirs = candidate->GetElementType();
    if (IsUntypedClass(mine)) return true;
    if (mine && theirs) {
      if (mine->HasAncestor(theirs)) return true;
      if ((mine->GetIsTuple() || mine->IsLambda()) && mine->IsClass(theirs)) return true;
    }
  }
  if (FIsTuple) {
    // Against another tuple the property counts must be equal. Against an ordinary class, extra
    // properties on its side are allowed: a tuple of a and b can pass for a class with a, b and c.
    bool conforms = candidate->GetIsTuple() ? GetPropertyCount() == candidate->GetPropertyCount()
                                            : candidate->GetPropertyCount() > 0;
    TRef<IRTTIElementList> members = GetMembers();
    int count = members->GetCount();
    for (int index = 0; index < count; ++index) {
      TRef<IRTTIProperty> property = Supports<IRTTIProperty>(members->GetItems(index));
      if (!property) continue;
      TRef<IRTTIProperty> found =
          Supports<IRTTIProperty>(candidate->Lookup(property->GetName(), InterfaceIdOf<IRTTIProperty>()));
      TRef<IRTTIClass> type = property->GetPropertyType();
      // `conforms` is carried through each round, so one missing name or unsuitable type settles
      // the answer for the whole tuple.
      conforms = found && conforms && type && type->IsClass(found->GetPropertyType());
    }
    if (conforms) return true;
  }
  if (IsLambda() && candidate->IsLambda() && FLambdaDef &&
      FLambdaDef->SameSignature(candidate->GetLambdaDef())) {
    return true;
  }
  return false;
}

// Asks whether `aClass` can be reached from this class through element types and members.
// `closure` collects the classes already asked, which ends the recursion when classes refer to
// each other. False for a visited class means only that nothing new lies there, so each separate
// question needs a fresh closure or null.
bool TRTTIClass::Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) {
  TRef<IRTTIElementList> visited = closure ? closure : NewElementList();
  TRef<IRTTIElement> self(static_cast<IRTTIClass*>(this));
  if (visited->Exists(self)) return false;
  visited->Add(self);
  if (Compatible(aClass)) return true;
  // A collection is followed through its element type alone; its members are not searched.
  if (IsCollection()) {
    TRef<IRTTIClass> element = GetElementType();
    return element && element->Derives(aClass, visited);
  }
  return WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    TRef<IRTTIElementList> members = cls->GetMembers();
    int count = members->GetCount();
    for (int index = 0; index < count; ++index) {
      TRef<IRTTIElement> member = members->GetItems(index);
      if (member && member->Derives(aClass, visited)) return true;
    }
    return false;
  });
}

// ----------------------------------------------------------------------------------------------
// Look-up up the chain

TRef<IRTTIElement> TRTTIClass::Lookup(const std::string& name, const TInterfaceID& intf) {
  TRef<IRTTIElement> found;
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    // The class itself is searched with TRTTIScope's own Find, ancestors through their interface.
    // The nearest match ends the walk, so an own element hides an inherited one of that name.
    found = cls.get() == static_cast<IRTTIClass*>(this) ? TRTTIScope::Find(name, intf)
                                                        : cls->Find(name, intf);
    return found != nullptr;
  });
  return found;
}

TRef<IRTTIElementList> TRTTIClass::LookupAll(const std::string& name, const TInterfaceID& intf) {
  auto all = MakeRef<TRTTIElementList>();
  // Unlike Lookup, the walk never stops early: matches are gathered from the class first, then
  // from each ancestor in turn.
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    all->Include(cls.get() == static_cast<IRTTIClass*>(this) ? TRTTIScope::FindAll(name, intf)
                                                             : cls->FindAll(name, intf));
    return false;
  });
  return all;
}

TRef<IRTTIScope> TRTTIClass::FindContainer(const TRef<IRTTIElement>& element) {
  TRef<IRTTIScope> found;
  WalkChain(this, [&](const TRef<IRTTIClass>& cls) {
    // The qualified calls search one level without virtual dispatch. FindContainer itself walks
    // the chain, so a virtual call on this class would recurse without end, and one on another
    // TRTTIClass would repeat the walk from there.
    if (cls.get() == static_cast<IRTTIClass*>(this)) {
      found = TRTTIScope::FindContainer(element);
    } else if (auto* other = dynamic_cast<TRTTIClass*>(cls.get())) {
      found = other->TRTTIScope::FindContainer(element);
    } else {
      found = cls->FindContainer(element);
    }
    return found != nullptr;
  });
  return found;
}

// ----------------------------------------------------------------------------------------------
// Instances

const TInterfaceID* TRTTIClass::GetInstanceIntf() {
  // The answer can change over time: the constructor sets the IRTTIClassInstance id, and
  // CloneClassInstanceImpl replaces it with the ancestor's.
  if (FInstanceIntf) return FInstanceIntf;
  return FAncestor ? FAncestor->GetInstanceIntf() : nullptr;
}

// An implementation already set is used as it is; otherwise one is cloned from the ancestor on
// first request. With neither, the result is null.
const TRTTIInstanceFactory* TRTTIClass::GetInstanceImpl() {
  if (!FInstanceImpl && FAncestor) CloneClassInstanceImpl();
  return FInstanceImpl;
}

void TRTTIClass::CloneClassInstanceImpl() {
  QDLogger().SendFmtMsg("CloneClassInstanceImpl %s", {GetName()});
  // This call may clone the ancestor's implementation first, so a run of model classes is built
  // from the native one downwards. An ancestor without any raises before this class is changed.
  const TRTTIInstanceFactory* ancestorImpl = FAncestor->GetInstanceImpl();
  if (!ancestorImpl) {
    throw EAssertionFailed("Ancestor class implementation not defined for " + GetName() +
                           " extends " + FAncestor->GetName() +
                           ". probably badly configured ebStandardModel defines.");
  }
  // Only properties beyond the inherited count get new fields. With 3 inherited and 5 in all, the
  // clone has 2 new fields, and properties 3 and 4 get offsets 0 and 1 from NewFieldBase. A
  // redefined property keeps its inherited position and so gets no new field.
  int inherited = FAncestor->GetPropertyCount();
  int count = GetPropertyCount();
  auto cloner = std::make_unique<TNativeClassCloner>(ancestorImpl, 0, std::max(count - inherited, 0),
                                                     this, "TRTTIClone_" + GetName());
  for (int index = inherited; index < count; ++index) {
    if (TRef<IRTTIProperty> property = GetProperties(index)) {
      property->SetPropertyAddress(cloner->NewFieldBase() + index - inherited);
    }
  }
  // FCloneClass owns the cloner and FInstanceImpl only points to it, so the two must be replaced
  // together.
  FCloneClass = std::move(cloner);
  FInstanceImpl = FCloneClass.get();
  FInstanceIntf = FAncestor->GetInstanceIntf();
}

// Null when neither the class nor an ancestor supplies an implementation. The first call may build
// the clone, and so may raise.
TRef<IRTTIClassInstance> TRTTIClass::CreateInstance() {
  const TRTTIInstanceFactory* impl = GetInstanceImpl();
  return impl ? impl->CreateFromClass(TRef<IRTTIClass>(this)) : nullptr;
}

TRef<IRTTIClassInstance> TRTTIClass::CreateNullInstance() {
  const TRTTIInstanceFactory* impl = GetInstanceImpl();
  return impl ? impl->CreateFromClassNull(TRef<IRTTIClass>(this)) : nullptr;
}

TRef<IRTTIClassInstance> TRTTIClass::CreateInstanceFromString(const std::string& value) {
  TRef<IRTTIClassInstance> instance = CreateInstance();
  if (instance) instance->SetasString(value);
  return instance;
}

void TRTTIClass::ClearInstanceFields(const TRef<IRTTIClassInstance>& instance) {
  // Only a class with its own clone has added fields to clear; for others this does nothing.
  if (FCloneClass) FCloneClass->ClearFields(instance.get());
}

const TNativeSlotTable* TRTTIClass::GetLazyLoaderVTable() {
  if (FLazyLoadVTable) return FLazyLoadVTable.get();
  // A null answer is not remembered, so a class that gains its native type or properties later can
  // still get a table.
  if (!FNativeType || GetPropertyCount() == 0) return nullptr;
  QDLogger().SendFmtMsg("GetLazyLoaderVTable %s", {GetName()});
  const TRTTIInstanceFactory* impl = GetInstanceImpl();
  // The table comes from FNativeType, so it is offered only if the implementation's type inherits
  // from that.
  if (!impl || !impl->Description() || !impl->Description()->InheritsFrom(*FNativeType)) {
    return nullptr;
  }
  // The slots are patched in a copy, which leaves the native type's own table as it was.
  FLazyLoadVTable = CopyInterfaceTable(FNativeType->Slots());
  int count = GetPropertyCount();
  for (int index = 0; index < count; ++index) {
    TRef<IRTTIProperty> property = GetProperties(index);
    int slot = property ? property->GetGetterVMTIndex() : 0;
    // Properties without a getter slot inside the table keep their ordinary access.
    if (slot <= 0 || slot >= FLazyLoadVTable->Count()) continue;
    // The thunk is chosen by the property's position in the list, which ties the table to the
    // order that BuildPropertyList produces.
    TNativeInvoke thunk = GetPropertyGetterThunk(index);
    if (!thunk) {
      throw EebRTTIException(
          "Unable to create property thunk for class %s.%s index %d - increase list size",
          {GetName(), property->GetName(), index});
    }
    // The existing entry is read, altered and written back, so everything but its Invoke and
    // Result is kept.
    TNativeSlot entry = FLazyLoadVTable->GetMethod(slot);
    entry.Invoke = thunk;
    entry.Result = TNativeSlotType{TNativeKind::Interface, nullptr, "Interface"};
    FLazyLoadVTable->SetMethod(slot, entry);
  }
  return FLazyLoadVTable.get();
}

// ----------------------------------------------------------------------------------------------
// Walking, resolving, lifecycle

void TRTTIClass::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIScope::Resolve(scope);
  if (scope && FAncestor && !FAncestor->GetResolved()) {
    auto found = Supports<IRTTIClass>(scope->Lookup(FAncestor->GetName(), InterfaceIdOf<IRTTIClass>()));
    if (found && found != FAncestor) SetAncestor(found);
  }
  if (FAncestor) {
    // Covers an ancestor that got its kind after it was attached, when SetAncestor had none to
    // copy.
    if (FClassKind == rtti_undefined) FClassKind = FAncestor->GetClassKind();
    FAncestor->AddDescendant(TRef<IRTTIClass>(this));
  }
  ResolveClass(scope, FElementType);
  ResolvePart(FLambdaDef, scope);
}

// `closure` is both the result and the guard against revisiting: a class is added before its
// element type and ancestor are followed, so mutual references end. A null closure collects
// nothing.
void TRTTIClass::WalkRefs(const TRef<IRTTIElementList>& closure) {
  TRef<IRTTIElement> self(static_cast<IRTTIClass*>(this));
  if (!closure || closure->Exists(self)) return;
  closure->Add(self);
  if (FElementType) FElementType->WalkRefs(closure);
  if (FAncestor) FAncestor->WalkRefs(closure);
}

void TRTTIClass::WalkClasses(const TRef<IRTTIElementList>& closure) { WalkRefs(closure); }

void TRTTIClass::SerializeParts(const TRef<IRTTISerializer>& serializer) {
  TRTTIScope::SerializeParts(serializer);
  // Related classes are passed as references, not as content. A null ancestor or element type
  // still makes a call, while an absent list makes none.
  auto reference = [&](IInterface* item) { serializer->SerializeReference(TRef<IInterface>(item)); };
  reference(FAncestor.get());
  reference(FElementType.get());
  for (const TRef<IRTTIElementList>& list : {FDescendants, FEnums}) {
    if (!list) continue;
    for (int index = 0; index < list->GetCount(); ++index) reference(list->GetItems(index).get());
  }
}

void TRTTIClass::Clear() {
  TRef<IRTTIClass> self(static_cast<IRTTIClass*>(this));
  if (FAncestor) {
    // FAncestor is still needed here, so the lists are cleaned before the fields are reset.
    // AddDescendant entered the descendants in the ancestors' lists as well, and they are taken
    // out because the link through this class is about to go.
    FAncestor->RemoveDescendant(self);
    if (FDescendants) {
      for (int index = FDescendants->GetCount() - 1; index >= 0; --index) {
        if (auto descendant = Supports<IRTTIClass>(FDescendants->GetItems(index))) {
          FAncestor->RemoveDescendant(descendant);
        }
      }
    }
  }
  FDescendants = nullptr;
  FEnums = nullptr;
  FAncestor = nullptr;
  FElementType = nullptr;
  TRTTIScope::Clear();
}

void TRTTIClass::PrepareForMultiThreading() {
  QDLogger().SendFmtMsg("PrepareForMultiThreading %s", {GetName()});
  TRTTIScope::PrepareForMultiThreading();
  // The lazily made parts are built now, so that later readers find them ready. The property list
  // comes first because the clone and the getter table are both laid out from it.
  RebuildPropertyList();
  GetInstanceImpl();
  GetLazyLoaderVTable();
}

namespace {

// A tuple class, or a collection class that holds tuples at some depth.
bool HoldsTuples(const TRef<IRTTIClass>& type) {
  TRef<IRTTIClass> held = type;
  // The type itself and up to kTupleConformanceDepth levels of elements are tested. The bound also
  // ends the loop for a collection that contains itself.
  for (int depth = 0; held && depth <= kTupleConformanceDepth; ++depth) {
    if (held->GetIsTuple()) return true;
    held = held->IsCollection() ? held->GetElementType() : nullptr;
  }
  return false;
}

// ConformsTo, the parts of tuples and the elements of collections of them asked of at most
// `depth` levels further in.
bool ConformsWithin(const TRef<IRTTIClass>& type, const TRef<IRTTIClass>& target, int depth) {
  // Both classes must be non-null. Identity, ancestry and generic types are settled before the
  // depth is looked at, so at depth 0 these tests still count and only the structural ones are cut
  // off.
  if (type == target || type->HasAncestor(target) || type->IsGeneric()) return true;
  if (depth <= 0) return false;
  if (type->IsCollection() && target->IsCollection()) {
    TRef<IRTTIClass> element = type->GetElementType();
    TRef<IRTTIClass> asked = target->GetElementType();
    // Elements are compared only when the target holds tuples. A list of Dog therefore does not
    // pass for a list of Animal by this rule, though IsClass accepts it.
    return type->GetClassKind() == target->GetClassKind() && element && asked && HoldsTuples(asked) &&
           ConformsWithin(element, asked, depth - 1);
  }
  return TuplePartsByName(type, target, [depth](const TRef<IRTTIProperty>& part, const TRef<IRTTIProperty>& asked) {
    TRef<IRTTIClass> partType = part->GetPropertyType();
    TRef<IRTTIClass> askedType = asked->GetPropertyType();
    return partType && askedType && ConformsWithin(partType, askedType, depth - 1);
  });
}

}  // namespace

// Told by name, not by identity, so any class object with that name counts; null does not.
bool IsUntypedClass(const TRef<IRTTIClass>& type) {
  return type && type->GetName() == kUntypedClassName;
}

bool ConformsTo(const TRef<IRTTIClass>& type, const TRef<IRTTIClass>& target) {
  return ConformsWithin(type, target, kTupleConformanceDepth);
}

// Stricter than ConformsTo: null is answered with false, and a generic type does not pass on that
// ground alone. Structure is compared only if both sides hold tuples.
bool InstanceConformsTo(const TRef<IRTTIClass>& type, const TRef<IRTTIClass>& target) {
  if (!type || !target) return false;
  if (type == target || type->HasAncestor(target)) return true;
  return HoldsTuples(target) && HoldsTuples(type) && ConformsWithin(type, target, kTupleConformanceDepth);
}

// Parts are paired by name, so (a, b) matches (b, a). `each` is called until it first answers
// false, and two tuples without parts match without a call.
bool TuplePartsByName(const TRef<IRTTIClass>& one, const TRef<IRTTIClass>& other,
                      const std::function<bool(const TRef<IRTTIProperty>&, const TRef<IRTTIProperty>&)>& each) {
  if (!one || !other || !one->GetIsTuple() || !other->GetIsTuple()) return false;
  const int count = one->GetPropertyCount();
  if (count != other->GetPropertyCount()) return false;
  for (int i = 0; i < count; ++i) {
    TRef<IRTTIProperty> mine = one->GetProperties(i);
    TRef<IRTTIProperty> theirs = mine ? other->GetPropertyByName(mine->GetName()) : nullptr;
    if (!theirs || !each(mine, theirs)) return false;
  }
  return true;
}

namespace {

std::string NameInFull(const TRef<IRTTIClass>& type, int depth) {
  if (!type) return std::string();
  const std::string& name = type->GetName();
  // The depth bound ends the expansion of types that contain themselves; past it the plain name is
  // used.
  if (depth <= 0) return name;
  // A tuple with parts a and b reads "Tuple(a : Integer, b : String)".
  if (type->GetIsTuple() && name == "Tuple" && type->GetPropertyCount() > 0) {
    std::string text = name + "(";
    for (int i = 0; i < type->GetPropertyCount(); ++i) {
      TRef<IRTTIProperty> part = type->GetProperties(i);
      if (!part) continue;
      if (i > 0) text += ", ";
      text += part->GetName() + " : " + NameInFull(part->GetPropertyType(), depth - 1);
    }
    return text + ")";
  }
  TRef<IRTTIClass> element = type->IsCollection() ? type->GetElementType() : nullptr;
  if (!element) return name;
  const std::string elementName = "(" + element->GetName() + ")";
  const std::string inFull = "(" + NameInFull(element, depth - 1) + ")";
  // "List(Tuple)" becomes "List(Tuple(a : Integer))" by replacing the bracketed ending. The name
  // is returned unchanged if the element has no longer form or the name does not end in it; the
  // size test comes first to keep the unsigned subtraction from wrapping.
  if (inFull == elementName || name.size() < elementName.size() ||
      name.compare(name.size() - elementName.size(), elementName.size(), elementName) != 0)
    return name;
  return name.substr(0, name.size() - elementName.size()) + inFull;
}

}  // namespace

std::string ClassNameInFull(const TRef<IRTTIClass>& type) { return NameInFull(type, kTupleConformanceDepth); }

TRef<IRTTIClass> WidenedElementClass(const TRef<IRTTIClass>& soFar, const TRef<IRTTIClass>& value,
                                     const TRef<IRTTIClass>& any) {
  TRef<IRTTIClass> type = soFar;
  if (!type || !value) return type;
  // The type climbs until it accepts the value: from Dog, a Cat leads to their common ancestor
  // Animal. The climb stops below `any` or at a root, so the class returned may be one the value
  // does not conform to.
  while (!ConformsTo(value, type)) {
    TRef<IRTTIClass> ancestor = type->GetAncestor();
    if (!ancestor || ancestor == any) break;
    type = ancestor;
  }
  return type;
}

}  // namespace halyard
