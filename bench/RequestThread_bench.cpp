// The request thread end to end: static executers sent through it to the fake messaging server
// on the loopback, each counted when its response event runs on the (pumped) main thread. Beside
// them, in the same run, the same request sent by a direct call on the calling thread: the
// difference of the one-at-a-time latencies is what the thread pool and the main-thread post add.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchFailures.h"
#include "BenchLatencies.h"
#include "HL7ExchangeBenchWorld.h"
#include "collections/ebPxaPool.h"
#include "hl7client/lookups/HL7Executer.h"
#include "hl7client/lookups/HL7InThread.h"
#include "logging/ebStatusManager.h"
#include "support/MainThreadQueue.h"

namespace halyard {
namespace {

using bench::TExchangeBenchWorld;

constexpr const char* kBenchRequest =
    "MSH|^~\\&|BENCH|FAC|SRV|FAC|20240601||QRY^A19|B1|P|2.3.1\rQRD|20240601|R|I|B1\r";
constexpr int kBatchRequests = 10000;

struct TRequestThreadWorld {
  // Ends posted from the workers wait here until the benchmark pumps them.
  TMainThreadQueue MainThread;
  TRef<THL7InThread> Thread;
  int Responses = 0;
  int Failures = 0;
  // Requests of the batch still to start.
  int ToSend = 0;

  TRequestThreadWorld() {
    // The pool's start-up procedures go in before the world starts the framework.
    RegisterGlobalThreadPool();
    TExchangeBenchWorld::Shared_();
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TQueueDispatcher>(MainThread); });
    Thread = MakeRef<THL7InThread>();
    Thread->SetOnReceiveServerResponse(
        [this](TObject*, bool success, std::int32_t, const std::string&) {
          ++Responses;
          if (!success) ++Failures;
          if (ToSend > 0) {
            --ToSend;
            Send(ToSend);
          }
        });
  }
  static TRequestThreadWorld& Shared_() {
    static TRequestThreadWorld* world = new TRequestThreadWorld;
    return *world;
  }
  void Send(std::int32_t token) {
    Thread->ExecuteObject(
        token, MakeRef<TStaticExecuter>(token, THL7MessageType::mtORU_R, kBenchRequest));
  }
  void AwaitResponses(int wanted) {
    if (MainThread.PumpUntil([&] { return Responses >= wanted; }, std::chrono::seconds(120)))
      return;
    std::fprintf(stderr, "%d of %d responses came\n", Responses, wanted);
    std::abort();
  }
};

// 10,000 requests, up to `range(0)` outstanding at once (each end starts the next from the main
// thread), counted at their main-thread events. A window of 32 is above the global pool's most
// workers (30 by default): dispatches then wait for a worker to come free, and a request the pool
// still refuses is counted as a failure.
void BM_RequestThreadBatch(benchmark::State& state) {
  TRequestThreadWorld& world = TRequestThreadWorld::Shared_();
  for (auto _ : state) {
    world.Responses = 0;
    world.Failures = 0;
    const int window = static_cast<int>(state.range(0));
    world.ToSend = kBatchRequests - window;
    for (int token = 0; token < window; ++token) world.Send(kBatchRequests - 1 - token);
    world.AwaitResponses(kBatchRequests);
  }
  state.counters["requests_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBatchRequests, benchmark::Counter::kIsRate);
  ReportFailures(state, world.Failures, "batches' requests");
}
BENCHMARK(BM_RequestThreadBatch)
    ->Arg(1)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// One request at a time, from ExecuteObject to its response event on the main thread.
void BM_RequestThreadOneAtATime(benchmark::State& state) {
  TRequestThreadWorld& world = TRequestThreadWorld::Shared_();
  TLatencies latencies;
  for (auto _ : state) {
    world.Responses = 0;
    const auto start = std::chrono::steady_clock::now();
    world.Send(1);
    world.AwaitResponses(1);
    latencies.Add(std::chrono::steady_clock::now() - start);
  }
  latencies.Report(state);
}
BENCHMARK(BM_RequestThreadOneAtATime)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: the same executer run by a direct call on the calling thread.
void BM_DirectStaticExecuter(benchmark::State& state) {
  TRequestThreadWorld::Shared_();
  TLatencies latencies;
  std::int64_t failures = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TRef<TStaticExecuter> executer =
        MakeRef<TStaticExecuter>(1, THL7MessageType::mtORU_R, kBenchRequest);
    if (!executer->ExecuteInCallingThread(nullptr)) ++failures;
    latencies.Add(std::chrono::steady_clock::now() - start);
  }
  latencies.Report(state);
  ReportFailures(state, failures, "executions");
}
BENCHMARK(BM_DirectStaticExecuter)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace halyard
