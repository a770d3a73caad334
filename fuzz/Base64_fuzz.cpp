// Base64 decoding of random text; what decodes encodes back to text that decodes the same.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "util/ebBase64.h"

using namespace halyard;

// Sizes the buffer from the length probe, so a raw decode that writes past that length overruns
// the heap block. The round trip compares decoded bytes, not text, and traps on a difference.
// Separate Guarded calls let each decoder run even when another refuses the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::int64_t length = 0;
  if (TryBase64DecodedLength(text, length)) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length));
    fuzz::Guarded([&] { Base64DecodeBuffer(text, buffer.data(), length); });
  }
  fuzz::Guarded([&] {
    std::vector<std::uint8_t> bytes = Base64DecodeBytes(text);
    if (Base64DecodeBytes(Base64EncodeBytes(bytes)) != bytes) __builtin_trap();
  });
  fuzz::Guarded([&] { Base64DecodeAnsi(text); });
  fuzz::Guarded([&] { Base64DecodeString(text); });
  fuzz::Guarded([&] { Base64ToUTF8String(text); });
  fuzz::Guarded([&] { Base64DecodeToString(text); });
  return 0;
}
