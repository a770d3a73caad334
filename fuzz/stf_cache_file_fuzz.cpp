// Fuzzed bytes as the provider cache file: the cache initialises from them (a file that is no
// cache starts an empty cache), hands out each record it took (a line copied as kept text reads
// as the same line parsed), lists and indexes them, and takes one more record and saves. Only
// the program's exceptions may come out, and a new cache over the saved file holds as many
// records: whatever the file held, the save after it is made.
#include <unistd.h>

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
#include "util/ebString.h"

using namespace halyard;

namespace {

const std::string& Folder() {
  static const std::string folder = fuzz::ScratchFolder("stf-fuzz");
  return folder;
}

// Every text property of a record.
std::string DebugText(const TRef<ISTF>& stf) { return dynamic_cast<THL7STF&>(*stf).DebugText(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    fuzz::StartSecurityFuzzFramework();
    RunningTestFramework().FBaseDirectory = Folder();
    SetSTFCacheDispatcher([](const TRef<IPxaThreadHandler>&) { return false; });
    return true;
  }();
  (void)started;
  const std::string fileName = Folder() + ChangeFileExt(ExecutableName(), kSTFFileExtension);
  {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TRef<TSTFCache> cache = MakeRef<TSTFCache>();
  std::int32_t count = -1;
  fuzz::Guarded([&] {
    cache->Initialise();
    count = cache->Count();
  });
  if (count < 0) return 0;
  for (std::int32_t index = 0; index < count && index < 64; ++index)
    fuzz::Guarded([&] {
      if (TRef<ISTF> stf = cache->GetSTF(index)) {
        (void)cache->HaveProviderinCache(stf->getStaff_ID_Code(0)->GetIDNumber());
        (void)STFIsRoutable(stf);
        // A line that a copy parsed from it gives back unchanged (the kind the cache copies as
        // kept text) reads the same kept as text and parsed, and as the copy handed out.
        const std::string values = DebugText(stf);
        const std::string line = Supports<IHL7Segment>(stf)->GetSegmentString();
        TRef<ISTF> parsed;
        if (!THL7ComboBase::SegmentFromString("STF", line, parsed)) __builtin_trap();
        const std::string parsedValues = DebugText(parsed);
        if (Supports<IHL7Segment>(parsed)->GetSegmentString() == line) {
          TRef<ISTF> kept = Supports<ISTF>(THL7ComboBase::SegmentFromLine(line));
          if (!kept || DebugText(kept) != parsedValues || parsedValues != values)
            __builtin_trap();
          if (Supports<IHL7Segment>(kept)->GetSegmentString() != line) __builtin_trap();
        }
      }
    });
  fuzz::Guarded([&] {
    TStringList names;
    cache->STFList(names);
  });
  bool saved = false;
  fuzz::Guarded([&] {
    TRef<ISTF> record;
    if (THL7ComboBase::SegmentFromString("STF", "STF|PKF|1234W^^^AUSHICPR^UPIN|Family^Given",
                                         record))
      cache->AddSTF(record);
    saved = true;
  });
  if (!saved) return 0;
  // The cache saves on a thread of its own: the file is read again once that save is made.
  cache->WaitForSaves();
  TRef<TSTFCache> reloaded = MakeRef<TSTFCache>();
  fuzz::Guarded([&] {
    reloaded->Initialise();
    if (reloaded->Count() != cache->Count()) __builtin_trap();
  });
  return 0;
}
