// A fuzz target that aborts on one input, as a target whose mend went stale aborts on its seeds:
// the replay of a corpus holding that input must fail and name the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char kTrap[] = "abort";
  if (size >= sizeof kTrap - 1 && std::memcmp(data, kTrap, sizeof kTrap - 1) == 0) std::abort();
  return 0;
}
