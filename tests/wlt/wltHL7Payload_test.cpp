// The MLLP payload checks that run eight bytes at a time, the listener's Windows-1252 conversion
// that ASCII payloads skip, and the listener's waits in slices on a real socket: a frame that
// pauses longer than a slice still arrives whole, and a quiet connection gives its buffers back
// once and still answers the next frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "wlt/AckingListener.h"
#include "wlt/MemoryTransport.h"
#include "wlt/WltExceptions.h"
#include "wlt/WltLogRecorder.h"
#include "wlt/wltIdHL7.h"
#include "wlt/wltServer.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;

std::string PayloadFrame(const std::string& payload) {
  return "\x0B" + payload + "\x1C\x0D";
}

std::string InvalidCharText(std::size_t position, unsigned char byte) {
  char text[80];
  std::snprintf(text, sizeof text, "invalid char in payload at position %zu (0x%02X).", position,
                byte);
  return text;
}

TEST(WltHL7Payload, EveryByteIsCheckedWhereverItSitsInAWord) {
  const unsigned char refused[] = {0x00, 0x08, 0x0A, 0x0B, 0x0C, 0x0E, 0x1C, 0x1F};
  const unsigned char allowed[] = {0x09, 0x0D, 0x20, 0x7E, 0x7F, 0x80, 0xC3, 0xFF};
  for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 2000u}) {
    for (std::size_t position : {std::size_t{0}, std::size_t{7}, std::size_t{8},
                                 std::size_t{9}, length - 1}) {
      if (position >= length) continue;
      for (unsigned char byte : refused) {
        SCOPED_TRACE(testing::Message() << length << " bytes, 0x" << std::hex << int(byte)
                                        << std::dec << " at " << position);
        std::string payload(length, 'a');
        payload[position] = static_cast<char>(byte);
        // A later bad byte never hides the first.
        if (position + 1 < length) payload.back() = '\n';
        TMemoryTransport memory;
        TwltTextConnection connection;
        connection.SetTransport(&memory);
        ExpectRaises<EHL7BadPayload>([&] { MLLPWriteFrame(connection, payload); },
                                     InvalidCharText(position + 1, byte));
        EXPECT_EQ(memory.Output(), "");
      }
      for (unsigned char byte : allowed) {
        SCOPED_TRACE(testing::Message() << length << " bytes, allowed 0x" << std::hex
                                        << int(byte) << std::dec << " at " << position);
        std::string payload(length, 'b');
        payload[position] = static_cast<char>(byte);
        TMemoryTransport memory;
        TwltTextConnection connection;
        connection.SetTransport(&memory);
        MLLPWriteFrame(connection, payload);
        EXPECT_EQ(memory.Output(), PayloadFrame(payload));
      }
    }
  }
}

