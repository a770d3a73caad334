// Round-trip times of one benchmark run, reported as the p50 and p99 counters (microseconds) and
// the round trips per second.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace halyard {

class TLatencies {
 public:
  void Add(std::chrono::nanoseconds value) { FValues.push_back(value.count()); }
  void Report(benchmark::State& state) {
    if (FValues.empty()) return;
    std::sort(FValues.begin(), FValues.end());
    auto at = [&](double q) {
      return static_cast<double>(FValues[static_cast<std::size_t>(q * (FValues.size() - 1))]) / 1000.0;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["round_trips"] =
        benchmark::Counter(static_cast<double>(FValues.size()), benchmark::Counter::kIsRate);
  }

 private:
  std::vector<std::int64_t> FValues;
};

}  // namespace halyard
