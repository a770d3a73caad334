#include "connection/ebDiscoveryClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "config/NetworkSecretsConfigGen.h"
#include "core/DateUtils.h"
#include "core/Encoding.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "snmp/ebInetMib1.h"
#include "util/UtilExceptions.h"
#include "util/ebMD5.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltClient.h"

namespace halyard {

namespace {

constexpr const char* kSendFailed =
    "TebDiscoveryClient.FindServers - Unable to send UDP broadcast on interface";
constexpr const char* kReceiveFailed =
    "TebDiscoveryClient.FindServers - Unable to receive UDP request on interface";
constexpr const char* kAnyAddress = "0.0.0.0";

void LogFailure(const char* message, const std::string& where, const Exception& e) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, message, where + ":" + e.Message());
}

std::string UpperMD5(const std::string& text) { return UpperCase(MD5HexOfString(text)); }

// One datagram of at most kDiscoveryBufferSize bytes, waiting at most `ms`; "" when none came.
// Read here rather than through the session, which takes an empty datagram for a closed
// connection and would close the socket on the rest of the answers.
std::string ReceiveAnswer(TwltUDPClientSession& udp, int ms, std::string& senderIP,
                          int& senderPort) {
  senderIP.clear();
  senderPort = 0;
  const int handle = udp.Sock().handle();
  if (handle < 0) {  // nothing was sent: nothing can come back
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return {};
  }
  pollfd wait{handle, POLLIN, 0};
  const int ready = ::poll(&wait, 1, ms);
  if (ready < 0 && errno != EINTR) throw EwltException(std::strerror(errno));
  if (ready <= 0) return {};
  std::string bytes(static_cast<std::size_t>(kDiscoveryBufferSize), '\0');
  sockaddr_storage from{};
  socklen_t length = sizeof from;
  const ssize_t n = ::recvfrom(handle, bytes.data(), bytes.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return {};
    throw EwltException(std::strerror(errno));
  }
  char text[INET6_ADDRSTRLEN] = {};
  if (from.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&from);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    senderPort = ntohs(v4->sin_port);
  } else if (from.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&from);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    senderPort = ntohs(v6->sin6_port);
  }
  senderIP = text;
  bytes.resize(static_cast<std::size_t>(n));
  return DecodeText(bytes, teUTF8);
}

}  // namespace

TServerDiscovery::TServerDiscovery(std::string serverIP, int serverPort, std::string payload)
    : FServerIP(std::move(serverIP)), FServerPort(serverPort), FPayload(std::move(payload)) {}

std::vector<std::string> DefaultDiscoveryTargets() {
  std::vector<std::string> targets{TwltUDPClientSession::kBroadcastAddress};
  TIpAddrTable table;
  for (int i = 0; i < table.Count(); ++i) {
    table.SetIndex(i);
    const std::uint32_t address = inet_addr(table.IpAddrEntry().ipAdEntAddr.c_str());
    const std::uint32_t mask = inet_addr(table.IpAddrEntry().ipAdEntNetMask.c_str());
    in_addr broadcast{};
    broadcast.s_addr = (address & mask) | ~mask;
    targets.emplace_back(inet_ntoa(broadcast));
  }
  return targets;
}

TDiscoveryAnswer ReadDiscoveryAnswer(const std::string& answer, const std::string& senderIP,
                                     int senderPort) {
  TDiscoveryAnswer result;
  const std::size_t space = answer.find(' ');
  const std::string token = answer.substr(0, space);
  if (space != std::string::npos) result.Payload = answer.substr(space + 1);
  const std::size_t colon = token.find(':');
  result.Address = token.substr(0, colon);
  int port = 0;
  if (colon == std::string::npos || !TryStrToInt(std::string_view(token).substr(colon + 1), port))
    port = 0;
  result.Port = port;
  if (result.Address == kAnyAddress) result.Address = senderIP;
  if (result.Port == 0) result.Port = senderPort;
  return result;
}

TebDiscoveryClient::TebDiscoveryClient(int discoveryPort, std::string discoveryKey)
    : FDiscoveryPort(discoveryPort), FDiscoveryKey(std::move(discoveryKey)) {}

std::string TebDiscoveryClient::BuildKey() {
  const std::string challenge = UpperMD5(FloatToStr(Now()));
  return UpperCase(challenge + " " + UpperMD5(challenge + FDiscoveryKey));
}

void TebDiscoveryClient::FindServers(TServerDiscoveryList& servers) {
  if (FDiscoveryKey.empty()) throw EHL7Exception(kDiscoveryKeyNotConfigured);
  TwltUDPClientSession udp;
  udp.SetBufferSize(kDiscoveryBufferSize);
  udp.Sock().SetBroadcast(true);
  const std::string request = BuildKey();
  const std::vector<std::string> targets = FTargets ? FTargets() : DefaultDiscoveryTargets();
  for (const std::string& target : targets) {
    try {
      udp.Send(target, FDiscoveryPort, request);
    } catch (const Exception& e) {
      LogFailure(kSendFailed, target, e);
    }
  }

  std::vector<std::string> seen;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kDiscoveryWindowMs);
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    std::string senderIP;
    int senderPort = 0;
    std::string answer;
    try {
      answer = ReceiveAnswer(udp, static_cast<int>(left.count()), senderIP, senderPort);
    } catch (const Exception& e) {
      LogFailure(kReceiveFailed, senderIP, e);
      continue;
    }
    if (answer.empty()) continue;
    TDiscoveryAnswer found = ReadDiscoveryAnswer(answer, senderIP, senderPort);
    const std::string key = found.Address + ":" + std::to_string(found.Port);
    bool known = false;
    for (const std::string& each : seen) known = known || SameText(each, key);
    if (known) continue;
    seen.push_back(key);
    servers.push_back(TRef<IServerDiscovery>(
        MakeRef<TServerDiscovery>(found.Address, found.Port, found.Payload).get()));
  }
}

std::string ConfiguredDiscoveryKey() {
  return MakeRef<TNetworkSecretsConfigGen>(Framework())->GetDiscoveryKey();
}

}  // namespace halyard
