// A stand-in for a running copy of Halyard in the single-instance tests. Arguments: the name to
// hold, a file that records what it was asked, "stop", "stay" or "silent" (whether "shutdown"
// ends it, as the copy's user answers, or is never answered until the copy goes), the take-over
// wait in ms, and optionally the step of its end at which it stops itself (SIGSTOP) until the
// test lets it go on: "loop" (it has decided to end, its loop has not returned), "closing" (it
// has stopped serving and still holds the name), "drain" (its threads drain while it holds the
// name; it stops once it has answered a stop, so that the wait starts after the answer). SIGUSR1
// ends it as a restart does, by itself. Prints "still running" and exits 1 when it cannot take the
// name over; ends by itself after 20 s. Its end keeps the program's order: the application is
// detached, then the threads drain, then the name goes.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Halyard/HalyardSingleInstance.h"
#include "core/ApplicationEnd.h"
#include "platform/Paths.h"

using namespace halyard;

namespace {

volatile std::sig_atomic_t gRestart = 0;

void OnRestart(int) { gRestart = 1; }

void Note(const std::string& record, const std::string& line) {
  std::ofstream(record, std::ios::app) << line << "\n";
}

// The application: answers a stop as its user would. A copy that ends marks the program ending
// before it answers, as the program does.
class TRecordingCopy : public IHalyardInstanceTarget {
 public:
  TRecordingCopy(std::string record, const std::string& onShutdown)
      : FRecord(std::move(record)), FStops(onShutdown == "stop"), FSilent(onShutdown == "silent") {}

  std::atomic<bool> Stopped{false};

  void Shutdown(THalyardStopReply reply) override {
    Note(FRecord, "shutdown");
    if (FSilent) {
      std::lock_guard<std::mutex> guard(FLock);
      FKept.push_back(reply);
      return;
    }
    if (FStops) MarkApplicationEnding();
    reply.Give(FStops);
    if (FStops) Stopped = true;
  }
  bool OpenPDF(const std::string& path) override {
    Note(FRecord, "open-pdf " + path);
    return true;
  }
  // The application goes: stops whose question never ran are answered, as the program's are.
  void Gone() {
    std::lock_guard<std::mutex> guard(FLock);
    for (const THalyardStopReply& reply : FKept) reply.Give(true);
  }

 private:
  std::string FRecord;
  bool FStops;
  bool FSilent;
  std::mutex FLock;
  std::vector<THalyardStopReply> FKept;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  const std::string record = argv[2];
  const std::string stall = argc == 6 ? argv[5] : "";
  std::signal(SIGUSR1, OnRestart);
  TRecordingCopy copy(record, argv[3]);
  THalyardStartingTarget target;
  std::atomic<int> answered{0};
  auto listener = TakeOverHalyardName(
      argv[1], ExecutableName(),
      [&](const std::string& command) {
        const bool done = ServeHalyardCommand(command, target);
        ++answered;
        return done;
      },
      std::stoi(argv[4]));
  if (!listener) {
    std::puts(kHalyardStillRunningText);
    return 1;
  }
  target.Attach(&copy);
  const auto stallAt = [&](const char* step) {
    if (stall != step) return;
    Note(record, std::string("stalled ") + step);
    ::raise(SIGSTOP);
  };
  // The loop, until a stop ends it or the copy restarts.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!copy.Stopped && !gRestart && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A restart has started its new copy and ends the program.
  if (gRestart) MarkApplicationEnding();
  stallAt("loop");
  // The loop has returned.
  MarkApplicationEnding();
  target.Attach(nullptr);
  copy.Gone();
  if (stall == "drain") {
    // Stopped once a stop has been answered, so that the new start waits past its answer.
    const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answered == 0 && std::chrono::steady_clock::now() < asked)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stallAt("drain");
  // The threads drain while the name is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  listener->StopServing();
  stallAt("closing");
  listener.reset();
  return 0;
}
