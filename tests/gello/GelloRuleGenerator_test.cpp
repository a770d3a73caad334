// The generator of rules as the sweep of the one rule for a value a limit made undefined: a fixed
// number of rules drawn with a fixed seed (the fuzz target gello_limits draws them from its
// bytes), each compiled and run with fast forms on and off on a thread with a 1 MB stack, in a
// child process whose memory and CPU are bounded. Every run keeps both oracles of
// tests/gello/GelloRuleGenerator.h, and the fast forms answer as the machine's own code.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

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
      TRecordingChoices recorded(choices);
      const TGeneratedRule rule = world.Generate(recorded);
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
      // The first break is shown as the smallest rule that breaks the oracle the same way.
      if (++sweep.violations == 1) {
        const TGeneratedRule smallest = ShrinkViolation(world, recorded.Answers(), budget);
        sweep.report += "smallest: " + smallest.expression.substr(0, 2000) + "\n  " +
                        CheckGeneratedRule(world, smallest, budget).violation + "\n";
      }
      if (sweep.violations <= 5) sweep.report += rule.expression.substr(0, 2000) + "\n  " + outcome.violation + "\n";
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

// Sketches of rules, written as the generator's trees.
TRuleSketch SketchName(const char* name) { return {"name", name, {}, ""}; }
TRuleSketch SketchLit(const char* text) { return {"literal", text, {}, ""}; }
TRuleSketch SketchCall(const char* name, std::vector<TRuleSketch> parts) { return {"call", name, std::move(parts), ""}; }
TRuleSketch SketchBody(const char* name, TRuleSketch receiver, const char* variable, TRuleSketch body) {
  return {"call", name, {std::move(receiver), std::move(body)}, variable};
}
TRuleSketch SketchSeq(std::vector<TRuleSketch> parts) { return {"collection", "Sequence", std::move(parts), ""}; }
TRuleSketch SketchDefined(TRuleSketch value) { return {"defined", "", {std::move(value)}, ""}; }

struct TOracleRow {
  const char* rule;  // as the sketch prints it
  TRuleSketch sketch;  // none: the rule is read from its text
  TRuleMark mark;
  int truth;         // -1: no truth claimed
  int integer;       // -1: no Integer claimed
};

