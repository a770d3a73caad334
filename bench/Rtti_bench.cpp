// Calls into a native interface by slot beside the virtual call they stand for: the sample's
// Real getter through the interface pointer (the object made in another translation unit, so
// the call stays virtual) and by slot on a bound reference; by name and with one argument too.
#include <benchmark/benchmark.h>

#include <array>

#include "SampleQuantity.h"
#include "rtti/native/NativeInterface.h"

namespace halyard {
namespace {

void BM_RttiVirtualGetter(benchmark::State& state) {
  TRef<ISampleQuantity> quantity = MakeSampleQuantity(2.5, "mg");
  ISampleQuantity* direct = quantity.get();
  for (auto _ : state) benchmark::DoNotOptimize(direct->GetValue());
}
BENCHMARK(BM_RttiVirtualGetter);

void BM_RttiSlotGetter(benchmark::State& state) {
  TNativeRef ref = BindNative(MakeSampleQuantity(2.5, "mg"), ISampleQuantityDesc);
  for (auto _ : state) benchmark::DoNotOptimize(CallFloatGetter(ref, kISampleQuantity_GetValue));
}
BENCHMARK(BM_RttiSlotGetter);

void BM_RttiSlotCall0(benchmark::State& state) {
  TNativeRef ref = BindNative(MakeSampleQuantity(2.5, "mg"), ISampleQuantityDesc);
  for (auto _ : state) benchmark::DoNotOptimize(CallInterfaceMethod0(ref, kISampleQuantity_GetValue));
}
BENCHMARK(BM_RttiSlotCall0);

void BM_RttiByNameGetter(benchmark::State& state) {
  TNativeRef ref = BindNative(MakeSampleQuantity(2.5, "mg"), ISampleQuantityDesc);
  for (auto _ : state) benchmark::DoNotOptimize(CallByName(ref, "Value", {}));
}
BENCHMARK(BM_RttiByNameGetter);

void BM_RttiVirtualOneArgument(benchmark::State& state) {
  TRef<ISampleQuantity> quantity = MakeSampleQuantity(2.5, "mg");
  ISampleQuantity* direct = quantity.get();
  for (auto _ : state) {
    direct->Scale(1.0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RttiVirtualOneArgument);

void BM_RttiSlotOneArgument(benchmark::State& state) {
  TNativeRef ref = BindNative(MakeSampleQuantity(2.5, "mg"), ISampleQuantityDesc);
  const TNativeValue factor(1.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(CallInterfaceMethod1(ref, kISampleQuantity_Scale, factor));
  }
}
BENCHMARK(BM_RttiSlotOneArgument);

}  // namespace
}  // namespace halyard
