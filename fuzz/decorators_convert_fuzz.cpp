// Fuzzed ER7 batches through every decorator class the modifiers offer or their presets name,
// whole and single-message, with the registered signer (no key ring), a directory whose every
// look-up answers one record, and fuzzed conversion settings. Documents a class converts save
// their files into a scan folder made for the run; after every input the scratch parent around
// that folder holds only the folder and an untouched neighbour, and the folder the fuzzer runs
// in has gained nothing. Only the program's exceptions may come out.
//
// Input: a class name and a line break, then a flags byte and the ER7 text; an input without a
// known name picks the class by its first byte and takes its second as the flags.
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PKI/PKISignORU.h"
#include "core/ebInterfaceBase.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/handlers/DORXHandler.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "modifiers/ModifierPresets.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

using namespace halyard;
namespace fs = std::filesystem;

namespace {

// Every server name answers with the one fake connection, replaced for every input so that its
// record of requests stays small.
class TConvertFuzzServers : public TStubConnectionManager {
 public:
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
  TRef<TFakeHL7Connection> Server;
};

constexpr const char* kConvertFuzzDirectoryReply =
    "MSH|^~\\&|SRV|REMOTEFAC^1.2.3^ISO||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r"
    "ZDL|Lab|LabFac^1.2.3^ISO\r";

// The settings the conversions read, each on or off by one bit of the flags (bit 0 is the
// single-message choice).
const char* const kConvertFuzzSwitches[][2] = {
    {"BRANNOCK", "CONVERT_MDM_HTML"}, {"BRANNOCK", "CONVERT_MDM_PDF"},
    {"SERVER", "INLINE_HTML_IMAGES"}, {"SERVER", "DETACH_HTML_DISPLAY"},
    {"SERVER", "CONVERT_TO_PIT"},     {"BRANNOCK", "STRIP_RTF_DISPLAY"}};

struct TConvertFuzzWorld {
  TRef<TFakeGlobalStorage> Store = MakeRef<TFakeGlobalStorage>();
  TRef<TConvertFuzzServers> Servers = MakeRef<TConvertFuzzServers>();
  std::vector<std::string> Classes;
  fs::path Parent;
  fs::path Scans;
  fs::path Neighbour;
  std::set<std::string> RunFolder;
};

TConvertFuzzWorld& ConvertFuzzWorld() {
  static TConvertFuzzWorld* world = new TConvertFuzzWorld();
  return *world;
}

std::set<std::string> ConvertFuzzNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::string ConvertFuzzFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Traps unless the scratch parent holds only the scan folder and the untouched neighbour, and the
// fuzzer's own folder has gained nothing; then empties the scan folder for the next input.
void ConvertFuzzCheckFolders() {
  TConvertFuzzWorld& world = ConvertFuzzWorld();
  if (ConvertFuzzNames(world.Parent) != std::set<std::string>{"neighbour", "scans"})
    __builtin_trap();
  if (ConvertFuzzNames(world.Neighbour) != std::set<std::string>{"kept.txt"} ||
      ConvertFuzzFileText(world.Neighbour / "kept.txt") != "kept")
    __builtin_trap();
  if (ConvertFuzzNames(fs::current_path()) != world.RunFolder) __builtin_trap();
  for (const fs::directory_entry& entry : fs::directory_iterator(world.Scans))
    fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TConvertFuzzWorld& world = ConvertFuzzWorld();
  RegisterHL7();
  RegisterModifiers();
  RegisterORXAccess();
  RegisterPKISigner();
  TTestServices services;
  services.GlobalStorage = world.Store;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  // A log that keeps nothing: the runs' lines would pile up over the session.
  services.Log = MakeRef<TLinesLog>(llNone);
  StartTestFramework(services);
  RegisterORXAccess();
  SetConnectionManagerAccessor([] { return TRef<IConnectionManager>(ConvertFuzzWorld().Servers); });

  std::string parent = (fs::current_path() / "decorators-convert-XXXXXX").string();
  if (!::mkdtemp(parent.data())) __builtin_trap();
  world.Parent = parent;
  world.Scans = world.Parent / "scans";
  world.Neighbour = world.Parent / "neighbour";
  fs::create_directory(world.Scans);
  fs::create_directory(world.Neighbour);
  std::ofstream(world.Neighbour / "kept.txt") << "kept";
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(ConvertFuzzWorld().Parent, ignored);
  });
  world.RunFolder = ConvertFuzzNames(fs::current_path());
  world.Store->Set("SCAN_SECTION", "SCAN_SAVE_PATH", world.Scans.string());
  world.Store->Set("SCAN_SECTION", "SCAN_REPORT_TYPES", "srtImagesLink");
  // Temporary files of the conversions count as inside the folder.
  ::setenv("TMPDIR", world.Scans.c_str(), 1);

  world.Classes = OfferedModifierClasses();
  for (const TBuiltInPreset& preset : BuiltInPresets(true))
    for (const std::string& name : preset.Decorators)
      if (std::find(world.Classes.begin(), world.Classes.end(), name) == world.Classes.end())
        world.Classes.push_back(name);
  world.Classes.erase(
      std::remove_if(world.Classes.begin(), world.Classes.end(),
                     [](const std::string& name) { return FindDecoratorClass(name) == nullptr; }),
      world.Classes.end());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TConvertFuzzWorld& world = ConvertFuzzWorld();
  if (size < 2 || world.Classes.empty()) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string name;
  std::size_t at = 0;
  const std::size_t lineEnd = input.find('\n');
  if (lineEnd != std::string::npos && lineEnd + 1 < input.size() &&
      std::find(world.Classes.begin(), world.Classes.end(), input.substr(0, lineEnd)) !=
          world.Classes.end()) {
    name = input.substr(0, lineEnd);
    at = lineEnd + 1;
  } else {
    name = world.Classes[data[0] % world.Classes.size()];
    at = 1;
  }
  const unsigned flags = static_cast<unsigned char>(input[at]);
  const std::string text = input.substr(at + 1);
  for (std::size_t bit = 0; bit < std::size(kConvertFuzzSwitches); ++bit)
    world.Store->Set(kConvertFuzzSwitches[bit][0], kConvertFuzzSwitches[bit][1],
                     (flags >> (bit + 1)) & 1 ? "1" : "0");
  world.Servers->Server = MakeRef<TFakeHL7Connection>("DEFAULT");
  world.Servers->Server->DefaultReply = kConvertFuzzDirectoryReply;
  const std::vector<std::string> chain = {name};
  for (const bool singleMessageOnly : {false, true}) {
    fuzz::Guarded([&] {
      TRef<TDecoratedMessage> decorated =
          TDecoratedMessage::CreateFromMessagewithDecorators(&chain, text);
      decorated->HL7Response(singleMessageOnly);
    });
  }
  ConvertFuzzCheckFolders();
  return 0;
}
