// A fuzzed "RPT-Shortcuts.hl7" in a scratch base directory through the report shortcuts: the
// look-up of a partial load, the full load with its clean-up, look-ups, sorting and saving.
// No exception may come out; a file that cannot be read is never lost (kept
// aside byte for byte), after a full load every shortcut found is valid, the saved file loads
// again with the same shortcuts (ill-formed UTF-8 of a damaged file filed as U+FFFD; a damaged
// header may change them once), and a file the program wrote reads back as written.
#include <filesystem>
#include <fstream>
#include <string>

#include "RepositoryFuzzSupport.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HL7Identity.h"
#include "core/Encoding.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IZSCGen.h"
#include "hl7/types/HL7Contrns.h"
#include "repository/ReportShortcuts.h"

using namespace halyard;

namespace {

fuzz::TRepositoryFuzzWorld& ShortcutFuzzWorld() {
  static fuzz::TRepositoryFuzzWorld& world = [] () -> fuzz::TRepositoryFuzzWorld& {
    fuzz::TRepositoryFuzzWorld& made = fuzz::RepositoryFuzzWorld("shortcut-file");
    FrameworkConfig()->Identity()->SetMyAssigningFacility(
        MakeRef<TDefaultHD>("Clinic", "1.2.36.1", "ISO"));
    return made;
  }();
  return world;
}

std::string ShortcutFuzzRead(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shortcuts a full load offers, as "KEY=text;" in segment order.
std::string ShortcutFuzzListing(TReportShortcuts& shortcuts) {
  std::string listing;
  for (std::int32_t i = 0; i < shortcuts.ZSC_Count(); ++i) {
    TRef<IZSC> zsc = shortcuts.GetZSC(i);
    if (!zsc) continue;
    std::string text;
    const bool found = shortcuts.ReplaceShortcutText(zsc->getShortcut(), text);
    if (found && Trim(text).empty()) __builtin_trap();  // an invalid shortcut was offered
    listing += UpperCase(zsc->getShortcut()) + "=" + text + ";";
  }
  return listing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TRepositoryFuzzWorld& world = ShortcutFuzzWorld();
  FuzzedDataProvider input(data, size);
  const std::string probe = fuzz::TakeText(input, 8);
  std::string content = input.ConsumeRemainingBytesAsString();
  if (content.size() > 4096) content.resize(4096);
  std::error_code error;
  std::filesystem::remove_all(world.Base, error);
  std::filesystem::create_directories(world.Base, error);
  const std::string file = world.Base + kReportShortcutsFile;
  {
    std::ofstream out(file, std::ios::binary);
    out << content;
    // A machine out of disk space says nothing about the program.
    if (error || !out.flush()) return 0;
  }
  // Whatever the file holds, the store answers: an exception that reaches here is a finding.
  fuzz::Unraised([&] {
    TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
    std::string text;
    shortcuts->ReplaceShortcutText(probe, text);
    shortcuts->Load(false);
    // A file that could not be read stays beside the new one, as it was.
    if (!std::filesystem::exists(file)) {
      bool kept = false;
      for (const auto& entry : std::filesystem::directory_iterator(world.Base, error))
        kept = kept || ShortcutFuzzRead(entry.path()) == content;
      if (!kept) __builtin_trap();
    }
    shortcuts->Sort();
    const std::string listing = ShortcutFuzzListing(*shortcuts);
    shortcuts->Save();
    auto reloaded = [] {
      TRef<TReportShortcuts> again = MakeRef<TReportShortcuts>();
      again->Load(false);
      again->Sort();
      const std::string result = ShortcutFuzzListing(*again);
      again->Save();
      return result;
    };
    const std::string second = reloaded();
    // With the usual separators and no NUL (which the message library drops from values it
    // sets), ill-formed text of a damaged file is filed as U+FFFD and everything else reads back
    // as it was; a file the program wrote reads back as written.
    const bool usual =
        content.find("MSH|^~\\&|") <= 3 && content.find('\0') == std::string::npos;
    if (usual && second != EncodeText(listing, teUTF8)) __builtin_trap();
    if (reloaded() != second) __builtin_trap();
  });
  world.Log->Clear();
  return 0;
}