// Payloads in Windows-1252 reach the handler as UTF-8 and replies go back in Windows-1252,
// wherever the first byte above 0x7F sits; ASCII payloads cross unchanged.
TEST(WltHL7Payload, ListenerConvertsPayloadsWithBytesAboveAscii) {
  struct Case {
    const char* Name;
    std::string Wire;  // what the peer sends, echoed back by the handler
    std::string Text;  // what the handler sees
  } cases[] = {
      {"ASCII, 2000 bytes", std::string(1999, 'm') + "\r", std::string(1999, 'm') + "\r"},
      {"first byte", "\xE9" "abcdefghijklmnop", "\xC3\xA9" "abcdefghijklmnop"},
      {"end of the first word", "abcdefg\x80" "hijklmnop", "abcdefg\xE2\x82\xAC" "hijklmnop"},
      {"start of the second word", "abcdefgh\xFFijklmnop", "abcdefgh\xC3\xBFijklmnop"},
      {"last byte of the tail", "abcdefghijklmnop\xC9", "abcdefghijklmnop\xC3\x89"},
      {"short", "\xE9", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TidHL7 listener;
    std::vector<std::string> seen;
    listener.OnReceiveMessage = [&](TwltHL7_MLLP&, TwltConnection&, const std::string& msg,
                                    bool& handled, std::string& reply) {
      seen.push_back(msg);
      handled = true;
      reply = msg;
    };
    TMemoryTransport memory;
    TwltTextConnection connection;
    connection.SetTransport(&memory);
    memory.Feed(PayloadFrame(c.Wire));
    ExpectRaises<EwltSocketEOF>([&] { listener.ServeConnection(connection); },
                                "Unable to read byte from socket");
    EXPECT_EQ(seen, std::vector<std::string>{c.Text});
    EXPECT_EQ(memory.Output(), PayloadFrame(c.Wire));
  }
}

bool Answered(int fd, const std::string& payload) {
  return TAckingListener::Answered(fd, payload, TestTimeouts::Short());
}

// A listener without a reply limit waits on the socket in slices: a slice that passes inside a
// frame is waited out, one that passes before a frame frees the buffers once.
TEST(WltHL7Payload, ListenerWaitsOutQuietSlicesOnARealSocket) {
  constexpr auto kSlice = 40ms;
  TScopedWltLog log;
  TAckingListener acking;
  acking.Listener.SetIdleSlice(static_cast<int>(kSlice.count()));
  TScopedFd peer = testnet::ConnectLoopback(acking.Port());

  // A frame paused for several slices between its halves: the pause is what is tested.
  ASSERT_TRUE(testnet::SendAll(peer.Get(), "\x0BMSH|first"));
  std::this_thread::sleep_for(3 * kSlice);
  ASSERT_TRUE(testnet::SendAll(peer.Get(), " half\x1C\x0D"));
  EXPECT_TRUE(Answered(peer.Get(), "MSH|first half"));
  EXPECT_EQ(log->Count("has become idle"), 0);

  // Quiet for a slice: the buffers go once, and the next frames are answered.
  EXPECT_TRUE(WaitUntil([&] { return log->Count("has become idle") == 1; }));
  ASSERT_TRUE(testnet::SendAll(peer.Get(), PayloadFrame("MSH|second")));
  EXPECT_TRUE(Answered(peer.Get(), "MSH|second"));
  ASSERT_TRUE(testnet::SendAll(peer.Get(), PayloadFrame("MSH|third")));
  EXPECT_TRUE(Answered(peer.Get(), "MSH|third"));
  EXPECT_EQ(log->Count("has become idle"), 1);
  peer.Reset();
  acking.Listener.Stop();
}

// A connection on which no frame starts within the idle limit is closed, and so is one whose
// frame does not end within the frame limit of its start byte, however often its bytes come; a
// sender whose frames keep coming is served past both limits.
TEST(WltHL7Payload, ListenerClosesIdleAndTricklingConnectionsAtTheirLimits) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kLimit = 300ms;
  constexpr auto kStep = 40ms;
  // Waits for the listener to close `fd`, sending `trickle` (when not empty) at every step.
  auto awaitClose = [&](int fd, const std::string& trickle) {
    const Clock::time_point bound = Clock::now() + kLimit + TestTimeouts::Short();
    bool closed = false;
    while (!closed && Clock::now() < bound) {
      if (!trickle.empty() && !testnet::SendAll(fd, trickle)) return true;
      testnet::RecvSome(fd, kStep, 1, &closed);
    }
    return closed;
  };
  struct Case {
    const char* Name;
    // Acts on the connection; gives the instant from which a limit runs.
    std::function<Clock::time_point(int fd)> Act;
    std::string Trickle;
  } cases[] = {
      {"sends nothing", [](int) { return Clock::now(); }, ""},
      {"trickles a frame a byte at a time",
       [](int fd) {
         testnet::SendAll(fd, "\x0B");
         return Clock::now();
       },
       "x"},
      {"goes quiet after frames that kept coming for twice the limits",
       [&](int fd) {
         for (auto until = Clock::now() + 2 * kLimit; Clock::now() < until;) {
           bool closed = false;
           EXPECT_TRUE(testnet::SendAll(fd, PayloadFrame("MSH|busy")));
           EXPECT_TRUE(Answered(fd, "MSH|busy"));
           testnet::RecvSome(fd, kStep, 1, &closed);
           EXPECT_FALSE(closed);
         }
         return Clock::now();
       },
       ""},
  };
  TAckingListener acking;
  acking.Listener.SetIdleTimeout(static_cast<int>(kLimit.count()));
  acking.Listener.SetFrameTimeout(static_cast<int>(kLimit.count()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedFd peer = testnet::ConnectLoopback(acking.Port());
    const Clock::time_point limitFrom = c.Act(peer.Get());
    ASSERT_TRUE(awaitClose(peer.Get(), c.Trickle));
    EXPECT_GE(Clock::now() - limitFrom, kLimit - kStep);
    EXPECT_TRUE(WaitUntil([&] { return acking.Listener.Server().SessionCount() == 0; }));
  }
  acking.Listener.Stop();
}

// The limits of a new listener, and "no limit" only when set.
TEST(WltHL7Payload, ListenerLimitsDefaultToFiveMinutesIdleAndOneMinutePerFrame) {
  TidHL7 listener;
  EXPECT_EQ(listener.IdleTimeout(), 300000);
  EXPECT_EQ(listener.FrameTimeout(), 60000);
  EXPECT_EQ(listener.PeerSessionLimit(), TwltServerList::kMaxSessions / 4);
  listener.SetIdleTimeout(0);
  listener.SetFrameTimeout(0);
  EXPECT_EQ(listener.IdleTimeout(), 0);
  EXPECT_EQ(listener.FrameTimeout(), 0);
}

}  // namespace
}  // namespace halyard
