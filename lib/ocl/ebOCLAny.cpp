// TOCLAny: the base of every value.
#include "ocl/ebOCLAny.h"

#include <array>
#include <unordered_set>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/IOCLTGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/OCLValueWalk.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {

namespace {

// Gives every value its default behaviour: creation from a class, property access by index, name
// or path, text forms, lazy loading, and the comparison and type operations. Creation picks a
// factory from the registry, the class or the class's kind, and the factory gives the new instance
// its class. The by-name, by-index and path methods find a property on the instance's class and
// end in GetProperty or SetProperty, which use either a native accessor slot or an extension
// field. While a lazy loader is attached, GetProperty asks it instead of the value. Loader,
// monitor and ordering lists live in a side state made on first need.
constexpr const char* kNoClass = "Internal Error: Gello Class is nil - has OCL Registry been initialized?";
constexpr const char* kUndefinedKind = "Internal error: undefined class kind (%s)";
constexpr const char* kNoImplementation =
    "Internal error: Unable to determine class instance implementation type (%s)";
constexpr const char* kNullGUID = "null GUID for Gello Class %s";
constexpr const char* kNotSupported =
    "Internal error: Created class %s does not support interface for class %s guid should be %s";
constexpr const char* kUnknownProperty = "unknown property %s.%s";
constexpr const char* kUndefinedPropertyRef = "Internal OCL error: undefined property reference for %s %s";
constexpr const char* kVMTUndefined = "Internal OCL error: VMTIndex undefined for property %s.%s";
constexpr const char* kMismatchingInstance = "Internal OCL error: mismatching instance class and GUID for %s.%s %s";
constexpr const char* kClassMismatch =
    "Internal OCL error: gello class type does not match instance %s %s property %s.%s";
constexpr const char* kCloneReadRange =
    "Internal OCL error: clone field address out of range for property %s.%s instance %s";
constexpr const char* kCloneWriteRange = "Internal OCL error: clone field address out of range for property %s.%s";
constexpr const char* kMismatchingType = "Internal OCL error: mismatching Instance Type and GUID for %s";
constexpr const char* kIncompatibleType = "incompatible type for %s.%s := %s";
constexpr const char* kNotRegistered = "Class %s not registered.";
constexpr const char* kPropertyInterface = "Property does not support correct interface.";
constexpr const char* kPropertyInterfaceOf = "Property does not support correct interface. %s.%s";
constexpr const char* kCannotSort = "Data type can't be sorted.";
constexpr const char* kNoAsType = "Internal OCL error: should not call oclAsType() directly.";
constexpr const char* kNoIfUndefined = "Internal OCL error: should not call oclIfUndefined() directly.";
constexpr const char* kNoClassType = "Internal error:  should not call OCLClassType from TOCLAny class.";
constexpr const char* kNoSetter = "no asString setter defined for class=%s";
constexpr const char* kCloneUnregistered = "trying to clone unregistered class ";

// One slot per class kind up to rtti_lambda, null until a factory is registered. As a
// function-local static the table is built on first use, so registration works even when it runs
// during static initialisation.
std::array<const TRTTIInstanceFactory*, rtti_lambda + 1>& KindFactories() {
  static std::array<const TRTTIInstanceFactory*, rtti_lambda + 1> factories{};
  return factories;
}

std::string GuidText(const TRef<IRTTIClass>& aClass) {
  const TInterfaceID* id = aClass ? aClass->GetInstanceIntf() : nullptr;
  return GUIDToString(id ? id->Guid : TGUID{});
}

// Gives the run-time class of the object, not the interface type it is held by. The null test has
// to come first, because typeid on a dereferenced null pointer throws.
std::string ObjectClassName(IInterface* object) {
  return object ? ClassNameOf(typeid(*object)) : std::string("nil");
}

// The description of the class's interface: its own, else its nearest ancestor's.
const TNativeInterfaceDesc* NativeTypeOf(const TRef<IRTTIClass>& aClass) {
  for (TRef<IRTTIClass> c = aClass; c; c = c->GetAncestor()) {
    if (const TNativeInterfaceDesc* desc = c->GetNativeType()) return desc;
  }
  return nullptr;
}

// Splits the first name off a path: ended by ".", "[" or the end; a "." goes with the name, a
// "[" stays at the front of the rest.
void SplitPath(const std::string& path, std::string& name, std::string& rest) {
  std::size_t end = path.find_first_of(".[");
  if (end == std::string::npos) {
    name = path;
    rest.clear();
  } else {
    // For "items[2].x" the name is "items" and the rest "[2].x"; for "a.b" they are "a" and "b". A
    // path that begins with "[" gives an empty name and a rest as long as the path, so this split
    // alone never consumes an index.
    name = path.substr(0, end);
    rest = path.substr(path[end] == '.' ? end + 1 : end);
  }
}

// Null both for an unknown name and for a member of that name that is not a property, since the
// class lookup is limited to the property interface.
TRef<IRTTIProperty> FindProperty(const TRef<IRTTIClass>& aClass, const std::string& name) {
  if (!aClass) return nullptr;
  return TRef<IRTTIProperty>(InterfaceCast<IRTTIProperty>(
      aClass->Lookup(name, InterfaceIdOf<IRTTIProperty>()).get()));
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Creation

TRef<IRTTIClassInstance> TOCLFactory::CreateFromClass(const TRef<IRTTIClass>& aClass) const {
  if (!aClass) throw EOCLException(kNoClass);
  const TInterfaceID* intf = aClass->GetInstanceIntf();
  if (!intf || IsNullGUID(intf->Guid)) throw EOCLException(kNullGUID, {OCLClassName(aClass)});
  TRef<TOCLAny> instance = FMake();
  if (!intf->Supports(static_cast<IOCLAny*>(instance.get()))) {
    throw EOCLException(kNotSupported, {FName, OCLClassName(aClass), GUIDToString(intf->Guid)});
  }
  instance->SetInstanceType(aClass);
  return TRef<IRTTIClassInstance>(static_cast<IOCLAny*>(instance.get()));
}

// A factory set up without FMakeNull has no null form for its class, and the caller gets a null
// reference.
TRef<IRTTIClassInstance> TOCLFactory::CreateFromClassNull(const TRef<IRTTIClass>& aClass) const {
  return FMakeNull ? FMakeNull(aClass) : nullptr;
}

// A later registration for the same kind replaces the earlier one; a kind beyond the table is
// ignored.
void RegisterOCLKindFactory(TRTTIClassKind kind, const TRTTIInstanceFactory* factory) {
  if (kind <= rtti_lambda) KindFactories()[kind] = factory;
}

// A kind past the end of the table shares the rtti_lambda slot, the same one NullCheck takes its
// null values from. The result is null while the slot is unregistered.
const TRTTIInstanceFactory* OCLKindFactory(TRTTIClassKind kind) {
  return kind <= rtti_lambda ? KindFactories()[kind] : KindFactories()[rtti_lambda];
}

TOCLAny* AsOCLAny(IInterface* value) { return InterfaceCast<TOCLAny>(value); }

// The set is per thread, so two threads walking the same value at once do not take each other's
// visit for a cycle.
std::unordered_set<const void*>& TOCLVisitGuard::Visiting() {
  thread_local std::unordered_set<const void*> visiting;
  return visiting;
}

// Deletes the side state if one was ever made; the acquire load makes sure a state published by
// another thread is seen fully built.
TOCLAny::~TOCLAny() { delete FSeldom.load(std::memory_order_acquire); }

// Makes the side state on first need without a lock. When two threads race, one exchange wins and
// gives up ownership of its state to the value; the loser's exchange loads the winner's pointer
// into `state`, its own copy is freed by `made`, and both return the same object. Code that only
// reads should use SeldomIfMade, which allocates nothing.
TOCLAny::TSeldomState& TOCLAny::Seldom() {
  TSeldomState* state = FSeldom.load(std::memory_order_acquire);
  if (state) return *state;
  auto made = std::make_unique<TSeldomState>();
  if (FSeldom.compare_exchange_strong(state, made.get(), std::memory_order_acq_rel)) return *made.release();
  return *state;
}

const TOCLFactory& TOCLAny::Factory() { return OCLFactoryOf<TOCLAny>("TOCLAny", &IOCLAnyDesc); }

// Looks for a factory in a fixed order: the registry's implementing class, the class's own
// implementation, then the factory for its kind. The last step is closed to an ordinary class:
// rtti_class without an implementation raises unless the class is a tuple, which may be built by
// its kind's factory.
TRef<IRTTIClassInstance> TOCLAny::CreateFromClass(const TRef<IRTTIClass>& aClass) {
  if (!aClass) throw EOCLException(kNoClass);
  const TRTTIInstanceFactory* impl = nullptr;
  if (TOCLClassRegistry* registry = OCLRegistryOrNull()) impl = registry->FindImplementingClass(aClass);
  if (!impl) impl = aClass->GetInstanceImpl();
  if (!impl) {
    TRTTIClassKind kind = aClass->GetClassKind();
    if (kind == rtti_undefined) throw EOCLException(kUndefinedKind, {aClass->GetName()});
    if (kind == rtti_class && !aClass->GetIsTuple()) {
      throw EOCLException(kNoImplementation, {aClass->GetName()});
    }
    impl = OCLKindFactory(kind);
    if (!impl) throw EOCLException(kNoImplementation, {aClass->GetName()});
  }
  TRef<IRTTIClassInstance> made = impl->CreateFromClass(aClass);
  const TInterfaceID* intf = aClass->GetInstanceIntf();
  // An instance that lacks the class's interface is dropped and null returned, not raised, so
  // callers must be ready for a null result as well as for exceptions.
  if (made && intf && !intf->Supports(made.get())) return nullptr;
  return made;
}

// Makes a new instance of the same class through the class's own factory; no property value is
// copied here. Unlike CreateFromClass it consults neither the registry nor the kind factories, so
// a class without its own implementation raises an assertion failure.
TRef<IOCLAny> TOCLAny::Clone(const TRef<IOCLAny>& instance) {
  TRef<IRTTIClass> type = instance ? instance->GetInstanceType() : nullptr;
  if (!type) {
    throw EAssertionFailed(std::string(kCloneUnregistered) + ObjectClassName(instance.get()));
  }
  const TRTTIInstanceFactory* impl = type->GetInstanceImpl();
  if (!impl) {
    throw EAssertionFailed("Gello class " + type->GetName() + " has no instance implementation");
  }
  TRef<IRTTIClassInstance> made = impl->CreateFromClass(type);
  return TRef<IOCLAny>(InterfaceCast<IOCLAny>(made.get()));
}

// Turns a null reference into a null value object. The registered rtti_lambda factory is
// preferred, but it needs the registry's Any class; before both exist, a plain TOCLAny carrying an
// empty exception stands in.
TRef<IRTTIClassInstance> TOCLAny::NullCheck(const TRef<IRTTIClassInstance>& value) {
  if (value) return value;
  const TRTTIInstanceFactory* null = OCLKindFactory(rtti_lambda);
  if (null) {
    TRef<IRTTIClass> any = OCLRegistryOrNull() ? OCLRegistry().SystemClasses.Any : nullptr;
    if (any) return null->CreateFromClass(any);
  }
  return TRef<IRTTIClassInstance>(static_cast<IOCLAny*>(CreateNull(std::string()).get()));
}

// The exception record is added even when the message is empty, so the value carries a record in
// every case.
TRef<TOCLAny> TOCLAny::CreateNull(const std::string& message) {
  auto value = MakeRef<TOCLAny>();
  value->AddException(message);
  return value;
}

// Puts the new record in front and hands it the old chain as its predecessor, so the newest
// message comes first when the chain is walked.
void TOCLAny::AddException(const std::string& message) {
  FExceptions = std::make_unique<TInternalOCLException>(message, std::move(FExceptions));
}

// Chains a record as AddException does, but with the extra flag set that tells a failure from a
// plain exception record. The value's run-time class is marked first.
void TOCLAny::AddFailure(const std::string& message) {
  MarkInstanceOfClass(typeid(*this));
  FExceptions = std::make_unique<TInternalOCLException>(message, std::move(FExceptions), true);
}

// Null until the registry exists, so the code that uses the instance type tests for it; ClassName
// then gives an empty string and GetPropertyCount gives 0.
TRef<IRTTIClass> TOCLAny::DoGetInstanceType() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Any : nullptr;
}

std::string TOCLAny::ClassName() {
  TRef<IRTTIClass> type = GetInstanceType();
  return type ? type->GetName() : std::string();
}

// The base ignores the class it is given, so a plain TOCLAny goes on reporting what
// DoGetInstanceType returns.
void TOCLAny::SetInstanceType(const TRef<IRTTIClass>&) {}

// ----------------------------------------------------------------------------------------------
// Property access

TOCLAny::TFieldLender TOCLAny::FieldLenderFor(IRTTIProperty& prop) {
  // As GetProperty reads a native property, with no loader pending.
  if (!LendsAsItsClass() || prop.GetPropertyAddress() >= 1) return nullptr;
  TRef<IRTTIClass> type = GetInstanceType();
  const TInterfaceID* intf = type ? type->GetInstanceIntf() : nullptr;
  const TNativeInterfaceDesc* desc = NativeTypeOf(type);
  if (!intf || !desc || !intf->Supports(static_cast<IOCLAny*>(this))) return nullptr;
  const int getter = prop.GetGetterVMTIndex();
  return getter < 1 ? nullptr : FieldLender(*desc, getter);
}

TOCLAny::TFieldLender TOCLAny::FieldLender(const TNativeInterfaceDesc&, int) { return nullptr; }

// An attached loader answers first, then the native getter, then the extension field. Each failure
// found here is logged and read as null; the matching SetProperty raises for some of the same
// conditions.
TRef<IInterface> TOCLAny::GetProperty(const TRef<IRTTIProperty>& prop) {
  if (FLazyPending.load(std::memory_order_acquire)) {
    TRef<IRTTILazyLoader> loader;
    {
      TSeldomState& seldom = Seldom();
      std::lock_guard<std::recursive_mutex> lock(seldom.Monitor);
      // The loader is copied under the monitor and called after the lock is released, so loading
      // one property does not hold up other threads. The flag may have been seen just before a
      // detach; the copy is then null and the read goes on to the value itself.
      loader = seldom.LazyLoader;
    }
    if (loader) {
      if (!prop) return nullptr;
      return TRef<IInterface>(loader->LoadProperty(Self(), prop).get());
    }
  }
  TRef<IRTTIClass> type = GetInstanceType();
  if (!prop) {
    QDLogger().SendFmtMsg(kUndefinedPropertyRef, {OCLClassName(type), GuidText(type)});
    return nullptr;
  }
  // The address decides the storage: below 1 the property is native and read through its getter
  // slot, from 1 up it is an extension field. Address 0 with getter slot 5 calls slot 5; address 2
  // asks ExtensionField for 2. Slot numbers below 1 count as undefined.
  if (prop->GetPropertyAddress() < 1) {
    const TInterfaceID* intf = type ? type->GetInstanceIntf() : nullptr;
    const TNativeInterfaceDesc* desc = NativeTypeOf(type);
    if (!intf || !desc || !intf->Supports(static_cast<IOCLAny*>(this))) {
      QDLogger().SendFmtMsg(kMismatchingInstance, {OCLClassName(type), prop->GetName(), GuidText(type)});
      return nullptr;
    }
    if (prop->GetGetterVMTIndex() < 1) {
      QDLogger().SendFmtMsg(kVMTUndefined, {OCLClassName(type), prop->GetName()});
      return nullptr;
    }
    TNativeRef ref = BindNative(TRef<IInterface>(static_cast<IOCLAny*>(this)), *desc);
    return CallNativeInterfaceGetter(ref, prop->GetGetterVMTIndex());
  }
  if (!Extended()) {
    const TRTTIInstanceFactory* impl = type ? type->GetInstanceImpl() : nullptr;
    QDLogger().SendFmtMsg(kClassMismatch, {impl ? std::string(impl->Name()) : std::string(),
                                           ObjectClassName(static_cast<IOCLAny*>(this)),
                                           OCLClassName(type), prop->GetName()});
    return nullptr;
  }
  TRef<IInterface>* field = ExtensionField(prop->GetPropertyAddress());
  if (!field) {
    QDLogger().SendFmtMsg(kCloneReadRange, {OCLClassName(type), prop->GetName(),
                                            ObjectClassName(static_cast<IOCLAny*>(this))});
    return nullptr;
  }
  return *field;
}

// Never asks the lazy loader, so a write reaches the value itself even while a loader is attached.
// Wrong instance or value types raise, whereas a missing setter slot or an unknown field address
// is logged and the write dropped.
void TOCLAny::SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) {
  if (!prop) return;
  TRef<IRTTIClass> type = GetInstanceType();
  if (prop->GetPropertyAddress() < 1) {
    const TInterfaceID* intf = type ? type->GetInstanceIntf() : nullptr;
    const TNativeInterfaceDesc* desc = NativeTypeOf(type);
    if (!intf || !desc || !intf->Supports(static_cast<IOCLAny*>(this))) {
      throw EOCLException(kMismatchingType, {OCLClassName(type)});
    }
    TRef<IRTTIClass> propType = prop->GetPropertyType();
    const TInterfaceID* valueIntf = propType ? propType->GetInstanceIntf() : nullptr;
    // A null value passes without a check, so a property can be cleared, and so does a value for a
    // property whose type names no interface. Anything else must support the declared interface
    // before the setter slot is called, since the slot call itself is untyped.
    if (value && valueIntf && !valueIntf->Supports(value.get())) {
      auto* instance = InterfaceCast<IRTTIClassInstance>(value.get());
      TRef<IRTTIClass> valueType = instance ? instance->GetInstanceType() : nullptr;
      throw EOCLException(kIncompatibleType, {OCLClassName(type), prop->GetName(),
                                              valueType ? valueType->GetName() : std::string()});
    }
    if (prop->GetSetterVMTIndex() < 1) {
      QDLogger().SendFmtMsg(kVMTUndefined, {OCLClassName(type), prop->GetName()});
      return;
    }
    TNativeRef ref = BindNative(TRef<IInterface>(static_cast<IOCLAny*>(this)), *desc);
    CallNativeInterfaceSetter(ref, prop->GetSetterVMTIndex(), value);
    return;
  }
  TRef<IInterface>* field = ExtensionField(prop->GetPropertyAddress());
  if (!field) {
    QDLogger().SendFmtMsg(kCloneWriteRange, {OCLClassName(type), prop->GetName()});
    return;
  }
  *field = value;
}

