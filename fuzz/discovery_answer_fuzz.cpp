// Discovery answers of any shape (the datagram's bytes as the search reads them): reading one
// never fails, and the fallbacks to the sender's address and port hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "connection/ebDiscoveryClient.h"
#include "core/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const std::size_t cut = size < static_cast<std::size_t>(kDiscoveryBufferSize)
                              ? size
                              : static_cast<std::size_t>(kDiscoveryBufferSize);
  const std::string answer =
      DecodeText(std::string_view(reinterpret_cast<const char*>(data), cut), teUTF8);
  const TDiscoveryAnswer read = ReadDiscoveryAnswer(answer, "192.0.2.7", 4711);
  if (read.Address == "0.0.0.0" || read.Port == 0) __builtin_trap();
  if (read.Address.find(' ') != std::string::npos) __builtin_trap();
  if (read.Payload.size() > answer.size()) __builtin_trap();
  return 0;
}
