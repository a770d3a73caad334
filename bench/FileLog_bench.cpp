// The file log's cost to its callers and its throughput: log calls per second from one and four
// threads, the cost of a call the level rejects, the caller's cost while the disk is slow, and
// how fast the writer thread gets records into the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "logging/CSFileDirectIntf.h"
#include "logging/ebCSDirectLog.h"

namespace halyard {
namespace {

// Calls per thread in each run: fixed, so the queue the callers build up stays bounded.
constexpr int kCallsPerThread = 100000;

std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "filelog_bench_XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// A writer whose every write takes the given time, standing in for a slow or stalled disk.
class TSlowWriter : public TebCSFileDirect {
 public:
  explicit TSlowWriter(std::chrono::microseconds delay) : FDelay(delay) {}

 protected:
  std::int64_t WriteToLogFile(const void* buffer, std::int64_t count) override {
    std::this_thread::sleep_for(FDelay);
    return TebCSFileDirect::WriteToLogFile(buffer, count);
  }

 private:
  std::chrono::microseconds FDelay;
};

// One file log shared by the threads of a benchmark run, made by thread 0.
struct TSharedLog {
  std::string Folder;
  TRef<TebCSLog> Log;

  void Open(std::chrono::microseconds writeDelay = std::chrono::microseconds(0)) {
    Folder = MakeFolder();
    Log = new TebCSLog(true);
    Log->SetLogFileName(Folder + "/bench");
    Log->SetMaxLogSize(0);
    Log->SetMaxLogParts(1);
    Log->SetLogLevel(llInfo);
    // Stopping writes out everything queued, however long it takes, so each run starts empty.
    Log->SetMaxStopDrainMilliSecs(600000);
    if (writeDelay.count() > 0)
      Log->SetFileWriterFactory([writeDelay] { return std::make_unique<TSlowWriter>(writeDelay); });
    Log->Start();
  }
  // A slow writer would take minutes to drain: those runs drop what is left.
  void Close(bool drain) {
    if (!drain) Log->SetMaxStopDrainMilliSecs(0);
    Log->Stop();
    Log = nullptr;
    std::filesystem::remove_all(Folder);
  }
};

TSharedLog gShared;

// The caller's cost of an accepted call: level test, capture object, queue insertion.
void BM_FileLog_Call(benchmark::State& state) {
  if (state.thread_index() == 0) gShared.Open();
  for (auto _ : state) gShared.Log->SendString(llError, "Benchmark message", "some value");
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) gShared.Close(true);
}
BENCHMARK(BM_FileLog_Call)->Iterations(kCallsPerThread)->Threads(1)->Threads(4)->UseRealTime();

// The same with a formatted message, formatted on the caller's thread.
void BM_FileLog_FmtCall(benchmark::State& state) {
  if (state.thread_index() == 0) gShared.Open();
  int counter = 0;
  for (auto _ : state)
    gShared.Log->SendFmtMsg(llError, mtInfo, "Message %d of %s", {++counter, "benchmark"});
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) gShared.Close(true);
}
BENCHMARK(BM_FileLog_FmtCall)->Iterations(kCallsPerThread)->Threads(1)->Threads(4)->UseRealTime();

// A call above the threshold costs only the level test.
void BM_FileLog_RejectedCall(benchmark::State& state) {
  if (state.thread_index() == 0) gShared.Open();
  for (auto _ : state) gShared.Log->SendString(llDetails, "Benchmark message", "some value");
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) gShared.Close(true);
}
BENCHMARK(BM_FileLog_RejectedCall)->Threads(1)->Threads(4)->UseRealTime();

// The caller's cost while every write takes 1 ms: it must stay that of a fast disk.
void BM_FileLog_CallWithSlowDisk(benchmark::State& state) {
  if (state.thread_index() == 0) gShared.Open(std::chrono::microseconds(1000));
  for (auto _ : state) gShared.Log->SendString(llError, "Benchmark message", "some value");
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) gShared.Close(false);
}
BENCHMARK(BM_FileLog_CallWithSlowDisk)
    ->Iterations(kCallsPerThread)
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime();

// Records written per second: the calls, then a stop that writes out the queue.
void BM_FileLog_WrittenToFile(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    gShared.Open();
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t)
      callers.emplace_back([] {
        for (int i = 0; i < kCallsPerThread; ++i)
          gShared.Log->SendString(llError, "Benchmark message", "some value");
      });
    for (auto& caller : callers) caller.join();
    gShared.Log->Stop();
    state.PauseTiming();
    gShared.Close(true);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * threads * kCallsPerThread);
}
BENCHMARK(BM_FileLog_WrittenToFile)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
