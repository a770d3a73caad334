// GUIDs.
#include "core/Guid.h"

#include <cstdio>
#include <random>

#include "core/Exception.h"

namespace halyard {

bool TGUID::IsEmpty() const {
  return *this == TGUID();
}

bool TGUID::operator==(const TGUID& other) const {
  if (D1 != other.D1 || D2 != other.D2 || D3 != other.D3) return false;
  for (int i = 0; i < 8; ++i)
    if (D4[i] != other.D4[i]) return false;
  return true;
}

TGUID NewGUID() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uint64_t high = generator();
  std::uint64_t low = generator();
  TGUID guid;
  guid.D1 = static_cast<std::uint32_t>(high >> 32);
  guid.D2 = static_cast<std::uint16_t>(high >> 16);
  guid.D3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000);  // version 4
  for (int i = 0; i < 8; ++i) guid.D4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  guid.D4[0] = static_cast<std::uint8_t>((guid.D4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return guid;
}

std::string GUIDToString(const TGUID& guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.D1,
                guid.D2, guid.D3, guid.D4[0], guid.D4[1], guid.D4[2], guid.D4[3], guid.D4[4],
                guid.D4[5], guid.D4[6], guid.D4[7]);
  return text;
}

TGUID StringToGUID(const std::string& text) {
  TGUID guid;
  unsigned d1, d2, d3, b[8];
  int consumed = 0;
  if (text.size() != 38 ||
      std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &d1, &d2, &d3, &b[0],
                  &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &consumed) != 11 ||
      consumed != 38)
    throw EConvertError("'" + text + "' is not a valid GUID value");
  guid.D1 = d1;
  guid.D2 = static_cast<std::uint16_t>(d2);
  guid.D3 = static_cast<std::uint16_t>(d3);
  for (int i = 0; i < 8; ++i) guid.D4[i] = static_cast<std::uint8_t>(b[i]);
  return guid;
}

}  // namespace halyard
