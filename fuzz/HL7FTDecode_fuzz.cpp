// Formatted-text decoding of random text with random separators, line lengths and word wrap:
// errors are the converter's own exceptions, the output stays within the decode's output budget,
// and the one-pass decodes and wraps give what the general decode gives.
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
    // The decode stops expanding at its output budget and keeps the rest as received: at most
    // one step (a run of text, a line with its indent) past the budget, as UTF-8, plus the rest.
    std::size_t bound =
        4 * (FTDecodeOutputBudget(text.size(), lineLength) + text.size() +
             2 * static_cast<std::size_t>(lineLength) + 4) +
        text.size();
    if (decoded.size() > bound) __builtin_trap();
  });
  // The one-pass decode of plain unwrapped text gives what the general decode gives.
  if (!wordWrap) {
    std::string quick;
    if (converter.QuickDecode(text, quick)) {
      std::string general;
      try {
        general = converter.decodeFTGeneral(text, false);
      } catch (...) {
        __builtin_trap();
      }
      if (quick != general) __builtin_trap();
    }
  }
  // The one-pass wrap of text that decodes to itself gives the encoded wrapped decode.
  std::string wrapped;
  if (converter.EncodeWrappedPlainText(text, wrapped)) {
    std::string general;
    try {
      general = converter.encodeFT(converter.decodeFTGeneral(text, true));
    } catch (...) {
      __builtin_trap();
    }
    if (wrapped != general) __builtin_trap();
  }
  // Sixteen bytes at a time the wrap takes the same text and makes the same of it.
  const bool wide = SetFTWrapWideBlocks(false);
  std::string narrow;
  const bool narrowTaken = converter.EncodeWrappedPlainText(text, narrow);
  SetFTWrapWideBlocks(wide);
  if (narrowTaken != converter.EncodeWrappedPlainText(text, wrapped) ||
      (narrowTaken && narrow != wrapped))
    __builtin_trap();
  fuzz::Guarded([&] { TFTConverter::SingleDecode(text); });
  BalanceBoldCodes(text);
  RemoveFTMarkerChars(text);
  return 0;
}
