// Any text and margin into the reference range parser: the answer is whether the limits differ,
// and text with none of "%", "-", ">" and "<" leaves the limits as they were passed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "html/obx/UOBXValueDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const double delta = provider.ConsumeFloatingPoint<double>();
  const double passedLow = provider.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
  const double passedHigh = provider.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
  const std::string range = provider.ConsumeRemainingBytesAsString();
  double low = passedLow;
  double high = passedHigh;
  const bool differ = halyard::ParseReferenceRange(range, low, high, delta);
  if (differ != (std::fabs(high - low) > 1e-12)) __builtin_trap();
  if (range.find_first_of("%-><") == std::string::npos && (low != passedLow || high != passedHigh))
    __builtin_trap();
  return 0;
}
