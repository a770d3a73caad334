// Random server bytes through the HTTP client over a memory transport, with a random command,
// keep-alive, redirect and body-limit settings: every exchange ends in a status of 100 to 599, a
// 999 or an exception of the program's hierarchy, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "wlt/MemoryTransport.h"
#include "wlt/wltHTTP.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  static const char* const kCommands[] = {"GET", "POST", "HEAD", "CONNECT"};
  const char* command = kCommands[input.ConsumeIntegralInRange<int>(0, 3)];
  TwltHTTPClient client;
  client.SetKeepAlive(input.ConsumeBool());
  client.SetAllowCookies(input.ConsumeBool());
  client.SetHandleRedirects(input.ConsumeBool());
  client.SetRedirectMaximum(input.ConsumeIntegralInRange<int>(-1, 6));
  client.SetMaxResponseSize(input.ConsumeIntegralInRange<std::int64_t>(0, 1 << 20));
  if (input.ConsumeBool()) client.Request().TransferEncoding = "chunked";
  std::string body = input.ConsumeRandomLengthString(64);
  int piece = input.ConsumeIntegralInRange<int>(0, 32);

  TMemoryTransport memory;
  memory.Feed(input.ConsumeRemainingBytesAsString(), piece);
  client.SetIOHandler(&memory);
  for (int command_index = 0; command_index < 3; ++command_index) {
    TStringStream request(body);
    TStringStream response;
    fuzz::Guarded([&] {
      int status = client.HTTPCommandEx(command, "http://fuzz.test/x", request, response);
      if (status != 999 && (status < 100 || status > 599)) __builtin_trap();
      if (client.MaxResponseSize() > 0 &&
          static_cast<std::int64_t>(response.DataString().size()) > client.MaxResponseSize())
        __builtin_trap();
    });
    if (memory.Unread().empty()) break;
  }
  client.SetIOHandler(nullptr);
  return 0;
}
