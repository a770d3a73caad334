// The pathology request list's filter as the user types: each keystroke of a search over a
// catalogue of 5,000 lines rebuilds the filtered view. Beside it, in the same run, a plain loop
// that upper-cases each line and looks for the text (the least any case-ignoring search does).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/StrCase.h"
#include "repository/ebAUSPathList.h"

namespace halyard {
namespace {

constexpr int kCatalogueLines = 5000;
// Typed one key at a time; each prefix is one filter.
constexpr const char* kTyped = "electrol";

std::string AusPathBenchCatalogue() {
  std::string text = AusPathNamesLine() + "\r\n" + AusPathLabelsLine() + "\r\n";
  const char* const words[] = {"blood", "serum", "urine", "count", "screen", "panel", "level"};
  for (int row = 0; row < kCatalogueLines; ++row) {
    const std::string code = "T" + std::to_string(row);
    std::string description = std::string(words[row % 7]) + " " + words[(row / 7) % 7] + " " +
                              (row % 50 == 0 ? "electrolytes" : "test") + " " + std::to_string(row);
    text += std::to_string(row) + "," + code + ",\"" + description + "\",path,,\"" + code +
            " syn\"," + std::to_string(60000 + row) + ",H,QAP" + std::to_string(row % 90) + ",1," +
            std::to_string(100000 + row) + ",\r\n";
  }
  return text;
}

void BM_AusPathListFilterPerKeystroke(benchmark::State& state) {
  TAusPathList list;
  list.LoadasString(AusPathBenchCatalogue());
  const std::string typed = kTyped;
  std::size_t length = 0;
  std::int64_t rows = 0;
  for (auto _ : state) {
    length = length % typed.size() + 1;
    list.SetFilter(typed.substr(0, length));
    rows += list.Count();
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = kCatalogueLines;
}

// The reference: the same keystrokes over the same lines, each line upper-cased and searched.
void BM_AusPathPlainLoopPerKeystroke(benchmark::State& state) {
  TAusPathList list;
  list.LoadasString(AusPathBenchCatalogue());
  std::vector<std::string> lines;
  for (std::int32_t line = 2; line < list.LineCount(); ++line) lines.push_back(list.Line(line));
  const std::string typed = UpperCase(kTyped);
  std::size_t length = 0;
  std::vector<std::int32_t> view;
  for (auto _ : state) {
    length = length % typed.size() + 1;
    const std::string needle = typed.substr(0, length);
    view.clear();
    for (std::size_t line = 0; line < lines.size(); ++line)
      if (UpperCase(lines[line]).find(needle) != std::string::npos)
        view.push_back(static_cast<std::int32_t>(line));
    benchmark::DoNotOptimize(view.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines"] = kCatalogueLines;
}

BENCHMARK(BM_AusPathListFilterPerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AusPathPlainLoopPerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
