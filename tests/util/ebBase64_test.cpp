// Base64: the RFC 4648 vectors both ways, the decoder's tolerance of line breaks and blanks, its
// exact errors, lengths without pads, and the byte-array, text and stream helpers.
#include "util/ebBase64.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {
namespace {

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
  struct Case {
    const char* bytes;
    const char* base64;
  };
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Base64EncodeAnsi(c.bytes), c.base64);
    EXPECT_EQ(Base64EncodeString(c.bytes), c.base64);
    EXPECT_EQ(Base64DecodeAnsi(c.base64), c.bytes);
    // Taking the size through std::string works because no vector holds a zero byte.
    EXPECT_EQ(Base64DecodedLength(c.base64),
              static_cast<std::int64_t>(std::string(c.bytes).size()));
  }
}

TEST(Base64, EveryByteValueSurvivesARoundTrip) {
  std::vector<std::uint8_t> bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
  std::string text = Base64EncodeByteArray(bytes);
  // 256 bytes are 85 groups of three and one byte over, so 86 groups of four digits: 344. The next
  // check shows that long output is not broken into lines.
  EXPECT_EQ(text.size(), 344u);
  EXPECT_EQ(text.find_first_of("\r\n "), std::string::npos);
  EXPECT_EQ(Base64DecodeToBytes(text), bytes);
}

// The characters skipped here are CR, LF and space. A tab is not among them, as the next test
// shows.
TEST(Base64, DecoderSkipsLineBreaksAndBlanksAnywhere) {
  const char* texts[] = {"Zm9v\r\nYmFy", "Zm9v\nYmFy", "Zm9v\rYmFy", " Z m 9 v Y m F y ",
                         "Zm9vYmFy\r\n"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Base64DecodeAnsi(text), "foobar");
  }
  // Blanks and breaks may also follow the pads.
  EXPECT_EQ(Base64DecodeAnsi("QQ==  \r\n"), "A");
}

TEST(Base64, DecoderRejectsCharactersOutsideTheAlphabet) {
  // Besides the tab, these are the two digits of the URL-safe alphabet, data after the pads, and
  // bytes beyond ASCII.
  const char* texts[] = {"Zm9v\tYmFy", "Zm9-", "Zm9_", "QQ==QQ==", "Zm9v\xC3\xA9"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::int64_t length = 99;
    // The two routes must agree on what is bad: the Try form answers false without raising, while
    // the decoder below raises.
    EXPECT_FALSE(TryBase64DecodedLength(text, length));
    try {
      Base64DecodeBytes(text);
      // Reached when the decoder accepts the text; without it the test would pass in silence.
      ADD_FAILURE() << "no exception";
    } catch (const EBase64DecodeException& e) {
      EXPECT_STREQ(e.what(), "Invalid character in base64");
      EXPECT_EQ(e.ClassName(), "EBase64DecodeException");
    }
  }
}

TEST(Base64, LengthNeedsNoPadsAndALoneLastDigitMakesAByte) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  // Each digit brings six bits and a byte needs eight. "QUI" has 18 bits: two bytes, with two bits
  // dropped. A single digit left over still makes a byte, filled with zero bits: Q is 16, and 16 *
  // 4 = 64 is "@".
  const Case cases[] = {{"QQ", "A"},       {"QQ==", "A"}, {"QUI", "AB"},
                        {"QUJDR", "ABCD"}, {"====", ""},  {"Q", "@"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Base64DecodedLength(c.text), static_cast<std::int64_t>(std::string(c.bytes).size()));
    EXPECT_EQ(Base64DecodeAnsi(c.text), c.bytes);
  }
}

TEST(Base64, BufferDecoderChecksTheLengthBeforeWriting) {
  // The x's are a marker: any byte written before the length check would show in the comparisons
  // below.
  char buffer[8] = "xxxxxxx";
  try {
    // The text decodes to three bytes, and the size must match exactly, so a larger buffer is
    // refused as well.
    Base64DecodeBuffer("Zm9v", buffer, 4);
    ADD_FAILURE() << "no exception";
  } catch (const EBase64DecodeException& e) {
    EXPECT_STREQ(e.what(), "base64 decode length mismatch");
  }
  EXPECT_STREQ(buffer, "xxxxxxx");
  // Empty text is the exception to the length rule: size 5 raises nothing and the buffer stays as
  // it was.
  Base64DecodeBuffer("", buffer, 5);
  EXPECT_STREQ(buffer, "xxxxxxx");
  // With the exact size three bytes are written and no terminator is relied on, hence the string
  // built with a length.
  Base64DecodeBuffer("Zm9v", buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "foo");
}

