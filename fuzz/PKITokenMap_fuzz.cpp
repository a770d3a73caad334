// The token map file "PKITokenMap.txt" of any bytes: read into the map, looked up by a name taken
// from the input, and written back; what is written reads back to the same map.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKI/PKIComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const std::string name = fuzz::TakeText(input, 64);
  const std::string text = input.ConsumeRemainingBytesAsString();
  TStringList map;
  ReadTokenMapText(text, map);
  for (int i = 0; i < map.Count(); ++i)
    if (map[i].empty()) __builtin_trap();
  (void)map.Values(name);
  (void)map.IndexOfName(name);
  TStringList again;
  ReadTokenMapText(map.Text(), again);
  if (again.Count() != map.Count()) __builtin_trap();
  for (int i = 0; i < map.Count(); ++i)
    if (again[i] != map[i]) __builtin_trap();
  return 0;
}
