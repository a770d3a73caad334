// Formatted-text encoding of random text: what is encoded decodes back to the same text when it
// holds no line breaks, tabs or control characters and is well-formed UTF-8.
#include <string>

#include "FuzzSupport.h"
#include "core/CharClass.h"
#include "core/Utf8.h"
#include "hl7/er7/HL7FTConverter.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string delimitors = input.ConsumeBytesAsString(5);
  std::string text = input.ConsumeRemainingBytesAsString();
  TFTConverter converter(delimitors, true, 85);
  std::string encoded = converter.encodeFT(text);
  if (encoded.size() > text.size() * 8 + 8) __builtin_trap();
  bool plain = Utf8IsValid(text);
  for (char ch : text)
    if (static_cast<unsigned char>(ch) < 32) plain = false;
  // The escapes are unambiguous for distinct separators that are ASCII punctuation other than
  // the characters of a formatting command (letters, digits, ".", "+", "-"), as ER7 uses them;
  // the round trip is checked for those.
  std::string used = delimitors.size() == 5 ? delimitors : "|^~\\&";
  for (std::size_t i = 0; i < used.size(); ++i) {
    char ch = used[i];
    bool punctuation =
        ch > 32 && ch < 127 && !IsAsciiAlnum(ch) && ch != '.' && ch != '+' && ch != '-';
    if (!punctuation || used.find(ch, i + 1) != std::string::npos) plain = false;
  }
  if (!plain) return 0;
  std::string decoded;
  try {
    decoded = converter.decodeFT(encoded, false);
  } catch (const Exception&) {
    __builtin_trap();
  }
  if (decoded != text) __builtin_trap();
  return 0;
}
