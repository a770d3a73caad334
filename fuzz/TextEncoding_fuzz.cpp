// UTF-8, Windows-1252 and UTF-16 conversions, byte-order marks and encoding detection.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Encoding.h"
#include "core/Utf8.h"
#include "util/ebEncodingDetect.h"

using namespace halyard;

namespace {

constexpr TTextEncoding kEncodings[] = {teASCII,   teWindows1252, teLatin1,
                                         teUTF8,    teUTF16LE,     teUTF16BE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is used twice: it picks the encoding here and supplies the small numbers for
  // the truncate and copy calls below. A first byte of 11 gives teUTF16BE (11 % 6 = 5), then 11
  // for both truncations and the pair 3 and 1 for Utf8Copy.
  TTextEncoding encoding = kEncodings[data[0] % std::size(kEncodings)];
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Not wrapped in Guarded, so an exception for any byte sequence would escape the entry point and
  // end the run.
  std::string decoded = DecodeText(bytes, encoding);
  if (!Utf8IsValid(decoded)) __builtin_trap();  // decoding always gives UTF-8
  fuzz::Guarded([&] { DecodeTextStrict(bytes, encoding); });
  fuzz::Guarded([&] { EncodeText(bytes, encoding); });
  fuzz::Guarded([&] { EncodeTextStrict(bytes, encoding); });
  TTextEncoding bom = teUTF8;
  DetectBOM(bytes, bom);
  fuzz::Guarded([&] { DecodeBufferText(bytes, encoding); });

  std::u16string utf16 = Utf8ToUtf16(bytes);
  Utf16ToUtf8(utf16);
  // Builds UTF-16 units straight from byte pairs, low byte first, so the converter also meets
  // unpaired surrogates: bytes 3D D8 become 0xD83D. The halved size drops an odd last byte, which
  // keeps 2 * i + 1 in range.
  std::u16string raw(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  Utf16ToUtf8(raw);

  std::string sane = Utf8Sanitize(bytes);
  Utf8Length(sane);
  Utf8UpperCase(sane);
  Utf8LowerCase(sane);
  Utf8Truncate(bytes, data[0] % 16);
  Utf8TruncateBytes(bytes, data[0] % 16);
  Utf8Copy(bytes, data[0] % 8, data[0] % 5);
  Utf8CompareText(bytes, sane);
  // Every Windows-1252 byte round-trips.
  std::string ansi = EncodeText(DecodeText(bytes, teANSI), teANSI);
  if (ansi != bytes) __builtin_trap();

  DetectAnsiStringEncoding(bytes, deNone);
  DetectBytesEncoding(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), deUTF8);
  return 0;
}
