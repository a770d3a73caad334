// Hex and percent encoding of bytes.
#include "core/CharClass.h"

namespace halyard {

std::string HexEncode(std::string_view bytes, THexCase hexCase) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    hex += HexDigit(byte >> 4, hexCase);
    hex += HexDigit(byte, hexCase);
  }
  return hex;
}

bool HexDecode(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    const int high = HexDigitValue(hex[at]);
    const int low = HexDigitValue(hex[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::string PercentEncode(std::string_view text, TByteTest mustEscape, THexCase hexCase) {
  std::string encoded;
  encoded.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (mustEscape(byte)) {
      encoded += '%';
      encoded += HexDigit(byte >> 4, hexCase);
      encoded += HexDigit(byte, hexCase);
    } else {
      encoded += ch;
    }
  }
  return encoded;
}

bool PercentDecode(std::string_view encoded, std::string& text) {
  text.clear();
  text.reserve(encoded.size());
  for (std::size_t at = 0; at < encoded.size(); ++at) {
    if (encoded[at] != '%') {
      text += encoded[at];
      continue;
    }
    if (encoded.size() - at < 3) return false;
    const int high = HexDigitValue(encoded[at + 1]);
    const int low = HexDigitValue(encoded[at + 2]);
    if (high < 0 || low < 0) return false;
    text += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return true;
}

}  // namespace halyard
