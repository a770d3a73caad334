// Fuzzed received texts through the processing module (one message, batches, FHS envelopes,
// escapes checked or not) with a pass-through modifier, and fuzzed saved-file sets (a message
// file and its ".ack") through the reload. The first byte chooses: bit 0 reload, bit 1 the
// escape check; for a reload the rest is the message file, then a NUL and the ".ack" file.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "hl7/RegisterHL7.h"
#include "hl7server/HL7DM.h"
#include "hl7server/HL7Message.h"
#include "hl7server/HL7PipelineWorld.h"
#include "hl7server/RegisterHL7Server.h"
#include "security/HL7Permissions.h"

using namespace halyard;

namespace {

THL7Module* gModule = nullptr;
std::string gFolder;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  RegisterHL7Server();
  StartPipelineFramework();
  RegisterFixedProcessor("THL7ORU_R01", "ORU", "R01");
  RegisterFixedProcessor("THL7ADT_A08", "ADT", "A08");
  SetMessageModifierFactory(MakeRef<TFakeModifierFactory>());
  gModule = new THL7Module(nullptr);
  gFolder = gModule->HL7DoIt().ActiveDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  static int checking = -1;  // the stored setting, written only when it changes
  if (checking != ((mode & 2) != 0)) {
    checking = (mode & 2) != 0;
    FrameworkConfig()->ServerParameters()->SetCheckForBadEscaping(checking != 0);
  }
  if (mode & 1) {
    const std::size_t nul = rest.find('\0');
    const std::string message = gFolder + "0000000001.ark";
    const std::string ack = gFolder + "0000000001.ack";
    WriteBytes(message, rest.substr(0, nul));
    std::filesystem::remove(ack);
    if (nul != std::string::npos) WriteBytes(ack, rest.substr(nul + 1));
    fuzz::Guarded([&] { gModule->ReloadSavedMessage(message, "fuzz", etNone, RootUserLevel()); });
  } else {
    std::string reply;
    bool destroy = false;
    fuzz::Guarded([&] {
      reply = gModule->ProcessRawMessage(rest, destroy, THL7Security::CreateForRootUser(), nullptr,
                                         false);
      if (reply.empty() || !destroy) __builtin_trap();
    });
    // Saved mixed batches are archived; keep the folder from growing over a long run.
    const std::string archive = gModule->HL7DoIt().ArchiveDirectory();
    if (!std::filesystem::is_empty(archive)) {
      std::filesystem::remove_all(archive);
      std::filesystem::create_directories(archive);
    }
  }
  return 0;
}
