#include "tcp/DnsResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "tcp/TcpExceptions.h"
#include "wlt/wltSockAddr.h"
#include "core/Exception.h"

namespace halyard {

namespace {

constexpr const char* kHostFieldEmpty = "Host field is empty";
constexpr const char* kCannotResolve = "Cannot resolve \"%s:%d\"";
constexpr const char* kInvalidDomain = "Invalid domain name: %s";
constexpr const char* kSocketFailed = "Call to socket() failed, err: %d";
constexpr const char* kSendFailed = "Call to sendto() failed, err: %d";
constexpr const char* kRecvTimedOut = "Call to recvfrom() timed out, err: %d";
constexpr const char* kRecvFailed = "Call to recvfrom() failed, err: %d";
constexpr const char* kNoRandom = "No random source for the query ID, err: %d";
constexpr const char* kNameserverService = "nameserver";
constexpr const char* kNameserverKeyword = "nameserver";
constexpr std::uint16_t kClassIN = 1;
constexpr std::uint16_t kLowestId = 255;
constexpr std::uint16_t kHighestId = 61694;
constexpr int kPreferenceDigits = 6;

using TClock = std::chrono::steady_clock;

int ServicePort() {
  servent entry{};
  servent* found = nullptr;
  char buffer[1024];
  if (getservbyname_r(kNameserverService, "udp", &entry, buffer, sizeof buffer, &found) == 0 &&
      found != nullptr)
    return ntohs(static_cast<std::uint16_t>(found->s_port));
  return kDnsPort;
}

// The server's socket address: an address literal, else the first IPv4 address of the name.
bool ServerAddress(const std::string& host, int port, TSockaddr& address) {
  if (inet_pton(AF_INET, host.c_str(), &address.V4.sin_addr) == 1) {
    address.V4.sin_family = AF_INET;
    address.V4.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
  }
  if (inet_pton(AF_INET6, host.c_str(), &address.V6.sin6_addr) == 1) {
    address.V6.sin6_family = AF_INET6;
    address.V6.sin6_port = htons(static_cast<std::uint16_t>(port));
    return true;
  }
  if (host.find('\0') != std::string::npos) return false;
  try {
    address.V4.sin_family = AF_INET;
    address.V4.sin_addr.s_addr = HostNameToAddr(host);
    address.V4.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// An entry "address:port" or "[address]:port" split; a missing or bad port gives 53.
void SplitServerEntry(const std::string& entry, std::string& host, int& port) {
  std::string rest;
  if (!entry.empty() && entry[0] == '[') {
    const std::size_t close = entry.find(']');
    host = entry.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    rest = close == std::string::npos ? std::string() : entry.substr(close + 1);
  } else {
    const std::size_t colon = entry.find(':');
    host = entry.substr(0, colon);
    rest = colon == std::string::npos ? std::string() : entry.substr(colon);
  }
  host = Trim(host);
  port = kDnsPort;
  if (!rest.empty() && rest[0] == ':') port = StrToIntDef(Trim(rest.substr(1)), kDnsPort);
}

bool IsBareIPv6(const std::string& address) {
  return std::count(address.begin(), address.end(), ':') > 1 && address[0] != '[';
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDnsQuery
// ---------------------------------------------------------------------------------------------

std::uint16_t NewDnsQueryId() {
  std::uint32_t random = 0;
  std::size_t filled = 0;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&random);
  while (filled < sizeof random) {
    const ssize_t got = getrandom(bytes + filled, sizeof random - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw DnsLookupException(kNoRandom, {errno});
    }
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<std::uint16_t>(kLowestId + random % (kHighestId - kLowestId + 1u));
}

TDnsQuery::TDnsQuery(const std::string& query, std::uint16_t qtype)
    : FQueryBuffer(kDnsBufferSize, 0), FId(NewDnsQueryId()) {
  TDnsWriter writer(FQueryBuffer);
  TQueryHeaderFlags flags;
  flags.rd = 1;
  writer.SetWord(FId);
  writer.SetFlags(flags);
  writer.SetWord(1);  // QDCOUNT
  writer.SetWord(0);
  writer.SetWord(0);
  writer.SetWord(0);
  writer.SetQName(query);
  writer.SetWord(qtype);
  writer.SetWord(kClassIN);
  if (writer.Bad()) throw DnsLookupException(kInvalidDomain, {query});
  FQuerySize = writer.Offset();
}

void TDnsQuery::Execute(const std::string& host, int port, std::chrono::milliseconds timeout) {
  if (Trim(host).empty()) throw DnsLookupException(kHostFieldEmpty);
  const int serverPort = port >= 1 ? port : ServicePort();
  TSockaddr server;
  if (!ServerAddress(host, serverPort, server))
    throw DnsLookupException(kCannotResolve, {host, serverPort});

  TScopedFd socketFd(::socket(server.Any.sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socketFd) throw DnsLookupException(kSocketFailed, {SocketLastError()});
  // A connected datagram socket takes datagrams from the server's address and port only.
  if (RetryOnEintr([&] { return ::connect(socketFd.Get(), &server.Any, server.Length()); }) != 0 ||
      RetryOnEintr([&] {
        return ::send(socketFd.Get(), FQueryBuffer.data(), FQuerySize, MSG_NOSIGNAL);
      }) != static_cast<ssize_t>(FQuerySize))
    throw DnsLookupException(kSendFailed, {SocketLastError()});

  const TClock::time_point deadline = TClock::now() + timeout;
  for (;;) {
    int waitMs = -1;
    if (timeout.count() > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
      if (left.count() <= 0) throw DnsLookupException(kRecvTimedOut, {kWSAETIMEDOUT});
      waitMs = static_cast<int>(std::min<std::int64_t>(left.count(), 60000));
    }
    pollfd waiting{socketFd.Get(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, waitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw DnsLookupException(kRecvFailed, {SocketLastError()});
    }
    if (ready == 0) continue;  // the deadline is checked above
    const ssize_t received =
        RetryOnEintr([&] { return ::recv(socketFd.Get(), FQueryBuffer.data(), kDnsBufferSize, 0); });
    if (received < 0) throw DnsLookupException(kRecvFailed, {SocketLastError()});
    // Another query's reply, or a forged one: only the reply with our ID counts.
    if (received >= 2 && (FQueryBuffer[0] << 8 | FQueryBuffer[1]) == FId) {
      FReplySize = static_cast<std::size_t>(received);
      return;
    }
  }
}

TDnsRRList TDnsQuery::Parse(TQueryHeader& header) const {
  return ParseDnsReply(FQueryBuffer.data(), FReplySize, header);
}

// ---------------------------------------------------------------------------------------------
// TDnsResolver
// ---------------------------------------------------------------------------------------------

void TDnsResolver::Resolve(const std::string& domain, std::uint16_t qtype) {
  QueryResult.clear();
  QueryHeader = TQueryHeader();
  TDnsQuery query(domain, qtype);
  query.Execute(Host, Port, ReceiveTimeout);
  QueryResult = query.Parse(QueryHeader);
}

// ---------------------------------------------------------------------------------------------
// THostResolver
// ---------------------------------------------------------------------------------------------

std::vector<std::string> SystemDnsServers(const std::string& resolvConfPath, int port) {
  std::vector<std::string> servers;
  std::ifstream file(resolvConfPath);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string keyword;
    std::string address;
    if (!(words >> keyword >> address) || keyword != kNameserverKeyword) continue;
    const std::string portText = ":" + std::to_string(port);
    servers.push_back(address.find(':') != std::string::npos ? "[" + address + "]" + portText
                                                             : address + portText);
  }
  return servers;
}

THostResolver::THostResolver(const TDnsServerSource& source)
    : FDnsServerList(SystemDnsServers(source.ResolvConf, source.Port)) {
  FResolver.ReceiveTimeout = std::chrono::milliseconds(8000);
}

THostResolver::THostResolver(const std::string& ip, int ipPort, const TDnsServerSource& source)
    : THostResolver(source) {
  AddDnsServer(ip, ipPort);
}

void THostResolver::AddDnsServer(const std::string& ip, int port) {
  const std::string address = Trim(ip);
  if (address.empty()) return;
  std::string entry = address;
  if (IsBareIPv6(address))
    entry = "[" + address + "]:" + std::to_string(port);
  else if (address.find(':') == std::string::npos)
    entry = address + ":" + std::to_string(port);
  FDnsServerList.insert(FDnsServerList.begin(), entry);
}

void THostResolver::SetReceiveTimeout(std::chrono::milliseconds timeout) {
  FResolver.ReceiveTimeout = std::max(timeout, std::chrono::milliseconds(0));
}

bool THostResolver::QueryServers(const std::string& domain, std::uint16_t qtype) {
  for (std::size_t index = 0; index < FDnsServerList.size(); ++index) {
    SplitServerEntry(FDnsServerList[index], FResolver.Host, FResolver.Port);
    try {
      FResolver.Resolve(domain, qtype);
    } catch (const Exception&) {
      continue;
    }
    std::swap(FDnsServerList[index], FDnsServerList[0]);
    return true;
  }
  return false;
}

std::vector<std::string> MXEntries(const TDnsRRList& records, int ancount) {
  std::vector<std::string> entries;
  const std::size_t answers = std::min(records.size(), static_cast<std::size_t>(std::max(ancount, 0)));
  for (std::size_t index = 0; index < answers; ++index) {
    const TDnsRR& record = *records[index];
    if (record.rr_type != kDnsTypeMX) continue;
    const auto& mx = static_cast<const TDnsRdataMX&>(*record.rr_rdata);
    char preference[kPreferenceDigits + 1];
    std::snprintf(preference, sizeof preference, "%06u", static_cast<unsigned>(mx.Preference));
    entries.push_back(std::string(preference) + "=" + mx.ExchangeServer);
  }
  return entries;
}

std::string FirstIPv4Answer(const TDnsRRList& records, int ancount) {
  const std::size_t answers = std::min(records.size(), static_cast<std::size_t>(std::max(ancount, 0)));
  for (std::size_t index = 0; index < answers; ++index) {
    const TDnsRR& record = *records[index];
    if (record.rr_type == kDnsTypeA)
      return static_cast<const TDnsRdataA&>(*record.rr_rdata).IPAddress;
  }
  return std::string();
}

std::vector<std::string> OrderMXAddresses(std::vector<std::string> entries) {
  std::stable_sort(entries.begin(), entries.end(), TextLess());
  std::vector<std::string> addresses;
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    const std::string address = equals == std::string::npos ? entry : entry.substr(equals + 1);
    if (address.empty() || address.rfind("127.", 0) == 0) continue;
    if (std::find(addresses.begin(), addresses.end(), address) != addresses.end()) continue;
    addresses.push_back(address);
  }
  return addresses;
}

void THostResolver::ResolveMX(const std::string& domain, TStringList& list) {
  list.Clear();
  if (Trim(domain).empty()) return;
  try {
    if (!QueryServers(domain, kDnsTypeMX)) return;
    std::vector<std::string> entries = MXEntries(FResolver.QueryResult, FResolver.QueryHeader.ancount);
    for (std::string& entry : entries) {
      const std::size_t equals = entry.find('=');
      const std::string exchange = entry.substr(equals + 1);
      std::string address;
      try {
        if (QueryServers(exchange, kDnsTypeA))
          address = FirstIPv4Answer(FResolver.QueryResult, FResolver.QueryHeader.ancount);
      } catch (const Exception&) {
      }
      entry = entry.substr(0, equals + 1) + address;
    }
    for (const std::string& address : OrderMXAddresses(std::move(entries))) list.Add(address);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
  }
}

}  // namespace halyard
