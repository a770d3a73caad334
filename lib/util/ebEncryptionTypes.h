// The kinds of encipherment a message can use, with their display names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// Kinds of encipherment; stored in one byte.
enum TEncryptionType : std::uint8_t { etNone, etPKI, etGNUPG, etUnknown, etPKICA };

// A set of TEncryptionType: bit (1 << kind) for each member.
using TEncryptionTypes = std::uint8_t;
constexpr TEncryptionTypes EncryptionTypeSet(TEncryptionType kind) {
  return static_cast<TEncryptionTypes>(1u << kind);
}

// Display names indexed by TEncryptionType; "None" is also the name of the null engine.
inline constexpr std::array<const char*, 5> EncryptionTypeNames = {"None", "PKI", "GNUPG",
                                                                   "Unknown", "PKI CA"};

// The first kind whose display name, or "et" and the display name, equals `text` in any letter
// case; etUnknown when none does (so "etPKICA" is etUnknown: it is not "et" and "PKI CA").
TEncryptionType StrToEncryptionType(std::string_view text);
// The display name of `value`; "Unknown" for a byte that is no kind.
std::string EncryptionTypeToStr(TEncryptionType value);

}  // namespace halyard
