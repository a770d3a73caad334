// The in-memory instance base, tuples, class descendants, the null value, type values and string
// descendants.
#include "ocl/ebOCLTuple.h"

#include <algorithm>
#include <cmath>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {

namespace {

constexpr const char* kListIndex = "List index out of bounds (%d)";
constexpr const char* kListCount = "List count out of bounds (%d)";
constexpr const char* kTupleName = "Tuple";

// An object that does not offer IOCLAny comes out as null, so TOCLTuple::SetProperty empties the
// place instead of failing.
TRef<IOCLAny> AsValue(const TRef<IInterface>& value) {
  return TRef<IOCLAny>(InterfaceCast<IOCLAny>(value.get()));
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// The item list

void TOCLItemPlace::Set(const TRef<IOCLAny>& value) {
  const auto bits = reinterpret_cast<std::uintptr_t>(value.get());
  // Not on the 64-bit systems this runs on, whose values lie below 2^48; a value stored here
  // would otherwise be read as a number.
  if (IsKept(bits)) throw EListError("A value's address lies beyond 48 bits");
  // The place counts a reference of its own here. The plain exchange then puts the new word in
  // before the old value's reference goes; unlike MadeValue it is not atomic, so a store must not
  // run beside a read of the same place.
  if (value) value->_AddRef();
  Release(std::exchange(FBits, bits));
}

void TOCLItemPlace::SetNumber(double number) {
  // The offset leaves room for finite numbers alone: a NaN whose top bits are 0xFFF8 would become
  // 0xFFFA, the tag of a two-byte text.
  if (!std::isfinite(number)) {
    Set(TRef<IOCLAny>(OCLNewReal(number)));
    return;
  }
  // 50.0 is 0x4049000000000000 and is kept as 0x404B000000000000. Zero becomes 0x0002000000000000,
  // so a kept 0.0 differs from the all-zero word of an empty place.
  Release(std::exchange(FBits, std::bit_cast<std::uintptr_t>(number) + kNumberOffset));
}

void TOCLItemPlace::SetText(std::string_view text) {
  if (text.size() > kTextHeld) {
    Set(TRef<IOCLAny>(static_cast<IOCLString*>(TOCLString::CreateValued(std::string(text)).get())));
    return;
  }
  // The bytes in the word's low six, first byte lowest.
  std::uintptr_t bits = (kTextTag + text.size()) << 48;
  // "mg" becomes 0xFFFA00000000676D: tag 0xFFF8 plus length 2, then 'm' (0x6D) lowest and 'g'
  // (0x67) above it. An empty text is the tag alone, which is not null. The cast to unsigned char
  // keeps a byte above 0x7F from spreading its sign into the tag.
  for (std::size_t k = 0; k < text.size(); ++k)
    bits |= std::uintptr_t{static_cast<unsigned char>(text[k])} << (8 * k);
  Release(std::exchange(FBits, bits));
}

void TOCLItemPlace::TextOf(std::uintptr_t bits, std::string& text) {
  // Tag 0xFFFA gives length 2. The length never passes six, because SetText makes a String for
  // longer texts, so the two tag bytes are not read as text.
  const std::size_t size = (bits >> 48) - kTextTag;
  if constexpr (std::endian::native == std::endian::little) {
    // The word's bytes in memory are its low bytes first.
    text.assign(reinterpret_cast<const char*>(&bits), size);
  } else {
    text.resize(size);
    for (std::size_t k = 0; k < size; ++k) text[k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
}

// The value is built first and then offered to the place. Its reference, detached by release(),
// passes to the place if the exchange succeeds, so the caller gets a borrowed pointer either way.
IOCLAny* TOCLItemPlace::MadeValue(std::uintptr_t bits) const {
  std::atomic_ref<std::uintptr_t> place(FBits);
  IOCLAny* made = nullptr;
  if (IsText(bits)) {
    std::string text;
    TextOf(bits, text);
    made = TRef<IOCLAny>(static_cast<IOCLString*>(TOCLString::CreateValued(text).get())).release();
  } else {
    made = TRef<IOCLAny>(OCLNewReal(std::bit_cast<double>(bits - kNumberOffset))).release();
  }
  const auto madeBits = reinterpret_cast<std::uintptr_t>(made);
  // The exchange succeeds while the place still holds the kept word. Its release order lets a
  // thread that loads the pointer with acquire see the finished object. It must be the strong
  // form: a spurious failure would leave the kept word in `bits`, which is returned below as a
  // pointer.
  if (place.compare_exchange_strong(bits, madeBits, std::memory_order_acq_rel,
                                    std::memory_order_acquire))
    return made;
  // Another read made its value first: that one is the value (`bits` now holds it).
  made->_Release();
  return reinterpret_cast<IOCLAny*>(bits);
}

// `capacity` must be at least the present Capacity(), since every old place is moved, those above
// the count included.
void TOCLGrowableInterfaceList::GrowTo(int capacity) {
  std::vector<TOCLItemPlace> grown(static_cast<std::size_t>(capacity));
  TOCLItemPlace* places = Places();
  // The move swaps words with a fresh null place, so no reference count changes and the old places
  // are left empty.
  for (int i = 0; i < Capacity(); ++i) grown[static_cast<std::size_t>(i)] = std::move(places[i]);
  // Swapped in last: until here Capacity() and `places` describe the old storage.
  FGrown.swap(grown);
}

void TOCLGrowableInterfaceList::RaiseIndex(int index) { throw EListError(Format(kListIndex, {index})); }

int TOCLGrowableInterfaceList::Add(const TRef<IOCLAny>& value) {
  if (FCount >= Capacity()) {
    // From the six places held in the list the capacity goes to 16, then 24, then 36. Places() is
    // asked after this, as growing changes the storage it points to.
    GrowTo(FGrown.empty() ? std::max(16, kPlacesHeld + 1) : Capacity() + Capacity() / 2);
  }
  // Set also releases a reference that an earlier, lower SetCount may have left in this place.
  Places()[FCount].Set(value);
  return FCount++;
}

void TOCLGrowableInterfaceList::SetCount(int value) {
  if (value < 0 || value > kOCLMaxCollectionIndex + 1) throw EListError(Format(kListCount, {value}));
  // Places above the old count hold no stale references once they come into use.
  for (int i = FCount; i < value && i < Capacity(); ++i) Places()[i].Set(nullptr);
  FCount = value;
  if (Capacity() < FCount) {
    // From the six held places a count of 7 gives 9 places (6 + 3), while a count of 20 gives 20.
    GrowTo(std::max(FCount, Capacity() + Capacity() / 2));
  }
}

void TOCLGrowableInterfaceList::Clear() {
  FCount = 0;
  // Every held place is emptied, not just those below the count, because lowering the count leaves
  // references above it.
  for (TOCLItemPlace& place : FHeld) place.Set(nullptr);
  // Swapping with an empty vector frees the storage and puts the list back on its own held places.
  std::vector<TOCLItemPlace>().swap(FGrown);
}

void TOCLGrowableInterfaceList::SetItems(int index, const TRef<IOCLAny>& value) {
  CheckIndex(index);
  Places()[index].Set(value);
}

void TOCLGrowableInterfaceList::SetNumber(int index, double number) {
  CheckIndex(index);
  Places()[index].SetNumber(number);
}

void TOCLGrowableInterfaceList::SetText(int index, std::string_view text) {
  CheckIndex(index);
  Places()[index].SetText(text);
}

void TOCLGrowableInterfaceList::Delete(int index) {
  CheckIndex(index);
  TOCLItemPlace* places = Places();
  // Each move swaps, so the deleted value travels to the end: deleting 0 from a, b, c gives b, a,
  // c and then b, c, a.
  for (int i = index; i + 1 < FCount; ++i) places[i] = std::move(places[i + 1]);
  --FCount;
  // The deleted value has arrived here and is released now.
  places[FCount].Set(nullptr);
}

// ----------------------------------------------------------------------------------------------
// In-memory instances

TOCLMemInstance::TOCLMemInstance(const TRef<IRTTIClass>& instanceType, bool inMemory)
    : FInstanceType(instanceType) {
  SetinMemory(inMemory);
}

TOCLMemInstance::~TOCLMemInstance() = default;

void TOCLMemInstance::SetinMemory(bool value) {
  // Leaving memory drops the held items; setting the flag again starts from an empty list.
  if (!value && FinMemory) FItems.Clear();
  FinMemory = value;
}

void TOCLMemInstance::SetInstanceType(const TRef<IRTTIClass>& value) { FInstanceType = value; }

void TOCLMemInstance::SetLazyLoader(const TRef<IRTTILazyLoader>& value) {
  // Puts the instance in memory first, so that it can hold items behind the loader's elements.
  // Items already held are kept.
  SetinMemory(true);
  AttachLoader(value, false);
}

TRef<IRTTIClass> TOCLMemInstance::LoaderElementType() {
  TRef<IRTTIClass> type = GetInstanceType();
  return type ? type->GetElementType() : nullptr;
}

int TOCLMemInstance::LoaderCount() {
  TRef<IRTTILazyLoader> loader = GetLazyLoader();
  return loader ? loader->GetElementCount() : 0;
}

int TOCLMemInstance::GetCount() {
  // With 100 loader elements and 3 held items the count is 103, or 100 while not in memory.
  int loaded = LoaderCount();
  return FinMemory ? FItems.Count() + loaded : loaded;
}

TRef<IOCLAny> TOCLMemInstance::GetItems(int index) {
  TRef<IRTTILazyLoader> loader = GetLazyLoader();
  // The count is taken once, so that the range test and the shift below agree.
  int loaded = loader ? loader->GetElementCount() : 0;
  if (loader && index >= 0 && index < loaded) {
    // The element is asked of the loader on each read and is not stored in the item list.
    TRef<IRTTIClassInstance> element = loader->LoadElement(index, LoaderElementType());
    return TRef<IOCLAny>(InterfaceCast<IOCLAny>(element.get()));
  }
  if (!FinMemory) return nullptr;
  // With 100 loader elements, index 100 is held item 0 and index 103 raises EListError if 3 are
  // held. While not in memory, such an index gives null instead.
  return FItems.GetItems(index - loaded);
}

// `value` counts held items, without a loader's elements; the call does nothing while not in
// memory.
void TOCLMemInstance::SetCount(int value) {
  if (FinMemory) FItems.SetCount(value);
}

void TOCLMemInstance::SetItems(int index, const TRef<IOCLAny>& value) {
  if (FinMemory) FItems.SetItems(index, value);
}

// ----------------------------------------------------------------------------------------------
// Tuples

const TOCLFactory& TOCLTuple::Factory() { return OCLFactoryOf<TOCLTuple>("TOCLTuple", &IOCLTupleDesc); }

TOCLTuple::TOCLTuple(const TRef<IRTTIClass>& instanceType, bool inMemory)
    : TOCLMemInstance(instanceType, inMemory) {
  // The base constructor sets the class field directly, without this class's SetInstanceType, so
  // the items are grown here.
  GrowToClass();
}

// Items are added but never removed: a class with fewer properties leaves the extra items in
// place.
void TOCLTuple::GrowToClass() {
  if (!inMemory() || !FInstanceType) return;
  int properties = FInstanceType->GetPropertyCount();
  if (Items()->Count() < properties) Items()->SetCount(properties);
}

void TOCLTuple::SetInstanceType(const TRef<IRTTIClass>& value) {
  // Values already held stay at their indexes and are not matched to the new class's properties.
  FInstanceType = value;
  GrowToClass();
}

// Each call makes a separate class, so a name added to one anonymous tuple does not appear in
// another. The instance implementation set here is what CreateInstance uses in AnonymousTuple.
TRef<IRTTIClass> TOCLTuple::AnonymousTupleClass() {
  auto made = MakeRef<TRTTIClass>(kTupleName, OCLSystemClass(&TOCLSystemClasses::Tuple));
  TRef<IRTTIClass> aClass(static_cast<IRTTIClass*>(made.get()));
  aClass->SetIsTuple(true);
  aClass->SetResolved(true);
  aClass->SetInstanceImpl(&Factory());
  return aClass;
}

TRef<IOCLTuple> TOCLTuple::AnonymousTuple() {
  TRef<IRTTIClassInstance> made = AnonymousTupleClass()->CreateInstance();
  return TRef<IOCLTuple>(InterfaceCast<IOCLTuple>(made.get()));
}

TRef<IRTTIClass> TOCLTuple::DoGetInstanceType() {
  // A tuple without a class gets its own on the first request, so this call can change the tuple.
  // Code that reads FInstanceType directly, such as PlaceToRead, does not cause that.
  if (!FInstanceType) FInstanceType = AnonymousTupleClass();
  return FInstanceType;
}

int TOCLTuple::PlaceToRead(IRTTIProperty& prop, int index) {
  return FInstanceType ? FInstanceType->PlaceOfPart(prop, index) : index;
}

TRef<IInterface> TOCLTuple::GetProperty(const TRef<IRTTIProperty>& prop) {
  if (!prop) return nullptr;
  const int index = PlaceToRead(*prop, prop->GetPropertyIndex());
  // The class is shared and may have gained a property since this tuple last grew. If the class
  // has 4 properties and the tuple 3 items, reading index 3 gives null; a read does not grow the
  // tuple.
  if (index < 0 || index >= GetCount()) return nullptr;
  return TRef<IInterface>(GetItems(index).get());
}

int TOCLTuple::PlaceOfProperty(const TRef<IRTTIProperty>& prop) {
  TRef<IRTTIClass> type = GetInstanceType();
  // Catches up with properties added to the shared class through other tuples: with 3 items and 4
  // properties the count becomes 4, and index 3 can be stored.
  if (type && GetCount() < type->GetPropertyCount()) SetCount(type->GetPropertyCount());
  if (!prop) return -1;
  // The property's own index is taken as it stands, without the search by name a read makes, so
  // `prop` should belong to this tuple's class.
  const int index = prop->GetPropertyIndex();
  return index >= 0 && index < GetCount() ? index : -1;
}

void TOCLTuple::SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) {
  const int index = PlaceOfProperty(prop);
  if (index >= 0) SetItems(index, AsValue(value));
}

// Compares the exact type, since a dynamic_cast would also accept TOCLClassDescendant, whose
// SetProperty may pass the value to its parent instance. The memory test matters because Items()
// is null without it.
bool TOCLTuple::KeepsValuesInPlace() const {
  // A class below the tuple may keep its properties elsewhere: it stores the values themselves.
  return typeid(*this) == typeid(TOCLTuple) && inMemory();
}

void TOCLTuple::SetPropertyNumber(const TRef<IRTTIProperty>& prop, double value) {
  if (!KeepsValuesInPlace()) {
    // Goes through the virtual SetProperty, so a derived class decides where the Real is stored.
    SetProperty(prop, TRef<IInterface>(OCLNewReal(value).get()));
    return;
  }
  const int index = PlaceOfProperty(prop);
  if (index >= 0) Items()->SetNumber(index, value);
}

void TOCLTuple::SetPropertyText(const TRef<IRTTIProperty>& prop, std::string_view text) {
  if (!KeepsValuesInPlace()) {
    SetProperty(prop, TRef<IInterface>(static_cast<IOCLString*>(
                          TOCLString::CreateValued(std::string(text)).get())));
    return;
  }
  const int index = PlaceOfProperty(prop);
  if (index >= 0) Items()->SetText(index, text);
}

bool TOCLTuple::SetPropertyFromText(const TRef<IRTTIProperty>& prop, const TRef<IRTTIClass>& type,
                                    const std::string& text) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  if (!prop || !type || !registry) return false;
  // Classes are compared by identity, so a model class derived from String is refused and its
  // caller has to create the value itself.
  if (type.get() == registry->SystemClasses.String.get()) {
    SetPropertyText(prop, text);
    return true;
  }
  if (type.get() != registry->SystemClasses.Real.get() || !KeepsNumberText(text)) return false;
  double number = 0;
  // The result needs no test: KeepsNumberText has just read the same text successfully.
  OCLTryStringToReal(text, number);
  SetPropertyNumber(prop, number);
  return true;
}

// Works by a round trip: the text is read, written back and compared. "1e2" reads as 100, which is
// not written as "1e2", so it is refused.
bool TOCLTuple::KeepsNumberText(const std::string& text) {
  double number = 0;
  return !text.empty() && OCLTryStringToReal(text, number) && std::isfinite(number) &&
         OCLRealToString(number, -1) == text;
}

TRef<IRTTIProperty> TOCLTuple::PropertyNamed(const std::string& name,
                                             const TRef<IRTTIClass>& typeIfMade) {
  TRef<IRTTIClass> type = GetInstanceType();
  if (!type) return nullptr;
  TRef<IRTTIProperty> prop(InterfaceCast<IRTTIProperty>(
      type->Lookup(name, InterfaceIdOf<IRTTIProperty>()).get()));
  // For a property found here `typeIfMade` is ignored; the existing class of the property stands.
  if (prop) return prop;
  auto made = MakeRef<TRTTIProperty>(name, typeIfMade);
  // This changes the class for all its tuples. The others get an item for the new property at
  // their next store.
  type->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(made.get())));
  // The class numbers its properties when it rebuilds its list.
  type->GetPropertyCount();
  prop = type->GetPropertyByName(name);
  // A qualified name ("a::b") is kept by its last part: store under the property made.
  if (!prop) prop = type->GetPropertyByName(made->GetName());
  // May still be null if the class lists the property under neither name; SetProperty then stores
  // nothing.
  return prop;
}

