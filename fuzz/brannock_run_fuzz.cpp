// Fuzzed batches through the download client's whole run (Execute), under each report-scanning
// type and a few practice systems, with stand-in PIT, picture and PDF renderers and only the null
// encryption engine, into a scratch folder.
// Only the program's exceptions may come out; every file written lies inside the run's folders;
// the acknowledgement batch handed back parses; no message is processed deeper than the nesting
// bound allows.
#include <filesystem>
#include <string>
#include <vector>

#include "BrannockFuzzSupport.h"
#include "FuzzSupport.h"
#include "brannock/BrannockScanningSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "convert/DisplayImageBuilder.h"
#include "convert/RegisterConvert.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "hl7server/HL7MessageModifier.h"
#include "hl7xml/RegisterHL7XML.h"
#include "routing/EMailConnections.h"
#include "routing/TolvaneACKManager.h"
#include "routing/TolvaneArchiver.h"
#include "routing/ebRunNumber.h"
#include "support/FakeBrannockConfig.h"
#include "support/FakeModifierFactory.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

namespace fs = std::filesystem;

// Traps when a message is taken further in than the bound (the handlers that unwrap re-enter
// through here; a wrapped message's own process starts at this one's depth).
class TDepthWatchedProcess : public TBrannockProcess {
 public:
  void ProcessIndividualMessage(THL7ComboBase& combo, THL7ComboBase& ack, std::int32_t index,
                                const TRef<IBrannockProcessConfig>& config, bool addACKS,
                                THL7ResultTypes excluded, const TRef<IMSH>& msh) override {
    // A depth equal to the bound passes and the first one above it traps. The test comes before
    // the base class does any work, and a trap, unlike an exception, cannot be caught on the way
    // out.
    if (NestingDepth() > kBrannockMaxNesting) __builtin_trap();
    TBrannockProcess::ProcessIndividualMessage(combo, ack, index, config, addACKS, excluded,
                                               msh);
  }
};

// Holds what outlives a single input. The order of Folders matters, since the code picks them by
// index: 0 save, 1 path, 2 rad, 3 scan.
struct TRunFuzzWorld {
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  std::string Base;
  std::vector<std::string> Folders;

  TRunFuzzWorld() {
    RegisterConfig();
    RegisterHL7();
    RegisterHL7Client();
    RegisterHL7XML();
    RegisterConvert();
    Base = fuzz::ScratchFolder("brannock_run");
    for (const char* name : {"save", "path", "rad", "scan"}) Folders.push_back(Base + name);
    fs::create_directories(Base + "base");
    // The scan folder is passed on through the storage, while the fuzz target hands the other
    // three to the process through its configuration object.
    Storage->Set("SCAN_SECTION", "SCAN_SAVE_PATH", Folders[3]);
    Storage->Set("BRANNOCK", "USE_HL7_HEADER_SEGMENTS", "0");
    TTestServices services;
    services.GlobalStorage = Storage;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = MakeRef<fuzz::TQuietBrannockLog>();
    services.BaseDirectory = Base + "base/";
    StartTestFramework(services);
    StartEncryptionManager();
    SetMessageModifierFactory(Factory);
    SetHL72PITMaker([](const std::string&, int) { return MakeRef<fuzz::TBrannockFuzzPIT>(); });
    SetDisplayImageBuilder(Images);
  }
  // Although declared below the constructor, this member is initialised before the constructor's
  // body runs, so the builder set there is a finished object. The fuzz target also reaches it
  // through this reference.
  TRef<TBrannockScanningImages> Images = MakeRef<TBrannockScanningImages>();
};

// Built at the first input and kept, so anything an input changes in it has to be set or cleared
// again by the next.
TRunFuzzWorld& RunWorld() {
  static TRunFuzzWorld world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TRunFuzzWorld& world = RunWorld();
  FuzzedDataProvider input(data, size);
  static const char* const kScanTypes[] = {"srtNone", "srtImageReports", "srtClinicalAndImage",
                                           "srtAllReports", "srtImagesLink"};
  static const char* const kTargets[] = {"tfPDF", "tfHTML", "tfMHTML"};
  static const TpmsApplication kSystems[] = {TpmsApplication::pmsGenericHL7,
                                             TpmsApplication::pmsMD, TpmsApplication::pmsBP};
  // One byte carries three independent choices, read as digits: the remainder by 5 gives the scan
  // type, then two digits by 3 give the target and the system. For 38 these are 3 (srtAllReports),
  // 7 % 3 = 1 (tfHTML) and 2 (pmsBP). There are 45 combinations, so 83 picks the same as 38.
  // Adding an entry to a table means changing the divisors after it.
  const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
  const bool toPIT = input.ConsumeBool();
  const bool encryptACKs = input.ConsumeBool();
  const bool inlineImages = input.ConsumeBool();
  const std::string batch = input.ConsumeRemainingBytesAsString();
  world.Storage->Set("SCAN_SECTION", "SCAN_REPORT_TYPES", kScanTypes[choice % 5]);
  world.Storage->Set("SCAN_SECTION", "SCAN_TARGET_TYPE", kTargets[(choice / 5) % 3]);
  world.Factory->Application = kSystems[(choice / 15) % 3];
  // The images object lives as long as the process, so its list of calls would grow from input to
  // input.
  world.Images->Calls.clear();
  // Comes after the new settings are stored and before Execute, so that no configuration kept from
  // the previous input can carry that input's scan settings into this run.
  ReleaseFrameworkConfig();
  // All four folders are emptied and made again, so whatever the check at the end finds was
  // written by this input.
  for (const std::string& folder : world.Folders) {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  TRef<TFakeBrannockConfig> config = MakeRef<TFakeBrannockConfig>();
  config->Folder = world.Folders[0];
  config->Pathology = world.Folders[1];
  config->Radiology = world.Folders[2];
  config->PIT = toPIT;
  config->EncryptACKs = encryptACKs;
  config->InlineImages = inlineImages;
  TRef<TDepthWatchedProcess> process = MakeRef<TDepthWatchedProcess>();
  fuzz::Guarded([&] {
    process->Execute(batch, TRef<IBrannockProcessConfig>(config), nullptr);
    const std::string ack = config->ACK;
    // A run without an acknowledgement is accepted; the return ends only the lambda.
    if (ack.empty()) return;
    THL7ComboBase answers;
    // The inner catch is needed because the surrounding guard lets the program's own exceptions
    // pass as ordinary refusals. An acknowledgement that cannot be read back has to trap instead.
    try {
      answers.LoadFromString(ack);
    } catch (...) {
      __builtin_trap();
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: text that opens with MSH gives npos and traps, even if FHS occurs later.
    if (ack.rfind("FHS", 0) != 0) __builtin_trap();
  });
  // Checked whether or not Execute raised, as files may have been written before the exception.
  fuzz::TrapUnlessBrannockFilesContained(world.Base, world.Folders, world.Base + "base");
  // These four releases end each input, so that no manager or exception list is carried over to
  // the next.
  ReleaseACKManager();
  ReleaseTolvaneArchiver();
  ReleaseRunNumberManager();
  ReleaseMsgSrcExceptions();
  return 0;
}
