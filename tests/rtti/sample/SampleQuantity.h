// The native class of the invocation proof: a quantity implementing the generated
// ISampleQuantity, made by the factory "SampleQuantity".
#pragma once

#include <string>

#include "rtti/values/RTTIInstanceBase.h"
#include "rtti_test/ISampleQuantityGen.h"

namespace halyard {

class TSampleQuantity : public TRTTIClassInstanceBase, public virtual ISampleQuantity {
 public:
  TSampleQuantity(double value, std::string unit, TRef<IRTTIClass> instanceType = nullptr);

  double GetValue() override { return FValue; }
  std::string GetUnit() override { return FUnit; }
  std::int32_t GetCount() override { return FCount; }
  void SetValue(double value) override { FValue = value; }
  void SetUnit(const std::string& value) override { FUnit = value; }
  // The sum in this quantity's unit; raises EArgumentException "Add: no quantity" for null.
  TRef<ISampleQuantity> Add(const TRef<ISampleQuantity>& other) override;
  void Scale(double factor) override;
  // The value in the invariant form, a blank and the unit.
  std::string Describe() override;
  // The sum of each argument times its position (1 to 15), which shows their order.
  std::int64_t Weigh(std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
                     std::int32_t a5, std::int32_t a6, std::int32_t a7, std::int32_t a8,
                     std::int32_t a9, std::int32_t a10, std::int32_t a11, std::int32_t a12,
                     std::int32_t a13, std::int32_t a14, std::int32_t a15) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return FInstanceType; }

 private:
  double FValue;
  std::string FUnit;
  std::int32_t FCount = 1;
  TRef<IRTTIClass> FInstanceType;
};

// Makes TSampleQuantity instances (value 0, unit "mg") for a model class.
const TRTTIInstanceFactory& SampleQuantityFactory();

// A new quantity as its interface, made where the caller cannot see its class.
TRef<ISampleQuantity> MakeSampleQuantity(double value, const std::string& unit);

}  // namespace halyard
