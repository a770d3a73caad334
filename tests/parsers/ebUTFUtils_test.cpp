/*
 * Pins the conversions between single-byte text, UTF-8 and 16-bit units to literal bytes. Two
 * tests walk a table of cases and the third checks single calls. The conversions are not equally
 * strict: the one to single bytes drops or replaces what it cannot hold, while the one to wide
 * text raises EQDException.
 */
#include "parsers/ebUTFUtils.h"

#include <gtest/gtest.h>

#include "core/ebException.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(ebUTFUtils, ByteConversions) {
  struct Case {
    std::string Bytes;
    std::string SingleToUTF8;  // SingleByteToUTF8(Bytes)
    // C3 followed by z shows the arithmetic: the low five bits of C3 are 3, shifted by six they
    // give C0, and the low six bits of z (7A) give 3A, together FA. A four-byte sequence leaves
    // nothing, not even a "?".
    std::string UTF8ToSingle;  // UTF8ToSingleByte(Bytes)
  };
  const Case cases[] = {
      {"", "", ""},
      {"abc", "abc", "abc"},
      {"\xE9", "\xC3\xA9", ""},  // a lone lead byte is skipped
      {"\xC3\xA9", "\xC3\x83\xC2\xA9", "\xE9"},
      {"\xE2\x82\xAC", "\xC3\xA2\xC2\x82\xC2\xAC", "?"},  // three bytes give "?"
      {"\xC4\x80", "\xC3\x84\xC2\x80", "?"},              // above 255
      {"\xC3", "\xC3\x83", ""},                           // cut off by the end
      {"a\xF0\x9F\x98\x80z", "a\xC3\xB0\xC2\x9F\xC2\x98\xC2\x80z", "az"},
      {"\xC3z", "\xC3\x83z", std::string(1, static_cast<char>(0xFA))},  // any next byte is taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(SingleByteToUTF8(c.Bytes), c.SingleToUTF8);
    EXPECT_EQ(UTF8ToSingleByte(c.Bytes), c.UTF8ToSingle);
  }
}

TEST(ebUTFUtils, UTF8ToWideDecodesOrRaises) {
  struct Case {
    std::string Bytes;
    std::u16string Units;
    // The text after the common prefix "UTF decode failed : ". Empty means that the bytes must
    // decode to Units.
    std::string Error;
  };
  const Case cases[] = {
      {"a", u"a", ""},
      {"\xC3\xA9", u"\u00E9", ""},
      {"\xE2\x82\xAC", u"\u20AC", ""},
      {"\xC0z", u"z", ""},
      {"\xF0\x9F\x98\x80", u"", "unicode char too large for WIDE"},
      {"\xC0\x80", u"", "bad encoding"},
      {"\xC2", u"", "bad encoding"},
      {"\xC2z", u"", "bad encoding"},
      {"\xE2\x82", u"", "bad encoding"},
      {"\xFE", u"", "bad encoding"},
      {"\xE0\x80\x80", u"", "overlong sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    if (c.Error.empty())
      EXPECT_EQ(UTF8ToWide(c.Bytes), c.Units);
    else
      ExpectRaises<EQDException>([&] { UTF8ToWide(c.Bytes); }, "UTF decode failed : " + c.Error);
  }
}

TEST(ebUTFUtils, WideToUTF8EncodesUnitsOneByOne) {
  EXPECT_EQ(WideToUTF8(u"\u20AC"), "\xE2\x82\xAC");
  EXPECT_EQ(WideToUTF8(u"a\u00E9"), "a\xC3\xA9");
  // A surrogate pair gives two three-byte sequences.
  EXPECT_EQ(WideToUTF8(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");
  // The zero unit ends the text before the given length of 3 is reached, so the b is not written.
  const char16_t stopped[] = {u'a', 0, u'b'};
  EXPECT_EQ(WideBufferToUTF8(stopped, 3), "a");
  EXPECT_EQ(WideBufferToUTF8(nullptr, 3), "");
  EXPECT_EQ(WideBufferToUTF8(stopped, 0), "");
}

}  // namespace
}  // namespace halyard
