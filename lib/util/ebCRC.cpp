// The program's 16-bit text CRC and 32-bit stream CRC.
#include "util/ebCRC.h"

#include <array>

#include "core/Encoding.h"
#include "core/Streams.h"

namespace halyard {

namespace {

// The index starts in the high byte and the top bit is tested before each shift. Bits pushed past
// bit 15 are never tested again and the cast drops them: index 1 reaches 0x8000 after seven
// shifts, the eighth gives 0x11021, and 0x1021 is stored.
constexpr std::array<std::uint16_t, 256> MakeCRC16Table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned index = 0; index < 256; ++index) {
    unsigned crc = index << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[index] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

// Here the low bit leaves first, so the index starts in the low byte and right shifts need no
// mask.
constexpr std::array<std::uint32_t, 256> MakeCRC32Table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t index = 0; index < 256; ++index) {
    std::uint32_t crc = index;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    table[index] = crc;
  }
  return table;
}

// Entry i is the CRC-24 register after shifting byte i through it from 0, so one step is
// (crc << 8) xor table[(crc >> 16) xor byte].
constexpr std::array<std::uint32_t, 256> MakeCRC24Table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t index = 0; index < 256; ++index) {
    std::uint32_t crc = index << 16;
    for (int bit = 0; bit < 8; ++bit) {
      crc <<= 1;
      if (crc & 0x1000000u) crc ^= 0x1864CFBu;
    }
    table[index] = crc & 0xFFFFFFu;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCRC16Table = MakeCRC16Table();
constexpr std::array<std::uint32_t, 256> kCRC32Table = MakeCRC32Table();
// These checks stop the build if a change to a generator alters the tables, since values computed
// earlier would no longer match.
static_assert(kCRC16Table[1] == 0x1021 && kCRC16Table[255] == 0x1EF0);
static_assert(kCRC32Table[1] == 0x77073096u);
constexpr std::array<std::uint32_t, 256> kCRC24Table = MakeCRC24Table();
static_assert(kCRC24Table[1] == 0x864CFBu);

constexpr std::size_t kCRCReadBlock = 4096;

}  // namespace

std::uint16_t CRC16OfString(std::string_view text, std::uint16_t init) {
  // A unit above 0xFF counts as its low byte, so U+0141 acts like 'A' (0x41), and a character
  // outside the basic plane takes two steps, one for each surrogate.
  std::uint16_t crc = init;
  for (char16_t unit : Utf8ToUtf16(text))
    crc = static_cast<std::uint16_t>(kCRC16Table[(crc ^ unit) & 0xFF] ^ ((crc >> 8) & 0xFF));
  return crc;
}

std::uint32_t CRC32OfStream(TStream& stream, std::uint32_t init) {
  std::uint32_t crc = init;
  stream.SetPosition(0);
  unsigned char block[kCRCReadBlock];
  for (;;) {
    std::int64_t count = stream.Read(block, sizeof block);
    // Short reads are fine: only the bytes returned are fed, and reading goes on until Read gives
    // zero or less.
    if (count <= 0) break;
    for (std::int64_t index = 0; index < count; ++index)
      crc = kCRC32Table[(crc ^ block[index]) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

std::uint32_t CRC24Update(std::uint32_t crc, const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Masking here and after each step keeps the register at 24 bits. Feeding one call's result into
  // the next gives the same value as a single call over the joined bytes.
  crc &= 0xFFFFFFu;
  for (std::size_t index = 0; index < length; ++index)
    crc = ((crc << 8) ^ kCRC24Table[((crc >> 16) ^ bytes[index]) & 0xFF]) & 0xFFFFFFu;
  return crc;
}

std::uint32_t CRC24Of(std::string_view bytes) {
  return CRC24Update(kCRC24Init, bytes.data(), bytes.size());
}

}  // namespace halyard
