// Fuzz target: start parameters. Any list of arguments joined by the start-parameter rule splits
// back into the same list, and any text splits without failing.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "upgrade/UpgradeVersionCheck.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> arguments;
  const int count = input.ConsumeIntegralInRange<int>(0, 12);
  for (int index = 0; index < count; ++index) arguments.push_back(fuzz::TakeText(input, 40));
  if (SplitStartParams(JoinStartParams(arguments)) != arguments) std::abort();
  SplitStartParams(input.ConsumeRemainingBytesAsString());
  return 0;
}
