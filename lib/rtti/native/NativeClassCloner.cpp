// Model classes that extend native ones: the native object, made by the nearest implemented
// ancestor, carries the model class and the added fields in its extension record.
#include "rtti/native/NativeClassCloner.h"

#include "core/Exception.h"
#include "rtti/RttiExceptions.h"

namespace halyard {

namespace {
constexpr std::size_t kMaxCloneName = 255;
}  // namespace

TNativeClassCloner::TNativeClassCloner(const TRTTIInstanceFactory* ancestorClass, int numMethods,
                                       int numFields, IRTTIClass* context,
                                       const std::string& cloneName)
    : FAncestor(ancestorClass), FNumFields(numFields), FNewFieldBase(1), FContext(context) {
  // The checks stand before the first use of ancestorClass: the initializer list only stores the
  // pointer, while Name() below calls through it.
  HALYARD_ASSERT(ancestorClass != nullptr, "TNativeClassCloner: no ancestor class");
  HALYARD_ASSERT(numMethods >= 0 && numFields >= 0, "TNativeClassCloner: negative count");
  HALYARD_ASSERT(context != nullptr, "TNativeClassCloner: no context");
  // A cloned ancestor's added fields keep the first numbers. If it has 3 in total, FNewFieldBase
  // becomes 4, and 2 fields added here make TotalFields() 5. Any other ancestor leaves the base at
  // 1.
  if (auto* cloned = dynamic_cast<const TNativeClassCloner*>(ancestorClass)) {
    FNewFieldBase = cloned->TotalFields() + 1;
  }
  FName = cloneName.empty() ? "TCloned_" + std::string(ancestorClass->Name()) : cloneName;
  if (FName.size() > kMaxCloneName) FName.resize(kMaxCloneName);
}

TRef<IRTTIClassInstance> TNativeClassCloner::Extend(TRef<IRTTIClassInstance> instance,
                                                    const TRef<IRTTIClass>& aClass) const {
  // An empty result from the ancestor is handed on as it is, not treated as an error.
  if (!instance) return instance;
  auto* base = dynamic_cast<TRTTIClassInstanceBase*>(instance.get());
  if (!base) {
    throw EebRTTIException("%s: the instance made by %s cannot be extended",
                           {FName, FAncestor->Name()});
  }
  // A cloned ancestor has already called Extend on this object with its own total; this later call
  // passes the total that includes the fields added here.
  base->Extend(aClass, TotalFields());
  return instance;
}

// The given class, not FContext, goes down to the ancestor and into the record, so a clone of this
// clone can pass its own class through.
TRef<IRTTIClassInstance> TNativeClassCloner::CreateFromClass(const TRef<IRTTIClass>& aClass) const {
  return Extend(FAncestor->CreateFromClass(aClass), aClass);
}

TRef<IRTTIClassInstance> TNativeClassCloner::CreateFromClassNull(
    const TRef<IRTTIClass>& aClass) const {
  return Extend(FAncestor->CreateFromClassNull(aClass), aClass);
}

TRef<IRTTIClassInstance> TNativeClassCloner::CreateInstance() const {
  return CreateFromClass(TRef<IRTTIClass>(FContext));
}

// Null, or an instance not derived from TRTTIClassInstanceBase, is left alone without an error.
void TNativeClassCloner::ClearFields(IRTTIClassInstance* instance) const {
  if (auto* base = dynamic_cast<TRTTIClassInstanceBase*>(instance)) base->ClearExtensionFields();
}

}  // namespace halyard