int TOCLAny::GetPropertyCount() {
  TRef<IRTTIClass> type = GetInstanceType();
  return type ? type->GetPropertyCount() : 0;
}

std::string TOCLAny::GetPropertyName(int index) {
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = type ? type->GetProperties(index) : nullptr;
  // A missing property still gets a printable name: index 3 gives "property_3".
  return prop ? prop->GetName() : "property_" + std::to_string(index);
}

// Returns null for a missing or untyped property and for a null value, but raises when the value
// lacks the interface the property declares. GetProperties, by contrast, makes no such check and
// returns null only for what is not an IOCLAny.
TRef<IRTTIClassInstance> TOCLAny::GetPropertyValue(int index) {
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = type ? type->GetProperties(index) : nullptr;
  if (!prop || !prop->GetPropertyType()) return nullptr;
  TRef<IInterface> value = GetProperty(prop);
  if (!value) return nullptr;
  const TInterfaceID* intf = prop->GetPropertyType()->GetInstanceIntf();
  if (intf && !intf->Supports(value.get())) {
    throw EOCLException(kPropertyInterfaceOf,
                        {ObjectClassName(static_cast<IOCLAny*>(this)), prop->GetName()});
  }
  return TRef<IRTTIClassInstance>(InterfaceCast<IRTTIClassInstance>(value.get()));
}

