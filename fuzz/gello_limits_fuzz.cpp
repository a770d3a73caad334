// GELLO rules drawn by the rule generator of the GELLO tests (tests/support/gello), its choices
// read from the input's bytes, each compiled and run with fast forms on and off on a thread with
// a 1 MB stack (and, in few steps, stepped under the debugger) over a patient whose inputs sit at
// the budgets' edges, with rules whose lets place values a limit made undefined. Any break of an
// oracle traps after printing the rule and what it broke: a rule that depends on a placed value
// answers a failed value (a collection holding one holds it), a value the rule decides from
// values the generator knows is that value, a run a limit ended answers that limit and no other
// error ends one, every run ends within twice its budget in the thread's CPU time, a rule past the
// builder's depth is refused with its message, and every route that ends within its limits
// answers the same. A break where the machine is right is a fault of the oracle. The memory
// limit is the fuzzer's.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/gello/GelloRuleGenerator.h"

using namespace halyard;
using namespace halyard::gellotest;

namespace {

// Larger than the CTest's sample: the fuzzer has the time for them.
TLimitsInputs FuzzInputs() {
  TLimitsInputs inputs;
  inputs.equalIntegers = 100000;
  inputs.adversaryIntegers = 4000;
  inputs.largeTexts = 16;
  return inputs;
}

const TLimitsWorld& World() {
  static const TLimitsWorld world(FuzzInputs());
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TLimitsWorld& world = World();
  TByteChoices choices(data, size);
  const TGeneratedRule rule = world.Generate(choices);
  TRuleBudget budget;
  budget.milliseconds = 200;
  const TRuleOutcome outcome = CheckGeneratedRule(world, rule, budget);
  if (!outcome.violation.empty()) {
    std::fprintf(stderr, "gello_limits: %s\n%s\n", outcome.violation.c_str(), rule.source.c_str());
    __builtin_trap();
  }
  return 0;
}
