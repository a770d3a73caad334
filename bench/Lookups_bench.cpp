// The provider look-up's list fill: a 500-record staff reply loaded, every record cached and
// turned into a row of the provider list (a model under a tree view, filled as "Lookup
// Provider" fills it), its two halves apart and the additions into an empty cache, beside
// loading the same reply into a message container alone. The provider list's online statuses: a
// million reads of 500 known providers from two threads beside a locked hash map, and painting
// 40 visible rows of a 1,000-entry list with and without them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "dialogs_ui/lookups/StaffLookupQuery.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "dialogs_ui/providers/FraXCNListEdit.h"
#include "hl7/HL7TestIdentifiers.h"
#include "hl7/ISTFGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7client/caches/OnlineCache.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "support/FakeStorage.h"
#include "support/FakeStore.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

constexpr int kLookupsBenchRecords = 500;

const std::string& LookupsBenchReply() {
  static const std::string reply = [] {
    std::string text = "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r";
    for (int record = 0; record < kLookupsBenchRecords; ++record) {
      const std::string n = std::to_string(100000 + record);
      // A valid provider number, as a server sends: the cache indexes it and a second fill
      // refreshes the same records instead of adding them again.
      text += "STF|PK" + n + "|" + ProviderNumber(n, '1') + "^^^AUSHICPR^UPIN|Family" + n +
              "^Given^^^Dr||||A||" +
              (record % 2 ? "1" : "0") + "^^QD_ROUTABLE|^WPN^PH^^^^029999" + n.substr(2) + "|" + n +
              " Long Street^Practice " + n +
              "^Sydney^NSW^2000|||||||General "
              "practitioner\r";
    }
    return text;
  }();
  return reply;
}

void StaffReplyIntoList(benchmark::State& state) {
  auto cache = MakeRef<TSTFCache>();
  // The provider list as the dialog keeps it: one six-column model under a tree view, emptied
  // before each fill.
  QStandardItemModel model(0, 6);
  QTreeView view;
  view.setModel(&model);
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);
  const QIcon onlineIcon = view.style()->standardIcon(QStyle::SP_DialogApplyButton);
  for (auto _ : state) {
    THL7ComboBase reply;
    reply.LoadFromString(LookupsBenchReply());
    model.removeRows(0, model.rowCount());
    AppendStaffRows(model, reply.HL7Decoder(), 2, false, onlineIcon, cache);
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * kLookupsBenchRecords);
}
BENCHMARK(StaffReplyIntoList)->Unit(benchmark::kMillisecond);

// The two halves of the fill: the rows' texts alone, and the cache's additions alone.
void StaffReplyRowsOnly(benchmark::State& state) {
  auto cache = MakeRef<TSTFCache>();
  for (auto _ : state) {
    THL7ComboBase reply;
    reply.LoadFromString(LookupsBenchReply());
    THL7MsgTranslator& translator = reply.HL7Decoder();
    for (int index = 2; index < translator.GetCount(); ++index)
      benchmark::DoNotOptimize(
          StaffRow(Supports<ISTF>(translator.GetSegment(index)), cache).Caption);
  }
  state.SetItemsProcessed(state.iterations() * kLookupsBenchRecords);
}
BENCHMARK(StaffReplyRowsOnly)->Unit(benchmark::kMillisecond);

// The reply loaded and every record added to `cache` in one batch.
void AddStaffReplyToCache(TSTFCache& cache) {
  THL7ComboBase reply;
  reply.LoadFromString(LookupsBenchReply());
  THL7MsgTranslator& translator = reply.HL7Decoder();
  cache.BeginUpdate();
  for (int index = 2; index < translator.GetCount(); ++index)
    cache.AddSTF(Supports<ISTF>(translator.GetSegment(index)));
  cache.EndUpdate();
}

void StaffReplyCacheOnly(benchmark::State& state) {
  auto cache = MakeRef<TSTFCache>();
  for (auto _ : state) AddStaffReplyToCache(*cache);
  state.SetItemsProcessed(state.iterations() * kLookupsBenchRecords);
  state.counters["cached"] = static_cast<double>(cache->Count());
}
BENCHMARK(StaffReplyCacheOnly)->Unit(benchmark::kMillisecond);

// The cache's additions into an empty cache: every record new to it, as at the first look-up.
void StaffReplyIntoEmptyCache(benchmark::State& state) {
  for (auto _ : state) {
    auto cache = MakeRef<TSTFCache>();
    AddStaffReplyToCache(*cache);
    benchmark::DoNotOptimize(cache->Count());
  }
  state.SetItemsProcessed(state.iterations() * kLookupsBenchRecords);
}
BENCHMARK(StaffReplyIntoEmptyCache)->Unit(benchmark::kMillisecond);

