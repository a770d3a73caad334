// The failures a case counted. A case that counts failed sends, look-ups or requests keeps the
// count as its "failures" counter and, when there are any, is reported as an error: its figures
// would otherwise be those of work that did not happen (Google Benchmark prints the case as
// "ERROR OCCURRED", which fails the smoke run).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace halyard {

// `what`: what failed, as the error names it ("sends", "look-ups").
inline void ReportFailures(benchmark::State& state, std::int64_t failures, const char* what,
                           const char* counter = "failures") {
  state.counters[counter] = static_cast<double>(failures);
  if (failures > 0)
    state.SkipWithError((std::to_string(failures) + " of " + std::to_string(state.iterations()) +
                         " " + what + " failed")
                            .c_str());
}

}  // namespace halyard