// What the generator claims of rules written one step beside the absorbing cases, the bodies and
// the counts, each run too: the machine decides rightly where the generator claims nothing, and
// answers what it claims where it does. A claim made from an operand the generator does not know
// (an element of a property) would be unsound.
TEST(GelloRuleGenerator, TheOracleClaimsOnlyWhatTheRuleDecides) {
  const TChildOutcome child = RunInBoundedChild(3ull << 30, 100, [] {
    TLimitsWorld world(TLimitsInputs{});
    const TRuleSketch uEmpty = SketchCall("isEmpty", {SketchName("U")});
    const TOracleRow rows[] = {
        // An absorbing case decided by an operand the generator knows: the count of a property.
        {"U->isEmpty().implies(few->notEmpty())", SketchCall("implies", {uEmpty, SketchCall("notEmpty", {SketchName("few")})}),
         TRuleMark::None, 1, -1},
        {"(U->isEmpty() and few->isEmpty())", SketchCall("and", {uEmpty, SketchCall("isEmpty", {SketchName("few")})}),
         TRuleMark::None, 0, -1},
        {"(U->isEmpty() or few->notEmpty())", SketchCall("or", {uEmpty, SketchCall("notEmpty", {SketchName("few")})}),
         TRuleMark::None, 1, -1},
        {"(No and U->isEmpty())", SketchCall("and", {SketchName("No"), uEmpty}), TRuleMark::None, 0, -1},
        {"(unknown and U->isEmpty())", SketchCall("and", {SketchLit("unknown"), uEmpty}), TRuleMark::Failed, -1, -1},
        {"(Yes and U->isEmpty())", SketchCall("and", {SketchName("Yes"), uEmpty}), TRuleMark::Failed, -1, -1},
        {"(U->isEmpty() xor No)", SketchCall("xor", {uEmpty, SketchName("No")}), TRuleMark::Failed, -1, -1},
        {"No.implies(U->isEmpty())", SketchCall("implies", {SketchName("No"), uEmpty}), TRuleMark::None, 1, -1},
        // Decided by an operand it does not know: an element of a property; nothing is claimed.
        {"few->exists(v1 | ((v1 = 2) or U->isEmpty()))",
         SketchBody("exists", SketchName("few"), "v1", SketchCall("or", {SketchCall("=", {SketchName("v1"), SketchLit("2")}), uEmpty})),
         TRuleMark::None, -1, -1},
        {"few->forAll(v1 | ((v1 > 0) and U->isEmpty()))",
         SketchBody("forAll", SketchName("few"), "v1", SketchCall("and", {SketchCall(">", {SketchName("v1"), SketchLit("0")}), uEmpty})),
         TRuleMark::None, -1, -1},
        // An element the record lacks (null) is passed over: no body runs for it.
        {"Sequence{missing}->reject(v1 | U->isEmpty())->size()",
         SketchCall("size", {SketchBody("reject", SketchSeq({SketchName("missing")}), "v1", uEmpty)}), TRuleMark::None, -1,
         -1},
        // A body that fails for every element, or answers the same for each.
        {"few->select(v1 | U->isEmpty())->size()", SketchCall("size", {SketchBody("select", SketchName("few"), "v1", uEmpty)}),
         TRuleMark::Failed, -1, -1},
        {"few->forAll(v1 | U->isEmpty())", SketchBody("forAll", SketchName("few"), "v1", uEmpty), TRuleMark::Failed, -1, -1},
        {"few->exists(v1 | (U->isEmpty() or Yes))", SketchBody("exists", SketchName("few"), "v1", SketchCall("or", {uEmpty, SketchName("Yes")})),
         TRuleMark::None, 1, -1},
        {"few->reject(v1 | Yes)->size()", SketchCall("size", {SketchBody("reject", SketchName("few"), "v1", SketchName("Yes"))}),
         TRuleMark::None, -1, 0},
        // Counts that read no element's value, and the definedness tests.
        {"few->size()", SketchCall("size", {SketchName("few")}), TRuleMark::None, -1, 3},
        {"Sequence{U->size(), 1}->size()", SketchCall("size", {SketchSeq({SketchCall("size", {SketchName("U")}), SketchLit("1")})}),
         TRuleMark::None, -1, 2},
        {"(few->size() + Three)", SketchCall("+", {SketchCall("size", {SketchName("few")}), SketchName("Three")}), TRuleMark::None, -1, 6},
        {"U->size().oclIsDefined()", SketchDefined(SketchCall("size", {SketchName("U")})), TRuleMark::None, 0, -1},
        {"few->including(Three)->size()", SketchCall("size", {SketchCall("including", {SketchName("few"), SketchName("Three")})}),
         TRuleMark::None, -1, 4},
        // Rules drawn once, read back from their text. A collect's answer for an element may be
        // null (a call on an absent value), which a select or reject never keeps: no count.
        {"Bag{Sequence{1048577}}->collect(v1 | c161.indexOf(c22.oclIfUndefined(c22)))->reject(v2 | No.oclIfUndefined(No))->"
         "collect(v3 | (if Yes then let x4 : Sequence(String) = texts in Sequence{U->first(), 3}->iterate(v5; a6 : Integer = "
         "Sequence{false}->size() | Bag{ascending, U, U->subSequence(3, 7)}->size()) else v3 endif))",
         {}, TRuleMark::None, -1, -1},
        // A pattern the matching refuses (a text of a megabyte) ends the run with its error.
        {"texts->sort()->collect(v1 | v1.matches((if Yes then let x2 : PQ = doses->last() in texts->last() else "
         "c31.replace(Q.toString(), v1) endif))).oclIfUndefined(flags->excluding(No))",
         {}, TRuleMark::None, -1, -1},
        // A Bag's union and an asSet compare elements: one of them failed (or not known) may
        // leave the answer failed, so neither its count nor what it holds is claimed.
        {"Bag{U->sum()}->union(Bag{0.5})->asSequence().oclIfUndefined((if Yes then let x1 : Tuple(a : Boolean) = "
         "Tuple{a = No} in doses->collect(v2 | ratio) else reals endif))",
         {}, TRuleMark::None, -1, -1},
        {"(if Set{S.rpad(3, 'b'), Word}->asSet()->forAll(v1 | (if Yes then let x2 : Real = Half in Yes else "
         "U->includesAll(U) endif)) then (if Yes then let x3 : Real = (if Yes then c73.toReal() else equal->variance() "
         "endif) in flags else flags endif) else (if No.oclIfUndefined((U <> few)) then flags.oclIfUndefined(flags) else "
         "Sequence{(Late <= c33), true} endif) endif)",
         {}, TRuleMark::None, -1, -1},
        {"Set{'a*b'}->collect(v1 | missing.oclIfUndefined(Bag{''}->count(S.toLower())))->asSet()", {}, TRuleMark::None, -1, -1},
        {"Bag{S, S.substring(1, 2147483647), '.*'}->collect(v1 | U)->union(Bag{U->asSequence(), Sequence{0}})->"
         "collect(v2 | Sequence{U->sort(), v2, U->prepend(Three)}->excluding(U)->size()).oclIfUndefined(Bag{noted}->asBag())",
         {}, TRuleMark::None, -1, -1},
    };
    std::string report;
    for (const TOracleRow& row : rows) {
      TGeneratedRule rule;
      try {
        rule = row.sketch.kind.empty() ? world.Read(row.rule) : world.Sketched(row.sketch);
      } catch (const std::exception& error) {
        report += std::string(row.rule) + ": " + error.what() + "\n";
        continue;
      }
      if (rule.expression != row.rule) report += std::string(row.rule) + ": printed as " + rule.expression + "\n";
      if (rule.mark != row.mark) report += std::string(row.rule) + ": mark " + std::to_string(static_cast<int>(rule.mark)) + "\n";
      if (rule.truth != row.truth) report += std::string(row.rule) + ": truth " + std::to_string(rule.truth) + "\n";
      const int integer = rule.knownInteger ? static_cast<int>(rule.integer) : -1;
      if (integer != row.integer) report += std::string(row.rule) + ": Integer " + std::to_string(integer) + "\n";
      const TRuleOutcome outcome = CheckGeneratedRule(world, rule, TRuleBudget{});
      if (!outcome.compiled) report += std::string(row.rule) + ": not compiled\n";
      if (!outcome.violation.empty()) report += std::string(row.rule) + ": " + outcome.violation + "\n";
    }
    return report;
  });
  ASSERT_TRUE(child.answered) << child.answer;
  EXPECT_EQ(child.answer, "");
}

