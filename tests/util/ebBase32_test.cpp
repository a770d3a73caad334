/*
 * Checks Base32 text against known vectors, then uses that encoder as the yardstick for the two
 * GUID forms, padded text and bare identifier.
 */
#include "util/ebBase32.h"

#include <gtest/gtest.h>

#include "core/CharClass.h"

namespace halyard {
namespace {

TEST(Base32, EncodesTheRFC4648Vectors) {
  struct Case {
    const char* bytes;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"f", "MY======"},
      {"fo", "MZXQ===="},
      {"foo", "MZXW6==="},
      {"foob", "MZXW6YQ="},
      {"fooba", "MZXW6YTB"},
      {"foobar", "MZXW6YTBOI======"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Base32Encode(c.bytes), c.expected);
  }
  // The explicit length keeps the zero byte, where a plain literal would end.
  EXPECT_EQ(Base32Encode(std::string("\xff\x00\x01", 3)), "74AAC===");
}

TEST(Base32, GUIDBytesGoInTextOrder) {
  // The digits count up, so swapped bytes in the GUID's leading integer fields would show.
  const TGUID guid = StringToGUID("{00010203-0405-0607-0809-0A0B0C0D0E0F}");
  std::string bytes;
  for (int i = 0; i < 16; ++i) bytes += static_cast<char>(i);
  EXPECT_EQ(GUIDToBase32(guid), Base32Encode(bytes));
  // Sixteen bytes are 128 bits, which take 26 digits of five bits; six pads fill up to 32.
  EXPECT_EQ(GUIDToBase32(guid).substr(26), "======");
  EXPECT_EQ(GUIDToBase32ID(guid), Base32Encode(bytes).substr(0, 26));

  for (int i = 0; i < 20; ++i) {
    const std::string id = GUIDToBase32ID(NewGUID());
    ASSERT_EQ(id.size(), 26u) << id;
    for (char c : id) EXPECT_TRUE(IsAsciiUpper(c) || (c >= '2' && c <= '7')) << id;
  }
}

}  // namespace
}  // namespace halyard
