// Fuzzed single messages through the download client's normal output (HL7, PIT with a stand-in
// converter, XML) and its display-data and detach steps, into a scratch folder. Only the
// program's exceptions may come out; every file written lies inside the output or scan folder,
// whatever names, control IDs or subtypes the message brings.
#include <filesystem>
#include <string>
#include <vector>

#include "BrannockFuzzSupport.h"
#include "FuzzSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "hl7server/HL7MessageModifier.h"
#include "hl7xml/RegisterHL7XML.h"
#include "routing/EMailConnections.h"
#include "routing/TolvaneACKManager.h"
#include "routing/TolvaneArchiver.h"
#include "support/FakeBrannockConfig.h"
#include "support/FakeModifierFactory.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

namespace fs = std::filesystem;

// Shared by all inputs of the session. The fakes are kept as members so that the fuzz target can
// alter them between runs without starting the framework again.
struct TFuzzWorld {
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  std::string Base;
  std::string Out;
  std::string Scan;

  // Base has to be known before the paths that are joined to it, and the storage is filled before
  // the framework is started with it. Base serves as a plain prefix here: Out is Base with "out"
  // put straight after it.
  TFuzzWorld() {
    RegisterConfig();
    RegisterHL7();
    RegisterHL7Client();
    RegisterHL7XML();
    Base = fuzz::ScratchFolder("brannock_output");
    Out = Base + "out";
    Scan = Base + "scan";
    fs::create_directories(Base + "base");
    Storage->Set("SCAN_SECTION", "SCAN_SAVE_PATH", Scan);
    Storage->Set("BRANNOCK", "MD3_REVISED_FILE_SIZE_LIMIT", "0");
    Storage->Set("SERVER", "DETACH_AUSPDI_OVER_LIMIT", "1");
    TTestServices services;
    services.GlobalStorage = Storage;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = MakeRef<fuzz::TQuietBrannockLog>();
    services.BaseDirectory = Base + "base/";
    StartTestFramework(services);
    SetMessageModifierFactory(Factory);
    SetHL72PITMaker([](const std::string&, int) { return MakeRef<fuzz::TBrannockFuzzPIT>(); });
  }
};

// The static is built on the first call and reused afterwards, so registration and framework start
// happen once per process.
TFuzzWorld& World() {
  static TFuzzWorld world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzWorld& world = World();
  FuzzedDataProvider input(data, size);
  // Value 1 turns on one flag of ProcessNormalMessage and 2 the other, with 0 leaving both off, so
  // the two are never on together.
  const int route = input.ConsumeIntegralInRange<int>(0, 2);
  const int application = input.ConsumeIntegralInRange<int>(0, 3);
  const bool addACKS = input.ConsumeBool();
  // The provider takes numbers and booleans from the end of the data, so the message is the front
  // of the input. An input of 100 bytes gives its last three to the choices and leaves 97 as
  // message text.
  const std::string message = input.ConsumeRemainingBytesAsString();
  world.Factory->Application = application == 0   ? TpmsApplication::pmsMD
                               : application == 1 ? TpmsApplication::pmsBP
                               : application == 2 ? TpmsApplication::pmsGenie
                                                  : TpmsApplication::pmsNone;
  // Files left by the previous input would otherwise be checked as if this one had written them.
  // The scan folder is not made again here, so each run starts without it.
  fs::remove_all(world.Out);
  fs::remove_all(world.Scan);
  fs::create_directories(world.Out);
  TRef<TFakeBrannockConfig> config = MakeRef<TFakeBrannockConfig>();
  config->Folder = world.Out;
  config->DetachPDF = config->DetachHTML = config->DetachRTF = true;
  TRef<TBrannockProcess> process = MakeRef<TBrannockProcess>();
  process->SetBrannockConfig(config);
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    combo.LoadFromString(message);
    combo.HL7Decoder().SetIndividualMessages(true);
    // Index 0 needs a message to exist. The return leaves only the lambda, so the file check and
    // the releases below still run.
    if (combo.HL7Decoder().MessageCount() == 0) return;
    combo.HL7Decoder().SetMessageIndex(0);
    process->SaveOriginalSenderForMessage(combo.HL7Decoder(), TRef<IBrannockProcessConfig>(config));
    THL7ComboBase ack;
    process->InitialiseACK(ack);
    process->ProcessNormalMessage(combo, ack, addACKS, world.Out, route == 1, "S", route == 2);
    // Reached only when the message went through without an exception; a refused message leaves
    // its acknowledgement unfinished.
    process->FinaliseACK(ack);
  });
  // Stands outside the guarded block because a message that is refused halfway may already have
  // written files.
  fuzz::TrapUnlessBrannockFilesContained(world.Base, {world.Out, world.Scan}, world.Base + "base");
  // Both releases come after every input, so that the next one does not start with managers this
  // one has used.
  ReleaseACKManager();
  ReleaseTolvaneArchiver();
  return 0;
}