TRef<IRTTIClassInstance> TOCLAny::GetPropertyByName(const std::string& name) {
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = type ? type->GetPropertyByName(name) : nullptr;
  if (!prop) return nullptr;
  TRef<IInterface> value = GetProperty(prop);
  if (!value) return nullptr;
  TRef<IRTTIClass> propType = prop->GetPropertyType();
  const TInterfaceID* intf = propType ? propType->GetInstanceIntf() : nullptr;
  if (intf && !intf->Supports(value.get())) throw EOCLException(kPropertyInterface);
  return TRef<IRTTIClassInstance>(InterfaceCast<IRTTIClassInstance>(value.get()));
}

void TOCLAny::SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) {
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = type ? type->GetProperties(index) : nullptr;
  // An index without a property is ignored without a message; SetPropertyByName treats an unknown
  // name the same way.
  if (prop) SetProperty(prop, TRef<IInterface>(value.get()));
}

void TOCLAny::SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) {
  TRef<IRTTIProperty> prop = FindProperty(GetInstanceType(), name);
  if (prop) SetProperty(prop, TRef<IInterface>(value.get()));
}

TRef<IOCLAny> TOCLAny::GetProperties(int index) {
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = type ? type->GetProperties(index) : nullptr;
  TRef<IInterface> value = prop ? GetProperty(prop) : nullptr;
  return TRef<IOCLAny>(InterfaceCast<IOCLAny>(value.get()));
}

