// Stream digests through OpenSSL's EVP interface.
#include "upgrade/ebHash2.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Hashes a stream in blocks through one OpenSSL context and returns the digest as text. The
// algorithm is resolved before anything is read, so an unsupported one raises with the stream
// untouched, while the encoding is looked at only once the digest is complete.
const EVP_MD* DigestOf(TebHashAlgorithm algorithm) {
  switch (algorithm) {
    case haMD5:
      return EVP_md5();
    case haSHA1:
      return EVP_sha1();
    case haSHA256:
      return EVP_sha256();
  }
  throw ENotSupportedException("Hash algorithm not supported");
}

struct TMDContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string HashStream(TStream& stream, TebHashAlgorithm algorithm, TebHashEncoding encoding) {
  // The smart pointer frees the context on every way out, including an exception raised by the
  // stream's Read.
  std::unique_ptr<EVP_MD_CTX, TMDContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), DigestOf(algorithm), nullptr) != 1)
    throw Exception("Digest could not be started");
  std::vector<char> block(64 * 1024);
  for (;;) {
    const std::int64_t got = stream.Read(block.data(), static_cast<std::int64_t>(block.size()));
    if (got <= 0) break;
    EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  // The final call sets the length, and only that many bytes are encoded: 32 for SHA-256, hence 64
  // hexadecimal digits.
  unsigned length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  switch (encoding) {
    case heBase64:
      return Base64Encode(digest, length);
    case heHex:
      return HexEncode(std::string_view(reinterpret_cast<const char*>(digest), length),
                       THexCase::Lower);
  }
  throw ENotSupportedException(kHashEncodingNotSupported);
}

}  // namespace halyard
