// The provider cache: cached look-ups (a detached copy of the record) from 1 and 4 threads, a save
// of 5,000 records, a record received again added to them, and one uncached look-up that asks
// the fake messaging server on the loopback through the connection manager. Beside them, in the
// same run: the index probe alone, the copy of one record alone (parsed from its text, and over
// its line kept as text), the same bytes written atomically without the message, the record
// written alone, and the same query text posted by the server kind alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchFailures.h"
#include "HL7ExchangeBenchWorld.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Validators.h"
#include "hl7client/caches/USTFCache.h"
#include "platform/AtomicFile.h"

namespace halyard {
namespace {

using bench::TExchangeBenchWorld;

constexpr int kRecords = 5000;
constexpr const char* kProviderNumber = "0001234W";
constexpr const char* kMFQReplyHeader = "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r";

std::string MakerID(int serial) {
  const std::string stem = "AB4000" + std::to_string(10000 + serial).substr(1);
  for (char check : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    if (IsValidQuandrelID(stem + check, false)) return stem + check;
  std::abort();
}

std::string STFLine(const std::string& key, const std::string& cx) {
  return "STF|" + key + "|" + cx + "|Family^Given^^^Dr||||||1^^QD_ROUTABLE|^WPN^PH^^^^5551234|" +
         "1 Main St^^Town^VIC^3000";
}

struct TCacheBenchWorld {
  TExchangeBenchWorld& Exchange = TExchangeBenchWorld::Shared_();
  TRef<TSTFCache> Cache;
  std::vector<std::string> IDs;
  std::string ProviderReply;
  std::string ProviderRequest;  // the uncached look-up's query, as sent

  TCacheBenchWorld() {
    SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
    ProviderReply = std::string(kMFQReplyHeader) +
                    STFLine("PKP", std::string(kProviderNumber) + "^^^AUSHICPR^UPIN") + "\r";
    {
      std::lock_guard<std::mutex> guard(Exchange.ResponderLock);
      Exchange.Responder = [this](const std::string& request) -> std::string {
        if (request.find("MFQ^M02") == std::string::npos) return bench::kExchangeReply;
        if (request.find(kProviderNumber) != std::string::npos) return ProviderReply;
        return kMFQReplyHeader;
      };
    }
    // The maker's identifiers are known by the installation's own assigning authority.
    TRef<IHL7HD> aa = Exchange.Registrar->MyAssigningAuthority();
    const std::string authority =
        aa->GetNameSpaceID() + "&" + aa->GetUniversalID() + "&" + aa->GetUniversalIDType();
    Cache = MakeRef<TSTFCache>();
    Cache->Initialise();
    Cache->BeginUpdate();
    for (int serial = 0; serial < kRecords; ++serial) {
      IDs.push_back(MakerID(serial));
      TRef<ISTF> stf;
      THL7ComboBase::SegmentFromString(
          "STF", STFLine("PK" + std::to_string(serial), IDs.back() + "^^^" + authority + "^UPIN"),
          stf);
      Cache->AddSTF(stf);
    }
    Cache->EndUpdate();
    // A refresh now, so that the look-ups below find the cache fresh.
    Cache->RunBackgroundRefresh();
    if (Cache->Count() != kRecords || !Cache->HaveProviderinCache(IDs[17])) std::abort();
    if (!Cache->STFFromProviderNo(kProviderNumber, "UPIN", false, false)) std::abort();
    ProviderRequest = Exchange.Fake->Requests().back().Body;
  }
  static TCacheBenchWorld& Shared_() {
    static TCacheBenchWorld* world = new TCacheBenchWorld;
    return *world;
  }
};

void Rate(benchmark::State& state, const char* name) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CachedLookUp(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  std::size_t next = static_cast<std::size_t>(state.thread_index()) * 997;
  for (auto _ : state) {
    const std::string& id = world.IDs[next++ % world.IDs.size()];
    benchmark::DoNotOptimize(world.Cache->STFFromProviderNo(id, "UPIN", false, true));
  }
  Rate(state, "lookups_per_s");
}

// Reference: the index probe alone, no copy.
void BM_IndexProbeOnly(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  std::size_t next = static_cast<std::size_t>(state.thread_index()) * 997;
  for (auto _ : state)
    benchmark::DoNotOptimize(world.Cache->HaveProviderinCache(world.IDs[next++ % world.IDs.size()]));
  Rate(state, "probes_per_s");
}

// Reference: the copy of one record alone (a record of its own made from its text), as every
// look-up makes it.
void BM_RecordCopyOnly(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  const std::string text = THL7ComboBase::SegmentString("STF", world.Cache->GetSTF(17));
  for (auto _ : state) {
    TRef<ISTF> copy;
    benchmark::DoNotOptimize(THL7ComboBase::SegmentFromString("STF", text, copy));
  }
  Rate(state, "copies_per_s");
}

// Reference: the copy of one record over its line kept as text, as a look-up makes it for a
// record whose line a parsed copy gives back unchanged.
void BM_RecordLineCopyOnly(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  const std::string text = THL7ComboBase::SegmentString("STF", world.Cache->GetSTF(17));
  for (auto _ : state) benchmark::DoNotOptimize(THL7ComboBase::SegmentFromLine(text));
  Rate(state, "copies_per_s");
}

void BM_Save5000(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  const std::string fileName = world.Exchange.Folder + "/bench.STF";
  for (auto _ : state) world.Cache->SaveToFile(fileName);
  Rate(state, "saves_per_s");
}

// Reference: the same bytes written atomically, without the message.
void BM_AtomicWriteOfTheSameBytes(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  const std::string fileName = world.Exchange.Folder + "/bench-raw.STF";
  world.Cache->SaveToFile(fileName);
  THL7ComboBase saved;
  saved.LoadFromFile(fileName);
  const std::string bytes = saved.AsString();
  for (auto _ : state) WriteFileAtomically(fileName, bytes);
  Rate(state, "writes_per_s");
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// A record received again, added to the 5,000 (it replaces its copy in place), as each record
// of a refresh is: checked as the next load would take it, written and indexed.
void BM_AddReceivedRecord(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  const TRef<ISTF> stf = world.Cache->GetSTF(17);
  world.Cache->BeginUpdate();
  for (auto _ : state) world.Cache->AddSTF(stf);
  world.Cache->EndUpdate();
  Rate(state, "additions_per_s");
}

// Reference: the record written into a segment of its own, the least an addition does.
void BM_RecordWriteOnly(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  const TRef<ISTF> stf = world.Cache->GetSTF(17);
  for (auto _ : state) benchmark::DoNotOptimize(THL7ComboBase::SegmentString("STF", stf));
  Rate(state, "writes_per_s");
}

// Each look-up misses (the cache is emptied first, outside the timing): the query, the reply, the
// record added and the file saved.
void BM_UncachedLookUpLoopback(benchmark::State& state) {
  TCacheBenchWorld::Shared_();  // the fake server and its reply
  TRef<TSTFCache> cache = MakeRef<TSTFCache>();
  cache->RunBackgroundRefresh();  // an empty cache: fresh without a query
  std::int64_t failures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cache->Clear();
    state.ResumeTiming();
    if (!cache->STFFromProviderNo(kProviderNumber, "UPIN", false, true)) ++failures;
  }
  Rate(state, "lookups_per_s");
  ReportFailures(state, failures, "look-ups");
}

// Reference: the same query text posted by the same server kind, nothing built or read.
void BM_HttpPostOfTheSameQuery(benchmark::State& state) {
  TCacheBenchWorld& world = TCacheBenchWorld::Shared_();
  TRef<IHL7Connect> server = world.Exchange.Manager->ServerConnection("");
  std::int64_t failures = 0;
  for (auto _ : state)
    if (server->SendHL7Message(world.ProviderRequest, THL7MessageType::mtSTF).empty()) ++failures;
  Rate(state, "posts_per_s");
  ReportFailures(state, failures, "posts");
}

BENCHMARK(BM_IndexProbeOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RecordCopyOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RecordLineCopyOnly)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_CachedLookUp)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_AtomicWriteOfTheSameBytes)->UseRealTime();
BENCHMARK(BM_Save5000)->UseRealTime();
BENCHMARK(BM_RecordWriteOnly)->UseRealTime();
BENCHMARK(BM_AddReceivedRecord)->UseRealTime();
BENCHMARK(BM_HttpPostOfTheSameQuery)->UseRealTime();
BENCHMARK(BM_UncachedLookUpLoopback)->UseRealTime();

}  // namespace
}  // namespace halyard