void TOCLAny::SetProperties(int index, const TRef<IOCLAny>& value) {
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = type ? type->GetProperties(index) : nullptr;
  if (prop) SetProperty(prop, TRef<IInterface>(value.get()));
}

TRef<IInterface> TOCLAny::GetValue(int index) {
  return TRef<IInterface>(GetPropertyValue(index).get());
}

TRef<IRTTIClassInstance> TOCLAny::CreateProperty(const std::string& name) {
  TRef<IRTTIProperty> prop = FindProperty(GetInstanceType(), name);
  if (!prop) return nullptr;
  // Raises when the property has no type or its type has no implementation. The new value is
  // stored before it is returned, so the caller fills in the instance the property already holds.
  TRef<IRTTIClassInstance> value = CreateFromClass(prop->GetPropertyType());
  SetPropertyByName(name, value);
  return value;
}

TRef<IRTTIClassInstance> TOCLAny::ClassFactory(const std::string& className) {
  TRef<IRTTIClass> found = OCLRegistry().Globals()->FindClass(className);
  if (!found) throw EOCLException(kNotRegistered, {className});
  return CreateFromClass(found);
}

// ----------------------------------------------------------------------------------------------
// Paths

TRef<IRTTIClassInstance> TOCLAny::Lookup(const std::string& path) {
  if (path.empty()) return Self();
  std::string name, rest;
  SplitPath(path, name, rest);
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = FindProperty(type, name);
  if (!prop) {
    QDLogger().SendFmtBlock(kUnknownProperty, {ClassName(), name},
                            type ? type->Print(style_gello, true, 0) : std::string());
    // The block logged just before carries the printed class, which shows the names that do exist;
    // the exception has only the class and the name.
    throw EOCLException(kUnknownProperty, {ClassName(), name});
  }
  TRef<IInterface> value = GetProperty(prop);
  auto* instance = InterfaceCast<IRTTIClassInstance>(value.get());
  if (!instance) return nullptr;
  if (rest.empty()) return TRef<IRTTIClassInstance>(instance);
  return instance->Lookup(rest);
}

