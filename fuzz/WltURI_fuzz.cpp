// URLs of any bytes: the split never fails and keeps its invariants.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/wltURI.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  std::string first = fuzz::TakeText(input, 512);
  std::string second = input.ConsumeRemainingBytesAsString();
  TwltURI uri(first);
  // A "//" part always gives a path that starts with "/".
  if (uri.Path().empty() && !uri.Host().empty()) __builtin_trap();
  for (char ch : uri.Protocol())
    if (ch >= 'A' && ch <= 'Z') __builtin_trap();
  uri.ReParse(second);
  std::string server = URLServerPart(second);
  if (server.find("://") == std::string::npos) __builtin_trap();
  return 0;
}
