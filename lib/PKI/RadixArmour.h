// Radix-64 armour: raw bytes carried inside text (detached signatures in FT values, enciphered
// texts, administration uploads) as base64 lines between the program's begin and end lines,
// with an OpenPGP CRC-24 check line that catches damage in transit.
//
//   -----BEGIN RADIX ENCODED MESSAGE-----
//   <optional header line>
//   <empty line>
//   <base64, 64 characters a line>
//   =<base64 of the three CRC-24 bytes>
//   -----END RADIX ENCODED MESSAGE-----
//
// Lines end in CR LF and the block ends with CR LF CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

inline constexpr const char* kRadixBeginLine = "-----BEGIN RADIX ENCODED MESSAGE-----";
inline constexpr const char* kRadixEndLine = "-----END RADIX ENCODED MESSAGE-----";
inline constexpr const char* kRadixInvalidMessage = "Invalid RADIX encoded Message";

// The armoured block of `data` (bytes as an 8-bit string); the header line is written only when
// `header` is not empty. Empty data gives "" (no armour at all).
std::string RadixEncode(std::string_view data, std::string_view header);

// The bytes inside the first armoured block of `text`. Text before the begin line and after the
// end line is ignored. Every structural fault (no begin line or one with anything after it, bad
// base64, a malformed or missing CRC line) gives "", which callers treat as no data; only a CRC
// that does not match the bytes raises Exception "Invalid RADIX encoded Message".
std::string RadixDecode(std::string_view text);

// The SHA-1 digest of `data` as base64 without line breaks (28 characters).
std::string SHA1Base64(const std::vector<std::uint8_t>& data);

}  // namespace halyard
