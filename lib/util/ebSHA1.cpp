#include "util/ebSHA1.h"

#include <openssl/evp.h>

#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kLowerHex = "0123456789abcdef";
constexpr const char* kSHA1Failure = "SHA-1 digest failed";

}  // namespace

struct TSHA1Context::TState {
  EVP_MD_CTX* Context = nullptr;
  bool Finished = false;
};

TSHA1Context::TSHA1Context() : FState(std::make_unique<TState>()) {
  FState->Context = EVP_MD_CTX_new();
  if (FState->Context == nullptr || EVP_DigestInit_ex(FState->Context, EVP_sha1(), nullptr) != 1) {
    EVP_MD_CTX_free(FState->Context);
    throw EQDException(kSHA1Failure);
  }
}

TSHA1Context::~TSHA1Context() {
  EVP_MD_CTX_free(FState->Context);
}

void TSHA1Context::Update(const void* data, std::size_t length) {
  if (FState->Finished) throw EQDException(kSHA1Failure);
  if (length > 0 && EVP_DigestUpdate(FState->Context, data, length) != 1)
    throw EQDException(kSHA1Failure);
}

TSHA1Digest TSHA1Context::Finalize() {
  TSHA1Digest digest{};
  unsigned int length = 0;
  if (FState->Finished || EVP_DigestFinal_ex(FState->Context, digest.data(), &length) != 1 ||
      length != digest.size())
    throw EQDException(kSHA1Failure);
  FState->Finished = true;
  return digest;
}

std::string TSHA1Context::FinalizeStr() {
  return SHA1DigestToHex(Finalize());
}

std::string SHA1DigestToHex(const TSHA1Digest& digest) {
  std::string text;
  text.reserve(40);
  for (std::uint8_t byte : digest) {
    text.push_back(kLowerHex[byte >> 4]);
    text.push_back(kLowerHex[byte & 0xF]);
  }
  return text;
}

std::string SHA1HexOfString(std::string_view text) {
  TSHA1Context context;
  context.Update(text.data(), text.size());
  return context.FinalizeStr();
}

}  // namespace halyard