void TOCLTuple::SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) {
  if (!GetInstanceType()) return;
  // The first value stored under a new name fixes the property's class, which is Any for a null
  // value. The property is added before SetProperty runs, which then grows the items to include
  // it.
  TRef<IRTTIProperty> prop = PropertyNamed(
      name, value ? value->GetInstanceType() : OCLSystemClass(&TOCLSystemClasses::Any));
  SetProperty(prop, TRef<IInterface>(value.get()));
}

std::string TOCLTuple::GetasString() {
  if (unDefined()) return "null: " + ClassName();
  return "<" + ClassName() + ">";
}

// ----------------------------------------------------------------------------------------------
// Class descendants

const TOCLFactory& TOCLClassDescendant::Factory() {
  return OCLFactoryOf<TOCLClassDescendant>("TOCLClassDescendant", &IOCLTupleDesc);
}

TOCLClassDescendant::TOCLClassDescendant(const TRef<IRTTIClass>& instanceType, bool inMemory)
    : TOCLTuple(nullptr, inMemory) {
  // The tuple's constructor is given no class, because it would grow the items without making the
  // parent instance; this call does both.
  SetInstanceType(instanceType);
}

void TOCLClassDescendant::SetInstanceType(const TRef<IRTTIClass>& value) {
  TOCLTuple::SetInstanceType(value);
  // Reset before the early returns below, so that a class without a usable ancestor leaves no old
  // parent behind. Values kept in a former parent are dropped with it.
  FParentInstance = nullptr;
  FPropertyIndexBase = 0;
  TRef<IRTTIClass> ancestor = value ? value->GetAncestor() : nullptr;
  if (!ancestor) return;
  TRef<IRTTIClassInstance> parent = ancestor->CreateInstance();
  if (!parent || !InterfaceCast<IOCLAny>(parent.get())) return;
  FParentInstance = parent;
  TRef<IRTTIClass> parentType = parent->GetInstanceType();
  // If the parent's class has 3 properties, indexes 0 to 2 go to the parent and those from 3 on to
  // the tuple's own items.
  FPropertyIndexBase = parentType ? parentType->GetPropertyCount() : 0;
}

