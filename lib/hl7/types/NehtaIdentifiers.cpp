// Prefix and Luhn checks of the national healthcare identifiers.
#include "hl7/types/NehtaIdentifiers.h"

#include "collections/HDValue.h"
#include "hl7/types/Luhn.h"

namespace halyard {

namespace {

bool HasPrefixAndLuhn16(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix && IsValidLuhn16(text);
}

}  // namespace

bool IsValidLuhn16(std::string_view text) {
  if (text.size() != 16) return false;
  int sum = 0;
  return LuhnSum(text, false, sum) && sum % 10 == 0;
}

bool IsValidIHI(std::string_view text) {
  return HasPrefixAndLuhn16(text, kIHIPrefix);
}

bool IsValidHPII(std::string_view text) {
  return HasPrefixAndLuhn16(text, kHPIIPrefix);
}

bool IsValidHPIO(std::string_view text) {
  return HasPrefixAndLuhn16(text, kHPIOPrefix);
}

bool IsValidHPIIAtHPIO(std::string_view text) {
  return text.size() == 33 && IsValidHPII(text.substr(0, 16)) && text[16] == '@' &&
         IsValidHPIO(text.substr(17));
}

bool IsValidHPIOOID(std::string_view text) {
  const std::string_view root = kHPIORoot;
  const std::size_t lastDot = text.rfind('.');
  return lastDot == root.size() - 1 && text.substr(0, root.size()) == root &&
         IsValidLuhn16(text.substr(root.size()));
}

}  // namespace halyard
