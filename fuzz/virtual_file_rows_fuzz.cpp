// Fuzzed "CURRENTFILES" rows (names, many of them hostile, digests) and "LOADFILE" downloads
// through the virtual-file update, over an in-memory server connection and a data folder of the
// target's own. Whatever comes, files are written only as plain names directly inside FILES, and
// the registry takes only safe names.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"
#include "util/ebMD5.h"

using namespace halyard;

namespace {

namespace fs = std::filesystem;

class TOneServer : public TStubConnectionManager {
 public:
  // Any connection name gets the same server. The reference is null until an input sets it, so the
  // update must not run before that.
  TRef<TFakeHL7Connection> Server;
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
};

// Names go into the rows unescaped, so "a\E\b" is the HL7 escape for a\b and hides a separator
// until the field is decoded. Roget.adt is the odd one out: it is also on the built-in list.
const char* const kHostileNames[] = {"../x",  "a/b",   "a\\E\\b", "X.DLL", "y.Exe",
                                     "..",    ".",     "/etc/x",  "",      "FILES",
                                     "..\\E\\x", "Roget.adt"};

struct TSetUp {
  fs::path Root;
  fs::path Files;
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TOneServer> Manager = MakeRef<TOneServer>();

  TSetUp() {
    Root = fs::path(fuzz::ScratchFolder("fuzz-vfiles")) / "root";
    fs::create_directories(Root / "data");
    Files = Root / "data" / "FILES";
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = Storage;
    services.BaseDirectory = (Root / "data").string() + "/";
    StartTestFramework(services);
    RegisterHL7();
    // The accessor captures this, so the object must outlive every later look-up; the entry point
    // keeps it in a static.
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });
  }
};

// Listing and downloads share this wrapper, so a download's single value arrives under the NAME
// column.
std::string Reply(const std::string& rows) {
  return "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
         "RDF|2|NAME^ST~HASH^ST\r" +
         rows;
}

bool IsBuiltIn(const std::string& name) {
  for (const char* builtIn : {"AUSPATH", "aussie.adm", "CLINICAL", "medical.adm", "NEHTAPATH",
                              "PKI_DLL", "RADIOLOGY", "Roget.adt"})
    if (name == builtIn) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for the whole process, so stored values, log and files must
  // be reset below, or one input's result would depend on those before it.
  static TSetUp setUp;
  FuzzedDataProvider input(data, size);
  setUp.Storage->EraseSection(kVirtualFilesSection);
  // The test framework's log keeps every line; refused names are logged on every run.
  if (auto* log = dynamic_cast<TLinesLog*>(RunningTestFramework().FLog.get())) log->Clear();
  std::error_code ignored;
  fs::remove_all(setUp.Files, ignored);

  // A new connection also drops replies the previous input queued but never used.
  setUp.Manager->Server = MakeRef<TFakeHL7Connection>("Main");
  std::string rows;
  std::vector<std::string> downloads;
  const int count = input.ConsumeIntegralInRange(0, 6);
  for (int row = 0; row < count; ++row) {
    std::string name = input.ConsumeBool()
                           ? kHostileNames[input.ConsumeIntegralInRange<std::size_t>(
                                 0, std::size(kHostileNames) - 1)]
                           : fuzz::TakeText(input, 64);
    if (input.ConsumeBool()) name += fuzz::TakeText(input, 8);
    const std::string content = fuzz::TakeText(input, 64);
    // When this flag and the download's are both true, the row's digest is the MD5 of exactly what
    // the download decodes to; other draws give mismatched digests or malformed base64.
    const std::string digest = input.ConsumeBool() ? MD5HexOfString(content) : fuzz::TakeText(input, 40);
    rows += "RDT|" + name + "|" + digest + "\r";
    downloads.push_back(input.ConsumeBool() ? "RDT|" + Base64EncodeString(content) + "\r"
                                            : fuzz::TakeText(input, 80));
  }
  // The listing goes in ahead of the downloads, which follow in row order.
  setUp.Manager->Server->QueueReply(Reply(rows));
  for (const std::string& download : downloads) setUp.Manager->Server->QueueReply(Reply(download));

  TRef<TClientHL7Files> files = MakeRef<TClientHL7Files>();
  fuzz::Guarded([&] {
    files->Init();
    files->CheckFilesareUptodate();
  });

  // Only plain, safe names directly inside FILES.
  for (const auto& entry : fs::recursive_directory_iterator(setUp.Root, ignored)) {
    const fs::path& path = entry.path();
    if (path == setUp.Root / "data" || path == setUp.Files) continue;
    if (path.parent_path() != setUp.Files || !entry.is_regular_file() ||
        !IsSafeVirtualFileName(path.filename().string()))
      __builtin_trap();
  }
  TStringList names;
  files->FileList(names);
  // The registry is checked apart from the disk, since a name could be listed without a file being
  // written.
  for (int index = 0; index < names.Count(); ++index)
    if (!IsBuiltIn(names[index]) && !IsSafeVirtualFileName(names[index])) __builtin_trap();
  return 0;
}
