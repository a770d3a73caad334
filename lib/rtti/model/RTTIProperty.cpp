// Properties: conformance through their type, resolution, and the parts they serialize.
#include "rtti/model/RTTIProperty.h"

#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

// A property stands for its type: Compatible, Derives and WalkClasses forward to FPropertyType,
// and without a type the first two answer false and the walk adds nothing. Resolve runs the base
// step first, then the type and the value. The two longer constructors delegate to this one and
// then set their one extra fact.
TRTTIProperty::TRTTIProperty(const std::string& name, const TRef<IRTTIClass>& propertyType) {
  if (!name.empty()) SetName(name);
  FPropertyType = propertyType;
}

TRTTIProperty::TRTTIProperty(const std::string& name, const TRef<IRTTIClass>& propertyType,
                             const TNativeSlot* propInfo)
    : TRTTIProperty(name, propertyType) {
  // Only the pointer is kept, so the slot must outlive the property's use of it.
  FPropInfo = propInfo;
}

TRTTIProperty::TRTTIProperty(const std::string& name, const TRef<IRTTIClass>& propertyType,
                             const TGUID& guid)
    : TRTTIProperty(name, propertyType) {
  SetGUID(guid);
}

TRTTIProperty::~TRTTIProperty() { TRTTIProperty::Clear(); }

bool TRTTIProperty::Compatible(const TRef<IRTTIClass>& aClass) {
  return FPropertyType && FPropertyType->Compatible(aClass);
}

bool TRTTIProperty::Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) {
  return FPropertyType && FPropertyType->Derives(aClass, closure);
}

void TRTTIProperty::WalkClasses(const TRef<IRTTIElementList>& closure) {
  if (FPropertyType) FPropertyType->WalkClasses(closure);
}

void TRTTIProperty::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIElement::Resolve(scope);
  ResolveClass(scope, FPropertyType);
  ResolvePart(FPropertyValue, scope);
}

// Drops just the type and value here; the index, getter, slot and read-only flag keep their
// settings.
void TRTTIProperty::Clear() {
  FPropertyType = nullptr;
  FPropertyValue = nullptr;
  TRTTIElement::Clear();
}

void TRTTIProperty::SerializeParts(const TRef<IRTTISerializer>& serializer) {
  serializer->SerializeName(GetName());
  serializer->SerializeReference(TRef<IInterface>(static_cast<IInterface*>(FPropertyType.get())));
}

TRTTIScopedProperty::TRTTIScopedProperty(const std::string& name, bool ownsMembers)
    : TRTTIPropertyFields<TRTTIScope>(name, ownsMembers) {
  // Set in the body because the field belongs to the base template, whose own initializer gives
  // -1.
  FPropertyIndex = 0;
}

}  // namespace halyard
