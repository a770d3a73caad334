// Byte encodings: the full Windows-1252 table, substitution and strict errors, UTF-16 surrogate
// pairs and byte-order marks.
#include "core/Encoding.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/Exception.h"
#include "core/Utf8.h"

namespace halyard {
namespace {

// Converts between UTF-8 text and bytes in six encodings and compares the results with literal
// bytes, round trips and exact exception messages. The lenient calls put a substitute where a
// character or byte has no counterpart, while the strict calls throw EEncodingError for it. Many
// of the tests walk a local table, and SCOPED_TRACE adds the running case to a failure's output.
// The tests share no state and can run in any order; EveryByte supplies the 256 byte values, in
// ascending order, for the round trips.
std::string EveryByte() {
  std::string bytes;
  // The counter is an int because a char could not reach 256 and the loop would not end. Value 0
  // is appended like the rest, since std::string keeps embedded NULs.
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

TEST(Encoding, Windows1252DecodesEveryHighControlByte) {
  // Indexed by byte minus 0x80: byte 0x85 reads entry 5, U+2026. The dots mark 0x81, 0x8D, 0x8F,
  // 0x90 and 0x9D, which decode to the control character of the same number.
  const char32_t expected[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // € . ‚ ƒ „ … † ‡
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // ˆ ‰ Š ‹ Œ . Ž .
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // . ‘ ’ “ ” • – —
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // ˜ ™ š › œ . ž Ÿ
  };
  for (int byte = 0x80; byte <= 0x9F; ++byte) {
    SCOPED_TRACE(byte);
    // The (count, character) constructor makes a one-byte string. The cast turns an int such as
    // 0x80 into a char, while the int itself stays non-negative for the table index below.
    const std::string decoded = DecodeText(std::string(1, static_cast<char>(byte)), teWindows1252);
    EXPECT_EQ(decoded, Utf8Encode(expected[byte - 0x80]));
    // The strict form would throw for a character without a byte, so this also shows that the five
    // dotted entries encode back to themselves.
    EXPECT_EQ(EncodeTextStrict(decoded, teWindows1252), std::string(1, static_cast<char>(byte)));
  }
}

TEST(Encoding, SingleByteEncodingsRoundTripEveryByte) {
  for (TTextEncoding encoding : {teWindows1252, teLatin1}) {
    SCOPED_TRACE(EncodingName(encoding));
    const std::string decoded = DecodeTextStrict(EveryByte(), encoding);
    EXPECT_TRUE(Utf8IsValid(decoded));
    // Equality here also proves that no two bytes decode to the same character: if they did, one
    // of them would come back as the other.
    EXPECT_EQ(EncodeTextStrict(decoded, encoding), EveryByte());
  }
  // ISO 8859-1 maps 0x80-0x9F to the C1 controls, not to the Windows characters.
  EXPECT_EQ(DecodeText("\x80\xE9", teLatin1), "\xC2\x80\xC3\xA9");
  // Byte 0x80 is the euro sign here, three bytes in UTF-8, but U+0080, two bytes, in Latin-1
  // above. Byte 0xE9 is é in both.
  EXPECT_EQ(DecodeText("\x80\xE9", teWindows1252), "\xE2\x82\xAC\xC3\xA9");
}

TEST(Encoding, SubstitutesWhatTheTargetCannotRepresent) {
  struct Case {
    std::string Utf8;
    TTextEncoding Encoding;
    std::string Expected;
  };
  const std::string euroE = "\xE2\x82\xAC\xC3\xA9";  // €é
  // Substitution goes by character, not by byte: the five bytes of euroE become two question marks
  // in ASCII. U+0080 has no Windows-1252 byte because 0x80 is taken by the euro, whereas U+0081
  // keeps byte 0x81. An ill-formed byte becomes U+FFFD when the target is UTF-8 and a question
  // mark when it is ASCII.
  const Case cases[] = {
      {euroE, teASCII, "??"},
      {euroE, teLatin1, "?\xE9"},
      {euroE, teWindows1252, "\x80\xE9"},
      {"\xC2\x80", teWindows1252, "?"},  // U+0080 is not a Windows-1252 character
      {"\xC2\x81", teWindows1252, "\x81"},
      {"\xC4\x80", teWindows1252, "?"},  // Ā
      {"\xF0\x9F\x98\x80!", teLatin1, "?!"},
      {"a\xFFz", teASCII, "a?z"},  // ill-formed input
      {"a\xFFz", teUTF8, "a\xEF\xBF\xBDz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EncodingName(c.Encoding) + " " + c.Utf8);
    EXPECT_EQ(EncodeText(c.Utf8, c.Encoding), c.Expected);
  }
}

TEST(Encoding, StrictFormsRaiseNamingCharacterAndBytePosition) {
  struct Case {
    const char* Name;
    // Held as a function so that the conversion runs inside the try block of the loop, not while
    // the table is being built.
    std::function<std::string()> Convert;
    std::string Message;
  };
  // Positions count input bytes from 1 and point to the first byte of the offending character or
  // unit. After "ab" the euro starts at byte 3. In the UTF-16LE case bytes 1 and 2 are the letter
  // A, so the lone unit 0xDC00 starts at byte 3. Literals containing NUL need an explicit length,
  // or the string would end at the first one.
  const Case cases[] = {
      {"euro to ASCII", [] { return EncodeTextStrict("ab\xE2\x82\xAC", teASCII); },
       "Character U+20AC at byte 3 cannot be encoded in US-ASCII"},
      {"emoji to Latin-1", [] { return EncodeTextStrict("\xF0\x9F\x98\x80", teLatin1); },
       "Character U+1F600 at byte 1 cannot be encoded in ISO-8859-1"},
      {"ill-formed UTF-8 input", [] { return EncodeTextStrict("ok\xC3", teWindows1252); },
       "Invalid UTF-8 byte sequence at byte 3"},
      {"high byte as ASCII", [] { return DecodeTextStrict("abc\xE9", teASCII); },
       "Invalid US-ASCII byte sequence at byte 4"},
      {"ill-formed UTF-8", [] { return DecodeTextStrict("a\xED\xA0\x80", teUTF8); },
       "Invalid UTF-8 byte sequence at byte 2"},
      {"lone low surrogate",
       [] { return DecodeTextStrict(std::string("A\0\x00\xDC", 4), teUTF16LE); },
       "Invalid UTF-16LE byte sequence at byte 3"},
      {"odd UTF-16 length", [] { return DecodeTextStrict(std::string("\0A\0", 3), teUTF16BE); },
       "Invalid UTF-16BE byte sequence at byte 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Convert();
      // Records the failure without leaving the test, so the remaining cases still run. An
      // exception of another class is not caught here and fails the test.
      ADD_FAILURE() << "no exception";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(Encoding, AsciiDecodingTurnsHighBytesIntoQuestionMarks) {
  EXPECT_EQ(DecodeText("caf\xE9\x80", teASCII), "caf??");
  // 0x7F is the highest ASCII value and must pass unchanged; substitution starts at 0x80.
  EXPECT_EQ(DecodeText("\x7F", teASCII), "\x7F");
}

TEST(Encoding, Utf16CarriesSurrogatePairsBothWays) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  const std::string text = "a" + emoji + "\xC3\xA9";
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give the high surrogate 0xD83D and
  // its lower ten, 0x200, the low surrogate 0xDE00. Little-endian order swaps the bytes within a
  // unit, never the order of the two surrogates.
  EXPECT_EQ(EncodeText(text, teUTF16LE), std::string("a\0\x3D\xD8\x00\xDE\xE9\0", 8));
  EXPECT_EQ(EncodeText(text, teUTF16BE), std::string("\0a\xD8\x3D\xDE\x00\0\xE9", 8));
  EXPECT_EQ(DecodeTextStrict(EncodeText(text, teUTF16LE), teUTF16LE), text);
  EXPECT_EQ(DecodeTextStrict(EncodeText(text, teUTF16BE), teUTF16BE), text);

  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // several macro arguments.
  EXPECT_EQ(Utf8ToUtf16(text), (std::u16string{u'a', 0xD83D, 0xDE00, 0xE9}));
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD83D, 0xDE00, 0xE9}), text);
  // U+10FFFF is the last code point: less 0x10000 it is 0xFFFFF, which fills both ten-bit halves
  // and gives the highest surrogate of each kind.
  EXPECT_EQ(Utf8ToUtf16("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF");
}

TEST(Encoding, LoneSurrogatesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* Name;
    std::u16string Units;
    std::string Expected;
  };
  // An unpaired surrogate costs one replacement character and must not swallow the unit after it.
  // With two highs and a low, the first high is replaced and the second still pairs with the low
  // to form U+1F600.
  const Case cases[] = {
      {"lone high before letter", {0xD83D, u'x'}, fffd + "x"},
      {"lone high at end", {u'x', 0xD83D}, "x" + fffd},
      {"lone low", {0xDE00, u'x'}, fffd + "x"},
      {"reversed pair", {0xDE00, 0xD83D}, fffd + fffd},
      {"two highs then low", {0xD83D, 0xD83D, 0xDE00}, fffd + "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Utf16ToUtf8(c.Units), c.Expected);
    std::string little;
    for (char16_t unit : c.Units) {
      // Low byte first, as UTF-16LE demands: 0xD83D becomes 3D D8. The same units thus go through
      // the byte decoder too and must give the same text.
      little += static_cast<char>(unit & 0xFF);
      little += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(DecodeText(little, teUTF16LE), c.Expected);
  }
  // Three bytes hold one whole unit and a stray byte; the lenient decoder turns the stray one into
  // a single U+FFFD, where the strict form throws.
  EXPECT_EQ(DecodeText(std::string("A\0B", 3), teUTF16LE), "A" + fffd);
  EXPECT_EQ(Utf8ToUtf16("a\xFF"), (std::u16string{u'a', 0xFFFD}));
}

TEST(Encoding, DetectsByteOrderMarks) {
  struct Case {
    std::string Bytes;
    // Number of bytes the mark occupies, so a caller knows how many to skip; 0 when the buffer
    // starts with no complete mark.
    std::size_t Length;
    TTextEncoding Encoding;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFtext", 3, teUTF8},
      {"\xEF\xBB\xBF", 3, teUTF8},
      {std::string("\xFF\xFEz\0", 4), 2, teUTF16LE},
      {std::string("\xFE\xFF\0z", 4), 2, teUTF16BE},
      {"\xEF\xBB", 0, teWindows1252},  // incomplete
      {"\xEF\xBF\xBD", 0, teWindows1252},
      {"\xFE", 0, teWindows1252},
      {"plain", 0, teWindows1252},
      {"", 0, teWindows1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    // Preset to the value that the cases without a mark expect, which shows that DetectBOM leaves
    // the variable alone when it finds nothing.
    TTextEncoding encoding = teWindows1252;
    EXPECT_EQ(DetectBOM(c.Bytes, encoding), c.Length);
    EXPECT_EQ(encoding, c.Encoding);
  }
  for (TTextEncoding encoding : {teUTF8, teUTF16LE, teUTF16BE}) {
    SCOPED_TRACE(EncodingName(encoding));
    // Starts as an encoding outside this loop, so a match proves that DetectBOM wrote the
    // variable.
    TTextEncoding detected = teASCII;
    EXPECT_EQ(DetectBOM(GetBOM(encoding), detected), GetBOM(encoding).size());
    EXPECT_EQ(detected, encoding);
  }
  EXPECT_EQ(GetBOM(teWindows1252), "");
}

TEST(Encoding, DecodesBuffersByTheirByteOrderMarkOrTheDefault) {
  // Left uninitialised, so the checks below rely on DecodeBufferText setting it whether or not
  // there is a mark.
  TTextEncoding used;
  // The mark wins over the default passed in and is itself dropped from the text.
  EXPECT_EQ(DecodeBufferText("\xEF\xBB\xBF\xC3\xA9", teWindows1252, &used), "\xC3\xA9");
  EXPECT_EQ(used, teUTF8);
  EXPECT_EQ(DecodeBufferText(std::string("\xFF\xFE\xE9\0", 4), teWindows1252, &used), "\xC3\xA9");
  EXPECT_EQ(used, teUTF16LE);
  // Without a mark the default decodes the buffer and is reported as the encoding used: E9 becomes
  // é and 80 the euro sign.
  EXPECT_EQ(DecodeBufferText("\xE9\x80", teWindows1252, &used), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(used, teWindows1252);
}

TEST(Encoding, RecognisesCharsetNames) {
  struct Case {
    const char* Name;
    bool Known;
    TTextEncoding Encoding;
  };
  // Spellings differ in case and hyphens. A plain "utf-16" names no byte order and resolves to
  // little-endian.
  const Case cases[] = {
      {"UTF-8", true, teUTF8},
      {"utf8", true, teUTF8},
      {"windows-1252", true, teWindows1252},
      {"CP1252", true, teWindows1252},
      {"iso-8859-1", true, teLatin1},
      {"Latin1", true, teLatin1},
      {"us-ascii", true, teASCII},
      {"UTF-16BE", true, teUTF16BE},
      {"utf-16", true, teUTF16LE},
      {"ebcdic", false, teASCII},
      {"", false, teASCII},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // An unknown name must leave this preset in place. For "us-ascii" the result equals the
    // preset, so there the returned flag is what tells success.
    TTextEncoding encoding = teASCII;
    EXPECT_EQ(TryEncodingFromName(c.Name, encoding), c.Known);
    EXPECT_EQ(encoding, c.Encoding);
  }
  // The name EncodingName gives must parse back to the same encoding, so a new encoding needs its
  // name known on both sides.
  for (TTextEncoding encoding : {teASCII, teWindows1252, teLatin1, teUTF8, teUTF16LE, teUTF16BE}) {
    TTextEncoding parsed = teASCII;
    EXPECT_TRUE(TryEncodingFromName(EncodingName(encoding), parsed));
    EXPECT_EQ(parsed, encoding);
  }
}

}  // namespace
}  // namespace halyard
