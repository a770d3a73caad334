// The send road keeps the main thread free: the longest stall of the main thread's loop while a
// referral with a 12 MiB PDF is built, signed on the practice's card, enciphered and sent to the
// loopback peer over MLLP and HTTPS, the build and the signature on a thread of their own and
// the delivery on the sending thread, beside the same send with all of it on the main thread. A
// ticker posts to the main thread every millisecond; the longest gap between two ticks run there
// is the stall. Needs SoftHSM (the card).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "shell_ui/RecordingSendSite.h"
#include "shell_ui/ReferralSend.h"
#include "shell_ui/SendRoadWorld.h"
#include "shell_ui/UHalyardSendingThread.h"

namespace halyard {
namespace {

using TSendRoadClock = std::chrono::steady_clock;

TSendRoadWorld& SendRoadBenchWorld() {
  static TSendRoadWorld* world = [] {
    auto* made = new TSendRoadWorld;  // lives for the process; its folders go at its end
    RemoveAtProcessEnd(made->FFolder.Path());
    RemoveAtProcessEnd(made->FSoftHSM.Folder.Path());
    if (!made->Start()) {
      delete made;
      return static_cast<TSendRoadWorld*>(nullptr);
    }
    // The tests' short reply time suits their silent peer, not a 12 MiB exchange.
    made->FShared->Set(std::string("SERVERS\\") + kSendRoadMllpServer, "MLLP_REPLY_TIMEOUT",
                       "60000");
    return made;
  }();
  if (!world) std::abort();
  return *world;
}

// A PDF of exactly 12 MiB (the largest size the road accepts is 1023 bytes more).
const std::string& TwelveMiBPDF() {
  static const std::string pdf = [] {
    std::string bytes = "%PDF-1.4\n";
    std::mt19937 random(7);
    bytes.reserve(12 * 1024 * 1024);
    while (bytes.size() < 12 * 1024 * 1024) bytes += static_cast<char>(random() & 0xFF);
    return bytes;
  }();
  return pdf;
}

void SendRoadStall(benchmark::State& state, const char* server, bool deliveryOnMainThread) {
  TSendRoadWorld& world = SendRoadBenchWorld();
  world.UseServer(server);
  double longestMs = 0;
  double totalMs = 0;
  for (auto _ : state) {
    // The window runs the build and the signature on another thread while its loop goes on;
    // the reference does all of it on the main thread.
    TBackgroundSendSite backgroundSite(world.FMainThread);
    TRecordingSendSite mainThreadSite;
    TRecordingSendSite& site =
        deliveryOnMainThread ? mainThreadSite : static_cast<TRecordingSendSite&>(backgroundSite);
    FillReferralDocument(site);
    site.Document->SetAttachedPDF({"scan.pdf", TwelveMiBPDF()});
    TSendRoadSettings settings;
    settings.SignReferrals = true;
    settings.AllowPreview = false;
    settings.AllowUnsigned = false;
    TReferralSend send(site);
    send.SetSettingsReader([settings] { return settings; });
    if (deliveryOnMainThread)
      send.SetStarter([](const std::string& batch, TSendCompleteNotify callback) {
        auto thread = MakeRef<THalyardSendingThread>(nullptr, batch, "", -1, false);
        bool success = false;
        const std::string error = thread->SendViaTolvane(success);
        callback(success, error);
        return true;
      });
    std::atomic<bool> done{false};
    std::atomic<bool> ticking{true};
    TSendRoadClock::time_point last = TSendRoadClock::now();
    double stallMs = 0;
    std::thread ticker([&] {
      while (ticking) {
        world.FMainThread.Post([&] {
          const TSendRoadClock::time_point now = TSendRoadClock::now();
          stallMs = std::max(stallMs,
                             std::chrono::duration<double, std::milli>(now - last).count());
          last = now;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const TSendRoadClock::time_point started = TSendRoadClock::now();
    world.FMainThread.Post([&] {
      if (!send.ActSendExecute()) done = true;
    });
    world.FMainThread.PumpUntil(
        [&] { return done || (!send.SendingReferral() && !site.Events.empty()); },
        std::chrono::seconds(120));
    totalMs += std::chrono::duration<double, std::milli>(TSendRoadClock::now() - started).count();
    ticking = false;
    ticker.join();
    world.FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(5));
    if (std::find(site.Events.begin(), site.Events.end(), "success page") == site.Events.end()) {
      state.SkipWithError("the send did not succeed");
      break;
    }
    longestMs = std::max(longestMs, stallMs);
  }
  state.counters["longest_stall_ms"] = longestMs;
  state.counters["send_ms"] = totalMs / static_cast<double>(state.iterations());
}

// What of the stall is the batch itself: built from the document and written out as text, as the
// road does on the main thread before it signs (the preview shows that text).
void BM_SendRoad_BuildBatchOnly(benchmark::State& state) {
  SendRoadBenchWorld();
  TRecordingSendSite site;
  FillReferralDocument(site);
  site.Document->SetAttachedPDF({"scan.pdf", TwelveMiBPDF()});
  for (auto _ : state) {
    THL7ComboBase combo;
    TReferralSend::BuildBatch(combo, *site.Document, site.User);
    benchmark::DoNotOptimize(combo.AsString());
  }
}
BENCHMARK(BM_SendRoad_BuildBatchOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SendRoad_MLLP_SendingThread(benchmark::State& state) {
  SendRoadStall(state, kSendRoadMllpServer, false);
}
void BM_SendRoad_MLLP_OnMainThread(benchmark::State& state) {
  SendRoadStall(state, kSendRoadMllpServer, true);
}
void BM_SendRoad_HTTPS_SendingThread(benchmark::State& state) {
  SendRoadStall(state, kSendRoadHttpsServer, false);
}
void BM_SendRoad_HTTPS_OnMainThread(benchmark::State& state) {
  SendRoadStall(state, kSendRoadHttpsServer, true);
}
BENCHMARK(BM_SendRoad_MLLP_SendingThread)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendRoad_MLLP_OnMainThread)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendRoad_HTTPS_SendingThread)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendRoad_HTTPS_OnMainThread)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
