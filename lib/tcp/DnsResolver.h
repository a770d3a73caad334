// A small DNS client over UDP: one query to one server (TDnsQuery, TDnsResolver), and the list of
// servers with fail-over that turns a domain's MX records into an ordered list of IPv4 addresses
// (THostResolver).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "tcp/DnsMessage.h"

namespace halyard {

inline constexpr int kDnsPort = 53;
inline constexpr const char* kResolvConfPath = "/etc/resolv.conf";

// One standard query (recursion desired, one question of class IN) with a fresh ID from the
// system's cryptographic random source, and the reply received into the same buffer.
class TDnsQuery {
 public:
  // Raises DnsLookupException "Invalid domain name: <query>" when the name cannot be written.
  TDnsQuery(const std::string& query, std::uint16_t qtype);

  // Sends the query to `host` (an IPv4 or IPv6 address, or a name looked up for its first IPv4
  // address) at `port` (below 1: the "nameserver" service, else 53) and waits up to `timeout`
  // (0 for no limit) for the reply that carries the query's ID; datagrams with another ID are
  // dropped and the wait goes on. Raises DnsLookupException.
  void Execute(const std::string& host, int port, std::chrono::milliseconds timeout);
  // The records of the reply; fills `header`.
  TDnsRRList Parse(TQueryHeader& header) const;

  std::uint16_t Id() const { return FId; }
  const std::vector<std::uint8_t>& QueryBuffer() const { return FQueryBuffer; }
  std::size_t QuerySize() const { return FQuerySize; }

 private:
  std::vector<std::uint8_t> FQueryBuffer;
  std::size_t FQuerySize = 0;
  std::size_t FReplySize = 0;
  std::uint16_t FId = 0;
};

// A query ID from 255 to 61694, from the system's cryptographic random source.
std::uint16_t NewDnsQueryId();

// Runs one query against one server and keeps the last reply's header and records.
class TDnsResolver {
 public:
  TDnsResolver() = default;
  explicit TDnsResolver(std::string host, int port = kDnsPort) : Host(std::move(host)), Port(port) {}

  // Raises DnsLookupException on failure; the records of an earlier query are gone by then.
  void Resolve(const std::string& domain, std::uint16_t qtype);

  std::string Host;
  int Port = kDnsPort;
  std::chrono::milliseconds ReceiveTimeout{0};
  TQueryHeader QueryHeader;
  TDnsRRList QueryResult;
};

// The "nameserver" lines of a resolv.conf file, each as "address:port" ("[address]:port" for
// IPv6), in file order; empty when the file cannot be read.
std::vector<std::string> SystemDnsServers(const std::string& resolvConfPath = kResolvConfPath,
                                          int port = kDnsPort);

// Where the system's DNS servers come from: the "nameserver" lines of a resolv.conf file, each
// server asked at one port.
struct TDnsServerSource {
  std::string ResolvConf = kResolvConfPath;
  int Port = kDnsPort;
};

// A list of DNS servers tried in order; the one that answers moves to the front.
class THostResolver {
 public:
  // The system's servers.
  explicit THostResolver(const TDnsServerSource& source = TDnsServerSource());
  // The same with `ip` and `ipPort` in front.
  THostResolver(const std::string& ip, int ipPort,
                const TDnsServerSource& source = TDnsServerSource());

  // Puts `ip` in front of the list; a blank address is ignored, one without a port gets `port`.
  void AddDnsServer(const std::string& ip, int port);
  // Fills `list` with the IPv4 addresses of the MX hosts of `domain`: by preference, equal
  // preferences by address text, without loopback addresses and repeats. Never raises: failing
  // servers are skipped, and a domain without usable answers gives an empty list.
  void ResolveMX(const std::string& domain, TStringList& list);

  std::chrono::milliseconds ReceiveTimeout() const { return FResolver.ReceiveTimeout; }
  // A negative value is stored as 0 (no limit).
  void SetReceiveTimeout(std::chrono::milliseconds timeout);
  const std::vector<std::string>& DnsServerList() const { return FDnsServerList; }

 private:
  // Asks the servers in order until one answers; that one becomes the first entry.
  bool QueryServers(const std::string& domain, std::uint16_t qtype);

  TDnsResolver FResolver;
  std::vector<std::string> FDnsServerList;
};

// The MX entries of a reply's answers: "<preference as six digits>=<exchange name>" for every MX
// record among the first `ancount` records.
std::vector<std::string> MXEntries(const TDnsRRList& records, int ancount);
// The address of the first A record among the first `ancount` records; empty when there is none.
std::string FirstIPv4Answer(const TDnsRRList& records, int ancount);
// Entries "<preference>=<address>" sorted as text (letter case ignored), then their addresses
// without empty ones, loopback (127.*) ones and repeats.
std::vector<std::string> OrderMXAddresses(std::vector<std::string> entries);

}  // namespace halyard
