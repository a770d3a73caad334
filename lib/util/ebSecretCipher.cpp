// AES-256-GCM through OpenSSL 3's EVP interface.
#include "util/ebSecretCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

#include "core/Exception.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

struct TCipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree>;

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

bool IsEncipheredSecret(std::string_view text) {
  return text.substr(0, kSecretCipherMarker.size()) == kSecretCipherMarker;
}

std::string EncipherSecret(const TSecretCipherKey& key, std::string_view plain,
                           std::string_view associatedData) {
  std::vector<std::uint8_t> out(kNonceSize + plain.size() + kTagSize);
  if (RAND_bytes(out.data(), kNonceSize) != 1) throw Exception("No random bytes for a secret");
  TCipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  bool ok = context &&
            EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                               out.data()) == 1 &&
            EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(associatedData),
                              static_cast<int>(associatedData.size())) == 1 &&
            EVP_EncryptUpdate(context.get(), out.data() + kNonceSize, &length, Bytes(plain),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(context.get(), out.data() + kNonceSize + length, &length) == 1 &&
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                out.data() + kNonceSize + plain.size()) == 1;
  if (!ok) throw Exception("Cannot encipher a secret");
  return std::string(kSecretCipherMarker) + Base64EncodeBytes(out);
}

bool TryDecipherSecret(const TSecretCipherKey& key, std::string_view text,
                       std::string_view associatedData, std::string& plain) {
  if (!IsEncipheredSecret(text)) return false;
  const std::string_view encoded = text.substr(kSecretCipherMarker.size());
  std::int64_t decodedLength = 0;
  if (!TryBase64DecodedLength(encoded, decodedLength) || decodedLength < kNonceSize + kTagSize)
    return false;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = Base64DecodeBytes(encoded);
  } catch (const Exception&) {
    return false;
  }
  if (bytes.size() < static_cast<std::size_t>(kNonceSize + kTagSize)) return false;
  const std::size_t cipherSize = bytes.size() - kNonceSize - kTagSize;
  std::string result(cipherSize, '\0');
  TCipherContext context(EVP_CIPHER_CTX_new());
  int length = 0;
  const bool ok =
      context &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes.data()) ==
          1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(associatedData),
                        static_cast<int>(associatedData.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(result.data()), &length,
                        bytes.data() + kNonceSize, static_cast<int>(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                          bytes.data() + kNonceSize + cipherSize) == 1 &&
      EVP_DecryptFinal_ex(context.get(),
                          reinterpret_cast<unsigned char*>(result.data()) + length, &length) == 1;
  if (!ok) return false;
  plain = std::move(result);
  return true;
}

}  // namespace halyard
