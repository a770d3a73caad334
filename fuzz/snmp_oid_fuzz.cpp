// Object identifier text of any shape: either a list of exactly one sub-identifier more than
// there are commas, or the integer conversion error; arrays handed out stay readable.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "snmp/ebInetMib1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TAsnObjMgr manager;
  fuzz::Guarded([&] {
    const TAsnObjectIdentifier oid = manager.GetOID(text);
    const auto commas = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), ','));
    if (oid.idLength != commas + 1) __builtin_trap();
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < oid.idLength; ++i) sum += oid.ids[i];
    (void)sum;
  });
  return 0;
}
