// The configuration search: indexing 60 page descriptions (parse and index, as on the first
// search of an editor list; or, as for pages described by their controls, indexing the object
// models alone) and 1,000 searches over them, each beside a same-run reference that only scans
// the same bytes (the descriptions for indexing, the index words for searching).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "config/ConfigurationSearch.h"
#include "config/DFMParser.h"

namespace halyard {
namespace {

constexpr int kConfigSearchBenchPages = 60;

std::string ConfigSearchBenchPage(int page) {
  std::string text = "object Page" + std::to_string(page) + ": TBenchPage" +
                     std::to_string(page) + "\n";
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(page * 100 + i);
    text += "  object GroupBox" + n + ": TGroupBox\n    Caption = 'Connection settings " + n +
            "'\n    object Label" + n + ": TLabel\n      Caption = 'Server address & port:'\n" +
            "      Hint = 'The host that receives the messages'\n    end\n" +
            "    object Check" + n + ": TCheckBox\n      Caption = 'Use secure transport'\n" +
            "      Left = 8\n      Anchors = [akLeft, akTop]\n    end\n" +
            "    object Combo" + n + ": TComboBox\n      Items.Strings = (\n" +
            "        'Webservice'\n        'Mailbox')\n    end\n  end\n";
  }
  return text + "end\n";
}

std::vector<std::string>& ConfigSearchBenchTexts() {
  static std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (int page = 0; page < kConfigSearchBenchPages; ++page) {
      made.push_back(ConfigSearchBenchPage(page));
      RegisterFormDescription("TBenchPage" + std::to_string(page), made.back());
    }
    return made;
  }();
  return texts;
}

TRef<IConfigurationSearch> ConfigSearchBenchIndexed() {
  ConfigSearchBenchTexts();
  TRef<IConfigurationSearch> search = NewConfigurationSearch();
  for (int page = 0; page < kConfigSearchBenchPages; ++page) {
    const std::string name = "TBenchPage" + std::to_string(page);
    search->AddToIndex(name);
    search->AddToIndex(name, "Bench page " + std::to_string(page), "");
  }
  return search;
}

void BM_ConfigSearchIndex60Pages(benchmark::State& state) {
  ConfigSearchBenchTexts();
  for (auto _ : state) benchmark::DoNotOptimize(ConfigSearchBenchIndexed());
}
BENCHMARK(BM_ConfigSearchIndex60Pages)->Unit(benchmark::kMillisecond);

// The same 60 pages given as object models, the form the editor makes from a page's controls
// (the models made once, outside the timing: making them from widgets needs the Qt library).
void BM_ConfigSearchIndex60PageModels(benchmark::State& state) {
  std::vector<TRef<IDFMObject>> models;
  TRef<IDFMParserEngine> engine = NewDFMParserEngine();
  for (const std::string& text : ConfigSearchBenchTexts()) {
    TRef<IDFMResource> resource;
    if (engine->Execute(text, resource)) models.push_back(resource->Parent());
  }
  for (auto _ : state) {
    TRef<IConfigurationSearch> search = NewConfigurationSearch();
    for (int page = 0; page < static_cast<int>(models.size()); ++page) {
      const std::string name = "TBenchPage" + std::to_string(page);
      search->AddToIndex(name, models[static_cast<std::size_t>(page)]);
      search->AddToIndex(name, "Bench page " + std::to_string(page), "");
    }
    benchmark::DoNotOptimize(search);
  }
}
BENCHMARK(BM_ConfigSearchIndex60PageModels)->Unit(benchmark::kMillisecond);

// Reference: every byte of the 60 descriptions read once.
void BM_ConfigSearchIndexReference(benchmark::State& state) {
  const std::vector<std::string>& texts = ConfigSearchBenchTexts();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (const std::string& text : texts) {
      for (char c : text) sum += static_cast<unsigned char>(c);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ConfigSearchIndexReference)->Unit(benchmark::kMillisecond);

const char* const kConfigSearchBenchTexts[] = {"server", "secure+transport", "mail zzzz",
                                               "nothing", "serv+host+xyz"};

// 1,000 searches, each over one page, the pages and texts taken in turn.
void BM_ConfigSearch1000Searches(benchmark::State& state) {
  TRef<IConfigurationSearch> search = ConfigSearchBenchIndexed();
  std::vector<std::string> pages;
  for (int page = 0; page < kConfigSearchBenchPages; ++page) {
    pages.push_back("TBenchPage" + std::to_string(page));
  }
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
      found += search->Search(pages[static_cast<std::size_t>(i % kConfigSearchBenchPages)],
                              kConfigSearchBenchTexts[i % 5]);
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ConfigSearch1000Searches)->Unit(benchmark::kMicrosecond);

// Reference: the same 1,000 look-ups as plain substring tests over one page's index text.
void BM_ConfigSearch1000SearchesReference(benchmark::State& state) {
  TRef<IConfigurationSearch> search = ConfigSearchBenchIndexed();
  const std::string output = search->Output();
  const std::string onePage = output.substr(0, output.size() / kConfigSearchBenchPages);
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
      found += onePage.find(kConfigSearchBenchTexts[i % 5]) != std::string::npos;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ConfigSearch1000SearchesReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard
