// A text table's rows deleted one at a time, from the end and from the front, beside the same
// count of removals from a plain vector of owned objects in the same run: the table keeps each
// row it deletes (a caller may still hold it), so its figure also counts keeping them.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "util/ebTable.h"

namespace halyard {
namespace {

TRef<TebTextTable> TableOf(int rows) {
  TRef<TebTextTable> table = MakeRef<TebTextTable>();
  for (int row = 0; row < rows; ++row) table->AddRow();
  return table;
}

struct TPlainRow {
  int Value = 0;
};

std::vector<std::unique_ptr<TPlainRow>> PlainRowsOf(int rows) {
  std::vector<std::unique_ptr<TPlainRow>> list;
  list.reserve(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) list.push_back(std::make_unique<TPlainRow>());
  return list;
}

void BM_TextTableDeleteRowsFromTheEnd(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TRef<TebTextTable> table = TableOf(rows);
    state.ResumeTiming();
    for (int row = rows - 1; row >= 0; --row) table->DeleteRow(row);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TextTableDeleteRowsFromTheEnd)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The reference: the work no table can avoid, each owned object taken off the end of its list
// and kept in another (as the table keeps its deleted rows).
void BM_VectorPopBackReference(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<TPlainRow>> list = PlainRowsOf(rows);
    std::vector<std::unique_ptr<TPlainRow>> kept;
    state.ResumeTiming();
    while (!list.empty()) {
      kept.push_back(std::move(list.back()));
      list.pop_back();
    }
    benchmark::DoNotOptimize(kept.data());
    state.PauseTiming();
    kept.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_VectorPopBackReference)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// From the front each removal moves the rows after it, as a list's erase does: linear per
// removal, beside the vector's own erase from the front.
void BM_TextTableDeleteRowsFromTheFront(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TRef<TebTextTable> table = TableOf(rows);
    state.ResumeTiming();
    for (int row = 0; row < rows; ++row) table->DeleteRow(0);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TextTableDeleteRowsFromTheFront)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_VectorEraseFrontReference(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<TPlainRow>> list = PlainRowsOf(rows);
    std::vector<std::unique_ptr<TPlainRow>> kept;
    state.ResumeTiming();
    while (!list.empty()) {
      kept.push_back(std::move(list.front()));
      list.erase(list.begin());
    }
    benchmark::DoNotOptimize(kept.data());
    state.PauseTiming();
    kept.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_VectorEraseFrontReference)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
