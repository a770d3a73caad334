// The MX resolver against DNS responders on 127.0.0.1: the order of the addresses, what is left
// out, fail-over between servers, replies with the wrong ID, and replies of any shape.
#include <gtest/gtest.h>

#include <fstream>

#include "core/StringList.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/FakeDnsServer.h"
#include "support/net/Loopback.h"
#include "tcp/DnsResolver.h"
#include "tcp/TcpExceptions.h"

namespace halyard {
namespace {

using testnet::TFakeDnsReply;
using testnet::TFakeDnsServer;

// Copies the list into a vector, which gtest can compare with the expected addresses and print on
// failure.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int index = 0; index < list.Count(); ++index) lines.push_back(list[index]);
  return lines;
}

TFakeDnsReply Answers(std::vector<testnet::TFakeDnsRecord> records, bool compress = false) {
  TFakeDnsReply reply;
  reply.Answers = std::move(records);
  reply.Compress = compress;
  return reply;
}

// A resolver that knows only the given servers (no system ones), with a short wait.
THostResolver ResolverFor(const std::vector<const TFakeDnsServer*>& servers) {
  // A file that does not exist yields no system servers, so the look-ups cannot leave the machine.
  THostResolver resolver(TDnsServerSource{"/nonexistent/resolv.conf", kDnsPort});
  // AddDnsServer() puts each entry at the front, so adding them in reverse leaves the list in the
  // caller's order.
  for (auto server = servers.rbegin(); server != servers.rend(); ++server)
    resolver.AddDnsServer("127.0.0.1", (*server)->Port());
  resolver.SetReceiveTimeout(std::chrono::milliseconds(500) * TestTimeouts::Scale());
  return resolver;
}

std::vector<std::string> ResolveMX(THostResolver& resolver, const std::string& domain) {
  TStringList list;
  // The entry left from before must be gone afterwards: the expected lists do not contain it, so
  // each test that uses this helper also checks that ResolveMX() replaces the contents.
  list.Add("stale");
  resolver.ResolveMX(domain, list);
  return Lines(list);
}

TEST(HostResolverTest, OrdersByPreferenceThenAddressText) {
  TFakeDnsServer server;
  // The answers come in neither order of preference nor of address. Compared as text, the
  // preference 5 would sort behind 10 and 20, so the expected list also shows that preferences are
  // compared as numbers.
  server.Script("example.org", kDnsTypeMX,
                Answers({{"example.org", 15, "20 mx-c.example.org"},
                         {"example.org", 15, "5 mx-a.example.org"},
                         {"example.org", 15, "10 mx-b.example.org"},
                         {"example.org", 15, "10 mx-d.example.org"}}));
  server.Script("mx-a.example.org", 1, Answers({{"mx-a.example.org", 1, "192.0.2.1"}}));
  server.Script("mx-b.example.org", 1, Answers({{"mx-b.example.org", 1, "9.0.0.1"}}));
  server.Script("mx-c.example.org", 1, Answers({{"mx-c.example.org", 1, "192.0.2.3"}}));
  server.Script("mx-d.example.org", 1, Answers({{"mx-d.example.org", 1, "10.0.0.2"}}));
  THostResolver resolver = ResolverFor({&server});
  EXPECT_EQ(ResolveMX(resolver, "example.org"),
            (std::vector<std::string>{"192.0.2.1", "10.0.0.2", "9.0.0.1", "192.0.2.3"}));
}

TEST(HostResolverTest, LeavesOutLoopbackRepeatsAndHostsWithoutAddress) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> hosts;  // exchange, its address ("" none)
    std::vector<std::string> expected;
  } cases[] = {
      {"loopback", {{"mx1.example.org", "127.0.0.1"}, {"mx2.example.org", "192.0.2.5"}}, {"192.0.2.5"}},
      {"only loopback", {{"mx1.example.org", "127.0.0.53"}}, {}},
      {"same address twice", {{"mx1.example.org", "192.0.2.5"}, {"mx2.example.org", "192.0.2.5"}},
       {"192.0.2.5"}},
      {"no address", {{"mx1.example.org", ""}, {"mx2.example.org", "192.0.2.6"}}, {"192.0.2.6"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TFakeDnsServer server;
    std::vector<testnet::TFakeDnsRecord> mx;
    for (const auto& [exchange, address] : test.hosts) {
      mx.push_back({"example.org", 15, "10 " + exchange});
      // A host without an address is left unscripted, so the server has no A record to give for
      // it.
      if (!address.empty()) server.Script(exchange, 1, Answers({{exchange, 1, address}}));
    }
    server.Script("example.org", kDnsTypeMX, Answers(mx));
    THostResolver resolver = ResolverFor({&server});
    EXPECT_EQ(ResolveMX(resolver, "example.org"), test.expected);
  }
}

TEST(HostResolverTest, ReadsExchangeNamesCompressedIntoTheQuestion) {
  TFakeDnsServer server;
  server.Script("example.org", kDnsTypeMX, Answers({{"example.org", 15, "10 mx1.example.org"}}, true));
  server.Script("mx1.example.org", 1, Answers({{"mx1.example.org", 1, "192.0.2.9"}}, true));
  THostResolver resolver = ResolverFor({&server});
  EXPECT_EQ(ResolveMX(resolver, "example.org"), std::vector<std::string>{"192.0.2.9"});
  // The exchange name read through the pointer is what the second question asks for, so a wrongly
  // expanded name would show here as well as in the address.
  EXPECT_EQ(server.Questions(), (std::vector<std::string>{"example.org/15", "mx1.example.org/1"}));
}

TEST(HostResolverTest, SilentFirstServerIsPassedOverAndTheAnsweringOneMovesToTheFront) {
  TFakeDnsServer silent;
  // The silent server still records its questions, which lets the test count how often it was
  // asked.
  silent.SetSilent(true);
  TFakeDnsServer answering;
  answering.Script("example.org", kDnsTypeMX, Answers({{"example.org", 15, "10 mx1.example.org"}}));
  answering.Script("mx1.example.org", 1, Answers({{"mx1.example.org", 1, "192.0.2.9"}}));
  THostResolver resolver = ResolverFor({&silent, &answering});
  ASSERT_EQ(resolver.DnsServerList().front(), silent.Entry());

  EXPECT_EQ(ResolveMX(resolver, "example.org"), std::vector<std::string>{"192.0.2.9"});
  // The first question times out at the silent server and is repeated at the answering one, which
  // then moves to the front. The address question for mx1 already follows the new order, so the
  // silent server has seen just the MX question.
  EXPECT_EQ(resolver.DnsServerList(),
            (std::vector<std::string>{answering.Entry(), silent.Entry()}));
  EXPECT_EQ(silent.Questions(), std::vector<std::string>{"example.org/15"});
  // The next look-up asks the answering server first.
  EXPECT_EQ(ResolveMX(resolver, "example.org"), std::vector<std::string>{"192.0.2.9"});
  // The count is still one after a second look-up, so the new order outlives the call that made
  // it.
  EXPECT_EQ(silent.Questions().size(), 1u);
}

TEST(HostResolverTest, ReplyWithAnotherIdIsIgnored) {
  TFakeDnsServer server;
  TFakeDnsReply mx = Answers({{"example.org", 15, "10 mx1.example.org"}});
  // The server sends a reply with a wrong ID ahead of the right one. The resolver must drop it and
  // go on waiting for the same question, both for the MX and for the address.
  mx.WrongIdFirst = true;
  server.Script("example.org", kDnsTypeMX, mx);
  TFakeDnsReply a = Answers({{"mx1.example.org", 1, "192.0.2.9"}});
  a.WrongIdFirst = true;  // that reply says 198.51.100.99
  server.Script("mx1.example.org", 1, a);
  THostResolver resolver = ResolverFor({&server});
  EXPECT_EQ(ResolveMX(resolver, "example.org"), std::vector<std::string>{"192.0.2.9"});
}

TEST(HostResolverTest, RepliesOfAnyShapeGiveNoAddress) {
  // The server puts the ID in front, so these ten bytes complete a 12-byte header that announces
  // one question and one answer. Offsets count from the ID, which is why C0 0C and C0 1D mean the
  // same places as in a full message.
  const std::string rest("\x81\x80\x00\x01\x00\x01\x00\x00\x00\x00", 10);
  const std::string question("\x07" "example\x03org\x00\x00\x0F\x00\x01", 17);
  // The last two records fail in their data: one claims 65535 bytes that are not there, the other
  // has a whole RDLENGTH of 3 but ends in a label that announces 63 bytes.
  const std::string raws[] = {
      std::string("\x81", 1),                                   // header cut
      rest,                                                     // answer missing
      rest + question + std::string("\xC0\x1D", 2),             // owner points to itself
      rest + question + std::string("\xC0\x0C\x00\x0F\x00\x01\x00\x00\x00\x01\xFF\xFF", 12),
      rest + question + std::string("\xC0\x0C\x00\x0F\x00\x01\x00\x00\x00\x01\x00\x03\x00\x0A\x3F", 15),
  };
  for (const std::string& raw : raws) {
    SCOPED_TRACE(testing::PrintToString(raw));
    TFakeDnsServer server;
    TFakeDnsReply reply;
    // The ID is left to the server so that the reply matches its question and reaches the parser
    // instead of being ignored for its ID.
    reply.RawAfterId = raw;
    server.Script("example.org", kDnsTypeMX, reply);
    THostResolver resolver = ResolverFor({&server});
    EXPECT_EQ(ResolveMX(resolver, "example.org"), std::vector<std::string>{});
  }
}

TEST(HostResolverTest, BlankDomainAsksNobody) {
  TFakeDnsServer server;
  THostResolver resolver = ResolverFor({&server});
  // A domain of blanks counts as empty: the list is cleared and no exception is raised.
  EXPECT_EQ(ResolveMX(resolver, "  "), std::vector<std::string>{});
  EXPECT_TRUE(server.Questions().empty());
}

TEST(HostResolverTest, ServerListEntries) {
  THostResolver resolver(TDnsServerSource{"/nonexistent/resolv.conf", kDnsPort});
  resolver.AddDnsServer("", 53);
  resolver.AddDnsServer("192.0.2.1", 53);
  resolver.AddDnsServer("192.0.2.2:5353", 53);
  resolver.AddDnsServer("::1", 5300);
  // The latest addition stands first and the empty one is ignored. A port within the text wins
  // over the argument, so 5353 stays and 53 is not used, and a bare IPv6 address gets brackets to
  // set its colons apart from the port.
  EXPECT_EQ(resolver.DnsServerList(),
            (std::vector<std::string>{"[::1]:5300", "192.0.2.2:5353", "192.0.2.1:53"}));
  resolver.SetReceiveTimeout(std::chrono::milliseconds(-5));
  // A negative wait is raised to zero.
  EXPECT_EQ(resolver.ReceiveTimeout().count(), 0);
}

TEST(HostResolverTest, SystemServersAreTheNameserverLinesOfResolvConf) {
  ScopedFolder folder;
  const std::string path = folder.Path() + "/resolv.conf";
  std::ofstream(path) << "# written by a test\n"
                         "search example.org\n"
                         "nameserver 10.0.0.1\n"
                         "  nameserver\t192.0.2.53   # local\n"
                         "nameserver ::1\n"
                         "nameserverx 192.0.2.99\n"
                         ";nameserver 192.0.2.98\n"
                         "nameserver\n";
  // The keyword must be a whole word, so "nameserverx" does not count, nor does a line that starts
  // with a semicolon or one without an address. Blanks before the keyword, a tab after it and a
  // trailing comment are allowed. A loopback server such as ::1 is kept here, unlike a mail host's
  // loopback address.
  EXPECT_EQ(SystemDnsServers(path, 5353),
            (std::vector<std::string>{"10.0.0.1:5353", "192.0.2.53:5353", "[::1]:5353"}));
  // An override goes in front of the system's servers.
  const THostResolver withOverride(" 192.0.2.7 ", 5300, TDnsServerSource{path, 53});
  // The blanks around the override are trimmed, and it has its own port, 5300, while the system's
  // servers take the one from the source, 53.
  EXPECT_EQ(withOverride.DnsServerList(),
            (std::vector<std::string>{"192.0.2.7:5300", "10.0.0.1:53", "192.0.2.53:53", "[::1]:53"}));
  // The wait when SetReceiveTimeout() was not called.
  EXPECT_EQ(withOverride.ReceiveTimeout(), std::chrono::milliseconds(8000));
  // A missing file gives an empty list, not an error; ResolverFor() depends on this.
  EXPECT_TRUE(SystemDnsServers(folder.Path() + "/missing").empty());
}

TEST(DnsResolverTest, FailuresRaiseWithTheirTexts) {
  TFakeDnsServer silent;
  silent.SetSilent(true);
  const int refused = testnet::RefusedPort();
  // The texts carry Winsock's numbers for a time-out and a refused connection. UDP has no
  // connection step, so a closed port shows itself only while the reply is awaited, and the
  // refusal is reported for recvfrom() as well.
  struct Case {
    std::string host;
    int port;
    std::string message;
  } cases[] = {
      {" ", 53, "Host field is empty"},
      {"127.0.0.1", silent.Port(), "Call to recvfrom() timed out, err: 10060"},
      {"127.0.0.1", refused, "Call to recvfrom() failed, err: 10061"},
      {"no-such-host.invalid", 53, "Cannot resolve \"no-such-host.invalid:53\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    TDnsResolver resolver(test.host, test.port);
    // The wait must be set before Resolve(), and the silent server's case lasts at least this
    // long.
    resolver.ReceiveTimeout = std::chrono::milliseconds(200) * TestTimeouts::Scale();
    ExpectRaises<DnsLookupException>([&] { resolver.Resolve("example.org", kDnsTypeMX); },
                                     test.message);
    // A failed look-up leaves no records behind for a caller that catches the exception.
    EXPECT_TRUE(resolver.QueryResult.empty());
  }
}

}  // namespace
}  // namespace halyard
