// The program block over fuzzed parameter lists: nothing is run, the chosen actions are
// recorded, and a start never both serves a one-shot command and becomes the tray application.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Halyard/HalyardCommandLine.h"

using namespace halyard;

namespace {

// Counts what the program block chooses to do. One byte fixes the answers: 1 takes the forwarded
// PDF, 2 starts an upgrade, 4 makes forwarding raise, 8 refuses the takeover, 16 lets the running
// instance stay. With 18, for instance, an upgrade is due and the running instance stays.
class TFuzzStartActions : public IHalyardStartActions {
 public:
  explicit TFuzzStartActions(std::uint8_t answers) : FAnswers(answers) {}

  int OneShots = 0;
  int Trays = 0;

  void RunUpgradeTask() override { ++OneShots; }
  void AddExplorerVerb() override { ++OneShots; }
  void RemoveExplorerVerb() override { ++OneShots; }
  bool ForwardPDFToRunningInstance(const std::string&) override {
    // Tested first, so bit 1 has no effect when bit 4 is set, and nothing is counted here.
    if (FAnswers & 4) throw EOSError("gone");
    const bool taken = (FAnswers & 1) != 0;
    if (taken) ++OneShots;
    return taken;
  }
  // A failed forward counts as a served command too, so the tray must not follow it.
  void LogForwardingFailure(const Exception&) override { ++OneShots; }
  void InitialiseApplication(const std::string&) override {}
  void RunTaskSwitch(THalyardTaskSwitch) override { ++OneShots; }
  THalyardStopAnswer PostShutdownToRunningInstance() override {
    ++OneShots;
    return (FAnswers & 16) ? THalyardStopAnswer::Stays : THalyardStopAnswer::Ends;
  }
  void RunUninstallCleanup() override { ++OneShots; }
  void DeleteShortcuts() override { ++OneShots; }
  void ProcessCapShortcut(const std::string&) override { ++OneShots; }
  bool CheckUpgradeNow() override {
    // Counts only when an upgrade is due; a plain no leaves the way to the tray open.
    const bool upgrade = (FAnswers & 2) != 0;
    if (upgrade) ++OneShots;
    return upgrade;
  }
  bool TakeOverFromRunningInstance() override { return (FAnswers & 8) == 0; }
  void ReportStillRunning() override {}
  void ReportCommandFailed(const std::string&) override {}
  int RunTrayApplication(const std::string&) override {
    ++Trays;
    return 0;
  }

 private:
  std::uint8_t FAnswers;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  TFuzzStartActions actions(input.ConsumeIntegral<std::uint8_t>());
  std::vector<std::string> params;
  // At most 12 parameters are made, and bytes beyond them go unused.
  while (input.remaining_bytes() > 0 && params.size() < 12)
    params.push_back(fuzz::TakeText(input, 64));
  RunHalyardProgramBlock(params, actions);
  // Several one-shot actions in one start are accepted, as is a start that does nothing; a second
  // tray, or a tray together with any one-shot, aborts.
  if (actions.Trays > 1 || (actions.Trays == 1 && actions.OneShots > 0)) std::abort();
  return 0;
}
