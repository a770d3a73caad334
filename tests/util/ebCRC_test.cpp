// The program's CRCs: known answers of its own 16-bit text CRC and of the uninverted CRC-32, and
// the check character an identifier gets from the 16-bit CRC.
#include "util/ebCRC.h"

#include <gtest/gtest.h>

#include "core/Streams.h"
#include "util/ebString.h"

namespace halyard {
namespace {

TEST(CRC16OfString, GivesTheProgramsKnownAnswers) {
  struct Case {
    const char* text;
    std::uint16_t init;
    std::uint16_t crc;
  };
  const Case cases[] = {
      {"123456789", 0, 0xB955},
      {"abc", 0, 0xC390},
      {"", 5, 5},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CRC16OfString(c.text, c.init), c.crc);
  }
}

TEST(CRC16OfString, UsesOnlyTheLowByteOfEachCharacter) {
  // U+0141 (Ł) counts as 0x41 ('A'); its UTF-8 bytes do not take part.
  EXPECT_EQ(CRC16OfString("x\xC5\x81y", 0), CRC16OfString("xAy", 0));
  EXPECT_NE(CRC16OfString("x\xC5\x81y", 0), CRC16OfString("x\xC5y", 0));
}

TEST(CRC16OfString, ContinuesFromTheGivenValue) {
  EXPECT_EQ(CRC16OfString("6789", CRC16OfString("12345", 0)), 0xB955);
}

TEST(CRC16OfString, GivesTheIdentifierCheckCharacter) {
  EXPECT_EQ(CheckDigitChar(CRC16OfString("123456789", 0)), 'P');
}

TEST(CRC32OfStream, IsTheReflectedCrcWithoutInversion) {
  struct Case {
    const char* text;
    std::uint32_t init;
    std::uint32_t crc;
  };
  const Case cases[] = {
      {"123456789", 0, 0x2DFD2D88u},
      {"abc", 0, 0xCA6598D0u},
      {"", 0x1234, 0x1234},
      // With the usual inversion done by hand it is the standard CRC-32 ($CBF43926).
      {"123456789", 0xFFFFFFFFu, ~0xCBF43926u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TMemoryStream stream;
    stream.WriteBuffer(c.text, static_cast<std::int64_t>(std::string(c.text).size()));
    EXPECT_EQ(CRC32OfStream(stream, c.init), c.crc);
  }
}

TEST(CRC32OfStream, ReadsTheWholeContentWhateverThePosition) {
  TMemoryStream stream;
  std::string content(10000, 'z');
  content[5000] = 'a';
  stream.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size()));
  std::uint32_t atEnd = CRC32OfStream(stream, 0);
  stream.SetPosition(1234);
  EXPECT_EQ(CRC32OfStream(stream, 0), atEnd);
  content[5000] = 'b';
  TMemoryStream changed;
  changed.WriteBuffer(content.data(), static_cast<std::int64_t>(content.size()));
  EXPECT_NE(CRC32OfStream(changed, 0), atEnd);
}

}  // namespace
}  // namespace halyard
