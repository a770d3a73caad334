// SHA-1 digests (FIPS 180-4) as content keys: the GELLO compile cache, package hashes
// ("sha1:<hex>"), display keys. Never used for security.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace halyard {

using TSHA1Digest = std::array<std::uint8_t, 20>;

// One digest: Update with the message in any number of pieces, then Finalize once.
class TSHA1Context {
 public:
  TSHA1Context();
  ~TSHA1Context();
  TSHA1Context(const TSHA1Context&) = delete;
  TSHA1Context& operator=(const TSHA1Context&) = delete;

  void Update(const void* data, std::size_t length);
  TSHA1Digest Finalize();
  // The digest as 40 lower-case hexadecimal digits, most significant nibble first.
  std::string FinalizeStr();

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// The digest of the UTF-8 bytes of `text` (no byte-order mark) as 40 lower-case hex digits.
std::string SHA1HexOfString(std::string_view text);
std::string SHA1DigestToHex(const TSHA1Digest& digest);

}  // namespace halyard
