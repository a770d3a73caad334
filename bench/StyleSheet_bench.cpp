// The result style sheet produced again and again after its first parse (the page generators ask
// for it once per page), beside a same-run reference: appending the finished text of the same
// size to a buffer of the same kind.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchFramework.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/RegisterHL7.h"
#include "html/style/DHTMLORXStyleSheet.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// A test framework over in-memory settings, for the length of one benchmark.
class TStyleSheetBenchWorld {
 public:
  TStyleSheetBenchWorld() {
    EndEarlierBenchFramework();
    RegisterHL7();
    RegisterConfig();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    services.BaseDirectory = FData.Path() + "/";
    StartTestFramework(services);
  }
  ~TStyleSheetBenchWorld() {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }

 private:
  ScopedFolder FData{"halyard-stylesheet-bench"};
};

void BM_StyleSheetAsString(benchmark::State& state) {
  TStyleSheetBenchWorld world;
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  std::size_t bytes = sheet.asString(true).size();  // the first production parses
  for (auto _ : state) {
    std::string text = sheet.asString(true);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_StyleSheetAsString)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_StyleSheetCopyReference(benchmark::State& state) {
  TStyleSheetBenchWorld world;
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  const std::string finished = sheet.asString(true);
  for (auto _ : state) {
    TStringBuffer buffer(4096, 4096);
    buffer.AddString(finished);
    benchmark::DoNotOptimize(buffer.Data().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * finished.size()));
}
BENCHMARK(BM_StyleSheetCopyReference)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard
