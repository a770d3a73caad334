// Address texts of any shape through the IPv4 text check: it raises only its own exception, and
// a text is valid exactly when the system's strict dotted-quad reader (inet_pton, which refuses
// leading zeros) takes it.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tcp/IPAddressCheck.h"
#include "tcp/TcpExceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool raised = false;
  try {
    CheckIPAddress(text);
  } catch (const EInvalidIPAddress&) {
    raised = true;
  }
  in_addr address{};
  const bool systemValid =
      text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1;
  if (raised == systemValid) __builtin_trap();
  if (IsValidIPAddress(text) != systemValid) __builtin_trap();
  return 0;
}
