// What the socket classes use of the operating system's sockets: the counted start-up, the
// Winsock error numbers that callers compare and texts show, address conversions and look-ups,
// the literal and address-class tests, the local host name, the TCP keep-alive setting.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// Winsock error numbers kept by EwltSocketError::ErrNo.
inline constexpr int kWSAEINTR = 10004;
inline constexpr int kWSAEBADF = 10009;
inline constexpr int kWSAEINVAL = 10022;
inline constexpr int kWSAEWOULDBLOCK = 10035;
inline constexpr int kWSAEINPROGRESS = 10036;
inline constexpr int kWSAENOTSOCK = 10038;
inline constexpr int kWSAEADDRINUSE = 10048;
inline constexpr int kWSAEADDRNOTAVAIL = 10049;
inline constexpr int kWSAECONNABORTED = 10053;
inline constexpr int kWSAECONNRESET = 10054;
inline constexpr int kWSAENOTCONN = 10057;
inline constexpr int kWSAESHUTDOWN = 10058;
inline constexpr int kWSAETIMEDOUT = 10060;
inline constexpr int kWSAECONNREFUSED = 10061;
inline constexpr int kWSAHOST_NOT_FOUND = 11001;
inline constexpr int kWSATRY_AGAIN = 11002;
inline constexpr int kWSANO_RECOVERY = 11003;
inline constexpr int kWSANO_DATA = 11004;

// The Winsock number of an errno value; an errno without a Winsock counterpart is returned
// unchanged (core/SysError ErrnoText names it for the log).
int WinsockErrorFromErrno(int error);
// The Winsock number of a getaddrinfo result (EAI_NONAME gives 11001 ...).
int WinsockErrorFromLookup(int result);

// The last socket error as a Winsock number (errno mapped).
int SocketLastError();
// True when `result` is -1, with `error` the last socket error; else `error` is 0.
bool SocketFailed(long result, int& error);

// Counted start-up: every socket holds one reference for its life; the look-ups take one for the
// duration of the call. Nothing has to be started on POSIX; the count stays for tests.
void SocketsStartup();
void SocketsCleanup();
int SocketsUserCount();

// A socket address of either family (a sockaddr_in or sockaddr_in6 in native layout).
struct TSockaddr {
  union {
    sockaddr Any;
    sockaddr_in V4;
    sockaddr_in6 V6;
  };
  TSockaddr() : V6{} {}
  bool IsV6() const { return Any.sa_family == AF_INET6; }
  socklen_t Length() const { return IsV6() ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }
};

using TIPv6Address = std::array<std::uint8_t, 16>;

// inet_addr: the address in network order, INADDR_NONE (all ones) for bad text.
std::uint32_t str_ip(const std::string& text);
// Dotted text of an address in network order.
std::string ip_str(std::uint32_t address);
// The 16 bytes of an IPv6 literal; EwltException "conversion error in str_ip6" for bad text.
TIPv6Address str_ip6(const std::string& text);
// The text of 16 IPv6 address bytes ("::1").
std::string ip_str6(const TIPv6Address& address);

// The first IPv4 address of a name (network order). EwltSocketError "HostNameToAddr (<name>)"
// with the look-up's Winsock error when there is none.
std::uint32_t HostNameToAddr(const std::string& name);
// The first IPv6 address of a name. EwltSocketError "HostNameToAddr6" with the look-up's error.
TIPv6Address HostNameToAddr6(const std::string& name);
// ip_str(HostNameToAddr(name)).
std::string HostNameToIP(const std::string& name);

// The text contains ":".
bool IsIPv6Host(std::string_view text);
// Non-empty and only "0"-"9" and ".".
bool IsIPv4Literal(std::string_view text);
// Non-empty and only hexadecimal digits and ":" (so no dots, no zone, no brackets).
bool IsIPv6Literal(std::string_view text);
// A whole IPv4 or IPv6 address as inet_pton reads it: the host names an address, not a name
// (certificate checks compare it with the certificate's IP addresses).
bool IsIPAddressText(const std::string& host);
bool IsIPv6Loopback(const TIPv6Address& address);
// ::ffff:a.b.c.d; `ipv4` gets a.b.c.d in host order.
bool IsIPv4MappedIPv6(const TIPv6Address& address, std::uint32_t& ipv4);
// fe80::/10.
bool IsIPv6LinkLocal(const TIPv6Address& address);

// The host name, or empty text when it cannot be read.
std::string LocalHostName();
// The host name's first IPv4 address as text; empty when the name cannot be read, while a failed
// look-up raises as HostNameToAddr does.
std::string LocalHostIP();

// Keep-alive probes after `seconds` of silence, every second; `seconds` < 1 switches them off.
// Returns 0 or the Winsock error; callers ignore it.
int SetKeepAlive(int handle, int seconds);

// Host and network order of 32-bit values.
std::uint32_t HostToNet32(std::uint32_t value);
std::uint32_t NetToHost32(std::uint32_t value);

}  // namespace halyard
