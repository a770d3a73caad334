// Connection properties: the request values written into a header list (names, order, the raw
// lines behind "Dummy-Header", Basic authorization), the media type and the raw header text.
#include "connection/ConnectionProperties.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace halyard {
namespace {

std::vector<std::string> Lines(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(ConnectionProperties, WritesTheSetRequestValuesInOrder) {
  struct Case {
    const char* Name;
    std::function<void(IConnectionProperties&)> Fill;
    std::vector<std::string> Expected;
  } cases[] = {
      {"fresh object", [](IConnectionProperties&) {}, {}},
      {"every request value, written in the fixed order whatever the order set",
       [](IConnectionProperties& p) {
         p.SetContentType("application/hl7");
         p.SetContentEncoding("gzip");
         p.SetAcceptEncoding("identity");
         p.SetAcceptCharset("utf-8");
         p.SetAccept("application/hl7");
       },
       {"Accept-Types=application/hl7", "Accept-Charset=utf-8", "Accept-Encoding=identity",
        "Content-Encoding=gzip", "Content-Type=application/hl7"}},
      {"two raw lines ride in one Dummy-Header value",
       [](IConnectionProperties& p) { p.SetRawHeaders("X-One: 1\r\nX-Two: 2"); },
       {"Dummy-Header=nothing\r\nX-One: 1\r\nX-Two: 2\r\n"}},
      {"Basic authorization from user name and password",
       [](IConnectionProperties& p) {
         p.SetBasicAuthentication(true);
         p.SetUsername("Aladdin");
         p.SetPassword("open sesame");
       },
       {"Authorization=Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}},
      // The Basic value of an empty user name is empty, and an empty value is not set.
      {"Basic authorization without a user name writes nothing",
       [](IConnectionProperties& p) {
         p.SetBasicAuthentication(true);
         p.SetPassword("secret");
       },
       {}},
      {"credentials without the switch stay out",
       [](IConnectionProperties& p) {
         p.SetUsername("user");
         p.SetPassword("secret");
       },
       {}},
      {"response values are never written",
       [](IConnectionProperties& p) {
         p.SetConnection("close");
         p.SetContentLength(12);
         p.SetDate(45000);
         p.SetErrorCode(404);
         p.SetETag("\"e1\"");
         p.SetExpires(45001);
         p.SetLastModified(45002);
         p.SetLocation("http://127.0.0.1/other");
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IConnectionProperties> properties = MakeRef<TConnectionProperties>();
    c.Fill(*properties);
    TStringList list;
    properties->WriteValuesToList(list);
    EXPECT_EQ(Lines(list), c.Expected);
  }
}

TEST(ConnectionProperties, ReplacesANameTheListAlreadyHolds) {
  TRef<IConnectionProperties> properties = MakeRef<TConnectionProperties>();
  properties->SetContentType("text/plain");
  properties->SetAccept("text/html");
  TStringList colonList;
  colonList.SetNameValueSeparator(':');
  colonList.Add("Host:127.0.0.1");
  colonList.Add("content-type:application/octet-stream");
  properties->WriteValuesToList(colonList);
  // The list's own separator and its case-blind name look-up apply; the entry is rewritten whole.
  EXPECT_EQ(Lines(colonList), (std::vector<std::string>{"Host:127.0.0.1", "Content-Type:text/plain",
                                                        "Accept-Types:text/html"}));
}

TEST(ConnectionProperties, MediaTypeIsTheContentTypeBeforeItsParameters) {
  struct Case {
    const char* ContentType;
    const char* MediaType;
  } cases[] = {
      {"text/html; charset=utf-8", "text/html"},
      {"application/hl7", "application/hl7"},
      {"", ""},
      {";charset=x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ContentType);
    TConnectionProperties properties;
    properties.SetContentType(c.ContentType);
    EXPECT_EQ(properties.ContentTypeMediaType(), c.MediaType);
  }
}

TEST(ConnectionProperties, RawHeadersAreColonSeparatedLines) {
  TConnectionProperties properties;
  EXPECT_EQ(properties.RawHeaders(), "");
  properties.SetRawHeaders("X-One: 1\nX-Two:2\r\n");
  EXPECT_EQ(properties.RawHeaders(), "X-One: 1\r\nX-Two:2\r\n");
  EXPECT_EQ(properties.RawHeadersList().Values("x-two"), "2");

  TStringList other;
  other.Add("X-Three: 3");
  properties.SetRawHeadersList(other);
  EXPECT_EQ(properties.RawHeaders(), "X-Three: 3\r\n");
  // Copying lines keeps the list's own ":" separator.
  EXPECT_EQ(properties.RawHeadersList().Values("X-Three"), " 3");
}

TEST(ConnectionProperties, StartsEmptyAndKeepsLengthsPastFourGigabytes) {
  TConnectionProperties properties;
  EXPECT_EQ(properties.Accept(), "");
  EXPECT_EQ(properties.ErrorCode(), 0);
  EXPECT_EQ(properties.ContentLength(), 0);
  EXPECT_EQ(properties.Date(), 0);
  EXPECT_FALSE(properties.BasicAuthentication());
  properties.SetContentLength(5LL * 1024 * 1024 * 1024);
  EXPECT_EQ(properties.ContentLength(), 5LL * 1024 * 1024 * 1024);
}

}  // namespace
}  // namespace halyard