// Follows a path as Lookup does, but creates what is missing on the way: absent children are
// instantiated from the property's declared type and stored. An empty path does nothing.
void TOCLAny::LookupStore(const std::string& path, const TRef<IRTTIClassInstance>& newInstance) {
  if (path.empty()) return;
  std::string name, rest;
  SplitPath(path, name, rest);
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIProperty> prop = FindProperty(type, name);
  if (!prop) {
    if (!type || !type->GetIsTuple()) {
      QDLogger().SendFmtBlock(kUnknownProperty, {ClassName(), name},
                              type ? type->Print(style_gello, true, 0) : std::string());
      throw EOCLException(kUnknownProperty, {ClassName(), name});
    }
    auto made = MakeRef<TRTTIProperty>(name, newInstance ? newInstance->GetInstanceType() : nullptr);
    // Only a tuple may gain a property by being written to. The member is added to the class
    // object, not to this value alone, and takes its type from the instance being stored; any
    // other class raises on an unknown name.
    type->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(made.get())));
    prop = TRef<IRTTIProperty>(made.get());
  }
  if (rest.empty()) {
    SetProperty(prop, TRef<IInterface>(newInstance.get()));
    return;
  }
  TRef<IInterface> current = GetProperty(prop);
  TRef<IRTTIClassInstance> child(InterfaceCast<IRTTIClassInstance>(current.get()));
  if (!child) {
    TRef<IRTTIClass> propType = prop->GetPropertyType();
    child = propType ? propType->CreateInstance() : nullptr;
    // A type without implementation cannot hold the rest of the path.
    if (!child) throw EOCLException(kNoImplementation, {propType ? propType->GetName() : name});
    // The new child is attached before the rest of the path is followed, so it remains in place
    // even if a deeper step raises.
    SetProperty(prop, TRef<IInterface>(child.get()));
  }
  child->LookupStore(rest, newInstance);
}

