// Radix-64 armour reading of random text; what decodes armours again to a block that decodes
// to the same bytes.
#include <string>

#include "FuzzSupport.h"
#include "PKI/RadixArmour.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    std::string bytes = RadixDecode(text);
    if (!bytes.empty() && RadixDecode(RadixEncode(bytes, "header")) != bytes) __builtin_trap();
  });
  return 0;
}
