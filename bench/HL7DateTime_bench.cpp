// Reading an HL7 time stamp and showing it through a display format, which splits the format into
// tokens on every call; beside it, the platform formatter alone on the same value as a reference.
#include <benchmark/benchmark.h>

#include <string>

#include "hl7/types/HL7DateTime.h"

namespace halyard {
namespace {

const std::string kTS = "20240315143005+1000";
const std::string kFormat = "dd/mm/yyyy hh:nn:ss";

void BM_HL7TSToDateTimeAndFormatHL7TSSafe(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(HL7TSToDateTime(kTS, 0));
    benchmark::DoNotOptimize(FormatHL7TSSafe(kTS, kFormat));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HL7TSToDateTimeAndFormatHL7TSSafe);

// A partial TS, whose format loses its time tokens first.
void BM_FormatHL7TSSafeDateOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FormatHL7TSSafe("20240315", kFormat));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatHL7TSSafeDateOnly);

// Reference: the platform formatter alone.
void BM_ReferenceFormatDateTime(benchmark::State& state) {
  const TDateTime value = EncodeDateTime(2024, 3, 15, 14, 30, 5, 0);
  for (auto _ : state) benchmark::DoNotOptimize(FormatDateTime(kFormat, value));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceFormatDateTime);

}  // namespace
}  // namespace halyard
