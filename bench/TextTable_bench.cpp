// A text table's rows deleted one at a time, from the end and from the front, beside the same
// count of removals from a plain vector of owned objects in the same run: the table keeps each
// row it deletes (a caller may still hold it), so the reference keeps each removed object too.
// From the end each removal is constant time; from the front it moves the rows after it, as a
// vector's erase does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "util/ebTable.h"

namespace halyard {
namespace {

struct TPlainRow {
  int Value = 0;
};

// Arguments: the rows, and 1 to delete from the front (0: from the end).
void BM_TextTableDeleteRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool front = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    TRef<TebTextTable> table = MakeRef<TebTextTable>();
    for (int row = 0; row < rows; ++row) table->AddRow();
    state.ResumeTiming();
    for (int row = rows - 1; row >= 0; --row) table->DeleteRow(front ? 0 : row);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

// The reference: the work no table can avoid, each owned object taken out of its list (off the
// end, or erased from the front) and kept in another.
void BM_VectorRemovalReference(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool front = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<TPlainRow>> list;
    for (int row = 0; row < rows; ++row) list.push_back(std::make_unique<TPlainRow>());
    std::vector<std::unique_ptr<TPlainRow>> kept;
    state.ResumeTiming();
    while (!list.empty()) {
      if (front) {
        kept.push_back(std::move(list.front()));
        list.erase(list.begin());
      } else {
        kept.push_back(std::move(list.back()));
        list.pop_back();
      }
    }
    benchmark::DoNotOptimize(kept.data());
    state.PauseTiming();
    kept.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void RemovalArgs(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"rows", "front"});
  bench->Args({20000, 0})->Args({100000, 0})->Args({5000, 1})->Args({20000, 1});
  bench->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_TextTableDeleteRows)->Apply(RemovalArgs);
BENCHMARK(BM_VectorRemovalReference)->Apply(RemovalArgs);

}  // namespace
}  // namespace halyard
