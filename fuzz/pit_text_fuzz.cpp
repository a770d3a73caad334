// Any bytes as PIT report text into the display text conversion, and one line into the marker
// repair: every output line ends with CR LF and holds no other line break, and the repair only
// ever adds "~~" pairs to the line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/obx/UOBXValueDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string display = halyard::PITTextToDisplayText(input);
  for (std::size_t at = 0; at < display.size(); ++at) {
    const char ch = display[at];
    if (ch == '\n') __builtin_trap();
    if (ch == '\r') {
      if (at + 1 >= display.size() || display[at + 1] != '\n') __builtin_trap();
      ++at;
    }
  }
  if (!display.empty() && !display.ends_with("\r\n")) __builtin_trap();

  const std::string repaired = halyard::RepairPITMarkers(input);
  // Taking out the added pairs gives the line back.
  std::size_t from = 0;
  for (std::size_t at = 0; at < repaired.size();) {
    if (from < input.size() && repaired[at] == input[from]) {
      ++at;
      ++from;
    } else if (repaired.compare(at, 2, "~~") == 0) {
      at += 2;
    } else {
      __builtin_trap();
    }
  }
  if (from != input.size()) __builtin_trap();
  return 0;
}
