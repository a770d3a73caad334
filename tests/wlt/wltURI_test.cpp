#include <gtest/gtest.h>

#include "util/ebSHA1.h"
#include "wlt/wltHeaderList.h"
#include "wlt/wltURI.h"

namespace halyard {
namespace {

TEST(WltURI, SplitsProtocolHostPortAndPath) {
  struct Case {
    const char* Text;
    const char* Protocol;
    const char* Host;
    const char* Port;
    const char* Path;
  } cases[] = {
      {"scheme://host:8080/a/b?x=1#f", "scheme", "host", "8080", "/a/b?x=1#f"},
      {"HTTPS://Example.COM", "https", "Example.COM", "", "/"},
      {"scheme://h//a", "scheme", "h", "", "/a"},
      {"mailto:someone", "mailto", "", "", "someone"},
      {"host:80/x", "host", "", "", "80/x"},
      {"http://h::81/p", "http", "h", "81", "/p"},
      // Bracketed IPv6 hosts are not supported: they split at their first colon.
      {"http://[::1]:8080/p", "http", "[", "1]:8080", "/p"},
      {"/relative/only", "", "", "", "/relative/only"},
      {"", "", "", "", ""},
      {"\xC3\xA9t\xC3\xA9://x/", "", "", "", "\xC3\xA9t\xC3\xA9://x/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TwltURI uri(c.Text);
    EXPECT_EQ(uri.URI(), c.Text);
    EXPECT_EQ(uri.Protocol(), c.Protocol);
    EXPECT_EQ(uri.Host(), c.Host);
    EXPECT_EQ(uri.Port(), c.Port);
    EXPECT_EQ(uri.Path(), c.Path);
    EXPECT_EQ(uri.Document(), "");
    EXPECT_EQ(uri.BookMark(), "");
  }
}

TEST(WltURI, ReParseKeepsWhatTheNewTextLacks) {
  TwltURI uri("http://server:81/a");
  uri.ReParse("/b");
  EXPECT_EQ(uri.Protocol(), "http");
  EXPECT_EQ(uri.Host(), "server");
  EXPECT_EQ(uri.Port(), "81");
  EXPECT_EQ(uri.Path(), "/b");
  uri.SetURI("mailto:x");
  EXPECT_EQ(uri.Host(), "");
  EXPECT_EQ(uri.Port(), "");
}

TEST(WltURI, URLServerPart) {
  EXPECT_EQ(URLServerPart("scheme://h/x"), "scheme://h:");
  EXPECT_EQ(URLServerPart("scheme://h:443/x"), "scheme://h:443");
  EXPECT_EQ(URLServerPart("HTTPS://Srv:8443"), "https://Srv:8443");
}

TEST(WltHeaderList, NamesMatchWithoutRegardToCase) {
  TwltHeaderList headers;
  headers.Add("Content-Type: text/plain");
  headers.Add("X-Dup: 1");
  headers.Add("x-dup: 2");
  EXPECT_EQ(headers.Values("content-type"), " text/plain");
  EXPECT_EQ(headers.IndexOfName("CONTENT-TYPE"), 0);
  EXPECT_EQ(headers.Values("X-DUP"), " 1");
  EXPECT_EQ(headers.Count(), 3);
  EXPECT_EQ(headers.Values("missing"), "");
}

TEST(SHA1, StandardVectorsAndPaddingBoundaries) {
  struct Case {
    std::string Text;
    const char* Digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.size());
    EXPECT_EQ(SHA1HexOfString(c.Text), c.Digest);
    TSHA1Context pieces;
    for (std::size_t at = 0; at < c.Text.size(); at += 7)
      pieces.Update(c.Text.data() + at, std::min<std::size_t>(7, c.Text.size() - at));
    EXPECT_EQ(pieces.FinalizeStr(), c.Digest);
  }
  // Characters beyond ASCII are hashed as their UTF-8 bytes.
  EXPECT_EQ(SHA1HexOfString("\xC3\xA9"), "bf15be717ac1b080b4f1c456692825891ff5073d");
}

}  // namespace
}  // namespace halyard
