// The scripted UDP responder of the discovery tests.
#include "support/net/UdpResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "core/RetryOnEintr.h"

namespace halyard::testnet {

namespace {
// How often the serving loop looks at the stop flag.
constexpr int kUdpResponderSliceMs = 50;
}  // namespace

TUdpResponder::TUdpResponder(std::vector<std::string> answers, std::chrono::milliseconds idleLimit)
    : FAnswers(std::move(answers)),
      FIdleLimit(idleLimit),
      FSocket(::socket(AF_INET, SOCK_DGRAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  // The zeroed address asks for port 0, so the system picks a free one; getsockname reads back
  // which one it was.
  FPort = ntohs(address.sin_port);
  // Started last, because Serve uses the bound socket and the other members from its first moment.
  FThread = std::thread([this] { Serve(); });
}

TUdpResponder::~TUdpResponder() {
  // Serve looks at the flag between polls, so the join waits about one 50 ms slice when no request
  // is being answered.
  FStopping = true;
  if (FThread.joinable()) FThread.join();
}

std::vector<std::string> TUdpResponder::Received() {
  if (FThread.joinable()) FThread.join();
  return ReceivedSoFar();
}

std::vector<std::string> TUdpResponder::ReceivedSoFar() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FReceived;
}

void TUdpResponder::Serve() {
  auto idleSince = std::chrono::steady_clock::now();
  while (!FStopping && std::chrono::steady_clock::now() - idleSince < FIdleLimit) {
    pollfd wait{FSocket.Get(), POLLIN, 0};
    // A time-out gives 0 and goes back to the loop's condition, where the stop flag and the idle
    // limit are checked.
    if (RetryOnEintr([&] { return ::poll(&wait, 1, kUdpResponderSliceMs); }) != 1) continue;
    char buffer[1024];
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const ssize_t n = RetryOnEintr([&] {
      return ::recvfrom(FSocket.Get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer),
                        &length);
    });
    if (n < 0) return;
    {
      // Kept before the answers go out, so a client holding an answer already finds its request in
      // ReceivedSoFar. A datagram over 1024 bytes is kept cut to its first 1024; an empty one
      // counts too.
      std::lock_guard<std::mutex> guard(FLock);
      FReceived.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    for (const std::string& answer : FAnswers)
      ::sendto(FSocket.Get(), answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&peer),
               length);
    idleSince = std::chrono::steady_clock::now();
  }
}

}  // namespace halyard::testnet
