// The digest of a stream as text: MD5, SHA-1 or SHA-256, in Base64 or lower-case hexadecimal, so
// that a downloaded file can be compared with the digests a client record expects.
#pragma once

#include <array>
#include <string>

namespace halyard {

class TStream;

enum TebHashAlgorithm { haMD5 = 0, haSHA1 = 1, haSHA256 = 2 };
enum TebHashEncoding { heBase64 = 0, heHex = 1 };

inline constexpr const char* kHashEncodingNotSupported = "HashEncoding not supported";

// The expected digests of a file, lower-case hexadecimal, indexed by algorithm; an empty text is
// no expectation.
using THashes = std::array<std::string, 3>;

// The digest of the stream from its position to its end, read in blocks. Raises
// ENotSupportedException "HashEncoding not supported" for another encoding (after hashing) and
// the stream's read errors.
std::string HashStream(TStream& stream, TebHashAlgorithm algorithm, TebHashEncoding encoding);

}  // namespace halyard
