// Service-ID list text "CODE|Description=m1,m2" of any shape: the load keeps what comes before
// a duplicate, every code expands (through cycles) without raising when told not to, member
// look-ups answer, and the text form reads back to itself.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "collections/ebServiceIDList.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TServiceIDList list("FUZZ");
  fuzz::Guarded([&] { list.LoadFromText(text); });
  std::size_t members = 0;
  for (std::int32_t index = 0; index < list.Count(); ++index)
    members += static_cast<std::size_t>(list.DisplayServiceCodes(index).Count());
  for (std::int32_t index = 0; index < list.Count(); ++index) {
    TStringList out;
    list.AllServiceCodes(list.CodeName(index), out, false);
    // Each composite code is expanded once, so no member is appended twice over.
    if (static_cast<std::size_t>(out.Count()) > members) __builtin_trap();
    fuzz::Guarded([&] { list.AllServiceCodes(index, out); });
    for (const std::string& member : list.DisplayServiceCodes(index)) {
      std::string code, description;
      list.LocaliseLabCode(member, "d", code, description);
      list.LabCodetoAllLabCodes(member, out);
    }
  }
  const std::string written = list.AsText();
  TServiceIDList again("FUZZ");
  again.LoadFromText(written);
  if (again.AsText() != written) __builtin_trap();
  return 0;
}
