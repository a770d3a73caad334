// Secrets at rest: AES-256-GCM with a 96-bit random nonce, the text kept as a marker and the
// Base64 of nonce, ciphertext and tag. The associated data binds a value to where it is kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

using TSecretCipherKey = std::array<std::uint8_t, 32>;

// The mark that begins an enciphered text.
inline constexpr std::string_view kSecretCipherMarker = "enc1:";

// True when `text` begins with the marker.
bool IsEncipheredSecret(std::string_view text);
// The marker and Base64(nonce ‖ ciphertext ‖ tag) of `plain`; raises Exception on a failure of
// the cipher library (it does not fail for valid input).
std::string EncipherSecret(const TSecretCipherKey& key, std::string_view plain,
                           std::string_view associatedData);
// The plain text of an enciphered text; false when it has no marker, is not Base64, is too short,
// or its tag does not verify under this key and associated data.
bool TryDecipherSecret(const TSecretCipherKey& key, std::string_view text,
                       std::string_view associatedData, std::string& plain);

}  // namespace halyard
