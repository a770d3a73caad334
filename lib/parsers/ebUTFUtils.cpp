/*
 * Turns bytes into UTF-8 and UTF-16 code units and back by plain arithmetic on lead and
 * continuation bytes, with no state between calls. Each decoder picks its branch from the lead
 * byte and moves its position by the length of the sequence. The two decoders differ on bad input:
 * the one to single bytes substitutes or skips, while the one to UTF-16 raises through one shared
 * helper. The view form of the UTF-16 encoder hands its data to the buffer form.
 */
#include "parsers/ebUTFUtils.h"

#include "core/ebException.h"

namespace halyard {

namespace {

constexpr std::string_view kUTFDecodeFailed = "UTF decode failed : %s";

[[noreturn]] void DecodeFailed(const char* reason) {
  throw EQDException(kUTFDecodeFailed, {reason});
}

bool IsContinuation(unsigned char byte) {
  return byte >= 128 && byte <= 191;
}

}  // namespace

std::string SingleByteToUTF8(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 128) {
      result += ch;
    } else {
      // Byte 233 gives 192 + 3 = 195, then 128 + 41 = 169.
      result += static_cast<char>(192 + (byte >> 6));
      result += static_cast<char>(128 + (byte & 63));
    }
  }
  return result;
}

std::string UTF8ToSingleByte(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 128) {
      result += static_cast<char>(byte);
      ++pos;
    } else if (byte >= 194 && byte <= 223) {
      if (pos + 1 >= bytes.size()) break;
      const unsigned value =
          ((byte - 192u) << 6) + (static_cast<unsigned char>(bytes[pos + 1]) & 63u);
      // 195 169 gives (3 << 6) + 41 = 233, while 196 128 gives 256, one past the range, and so
      // "?".
      result += value > 255 ? '?' : static_cast<char>(value);
      pos += 2;
    } else if (byte >= 224 && byte <= 239) {
      if (pos + 2 >= bytes.size()) break;
      result += '?';
      pos += 3;
    } else {
      // One byte is passed over at a time, so the continuation bytes of a four-byte character are
      // dropped one by one after its lead.
      ++pos;
    }
  }
  return result;
}

std::u16string UTF8ToWide(std::string_view bytes) {
  std::u16string result;
  result.reserve(bytes.size());
  std::size_t pos = 0;
  auto continuation = [&](std::size_t at) -> unsigned {
    // The end of the text is tested first, so a cut-off sequence raises "bad encoding" without a
    // read past the end.
    if (at >= bytes.size() || !IsContinuation(static_cast<unsigned char>(bytes[at])))
      DecodeFailed("bad encoding");
    return static_cast<unsigned char>(bytes[at]) & 63u;
  };
  while (pos < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 128) {
      result += static_cast<char16_t>(byte);
      ++pos;
    } else if (byte >= 194 && byte <= 223) {
      const unsigned value = ((byte - 192u) << 6) + continuation(pos + 1);
      if (value < 128) DecodeFailed("overlong sequence");
      result += static_cast<char16_t>(value);
      pos += 2;
    } else if (byte >= 224 && byte <= 239) {
      const unsigned value =
          ((byte & 15u) << 12) + (continuation(pos + 1) << 6) + continuation(pos + 2);
      // 226 130 172 gives 8192 + 128 + 44 = 8364; 224 128 128 gives 0 and is refused.
      if (value < 2048) DecodeFailed("overlong sequence");
      result += static_cast<char16_t>(value);
      pos += 3;
    } else if (byte == 192 || byte == 193) {
      ++pos;
    } else if (byte >= 240 && byte <= 253) {
      DecodeFailed("unicode char too large for WIDE");
    } else {
      DecodeFailed("bad encoding");  // 128 to 191, 254, 255
    }
  }
  return result;
}

std::string WideBufferToUTF8(const char16_t* units, int count) {
  std::string result;
  if (units == nullptr || count < 1) return result;
  // Three bytes is the longest form of one unit, so the text fits the reserve.
  result.reserve(static_cast<std::size_t>(count) * 3);
  for (int index = 0; index < count && units[index] != 0; ++index) {
    const unsigned unit = units[index];
    if (unit < 128) {
      result += static_cast<char>(unit);
    } else if (unit < 2048) {
      result += static_cast<char>(192 + (unit >> 6));
      result += static_cast<char>(128 + (unit & 63));
    } else {
      result += static_cast<char>(224 + (unit >> 12));
      result += static_cast<char>(128 + ((unit >> 6) & 63));
      result += static_cast<char>(128 + (unit & 63));
    }
  }
  return result;
}

std::string WideToUTF8(std::u16string_view units) {
  return WideBufferToUTF8(units.data(), static_cast<int>(units.size()));
}

}  // namespace halyard