// Replaces only a null result by a null value object; an unknown name in the path still raises
// from Lookup.
TRef<IRTTIClassInstance> TOCLAny::GetLookupNilCheck(const std::string& path) {
  TRef<IRTTIClassInstance> found = Lookup(path);
  if (found) return found;
  return TRef<IRTTIClassInstance>(static_cast<IOCLAny*>(CreateNull(std::string()).get()));
}

void TOCLAny::SetLookupNilCheck(const std::string& path, const TRef<IRTTIClassInstance>& value) {
  LookupStore(path, value);
}

// ----------------------------------------------------------------------------------------------
// Text forms

std::string TOCLAny::GetasString() {
  std::string objectClass = ObjectClassName(static_cast<IOCLAny*>(this));
  if (!unDefined()) return "<" + ClassName() + ": " + objectClass + ">";
  return "null< " + ClassName() + ": " + objectClass + "> " + GetExceptionMessage();
}

std::string TOCLAny::GetasLiteral() { return OCLWalkText(*this, TOCLTextForm::Literal); }

std::string TOCLAny::impliedLiteral(const TRef<IRTTIClass>& explicitType) {
  return OCLWalkText(*this, TOCLTextForm::Implied, explicitType);
}

void TOCLAny::DebugOutput(TStringList& sl) {
  TOCLVisitGuard guard(this);
  int count = GetPropertyCount();
  TRef<IRTTIClass> type = GetInstanceType();
  for (int index = 0; index < count; ++index) {
    TRef<IRTTIProperty> prop = type->GetProperties(index);
    if (!prop) continue;
    // When this value is already being visited on this thread, its properties are listed as "null"
    // without being read, which ends the recursion for a value that contains itself.
    TRef<IInterface> value = guard.Cycle() ? nullptr : GetProperty(prop);
    auto* instance = InterfaceCast<IRTTIClassInstance>(value.get());
    sl.Add(prop->GetName() + " = " + (instance ? instance->GetasLiteral() : std::string("null")));
  }
}

