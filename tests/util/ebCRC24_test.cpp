// The OpenPGP CRC-24 of the radix-64 armour: known answers and feeding in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "util/ebCRC.h"

namespace halyard {
namespace {

TEST(CRC24, GivesTheKnownAnswers) {
  struct Case {
    const char* bytes;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"123456789", 0x21CF02},  // the published check value
      {"", 0xB704CE},           // nothing fed: the initial value
      {"abc", 0xBA1C7B},        // "=uhx7" in the armour's CRC line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(CRC24Of(c.bytes), c.crc);
  }
}

TEST(CRC24, FeedingInPiecesGivesTheSameAsAtOnce) {
  std::string bytes;
  for (int index = 0; index < 1000; ++index) bytes.push_back(static_cast<char>(index * 37));
  std::uint32_t crc = kCRC24Init;
  for (std::size_t at = 0; at < bytes.size(); at += 7)
    crc = CRC24Update(crc, bytes.data() + at, std::min<std::size_t>(7, bytes.size() - at));
  EXPECT_EQ(crc, CRC24Of(bytes));
  EXPECT_LE(crc, 0xFFFFFFu);
}

}  // namespace
}  // namespace halyard
