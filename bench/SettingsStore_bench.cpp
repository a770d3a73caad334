// Throughput of the installation's settings store: reads from a warm store and audited writes,
// from one and from four threads; and a configuration property read (one store read behind the
// configuration object's bracket and store look-up) with the pooled file's value cache on and
// off side by side.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchFramework.h"
#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "config/RegisterConfig.h"
#include "core/ebFrame.h"
#include "core/ebLogBase.h"
#include "ebobj/ebClientFramework.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/SettingsValueCache.h"
#include "store/ebIniStore.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

// The framework log of the benchmark keeps nothing, so that the audit records cost only their
// making and their own .csl file.
class TQuietLog : public TebConsoleLog {
 public:
  TQuietLog() : TebConsoleLog(llNone) {}
  void SetLogLevel(int) override {}
};

std::filesystem::path& ScratchFolder() {
  static std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                        ("halyard-settings-bench-" + std::to_string(::getpid()));
  return folder;
}

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

// One framework for the whole run, with its settings files in a scratch folder removed at exit.
TRef<IebGlobalStorage> GlobalStore() {
  static TRef<IebGlobalStorage> store = [] {
    EndEarlierBenchFramework();
    const std::filesystem::path& folder = ScratchFolder();
    std::filesystem::remove_all(folder);
    std::atexit(&RemoveScratchFolder);
    std::filesystem::create_directories(folder);
    SetCmdLineParams(std::vector<std::string>{"-target=" + (folder / "Halyard.ini").string()});
    RegisterCreatableObject<TQuietLog>("TQuietLog");
    Registrar().RegisterObject("IebLog", "TQuietLog", "ANY", TBaseClass::bcebObject);
    RegisterStoreClasses();
    RegisterClientFramework();
    RegisterConfig();
    StartFramework();
    TRef<IebGlobalStorage> global = Framework()->Store()->GlobalStore();
    global->WriteString("GENERAL", "NAME", "Halyard");
    global->WriteInteger("GENERAL", "LOGLEVEL", 2);
    return global;
  }();
  return store;
}

void BM_ReadString(benchmark::State& state) {
  TRef<IebGlobalStorage> store = GlobalStore();
  for (auto _ : state) benchmark::DoNotOptimize(store->ReadString("general", "name", ""));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadString)->Threads(1)->Threads(4)->UseRealTime();

void BM_ReadInteger(benchmark::State& state) {
  TRef<IebGlobalStorage> store = GlobalStore();
  for (auto _ : state) benchmark::DoNotOptimize(store->ReadInteger("GENERAL", "LOGLEVEL", 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadInteger)->Threads(1)->Threads(4)->UseRealTime();

// Every write changes the value, so each makes an audit record.
void BM_WriteStringAudited(benchmark::State& state) {
  TRef<IebGlobalStorage> store = GlobalStore();
  const std::string key = "KEY" + std::to_string(state.thread_index());
  std::int64_t counter = 0;
  for (auto _ : state) store->WriteString("BENCH", key, std::to_string(++counter));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteStringAudited)->Threads(1)->Threads(4)->UseRealTime();

// Argument 1: the value cache on; 0: off (every read runs its SQLite statement).
void BM_ConfigPropertyRead(benchmark::State& state) {
  TRef<IebGlobalStorage> store = GlobalStore();
  const bool cached = state.range(0) != 0;
  if (state.thread_index() == 0) SetSettingsValueCacheEnabled(cached);
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  for (auto _ : state) benchmark::DoNotOptimize(general->GetLogLevel());
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "uncached");
}
BENCHMARK(BM_ConfigPropertyRead)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

// The e-mail configuration object: an integer and a text property, cache on (1) and off (0).
template <class Read>
void ReadEmailConfig(benchmark::State& state, Read read) {
  GlobalStore();
  const bool cached = state.range(0) != 0;
  if (state.thread_index() == 0) SetSettingsValueCacheEnabled(cached);
  TRef<IEmailConfig> email = FrameworkConfig()->EmailConfig();
  for (auto _ : state) benchmark::DoNotOptimize(read(*email));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "uncached");
}