TRef<IInterface> TOCLClassDescendant::GetProperty(const TRef<IRTTIProperty>& prop) {
  if (!prop) return nullptr;
  if (FParentInstance && prop->GetPropertyIndex() < FPropertyIndexBase) {
    // The parent may be a class descendant too, in which case it passes the read on to its own
    // parent in the same way.
    return FParentInstance->GetProperty(prop);
  }
  return TOCLTuple::GetProperty(prop);
}

void TOCLClassDescendant::SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) {
  TRef<IRTTIClass> type = GetInstanceType();
  // Grown even when the value goes to the parent, so the tuple's count covers the class's
  // properties in both cases.
  if (type && GetCount() < type->GetPropertyCount()) SetCount(type->GetPropertyCount());
  if (!prop) return;
  if (FParentInstance && prop->GetPropertyIndex() < FPropertyIndexBase) {
    FParentInstance->SetProperty(prop, value);
    return;
  }
  TOCLTuple::SetProperty(prop, value);
}

TRef<IInterface> QueryOCLDescendantInterface(const TRef<IInterface>& object, const TInterfaceID& guid) {
  if (!object) return nullptr;
  if (guid.Supports(object.get())) return object;
  auto* descendant = dynamic_cast<TOCLClassDescendant*>(object.get());
  if (!descendant || !descendant->ParentInstance()) return nullptr;
  // Climbs one parent at a time, so the nearest object with the interface answers. The result can
  // therefore be another object than the one passed in.
  return QueryOCLDescendantInterface(TRef<IInterface>(descendant->ParentInstance().get()), guid);
}

