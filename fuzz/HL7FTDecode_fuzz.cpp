// Formatted-text decoding of random text with random separators, line lengths and word wrap:
// errors are the converter's own exceptions, and the output stays within a small multiple of
// the input.
#include <string>

#include "FuzzSupport.h"
#include "hl7/er7/HL7FTConverter.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool wordWrap = input.ConsumeBool();
  bool leaveBold = input.ConsumeBool();
  int lineLength = input.ConsumeIntegralInRange<int>(1, 200);
  std::string delimitors = input.ConsumeBool() ? "|^~\\&" : input.ConsumeBytesAsString(5);
  std::string text = input.ConsumeRemainingBytesAsString();
  TFTConverter converter(delimitors, leaveBold, lineLength);
  fuzz::Guarded([&] {
    std::string decoded = converter.decodeFT(text, wordWrap, "here");
    // Each input character gives at most one line of spaces plus its own bytes, and a line
    // skip at most its bounded number of lines.
    std::size_t bound = (text.size() + 1) * (static_cast<std::size_t>(lineLength) + 8) +
                        text.size() * kFTMaximumLineSkip * 2;
    if (decoded.size() > bound) __builtin_trap();
  });
  fuzz::Guarded([&] { TFTConverter::SingleDecode(text); });
  BalanceBoldCodes(text);
  RemoveFTMarkerChars(text);
  return 0;
}
