// Native objects as values.
#include "ocl/ebOCLNative.h"

#include <exception>
#include <limits>

#include "core/Exception.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"

namespace halyard {

namespace {

// The cast to IOCLAny* selects the interface that WrapperFactory declares with IOCLAnyDesc.
TRef<IRTTIClassInstance> CreateWrapper(const TRef<IRTTIClass>& aClass) {
  TRef<TOCLNativeInterface> made = TOCLNativeInterface::Create(aClass);
  return TRef<IRTTIClassInstance>(static_cast<IOCLAny*>(made.get()));
}

// The function-local static is built on first use and lives until the program ends, so the address
// OCLNativeInterfaceFactory hands out stays valid and is the same on every call.
const TRTTIFunctionFactory& WrapperFactory() {
  static const TRTTIFunctionFactory factory("TOCLNativeInterface", &CreateWrapper, nullptr, &IOCLAnyDesc);
  return factory;
}

// The slot `slot` of the bound reference's table, or null outside it.
const TNativeSlot* SlotAt(const TNativeRef& ref, int slot) {
  const TNativeSlotTable& table = ref.Table();
  return slot >= 0 && slot < table.Count() ? &table[slot] : nullptr;
}

}  // namespace

const TOCLFactory& TOCLNativeInterface::Factory() {
  return OCLFactoryOf<TOCLNativeInterface>("TOCLNativeInterface", &IOCLAnyDesc);
}

// A registry entry decides alone: its IntfType is returned even when null. Only a class without an
// entry falls back to its own GetNativeType, and a null class gives null.
const TNativeInterfaceDesc* TOCLNativeInterface::NativeDesc(const TRef<IRTTIClass>& aClass) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  TOCLRegistryEntry* entry = registry && aClass ? registry->GetItemByClass(aClass) : nullptr;
  return entry ? entry->IntfType : (aClass ? aClass->GetNativeType() : nullptr);
}

// The result is never null. If the class has no entry, no native class, or an object that lacks
// the registered interface, the wrapper simply holds a null native interface, and its properties
// read empty and ignore writes.
TRef<TOCLNativeInterface> TOCLNativeInterface::Create(const TRef<IRTTIClass>& instanceType) {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  TOCLRegistryEntry* entry = registry && instanceType ? registry->GetItemByClass(instanceType) : nullptr;
  TRef<IInterface> native;
  if (entry && entry->NativeClass) native = TRef<IInterface>(entry->NativeClass->CreateFromClass(instanceType).get());
  // The object is asked for the interface its class was registered from: the one the property
  // slots are numbered on.
  const TNativeInterfaceDesc* desc = entry ? entry->IntfType : nullptr;
  TRef<IInterface> intf = native && desc && desc->Id && desc->Id().Supports(native.get()) ? native : nullptr;
  TRef<TOCLNativeInterface> made = CreateValued(instanceType, intf);
  // Set after CreateValued, which leaves the flag false. It separates objects made here from those
  // handed in, and GetasString shows the difference.
  made->FHasNativeInstance = native != nullptr;
  return made;
}

// The interface is stored unchecked. It must be the one the class's slots are numbered on, because
// ReadProperty and SetProperty bind to it directly.
TRef<TOCLNativeInterface> TOCLNativeInterface::CreateValued(const TRef<IRTTIClass>& instanceType,
                                                            const TRef<IInterface>& nativeIntf) {
  auto made = MakeRef<TOCLNativeInterface>();
  made->FInstanceType = instanceType;
  made->FNativeIntf = nativeIntf;
  return made;
}

// The native interface stays as it is, but later property calls look up their descriptor through
// the new class.
void TOCLNativeInterface::SetInstanceType(const TRef<IRTTIClass>& value) { FInstanceType = value; }

// The result kind declared by the slot picks the value class, not the property's type. Exceptions
// from a getter leave this method and are turned into text by GetProperty, which also rules out a
// null property.
TRef<IInterface> TOCLNativeInterface::ReadProperty(const TRef<IRTTIProperty>& prop) {
  const TNativeInterfaceDesc* desc = NativeDesc(FInstanceType);
  if (!desc || !FNativeIntf) return nullptr;
  TNativeRef ref = BindNative(FNativeIntf, *desc);
  int slot = prop->GetGetterVMTIndex();
  const TNativeSlot* entry = SlotAt(ref, slot);
  if (!entry) return nullptr;
  switch (entry->Result.Kind) {
    case TNativeKind::Integer:
      return TRef<IInterface>(OCLNewInteger(CallIntegerGetter(ref, slot)).get());
    case TNativeKind::Boolean:
      return TRef<IInterface>(TOCLBoolean::BooleanValue(CallBooleanGetter(ref, slot)).get());
    case TNativeKind::Real:
      return TRef<IInterface>(OCLNewReal(CallFloatGetter(ref, slot), -1).get());
    case TNativeKind::String:
      return TRef<IInterface>(OCLNewString(CallStringGetter(ref, slot)).get());
    // The nested object is typed by the property's declared class. A null result is wrapped too,
    // so the caller gets a wrapper with no native object instead of null.
    case TNativeKind::Interface: {
      TRef<IInterface> result = CallNativeInterfaceGetter(ref, slot);
      TRef<TOCLNativeInterface> wrapped = CreateValued(prop->GetPropertyType(), result);
      return TRef<IInterface>(static_cast<IOCLAny*>(wrapped.get()));
    }
    default:
      // Kinds without a value class (64-bit integers, enumerations) read empty, uncalled.
      return nullptr;
  }
}

