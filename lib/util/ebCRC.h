// The program's own checksums: a 16-bit CRC over the characters of a text (behind identifier check
// characters), a 32-bit CRC over a stream (to tell whether a file's content changed) and the
// OpenPGP CRC-24 (the check line of radix-64 armour).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halyard {

class TStream;

// For each UTF-16 code unit c of `text`: crc := table[(crc xor c) and $FF] xor (crc shr 8), with
// the most-significant-bit-first table of the CCITT polynomial $1021. The table and the shift do
// not belong together, so this is neither CRC-16/CCITT-FALSE nor KERMIT; identifiers carry check
// characters made this way, so it must stay exactly so. Only the low byte of each code unit takes
// part. "123456789" from 0 gives $B955; an empty text gives `init`.
std::uint16_t CRC16OfString(std::string_view text, std::uint16_t init);

// The reflected CRC-32 ($EDB88320) of the stream's whole content from position 0, without the
// usual initial and final inversion: "123456789" from 0 gives $2DFD2D88. Only for comparing two
// values made the same way. Leaves the stream at its end.
std::uint32_t CRC32OfStream(TStream& stream, std::uint32_t init);

// The OpenPGP CRC-24 (RFC 4880, 6.1): polynomial $864CFB, most significant bit first, no final
// XOR, 24 bits. Start from kCRC24Init and feed the bytes in one or more calls; "123456789" gives
// $21CF02.
inline constexpr std::uint32_t kCRC24Init = 0xB704CE;
std::uint32_t CRC24Update(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t CRC24Of(std::string_view bytes);

}  // namespace halyard