// The base has no text setter: the text is dropped and a message logged, with no exception. A
// class that can be read from text has to override this, and SetasLiteral then follows it unless
// overridden too.
void TOCLAny::SetasString(const std::string&) {
  QDLogger().SendFmtMsg(kNoSetter, {ClassName()});
}

void TOCLAny::SetasLiteral(const std::string& value) { SetasString(value); }

// ----------------------------------------------------------------------------------------------
// Lazy loading

void TOCLAny::SetLazyLoader(const TRef<IRTTILazyLoader>& value) { AttachLoader(value, true); }

void TOCLAny::AttachLoader(const TRef<IRTTILazyLoader>& value, bool exchangeTable) {
  // Detaching from a value that never had a loader needs no state of its own.
  if (value) MarkInstanceOfClass(typeid(*this));
  // Attaching makes the side state when needed, while detaching only looks for one already there.
  // The lock taken below lasts to the end of the method, so the loader, the flag and the slot
  // table change together for anyone holding the monitor.
  TSeldomState* seldom = value ? &Seldom() : SeldomIfMade();
  std::unique_lock<std::recursive_mutex> lock;
  if (seldom) {
    lock = std::unique_lock<std::recursive_mutex>(seldom->Monitor);
    seldom->LazyLoader = value;
  }
  // The flag is stored after the loader, with release order, so a thread that sees it set also
  // finds the side state in place.
  FLazyPending.store(value != nullptr, std::memory_order_release);
  if (!exchangeTable) return;
  // Calls through the model interface go through the class's lazy table while a loader is
  // attached, and back to the interface's own once it is detached.
  TRef<IRTTIClass> type = GetInstanceType();
  if (type && type->GetNativeType() && type->GetInstanceIntf() &&
      type->GetInstanceIntf()->Supports(static_cast<IOCLAny*>(this))) {
    SetNativeSlotTable(value ? type->GetLazyLoaderVTable() : nullptr);
  }
}

TRef<IRTTILazyLoader> TOCLAny::GetLazyLoader() {
  // Most values never have a loader, and every item read of a collection or tuple asks: the flag
  // set with the loader answers those without the lock.
  if (!FLazyPending.load(std::memory_order_acquire)) return nullptr;
  TSeldomState& seldom = Seldom();
  std::lock_guard<std::recursive_mutex> lock(seldom.Monitor);
  return seldom.LazyLoader;
}

// Loads the whole value once and then detaches the loader. Threads that arrive meanwhile wait on
// the monitor and, finding no loader afterwards, return at the second check. The monitor must be
// recursive, because SetLazyLoader locks it again on this thread.
void TOCLAny::EnsureLoaded() {
  if (!FLazyPending.load(std::memory_order_acquire)) return;
  TSeldomState& seldom = Seldom();
  std::lock_guard<std::recursive_mutex> lock(seldom.Monitor);
  if (!seldom.LazyLoader) return;
  // The local reference keeps the loader alive while SetLazyLoader clears the stored one. If Load
  // raises, the detach is not reached and the loader stays attached for a later attempt.
  TRef<IRTTILazyLoader> loader = seldom.LazyLoader;
  loader->Load(Self());
  SetLazyLoader(nullptr);
}

void TOCLAny::LazyLoadFlushCache() {
  TRef<IRTTILazyLoader> loader = GetLazyLoader();
  if (loader) loader->FlushCache();
}

