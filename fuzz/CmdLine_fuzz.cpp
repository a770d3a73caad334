// Command-line switches: random parameter lists searched for random names, the "target" switch
// and the memory-manager switches.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ebMM.h"
#include "util/ebCmdLine.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string name = fuzz::TakeText(input, 16);
  std::vector<std::string> params;
  while (input.remaining_bytes() > 0 && params.size() < 16) params.push_back(fuzz::TakeText(input, 64));

  std::string value;
  GetCmdLineValue(params, name, value);
  HasCmdLineSwitch(params, name);
  GetCmdLineSwitchValue(params, name, value);
  FindSwitchValue(params, name, value);
  fuzz::Guarded([&] { ParseMemoryManagerSwitches(params); });
  SetCmdLineParams(params);
  GetTargetSwitch(value);
  return 0;
}
