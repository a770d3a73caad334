// A fuzz target's corpus replayed without libFuzzer: a replay program holds the targets of one
// set of libraries (their entry points renamed, tools/gen/fuzzreplaygen.py writes the table) and
// runs each file of a corpus once through the target it is asked for, as libFuzzer would run a
// seed. A target that aborts or crashes on a file ends the program; the line before names the
// file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halyard::fuzz {

struct TReplayTarget {
  const char* Name;
  // LLVMFuzzerInitialize, null when the target has none.
  int (*Initialize)(int*, char***);
  int (*Run)(const std::uint8_t*, std::size_t);
};

extern const TReplayTarget kReplayTargets[];
extern const std::size_t kReplayTargetCount;

}  // namespace halyard::fuzz
