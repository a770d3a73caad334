// Base32 encoding (RFC 4648) and the Base32 form of a GUID.
#include "util/ebBase32.h"

#include <cstdint>

namespace halyard {

namespace {

constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

}  // namespace

std::string Base32Encode(std::string_view bytes) {
  std::string result;
  result.reserve((bytes.size() + 4) / 5 * 8);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      result += kBase32Alphabet[(buffer >> bits) & 0x1F];
    }
  }
  if (bits > 0) result += kBase32Alphabet[(buffer << (5 - bits)) & 0x1F];
  while (result.size() % 8 != 0) result += '=';
  return result;
}

std::string GUIDToBase32(const TGUID& guid) {
  std::string bytes;
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(guid.D1 >> shift);
  bytes += static_cast<char>(guid.D2 >> 8);
  bytes += static_cast<char>(guid.D2);
  bytes += static_cast<char>(guid.D3 >> 8);
  bytes += static_cast<char>(guid.D3);
  for (std::uint8_t byte : guid.D4) bytes += static_cast<char>(byte);
  return Base32Encode(bytes);
}

std::string GUIDToBase32ID(const TGUID& guid) {
  std::string text = GUIDToBase32(guid);
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

}  // namespace halyard
