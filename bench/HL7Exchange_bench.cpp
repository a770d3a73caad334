// The client's server exchange: message control IDs from the HL7 registrar, whose counter blocks
// of 100 are reserved in a settings database on disk (one committed write per 100 IDs), from 1
// and 4 threads; beside them, in the same run, the SQLite reservation alone and the ID text
// without the store. And remote procedure calls (a stored-procedure request, its one-row reply
// read back) through the connection manager and the HTTP server kind to the fake messaging
// server on the loopback; beside them the same request posted by the server kind alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "BenchFailures.h"
#include "HL7ExchangeBenchWorld.h"
#include "config/ConfigExclusiveLock.h"
#include "core/DateUtils.h"
#include "hl7client/calls/HL7SPRProcess.h"

namespace halyard {
namespace {

using bench::TExchangeBenchWorld;

void IdsPerSecond(benchmark::State& state) {
  state.counters["ids_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_NextControlID(benchmark::State& state) {
  THL7Registrar& registrar = *TExchangeBenchWorld::Shared_().Registrar;
  for (auto _ : state) benchmark::DoNotOptimize(registrar.NextControlID());
  IdsPerSecond(state);
}

// Reference: one block reservation as the registrar makes it (the counter file's lock, the read,
// the committed write), which the registrar does once per 100 IDs.
void BM_CounterReservationOnly(benchmark::State& state) {
  TExchangeBenchWorld& world = TExchangeBenchWorld::Shared_();
  TRef<IebCounterStorage> counters = world.Store->CounterStore();
  for (auto _ : state) {
    TRef<IInterface> lock = ConfigExclusiveLock(*counters);
    const int stored = counters->ReadInteger("GENERAL", "BENCHSEQUENCENO", 1);
    counters->WriteInteger("GENERAL", "BENCHSEQUENCENO", stored + 100);
  }
  state.counters["reservations_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Reference: the ID text of a bare counter increment, no store and no lock.
void BM_ControlIDTextOnly(benchmark::State& state) {
  TExchangeBenchWorld::Shared_();
  static std::atomic<std::int32_t> counter{0};
  for (auto _ : state) {
    const std::int32_t number = counter.fetch_add(1, std::memory_order_relaxed);
    benchmark::DoNotOptimize(std::string("REF") + FormatDateTime("MMDDhhmmzzz", Now()) + "-" +
                             std::to_string(number % 10000));
  }
  IdsPerSecond(state);
}

void BM_RPCRoundTripLoopback(benchmark::State& state) {
  TExchangeBenchWorld::Shared_();
  std::int64_t failures = 0;
  for (auto _ : state) {
    THL7SPRCreate call;
    if (call.BaseDirectory("") != "/srv/halyard/") ++failures;
  }
  state.counters["calls_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ReportFailures(state, failures, "calls");
}

// Reference: the same request text posted by the same server kind, nothing built or read.
void BM_HttpPostOfTheSameRequest(benchmark::State& state) {
  TExchangeBenchWorld& world = TExchangeBenchWorld::Shared_();
  TRef<IHL7Connect> server = world.Manager->ServerConnection("");
  std::int64_t failures = 0;
  for (auto _ : state)
    if (server->SendHL7Message(world.Request, THL7MessageType::mtORU_W).empty()) ++failures;
  state.counters["posts_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ReportFailures(state, failures, "posts");
}

BENCHMARK(BM_ControlIDTextOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_CounterReservationOnly)->Threads(1)->UseRealTime();
BENCHMARK(BM_NextControlID)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_HttpPostOfTheSameRequest)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RPCRoundTripLoopback)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
}  // namespace halyard
