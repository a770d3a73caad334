// The native class of the invocation proof.
#include "SampleQuantity.h"

#include "core/Exception.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

TSampleQuantity::TSampleQuantity(double value, std::string unit, TRef<IRTTIClass> instanceType)
    : FValue(value), FUnit(std::move(unit)), FInstanceType(std::move(instanceType)) {}

TRef<ISampleQuantity> TSampleQuantity::Add(const TRef<ISampleQuantity>& other) {
  if (!other) throw EArgumentException("Add: no quantity");
  auto sum = MakeRef<TSampleQuantity>(FValue + other->GetValue(), FUnit);
  sum->FCount = FCount + other->GetCount();
  return sum;
}

void TSampleQuantity::Scale(double factor) {
  FValue *= factor;
  ++FCount;
}

std::string TSampleQuantity::Describe() { return RealToString(FValue) + " " + FUnit; }

std::int64_t TSampleQuantity::Weigh(std::int32_t a1, std::int32_t a2, std::int32_t a3,
                                    std::int32_t a4, std::int32_t a5, std::int32_t a6,
                                    std::int32_t a7, std::int32_t a8, std::int32_t a9,
                                    std::int32_t a10, std::int32_t a11, std::int32_t a12,
                                    std::int32_t a13, std::int32_t a14, std::int32_t a15) {
  const std::int32_t args[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
  std::int64_t sum = 0;
  for (int index = 0; index < 15; ++index) sum += static_cast<std::int64_t>(index + 1) * args[index];
  return sum;
}

const TRTTIInstanceFactory& SampleQuantityFactory() {
  static const TRTTIFunctionFactory factory(
      "SampleQuantity",
      [](const TRef<IRTTIClass>& aClass) -> TRef<IRTTIClassInstance> {
        return MakeRef<TSampleQuantity>(0.0, "mg", aClass);
      },
      [](const TRef<IRTTIClass>& aClass) -> TRef<IRTTIClassInstance> {
        return MakeRef<TSampleQuantity>(0.0, "", aClass);
      },
      &ISampleQuantityDesc);
  return factory;
}

TRef<ISampleQuantity> MakeSampleQuantity(double value, const std::string& unit) {
  return MakeRef<TSampleQuantity>(value, unit);
}

}  // namespace halyard
