// The concept cache's hits: RetrieveConcept of an identifier already cached, beside the work a
// hit cannot avoid (the identifier upper-cased and found in a std::unordered_map under an
// uncontended mutex); and SnomedQuery answered from the query table with a list of 100 concepts
// (its key is the QRD's digest, so a hit writes the QRD and digests it), per call and as p99 in
// microseconds, alone and with 4 threads at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchFramework.h"
#include "core/StrCase.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/FakeTerminologyServer.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebSMObjects.h"

#ifndef HALYARD_TERMINOLOGY_DATA
#error "HALYARD_TERMINOLOGY_DATA names the synthetic concept set"
#endif

namespace halyard {
namespace {

constexpr const char* kCachedConcept = "404684003";
constexpr int kSearchRows = 100;

class TBenchConnections : public TStubConnectionManager {
 public:
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
  TRef<TFakeTerminologyServer> Server = MakeRef<TFakeTerminologyServer>(
      std::string(HALYARD_TERMINOLOGY_DATA) + "/concepts.tsv", "DEFAULT");
};

struct TWorld {
  ScopedFolder Folder{"terminology-cache-bench"};
  TRef<TBenchConnections> Connections = MakeRef<TBenchConnections>();
  TRef<ISMQuery> Query;
};

TWorld& World() {
  static TWorld* world = [] {
    EndEarlierBenchFramework();
    auto* made = new TWorld;  // lives for the process; its folder goes at the process's end
    RemoveAtProcessEnd(made->Folder.Path());
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.BaseDirectory = made->Folder.Path() + "/";
    StartTestFramework(services);
    RegisterHL7();
    RegisterTerminology();
    SetConnectionManagerAccessor([made] { return TRef<IConnectionManager>(made->Connections); });
    // A search whose answer lists 100 concepts.
    std::string rows;
    for (int i = 0; i < kSearchRows; ++i) {
      TFakeConcept item;
      item.ID = std::to_string(900000000 + i);
      item.Status = "0";
      item.FullySpecifiedName = "Bench concept " + std::to_string(i) + " (finding)";
      item.Primitive = "1";
      item.Preferred = "Bench concept " + std::to_string(i);
      rows += made->Connections->Server->ConceptRow(item);
    }
    made->Connections->Server->SetReplyFor(
        "CONCEPT_SEARCH", std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA|Q1\r" + rows);
    made->Query = SMCache()->QueryObject();
    made->Query->SetSearchString("bench concept");
    if (SMCache()->SnomedQuery(made->Query, false)->ChildCount() != kSearchRows) std::abort();
    if (!SMCache()->RetrieveConcept(kCachedConcept)) std::abort();
    return made;
  }();
  return *world;
}

void BM_RetrieveConcept_Cached(benchmark::State& state) {
  World();
  TRef<ISMCache> cache = SMCache();
  const std::string id = kCachedConcept;
  for (auto _ : state) benchmark::DoNotOptimize(cache->RetrieveConcept(id));
}

void BM_RetrieveConcept_Reference_MapUnderMutex(benchmark::State& state) {
  World();
  TRef<ISMConcept> cached = SMCache()->RetrieveConcept(kCachedConcept);
  std::unordered_map<std::string, TRef<ISMConcept>> table;
  table.emplace(kCachedConcept, cached);
  for (int i = 0; i < 64; ++i) table.emplace(std::to_string(100000000 + i), cached);
  std::mutex lock;
  const std::string id = kCachedConcept;
  for (auto _ : state) {
    const std::string key = UpperCase(id);
    std::lock_guard<std::mutex> guard(lock);
    const auto found = table.find(key);
    TRef<ISMConcept> result = found == table.end() ? nullptr : found->second;
    benchmark::DoNotOptimize(result);
  }
}

void BM_SnomedQuery_FromTheQueryTable(benchmark::State& state) {
  TRef<ISMQuery> query = World().Query;
  TRef<ISMCache> cache = SMCache();
  std::vector<std::int64_t> ns;
  ns.reserve(1 << 20);
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    TRef<ISMConceptList> list = cache->SnomedQuery(query, false);
    ns.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now() - started)
                     .count());
    if (list->ChildCount() != kSearchRows) state.SkipWithError("not answered from the table");
  }
  std::sort(ns.begin(), ns.end());
  if (!ns.empty()) {
    // Each thread's figure, averaged over the threads.
    const auto at = [&](double q) {
      return static_cast<double>(ns[static_cast<std::size_t>(q * static_cast<double>(ns.size() - 1))]) /
             1000.0;
    };
    state.counters["p50_us"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
    state.counters["p99_us"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
  }
}

BENCHMARK(BM_RetrieveConcept_Cached);
BENCHMARK(BM_RetrieveConcept_Reference_MapUnderMutex);
BENCHMARK(BM_SnomedQuery_FromTheQueryTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnomedQuery_FromTheQueryTable)->Threads(4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard
