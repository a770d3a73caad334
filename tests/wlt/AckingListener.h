// An MLLP listener on the loopback that answers every frame with "ACK " and its payload, and the
// raw-socket side of talking to it.
#pragma once

#include <chrono>
#include <string>

#include "support/net/Loopback.h"
#include "wlt/wltIdHL7.h"
#include "wlt/wltServer.h"

namespace halyard {

struct TAckingListener {
  // `addresses` as the listener's Address: blank-separated.
  explicit TAckingListener(const std::string& addresses = "127.0.0.1") {
    Listener.SetAddress(addresses);
    Listener.OnReceiveMessage = [](TwltHL7_MLLP&, TwltConnection&, const std::string& msg,
                                   bool& handled, std::string& reply) {
      handled = true;
      reply = "ACK " + msg;
    };
  }
  // Starts the listener on first use, so that its settings can be changed before.
  int Port() {
    if (!Listener.Going()) Listener.Start();
    return Listener.Server().ServerPort();
  }
  static std::string Frame(const std::string& payload) { return "\x0B" + payload + "\x1C\x0D"; }
  // Whether the answer to `payload` comes on `fd` within `timeout`.
  static bool Answered(int fd, const std::string& payload, std::chrono::milliseconds timeout) {
    const std::string expected = Frame("ACK " + payload);
    return testnet::RecvExactly(fd, expected.size(), timeout) == expected;
  }
  // Sends `payload` as a frame on `fd` and answers whether its answer came within `timeout`.
  static bool RoundTrip(int fd, const std::string& payload, std::chrono::milliseconds timeout) {
    return testnet::SendAll(fd, Frame(payload)) && Answered(fd, payload, timeout);
  }

  TidHL7 Listener;
};

}  // namespace halyard
