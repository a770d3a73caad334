// Reads of the machine-wide shared store with all five members present (key-store overrides and
// defaults, both common files, the program's shared file), beside a read of the shared file alone,
// the same chain with the key store looking at its file at every read, and the same chain with the
// pooled files' value cache switched off, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/KeyStore.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/SettingsValueCache.h"
#include "store/ebRegistryStores.h"
#include "store/ebSharedSQLiteStores.h"
#include "store/ebSharedStore.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

std::filesystem::path& Folder() {
  static std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                        ("halyard-shared-bench-" + std::to_string(::getpid()));
  return folder;
}

void RemoveFolder() {
  SetKeyStoreFiles("", "");
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
}

struct TSharedBench {
  TRef<IebSharedStorage> chain;
  TRef<IebSharedStorage> main;
};

// Every member holds a value of its own in section "BENCH"; the key read is held by the main
// file only, so a read asks all four other members whether they hold it first.
TSharedBench& Bench() {
  static TSharedBench bench = [] {
    const std::filesystem::path& folder = Folder();
    std::filesystem::remove_all(folder);
    // The key store's file names are made before the exit handler is registered, so that they
    // still exist when the handler resets them.
    SetKeyStoreFiles("", "");
    std::atexit(&RemoveFolder);
    std::filesystem::create_directories(folder / "common");
    SetKeyStoreFiles((folder / "user-registry").string(), (folder / "machine-registry").string());
    TKeyStore machine(krLocalMachine);
    machine.WriteString(kCommonDirKey, kCommonDirValue, (folder / "common").string());
    machine.WriteString(std::string(kSharedOverridesKey) + "\\BENCH", "Over", "1");
    machine.WriteString(std::string(kSharedDefaultsKey) + "\\BENCH", "Under", "1");
    const std::vector<std::string> saved = CmdLineParams();
    SetCmdLineParams(std::vector<std::string>{"-target=" + (folder / "Halyard.ini").string(),
                                              "-use_common_mobile_shared_stores"});
    MakeRef<TMobileSharedSQLiteStoreDefaults>()->WriteString("BENCH", "FileUnder", "1");
    MakeRef<TMobileSharedSQLiteStoreOverrides>()->WriteString("BENCH", "FileOver", "1");
    TSharedBench made;
    made.chain = MakeRef<TSharedSQLiteStoreWithRegistryDefaultsAndOverrides>();
    made.main = MakeRef<TMobileSharedSQLiteStore>();
    SetCmdLineParams(saved);
    made.chain->WriteString("SERVERS\\Main", "Host", "host.example");
    return made;
  }();
  return bench;
}

void BM_SharedStorageRead(benchmark::State& state) {
  TRef<IebSharedStorage> chain = Bench().chain;
  for (auto _ : state)
    benchmark::DoNotOptimize(chain->ReadString("SERVERS\\Main", "Host", ""));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedStorageRead)->Threads(1)->Threads(4)->UseRealTime();

// The same read with the key store looking at its file on every read (its clock jumps past the
// recheck interval at every look): the cost the interval saves, shown beside the read.
std::chrono::nanoseconds AlwaysLaterClock() {
  static std::atomic<std::int64_t> ticks{0};
  return ticks.fetch_add(1, std::memory_order_relaxed) * 2 * kKeyStoreRecheckInterval;
}

void BM_SharedStorageReadLookingEachTime(benchmark::State& state) {
  TRef<IebSharedStorage> chain = Bench().chain;
  SetKeyStoreClock(&AlwaysLaterClock);
  for (auto _ : state)
    benchmark::DoNotOptimize(chain->ReadString("SERVERS\\Main", "Host", ""));
  SetKeyStoreClock(nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedStorageReadLookingEachTime)->UseRealTime();

void BM_SharedStorageReadUncached(benchmark::State& state) {
  TRef<IebSharedStorage> chain = Bench().chain;
  SetSettingsValueCacheEnabled(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(chain->ReadString("SERVERS\\Main", "Host", ""));
  SetSettingsValueCacheEnabled(true);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedStorageReadUncached)->UseRealTime();

void BM_SharedFileAloneRead(benchmark::State& state) {
  TRef<IebSharedStorage> main = Bench().main;
  for (auto _ : state) benchmark::DoNotOptimize(main->ReadString("SERVERS\\Main", "Host", ""));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedFileAloneRead)->UseRealTime();

}  // namespace
}  // namespace halyard