void StaffReplyLoadReference(benchmark::State& state) {
  for (auto _ : state) {
    THL7ComboBase reply;
    reply.LoadFromString(LookupsBenchReply());
    benchmark::DoNotOptimize(reply.HL7Decoder().GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kLookupsBenchRecords);
}
BENCHMARK(StaffReplyLoadReference)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Online statuses

constexpr int kOnlineBenchIDs = 500;
constexpr int kOnlineBenchCalls = 1000000;

std::vector<std::string> OnlineBenchIDs() {
  std::vector<std::string> ids;
  for (int n = 0; n < kOnlineBenchIDs; ++n) ids.push_back(std::to_string(100000 + n) + "1A");
  return ids;
}

// Half of the calls on each of two threads; `read` answers one ID.
template <typename Read>
void OnlineBenchTwoThreads(const std::vector<std::string>& ids, Read read) {
  auto half = [&ids, &read](int offset) {
    for (int call = 0; call < kOnlineBenchCalls / 2; ++call) {
      const auto at = static_cast<std::size_t>((call + offset) % kOnlineBenchIDs);
      benchmark::DoNotOptimize(read(ids[at]));
    }
  };
  std::thread second(half, 250);
  half(0);
  second.join();
}

void OnlineStatusKnownIDs(benchmark::State& state) {
  const std::vector<std::string> ids = OnlineBenchIDs();
  auto map = MakeRef<TOnLineCache>();
  for (std::size_t n = 0; n < ids.size(); ++n)
    map->AddStatus(ids[n], n % 2 ? kProviderOnline : kProviderNotOnline);
  map->SetInitialised(true);
  for (auto _ : state)
    OnlineBenchTwoThreads(ids,
                          [&map](const std::string& id) { return map->ProviderIsOnline(id); });
  state.SetItemsProcessed(state.iterations() * kOnlineBenchCalls);
}
BENCHMARK(OnlineStatusKnownIDs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same reads of a plain hash map under a mutex, IDs compared exactly.
void OnlineStatusLockedMapReference(benchmark::State& state) {
  const std::vector<std::string> ids = OnlineBenchIDs();
  std::unordered_map<std::string, std::uint8_t> statuses;
  for (std::size_t n = 0; n < ids.size(); ++n) statuses[ids[n]] = n % 2 ? 0 : 1;
  std::mutex lock;
  for (auto _ : state)
    OnlineBenchTwoThreads(ids, [&](const std::string& id) {
      std::lock_guard<std::mutex> guard(lock);
      const auto found = statuses.find(id);
      return found == statuses.end() ? std::uint8_t(2) : found->second;
    });
  state.SetItemsProcessed(state.iterations() * kOnlineBenchCalls);
}
BENCHMARK(OnlineStatusLockedMapReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Painting the 40 rows a 1,000-entry list shows, statuses known; argument 1 with the status
// pictures, 0 without them (the reference).
void ProviderListPaint(benchmark::State& state) {
  const bool withStatus = state.range(0) != 0;
  std::string text;
  for (int n = 0; n < 1000; ++n)
    text += (n ? "~" : "") + std::to_string(100000 + n) + "1A^Family" + std::to_string(n) +
            "^Given^^^Dr";
  TFraXCNList frame;
  frame.SetXCNList(MakeRef<TDefaultXCNList>(text));
  frame.XCNCheckInitiated = true;  // no background check: every status is stored below
  for (int n = 0; n < 1000; ++n)
    frame.OnlineCache()->AddStatus(std::to_string(100000 + n) + "1A", n % 3 ? 0 : 1);
  frame.SetShowOnlineStatus(withStatus);
  QListView* list = frame.ListBox();
  const int rowHeight = list->sizeHintForRow(0);
  frame.resize(420, rowHeight * 40 + 60);
  frame.show();
  const QSize size(list->viewport()->width(), rowHeight * 40);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    list->viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(ProviderListPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  using namespace halyard;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ScopedFolder data("halyard-lookups-bench");
  RegisterConfig();
  RegisterHL7();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.BaseDirectory = data.Path() + "/";
  StartTestFramework(services);
  // The provider cache normalises provider numbers through the registrar.
  RunningTestFramework().FStore = MakeRef<TFakeStore>();
  RunningTestFramework().FHL7Registrar = MakeRef<THL7Registrar>();
  SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetSTFCacheDispatcher(nullptr);
  RunningTestFramework().FHL7Registrar = nullptr;
  RunningTestFramework().FStore = nullptr;
  ReleaseFrameworkConfig();
  StopTestFramework();
  return 0;
}
