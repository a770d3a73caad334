// The user configuration: a text and an integer setting read from one and from four threads at
// once, with the settings value cache on and off (uncached, the pool hands each thread its own
// connection), beside a bare prepared select of the same row on one
// connection; and a direct-mode import of 100,000 rows beside the same rows inserted by one
// prepared statement in one transaction.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "hl7db/ConvertibleDatabaseData.h"
#include "hl7db/UserConfiguration.h"
#include "core/ebUserConfigurationIntf.h"
#include "hl7db/UserConfigurationIntf.h"
#include "store/SQLiteDB.h"
#include "store/SettingsValueCache.h"

namespace halyard {
namespace {

// The benchmarks that read settings share one database file, users.db3, in a temporary folder
// named after the process id and emptied when first asked for. Configuration() creates and seeds
// that file once; the setting reads go through its settings object, while the bare select opens a
// connection of its own to the same file. The import and its prepared-insert reference leave that
// file alone: every iteration fills a new database and deletes it with the timer paused.
std::filesystem::path ConfigBenchFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("halyard-bench-userconfig-" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// The static's initialiser runs once even when four benchmark threads arrive together; the others
// wait until the user and both settings are written. The type of each value, std::string or
// std::int64_t, picks the text or the integer form.
TRef<IUserConfiguration> Configuration() {
  static TRef<IUserConfiguration> configuration = [] {
    TRef<IUserConfiguration> made = CreateUserConfiguration((ConfigBenchFolder() / "users.db3").string());
    made->GetManager()->AddUser("alice");
    made->GetSettings()->Write("alice", "theme", std::string("dark"));
    made->GetSettings()->Write("alice", "pageSize", std::int64_t{50});
    return made;
  }();
  return configuration;
}

// Argument 1: the settings value cache on; 0: off (every read runs its query in a bracket).
void BM_ReadSetting(benchmark::State& state) {
  TRef<IUserConfigurationSettings> settings = Configuration()->GetSettings();
  const bool cached = state.range(0) != 0;
  // The switch is shared by the threads, so one thread sets it. The library holds all threads at
  // the start of the measured loop, so no timed read runs before the switch is set.
  if (state.thread_index() == 0) SetSettingsValueCacheEnabled(cached);
  for (auto _ : state) benchmark::DoNotOptimize(settings->Read("alice", "theme", std::string()));
  // Each thread reports its own iterations; the library adds them up and divides by the elapsed
  // time. Four threads of 1,000 reads in 2 seconds give 2,000 reads/s.
  state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  state.SetLabel(cached ? "cached" : "uncached");
}
// Two arguments by two thread counts make four runs. Wall-clock time is used because a thread
// waiting for a lock or a connection uses no CPU time.
BENCHMARK(BM_ReadSetting)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

void BM_ReadIntegerSetting(benchmark::State& state) {
  TRef<IUserConfigurationSettings> settings = Configuration()->GetSettings();
  const bool cached = state.range(0) != 0;
  if (state.thread_index() == 0) SetSettingsValueCacheEnabled(cached);
  for (auto _ : state)
    benchmark::DoNotOptimize(settings->Read("alice", "pageSize", std::int64_t{0}));
  state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  state.SetLabel(cached ? "cached" : "uncached");
}
BENCHMARK(BM_ReadIntegerSetting)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

void BM_ReferenceBareSelect(benchmark::State& state) {
  // Called for its effect: the file, its tables and alice's row must exist before the select is
  // prepared.
  Configuration();
  TSQLiteDatabase db((ConfigBenchFolder() / "users.db3").string());
  TSQLiteStatement select = db.Prepare(
      "SELECT value FROM user_settings WHERE name = ?1 AND user_id = (SELECT id FROM users WHERE "
      "username = ?2)");
  for (auto _ : state) {
    select.BindText(1, "theme");
    select.BindText(2, "alice");
    benchmark::DoNotOptimize(select.Step());
    benchmark::DoNotOptimize(select.ColumnText(0));
    // The column is read before the reset, which gives up the row. SQLite takes no new bindings on
    // a stepped statement until it is reset.
    select.Reset();
  }
}
BENCHMARK(BM_ReferenceBareSelect);

std::string ImportText(int rows) {
  std::string text = "[UserConfiguration.users]\n";
  for (int i = 1; i <= rows; ++i)
    text += "row[" + std::to_string(i) + "].username=u" + std::to_string(i) + "\n";
  return text;
}

void BM_DirectImport100000Rows(benchmark::State& state) {
  const std::string text = ImportText(100000);
  int run = 0;
  for (auto _ : state) {
    // The library may call this function again with more iterations, and run then restarts at 0,
    // so import0.db3 is fresh only because the earlier one was removed.
    const std::string file = (ConfigBenchFolder() / ("import" + std::to_string(run++) + ".db3")).string();
    ImportUserConfiguration(file, text, 0);
    state.PauseTiming();
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations() * 100000),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectImport100000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferencePreparedInsert100000Rows(benchmark::State& state) {
  int run = 0;
  for (auto _ : state) {
    const std::string file = (ConfigBenchFolder() / ("plain" + std::to_string(run++) + ".db3")).string();
    {
      TSQLiteDatabase db(file);
      db.Execute("CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT)");
      // Without an explicit transaction SQLite would commit every insert separately, and the
      // commits would outweigh the inserts being measured.
      db.BeginTransaction();
      TSQLiteStatement insert = db.Prepare("INSERT INTO users(username) VALUES(?)");
      for (int i = 1; i <= 100000; ++i) {
        insert.BindText(1, "u" + std::to_string(i));
        insert.Step();
        insert.Reset();
      }
      insert.Finalize();
      db.Commit();
    }
    state.PauseTiming();
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReferencePreparedInsert100000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace halyard