TEST(Base64, TextsAreTheirUtf8Bytes) {
  // The é takes two bytes and the € three, so the text is nine bytes and encodes to twelve digits
  // without pads.
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC";  // "café €"
  EXPECT_EQ(Base64EncodeString(text), "Y2Fmw6kg4oKs");
  EXPECT_EQ(EncodeBase64Body(text), "Y2Fmw6kg4oKs");
  EXPECT_EQ(Base64DecodeToString("Y2Fmw6kg4oKs"), text);
  EXPECT_EQ(Base64ToUTF8String("Y2Fmw6kg4oKs"), text);
  // Bytes that are not UTF-8 do not leak into text.
  EXPECT_EQ(Base64DecodeToString(Base64EncodeAnsiString("caf\xE9")), "caf\xEF\xBF\xBD");
  // The lone byte E9 is not valid UTF-8: the text decoder above turns it into U+FFFD (EF BF BD),
  // while the Ansi one hands the byte back.
  EXPECT_EQ(Base64DecodeToAnsiString(Base64EncodeAnsiString("caf\xE9")), "caf\xE9");
}

TEST(Base64, EmptyInputsAndTheCodecsOwnNames) {
  const std::uint8_t byte = 0x41;
  EXPECT_EQ(Base64EncodeBlock(&byte, 0), "");
  // A negative size counts as empty and does not raise.
  EXPECT_EQ(Base64EncodeBlock(&byte, -3), "");
  EXPECT_EQ(Base64Encode(&byte, 1), "QQ==");
  EXPECT_EQ(Base64EncodeBytes({}), "");
  EXPECT_EQ(Base64EncodeAnsi(""), "");
  EXPECT_EQ(MimeBase64EncodeString(""), "");
  EXPECT_TRUE(Base64DecodeBytes("").empty());
  EXPECT_EQ(Base64DecodeAnsi(""), "");
  EXPECT_EQ(Base64DecodeString(""), "");
  // One, two and three bytes: two digits and "==", three and "=", four and none.
  EXPECT_EQ(Base64EncodeBytes({0xFF}), "/w==");
  EXPECT_EQ(Base64EncodeBytes({0xFF, 0xEE}), "/+4=");
  EXPECT_EQ(Base64EncodeBytes({0xFF, 0xEE, 0xDD}), "/+7d");
  // Text beyond ASCII goes as its UTF-8 bytes and comes back whole.
  const std::string text = "J\xC3\xBCrgen \xE2\x82\xAC \xF0\x9F\x98\x80";
  EXPECT_EQ(MimeBase64EncodeString(text), Base64EncodeAnsi(text));
  EXPECT_EQ(Base64DecodeString(MimeBase64EncodeString(text)), text);
  // Breaks may fall inside a group of four: without them this is QUJDRR, whose last two digits
  // make the byte 0x44.
  std::vector<std::uint8_t> decoded = Base64DecodeBytes("Q U\r\nJ D\rR");
  EXPECT_EQ(decoded, (std::vector<std::uint8_t>{0x41, 0x42, 0x43, 0x44}));
}

TEST(Base64, StreamsEncodeFromTheStartAndDecodeAtThePosition) {
  TStringStream source("foobar");
  source.SetPosition(0);
  EXPECT_EQ(Base64EncodeStream(source), "Zm9vYmFy");
  // Encoding has read to the end, so the stream must go back before it is encoded again.
  source.SetPosition(0);
  EXPECT_EQ(StreamToBase64(source), "Zm9vYmFy");
  TStringStream empty("");
  EXPECT_EQ(Base64EncodeStream(empty), "");
  // The whole size is read from the position, so a moved stream cannot supply it.
  source.SetPosition(3);
  EXPECT_THROW(Base64EncodeStream(source), EReadError);

  TStringStream target("AB");
  // Decoding writes over what stands at the position and lets the stream grow: B gives way to
  // "foo", and 1 + 3 leaves the position at 4.
  target.SetPosition(1);
  Base64DecodeToStream("Zm9v", target);
  EXPECT_EQ(target.DataString(), "Afoo");
  EXPECT_EQ(target.Position(), 4);
}

}  // namespace
}  // namespace halyard
