// A rule that runs out of memory answers the machine's failed value and the program goes on: a
// child process whose address space may grow only a little past its size builds two thousand
// collections of two thousand collections each, with the machine's counted limits and its clock
// out of the way so that only memory ends it, however little a build's values take and however
// slowly a loaded machine runs it (the child's own CPU bound ends a run that never stops); every
// value the run made, however many are freed at once, is freed without asking for memory that is
// not there.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/SanitizedBuild.h"
#include "support/gello/GelloBoundedRun.h"
#include "GelloObservationModel.h"
#include "gello/GelloVM.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloOutOfMemory = GelloObservationTest;

TEST_F(GelloOutOfMemory, ARuleOutOfMemoryAnswersAndTheProgramGoesOn) {
  if (kSanitizedStackScale != 1)
    GTEST_SKIP() << "a sanitizer's allocator ends the process when the address-space limit refuses it";
  const TObservationCompilation& wide =
      Compile("Sequence{1 .. 2000}->collect(i | Sequence{1 .. 2000}->collect(j | Sequence{i, j}))->size()",
              false);
  const TObservationCompilation& small = Compile("Sequence{1 .. 1000}->collect(i | i * 2)->sum()", false);
  ASSERT_TRUE(wide.ok);
  ASSERT_TRUE(small.ok);
  constexpr unsigned kChildSeconds = 120;
  for (const std::uint64_t megabytes : {48, 64, 96, 128, 192, 256}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB above the process's size");
    const TChildOutcome child = RunInBoundedChild(megabytes << 20, kChildSeconds, [&] {
      // Twice, on one machine: the run after the failed one starts afresh.
      auto vm = MakeRef<TGelloVM>();
      vm->Load(wide.yacc->Globals(), true);
      TGelloVMLimits limits = vm->GetLimits();
      limits.max_cycles = TGelloVMLimits::kCycleCap;
      limits.max_elements = std::numeric_limits<std::int64_t>::max();
      limits.max_element_bytes = std::numeric_limits<std::int64_t>::max();
      // Past the child's CPU bound: wall-clock time the child spends waiting for a core is no
      // reason to end it.
      limits.max_milliseconds = 10 * 1000 * static_cast<std::int64_t>(kChildSeconds);
      vm->SetLimits(limits);
      std::string answers = Describe(vm->Execute(nullptr));
      answers += " / " + Describe(vm->Execute(nullptr));
      return answers + " / " + Run(small, nullptr);
    });
    ASSERT_TRUE(child.answered) << child.answer;
    EXPECT_EQ(child.answer, "undefined: Out of memory / undefined: Out of memory / Integer 1001000");
  }
}

}  // namespace
}  // namespace halyard
