// The client's server exchange: message control IDs from the HL7 registrar, whose counter blocks
// of 100 are reserved in a settings database on disk (one committed write per 100 IDs), from 1
// and 4 threads; beside them, in the same run, the SQLite reservation alone and the ID text
// without the store. And remote procedure calls (a stored-procedure request, its one-row reply
// read back) through the connection manager and the HTTP server kind to the fake messaging
// server on the loopback; beside them the same request posted by the server kind alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFramework.h"
#include "config/ConfigExclusiveLock.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ConnectionManager.h"
#include "connection/HTTPServers.h"
#include "connection/ServerReachability.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "core/DateUtils.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/HL7Registrar.h"
#include "hl7client/HL7SPRProcess.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebStorageAdapters.h"
#include "support/FakeStorage.h"
#include "support/DiskCounterStore.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"

namespace halyard {
namespace {

// The PKI engine's place taken by the null engine: no ciphering, so the figures are the exchange's.
class TBenchStandInEngine : public TNullEncryptionEngine {
 public:
  TEncryptionType EncryptionType() override { return etPKI; }
};

constexpr const char* kReply =
    "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\rRDF|1|VALUE^ST\r"
    "RDT|/srv/halyard/\r";

struct TExchangeBenchWorld {
  std::string Folder;
  TRef<TDiskCounterStore> Store;
  TRef<TFakeSharedStorage> Shared = MakeRef<TFakeSharedStorage>();
  TRef<THL7Registrar> Registrar;
  TRef<TConnectionManager> Manager;
  std::unique_ptr<testnet::TFakeHttpServer> Fake;
  std::string Request;  // the request of one call, as sent

  TExchangeBenchWorld() {
    EndEarlierBenchFramework();
    char folder[] = "/tmp/halyard-exchange-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    Folder = folder;
    Store = MakeRef<TDiskCounterStore>(Folder + "/Halyard.cnt.db3");
    Store->Global()->FileName = Folder + "/Halyard.db3";
    Store->Global()->Set("GENERAL", "SERVER", "Rpc");
    RegisterConfig();
    RegisterHL7();
    RegisterHTTPServerKinds();
    TTestServices services;
    services.Store = Store;
    services.GlobalStorage = Store->Global();
    services.UserStorage = MakeRef<TFakeStorage>();
    services.SharedStorage = Shared;
    services.BaseDirectory = Folder + "/";
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    StartEncryptionManager();
    GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                           EncryptionEngineClass<TBenchStandInEngine>());
    CreateHTTPSClientPool();
    ClearConnectionCaches();
    Registrar = MakeRef<THL7Registrar>();
    RunningTestFramework().FHL7Registrar = Registrar;

    Fake = std::make_unique<testnet::TFakeHttpServer>(testnet::TFamily::IPv4, nullptr,
                                                      std::chrono::milliseconds(30000));
    Fake->On("POST", "/qd/hl7/", {testnet::THttpReply::Text(200, "OK", kReply, "application/x-pki")});
    const std::string section = "SERVERS\\Rpc";
    Shared->Set(section, "CLASSNAME", "THTTPServer");
    Shared->Set(section, "HOSTNAME", "127.0.0.1");
    Shared->Set(section, "PORT", std::to_string(Fake->Port()));
    Shared->Set(section, "PATH", "/qd/");
    Shared->Set(section, "ENCRYPTION", "etPKI");
    Shared->Set(section, "KEY", "Server Key");
    Manager = MakeRef<TConnectionManager>();
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });

    THL7SPRCreate call;
    if (call.BaseDirectory("") != "/srv/halyard/") std::abort();
    const std::vector<testnet::THttpRequest> requests = Fake->Requests();
    Request = requests.back().Body;
  }
  static TExchangeBenchWorld& Shared_() {
    static TExchangeBenchWorld* world = new TExchangeBenchWorld;
    return *world;
  }
};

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
  state.counters["failures"] = static_cast<double>(failures);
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
  state.counters["failures"] = static_cast<double>(failures);
}

BENCHMARK(BM_ControlIDTextOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_CounterReservationOnly)->Threads(1)->UseRealTime();
BENCHMARK(BM_NextControlID)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_HttpPostOfTheSameRequest)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RPCRoundTripLoopback)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
}  // namespace halyard
