// The medicine search boxes and the interaction check against the fake drug server in process on
// the loopback. Type-ahead: a catalogue of 50,000 made-up products behind the server's prefix
// index; each search runs what the change timer runs (query built, exchanged over MLLP, reply
// read) and ends when the drop-down's model gives every row's text and every row's concept, for
// 500 prefixes of 3 to 8 letters, with the drug look-up and with the product-pack search. The
// server's own answer time (its code alone, without the connection) stands beside each. The
// check: 20 packs and 5 allergies against prepared answers (30 drug pairs, 5 allergy rows), from
// the check starting until both lists and both report pages are made and the status bar shows
// them. Each run reports the p50, p95 and p99 (milliseconds).
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "controls_ui/qdSelectionBox.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IAL1Gen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/Allergies.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "medication/DrugServerConnection.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication/ebQDInteractions.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

constexpr std::size_t kSearchBenchProducts = 50000;
constexpr int kSearchBenchPrefixes = 500;

using TBenchClock = std::chrono::steady_clock;

// The world every figure shares: the server with the large catalogue on "DEFAULT".
struct TSearchBenchWorld {
  testnet::TFakeDrugServer Server;
  std::shared_ptr<const testnet::TFakeDrugCatalogue> Catalogue =
      std::make_shared<testnet::TFakeDrugCatalogue>(kSearchBenchProducts);
  TRef<TDrugConnections> Connections = MakeRef<TDrugConnections>();
  std::vector<std::string> Prefixes;

  TSearchBenchWorld() {
    Server.SetSearchCatalogue(Catalogue);
    Connections->Servers["DEFAULT"] =
        MakeRef<TDrugServerConnection>(Server, std::chrono::milliseconds(5000));
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Connections); });
    // Distinct prefixes of product names, 3 to 8 letters, in a fixed random order.
    std::mt19937 random(232);
    std::set<std::string> seen;
    const auto& products = Catalogue->Products();
    while (static_cast<int>(Prefixes.size()) < kSearchBenchPrefixes) {
      const std::string& name = products[random() % products.size()].Name;
      const std::size_t letters = 3 + random() % 6;
      std::string prefix = name.substr(0, letters);
      if (prefix.find(' ') != std::string::npos) continue;
      for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (seen.insert(prefix).second) Prefixes.push_back(prefix);
    }
  }
  ~TSearchBenchWorld() { SetConnectionManagerAccessor(nullptr); }
};

TSearchBenchWorld* gSearchBenchWorld = nullptr;

// Times in milliseconds with their p50, p95 and p99.
class TSearchBenchTimes {
 public:
  void Add(TBenchClock::duration value) {
    FValues.push_back(std::chrono::duration<double, std::milli>(value).count());
  }
  void Report(benchmark::State& state, const std::string& name) {
    if (FValues.empty()) return;
    std::sort(FValues.begin(), FValues.end());
    const auto at = [this](double q) {
      return FValues[static_cast<std::size_t>(q * static_cast<double>(FValues.size() - 1))];
    };
    state.counters[name + "_p50_ms"] = at(0.50);
    state.counters[name + "_p95_ms"] = at(0.95);
    state.counters[name + "_p99_ms"] = at(0.99);
  }

 private:
  std::vector<double> FValues;
};

// One search box typing each prefix in turn; the timer's step, then the rows as the drop-down
// shows them and their concepts.
template <class Combo>
void TypeAhead(benchmark::State& state) {
  TSearchBenchWorld& world = *gSearchBenchWorld;
  Combo combo;
  combo.SetChangeDelay(60000);  // the timer is never left to fire: the step runs here
  QAbstractItemModel* model = combo.Box()->VST()->model();
  TSearchBenchTimes total, server, rows;
  double rowCount = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    combo.setText(QString::fromStdString(world.Prefixes[next++ % world.Prefixes.size()]));
    const auto started = TBenchClock::now();
    combo.DoFilter();
    const auto searched = TBenchClock::now();
    const int count = model->rowCount();
    for (int row = 0; row < count; ++row) {
      benchmark::DoNotOptimize(model->data(model->index(row, 0), Qt::DisplayRole));
      benchmark::DoNotOptimize(combo.ResultSet()->GetConcept(row));
    }
    const auto ended = TBenchClock::now();
    state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
    if (!combo.SearchError().empty() || count != combo.ResultSet()->GetCount()) {
      state.SkipWithError("the search failed");
      return;
    }
    total.Add(ended - started);
    rows.Add(ended - searched);
    server.Add(world.Server.LastAnswerTime());
    rowCount += count;
  }
  total.Report(state, "search");
  server.Report(state, "server");
  rows.Report(state, "rows");
  state.counters["rows_per_search"] = rowCount / static_cast<double>(state.iterations());
}

void DrugLookupTypeAhead(benchmark::State& state) { TypeAhead<TebMIMSSelectionComboDrug>(state); }
BENCHMARK(DrugLookupTypeAhead)
    ->Iterations(kSearchBenchPrefixes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void ProductPackTypeAhead(benchmark::State& state) { TypeAhead<TMedicationSelectionCombo>(state); }
BENCHMARK(ProductPackTypeAhead)
    ->Iterations(kSearchBenchPrefixes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- The interaction check

TRef<TRxPackList> InteractionBenchPacks() {
  TRef<TRxPackList> list = MakeRef<TRxPackList>();
  for (int pack = 0; pack < 20; ++pack) {
    const std::string code = std::to_string(1000 + pack);
    list->Add(TRxPack::FromJSON(
        R"({"Description":"Product )" + code +
        R"( 20 mg tablets","TermType":"TPUU","Mappings":[{"SourceId":1,"SourceType":1,)"
        R"("CodeType":"PK","CodedValue":")" +
        code + R"(:1:1"}]})"));
  }
  return list;
}

