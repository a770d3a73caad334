// The SQL layer: a logged execute beside a plain one with the logging switches off (they should
// differ by two clock readings), and ids drawn from the persistent generator by one process and
// by four processes at once (each id one immediate, synced transaction).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "hl7db/ebSQLiteGenerator.h"
#include "hl7db/ebSQLiteQuery.h"
#include "store/SQLiteDB.h"

namespace halyard {
namespace {

std::filesystem::path ScratchFolder(const std::string& tag) {
  auto folder = std::filesystem::temp_directory_path() /
                ("halyard-bench-" + tag + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

struct TQueryBench {
  TQueryBench() : Folder(ScratchFolder("sql")), Db((Folder / "bench.db").string()) {
    Db.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, v INTEGER)");
    Db.Execute("INSERT INTO t VALUES(1, 0)");
    Query.SetDatabase(&Db);
    Query.SQL().Add("UPDATE t SET v = v + 1 WHERE id = :id");
    Query.ParamByName("id")->SetAsInteger(1);
    Db.BeginTransaction();  // keeps the disk out of the figure
  }
  ~TQueryBench() {
    Db.Commit();
    std::filesystem::remove_all(Folder);
  }
  std::filesystem::path Folder;
  TSQLiteDatabase Db;
  TebSQLiteQuery Query;
};

void BM_ReferencePlainExecute(benchmark::State& state) {
  TQueryBench bench;
  for (auto _ : state) bench.Query.ExecQuery();
}
BENCHMARK(BM_ReferencePlainExecute);

void BM_LoggedExecuteSwitchesOff(benchmark::State& state) {
  TQueryBench bench;
  for (auto _ : state) bench.Query.ExecQueryLogged("TBench.Execute");
}
BENCHMARK(BM_LoggedExecuteSwitchesOff);

void BM_GenerateIDOneProcess(benchmark::State& state) {
  auto folder = ScratchFolder("ids1");
  TRef<ISQLiteGenerator> generator = OpenSQLiteGenerator((folder / "Generators.db").string());
  for (auto _ : state) benchmark::DoNotOptimize(generator->GenerateID("BENCH", 1));
  state.counters["ids/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
  generator = nullptr;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateIDOneProcess)->UseRealTime();

// Each iteration: four processes draw 50 ids each at the same time.
void BM_GenerateIDFourProcesses(benchmark::State& state) {
  constexpr int kProcesses = 4;
  constexpr int kDraws = 50;
  auto folder = ScratchFolder("ids4");
  const std::string file = (folder / "Generators.db").string();
  OpenSQLiteGenerator(file)->GenerateID("BENCH", 1);
  for (auto _ : state) {
    pid_t children[kProcesses];
    for (pid_t& child : children) {
      child = fork();
      if (child == 0) {
        TRef<ISQLiteGenerator> generator = OpenSQLiteGenerator(file);
        for (int i = 0; i < kDraws; ++i) generator->GenerateID("BENCH", 1);
        _exit(0);
      }
    }
    for (pid_t child : children) waitpid(child, nullptr, 0);
  }
  state.counters["ids/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kProcesses * kDraws), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateIDFourProcesses)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
