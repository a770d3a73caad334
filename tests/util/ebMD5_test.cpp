// MD5: the RFC 1321 test suite as lower-case hex, texts as UTF-8 bytes, byte arrays, and streams
// read in blocks from their start.
#include "util/ebMD5.h"

#include <gtest/gtest.h>

#include "core/Streams.h"

namespace halyard {
namespace {

TEST(MD5HexOfString, GivesTheRfc1321Digests) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"caf\xC3\xA9", "07117fe4a1ebd544965dc19573183da2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MD5HexOfString(c.text), c.digest);
  }
}

TEST(MD5, BytesAndBufferGiveTheSameDigest) {
  std::vector<std::uint8_t> bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
  EXPECT_EQ(MD5HexOfBytes(bytes), "e2c865db4162bed963bfaa9ef6ac18f0");
  TMD5Digest digest{};
  MD5OfBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()), digest);
  EXPECT_EQ(digest[0], 0xE2);
  EXPECT_EQ(digest[15], 0xF0);
  EXPECT_EQ(MD5HexOfBytes({}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5HexOfStream, DigestsTheWholeContentFromTheStart) {
  std::string content(3000, 'x');  // several 1024-byte blocks and a short last one
  TStringStream stream(content);
  stream.SetPosition(2500);
  EXPECT_EQ(MD5HexOfStream(stream), "33d7ac42e3aa0f3146843833c23e4365");
  TStringStream empty("");
  EXPECT_EQ(MD5HexOfStream(empty), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace halyard
