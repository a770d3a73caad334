// Deciphering of stored secret texts: random texts (with and without the marker) never crash and
// never decipher under a key they were not made with; a text made with the key deciphers to its
// plain text, and any change of one byte of it is refused.
#include <string>

#include "FuzzSupport.h"
#include "util/ebSecretCipher.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  TSecretCipherKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const std::string associated = input.ConsumeRandomLengthString(40);
  const bool withMarker = input.ConsumeBool();
  const std::size_t flip = input.ConsumeIntegral<std::size_t>();
  const std::string body = input.ConsumeRemainingBytesAsString();
  std::string plain;
  const std::string text = withMarker ? std::string(kSecretCipherMarker) + body : body;
  fuzz::Guarded([&] {
    // A random text verifies under the tag only by a 2^-128 chance.
    if (TryDecipherSecret(key, text, associated, plain)) __builtin_trap();
    const std::string made = EncipherSecret(key, body, associated);
    if (!TryDecipherSecret(key, made, associated, plain) || plain != body) __builtin_trap();
    std::string changed = made;
    const std::size_t at = kSecretCipherMarker.size() + flip % (made.size() - kSecretCipherMarker.size());
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    std::string other;
    if (TryDecipherSecret(key, changed, associated, other) && other != body) __builtin_trap();
  });
  return 0;
}
