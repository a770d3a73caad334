// AES-256-GCM secrets at rest: round trips, and every way a stored text can fail to decipher.
#include "util/ebSecretCipher.h"

#include <gtest/gtest.h>

#include "util/ebBase64.h"

namespace halyard {
namespace {

TSecretCipherKey KeyOf(std::uint8_t fill) {
  TSecretCipherKey key;
  key.fill(fill);
  return key;
}

TEST(SecretCipher, RoundTripsAndNeverRepeatsTheStoredText) {
  const TSecretCipherKey key = KeyOf(7);
  for (const std::string& plain : {std::string(""), std::string("p"), std::string("pass wörd\t=;"),
                                  std::string(1000, 'x')}) {
    SCOPED_TRACE(plain.size());
    const std::string first = EncipherSecret(key, plain, "PKI\nPASSWORD");
    const std::string second = EncipherSecret(key, plain, "PKI\nPASSWORD");
    EXPECT_TRUE(IsEncipheredSecret(first));
    EXPECT_NE(first, second) << "a fresh nonce each time";
    if (plain.size() >= 8) {
      EXPECT_EQ(first.find(plain), std::string::npos);
    }
    std::string back;
    ASSERT_TRUE(TryDecipherSecret(key, first, "PKI\nPASSWORD", back));
    EXPECT_EQ(back, plain);
  }
}

TEST(SecretCipher, RefusesTextsThatDoNotDecipher) {
  const TSecretCipherKey key = KeyOf(7);
  const std::string good = EncipherSecret(key, "secret", "A\nB");
  std::string flipped = good;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  const std::string shortText =
      std::string(kSecretCipherMarker) + Base64EncodeBytes(std::vector<std::uint8_t>(27, 1));
  struct Case {
    const char* name;
    TSecretCipherKey key;
    std::string text;
    const char* associatedData;
  } cases[] = {
      {"other key", KeyOf(8), good, "A\nB"},
      {"other place", key, good, "A\nC"},
      {"changed byte", key, flipped, "A\nB"},
      {"not base64", key, "enc1:***", "A\nB"},
      {"too short for nonce and tag", key, shortText, "A\nB"},
      {"no marker", key, good.substr(5), "A\nB"},
      {"marker only", key, "enc1:", "A\nB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plain = "untouched";
    EXPECT_FALSE(TryDecipherSecret(c.key, c.text, c.associatedData, plain));
    EXPECT_EQ(plain, "untouched");
  }
}

}  // namespace
}  // namespace halyard
