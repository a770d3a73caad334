// The request selector's filter over a 20,000-line combined catalogue: one keystroke to a
// counted result, beside a plain upper-case-and-find scan of the same lines in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "config/RegisterConfig.h"
#include "dialogs_ui/orders/HL7RequestSelector.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "repository/ebAUSPathList.h"
#include "support/FakeStore.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Compares filtering in the request selector with a plain scan of the same generated catalogue
// rows. The main function brings up Qt, the configuration and the test framework, writes the rows
// to a virtual file, loads them and builds the selector, then publishes that world through a
// global pointer and runs the benchmarks. Both benchmarks take their keys from one alternating
// function and reach the data through that pointer, so they can run only between its setting and
// its clearing.
constexpr int kOrdersBenchLines = 20000;

// Data is declared before Selector, so on destruction the selector, which was built over Data,
// goes first.
struct TOrdersBenchWorld {
  std::vector<std::string> Lines;
  TRef<THL7RequestData> Data;
  std::unique_ptr<THL7RequestSelector> Selector;
};

TOrdersBenchWorld* gOrdersBench = nullptr;

// Alternating texts, so every call is a changed filter.
const char* OrdersBenchKey(std::int64_t i) {
  // An even counter gives glyc, an odd one gluc. Each occurs in one of the four row kinds, so
  // either key matches 5,000 of the 20,000 rows in the plain scan.
  return i % 2 ? "gluc" : "glyc";
}

void SelectorFilterKeystroke(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    gOrdersBench->Selector->SetFilter(OrdersBenchKey(i++));
    benchmark::DoNotOptimize(gOrdersBench->Selector->Count());
  }
}
BENCHMARK(SelectorFilterKeystroke)->Unit(benchmark::kMillisecond);

void PlainSubstringScan(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    std::string key = OrdersBenchKey(i++);
    std::transform(key.begin(), key.end(), key.begin(), ::toupper);
    int count = 0;
    for (const std::string& line : gOrdersBench->Lines) {
      // A fresh copy is made per line and per round, so the scan's time includes it; Lines itself
      // keeps its mixed case.
      std::string upper = line;
      std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
      if (upper.find(key) != std::string::npos) ++count;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(PlainSubstringScan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  using namespace halyard;
  // Must come before QApplication is constructed, which picks the platform plugin; a value already
  // in the environment wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ScopedFolder data("halyard-orders-bench");
  RegisterConfig();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeGlobalStorage>();
  services.StorageSync = MakeRef<TCountingSync>();
  services.BaseDirectory = data.Path() + "/";
  StartTestFramework(services);
  FrameworkConfig()->DataRepositoryConfig()->SetEnabled(false);
  {
    // The inner scope destroys the world before the configuration and framework are released
    // below.
    TOrdersBenchWorld world;
    std::string text = AusPathNamesLine() + "\r\n" + AusPathLabelsLine() + "\r\n";
    const char* const kinds[] = {"Glucose", "Glycated haemoglobin", "Ferritin", "Chest X-ray"};
    for (int line = 0; line < kOrdersBenchLines; ++line) {
      const std::string row = std::to_string(line) + ",T" + std::to_string(line) + ",\"" +
                              kinds[line % 4] + " " + std::to_string(line) + "\",path";
      world.Lines.push_back(row);
      text += row + "\r\n";
    }
    const TRef<THL7Files> files = MakeRef<THL7Files>();
    files->AddVirtualFile(kAusPathFile, data.Write("AUSPATH", text), "hash");
    files->AddVirtualFile(kClinicalFile, data.Write("CLINICAL", ""), "hash");
    world.Data = MakeRef<THL7RequestData>(false, files, [] { return TRequestDataSettings{}; });
    world.Data->Load();
    world.Selector = std::make_unique<THL7RequestSelector>(nullptr, world.Data);
    world.Selector->SetDataRepositorySource(false);
    world.Selector->SetDisplayedType(THL7OrderRequestType::rtAll);
    gOrdersBench = &world;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gOrdersBench = nullptr;
    world.Selector.reset();
  }
  ReleaseFrameworkConfig();
  StopTestFramework();
  return 0;
}
