// Enciphered and signed 3 KB HL7 messages routed over loopback HTTP and MLLP by the routing
// connections (the PKI engine, the destination key "Server Key", the reply opened with its
// signature required), from 1 and 4 threads, one connection object per send as the walk makes
// them. Beside them, in the same run, the reference: the engine's encipher-and-sign alone.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchFailures.h"
#include "PKISendBenchWorld.h"
#include "encrypt/ebEncrypt.h"
#include "routing/HTTPConnections.h"

namespace halyard {
namespace {

TTCPConnectionArgs RoutingArgs(int port) {
  TTCPConnectionArgs args;
  args.IPAddress = "127.0.0.1";
  args.Port = port;
  args.EncryptionType = "PKI";
  args.ServerKeyName = "Server Key";
  args.UnicodeAware = true;
  return args;
}

template <class TKind>
void RouteMessages(benchmark::State& state, int port) {
  TSendBenchWorld& world = TSendBenchWorld::Shared_();
  std::int64_t failures = 0;
  for (auto _ : state) {
    try {
      TRef<TKind> connection = MakeRef<TKind>(RoutingArgs(port));
      if (connection->SendHL7Message(world.Message).empty()) ++failures;
    } catch (const std::exception&) {
      ++failures;
    }
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ReportFailures(state, failures, "sends");
}

void BM_RoutedHTTP(benchmark::State& state) {
  RouteMessages<THTTPConnection>(state, TSendBenchWorld::Shared_().Fake->Port());
}

void BM_RoutedMLLP(benchmark::State& state) {
  RouteMessages<TLLPConnection>(state, TSendBenchWorld::Shared_().Mllp->Port());
}

// The reference: enciphering and signing the same message, nothing sent.
void BM_RoutingEncipherAndSignOnly(benchmark::State& state) {
  TSendBenchWorld& world = TSendBenchWorld::Shared_();
  TRef<IEncryptionEngine> engine = GetEncryptionManager()->GetEncryptionEngine(etPKI);
  for (auto _ : state)
    benchmark::DoNotOptimize(engine->EncryptString(world.Message, "Server Key", "Default"));
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RoutingEncipherAndSignOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RoutedHTTP)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RoutedMLLP)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
}  // namespace halyard
