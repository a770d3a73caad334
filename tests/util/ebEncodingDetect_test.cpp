// Encoding detection: the classification table (ASCII, UTF-8, ISO 8859-1, Windows-1252) with the
// cases where C1 bytes and broken sequences meet, the default for empty input, and streams.
#include "util/ebEncodingDetect.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {
namespace {

TEST(DetectEncoding, ClassifiesByStructure) {
  struct Case {
    const char* name;
    std::string bytes;
    TDetectedEncoding expected;
  };
  const Case cases[] = {
      {"plain ASCII", "hello", deASCII},
      {"ASCII with controls and NUL", std::string("a\0b\x7F\r\n", 6), deASCII},
      {"two-byte UTF-8", "caf\xC3\xA9", deUTF8},
      {"three- and four-byte UTF-8", "\xE2\x82\xAC \xF0\x9F\x98\x80", deUTF8},
      {"Latin-1 letter", "caf\xE9", deLatin1},
      {"Latin-1 at the end cuts a sequence", "na\xEF", deLatin1},
      {"C1 byte where a character starts", "say \x93hi\x94", deWindows1252},
      {"C1 byte after UTF-8", "caf\xC3\xA9 \x80", deWindows1252},
      {"C1 as a continuation byte is UTF-8", "\xC3\x93", deUTF8},
      {"C1 continuation, then UTF-8 ruled out", "\xC3\x93 caf\xE9", deWindows1252},
      {"stray continuation byte", "a\xA9 b", deLatin1},
      {"lead byte with no continuation", "\xC3(", deLatin1},
      {"bytes F8-FF", "\xFF\xFE", deLatin1},
      {"high bytes once UTF-8 is out", "\xE9\xC3\xA9", deLatin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectAnsiStringEncoding(c.bytes, deNone), c.expected);
    std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(DetectBytesEncoding(bytes, deNone), c.expected);
  }
}

TEST(DetectEncoding, EmptyInputGivesTheDefault) {
  EXPECT_EQ(DetectAnsiStringEncoding("", deNone), deNone);
  EXPECT_EQ(DetectBytesEncoding({}, deLatin1), deLatin1);
  TMemoryStream empty;
  EXPECT_EQ(DetectStreamEncoding(empty, deUTF8), deUTF8);
}

TEST(DetectStreamEncoding, LooksFromThePositionAndRestoresIt) {
  TStringStream stream("caf\xE9 hello");
  stream.SetPosition(5);
  EXPECT_EQ(DetectStreamEncoding(stream, deNone), deASCII);
  EXPECT_EQ(stream.Position(), 5);
  stream.SetPosition(0);
  EXPECT_EQ(DetectStreamEncoding(stream, deNone), deLatin1);
  EXPECT_EQ(stream.Position(), 0);
}

// A stream that fails after handing out some bytes.
class TFailingStream : public TMemoryStream {
 public:
  std::int64_t Read(void* buffer, std::int64_t count) override {
    if (Position() > 0) throw EReadError("Stream read error");
    return TMemoryStream::Read(buffer, count < 2 ? count : 2);
  }
};

TEST(DetectStreamEncoding, RestoresThePositionWhenReadingFails) {
  TFailingStream stream;
  stream.WriteBuffer("abcdef", 6);
  stream.SetPosition(0);
  EXPECT_THROW(DetectStreamEncoding(stream, deNone), EReadError);
  EXPECT_EQ(stream.Position(), 0);
}

}  // namespace
}  // namespace halyard
