// A stand-in for a running copy of Halyard in the single-instance tests. Arguments: the name to
// hold, a file that records what it was asked, "stop" or "stay" (whether "shutdown" ends it) and
// the take-over wait in ms. Prints "still running" and exits 1 when it cannot take the name over;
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
  TRecordingCopy(std::string record, bool stops) : FRecord(std::move(record)), FStops(stops) {}

  std::atomic<bool> Stopped{false};

  void Shutdown() override {
    Note("shutdown");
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
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  TRecordingCopy copy(argv[2], std::string(argv[3]) == "stop");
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