// Rules written over the world, each with the answer it must give on every route (stepped under
// the debugger too): what differs, empty when nothing does.
template <std::size_t N>
std::string WrittenRulesReport(const TLimitsWorld& world, const std::pair<const char*, std::string> (&rows)[N]) {
  std::string report;
  for (const auto& [expression, expected] : rows) {
    const TRuleOutcome outcome = CheckGeneratedRule(world, world.Written(expression), TRuleBudget{});
    if (!outcome.compiled) report += std::string(expression) + ": not compiled\n";
    if (!outcome.violation.empty()) report += std::string(expression) + ": " + outcome.violation + "\n";
    if (outcome.answer != expected) report += std::string(expression) + ": answers " + outcome.answer + "\n";
    if (!outcome.stepped) report += std::string(expression) + ": not stepped\n";
  }
  return report;
}

// A cast answers the same on every route and in every place it is written: the cast instruction,
// a cast folded into a property read, and the fast forms of a body casting a property, the
// element, an accumulator or an enclosing block's variable. A value of the class or below it is
// itself, null stays null, a failed value stays failed, and any other value is the class's
// undefined.
TEST(GelloRuleGenerator, ACastAnswersAsTheCastOnEveryRoute) {
  const TChildOutcome child = RunInBoundedChild(3ull << 30, 100, [] {
    TLimitsWorld world(TLimitsInputs{});
    const std::string invalid = "undefined: oclAsType: invalid type cast";
    const std::string threeInvalid = "Sequence(Integer){3:" + invalid + "," + invalid + "," + invalid + "}";
    const std::pair<const char*, std::string> rows[] = {
        {"ratio.oclAsType(Integer)", invalid},
        {"ratio.oclAsType(Real)", "Real 2.5"},
        {"few->collect(x | ratio.oclAsType(Integer))", threeInvalid},
        {"reals->collect(x | x.oclAsType(Integer))", threeInvalid},
        {"Sequence{Half, 2}->collect(x | x.oclAsType(Integer))", "Sequence(Integer){2:" + invalid + ",Integer 2}"},
        {"Sequence{Half, 2}->collect(x | x.oclAsType(Integer).oclIsDefined())",
         "Sequence(Boolean){2:Boolean false,Boolean true}"},
        {"reals->select(x | x.oclAsType(Integer) > 0)->size()", "Integer 0"},
        {"few->collect(x | Half.oclAsType(Integer))", threeInvalid},
        {"few->iterate(x; a : Real = Half | a.oclAsType(Integer))", invalid},
        {"few->collect(x | x.oclAsType(Real))", "Sequence(Real){3:Integer 3,Integer 1,Integer 2}"},
        {"Sequence{missing}->collect(x | x.oclAsType(Real))", "Sequence(Real){1:null}"},
        {"few->collect(x | U.oclAsType(Real))",
         "Sequence(Real){3:failed: range too large,failed: range too large,failed: range too large}"},
    };
    return WrittenRulesReport(world, rows);
  });
  ASSERT_TRUE(child.answered) << child.answer;
  EXPECT_EQ(child.answer, "");
}

// A collection built from an argument of a wider class holds it as the literal of the same
// elements does, on every route (the fast forms' calls in a body included): its element class is
// widened, and its numbers add as that class's.
TEST(GelloRuleGenerator, ABuiltCollectionAnswersAsItsLiteralOnEveryRoute) {
  const TChildOutcome child = RunInBoundedChild(3ull << 30, 100, [] {
    TLimitsWorld world(TLimitsInputs{});
    const std::pair<const char*, std::string> rows[] = {
        {"few->including(Half)", "Sequence(Real){4:Integer 3,Integer 1,Integer 2,Real 0.5}"},
        {"few->including(Half)->sum()", "Real 6.5"},
        {"few->union(reals)->sum()", "Real 10.5"},
        {"Sequence{Three, Half}->sum()", "Real 3.5"},
        {"nested->collect(v | v->prepend(Half))->first()", "Sequence(Real){3:Real 0.5,Integer 1,Integer 2}"},
        {"few->including(Three)->sum()", "Integer 9"},
    };
    return WrittenRulesReport(world, rows);
  });
  ASSERT_TRUE(child.answered) << child.answer;
  EXPECT_EQ(child.answer, "");
}

}  // namespace
}  // namespace halyard
