// Guesses the encoding of received bytes (ASCII, UTF-8, ISO 8859-1 or Windows-1252) from their
// structure alone; the HL7 message object uses it for messages and encapsulated data.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace halyard {

class TStream;

// What the detector found. The numbers are fixed: callers map them to encodings.
enum TDetectedEncoding {
  deNone = 0,         // nothing to look at (only ever the caller's default)
  deUTF8 = 1,         // well-formed UTF-8 with at least one non-ASCII character
  deASCII = 2,        // bytes 0x00-0x7F only
  deWindows1252 = 3,  // a byte 0x80-0x9F where a character starts, or in a failed UTF-8 sequence
  deLatin1 = 4,       // high bytes that are not UTF-8, none of them 0x80-0x9F
};

// `defaultEncoding` for empty input. The UTF-8 test is structural: overlong forms and code points
// above U+10FFFF are not examined.
TDetectedEncoding DetectAnsiStringEncoding(std::string_view bytes,
                                           TDetectedEncoding defaultEncoding);
TDetectedEncoding DetectBytesEncoding(const std::vector<std::uint8_t>& bytes,
                                      TDetectedEncoding defaultEncoding);
// The bytes from the stream's position to its end; the position is restored afterwards, also
// when reading fails.
TDetectedEncoding DetectStreamEncoding(TStream& stream, TDetectedEncoding defaultEncoding);

}  // namespace halyard
