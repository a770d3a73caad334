// XML date-times of any bytes: reading raises only the conversion errors, and what it reads writes
// back to text it reads again to the same value (to the millisecond).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "util/XMLDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TDateTime value = XMLDateTimeToDateTime(text);
    if (value < 0) return;  // written forms cover dates from 1899-12-30 on
    TDateTime again = XMLDateTimeToDateTime(DateTimeToXMLDateTime(value));
    if (std::fabs(again - value) > 2.0 / 86400000.0) __builtin_trap();
  });
  fuzz::Guarded([&] { (void)XMLTextToDateTime(text); });
  return 0;
}