TRef<IQDAllergies> InteractionBenchAllergies() {
  TRef<IQDAllergies> list = MakeRef<TebAllergies>();
  for (int allergy = 0; allergy < 5; ++allergy) {
    TRef<IAL1> al1 = Supports<IAL1>(THL7ComboBase::SegmentHolder("AL1"));
    al1->setAllergy_Code_Mnemonic_Description(MakeRef<TDefaultCE>(
        "A" + std::to_string(allergy), "Allergen " + std::to_string(allergy), "MIMS_DRUG", "", "",
        ""));
    list->AddAL1(al1);
  }
  return list;
}

// 30 pairs of the 20 packs, each an interaction and an action; one allergy row per allergen.
void PrepareInteractionAnswers(testnet::TFakeDrugServer& server) {
  std::string pairs;
  int made = 0;
  for (int first = 0; first < 20 && made < 30; ++first) {
    for (int second = first + 1; second < 20 && made < 30; second += 7, ++made) {
      const std::string code1 = std::to_string(1000 + first);
      const std::string code2 = std::to_string(1000 + second);
      const std::string severity = std::to_string(1 + made % 3);
      pairs += "RDT|MIMS_INTERACTION_DETAILS|" + code1 + "|" + code2 +
               "|may raise the levels of the other|Likely|L1|" +
               (made % 3 == 2 ? "Major" : made % 3 ? "Moderate" : "Minor") + "|" + severity +
               "|<p>Reference " + std::to_string(made) +
               "</p>|<b>Watch</b> the patient closely.|G" + code1 + "|G" + code2 +
               "|generic one|generic two\r" + "RDT|MIMS_INTERACTION_ACTIONS|" + code1 + "|" +
               code2 + "|A1|Monitor the levels.|G" + code1 + "|G" + code2 + "\r";
    }
  }
  server.SetRows(kDrugInteractionQuery, pairs);
  std::string allergies;
  for (int allergy = 0; allergy < 5; ++allergy) {
    const std::string n = std::to_string(allergy);
    allergies += "RDT|MIMS_ALLERGY_INTERACTIONS|100" + n + "\\S\\1\\S\\1|A" + n +
                 "\\S\\Allergen " + n + "\\S\\MIMS_DRUG|cross-sensitivity\r";
  }
  server.SetRows(kAllergyInteractionQuery, allergies);
}

void InteractionCheck(benchmark::State& state) {
  TSearchBenchWorld& world = *gSearchBenchWorld;
  PrepareInteractionAnswers(world.Server);
  const TRef<TRxPackList> packs = InteractionBenchPacks();
  const TRef<IQDAllergies> allergies = InteractionBenchAllergies();
  TStringList excluded;
  excluded.Add("Home-made remedy");
  TInteractionsDisplay display;
  TSearchBenchTimes total, drugs, allergy;
  double pages = 0;
  for (auto _ : state) {
    // Each check is a real change for the display.
    display.UpdateDrugInteractionList(nullptr, 0);
    display.UpdateAllergyInteractionList(nullptr);
    display.UpdateExcludedDrugList(nullptr);
    const auto started = TBenchClock::now();
    const TRef<TebMIMSDrugInteractionChecker> drugChecker =
        TebMIMSDrugInteractionChecker::CreateForDruglist(packs, &excluded, 0, false);
    std::int32_t count = 0;
    drugChecker->Execute(count);
    const TStringList& drugLines = drugChecker->GetInteractionsList();
    const std::string drugPage = drugChecker->GetasHTML();
    const auto drugsDone = TBenchClock::now();
    const TRef<TebMIMSAllergyInteractionChecker> allergyChecker =
        MakeRef<TebMIMSAllergyInteractionChecker>(packs, &excluded, allergies);
    const std::int32_t found = allergyChecker->Execute();
    const TStringList& allergyLines = allergyChecker->GetInteractionsList();
    const std::string allergyPage = allergyChecker->GetasHTML();
    const auto allergiesDone = TBenchClock::now();
    display.UpdateExcludedDrugList(&excluded);
    display.UpdateDrugInteractionList(&drugLines, drugChecker->GetMaxInteractionsCount());
    display.UpdateAllergyInteractionList(&allergyLines);
    const auto ended = TBenchClock::now();
    state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
    if (count != 30 || found != 5 || display.DrugInteractions().Count() != 30 ||
        display.AllergyInteractions().Count() != 5) {
      state.SkipWithError("the check did not find the prepared pairs");
      return;
    }
    total.Add(ended - started);
    drugs.Add(drugsDone - started);
    allergy.Add(allergiesDone - drugsDone);
    pages += static_cast<double>(drugPage.size() + allergyPage.size());
  }
  total.Report(state, "check");
  drugs.Report(state, "drugs");
  allergy.Report(state, "allergies");
  state.counters["page_bytes"] = pages / static_cast<double>(state.iterations());
}
BENCHMARK(InteractionCheck)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  using namespace halyard;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notes on each drop-down shown would bury the figures.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && !message.startsWith(QStringLiteral("This plugin does not support")))
      fprintf(stderr, "%s\n", qPrintable(message));
  });
  QApplication application(argc, argv);
  ScopedFolder data("halyard-medication-search-bench");
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.BaseDirectory = data.Path() + "/";
  RegisterHL7();
  StartTestFramework(services);
  {
    TSearchBenchWorld world;
    gSearchBenchWorld = &world;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gSearchBenchWorld = nullptr;
  }
  StopTestFramework();
  return 0;
}
