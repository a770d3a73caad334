// The HTTP header model: the checked header lists, replacing and accumulating lines, the typed
// request fields written out in order, the response fields read back, and the authentication
// kinds a request carries.
#include "wlt/wltHTTPHeaderInfo.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "core/Streams.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "wlt/WltExceptions.h"

namespace halyard {
namespace {

std::vector<std::string> LinesOf(const TwltHttpHeaderStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(WltHttpHeaderStringList, EveryWayInRefusesControlCharacters) {
  struct Case {
    std::string Value;
    bool Refused;
  } cases[] = {
      {"value", false},  {"caf\xC3\xA9", false},           {"del\x7F", false},
      {"\tvalue", true}, {"value\r\nX-Injected: 1", true}, {"value\n", true},
      {"value\r", true}, {std::string("a\0b", 3), true},   {"\x1F", true},
  };
  using TWay = std::function<void(TwltHttpHeaderStringList&, const std::string&)>;
  const std::pair<const char*, TWay> ways[] = {
      {"Add", [](TwltHttpHeaderStringList& l, const std::string& v) { l.Add("Name: " + v); }},
      {"AddObject", [](TwltHttpHeaderStringList& l,
                       const std::string& v) { l.AddObject("Name: " + v, nullptr); }},
      {"Put", [](TwltHttpHeaderStringList& l, const std::string& v) { l.Put(0, "Name: " + v); }},
      {"Insert",
       [](TwltHttpHeaderStringList& l, const std::string& v) { l.Insert(0, "Name: " + v); }},
      {"SetValue", [](TwltHttpHeaderStringList& l, const std::string& v) { l.SetValue("N", v); }},
      {"SetValue name",
       [](TwltHttpHeaderStringList& l, const std::string& v) { l.SetValue(v, "x"); }},
  };
  for (const Case& c : cases) {
    for (const auto& entry : ways) {
      const auto& way = entry.second;
      SCOPED_TRACE(c.Value + " via " + entry.first);
      TwltHttpHeaderStringList list;
      list.Add("First: 1");
      if (c.Refused) {
        ExpectRaises<EInvalidHttpHeader>([&] { way(list, c.Value); }, "Invalid http header");
        EXPECT_EQ(LinesOf(list), std::vector<std::string>{"First: 1"});
      } else {
        way(list, c.Value);
      }
    }
  }
  // AddStrings copies name ":" value of every entry of the other list.
  TwltHttpHeaderStringList from;
  from.Add("A: 1");
  from.Add("B:2");
  TwltHttpHeaderStringList to;
  to.AddStrings(from);
  EXPECT_EQ(LinesOf(to), (std::vector<std::string>{"A: 1", "B:2"}));
}

TEST(WltHTTPHeaders, AddHeaderReplacesByNameExceptSetCookie) {
  TwltHTTPResponseInfo headers;
  headers.AddHeader("X-One", "1", {});
  headers.AddHeader("x-one", "2", {});
  headers.AddHeader("Set-Cookie", "a=1", {});
  headers.AddHeader("Set-Cookie", "b=2", {});
  headers.AddHeader("X-Default", "", "dflt");
  headers.AddHeader("X-Nothing", "", "");
  headers.SetHeader("X-Two", "two");
  EXPECT_EQ(LinesOf(headers.RawHeaders()),
            (std::vector<std::string>{"x-one: 2", "Set-Cookie: a=1", "Set-Cookie: b=2",
                                      "X-Default: dflt", "X-Two: two"}));
  EXPECT_EQ(headers.GetHeader("X-ONE"), "2");
  EXPECT_EQ(headers.GetHeader("set-cookie"), "a=1");
  EXPECT_EQ(headers.GetHeader("Missing"), "");

  struct Case {
    const char* Line;
    bool Ok;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"Name: value", true, "Name", "value"},
      {"Name :  \t value: more", true, "Name ", "value: more"},
      {"Name:", true, "Name", ""},
      {"no colon", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    std::string name;
    std::string value;
    EXPECT_EQ(TwltHTTPHeaders::SplitHeader(c.Line, name, value), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(name, c.Name);
      EXPECT_EQ(value, c.Value);
    }
  }
}

TEST(WltHTTPRequestInfo, ProcessHeadersWritesTheTypedFieldsInOrder) {
  TwltHTTPRequestInfo request;
  request.Host = "example.test:8080";
  request.Accept = "text/html";
  request.AcceptCharset = "utf-8";
  request.AcceptEncoding = "identity";
  request.ContentType = "application/hl7-v2";
  request.ContentEncoding = "gzip";
  request.ContentLength = 5'000'000'000LL;
  request.Upgrade = "websocket";
  request.Connection = "keep-alive";
  request.SetBasicAuthentication(true);
  request.SetUsername("Aladdin");
  request.SetPassword("open sesame");
  request.CustomHeaders().SetValue("X-Extra", "yes");
  request.CustomHeaders().SetValue("Accept", "overridden");
  request.ProcessHeaders();
  EXPECT_EQ(LinesOf(request.RawHeaders()),
            (std::vector<std::string>{
                "Host: example.test:8080", "Accept: overridden", "Accept-Charset: utf-8",
                "Accept-Encoding: identity", "Content-Type: application/hl7-v2",
                "Content-Encoding: gzip", "Content-Length: 5000000000", "User-Agent: WLT/1.0",
                "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "Upgrade: websocket",
                "Connection: keep-alive", "X-Extra: yes"}));
}

TEST(WltHTTPRequestInfo, ContentLengthIsWrittenUnlessExactlyChunked) {
  struct Case {
    const char* TransferEncoding;
    std::vector<std::string> Lines;
  } cases[] = {
      {"", {"Content-Length: 0", "User-Agent: WLT/1.0"}},
      {"chunked", {"Transfer-Encoding: chunked", "User-Agent: WLT/1.0"}},
      {"Chunked", {"Transfer-Encoding: Chunked", "Content-Length: 0", "User-Agent: WLT/1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.TransferEncoding);
    TwltHTTPRequestInfo request;
    request.TransferEncoding = c.TransferEncoding;
    request.ProcessHeaders();
    EXPECT_EQ(LinesOf(request.RawHeaders()), c.Lines);
  }
}

TEST(WltHTTPRequestInfo, AuthorizationFollowsTheAuthType) {
  struct Case {
    const char* Name;
    std::function<void(TwltHTTPRequestInfo&)> Setup;
    TwltAuthType Type;
    const char* Authorization;
  } cases[] = {
      {"fresh request, credentials only",
       [](TwltHTTPRequestInfo& r) {
         r.SetUsername("u");
         r.SetPassword("p");
       },
       TwltAuthType::authNone, ""},
      {"basic without user name",
       [](TwltHTTPRequestInfo& r) {
         r.SetBasicAuthentication(true);
         r.SetPassword("p");
       },
       TwltAuthType::authBasic, ""},
      {"basic",
       [](TwltHTTPRequestInfo& r) {
         r.SetBasicAuthentication(true);
         r.SetAuthUsername("u");
         r.SetAuthPassword("p");
       },
       TwltAuthType::authBasic, "Basic dTpw"},
      {"basic off on a fresh request leaves none",
       [](TwltHTTPRequestInfo& r) {
         r.SetBasicAuthentication(false);
         r.SetUsername("u");
         r.SetPassword("p");
       },
       TwltAuthType::authNone, ""},
      {"basic off while oauth leaves oauth",
       [](TwltHTTPRequestInfo& r) {
         r.SetOAuthAuthentication(true);
         r.Authentication().SetCredentials("tok");
         r.SetBasicAuthentication(false);
       },
       TwltAuthType::authOauth, "Bearer tok"},
      {"switching type drops the credentials",
       [](TwltHTTPRequestInfo& r) {
         r.SetBasicAuthentication(true);
         r.SetUsername("u");
         r.SetOAuthAuthentication(true);
         r.SetBasicAuthentication(true);
       },
       TwltAuthType::authBasic, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TwltHTTPRequestInfo request;
    c.Setup(request);
    EXPECT_EQ(request.AuthType(), c.Type);
    request.ProcessHeaders();
    EXPECT_EQ(request.GetHeader("Authorization"), c.Authorization);
    EXPECT_EQ(request.RawHeaders().IndexOfName("Authorization") >= 0, *c.Authorization != 0);
  }

  TwltHTTPRequestInfo request;
  request.SetAuthType(static_cast<TwltAuthType>(7));
  ExpectRaises<ENotSupportedException>([&] { request.Authentication(); },
                                       "auth type not supported");
}

TEST(WltHTTPRequestInfo, ClearKeepsHostLengthAndTransferEncoding) {
  TwltHTTPRequestInfo request;
  request.Host = "h";
  request.ContentLength = 12;
  request.TransferEncoding = "chunked";
  request.Upgrade = "u";
  request.UserAgent = "Other";
  request.Accept = "a";
  request.Command = "POST";
  request.Document = "/x";
  request.SetOAuthAuthentication(true);
  request.SetUnparsedParams("a=\xC3\xA9");
  request.Params().Add("p=1");
  request.CustomHeaders().SetValue("X", "1");
  request.ProcessHeaders();
  EXPECT_EQ(request.UnparsedParams(), "a=\xC3\xA9");
  EXPECT_EQ(request.UnparsedParamsBuffer().size(), 4u);
  request.Clear();
  EXPECT_EQ(request.UserAgent, "WLT/1.0");
  EXPECT_EQ(request.AuthType(), TwltAuthType::authNone);
  EXPECT_EQ(request.Accept, "");
  EXPECT_EQ(request.Command, "");
  EXPECT_EQ(request.Document, "");
  EXPECT_EQ(request.UnparsedParams(), "");
  EXPECT_EQ(request.Params().Count(), 0);
  EXPECT_EQ(request.RawHeaders().Count(), 0);
  EXPECT_EQ(request.CustomHeaders().Count(), 0);
  EXPECT_EQ(request.Host, "h");
  EXPECT_EQ(request.ContentLength, 12);
  EXPECT_EQ(request.TransferEncoding, "chunked");
  EXPECT_EQ(request.Upgrade, "u");
}

TEST(WltHTTPRequestInfo, ServerSideParseTakesKnownHeadersAndBasicCredentials) {
  TwltHTTPRequestInfo request;
  for (const char* line :
       {"HOST: server:81", "Accept: */*", "accept-charset: utf-8", "Content-Length: 6000000000",
        "Content-Type:text/plain", "User-Agent: tester", "Connection: Keep-Alive",
        "Authorization: basic dTpwOnE=", "Upgrade: h2c", "X-Custom: one", "X-Custom: two",
        "X-Empty: 1", "X-Empty:", "Accept : spaced"}) {
    request.RawHeaders().Add(line);
  }
  request.ParseHeaders();
  EXPECT_EQ(request.Host, "server:81");
  EXPECT_EQ(request.Accept, "*/*");
  EXPECT_EQ(request.AcceptCharset, "utf-8");
  EXPECT_EQ(request.ContentLength, 6'000'000'000LL);
  EXPECT_EQ(request.ContentType, "text/plain");
  EXPECT_EQ(request.UserAgent, "tester");
  EXPECT_TRUE(request.KeepAlive);
  EXPECT_EQ(request.Upgrade, "h2c");
  EXPECT_TRUE(request.BasicAuthentication());
  EXPECT_EQ(request.Username(), "u");
  EXPECT_EQ(request.Password(), "p:q");
  EXPECT_EQ(LinesOf(request.CustomHeaders()),
            (std::vector<std::string>{"X-Custom:two", "Accept :spaced"}));

  // A Bearer value is accepted and dropped; a Basic value with broken base64 is refused.
  TwltHTTPRequestInfo bearer;
  bearer.RawHeaders().Add("Authorization: Bearer abc");
  bearer.ParseHeaders();
  EXPECT_EQ(bearer.AuthType(), TwltAuthType::authNone);
  EXPECT_EQ(bearer.CustomHeaders().Count(), 0);
  TwltHTTPRequestInfo broken;
  broken.RawHeaders().Add("Authorization: Basic ab-c");
  ExpectRaises<EBase64DecodeException>([&] { broken.ParseHeaders(); },
                                       "Invalid character in base64");
}

TEST(WltHTTPResponseInfo, ParseHeadersFillsTheTypedFields) {
  struct Case {
    std::vector<std::string> Lines;
    std::int64_t ContentLength;
    bool HasContentLength;
    bool CloseConnection;
    const char* TransferEncoding;
    const char* Location;
    std::vector<std::string> Custom;
  } cases[] = {
      {{"Content-Type: text/plain", "Content-Length: 12", "Connection: keep-alive"},
       12,
       true,
       false,
       "",
       "",
       {}},
      // A length beyond 4 GiB keeps every bit.
      {{"content-length:   8589934593"}, 8589934593LL, true, false, "", "", {}},
      // A blank before the colon is not the header: it lands among the custom ones.
      {{"Content-Length : 5"}, 0, false, false, "", "", {"Content-Length :5"}},
      {{"Connection: CLOSE", "Transfer-Encoding: chunked"}, 0, false, true, "chunked", "", {}},
      {{"Location: /next", "Set-Cookie: a=1", "Set-Cookie: b=2"},
       0,
       false,
       false,
       "",
       "/next",
       {"Set-Cookie:b=2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Lines.front());
    TwltHTTPResponseInfo response;
    for (const std::string& line : c.Lines) response.RawHeaders().Add(line);
    response.ParseHeaders();
    EXPECT_EQ(response.ContentLength, c.ContentLength);
    EXPECT_EQ(response.HasContentLength, c.HasContentLength);
    EXPECT_EQ(response.CloseConnection, c.CloseConnection);
    EXPECT_EQ(response.TransferEncoding, c.TransferEncoding);
    EXPECT_EQ(response.Location, c.Location);
    EXPECT_EQ(LinesOf(response.CustomHeaders()), c.Custom);
  }

  TwltHTTPResponseInfo response;
  ExpectRaises<EInvalidHttpHeader>([&] { response.RawHeaders().Add("X-Tab:\tvalue"); },
                                   "Invalid http header");
}

// Where the body ends must be beyond doubt: digits only, one value however often it is given.
TEST(WltHTTPResponseInfo, ContentLengthIsDecimalDigitsFittingSixtyThreeBits) {
  struct Case {
    std::vector<std::string> Lines;
    std::int64_t Length;  // -1: refused, raising for the text in Refused
    const char* Refused;
  } cases[] = {
      {{"Content-Length: 0"}, 0, nullptr},
      {{"Content-Length:   42  "}, 42, nullptr},
      {{"Content-Length: 9223372036854775807"}, 9223372036854775807LL, nullptr},
      {{"Content-Length: 5, 5"}, 5, nullptr},
      {{"Content-Length: 7", "content-length: 7"}, 7, nullptr},
      {{"Content-Length: -5"}, -1, "-5"},
      {{"Content-Length: +5"}, -1, "+5"},
      {{"Content-Length: 1e3"}, -1, "1e3"},
      {{"Content-Length: 0x10"}, -1, "0x10"},
      {{"Content-Length: x"}, -1, "x"},
      {{"Content-Length:"}, -1, ""},
      {{"Content-Length: 2, 10"}, -1, "2, 10"},
      {{"Content-Length: 5,"}, -1, "5,"},
      {{"Content-Length: 9223372036854775808"}, -1, "9223372036854775808"},
      {{"Content-Length: 2", "Content-Length: 10"}, -1, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Lines.back());
    TwltHTTPResponseInfo response;
    for (const std::string& line : c.Lines) response.RawHeaders().Add(line);
    if (c.Refused != nullptr) {
      ExpectRaises<EwltBadHTTPResponse>([&] { response.ParseHeaders(); },
                                        "Invalid Content-Length (" + std::string(c.Refused) + ")");
    } else {
      response.ParseHeaders();
      EXPECT_TRUE(response.HasContentLength);
      EXPECT_EQ(response.ContentLength, c.Length);
    }
  }
}

TEST(WltHTTPResponseInfo, ClearServerSoftwareQueuedAndContentStream) {
  TwltHTTPResponseInfo response;
  EXPECT_EQ(response.ServerSoftware(), "WLT HTTP Server");
  response.SetServerSoftware("Other");
  EXPECT_EQ(response.ServerSoftware(), "Other");

  int dequeued = 0;
  response.OnDeQueue = [&](TwltHTTPResponseInfo& sender) {
    EXPECT_EQ(&sender, &response);
    ++dequeued;
  };
  response.SetQueued(true);
  response.SetQueued(false);
  EXPECT_EQ(dequeued, 1);

  // A stream the caller keeps is forgotten, not freed, by Clear.
  TStringStream kept("body");
  response.SetFreeContentStream(false);
  response.SetContentStream(&kept);
  response.ResponseNo = 200;
  response.CloseConnection = true;
  response.Location = "/x";
  response.Clear();
  EXPECT_EQ(response.ContentStream(), nullptr);
  EXPECT_TRUE(response.FreeContentStream());
  EXPECT_EQ(kept.DataString(), "body");
  EXPECT_EQ(response.ResponseNo, 0);
  EXPECT_EQ(response.Location, "");
  EXPECT_TRUE(response.CloseConnection);
  EXPECT_EQ(response.ServerSoftware(), "Other");
  // An owned one is freed (the sanitizer builds would report a leak otherwise).
  response.SetContentStream(new TStringStream("owned"));
  response.Clear();
  EXPECT_EQ(response.ContentStream(), nullptr);
}

TEST(WltHTTPResponseInfo, ServerSideProcessHeaders) {
  TwltHTTPResponseInfo response;
  response.ContentType = "text/plain";
  response.ContentText = "caf\xC3\xA9";
  response.LastModified = EncodeDate(2026, 12, 15) + EncodeTime(8, 5, 9, 0);
  response.CustomHeaders().SetValue("X-A", "1");
  response.ProcessHeaders();
  EXPECT_EQ(LinesOf(response.RawHeaders()),
            (std::vector<std::string>{"Content-Type: text/plain", "Content-Length: 5",
                                      "Server: WLT HTTP Server",
                                      "Last-Modified: Tue, 15 Dec 2026 08:05:09 GMT", "X-A: 1"}));
  TwltHTTPResponseInfo chunked;
  chunked.TransferEncoding = "chunked";
  chunked.ProcessHeaders();
  EXPECT_EQ(LinesOf(chunked.RawHeaders()),
            (std::vector<std::string>{"Transfer-Encoding: chunked", "Server: WLT HTTP Server"}));
}

}  // namespace
}  // namespace halyard
