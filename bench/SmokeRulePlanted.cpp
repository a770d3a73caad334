// The smoke run's failure rule, shown on two planted cases: one counts a failed send through the
// benchmarks' own failure report and must fail its smoke test, the other counts none and must
// pass. Not a benchmark: no figure of it means anything.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchFailures.h"

namespace halyard {
namespace {

void BM_PlantedSendsOneFails(benchmark::State& state) {
  std::int64_t failures = 0;
  for (auto _ : state) failures = 1;
  ReportFailures(state, failures, "sends");
}
BENCHMARK(BM_PlantedSendsOneFails)->Iterations(3);

void BM_PlantedSendsNoneFails(benchmark::State& state) {
  std::int64_t failures = 0;
  for (auto _ : state) benchmark::DoNotOptimize(failures);
  ReportFailures(state, failures, "sends");
}
BENCHMARK(BM_PlantedSendsNoneFails)->Iterations(3);

}  // namespace
}  // namespace halyard
