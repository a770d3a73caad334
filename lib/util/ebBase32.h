// Base32 text (RFC 4648 alphabet A-Z and 2-7, upper case, "=" padding) and the Base32 form of a
// GUID that new identifiers are made from.
#pragma once

#include <string>
#include <string_view>

#include "core/Guid.h"

namespace halyard {

// Five bytes become eight characters; a last group of 1 to 4 bytes is padded with "=" to eight.
std::string Base32Encode(std::string_view bytes);
// The GUID's 16 bytes in the order of its text form (D1, D2 and D3 most significant byte first,
// then D4), encoded: 32 characters, the last six "=".
std::string GUIDToBase32(const TGUID& guid);
// GUIDToBase32 without the padding: 26 characters of A-Z and 2-7.
std::string GUIDToBase32ID(const TGUID& guid);

}  // namespace halyard
