/*
 * Checks the address helpers, the translation of errno values to Winsock numbers, the count of
 * socket users, host lookups and keep-alive options. Most cases work on plain values; the later
 * ones use real sockets and the system resolver. The user count is process-wide, so tests compare
 * it with the value they found at the start.
 */
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include <cerrno>

#include "support/TestHelpers.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltSockAddr.h"
#include "wlt/wltSocks.h"

namespace halyard {
namespace {

// The IPv6 host test is looser than the literal test: it also takes brackets, a zone such as
// "%eth0" and an embedded dotted address. The IPv4 test goes by form alone, so "1.2.3.4.5" passes
// with five parts.
TEST(WltSockAddr, LiteralTests) {
  struct Case {
    const char* Text;
    bool V6Host;
    bool V4Literal;
    bool V6Literal;
  } cases[] = {
      {"192.168.1.1", false, true, false}, {"host.example", false, false, false},
      {"fe80::1", true, false, true},      {"::ffff:1.2.3.4", true, false, false},
      {"", false, false, false},           {"[::1]", true, false, false},
      {"fe80::1%eth0", true, false, false}, {"ABCD:ef::", true, false, true},
      {"1.2.3.4.5", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(IsIPv6Host(c.Text), c.V6Host);
    EXPECT_EQ(IsIPv4Literal(c.Text), c.V4Literal);
    EXPECT_EQ(IsIPv6Literal(c.Text), c.V6Literal);
  }
}

TEST(WltSockAddr, ConversionsAndAddressClasses) {
  TIPv6Address loopback = str_ip6("::1");
  EXPECT_TRUE(IsIPv6Loopback(loopback));
  EXPECT_EQ(ip_str6(loopback), "::1");
  EXPECT_EQ(ip_str(str_ip("10.1.2.3")), "10.1.2.3");
  EXPECT_EQ(str_ip("not an address"), 0xFFFFFFFFu);
  ExpectRaises<EwltException>([] { str_ip6("1.2.3.4"); }, "conversion error in str_ip6");
  // The five bytes hold a NUL after "::1". A conversion that stopped there would accept the text,
  // so the full length must count.
  ExpectRaises<EwltException>([] { str_ip6(std::string("::1\0x", 5)); },
                              "conversion error in str_ip6");
  std::uint32_t ipv4 = 0;
  EXPECT_TRUE(IsIPv4MappedIPv6(str_ip6("::ffff:a01:203"), ipv4));
  // The last two groups, a01 and 203, give 0x0A010203, that is 10.1.2.3.
  EXPECT_EQ(ipv4, 0x0A010203u);
  EXPECT_FALSE(IsIPv4MappedIPv6(loopback, ipv4));
  EXPECT_TRUE(IsIPv6LinkLocal(str_ip6("fe80::1")));
  // Link-local is fe80::/10, so febf is the last first group inside it and fec0 the first one
  // beyond.
  EXPECT_TRUE(IsIPv6LinkLocal(str_ip6("febf::1")));
  EXPECT_FALSE(IsIPv6LinkLocal(str_ip6("fec0::1")));
  EXPECT_EQ(NetToHost32(HostToNet32(0x01020304u)), 0x01020304u);
}

// EPIPE shares its number with a connection reset, and a value without a Winsock counterpart, here
// ENOENT, passes through unchanged.
TEST(WltSockAddr, ErrnoBecomesTheWinsockNumber) {
  struct Case {
    int Errno;
    int Winsock;
  } cases[] = {
      {EWOULDBLOCK, 10035}, {EAGAIN, 10035},       {ECONNRESET, 10054}, {ENOTCONN, 10057},
      {ECONNREFUSED, 10061}, {EADDRINUSE, 10048},  {ETIMEDOUT, 10060},  {EINPROGRESS, 10036},
      {ECONNABORTED, 10053}, {EBADF, 10009},       {EPIPE, 10054},      {ENOENT, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Errno);
    EXPECT_EQ(WinsockErrorFromErrno(c.Errno), c.Winsock);
  }
  // Starts nonzero to show that success clears the error.
  int error = -5;
  EXPECT_FALSE(SocketFailed(0, error));
  EXPECT_EQ(error, 0);
  errno = ECONNREFUSED;
  EXPECT_TRUE(SocketFailed(-1, error));
  EXPECT_EQ(error, 10061);
}

TEST(WltSockAddr, StartupIsCountedPerSocketAndLookup) {
  int before = SocketsUserCount();
  {
    // The sockets count from construction; neither has a system handle built here.
    TwltTCPSocket first;
    TwltUDPSocket second;
    EXPECT_EQ(SocketsUserCount(), before + 2);
  }
  EXPECT_EQ(SocketsUserCount(), before);
  EXPECT_EQ(HostNameToAddr("localhost"), str_ip("127.0.0.1"));
  EXPECT_EQ(HostNameToIP("127.0.0.1"), "127.0.0.1");
  EXPECT_FALSE(LocalHostName().empty());
  // Each lookup gives back any use it took.
  EXPECT_EQ(SocketsUserCount(), before);
}

TEST(WltSockAddr, FailedLookupsNameTheHost) {
  int before = SocketsUserCount();
  try {
    // An empty label is refused by the resolver itself: nothing goes to the network.
    HostNameToAddr("bad..name");
    ADD_FAILURE() << "nothing raised";
  } catch (const EwltSocketError& e) {
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(e.Message().rfind("Socket error in HostNameToAddr (bad..name): ", 0), 0u)
        << e.Message();
    // Winsock numbers resolver errors from 11001 on.
    EXPECT_GE(e.ErrNo(), 11001);
  }
  try {
    HostNameToAddr6("bad..name");
    ADD_FAILURE() << "nothing raised";
  } catch (const EwltSocketError& e) {
    EXPECT_EQ(e.Message().rfind("Socket error in HostNameToAddr6: ", 0), 0u) << e.Message();
  }
  // The count must be restored on the path through the exception as well.
  EXPECT_EQ(SocketsUserCount(), before);
}

TEST(WltSockAddr, KeepAliveSettings) {
  TwltTCPSocket socket;
  socket.BuildSocket(false);
  auto option = [&](int level, int name) {
    // Stays -1 if the query fails, which matches none of the expected values.
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(socket.handle(), level, name, &value, &length);
    return value;
  };
  // The argument is the idle time in seconds before the first probe; the interval between probes
  // is 1 whatever is asked here.
  EXPECT_EQ(SetKeepAlive(socket.handle(), 60), 0);
  EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 60);
  EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 1);
  // Zero switches keep-alive off.
  EXPECT_EQ(SetKeepAlive(socket.handle(), 0), 0);
  EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 0);
  EXPECT_NE(SetKeepAlive(-1, 60), 0);
}

}  // namespace
}  // namespace halyard
