// The HL7 look-up tables: the description of a code of a table held in memory, from 1 and 4
// threads, beside the string list's name=value look-up over the same lines in the same run; and
// a virtual-table query round trip through the connection manager and the HTTP server kind to
// the fake messaging server on the loopback, beside the same request posted by the server kind.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFailures.h"
#include "HL7ExchangeBenchWorld.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/calls/DVQQGenerate.h"

namespace halyard {
namespace {

using bench::TExchangeBenchWorld;

// The codes of built-in table 411, asked for in turn, in another case than stored.
const std::vector<std::string>& Codes() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> made;
    TRef<IHL7CEList> rows = GetHL7TableLookup()->HL7Table("411", true);
    for (std::int32_t row = 0; row < rows->GetCount(); ++row) {
      std::string code = rows->GetItem(row)->GetIdentifier();
      for (char& c : code) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      made.push_back(code);
    }
    if (made.size() != 30) std::abort();
    return made;
  }();
  return codes;
}

TRef<IHL7TableLookupService> Service() {
  static TRef<IHL7TableLookupService> service = [] {
    TExchangeBenchWorld::Shared_();
    HL7TableLookupStart();
    return GetHL7TableLookup();
  }();
  return service;
}

void LookupsPerSecond(benchmark::State& state) {
  state.counters["lookups_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LookupDescriptionCached(benchmark::State& state) {
  TRef<IHL7TableLookupService> service = Service();
  const std::vector<std::string>& codes = Codes();
  std::size_t next = static_cast<std::size_t>(state.thread_index());
  std::int64_t misses = 0;
  for (auto _ : state) {
    const std::string& code = codes[next++ % codes.size()];
    const std::string text = service->LookupDescription("411", code);
    if (text == code) ++misses;
    benchmark::DoNotOptimize(text);
  }
  LookupsPerSecond(state);
  state.counters["misses"] = static_cast<double>(misses);
}

// Reference: the name=value look-up of a string list holding the table's lines, which is what
// the list form of a table gives a caller.
void BM_StringListValuesReference(benchmark::State& state) {
  TRef<IHL7TableLookupService> service = Service();
  const std::vector<std::string>& codes = Codes();
  TStringList lines;
  service->FillTableList("411", lines);
  std::size_t next = static_cast<std::size_t>(state.thread_index());
  for (auto _ : state) benchmark::DoNotOptimize(lines.Values(codes[next++ % codes.size()]));
  LookupsPerSecond(state);
}

void BM_VQQRoundTripLoopback(benchmark::State& state) {
  Service();
  std::int64_t failures = 0;
  for (auto _ : state) {
    TdmVQQ query;
    query.BuildMasterTableQuery(411);
    query.RetrieveLookup(THL7MessageType::mtORU_R);
    if (query.RDTStart() < 0) ++failures;
  }
  state.counters["queries_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ReportFailures(state, failures, "queries");
}

// Reference: the same request text posted by the same server kind, nothing built or read.
void BM_HttpPostOfTheVQQRequest(benchmark::State& state) {
  TExchangeBenchWorld& world = TExchangeBenchWorld::Shared_();
  static const std::string request = [] {
    TdmVQQ query;
    query.BuildMasterTableQuery(411);
    return query.AsString();
  }();
  TRef<IHL7Connect> server = world.Manager->ServerConnection("");
  std::int64_t failures = 0;
  for (auto _ : state)
    if (server->SendHL7Message(request, THL7MessageType::mtORU_R).empty()) ++failures;
  state.counters["posts_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ReportFailures(state, failures, "posts");
}

BENCHMARK(BM_StringListValuesReference)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LookupDescriptionCached)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_HttpPostOfTheVQQRequest)->Threads(1)->UseRealTime();
BENCHMARK(BM_VQQRoundTripLoopback)->Threads(1)->UseRealTime();

}  // namespace
}  // namespace halyard
