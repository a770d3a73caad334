#include "wlt/wltSockAddr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/SysUtils.h"
#include "wlt/WltExceptions.h"

namespace halyard {

namespace {

constexpr const char* kStrIp6Error = "conversion error in str_ip6";
constexpr const char* kIpStr6Error = "conversion error in ip_str6";
constexpr const char* kHostNameToAddr = "HostNameToAddr (%s)";
constexpr const char* kHostNameToAddr6 = "HostNameToAddr6";
constexpr std::size_t kHostNameBufferSize = 1024;

struct TErrnoRow {
  int Errno;
  int Winsock;
};

// errno to the Winsock number of the same condition.
constexpr TErrnoRow kErrnoTable[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},          {EMFILE, 10024},
    {EWOULDBLOCK, 10035},  {EINPROGRESS, 10036},     {EALREADY, 10037},
    {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},     {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},     {ENETUNREACH, 10051},     {ENETRESET, 10052},
    {ECONNABORTED, 10053}, {ECONNRESET, 10054},      {ENOBUFS, 10055},
    {EISCONN, 10056},      {ENOTCONN, 10057},        {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},
    {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},       {EUSERS, 10068},
    {EDQUOT, 10069},       {ESTALE, 10070},          {EREMOTE, 10071},
    // A send on a connection the peer has reset or closed: Winsock reports the reset.
    {EPIPE, 10054},
};
static_assert(EAGAIN == EWOULDBLOCK, "EAGAIN is mapped through EWOULDBLOCK");

std::mutex gStartupLock;
int gUsers = 0;

// Holds one start-up reference for a look-up.
class TStartupScope {
 public:
  TStartupScope() { SocketsStartup(); }
  ~TStartupScope() { SocketsCleanup(); }
  TStartupScope(const TStartupScope&) = delete;
  TStartupScope& operator=(const TStartupScope&) = delete;
};

using TAddrInfoList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

int LookUp(const std::string& name, int family, TAddrInfoList& list) {
  addrinfo hints{};
  hints.ai_family = family;
  addrinfo* found = nullptr;
  int result = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  list.reset(found);
  if (result == 0 && found == nullptr) return EAI_NONAME;
  return result;
}

bool AllOf(std::string_view text, bool (*member)(char)) {
  if (text.empty()) return false;
  for (char ch : text)
    if (!member(ch)) return false;
  return true;
}

}  // namespace

int WinsockErrorFromErrno(int error) {
  for (const TErrnoRow& row : kErrnoTable)
    if (row.Errno == error) return row.Winsock;
  return error;
}

int WinsockErrorFromLookup(int result) {
  switch (result) {
    case 0:
      return 0;
    case EAI_AGAIN:
      return kWSATRY_AGAIN;
    case EAI_FAIL:
      return kWSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA:
      return kWSANO_DATA;
#endif
    case EAI_SYSTEM:
      return WinsockErrorFromErrno(errno);
    default:
      return kWSAHOST_NOT_FOUND;
  }
}

int SocketLastError() {
  return WinsockErrorFromErrno(errno);
}

bool SocketFailed(long result, int& error) {
  error = result == -1 ? SocketLastError() : 0;
  return result == -1;
}

void SocketsStartup() {
  std::lock_guard<std::mutex> guard(gStartupLock);
  ++gUsers;
}

void SocketsCleanup() {
  std::lock_guard<std::mutex> guard(gStartupLock);
  if (gUsers > 0) --gUsers;
}

int SocketsUserCount() {
  std::lock_guard<std::mutex> guard(gStartupLock);
  return gUsers;
}

std::uint32_t str_ip(const std::string& text) {
  return inet_addr(text.c_str());
}

std::string ip_str(std::uint32_t address) {
  in_addr value{};
  value.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &value, text, sizeof text);
  return text;
}

TIPv6Address str_ip6(const std::string& text) {
  TIPv6Address address{};
  if (text.find('\0') != std::string::npos || inet_pton(AF_INET6, text.c_str(), address.data()) != 1)
    throw EwltException(kStrIp6Error);
  return address;
}

std::string ip_str6(const TIPv6Address& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET6, address.data(), text, sizeof text) == nullptr)
    throw EwltException(kIpStr6Error);
  return text;
}

std::uint32_t HostNameToAddr(const std::string& name) {
  TStartupScope startup;
  TAddrInfoList list(nullptr, &freeaddrinfo);
  int result = name.find('\0') != std::string::npos ? EAI_NONAME : LookUp(name, AF_INET, list);
  if (result != 0)
    throw EwltSocketError(kHostNameToAddr, {name}, WinsockErrorFromLookup(result));
  return reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
}

TIPv6Address HostNameToAddr6(const std::string& name) {
  TStartupScope startup;
  TAddrInfoList list(nullptr, &freeaddrinfo);
  int result = name.find('\0') != std::string::npos ? EAI_NONAME : LookUp(name, AF_INET6, list);
  if (result != 0) throw EwltSocketError(kHostNameToAddr6, WinsockErrorFromLookup(result));
  TIPv6Address address{};
  std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in6*>(list->ai_addr)->sin6_addr, 16);
  return address;
}

std::string HostNameToIP(const std::string& name) {
  return ip_str(HostNameToAddr(name));
}

bool IsIPv6Host(std::string_view text) {
  return text.find(':') != std::string_view::npos;
}

bool IsIPv4Literal(std::string_view text) {
  return AllOf(text, [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; });
}

bool IsIPv6Literal(std::string_view text) {
  return AllOf(text, [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F') ||
           ch == ':';
  });
}

bool IsIPAddressText(const std::string& host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool IsIPv6Loopback(const TIPv6Address& address) {
  for (std::size_t i = 0; i < 15; ++i)
    if (address[i] != 0) return false;
  return address[15] == 1;
}

bool IsIPv4MappedIPv6(const TIPv6Address& address, std::uint32_t& ipv4) {
  for (std::size_t i = 0; i < 10; ++i)
    if (address[i] != 0) return false;
  if (address[10] != 0xFF || address[11] != 0xFF) return false;
  ipv4 = (std::uint32_t{address[12]} << 24) | (std::uint32_t{address[13]} << 16) |
         (std::uint32_t{address[14]} << 8) | address[15];
  return true;
}

bool IsIPv6LinkLocal(const TIPv6Address& address) {
  std::uint16_t first = static_cast<std::uint16_t>((address[0] << 8) | address[1]);
  return (first & 0xFFC0) == 0xFE80;
}

std::string LocalHostName() {
  TStartupScope startup;
  char name[kHostNameBufferSize] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string LocalHostIP() {
  std::string name = LocalHostName();
  if (name.empty()) return {};
  return ip_str(HostNameToAddr(name));
}

int SetKeepAlive(int handle, int seconds) {
  int on = seconds >= 1 ? 1 : 0;
  if (setsockopt(handle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return SocketLastError();
  if (on == 0) return 0;
  int interval = 1;
  if (setsockopt(handle, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds) != 0 ||
      setsockopt(handle, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0)
    return SocketLastError();
  return 0;
}

std::uint32_t HostToNet32(std::uint32_t value) {
  return htonl(value);
}

std::uint32_t NetToHost32(std::uint32_t value) {
  return ntohl(value);
}

}  // namespace halyard