// The first handler uses the class name the exception reports about itself; the general one has to
// derive it from typeid.
TRef<IInterface> TOCLNativeInterface::GetProperty(const TRef<IRTTIProperty>& prop) {
  if (!prop) return nullptr;
  try {
    return ReadProperty(prop);
  } catch (const Exception& e) {
    return TRef<IInterface>(OCLNewString(e.ClassName() + ": " + e.Message()).get());
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    return TRef<IInterface>(OCLNewString(ClassNameOf(typeid(e)) + ": " + e.what()).get());
  }
}

void TOCLNativeInterface::SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) {
  if (!prop || !FNativeIntf) return;
  try {
    const TNativeInterfaceDesc* desc = NativeDesc(FInstanceType);
    if (!desc) return;
    TRef<IRTTIClass> type = prop->GetPropertyType();
    const TInterfaceID* wanted = type ? type->GetInstanceIntf() : nullptr;
    // A null value is ignored and does not clear the property. The type check applies only when
    // the property's class names an interface.
    if (!value || (wanted && !wanted->Supports(value.get()))) return;
    TNativeRef ref = BindNative(FNativeIntf, *desc);
    int slot = prop->GetSetterVMTIndex();
    const TNativeSlot* entry = SlotAt(ref, slot);
    // A setter slot must take exactly one parameter, whose kind then selects the conversion below.
    if (!entry || entry->Params.size() != 1) return;
    switch (entry->Params[0].Type.Kind) {
      case TNativeKind::Integer: {
        auto* number = InterfaceCast<IOCLInteger>(value.get());
        if (!number) return;
        // Read at 64 bits so the range can be tested before narrowing: 3000000000 is refused,
        // where a plain cast would store -1294967296.
        std::int64_t v = number->GetasInt64();
        // A value the 32-bit slot cannot hold is not stored cut down.
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return;
        CallIntegerSetter(ref, slot, static_cast<std::int32_t>(v));
        break;
      }
      case TNativeKind::Boolean:
        if (auto* b = InterfaceCast<IOCLBoolean>(value.get())) CallBooleanSetter(ref, slot, b->GetasBoolean());
        break;
      case TNativeKind::Real:
        if (auto* r = InterfaceCast<IOCLReal>(value.get())) CallFloatSetter(ref, slot, r->GetasExtended());
        break;
      case TNativeKind::String:
        if (auto* s = InterfaceCast<IOCLString>(value.get())) CallStringSetter(ref, slot, s->GetasString());
        break;
      case TNativeKind::Interface: {
        // A wrapped value is unwrapped, so the native setter receives the native object and not
        // its wrapper. A wrapper holding nothing passes null; other values go through as they are.
        auto* wrapper = dynamic_cast<TOCLNativeInterface*>(value.get());
        CallNativeInterfaceSetter(ref, slot, wrapper ? wrapper->FNativeIntf : value);
        break;
      }
      default:
        break;
    }
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // A refused store leaves the native object as it was.
  }
}

// An object made by Create shows as "(Class)", one handed in as "[Class]", and one with no object
// behind its interface as "[UnknownInterface]". Without a native interface the base class supplies
// the text.
std::string TOCLNativeInterface::GetasString() {
  if (FNativeIntf) {
    void* object = InterfaceToObject(FNativeIntf.get());
    // typeid on this reference yields the run-time class of the object, not IInterface.
    IInterface& behind = *FNativeIntf;
    if (FHasNativeInstance) return "(" + ClassNameOf(typeid(behind)) + ")";
    return object ? "[" + ClassNameOf(typeid(behind)) + "]" : std::string("[UnknownInterface]");
  }
  return TOCLAny::GetasString();
}

const TRTTIInstanceFactory* OCLNativeInterfaceFactory() { return &WrapperFactory(); }

}  // namespace halyard
