// Radix-64 armour: the block layout, line breaks at 64 characters, the CRC-24 check and the
// decoder's tolerance of surrounding text and its refusal of damaged blocks.
#include "PKI/RadixArmour.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestHelpers.h"

namespace halyard {
namespace {

// "abc" is three bytes and so exactly one group, "YWJj", without padding. The CRC line is "=" and
// four characters, which hold the 24 bits of the checksum.
const std::string kAbcBlock =
    "-----BEGIN RADIX ENCODED MESSAGE-----\r\n"
    "\r\n"
    "YWJj\r\n"
    "=uhx7\r\n"
    "-----END RADIX ENCODED MESSAGE-----\r\n"
    "\r\n";

// The cast keeps the low eight bits of index * 11 + 3. As 11 is odd, the values repeat only after
// 256 bytes; index 23 gives 256, which is a zero byte, so the longer samples hold zero and high
// bytes too.
std::string Bytes(std::size_t count) {
  std::string bytes;
  for (std::size_t index = 0; index < count; ++index) bytes += static_cast<char>(index * 11 + 3);
  return bytes;
}

TEST(RadixEncode, WritesTheBlockLayout) {
  EXPECT_EQ(RadixEncode("abc", ""), kAbcBlock);
  // Empty data gives no block at all, even with a header.
  EXPECT_EQ(RadixEncode("", "header"), "");
  // The CRC line is the same as without the header, so the checksum covers the data only.
  EXPECT_EQ(RadixEncode("abc", "PKI Signature: Jo Bloggs"),
            "-----BEGIN RADIX ENCODED MESSAGE-----\r\nPKI Signature: Jo Bloggs\r\n\r\n"
            "YWJj\r\n=uhx7\r\n-----END RADIX ENCODED MESSAGE-----\r\n\r\n");
}

TEST(RadixEncode, BreaksDataLinesAfter64Characters) {
  struct Case {
    std::size_t bytes;
    std::vector<std::size_t> lineLengths;
  };
  // Three bytes make four characters, so 48 bytes fill a line of 64. 47 bytes are padded to the
  // same length, 49 need 68 characters (64 and 4), and 96 end on a full line with no empty line
  // after it.
  const Case cases[] = {
      {1, {4}}, {47, {64}}, {48, {64}}, {49, {64, 4}}, {96, {64, 64}}, {100, {64, 64, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string block = RadixEncode(Bytes(c.bytes), "");
    // Lines between the empty line after the begin line and the CRC line.
    std::size_t at = block.find("\r\n\r\n") + 4;
    std::vector<std::size_t> lengths;
    // The line that starts with "=" is the CRC line. A data line cannot start so, because padding
    // stands only at the end of a group of four and lines break between groups.
    for (;;) {
      std::size_t end = block.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      if (block[at] == '=') {
        EXPECT_EQ(end - at, 5u);
        break;
      }
      lengths.push_back(end - at);
      at = end + 2;
    }
    EXPECT_EQ(lengths, c.lineLengths);
    EXPECT_EQ(RadixDecode(block), Bytes(c.bytes));
  }
  // 49 bytes leave one byte for the last group, which takes two pad characters; the CRC line must
  // still start on a line of its own.
  std::string block49 = RadixEncode(Bytes(49), "");
  EXPECT_NE(block49.find("==\r\n="), std::string::npos) << block49;
}

TEST(RadixDecode, RoundTripsEveryByteValueWithAndWithoutHeader) {
  std::string all;
  // The counter is an int because a byte could not reach 256 to end the loop. The data includes
  // CR, LF and "=", which must not be taken for parts of the layout.
  for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
  EXPECT_EQ(RadixDecode(RadixEncode(all, "")), all);
  EXPECT_EQ(RadixDecode(RadixEncode(all, "PKI Signature: CN")), all);
}

TEST(RadixDecode, AcceptsSurroundingTextAndLineEndings) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string lfOnly = kAbcBlock;
  for (std::size_t at; (at = lfOnly.find('\r')) != std::string::npos;) lfOnly.erase(at, 1);
  // The mail headers end in an empty line of their own, so the decoder has to look for the begin
  // line first. Without an empty line after it, "YWJj" still counts as data, not as a header.
  const Case cases[] = {
      {"plain", kAbcBlock},
      {"mail headers before", "From: a@b\r\nSubject: x\r\n\r\n" + kAbcBlock},
      {"text after", kAbcBlock + "trailing words\r\n"},
      {"header line",
       "-----BEGIN RADIX ENCODED MESSAGE-----\r\nsome header\r\n\r\nYWJj\r\n=uhx7\r\n"
       "-----END RADIX ENCODED MESSAGE-----\r\n"},
      {"no empty line after begin",
       "-----BEGIN RADIX ENCODED MESSAGE-----\r\nYWJj\r\n=uhx7\r\n"
       "-----END RADIX ENCODED MESSAGE-----\r\n"},
      {"trailing blanks on data lines",
       "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJj  \r\n"
       "=uhx7\t\r\n-----END RADIX ENCODED MESSAGE-----"},
      {"LF only", lfOnly},
      {"no end line", "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJj\r\n=uhx7"},
      {"second block ignored", kAbcBlock + RadixEncode("xyz", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RadixDecode(c.text), "abc");
  }
}

TEST(RadixDecode, GivesNothingForStructuralFaults) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Structural faults give an empty text and do not raise. Where a row keeps "=uhx7", the right
  // checksum for "abc", the refusal comes from the fault it names. Blanks are tolerated after data
  // lines but not after the begin line.
  const Case cases[] = {
      {"empty", ""},
      {"no begin line", "YWJj\r\n=uhx7\r\n"},
      {"trailing blank on begin line",
       "-----BEGIN RADIX ENCODED MESSAGE----- \r\n\r\nYWJj\r\n"
       "=uhx7\r\n-----END RADIX ENCODED MESSAGE-----\r\n"},
      {"other begin line", "-----BEGIN RADIX SIGNATURE-----\r\n\r\nYWJj\r\n=uhx7\r\n"},
      {"missing CRC line",
       "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJj\r\n"
       "-----END RADIX ENCODED MESSAGE-----\r\n"},
      {"missing CRC and end", "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJj\r\n"},
      {"bad character", "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYW*j\r\n=uhx7\r\n"},
      {"length not a multiple of four",
       "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJjY\r\n"
       "=uhx7\r\n"},
      {"CRC line too long", "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJj\r\n=uhx77\r\n"},
      {"CRC line padded", "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJj\r\n=uh==\r\n"},
      {"empty line inside data",
       "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYWJj\r\n\r\n"
       "=uhx7\r\n"},
      {"pad in the third place only",
       "-----BEGIN RADIX ENCODED MESSAGE-----\r\n\r\nYW=j\r\n"
       "=uhx7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RadixDecode(c.text), "");
  }
}

TEST(RadixDecode, RaisesWhenTheCRCDoesNotMatch) {
  std::string damaged = kAbcBlock;
  // "ZWJj" is still well-formed and decodes to "ebc", so only the checksum can reveal the change.
  damaged[damaged.find("YWJj")] = 'Z';
  ExpectRaisesClass([&] { RadixDecode(damaged); }, "Exception", "Invalid RADIX encoded Message");
  std::string otherCRC = kAbcBlock;
  // Here the data is intact and the last CRC character changes from 7 to 8.
  otherCRC[otherCRC.find("=uhx7") + 4] = '8';
  ExpectRaisesClass([&] { RadixDecode(otherCRC); }, "Exception", "Invalid RADIX encoded Message");
}

TEST(SHA1Base64, GivesTheDigestAsBase64) {
  struct Case {
    std::string data;
    const char* base64;
  };
  // A SHA-1 digest has 20 bytes, so the text is 28 characters with one pad. Empty input has a
  // digest as well, unlike RadixEncode, which gives nothing for it.
  const Case cases[] = {
      {"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
      {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(SHA1Base64(std::vector<std::uint8_t>(c.data.begin(), c.data.end())), c.base64);
  }
}

}  // namespace
}  // namespace halyard
