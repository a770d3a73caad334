/*
 * Runs stream and datagram sockets over the loopback, with scripted peers on the far end, and
 * checks the state a socket is left in as well as the bytes it moved. Much of it separates
 * outcomes that look alike to a caller: end of stream, nothing to read yet, a time-out and a reset
 * differ in the return value or error number and in whether the handle survives. Later tests cover
 * binding, accepting and length checks, then a relay between two connected sockets, whose waiting
 * times are tested by passing in a replacement for the wait call.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "support/net/ScriptedPeer.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltSocks.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;
using testnet::TFamily;
using testnet::TScriptedPeer;
namespace peer = testnet;

// Counts what a socket reports to its log.
class TCountingLog : public TebInterfacedObject, public virtual IwltTransportLog {
 public:
  void Opened(TwltTransport&) override {}
  void Closed(TwltTransport&) override {}
  void Sent(TwltTransport&, int count) override { FSent += count; }
  void Received(TwltTransport&, int count) override { FReceived += count; }
  int FSent = 0;
  int FReceived = 0;
};

// A negative result and a zero both come back as an empty string, so a caller that must tell
// "nothing yet" from end of stream has to look at the handle as well.
std::string RecvText(TwltSocket& socket, int len) {
  std::string bytes(static_cast<std::size_t>(len), '\0');
  int n = socket.Recv(bytes.data(), len);
  bytes.resize(static_cast<std::size_t>(std::max(n, 0)));
  return bytes;
}

TEST(WltSocket, ConnectsOverBothFamiliesAndMovesBytes) {
  for (TFamily family : {TFamily::IPv4, TFamily::IPv6}) {
    SCOPED_TRACE(family == TFamily::IPv6 ? "IPv6" : "IPv4");
    TScriptedPeer server({peer::ExpectBytes(5), peer::Send("world"), peer::Close()}, family);
    TwltTCPSocket socket;
    auto log = MakeRef<TCountingLog>();
    socket.SetLog(log);
    int connected = 0;
    socket.SetOnConnected([&](TwltTransport&) { ++connected; });
    socket.Connect(server.Host(), server.Port());
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(socket.Connected());
    // The family follows the host text even though Isv6 was not set.
    EXPECT_EQ(socket.Isv6(), family == TFamily::IPv6);
    EXPECT_EQ(socket.PeerIP(), server.Host());
    EXPECT_EQ(socket.PeerPort(), server.Port());
    EXPECT_EQ(socket.LocalIP(), server.Host());
    EXPECT_GT(socket.LocalPort(), 0);
    EXPECT_EQ(socket.Send("hello", 5), 5);
    EXPECT_TRUE(socket.Readable(static_cast<int>(TestTimeouts::Short().count())));
    // Asks for 64 bytes and gets the five that came: a receive returns what is there and does not
    // wait to fill the buffer.
    EXPECT_EQ(RecvText(socket, 64), "world");
    // End of stream: 0, and the socket has let go of its handle.
    EXPECT_EQ(RecvText(socket, 64), "");
    EXPECT_EQ(socket.handle(), -1);
    EXPECT_FALSE(socket.Connected());
    // The counts are bytes, not calls, and the receive that met the end of the stream added
    // nothing to them.
    EXPECT_EQ(log->FSent, 5);
    EXPECT_EQ(log->FReceived, 5);
    EXPECT_EQ(server.Received(), "hello");
  }
}

TEST(WltSocket, WouldBlockAndZeroLengthReceives) {
  TScriptedPeer server({peer::Silent()});
  TwltTCPSocket socket;
  socket.Connect(server.Host(), server.Port());
  char byte;
  // A zero-length receive returns 0 just as end of stream does, but the handle stays open. A
  // result of 0 therefore means "closed" only when a length above 0 was asked for.
  EXPECT_EQ(socket.Recv(&byte, 0), 0);
  EXPECT_NE(socket.handle(), -1);
  socket.SetAsync(true);
  // In async mode an empty socket gives -1 without raising, and the connection is kept.
  EXPECT_EQ(socket.Recv(&byte, 1), -1);
  EXPECT_NE(socket.handle(), -1);
  EXPECT_FALSE(socket.Readable(0));
  EXPECT_TRUE(socket.Writeable(0));
}

TEST(WltSocket, ReceiveTimeoutIsErrorTenThousandSixty) {
  TScriptedPeer server({peer::Silent()});
  TwltTCPSocket socket;
  socket.Connect(server.Host(), server.Port());
  socket.SetRecvTimeout(100);
  char byte;
  try {
    socket.Recv(&byte, 1);
    // This records a failure without leaving the block, so a receive that wrongly returns is
    // reported even though no handler runs.
    ADD_FAILURE() << "nothing raised";
  } catch (const EwltSocketError& e) {
    EXPECT_EQ(e.ErrNo(), 10060);
    // rfind with position 0 matches at the start only, which makes this a prefix test. The port
    // that follows the address changes from run to run and is left out.
    EXPECT_EQ(e.Message().rfind("Socket error in recvsocket 127.0.0.1:", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(" handle="), std::string::npos);
  }
  // A time-out does not close the connection.
  EXPECT_NE(socket.handle(), -1);
}

TEST(WltSocket, PeerResetDisconnectsBeforeRaising) {
  TScriptedPeer server({peer::ExpectBytes(1), peer::Reset()});
  TwltTCPSocket socket;
  socket.Connect(server.Host(), server.Port());
  socket.Send("x", 1);
  // The peer's script must have finished before the receive below, so that the receive meets the
  // reset rather than a connection that is still open.
  ASSERT_TRUE(server.WaitFinished(TestTimeouts::Short()));
  char byte;
  try {
    socket.Recv(&byte, 1);
    ADD_FAILURE() << "nothing raised";
  } catch (const EwltSocketError& e) {
    EXPECT_EQ(e.ErrNo(), 10054);
  }
  // Unlike a receive time-out, a reset has already cost the socket its handle by the time the
  // handler runs.
  EXPECT_EQ(socket.handle(), -1);
}

TEST(WltSocket, ConnectFailuresCarryTheHostAndRestoreAsync) {
  struct Case {
    const char* Name;
    int Port;
    int Timeout;
    int ErrNo;
  };
  // Lives outside the loop so that its port keeps its behaviour until the last case has run.
  testnet::TUnansweredPort unanswered;
  // A time-out of 0 takes the plain connect and a positive one the bounded connect. Both must
  // report a refusal as 10061, and only a wait that runs out gives 10060.
  Case cases[] = {
      {"refused, plain connect", testnet::RefusedPort(), 0, 10061},
      {"refused, bounded connect", testnet::RefusedPort(), 2000, 10061},
      {"no answer", unanswered.Port(), 300, 10060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TwltTCPSocket socket;
    socket.SetConnectTimeout(c.Timeout);
    auto started = std::chrono::steady_clock::now();
    try {
      socket.Connect("127.0.0.1", c.Port);
      ADD_FAILURE() << "nothing raised";
    } catch (const EwltSocketError& e) {
      EXPECT_EQ(e.ErrNo(), c.ErrNo);
      EXPECT_EQ(e.Message(), "Socket error in Connect (127.0.0.1," + std::to_string(c.Port) +
                                 "): " + std::to_string(c.ErrNo));
    }
    auto took = std::chrono::steady_clock::now() - started;
    // Only the unanswered port has to use up its time. The bound is 250 ms for a 300 ms limit,
    // which leaves room for timer rounding.
    if (c.ErrNo == 10060) {
      EXPECT_GE(took, 250ms);
    }
    // Holds after both kinds of connect: a failed attempt must not leave the socket in async mode,
    // or later calls on it would stop blocking.
    EXPECT_FALSE(socket.Async());
    EXPECT_FALSE(socket.Connected());
  }
}

TEST(WltSocket, FamilyRulesAndHandleState) {
  TwltTCPSocket early;
  // There is no handle before connect or bind, so the option has nothing to act on and the call
  // raises instead of keeping the value for later. Only the prefix is compared because an error
  // number follows it.
  ExpectRaisesPrefix<EwltSocketError>([&] { early.SetRecvTimeout(100); },
                                      "Socket error in setsockopt: ");
  TScriptedPeer server({peer::Silent()});
  TwltTCPSocket socket;
  socket.Connect(server.Host(), server.Port());
  // The family is fixed once a handle exists. The 0 at the end of the text shows that this refusal
  // carries no system error number.
  ExpectRaises<EwltSocketError>([&] { socket.SetIsv6(true); },
                                "Socket error in Socket handle already exists: 0");
  socket.Close();
  EXPECT_EQ(socket.handle(), -1);
  EXPECT_NO_THROW(socket.Close());
  // An IPv6 socket given an IPv4 text looks it up as a name (the literal test rejects dots).
  TwltTCPSocket v6;
  v6.SetIsv6(true);
  ExpectRaisesPrefix<EwltSocketError>([&] { v6.Connect("127.0.0.1", server.Port()); },
                                      "Socket error in HostNameToAddr6: ");
}

TEST(WltSocket, BindLearnsThePortAndUpdatePeerNameNeedsNoNetwork) {
  TwltTCPSocket socket;
  // Port 0 lets the system choose a port. The test expects bind to have read the choice back,
  // since src_port is above 0 with no further call.
  socket.bind("127.0.0.1", 0);
  EXPECT_GT(socket.src_port(), 0);
  EXPECT_EQ(socket.src_addr(), "127.0.0.1");
  EXPECT_FALSE(socket.Isv6());
  TwltTCPSocket v6;
  v6.bind("::1", 0);
  EXPECT_TRUE(v6.Isv6());
  EXPECT_GT(v6.src_port(), 0);
  TwltTCPSocket named;
  // The socket was never connected, so the address and port are simply stored. The second call
  // replaces both and may switch family.
  named.UpdatePeerName("10.0.0.1", 80);
  EXPECT_EQ(named.PeerIP(), "10.0.0.1");
  EXPECT_EQ(named.PeerPort(), 80);
  named.UpdatePeerName("fe80::2", 443);
  EXPECT_EQ(named.PeerIP(), "fe80::2");
  EXPECT_EQ(named.PeerPort(), 443);
}

TEST(WltSocket, ListenerAcceptsAndReportsWouldBlock) {
  for (const char* host : {"127.0.0.1", "::1"}) {
    SCOPED_TRACE(host);
    TwltTCPListener listener;
    listener.bind(host, 0);
    listener.listen(4);
    // With no client waiting, a blocking accept would hang the test here. Async mode turns that
    // into error 10035 at once.
    listener.SetAsync(true);
    try {
      listener.acceptsocket(nullptr, nullptr);
      ADD_FAILURE() << "nothing raised";
    } catch (const EwltSocketError& e) {
      EXPECT_EQ(e.Message(), "Socket error in acceptsocket: 10035");
    }
    listener.SetAsync(false);
    // The client connects before accept is called, on the same thread. This works because the
    // listening queue completes the connection by itself, and the blocking accept below then finds
    // it ready.
    TScopedFd client = testnet::ConnectLoopback(
        listener.src_port(), std::string(host) == "::1" ? TFamily::IPv6 : TFamily::IPv4);
    TComponent owner;
    TwltTCPSocket* accepted = listener.acceptsocket(&owner, nullptr);
    EXPECT_EQ(accepted->Owner(), &owner);
    EXPECT_TRUE(accepted->Connected());
    EXPECT_EQ(accepted->Isv6(), listener.Isv6());
    EXPECT_EQ(accepted->PeerIP(), host);
    testnet::SendAll(client.Get(), "ping");
    EXPECT_EQ(RecvText(*accepted, 16), "ping");
    ExpectRaises<EwltException>([&] { accepted->AcceptTransport(nullptr); },
                                "TwltTCPSocket.AcceptTransport is not implemented");
  }
}

TEST(WltSocket, LengthPreconditionsNameTheUnit) {
  // This socket has no handle, yet the calls below fail on their arguments, so the checks run
  // before any system call. Receiving on a stream allows a length of 0, while the other three
  // length checks need at least 1.
  TwltTCPSocket socket;
  char byte = 0;
  ExpectRaisesPrefix<EAssertionFailed>([&] { socket.recvsocket(&byte, -1, 0); },
                                       "recvsocket: len >= 0 (lib/wlt/wltSocks");
  ExpectRaisesPrefix<EAssertionFailed>([&] { socket.sendsocket(&byte, 0, 0); },
                                       "sendsocket: len >= 1 (lib/wlt/wltSocks");
  ExpectRaisesPrefix<EAssertionFailed>([&] { socket.sendto(&byte, 0, 0, "127.0.0.1", 9); },
                                       "sendto: len >= 1 (lib/wlt/wltSocks");
  std::string ip;
  int port = 0;
  ExpectRaisesPrefix<EAssertionFailed>([&] { socket.recvfrom(&byte, 0, 0, ip, port); },
                                       "recvfrom: len >= 1 (lib/wlt/wltSocks");
  ExpectRaisesPrefix<EAssertionFailed>([&] { socket.data_pump(nullptr, 16); },
                                       "data_pump: peer assigned (lib/wlt/wltSocks");
}

TEST(WltSocket, DatagramsOnTheLoopback) {
  TwltUDPSocket receiver;
  receiver.bind("127.0.0.1", 0);
  // The sender is never bound. The system gives it a port on the first send, which is why the test
  // can only ask that fromPort is above 0.
  TwltUDPSocket sender;
  EXPECT_EQ(sender.sendto("datagram", 8, 0, "127.0.0.1", receiver.src_port()), 8);
  ASSERT_TRUE(receiver.Readable(static_cast<int>(TestTimeouts::Short().count())));
  char buffer[64];
  std::string from;
  int fromPort = 0;
  int n = receiver.recvfrom(buffer, sizeof buffer, 0, from, fromPort);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "datagram");
  EXPECT_EQ(from, "127.0.0.1");
  EXPECT_GT(fromPort, 0);
  // The single datagram has been read, so the next receive finds nothing. recvfrom raises 10035 in
  // that case, where Recv on a stream returns -1.
  receiver.SetAsync(true);
  ExpectRaises<EwltSocketError>([&] { receiver.recvfrom(buffer, sizeof buffer, 0, from, fromPort); },
                                "Socket error in recvfrom: 10035");
}

// Two connected socket pairs: the relay copies client <-> upstream until both ends are done.
TEST(WltSocket, RelayCopiesBothWays) {
  TScriptedPeer upstream({peer::ExpectBytes(7), peer::Send("answer"), peer::Close()});
  testnet::TLoopbackListener front;
  TScopedFd client = testnet::ConnectLoopback(front.Port());
  TwltTCPSocket inner;
  TScopedFd accepted = front.Accept(TestTimeouts::Short());
  // Release gives up the descriptor, so that inner alone closes it; with get-style access both
  // objects would close the same number.
  inner.SetHandle(accepted.Release());
  // inner was handed a ready connection and never ran Connect, so it has to be told that it is
  // connected.
  inner.MarkConnected();
  TwltTCPSocket outer;
  outer.Connect(upstream.Host(), upstream.Port());
  testnet::SendAll(client.Get(), "request");
  // data_pump does not return until the relay is over, so it needs its own thread while this one
  // plays the client.
  std::thread relay([&] { inner.data_pump(&outer, 4096); });
  EXPECT_EQ(testnet::RecvExactly(client.Get(), 6, TestTimeouts::Short()), "answer");
  // Closing the client ends the second side. The upstream peer has already closed by its script,
  // and the join below relies on both being done.
  client.Reset();
  relay.join();
  EXPECT_EQ(upstream.Received(), "request");
}

TEST(WltSocket, RelayWaitDoublesWhenIdleAndDropsAfterTraffic) {
  // `a` has five bytes waiting; the injected wait decides when the relay sees them, and a buffer
  // of one byte makes each report one round of traffic.
  TScriptedPeer server({peer::Send("abcde"), peer::Silent()});
  TwltTCPSocket a;
  a.Connect(server.Host(), server.Port());
  TScriptedPeer server2({peer::ExpectBytes(5), peer::Silent()});
  TwltTCPSocket b;
  b.Connect(server2.Host(), server2.Port());
  // The bytes must really be there before the relay starts, because the injected wait will claim
  // that they are, whatever the socket's true state.
  ASSERT_TRUE(a.Readable(static_cast<int>(TestTimeouts::Short().count())));
  std::vector<int> waits;
  // Stands in for the system's wait and records each time-out it is given. Entry 0 belongs to the
  // socket the pump was called on and entry 1 to its peer.
  a.data_pump(&b, 1, [&](pollfd* fds, nfds_t, int timeoutMs) {
    waits.push_back(timeoutMs);
    std::size_t call = waits.size();
    fds[0].revents = fds[1].revents = 0;
    // Calls 1 to 6 report an idle wait, calls 7 to 11 report data, and each of those five moves
    // one byte of "abcde".
    if (call >= 7 && call <= 11) {
      fds[0].revents = POLLIN;
      return 1;
    }
    return call == 12 ? -1 : 0;  // a failing wait ends the relay
  });
  // Each idle wait doubles the next one up to 30000, so 16000 leads to 30000 and not 32000. Each
  // round of traffic divides by four in whole numbers: 30000, 7500, 1875, 468, 117. The next would
  // be 29, which is raised to the floor of 100.
  std::vector<int> expected = {1000, 2000, 4000, 8000, 16000, 30000,
                               30000, 7500, 1875, 468,  117,   100};
  EXPECT_EQ(waits, expected);
  // The peer collects its bytes on its own schedule, so the result is polled for rather than read
  // once.
  EXPECT_TRUE(WaitUntil([&] { return server2.Received() == "abcde"; }));
}

}  // namespace
}  // namespace halyard
