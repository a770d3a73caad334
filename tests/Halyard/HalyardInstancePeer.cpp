// A stand-in for a running copy of Halyard in the single-instance tests. Arguments: the name to
// hold, a file that records what it was asked, "stop", "stay" or "silent" (whether "shutdown"
// ends it, as the copy's user answers, or is never answered) and the take-over wait in ms. Prints "still running" and exits 1 when it cannot take the name over;
// ends by itself after 20 s.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "Halyard/HalyardSingleInstance.h"
#include "platform/Paths.h"

using namespace halyard;

namespace {

class TRecordingCopy : public IHalyardInstanceTarget {
 public:
  TRecordingCopy(std::string record, const std::string& onShutdown)
      : FRecord(std::move(record)), FStops(onShutdown == "stop"), FSilent(onShutdown == "silent") {}

  std::atomic<bool> Stopped{false};

  void Shutdown(THalyardStopReply reply) override {
    Note("shutdown");
    if (FSilent) return;
    reply.Give(FStops);
    if (FStops) Stopped = true;
  }
  bool OpenPDF(const std::string& path) override {
    Note("open-pdf " + path);
    return true;
  }

 private:
  void Note(const std::string& line) {
    std::ofstream(FRecord, std::ios::app) << line << "\n";
  }

  std::string FRecord;
  bool FStops;
  bool FSilent;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  TRecordingCopy copy(argv[2], argv[3]);
  auto listener = TakeOverHalyardName(
      argv[1], ExecutableName(),
      [&](const std::string& command) { return ServeHalyardCommand(command, copy); },
      std::stoi(argv[4]));
  if (!listener) {
    std::puts(kHalyardStillRunningText);
    return 1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!copy.Stopped && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}
