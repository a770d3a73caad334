// The generated JSON document of the JSON and BJSON benchmarks, and what the benchmarks that
// compare sizes report beside their time.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace halyard {

// Records of objects, arrays, numbers and ASCII and non-ASCII strings until `size` bytes.
inline std::string MakeDocument(std::size_t size) {
  std::mt19937 random(42);
  const char* words[] = {"alpha", "beta", "gamma", "Zürich", "café", "naïve €", "delta\\n",
                         "epsilon \\\"quoted\\\"", "日本語", "omega"};
  std::string text = "[";
  for (int record = 0; text.size() < size; ++record) {
    if (record > 0) text += ",\n";
    text += "{\"id\":" + std::to_string(record) + ",\"name\":\"" + words[random() % 10] + " " +
            words[random() % 10] + "\",\"score\":" + std::to_string(random() % 100000) + "." +
            std::to_string(random() % 1000) + ",\"ratio\":-" + std::to_string(random() % 9) +
            ".5e-3,\"active\":" + (random() % 2 ? "true" : "false") +
            ",\"tags\":[\"" + words[random() % 10] + "\",\"" + words[random() % 10] +
            "\",null],\"nested\":{\"a\":" + std::to_string(random() % 1000) +
            ",\"b\":[1,2,3,{\"c\":\"" + words[random() % 10] + "\"}]}}";
  }
  return text + "]";
}

// The generated document of `megabytes` MB, made once per size and shared by the JSON and BJSON
// benchmarks.
inline const std::string& DocumentOfMegabytes(std::int64_t megabytes) {
  static std::map<std::int64_t, std::string> documents;
  std::string& text = documents[megabytes];
  if (text.empty()) text = MakeDocument(static_cast<std::size_t>(megabytes) << 20);
  return text;
}

// The largest size (500 MB) holds several GB while it runs: it runs only when the filter names
// it (--benchmark_filter=<name>/500), one such case at a time on a shared machine.
inline bool SkipHugeUnlessAsked(benchmark::State& state, std::int64_t megabytes) {
  if (megabytes < 500 || benchmark::GetBenchmarkFilter().find("/500") != std::string::npos)
    return false;
  state.SkipWithError("500 MB runs only when asked for: --benchmark_filter=<name>/500");
  return true;
}

// What the timed loop cost beside its time, per iteration: page faults and system time (where
// memory fresh from the system shows), and the time per MB of the document (ms_per_MB), the
// figure that should not grow with the size; the bytes processed are the document's. Made just
// before the loop, reported just after it.
class TBenchUsage {
 public:
  TBenchUsage() : FStartTime(std::chrono::steady_clock::now()) { getrusage(RUSAGE_SELF, &FStart); }
  void Report(benchmark::State& state, std::size_t documentBytes) const {
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - FStartTime;
    rusage end {};
    getrusage(RUSAGE_SELF, &end);
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["faults"] = benchmark::Counter(
        static_cast<double>(end.ru_minflt - FStart.ru_minflt + end.ru_majflt - FStart.ru_majflt),
        perIteration);
    state.counters["sys_ms"] = benchmark::Counter(
        Milliseconds(end.ru_stime) - Milliseconds(FStart.ru_stime), perIteration);
    const double megabytes = static_cast<double>(documentBytes) / (1 << 20);
    state.counters["ms_per_MB"] = benchmark::Counter(elapsed.count() / megabytes, perIteration);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(documentBytes));
  }

 private:
  static double Milliseconds(const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; }
  std::chrono::steady_clock::time_point FStartTime;
  rusage FStart {};
};

}  // namespace halyard
