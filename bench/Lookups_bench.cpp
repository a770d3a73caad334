// The provider look-up's list fill: a 500-record staff reply loaded, every record cached and
// turned into a list row of the result model (as "Lookup Provider" fills its list), its two
// halves apart, beside loading the same reply into a message container alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <string>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "dialogs_ui/StaffLookupQuery.h"
#include "hl7/HL7TestIdentifiers.h"
#include "hl7/ISTFGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7Registrar.h"
#include "hl7client/USTFCache.h"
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
  for (auto _ : state) {
    THL7ComboBase reply;
    reply.LoadFromString(LookupsBenchReply());
    QStandardItemModel model(0, 6);
    VisitStaffReply(
        reply.HL7Decoder(), 2, false,
        [&model](std::int32_t, const TStaffRow& row) {
          model.appendRow({new QStandardItem(QString::fromStdString(row.Caption)),
                           new QStandardItem(QString::fromStdString(row.JobTitle)),
                           new QStandardItem(QString::fromStdString(row.PracticeName)),
                           new QStandardItem(QString::fromStdString(row.Phone)),
                           new QStandardItem(QString::fromStdString(row.Address)),
                           new QStandardItem(QString::fromStdString(row.ProviderID))});
        },
        cache);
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

void StaffReplyCacheOnly(benchmark::State& state) {
  auto cache = MakeRef<TSTFCache>();
  for (auto _ : state) {
    THL7ComboBase reply;
    reply.LoadFromString(LookupsBenchReply());
    THL7MsgTranslator& translator = reply.HL7Decoder();
    cache->BeginUpdate();
    for (int index = 2; index < translator.GetCount(); ++index)
      cache->AddSTF(Supports<ISTF>(translator.GetSegment(index)));
    cache->EndUpdate();
  }
  state.SetItemsProcessed(state.iterations() * kLookupsBenchRecords);
  state.counters["cached"] = static_cast<double>(cache->Count());
}
BENCHMARK(StaffReplyCacheOnly)->Unit(benchmark::kMillisecond);

void StaffReplyLoadReference(benchmark::State& state) {
  for (auto _ : state) {
    THL7ComboBase reply;
    reply.LoadFromString(LookupsBenchReply());
    benchmark::DoNotOptimize(reply.HL7Decoder().GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kLookupsBenchRecords);
}
BENCHMARK(StaffReplyLoadReference)->Unit(benchmark::kMillisecond);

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
