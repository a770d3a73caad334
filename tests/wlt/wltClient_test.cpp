/*
 * Runs the TCP session against scripted peers on real sockets and the UDP session against a
 * recording sender or the loopback. The TCP tests follow a connection through connect, timeout,
 * hand-over and abort, and wait for the peer's script to finish where the far end's view matters.
 * Settings such as host, port and timeout are made before Connect, which applies them to the new
 * socket.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/TestHelpers.h"
#include "support/net/ScriptedPeer.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltClient.h"

namespace halyard {
namespace {

namespace peer = testnet;
using namespace std::chrono_literals;

// Asks the kernel, not the session, so a timeout that was stored but never applied is noticed.
// Seconds and microseconds are joined into milliseconds: 60 s and 0 µs give 60000, and 0 means to
// wait without limit.
int ReceiveTimeoutMs(int fd) {
  timeval value{};
  socklen_t length = sizeof value;
  getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, &length);
  return static_cast<int>(value.tv_sec * 1000 + value.tv_usec / 1000);
}

TEST(WltTCPClientSession, ConnectAndDisconnectFireTheirEventsOnce) {
  peer::TScriptedPeer server({peer::ExpectClose()});
  TwltTCPClientSession session;
  session.SetHost(server.Host());
  session.SetPort(server.Port());
  int connected = 0;
  int disconnecting = 0;
  session.OnConnected = [&](TComponent& sender) {
    EXPECT_EQ(&sender, &session);
    ++connected;
  };
  session.OnDisconnecting = [&](TComponent&) { ++disconnecting; };
  // Disconnecting a session that was never connected must not fire the event.
  session.Disconnect();
  EXPECT_EQ(disconnecting, 0);
  session.Connect();
  // A second Connect on an open session does nothing, so the counter stays at 1.
  session.Connect();
  EXPECT_EQ(connected, 1);
  EXPECT_TRUE(session.Connected());
  EXPECT_EQ(session.Sess()->Transport().keepalive_timeout(), 30);
  session.Disconnect();
  EXPECT_EQ(disconnecting, 1);
  EXPECT_FALSE(session.Connected());
  // The script ends only when the peer sees the close, which proves that Disconnect reached the
  // socket.
  EXPECT_TRUE(server.WaitFinished(TestTimeouts::Short()));
  EXPECT_EQ(session.DebugMessage(), "TwltTCPClientSession");
}

TEST(WltTCPClientSession, TimeoutAppliesToBothDirectionsAtConnect) {
  struct Case {
    int Timeout;
    int Expected;
  } cases[] = {{0, 0}, {60000, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Timeout);
    peer::TScriptedPeer server({peer::Silent()});
    TwltTCPClientSession session;
    session.SetHost(server.Host());
    session.SetPort(server.Port());
    session.SetTimeout(c.Timeout);
    session.Connect();
    EXPECT_EQ(ReceiveTimeoutMs(session.Sess()->handle()), c.Expected);
    EXPECT_EQ(session.Sess()->recv_timeout(), c.Expected);
    EXPECT_EQ(session.Sess()->send_timeout(), c.Expected);
  }
}

// Detach gives the connection and its ownership to the caller. The session is destroyed at the end
// of the inner block, and the connection has to survive that.
TEST(WltTCPClientSession, DetachHandsOverAnOpenConnection) {
  peer::TScriptedPeer server({peer::ExpectLine(), peer::Close()});
  TwltTextConnection* detached = nullptr;
  {
    TwltTCPClientSession session;
    session.SetHost(server.Host());
    session.SetPort(server.Port());
    session.Connect();
    detached = session.Detach();
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(session.Sess(), nullptr);
  }
  // From here on this pointer frees the connection; Detach returned it raw.
  std::unique_ptr<TwltTextConnection> owned(detached);
  EXPECT_TRUE(owned->Connected());
  owned->writeln("still open");
  // Sends what writeln may still hold in its buffer; the peer waits for a whole line.
  owned->flush();
  EXPECT_TRUE(server.WaitFinished(TestTimeouts::Short()));
  EXPECT_EQ(server.Received(), "still open\r\n");
}

// Breaking off a session that another thread is reading: the reader fails at once and closes its
// descriptor itself, exactly once.
TEST(WltTCPClientSession, AbortSessionBreaksABlockedReadln) {
  peer::TScriptedPeer server({peer::Silent()});
  TwltTCPClientSession session;
  session.SetHost(server.Host());
  session.SetPort(server.Port());
  session.Connect();
  // Saved now because the session's handle is -1 after the abort, and the descriptor check below
  // needs the old number.
  int fd = session.Sess()->handle();
  std::atomic<bool> started{false};
  std::atomic<bool> failed{false};
  std::atomic<int> errNo{0};
  std::thread owner([&] {
    started = true;
    try {
      std::string line;
      session.Sess()->readln(line);
    } catch (const EwltSocketError& e) {
      errNo = e.ErrNo();
      failed = true;
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
  // The flag is set just before readln, so this pause gives the thread time to block in it.
  std::this_thread::sleep_for(50ms);
  auto aborted = std::chrono::steady_clock::now();
  session.AbortSession();
  EXPECT_TRUE(WaitUntil([&] { return failed.load(); }, 100ms * TestTimeouts::Scale()));
  owner.join();
  EXPECT_LT(std::chrono::steady_clock::now() - aborted, 1000ms * TestTimeouts::Scale());
  EXPECT_EQ(errNo.load(), 10053);
  EXPECT_EQ(session.Sess()->handle(), -1);
  EXPECT_FALSE(session.Connected());
  // The owner closed the descriptor; nothing closes it a second time.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  // Disconnect after an abort finds nothing left to close and must not raise.
  EXPECT_NO_THROW(session.Disconnect());
}

// Sends through a recording sender: nothing leaves the machine.
class TRecordingSender : public IwltDatagramSender {
 public:
  // Returning the full length tells the session that the whole datagram went out.
  int SendDatagram(const void* buf, int len, const std::string& host, int port) override {
    Sent.push_back({host, port, std::string(static_cast<const char*>(buf), static_cast<std::size_t>(len))});
    return len;
  }
  struct TDatagram {
    std::string Host;
    int Port;
    std::string Bytes;
  };
  std::vector<TDatagram> Sent;
};

// IPv4 uses the limited broadcast address. IPv6 has no broadcast, so the message goes to ff02::1,
// the multicast group of all nodes on the link.
TEST(WltUDPClientSession, BroadcastsGoToTheirAddresses) {
  TRecordingSender recorder;
  TwltUDPClientSession v4;
  v4.SetDatagramSender(&recorder);
  v4.Broadcast("who is there \xC3\xA9", 5150, false);
  EXPECT_TRUE(v4.BroadcastEnabled());
  TwltUDPClientSession v6;
  v6.SetDatagramSender(&recorder);
  v6.Broadcast("hello", 5151, true);
  EXPECT_TRUE(v6.Sock().Isv6());
  ASSERT_EQ(recorder.Sent.size(), 2u);
  EXPECT_EQ(recorder.Sent[0].Host, "255.255.255.255");
  EXPECT_EQ(recorder.Sent[0].Port, 5150);
  EXPECT_EQ(recorder.Sent[0].Bytes, "who is there \xC3\xA9");
  EXPECT_EQ(recorder.Sent[1].Host, "ff02::1");
  EXPECT_EQ(recorder.Sent[1].Port, 5151);
}

TEST(WltUDPClientSession, ReceivesOnTheLoopback) {
  TwltUDPClientSession receiver;
  // Port 0 lets the system pick a free port, which src_port then reports to the sender.
  receiver.Sock().bind("127.0.0.1", 0);
  receiver.SetBufferSize(16384);
  TwltUDPClientSession sender;
  sender.SetHost("127.0.0.1");
  sender.SetPort(receiver.Sock().src_port());
  std::string from;
  int fromPort = -1;
  // Nothing has been sent yet, so a wait of 0 ms returns at once with empty text. The sender's
  // port goes from -1 to 0, which shows that the outputs are reset and not left over.
  EXPECT_EQ(receiver.ReceiveString(from, fromPort, 0), "");
  EXPECT_EQ(from, "");
  EXPECT_EQ(fromPort, 0);
  sender.Send("ping \xE2\x82\xAC");
  EXPECT_EQ(receiver.ReceiveString(from, fromPort, 2000), "ping \xE2\x82\xAC");
  EXPECT_EQ(from, "127.0.0.1");
  EXPECT_GT(fromPort, 0);
}

}  // namespace
}  // namespace halyard
