// Enciphered 3 KB HL7 messages sent by the HTTP server kind through the PKI engine to the fake
// messaging server on the loopback (pooled keep-alive connection), from 1 and 4 threads; the
// server opens each request and seals its answer with OpenSSL's CMS functions. Beside it, in the
// same run, the reference: the engine's encipher-and-sign of the same message alone.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchFailures.h"
#include "PKISendBenchWorld.h"
#include "connection/HTTPServers.h"

namespace halyard {
namespace {

void BM_HttpSendEnciphered(benchmark::State& state) {
  TSendBenchWorld& world = TSendBenchWorld::Shared_();
  std::int64_t failures = 0;
  for (auto _ : state) {
    TRef<THTTPServer> server = TCommonServer::CreateForServer<THTTPServer>("Bench", nullptr);
    try {
      if (server->SendHL7MessageByteString(world.Message, THL7MessageType::mtORU_W).empty())
        ++failures;
    } catch (const std::exception&) {
      ++failures;
    }
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ReportFailures(state, failures, "sends");
}

// The reference: enciphering and signing the same message, nothing sent.
void BM_EncipherAndSignOnly(benchmark::State& state) {
  TSendBenchWorld& world = TSendBenchWorld::Shared_();
  TRef<IEncryptionEngine> engine = GetEncryptionManager()->GetEncryptionEngine(etPKI);
  for (auto _ : state)
    benchmark::DoNotOptimize(engine->EncryptString(world.Message, "Server Key", "Practice Key"));
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EncipherAndSignOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_HttpSendEnciphered)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
}  // namespace halyard
