// Character tests and hex digits for ASCII bytes, the same in every locale: bytes of 0x80 and
// above (parts of UTF-8 sequences) are never letters, digits or space.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

constexpr bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool IsAsciiLetter(char c) {
  return IsAsciiUpper(c) || IsAsciiLower(c);
}
constexpr bool IsAsciiAlnum(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c);
}
// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char AsciiToUpper(char c) {
  return IsAsciiLower(c) ? static_cast<char>(c - 32) : c;
}
constexpr char AsciiToLower(char c) {
  return IsAsciiUpper(c) ? static_cast<char>(c + 32) : c;
}

// 0-9 for a decimal digit, -1 for anything else.
constexpr int DigitValue(char c) {
  return IsAsciiDigit(c) ? c - '0' : -1;
}
// 0-15 for a hex digit of either case, -1 for anything else.
constexpr int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class THexCase { Upper, Lower };

// The digit for the low four bits of `value`. Safe in signal handlers.
constexpr char HexDigit(unsigned value, THexCase hexCase = THexCase::Upper) {
  return (hexCase == THexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0xF];
}

// Two digits per byte, high nibble first.
std::string HexEncode(std::string_view bytes, THexCase hexCase = THexCase::Upper);
// The bytes of a text of hex-digit pairs (either case); false, with `bytes` unspecified, when the
// length is odd or a character is no hex digit.
bool HexDecode(std::string_view hex, std::string& bytes);

// Bytes for which `mustEscape` is true become "%XX"; the others stay as they are.
using TByteTest = bool (*)(unsigned char byte);
std::string PercentEncode(std::string_view text, TByteTest mustEscape,
                          THexCase hexCase = THexCase::Upper);
// Undoes PercentEncode: every '%' must start two hex digits (either case); false, with `text`
// unspecified, otherwise.
bool PercentDecode(std::string_view encoded, std::string& text);

}  // namespace halyard