void BM_EmailConfigIntegerRead(benchmark::State& state) {
  ReadEmailConfig(state, [](IEmailConfig& email) { return email.GetMaxQueueLength(); });
}
BENCHMARK(BM_EmailConfigIntegerRead)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

void BM_EmailConfigTextRead(benchmark::State& state) {
  if (state.thread_index() == 0)
    GlobalStore()->WriteString("EMAIL", "SMTPHOST", "mail.example.org");
  ReadEmailConfig(state, [](IEmailConfig& email) { return email.GetSMTPHost(); });
}
BENCHMARK(BM_EmailConfigTextRead)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

// The store read alone, cache on and off.
void BM_StoreReadInteger(benchmark::State& state) {
  TRef<IebGlobalStorage> store = GlobalStore();
  const bool cached = state.range(0) != 0;
  if (state.thread_index() == 0) SetSettingsValueCacheEnabled(cached);
  for (auto _ : state) benchmark::DoNotOptimize(store->ReadInteger("GENERAL", "LOGLEVEL", 0));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "uncached");
}
BENCHMARK(BM_StoreReadInteger)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

// The pooled settings file alone, without the store's layers above it: an integer and a text
// read, cache on (1) and off (0).
TDISQLite3ThreadsafeIniFile& PooledFile() {
  static TDISQLite3ThreadsafeIniFile* file = [] {
    GlobalStore();  // the scratch folder
    auto* made = new TDISQLite3ThreadsafeIniFile((ScratchFolder() / "Pooled.db3").string());
    made->WriteInteger("GENERAL", "LOGLEVEL", 2);
    made->WriteString("GENERAL", "NAME", "Halyard");
    return made;
  }();
  return *file;
}

void BM_PooledFileReadInteger(benchmark::State& state) {
  TDISQLite3ThreadsafeIniFile& file = PooledFile();
  const bool cached = state.range(0) != 0;
  if (state.thread_index() == 0) SetSettingsValueCacheEnabled(cached);
  const std::string section = "GENERAL";
  const std::string key = "LOGLEVEL";
  for (auto _ : state) benchmark::DoNotOptimize(file.ReadInteger(section, key, 0));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "uncached");
}
BENCHMARK(BM_PooledFileReadInteger)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

void BM_PooledFileReadString(benchmark::State& state) {
  TDISQLite3ThreadsafeIniFile& file = PooledFile();
  const bool cached = state.range(0) != 0;
  if (state.thread_index() == 0) SetSettingsValueCacheEnabled(cached);
  const std::string section = "GENERAL";
  const std::string key = "NAME";
  for (auto _ : state) benchmark::DoNotOptimize(file.ReadString(section, key, ""));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "uncached");
}
BENCHMARK(BM_PooledFileReadString)->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

// What a cached read pays to check for other processes' commits: the change counter read from
// the mapped header, beside the same four bytes read with pread (one system call per read).
void BM_CacheValidationMapped(benchmark::State& state) {
  PooledFile();
  TSettingsValueCache cache((ScratchFolder() / "Pooled.db3").string());
  cache.Stamp();
  if (!cache.StampIsMapped()) state.SkipWithError("header not mapped");
  for (auto _ : state) benchmark::DoNotOptimize(cache.Stamp());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheValidationMapped);

void BM_CacheValidationPread(benchmark::State& state) {
  PooledFile();
  const int fd = ::open((ScratchFolder() / "Pooled.db3").c_str(), O_RDONLY | O_CLOEXEC);
  unsigned char bytes[4];
  for (auto _ : state) benchmark::DoNotOptimize(::pread(fd, bytes, sizeof bytes, 24));
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheValidationPread);

}  // namespace
}  // namespace halyard
