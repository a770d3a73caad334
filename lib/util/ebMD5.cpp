// MD5 digests through the crypto library's message-digest interface.
#include "util/ebMD5.h"

#include <openssl/evp.h>

#include <memory>

#include "core/CharClass.h"
#include "core/Streams.h"

namespace halyard {

namespace {

constexpr std::size_t kMD5StreamBlock = 1024;

// One running MD5 computation; the context is freed (and so wiped) by its owner.
class TMD5Context {
 public:
  TMD5Context() : FContext(EVP_MD_CTX_new()) {
    if (!FContext || EVP_DigestInit_ex(FContext.get(), EVP_md5(), nullptr) != 1)
      throw EMD5Error("MD5 digest is not available");
  }

  void Update(const void* data, std::size_t length) {
    if (length > 0 && EVP_DigestUpdate(FContext.get(), data, length) != 1)
      throw EMD5Error("MD5 digest update failed");
  }

  void Final(TMD5Digest& digest) {
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(FContext.get(), digest.data(), &size) != 1 || size != digest.size())
      throw EMD5Error("MD5 digest final step failed");
  }

 private:
  struct TFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, TFree> FContext;
};

}  // namespace

void MD5OfBuffer(const void* data, std::int64_t length, TMD5Digest& digest) {
  TMD5Context context;
  if (length > 0) context.Update(data, static_cast<std::size_t>(length));
  context.Final(digest);
}

void MD5OfStream(TStream& stream, TMD5Digest& digest) {
  TMD5Context context;
  stream.SetPosition(0);
  unsigned char block[kMD5StreamBlock];
  for (;;) {
    std::int64_t count = stream.Read(block, sizeof block);
    if (count <= 0) break;
    context.Update(block, static_cast<std::size_t>(count));
  }
  context.Final(digest);
}

std::string MD5DigestToHex(const TMD5Digest& digest) {
  return HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()),
                   THexCase::Lower);
}

std::string MD5HexOfBytes(const std::vector<std::uint8_t>& bytes) {
  TMD5Digest digest;
  MD5OfBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()), digest);
  return MD5DigestToHex(digest);
}

std::string MD5HexOfString(std::string_view text) {
  TMD5Digest digest;
  MD5OfBuffer(text.data(), static_cast<std::int64_t>(text.size()), digest);
  return MD5DigestToHex(digest);
}

std::string MD5HexOfStream(TStream& stream) {
  TMD5Digest digest;
  MD5OfStream(stream, digest);
  return MD5DigestToHex(digest);
}

}  // namespace halyard
