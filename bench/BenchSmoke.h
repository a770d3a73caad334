// The smoke run of the benchmarks (CTest label bench_smoke, bench/smoke_cases.tsv) sets
// HALYARD_BENCH_SMOKE. A case that repeats the same work a fixed number of times for its figures
// (percentiles over many runs, a mean over a few) does it once there, on the same world and the
// same sizes: a repetition shows nothing the first run did not, and the smoke run keeps no figures.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace halyard {

inline bool IsBenchSmokeRun() {
  return std::getenv("HALYARD_BENCH_SMOKE") != nullptr;
}

// The iterations of a case that fixes them: `figures` in a measuring run, one in the smoke run.
inline benchmark::IterationCount FigureIterations(benchmark::IterationCount figures) {
  return IsBenchSmokeRun() ? 1 : figures;
}

}  // namespace halyard
