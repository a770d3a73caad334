// TNativeClassCloner: the implementation of a model class that extends a native class, by
// composition: the nearest implemented ancestor's factory makes the native object, and an
// extension record gives it the model class and the fields the model class adds.
#pragma once

#include <string>

#include "rtti/values/RTTIInstanceBase.h"

namespace halyard {

class TNativeClassCloner final : public TRTTIInstanceFactory {
 public:
  // `context` is the model class, not counted (the class owns the cloner). An empty
  // `cloneName` gives "TCloned_" and the ancestor's name; names are cut to 255 characters.
  // Raises EAssertionFailed without ancestor or context, or with a negative count.
  TNativeClassCloner(const TRTTIInstanceFactory* ancestorClass, int numMethods, int numFields,
                     IRTTIClass* context, const std::string& cloneName);

  std::string_view Name() const override { return FName; }
  TRef<IRTTIClassInstance> CreateFromClass(const TRef<IRTTIClass>& aClass) const override;
  TRef<IRTTIClassInstance> CreateFromClassNull(const TRef<IRTTIClass>& aClass) const override;
  const TNativeInterfaceDesc* Description() const override { return FAncestor->Description(); }

  // An instance of the model class the cloner was made for.
  TRef<IRTTIClassInstance> CreateInstance() const;
  // Releases and empties each added field of the instance.
  void ClearFields(IRTTIClassInstance* instance) const;

  const TRTTIInstanceFactory* Ancestor() const { return FAncestor; }
  IRTTIClass* Context() const { return FContext; }
  // The number of the first field this clone adds (fields of cloned ancestors come first).
  int NewFieldBase() const { return FNewFieldBase; }
  int NumFields() const { return FNumFields; }
  // Every field of an instance: the ancestors' added ones and these.
  int TotalFields() const { return FNewFieldBase - 1 + FNumFields; }

 private:
  TRef<IRTTIClassInstance> Extend(TRef<IRTTIClassInstance> instance,
                                  const TRef<IRTTIClass>& aClass) const;

  const TRTTIInstanceFactory* FAncestor;
  int FNumFields;
  int FNewFieldBase;
  IRTTIClass* FContext;
  std::string FName;
};

}  // namespace halyard