// ----------------------------------------------------------------------------------------------
// Null and type values

const TOCLFactory& TOCLNull::Factory() { return OCLFactoryOf<TOCLNull>("TOCLNull", &IOCLAnyDesc); }

TRef<IOCLBoolean> TOCLNull::oclIsDefined() { return TOCLBoolean::BooleanValue(false); }

const TOCLFactory& TOCLT::Factory() { return OCLFactoryOf<TOCLT>("TOCLT", &IOCLTDesc); }

TRef<TOCLT> TOCLT::CreateValued(const TRef<IRTTIClass>& value) {
  auto made = MakeRef<TOCLT>();
  made->FOCLClassType = value;
  return made;
}

// The class of the type value itself, not the class it stands for, which GetOCLClassType gives.
TRef<IRTTIClass> TOCLT::DoGetInstanceType() { return OCLSystemClass(&TOCLSystemClasses::T); }

std::string TOCLT::GetasString() {
  if (unDefined()) {
    return "null< " + ClassName() + ": " + ClassNameOf(typeid(*this)) + ">";
  }
  return FOCLClassType ? FOCLClassType->GetName() : std::string();
}

bool TOCLT::isEqual(const TRef<IOCLAny>& other) {
  if (!other) return false;
  if (other->GetasObject() == static_cast<TObject*>(this)) return true;
  auto* type = InterfaceCast<IOCLT>(other.get());
  auto* value = dynamic_cast<TOCLT*>(type);
  // Two type values made separately for one class are equal, as are two that stand for no class.
  // An object that is not a TOCLT is unequal even if it offers IOCLT.
  return value && value->FOCLClassType.get() == FOCLClassType.get();
}

