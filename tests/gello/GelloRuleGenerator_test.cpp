// The generator of rules as the sweep of the one rule for a value a limit made undefined: a fixed
// number of rules drawn with a fixed seed (the fuzz target gello_limits draws them from its
// bytes), each compiled and run with fast forms on and off on a thread with a 1 MB stack, in a
// child process whose memory and CPU are bounded. Every run keeps both oracles of
// tests/gello/GelloRuleGenerator.h, and the fast forms answer as the machine's own code.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "support/gello/GelloBoundedRun.h"
#include "support/gello/GelloRuleGenerator.h"

namespace halyard {
namespace {

using namespace gellotest;

constexpr std::uint64_t kSeed = 281;
constexpr int kRules = 400;

struct TSweep {
  int rules = 0;
  int compiled = 0;
  int failed = 0;       // rules marked as depending on a value a limit made undefined
  int holding = 0;      // rules marked as a collection holding one
  int deep = 0;         // rules nested 20 levels or more
  int refused = 0;      // rules nested past the code builder's depth, refused with its message
  int decided = 0;      // rules whose value the generator knows (a truth, a count, defined)
  int stepped = 0;      // rules stepped under the debugger too
  int builtIns = 0;
  int violations = 0;
  std::int64_t slowest = 0;
  std::string report;   // the first violations
};

std::string Encode(const TSweep& s) {
  std::ostringstream out;
  out << s.rules << " " << s.compiled << " " << s.failed << " " << s.holding << " " << s.deep << " "
      << s.refused << " " << s.decided << " " << s.stepped << " " << s.builtIns << " " << s.violations << " "
      << s.slowest << "\n"
      << s.report;
  return out.str();
}

TSweep Decode(const std::string& text) {
  TSweep s;
  std::istringstream in(text);
  in >> s.rules >> s.compiled >> s.failed >> s.holding >> s.deep >> s.refused >> s.decided >> s.stepped >>
      s.builtIns >> s.violations >> s.slowest;
  std::getline(in, s.report);
  std::string line;
  while (std::getline(in, line)) s.report += line + "\n";
  return s;
}

TEST(GelloRuleGenerator, GeneratedRulesNeverAnswerALimit) {
  const TChildOutcome child = RunInBoundedChild(3ull << 30, 200, [] {
    TLimitsWorld world(TLimitsInputs{});
    TSeededChoices choices(kSeed);
    TRuleBudget budget;
    TSweep sweep;
    sweep.builtIns = world.BuiltInCount();
    for (int i = 0; i < kRules; ++i) {
      const TGeneratedRule rule = world.Generate(choices);
      const TRuleOutcome outcome = CheckGeneratedRule(world, rule, budget);
      ++sweep.rules;
      sweep.refused += outcome.refused;
      if (!outcome.violation.empty() && outcome.refused && ++sweep.violations <= 5)
        sweep.report += rule.expression.substr(0, 4000) + "\n  " + outcome.violation + "\n";
      if (!outcome.compiled) continue;
      ++sweep.compiled;
      sweep.failed += rule.mark == TRuleMark::Failed;
      sweep.holding += rule.mark == TRuleMark::HoldsFailed;
      sweep.deep += rule.depth >= 20;
      sweep.decided += rule.truth >= 0 || rule.knownInteger || rule.size >= 0 || rule.defined;
      sweep.stepped += outcome.stepped;
      sweep.slowest = std::max(sweep.slowest, outcome.milliseconds);
      if (outcome.violation.empty()) continue;
      if (++sweep.violations <= 5) sweep.report += rule.expression.substr(0, 2000) + "\n  " + outcome.violation + "\n";
    }
    return Encode(sweep);
  });
  ASSERT_TRUE(child.answered) << child.answer;
  const TSweep sweep = Decode(child.answer);
  std::printf("%d rules, %d compiled, %d marked failed, %d holding a failed value, %d decided, %d nested 20 deep "
              "or more, %d refused as too deep, %d stepped, %d built-ins, slowest run %lld ms\n",
              sweep.rules, sweep.compiled, sweep.failed, sweep.holding, sweep.decided, sweep.deep, sweep.refused,
              sweep.stepped, sweep.builtIns, static_cast<long long>(sweep.slowest));
  EXPECT_EQ(sweep.violations, 0) << sweep.report;
  // The sweep reaches what it is for: most rules compile, many depend on a placed value.
  EXPECT_GT(sweep.compiled, kRules * 3 / 4);
  EXPECT_GT(sweep.failed, kRules / 10);
  EXPECT_GT(sweep.holding, 0);
  EXPECT_GT(sweep.decided, kRules / 10);
  EXPECT_GT(sweep.deep, 0);
  EXPECT_GT(sweep.refused, 0);
  EXPECT_GT(sweep.stepped, kRules / 2);
}

}  // namespace
}  // namespace halyard
