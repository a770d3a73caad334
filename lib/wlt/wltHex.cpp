#include "wlt/wltHex.h"

namespace halyard {

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

int HexDigitOf(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

std::string IntToHex8(std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kHexDigits[bits & 0xF];
    bits >>= 4;
  }
  return text;
}

std::int32_t HexToInt(std::string_view text) {
  std::uint64_t value = 0;
  for (char ch : text) {
    int digit = HexDigitOf(ch);
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFull) return -1;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace halyard
