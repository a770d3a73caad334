// Detached RSA signatures over SHA-256 with a key made at test time, for the signing fakes that
// stand in for a token.
#pragma once

#include <openssl/evp.h>

#include "PKI/SignatureStrategies.h"

namespace halyard {

inline TPKISignatureBytes SignWithTestKey(EVP_PKEY* key, const TPKISignatureBytes& message) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::size_t length = 0;
  EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key);
  EVP_DigestSign(ctx, nullptr, &length, message.data(), message.size());
  TPKISignatureBytes signature(length);
  EVP_DigestSign(ctx, signature.data(), &length, message.data(), message.size());
  EVP_MD_CTX_free(ctx);
  signature.resize(length);
  return signature;
}

inline bool VerifyWithTestKey(EVP_PKEY* key, const TPKISignatureBytes& message,
                              const TPKISignatureBytes& signature) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key);
  const bool ok = EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(),
                                   message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

}  // namespace halyard
