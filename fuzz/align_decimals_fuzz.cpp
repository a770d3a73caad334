// Any model and text into the reference-range alignment: it never raises, a model that is no
// plain number gives the text back unchanged, and the text between the numbers is kept.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/CharClass.h"
#include "html/obx/UAlignNumberDecimals.h"

namespace {

// The text with every run of digits and points taken out.
std::string WithoutNumbers(const std::string& text) {
  std::string rest;
  for (char ch : text) {
    if (!halyard::IsAsciiDigit(ch) && ch != '.') rest += ch;
  }
  return rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string model = halyard::fuzz::TakeText(input, 32);
  const std::string text = input.ConsumeRemainingBytesAsString();
  const std::string aligned = halyard::AlignNumberDecimals(model, text);
  if (halyard::DecimalPlacesOf(model) < 0 && aligned != text) __builtin_trap();
  if (WithoutNumbers(aligned) != WithoutNumbers(text)) __builtin_trap();
  return 0;
}
