// TRTTIProperty: a property of a class, a parameter of a method or a member of a tuple; and
// TRTTIScopedProperty, a property that owns members of its own (the explorers' trees).
#pragma once

#include "rtti/model/RTTIScope.h"

namespace halyard {

// The nine facts of a property and their accessors, shared by both property classes.
template <class TBase>
class TRTTIPropertyFields : public TBase, public virtual IRTTIProperty {
 public:
  using TBase::TBase;

  std::int32_t GetPropertyAddress() override { return FPropertyAddress; }
  std::int32_t GetGetterVMTIndex() override { return FGetterVMTIndex; }
  TRTTIThunk_Getter GetPropertyGetter() override { return FPropertyGetter; }
  std::int32_t GetPropertyIndex() override { return FPropertyIndex; }
  TRef<IRTTIClass> GetPropertyType() override { return FPropertyType; }
  TRef<IRTTIValue> GetPropertyValue() override { return FPropertyValue; }
  const TNativeSlot* GetPropInfo() override { return FPropInfo; }
  bool GetReadOnly() override { return FReadOnly; }
  std::int32_t GetSetterVMTIndex() override { return FSetterVMTIndex; }
  void SetPropertyAddress(std::int32_t value) override { FPropertyAddress = value; }
  void SetGetterVMTIndex(std::int32_t value) override { FGetterVMTIndex = value; }
  void SetPropertyGetter(TRTTIThunk_Getter value) override { FPropertyGetter = value; }
  void SetPropertyIndex(std::int32_t value) override { FPropertyIndex = value; }
  void SetPropertyType(const TRef<IRTTIClass>& value) override { FPropertyType = value; }
  void SetPropertyValue(const TRef<IRTTIValue>& value) override { FPropertyValue = value; }
  void SetPropInfo(const TNativeSlot* value) override { FPropInfo = value; }
  void SetReadOnly(bool value) override { FReadOnly = value; }
  void SetSetterVMTIndex(std::int32_t value) override { FSetterVMTIndex = value; }
  // The index's own field, for a reader that reads it at every element without the virtual call
  // (it is read each time: adding a member to a class may renumber its properties).
  const std::int32_t& PropertyIndexField() const { return FPropertyIndex; }

 protected:
  std::int32_t FPropertyAddress = 0;
  std::int32_t FGetterVMTIndex = 0;
  TRTTIThunk_Getter FPropertyGetter;
  std::int32_t FPropertyIndex = -1;
  TRef<IRTTIClass> FPropertyType;
  TRef<IRTTIValue> FPropertyValue;
  const TNativeSlot* FPropInfo = nullptr;
  bool FReadOnly = false;
  std::int32_t FSetterVMTIndex = 0;
};

class TRTTIProperty : public TRTTIPropertyFields<TRTTIElement> {
 public:
  explicit TRTTIProperty(const std::string& name = std::string(),
                         const TRef<IRTTIClass>& propertyType = nullptr);
  TRTTIProperty(const std::string& name, const TRef<IRTTIClass>& propertyType,
                const TNativeSlot* propInfo);
  TRTTIProperty(const std::string& name, const TRef<IRTTIClass>& propertyType, const TGUID& guid);
  ~TRTTIProperty() override;

  bool Compatible(const TRef<IRTTIClass>& aClass) override;
  bool Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) override;
  void WalkClasses(const TRef<IRTTIElementList>& closure) override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  void Clear() override;
  void SerializeParts(const TRef<IRTTISerializer>& serializer) override;
  std::string Print(TOutputStyle style, bool full, int indent) override;
};

// A property that is also a scope. Its PropertyIndex starts at 0.
class TRTTIScopedProperty : public TRTTIPropertyFields<TRTTIScope> {
 public:
  explicit TRTTIScopedProperty(const std::string& name = std::string(), bool ownsMembers = true);
  std::string Print(TOutputStyle style, bool full, int indent) override;
};

}  // namespace halyard
