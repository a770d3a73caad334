// Fuzzed bytes as the provider cache file: the cache initialises from them, hands out each record
// it took (a line copied as kept text reads as the same line parsed), lists and indexes them, and
// takes one more record and saves. No exception may reach the caller: whatever the file holds,
// the cache answers. A new cache over the saved file holds as many records (or keeps a copy of
// it), the added one among them, and every staff record line of the file is in the saved file or
// in a copy kept beside. A record made of the input's last bytes, added to an empty cache, is
// taken whole by the next load or was refused at its addition.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "core/StringList.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/segments/HL7STFMessageObjects.h"
#include "hl7client/caches/USTFCache.h"
#include "platform/Paths.h"
#include "support/ByteSweep.h"
#include "util/ebString.h"

using namespace halyard;

namespace {

const std::string& Folder() {
  static const std::string folder = fuzz::ScratchFolder("stf-fuzz");
  return folder;
}

// Every text property of a record.
std::string DebugText(const TRef<ISTF>& stf) { return dynamic_cast<THL7STF&>(*stf).DebugText(); }

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

constexpr const char* kAddedID = "2540617F";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    fuzz::StartSecurityFuzzFramework();
    RunningTestFramework().SetBaseDirectory(Folder());
    SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
    return true;
  }();
  (void)started;
  const std::string name = ChangeFileExt(ExecutableName(), kSTFFileExtension);
  const std::string fileName = Folder() + name;
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      std::filesystem::remove_all(entry.path(), ignored);
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file << input;
  }
  TRef<TSTFCache> cache = MakeRef<TSTFCache>();
  fuzz::Unraised([&] {
    cache->Initialise();
    const std::int32_t count = cache->Count();
    for (std::int32_t index = 0; index < count && index < 64; ++index) {
      TRef<ISTF> stf = cache->GetSTF(index);
      if (!stf) __builtin_trap();
      (void)cache->HaveProviderinCache(stf->getStaff_ID_Code(0)->GetIDNumber());
      (void)STFIsRoutable(stf);
      // A line that a copy parsed from it gives back unchanged (the kind the cache copies as kept
      // text) reads the same kept as text and parsed, and as the copy handed out.
      const std::string values = DebugText(stf);
      const std::string line = Supports<IHL7Segment>(stf)->GetSegmentString();
      TRef<ISTF> parsed;
      if (!THL7ComboBase::SegmentFromString("STF", line, parsed)) __builtin_trap();
      const std::string parsedValues = DebugText(parsed);
      if (Supports<IHL7Segment>(parsed)->GetSegmentString() == line) {
        TRef<ISTF> kept = Supports<ISTF>(THL7ComboBase::SegmentFromLine(line));
        if (!kept || DebugText(kept) != parsedValues || parsedValues != values) __builtin_trap();
        if (Supports<IHL7Segment>(kept)->GetSegmentString() != line) __builtin_trap();
      }
    }
    TStringList names;
    cache->STFList(names);
    TRef<ISTF> record;
    if (!THL7ComboBase::SegmentFromString(
            "STF", std::string("STF|PKF|") + kAddedID + "^^^AUSHICPR^UPIN|Family^Given", record))
      __builtin_trap();
    cache->AddSTF(record);
    // The cache saves on a thread of its own: the file is read again once that save is made.
    if (!cache->WaitForSaves()) __builtin_trap();
    // What the cache wrote it reads again, unless it keeps a copy of that too (a value that
    // read as bytes that are no UTF-8 need not read once written as UTF-8).
    const std::size_t keptBefore = KeptCopiesBeside(Folder(), name).size();
    TRef<TSTFCache> reloaded = MakeRef<TSTFCache>();
    reloaded->Initialise();
    const bool keptAgain = KeptCopiesBeside(Folder(), name).size() > keptBefore;
    if ((reloaded->Count() != cache->Count() && !keptAgain) ||
        !reloaded->HaveProviderinCache(kAddedID))
      __builtin_trap();
  });
  // Lines the parser reads as records of their own (split at a line feed too) are compared as the
  // parser sees them, so the check holds for files of carriage returns only.
  if (input.find('\n') == std::string::npos) {
    // A record of the added provider's number is replaced by it, as a record received again is.
    const auto isRecord = [](std::string_view line) {
      return line.starts_with("STF|") && line.find("540617") == std::string_view::npos;
    };
    const std::vector<std::string> records = WholeRecords(input, input, '\r', isRecord);
    std::vector<std::string> copies = KeptCopiesBeside(Folder(), name);
    copies.push_back(ReadWhole(fileName));
    if (!LostRecords(records, {}, copies, '\r').empty()) __builtin_trap();
  }
  // A record whose name is the input's last bytes, added to an empty cache: whatever the
  // addition takes, the next load takes whole, never setting the file aside.
  {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      std::filesystem::remove_all(entry.path(), ignored);
  }
  // A line break would end the record's line: the record is the line up to it.
  std::string tail = input.substr(input.size() - std::min<std::size_t>(input.size(), 40));
  tail = tail.substr(0, tail.find_first_of("\r\n"));
  TRef<ISTF> record;
  if (!THL7ComboBase::SegmentFromString("STF", "STF|PKT|1234W^^^AUSHICPR^UPIN|" + tail, record))
    return 0;
  fuzz::Unraised([&] {
    TRef<TSTFCache> empty = MakeRef<TSTFCache>();
    empty->Initialise();
    empty->AddSTF(record);
    if (!empty->WaitForSaves()) __builtin_trap();
    TRef<TSTFCache> reloaded = MakeRef<TSTFCache>();
    reloaded->Initialise();
    if (reloaded->Count() != empty->Count()) __builtin_trap();
    if (!KeptCopiesBeside(Folder(), name).empty()) __builtin_trap();
  });
  return 0;
}
