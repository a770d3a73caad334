// Fuzzed bytes as the acknowledgement manager's store: the manager loads it (or sets it aside),
// lists its entries, ages them and adds one. Only the program's exceptions may come out.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "collections/UHDStringPairList.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "routing/TolvaneACKManager.h"

using namespace halyard;

namespace {

// Plants the input as the store file, starts a manager on that folder and drives its listing,
// ageing and adding in turn. Every run works in the same scratch folder, so the store's own folder
// is emptied first. The calls after construction share one manager but are guarded one by one, so
// a failure in listing does not keep ageing from being tried.
const std::string& StoreFolder() {
  static const std::string folder = fuzz::ScratchFolder("ackstore-fuzz");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    fuzz::StartSecurityFuzzFramework();
    return true;
  }();
  (void)started;
  const std::string folder = StoreFolder() + kACKManagerFolder + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    // The inner scope closes the stream, so the bytes are written out before the manager is built.
    std::ofstream file(folder + kACKManagerFileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TRef<TTolvaneACKManager> manager;
  fuzz::Guarded([&] { manager = MakeRef<TTolvaneACKManager>(StoreFolder()); });
  // Still null when the constructor threw, and then there is nothing to drive.
  if (!manager) return 0;
  fuzz::Guarded([&] {
    TRef<IHDStringPairList> ids = MakeRef<THDStringPairList>();
    manager->MSH_ID_List(ids);
  });
  fuzz::Guarded([&] { manager->DeleteMessagesOlderThanAgeinDays(30); });
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    combo.LoadFromString("MSH|^~\\&|A|LAB|||20240301||ORU^R01|N1|P|2.3.1\r");
    TRef<IMSH> msh;
    combo.HL7Decoder().RetrieveSegment<IMSH>(0, msh);
    manager->AddMessageToMonitor(msh, StoreFolder() + "n1", "ORU", "R01");
  });
  return 0;
}
