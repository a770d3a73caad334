// Byte-level UTF-8 routines: Latin-1 bytes to UTF-8 and back, and UTF-8 bytes to and from UTF-16
// code units. They work on bytes as they stand and never look at a code page.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// Each byte taken as the code point of the same number: below 128 copied, from 128 up two bytes.
std::string SingleByteToUTF8(std::string_view bytes);
// One byte per character, never raising: two-byte sequences give their character ("?" above
// 255), three-byte sequences "?", stray and four-byte lead bytes are skipped, and a sequence cut
// off by the end ends the decoding.
std::string UTF8ToSingleByte(std::string_view bytes);
// UTF-8 bytes to UTF-16 code units, for characters of up to three bytes. Raises EQDException
// "UTF decode failed : <reason>" with "bad encoding", "overlong sequence" or "unicode char too
// large for WIDE"; the lead bytes 192 and 193 are skipped.
std::u16string UTF8ToWide(std::string_view bytes);
// Up to `count` code units, stopping at a zero unit; each unit on its own (surrogates are not
// paired), in one to three bytes. Null or a count below 1 gives "".
std::string WideBufferToUTF8(const char16_t* units, int count);
std::string WideToUTF8(std::u16string_view units);

}  // namespace halyard
