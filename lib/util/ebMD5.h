// MD5 digests (RFC 1321) of buffers, byte arrays, texts and streams, as 16 bytes or as 32
// lower-case hexadecimal digits. Used for message signatures, file comparison and cache keys,
// never for security.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/UtilExceptions.h"

namespace halyard {

class TStream;

using TMD5Digest = std::array<std::uint8_t, 16>;

void MD5OfBuffer(const void* data, std::int64_t length, TMD5Digest& digest);
// Digests the stream's content from position 0, reading blocks of 1024 bytes until a read returns
// nothing. The stream's read errors pass to the caller.
void MD5OfStream(TStream& stream, TMD5Digest& digest);

// Two digits per byte, most significant nibble first, from "0123456789abcdef".
std::string MD5DigestToHex(const TMD5Digest& digest);
std::string MD5HexOfBytes(const std::vector<std::uint8_t>& bytes);
// The digest of the UTF-8 bytes of `text`.
std::string MD5HexOfString(std::string_view text);
std::string MD5HexOfStream(TStream& stream);

}  // namespace halyard