// ----------------------------------------------------------------------------------------------
// Everything else

void TOCLAny::Accept(const TRef<IRTTIVisitor>& visitor) {
  if (visitor) visitor->Visit(Self());
}

// The two lists run in parallel: entry i of one belongs to entry i of the other, so they must
// always be appended to together.
void TOCLAny::AddOrdering(const TRef<IRTTIClassInstance>& aInstance,
                          const TRef<IRTTIProperty>& aProperty) {
  TSeldomState& seldom = Seldom();
  seldom.Ordering.push_back(TRef<IInterface>(aInstance.get()));
  seldom.OrderingProps.push_back(TRef<IInterface>(aProperty.get()));
}

std::vector<TRef<IInterface>> TOCLAny::GetOrdering() {
  // Asking does not create the side state; a value that was never ordered gives an empty list. The
  // caller gets a copy of the list, not the list itself.
  const TSeldomState* seldom = SeldomIfMade();
  return seldom ? seldom->Ordering : std::vector<TRef<IInterface>>();
}

std::vector<TRef<IInterface>> TOCLAny::GetOrderingProps() {
  const TSeldomState* seldom = SeldomIfMade();
  return seldom ? seldom->OrderingProps : std::vector<TRef<IInterface>>();
}

TRef<IRTTIClassInstance> TOCLAny::allInstances() {
  return TRef<IRTTIClassInstance>(static_cast<IOCLSet*>(MakeRef<TOCLSet>(GetInstanceType()).get()));
}

// Joins the chain from newest to oldest: after adding "first" and then "second" the text is
// "second | first". Without records it is empty.
std::string TOCLAny::GetExceptionMessage() {
  std::string text;
  for (const TInternalOCLException* e = FExceptions.get(); e; e = e->Previous()) {
    if (e != FExceptions.get()) text += " | ";
    text += e->Message();
  }
  return text;
}

TRef<IOCLString> TOCLAny::oclTypeName() {
  return TRef<IOCLString>(TOCLString::CreateValued(ClassName()).get());
}

// Base equality is identity. Both sides are compared as TObject pointers because interface
// pointers to the same object can have different addresses. _EQ_ and _NE_ both go through this
// method, so an override changes the two together.
bool TOCLAny::isEqual(const TRef<IOCLAny>& other) {
  return other && other->GetasObject() == static_cast<TObject*>(this);
}

bool TOCLAny::_LessThan(const TRef<IOCLAny>&) { throw EOCLException(kCannotSort); }
TRef<IOCLT> TOCLAny::oclAsType(const TRef<IOCLT>&) { throw EOCLException(kNoAsType); }
TRef<IOCLT> TOCLAny::oclIfUndefined(const TRef<IOCLAny>&) { throw EOCLException(kNoIfUndefined); }
TRef<IOCLBoolean> TOCLAny::oclIsDefined() { return TOCLBoolean::BooleanValue(IsDefined()); }
TRef<IOCLBoolean> TOCLAny::oclIsInState(const TRef<IOCLString>&) { return TOCLBoolean::BooleanValue(false); }

// A null argument, one that is not a library value, or a receiver without a class gives false. The
// argument has to be a type value: for one that keeps the base GetOCLClassType, the call raises
// instead.
TRef<IOCLBoolean> TOCLAny::oclIsKindOf(const TRef<IOCLT>& baseType) {
  TOCLAny* type = AsOCLAny(baseType.get());
  TRef<IRTTIClass> mine = GetInstanceType();
  if (!type || !mine) return TOCLBoolean::BooleanValue(false);
  return TOCLBoolean::BooleanValue(mine->IsClass(type->GetOCLClassType()));
}

TRef<IOCLT> TOCLAny::oclType() { return TRef<IOCLT>(TOCLT::CreateValued(GetInstanceType()).get()); }
std::string TOCLAny::oclClassName() { return ClassName(); }
TRef<IOCLBoolean> TOCLAny::_EQ_(const TRef<IOCLAny>& o) { return TOCLBoolean::BooleanValue(isEqual(o)); }
TRef<IOCLBoolean> TOCLAny::_NE_(const TRef<IOCLAny>& o) { return TOCLBoolean::BooleanValue(!isEqual(o)); }
TRef<IRTTIClass> TOCLAny::GetOCLClassType() { throw EOCLException(kNoClassType); }

}  // namespace halyard