// ----------------------------------------------------------------------------------------------
// Strings with properties

const TOCLFactory& TOCLStringDescendant::Factory() {
  return OCLFactoryOf<TOCLStringDescendant>("TOCLStringDescendant", &IOCLStringDesc);
}

void TOCLStringDescendant::SetInstanceType(const TRef<IRTTIClass>& value) {
  // Each call makes a new tuple, so properties stored under the former class are lost. Before the
  // first call there is no tuple: property reads give null and stores do nothing.
  Fdescendant = MakeRef<TOCLTuple>(value, true);
}

TRef<IRTTIClass> TOCLStringDescendant::DoGetInstanceType() {
  // Without a tuple the value reports the class of a plain String.
  return Fdescendant ? Fdescendant->GetInstanceType() : TOCLString::DoGetInstanceType();
}

TRef<IRTTIClassInstance> TOCLStringDescendant::GetPropertyByName(const std::string& name) {
  return Fdescendant ? Fdescendant->GetPropertyByName(name) : nullptr;
}

TRef<IRTTIClassInstance> TOCLStringDescendant::GetPropertyValue(int index) {
  return Fdescendant ? Fdescendant->GetPropertyValue(index) : nullptr;
}

void TOCLStringDescendant::SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) {
  // A name the class lacks becomes a new property of it, as in TOCLTuple::SetPropertyByName.
  if (Fdescendant) Fdescendant->SetPropertyByName(name, value);
}

void TOCLStringDescendant::SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) {
  if (Fdescendant) Fdescendant->SetPropertyValue(index, value);
}

}  // namespace halyard
