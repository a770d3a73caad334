// Address texts of any bytes: the literal tests and conversions (no name look-ups).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/wltSockAddr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  std::string text(reinterpret_cast<const char*>(data), size);
  bool v6Host = IsIPv6Host(text);
  bool v4 = IsIPv4Literal(text);
  bool v6 = IsIPv6Literal(text);
  // A digits-only text passes both literal tests; the family is chosen by IsIPv6Host first.
  if (v4 && v6Host) __builtin_trap();
  if (v6 && !v6Host && text.find(':') != std::string::npos) __builtin_trap();
  (void)v6;
  (void)ip_str(str_ip(text));
  fuzz::Guarded([&] {
    TIPv6Address address = str_ip6(text);
    // What was read is written as text that reads back to the same bytes.
    if (str_ip6(ip_str6(address)) != address) __builtin_trap();
    std::uint32_t ipv4 = 0;
    (void)IsIPv4MappedIPv6(address, ipv4);
    (void)IsIPv6LinkLocal(address);
    (void)IsIPv6Loopback(address);
  });
  return 0;
}
