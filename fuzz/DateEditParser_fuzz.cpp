// Typed dates of any bytes through the date-entry parser: a timestamp or a clear error, never a
// crash, a hang or a leak; a refused one gets words that say which form to type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "parsers/DateEditParser.h"
#include "parsers/RegisterParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (halyard::RegisterParsers(), true);
  (void)registered;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string ts, error;
  halyard::TRef<halyard::IDateEditParser> parser = halyard::CreateDateEditParser();
  if (parser->DateStringToHL7TS(input, ts, error)) {
    if (ts.size() != 4 && ts.size() != 6 && ts.size() != 8 && ts.size() != 12) __builtin_trap();
  } else if (error.empty() || halyard::DateEntryAdvice(input).empty()) {
    __builtin_trap();
  }
  std::int16_t y, m, d, h, n, s;
  parser->ScanDateString(input, y, m, d, h, n, s, error);
  return 0;
}
