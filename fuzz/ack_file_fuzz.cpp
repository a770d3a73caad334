// Fuzzed bytes as an acknowledgement file in the acknowledgement folder of a manager that
// tracks a few fixed messages: one pass reads, matches and deletes what it recognises. Only the
// program's exceptions may come out, and the store must load again afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "routing/TolvaneACKManager.h"
#include "support/FakeModifierFactory.h"

using namespace halyard;

namespace {

const std::string& Folder() {
  static const std::string folder = fuzz::ScratchFolder("ackfile-fuzz");
  return folder;
}

void Track(TTolvaneACKManager& manager, const std::string& facility, const std::string& id) {
  THL7ComboBase combo;
  combo.LoadFromString("MSH|^~\\&|LabApp|" + facility + "|PMS|Clinic|20240301||ORU^R01|" + id +
                       "|P|2.3.1\r");
  TRef<IMSH> msh;
  combo.HL7Decoder().RetrieveSegment<IMSH>(0, msh);
  manager.AddMessageToMonitor(msh, Folder() + "inbox-" + id, "ORU", "R01");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    fuzz::StartSecurityFuzzFramework();
    // A preset without header-changing decorators: facilities compare as received.
    TRef<TFakeModifierFactory> factory = MakeRef<TFakeModifierFactory>();
    factory->Presets[""] = {};
    SetMessageModifierFactory(factory);
    return true;
  }();
  (void)started;
  std::filesystem::remove_all(Folder() + kACKManagerFolder);
  TACKManagerHooks hooks;
  hooks.SettleTime = std::chrono::milliseconds(0);
  TRef<TTolvaneACKManager> manager = MakeRef<TTolvaneACKManager>(Folder(), hooks);
  Track(*manager, "LAB^1.2^ISO", "C1");
  Track(*manager, "XRAY", "C2");
  Track(*manager, "lab", "C3");
  const std::string ackFolder = Folder() + kDefaultAckFolderName + "/";
  std::filesystem::create_directories(ackFolder);
  {
    std::ofstream file(ackFolder + "fuzzed.hl7", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TRef<TACKChecker> checker = MakeRef<TACKChecker>(*manager);
  fuzz::Guarded([&] { (void)checker->ProcessACKFile(ackFolder + "fuzzed.hl7"); });
  fuzz::Guarded([&] { (void)manager->CheckACKSSync(); });
  std::filesystem::remove(ackFolder + "fuzzed.hl7");
  const std::string store = manager->CurrentMonitoredFiles();
  TRef<TTolvaneACKManager> again = MakeRef<TTolvaneACKManager>(Folder(), hooks);
  if (again->CurrentMonitoredFiles() != store) __builtin_trap();
  return 0;
}
