// ASCII character tests in every locale, hex digits, and hex and percent round trips.
#include "core/CharClass.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {
namespace {

// The counter is an int because an 8-bit one would wrap to 0 after 255 and the loop would never
// end. Each value is appended as a char, so the zero byte becomes part of the string instead of
// ending it.
std::string AllBytes() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

TEST(CharClassTest, OnlyAsciiBytesAreLettersDigitsOrSpace) {
  // Bytes of UTF-8 sequences (and of Windows-1252 text, where 0xE9 is a letter) never count.
  int letters = 0, digits = 0, hexDigits = 0, spaces = 0;
  for (char c : AllBytes()) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
      EXPECT_FALSE(IsAsciiLetter(c) || IsAsciiDigit(c) || IsHexDigit(c) || IsAsciiSpace(c));
      EXPECT_EQ(AsciiToUpper(c), c);
      EXPECT_EQ(AsciiToLower(c), c);
      EXPECT_EQ(HexDigitValue(c), -1);
    }
    // Each test answers a bool that adds 0 or 1, so the sums count the accepted bytes over the
    // whole range: 52 letters are 26 in two cases, and 22 hex digits are 10 digits plus 6 letters
    // in two cases.
    letters += IsAsciiLetter(c);
    digits += IsAsciiDigit(c);
    hexDigits += IsHexDigit(c);
    spaces += IsAsciiSpace(c);
  }
  EXPECT_EQ(letters, 52);
  EXPECT_EQ(digits, 10);
  EXPECT_EQ(hexDigits, 22);
  EXPECT_EQ(spaces, 6);
}

TEST(CharClassTest, DigitValuesAndCaseMapping) {
  struct Case {
    char c;
    int digit;
    int hex;
    char upper;
    char lower;
  } cases[] = {
      {'0', 0, 0, '0', '0'},   {'9', 9, 9, '9', '9'},   {'a', -1, 10, 'A', 'a'},
      {'F', -1, 15, 'F', 'f'}, {'g', -1, -1, 'G', 'g'}, {'Z', -1, -1, 'Z', 'z'},
      {'/', -1, -1, '/', '/'}, {':', -1, -1, ':', ':'}, {'@', -1, -1, '@', '@'},
      {'[', -1, -1, '[', '['}, {'`', -1, -1, '`', '`'}, {'{', -1, -1, '{', '{'},
  };
  // The punctuation rows are the direct neighbours of the accepted ranges ('/' and ':' around the
  // digits, '@' and '[' around the capitals, '`' and '{' around the small letters), so a bound
  // that is off by one fails here.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.c));
    EXPECT_EQ(DigitValue(c.c), c.digit);
    EXPECT_EQ(HexDigitValue(c.c), c.hex);
    EXPECT_EQ(AsciiToUpper(c.c), c.upper);
    EXPECT_EQ(AsciiToLower(c.c), c.lower);
  }
  EXPECT_EQ(HexDigit(10), 'A');
  EXPECT_EQ(HexDigit(0x1F, THexCase::Lower), 'f');  // only the low four bits count
}

TEST(CharClassTest, HexEncodingRoundTrips) {
  // The rows that start with a zero byte give their length, 3, because a string built from the
  // bare literal would end at that byte and be empty.
  struct Case {
    std::string bytes;
    THexCase hexCase;
    std::string hex;
  } cases[] = {
      {"", THexCase::Upper, ""},
      {std::string("\x00\xff\x10", 3), THexCase::Upper, "00FF10"},
      {std::string("\x00\xff\x10", 3), THexCase::Lower, "00ff10"},
      {"Hi!", THexCase::Lower, "486921"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(HexEncode(c.bytes, c.hexCase), c.hex);
    std::string decoded;
    ASSERT_TRUE(HexDecode(c.hex, decoded));
    EXPECT_EQ(decoded, c.bytes);
  }
  // This string is reused without being cleared. It holds 256 bytes when "aBcD" is read, and the
  // two bytes expected then show that decoding replaces the old content instead of appending.
  std::string decoded;
  for (THexCase hexCase : {THexCase::Upper, THexCase::Lower}) {
    ASSERT_TRUE(HexDecode(HexEncode(AllBytes(), hexCase), decoded));
    EXPECT_EQ(decoded, AllBytes());
  }
  ASSERT_TRUE(HexDecode("aBcD", decoded));  // mixed case reads
  EXPECT_EQ(decoded, "\xAB\xCD");
  // Refused are an odd number of digits ("0", "abc") and, at an even length, a character that is
  // no hex digit, including a leading space, a sign and an "0x" prefix.
  for (const char* bad : {"0", "abc", "0g", " 0", "0x", "-1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(HexDecode(bad, decoded));
  }
}

// The parameter is unsigned so that bytes from 0x80 up compare as 128 to 255. As negative chars
// they would pass the "< 32" test and be escaped.
bool EscapeKeyBytes(unsigned char byte) {
  return byte < 32 || byte == '%' || byte == '=' || byte == '[' || byte == ']';
}
bool EscapeAllButAlnum(unsigned char byte) {
  return !IsAsciiAlnum(static_cast<char>(byte));
}
bool EscapeNothing(unsigned char) {
  return false;
}

TEST(CharClassTest, PercentEncodingRoundTrips) {
  struct Case {
    std::string text;
    TByteTest mustEscape;
    THexCase hexCase;
    std::string encoded;
  } cases[] = {
      {"a=b", EscapeKeyBytes, THexCase::Upper, "a%3Db"},
      {"[x]\r\n100%", EscapeKeyBytes, THexCase::Upper, "%5Bx%5D%0D%0A100%25"},
      {"caf\xC3\xA9 ok", EscapeAllButAlnum, THexCase::Upper, "caf%C3%A9%20ok"},
      {"caf\xC3\xA9", EscapeAllButAlnum, THexCase::Lower, "caf%c3%a9"},
      {"a%b", EscapeNothing, THexCase::Upper, "a%b"},
      {"", EscapeAllButAlnum, THexCase::Upper, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(PercentEncode(c.text, c.mustEscape, c.hexCase), c.encoded);
    // Decoding undoes the encoding only if '%' itself was escaped. EscapeNothing leaves "a%b" as
    // it is, and its "%b" would then be read as the start of an escape with a digit missing.
    if (c.mustEscape(static_cast<unsigned char>('%'))) {
      std::string decoded;
      ASSERT_TRUE(PercentDecode(c.encoded, decoded));
      EXPECT_EQ(decoded, c.text);
    }
  }
  std::string decoded;
  ASSERT_TRUE(PercentDecode(PercentEncode(AllBytes(), EscapeAllButAlnum), decoded));
  EXPECT_EQ(decoded, AllBytes());
  ASSERT_TRUE(PercentDecode("%41%62", decoded));
  EXPECT_EQ(decoded, "Ab");
  for (const char* bad : {"%", "%4", "a%4", "%G1", "%1G", "100%"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PercentDecode(bad, decoded));
  }
}

}  // namespace
}  // namespace halyard
