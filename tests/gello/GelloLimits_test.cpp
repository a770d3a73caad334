// Hostile rules against the machine's limits: recursion through a collection body, run-time
// ranges that build millions of elements, strings that double, quadratic and endless rules, each
// through select, collect, iterate, sortedBy and exists, on the main thread and on a thread with
// a 1 MB stack; and long operator chains through the code builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/gello/GelloBoundedRun.h"
#include "GelloObservationModel.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloVM.h"
#include "gello/ebGellov2Parser.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloLimits = GelloObservationTest;

// The body `e` (an Integer expression of the iterator y) inside each collection operation, as
// an Integer expression over Sequence{x}.
struct TOperation {
  const char* name;
  std::string (*wrap)(const std::string& e);
};
const TOperation kOperations[] = {
    {"select", [](const std::string& e) { return "Sequence{x}->select(y | (" + e + ") > 0)->size()"; }},
    {"collect", [](const std::string& e) { return "Sequence{x}->collect(y | " + e + ")->size()"; }},
    {"iterate",
     [](const std::string& e) { return "Sequence{x}->iterate(y; a : Integer = 0 | a + (" + e + "))"; }},
    {"sortedBy", [](const std::string& e) { return "Sequence{x}->sortedBy(y | " + e + ")->size()"; }},
    {"exists", [](const std::string& e) {
       return "(if Sequence{x}->exists(y | (" + e + ") > 0) then 1 else 0 endif)";
     }},
};

struct THostileRule {
  const char* name;
  const char* body;     // the body inside the operation
  const char* message;  // the undefined result's message
};
const THostileRule kHostileRules[] = {
    // Each level re-enters the machine from the operation's native loop.
    {"recursion through the body", "f(y + 1)", kGelloVMRecursionLimit},
    // A hundred run-time ranges of a million integers each.
    {"ranges", "Sequence{1 .. 100}->collect(i | Sequence{1 .. (i - i + 1000000)}->size())->size()",
     kGelloVMElementLimit},
    // A string that doubles forty times.
    {"doubling string", "Sequence{1 .. 40}->iterate(i; s : String = 'ab' | s + s).size()",
     kGelloVMStringLimit},
    // Thirty-six million body runs over the one range h is given, which make a few thousand
    // elements: only the time can end it, however fast the build.
    {"quadratic", "h(Sequence{1 .. 6000})", kGelloVMTimeLimit},
    // A tail call that never ends.
    {"endless tail call", "g(y)", kGelloVMTimeLimit},
};

TEST_F(GelloLimits, HostileRulesEndWithTheirMessage) {
  for (const THostileRule& rule : kHostileRules) {
    for (const TOperation& operation : kOperations) {
      const std::string source = std::string("imports Model\ncontext Patient\n") +
                                 "def: g(x : Integer) : Integer = g(x)\n" +
                                 "def: h(s : Sequence(Integer)) : Integer = "
                                 "s->collect(i | s->select(j | j = i)->size())->size()\n" +
                                 "def: f(x : Integer) : Integer = " + operation.wrap(rule.body) +
                                 "\nf(1)";
      SCOPED_TRACE(std::string(rule.name) + " through " + operation.name);
      const TObservationCompilation& compiled = Compile(source, false);
      std::string messages;
      for (const std::string& message : compiled.messages) messages += message + "\n";
      ASSERT_TRUE(compiled.ok) << source << "\n" << messages;
      for (bool smallStack : {false, true}) {
        SCOPED_TRACE(smallStack ? "1 MB stack" : "main thread");
        std::string result;
        double seconds = 0;
        auto run = [&] {
          auto vm = MakeRef<TGelloVM>();
          vm->Load(compiled.yacc->Globals(), true);
          TGelloVMLimits limits = vm->GetLimits();
          limits.max_milliseconds = 300;
          limits.max_elements = 500000;
          limits.max_string_bytes = 64 * 1024 * 1024;
          vm->SetLimits(limits);
          const auto start = std::chrono::steady_clock::now();
          result = Describe(vm->Execute(NewPatient()));
          seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          // The machine is usable again at once.
          vm->SetLimits(TGelloVMLimits{});
          EXPECT_EQ(vm->Get_sp(), -1);
        };
        if (smallStack)
          ASSERT_TRUE(RunOnThreadWithStack(kSmallStack, run));
        else
          run();
        EXPECT_EQ(result, std::string("undefined: ") + rule.message);
        EXPECT_LT(seconds, 5.0);
      }
    }
  }
}

TEST_F(GelloLimits, TheReentryCapCountsBodiesRunInsideBodies) {
  const TObservationCompilation& compiled = Compile(
      "imports Model\ncontext Patient\n"
      "def: f(x : Integer) : Integer = if x = 0 then 0 else Sequence{x}->collect(y | f(y - 1))->size() endif\n"
      "Sequence{4, 9}->collect(n | f(n))",
      false);
  ASSERT_TRUE(compiled.ok);
  auto vm = MakeRef<TGelloVM>();
  vm->Load(compiled.yacc->Globals(), true);
  TGelloVMLimits limits = vm->GetLimits();
  // The outer collect's body, then one nested body per level of f.
  limits.max_reentry = 10;
  vm->SetLimits(limits);
  EXPECT_EQ(Describe(vm->Execute(NewPatient())), "Sequence(Integer) Sequence{1,1}");
  limits.max_reentry = 9;
  vm->SetLimits(limits);
  EXPECT_EQ(Describe(vm->Execute(NewPatient())), std::string("undefined: ") + kGelloVMRecursionLimit);
  EXPECT_EQ(vm->Getreentry_depth(), 0);
}

// A chain of one operator over a value read at run time: `terms` operands.
std::string OperatorChain(const std::string& op, const std::string& operand, int terms) {
  std::string text = operand;
  text.reserve(static_cast<std::size_t>(terms) * (operand.size() + op.size() + 2));
  for (int i = 1; i < terms; ++i) text += " " + op + " " + operand;
  return text;
}

TEST_F(GelloLimits, LongOperatorChainsCompileWithoutDeepRecursion) {
  struct {
    const char* op;
    const char* operand;
    int terms;
    std::string expected;
  } cases[] = {
      {"+", "latest.value", 5000, "Integer 35000"},
      {"and", "latest.value > 0", 5000, "Boolean true"},
      {"or", "latest.value < 0", 5000, "Boolean false"},
      // About 1 MB of source.
      {"+", "v", 250000, "Integer 1750000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " x " + std::to_string(c.terms));
    const std::string source = "imports Model\ncontext Patient\nlet v : Integer = latest.value\n" +
                               OperatorChain(c.op, c.operand, c.terms);
    // Compiled, built, run and freed on a thread with a 1 MB stack. What is measured is the
    // depth, not the time: the rule's clock is widened, since a megabyte of rule compiled in a
    // Debug build on a loaded machine can take longer than a rule's usual clock.
    std::string result;
    ASSERT_TRUE(RunOnThreadWithStack(kSmallStack, [&] {
      const TGelloRuleClockScope clock(std::chrono::minutes(5));
      const TObservationCompilation& compiled = Compile(source, false);
      ASSERT_TRUE(compiled.ok);
      result = Run(compiled, NewPatient());
      Compilations.clear();
    }));
    EXPECT_EQ(result, c.expected);
  }
}

// `depth` levels of one nesting the grammar allows, around the String value x; whether the
// builder sees a level for each (parentheses leave no node of their own), and how the result of
// 100 levels begins.
struct TNesting {
  const char* name;
  const char* open;
  const char* close;
  bool counted;
  const char* result;
};
const TNesting kNestings[] = {
    {"call arguments", "x.concat(", ")", true, "String aaaaaaaaaa"},
    {"parentheses", "(", ")", false, "String a"},
    {"if", "if true then ", " else 'b' endif", true, "String a"},
    {"collection bodies", "Sequence{1}->collect(y | ", ")->first()", true, "String a"},
    {"collection literals", "Sequence{", "}->first()", true, "String a"},
    {"tuples", "Tuple{a = ", "}", true, "Tuple <Tuple>"},
};

std::string Nested(const TNesting& nesting, int depth) {
  std::string text;
  for (int level = 0; level < depth; ++level) text += nesting.open;
  text += "x";
  for (int level = 0; level < depth; ++level) text += nesting.close;
  return text;
}

TEST_F(GelloLimits, DeepNestingIsCompiledOrRefusedNamingTheDepth) {
  const std::string refusal =
      "expression nested too deeply (more than " + std::to_string(kGelloMaxBuildDepth) + " levels)";
  // The parser's own bound on its stack, met first by the forms that take most of its entries.
  const std::string parserRefusal = "Parse stack overflow, 10000";
  for (const TNesting& nesting : kNestings) {
    for (const auto& [depth, smallStack] : {std::pair{400, true}, std::pair{3200, false}}) {
      SCOPED_TRACE(std::string(nesting.name) + " at " + std::to_string(depth));
      const std::string source = "imports Model\ncontext Patient\nlet x : String = 'a' in " +
                                 Nested(nesting, depth);
      std::string outcome;
      auto work = [&] {
        // What is measured is the depth, not the time: the rule's clock is widened for the
        // compile, the build and the run alike.
        const TGelloRuleClockScope clock(std::chrono::minutes(5));
        try {
          const TObservationCompilation& compiled = Compile(source, false);
          for (const std::string& message : compiled.messages) outcome += message + "\n";
          if (compiled.ok) outcome = Run(compiled, NewPatient());
        } catch (const std::exception& error) {
          outcome = error.what();
        }
        Compilations.clear();
      };
      if (smallStack)
        ASSERT_TRUE(RunOnThreadWithStack(kSmallStack, work));
      else
        work();
      if (!nesting.counted)
        EXPECT_EQ(outcome, "String a");
      else if (depth == 400)
        EXPECT_EQ(outcome, refusal);
      else
        EXPECT_TRUE(outcome == refusal || outcome.find(parserRefusal) != std::string::npos)
            << outcome.substr(0, 400);
    }
  }
  // Nesting within the bound compiles and runs.
  for (const TNesting& nesting : kNestings) {
    SCOPED_TRACE(nesting.name);
    const TObservationCompilation& compiled = Compile(
        "imports Model\ncontext Patient\nlet x : String = 'a' in " + Nested(nesting, 100), false);
    ASSERT_TRUE(compiled.ok);
    const std::string result = Run(compiled, NewPatient());
    EXPECT_TRUE(result.starts_with(nesting.result)) << result.substr(0, 200);
  }
}

// Built-in operations whose work grows with their input: an answer within the run's budget, or
// the budget's message. Each case may lower one limit (zero keeps the default).
TEST_F(GelloLimits, BuiltInsOverLargeInputsAnswerOrEndOnTheBudget) {
  const std::string ints = "Sequence{1 .. 20000}";
  const std::string later = "Sequence{10001 .. 30000}";
  const std::string texts = "Sequence{1 .. 20000}->collect(i | i.toChar())";
  const std::string reals = "Sequence{1 .. 20000}->collect(i | i * 1.0)";
  // About a million characters.
  const std::string million =
      "let s : String = Sequence{1 .. 20}->iterate(i; t : String = 'a' | t + t) in ";
  struct {
    std::string rule;
    std::string expected;
    std::int64_t milliseconds;
    std::int64_t elementBytes;
  } cases[] = {
      {ints + "->includesAll(" + ints + "->collect(i | 20001 - i))", "Boolean true", 0, 0},
      {texts + "->includesAll(" + texts + ")", "Boolean true", 0, 0},
      {ints + "->includesAll(" + later + ")", "Boolean false", 0, 0},
      {ints + "->excludesAll(Sequence{20001 .. 40000})", "Boolean true", 0, 0},
      // Integers and Reals of one value are equal, hashed or not.
      {reals + "->includesAll(" + ints + ")", "Boolean true", 0, 0},
      {ints + "->asSet()->union(" + later + "->asSet())->size()", "Integer 30000", 0, 0},
      {ints + "->asSet()->intersection(" + later + "->asSet())->size()", "Integer 10000", 0, 0},
      {ints + "->asSet()->intersection(" + later + "->asBag())->size()", "Integer 10000", 0, 0},
      {"let d : Set(Integer) = " + ints + "->asSet() - " + later + "->asSet() in d->size()",
       "Integer 10000", 0, 0},
      {ints + "->asSet()->symmetricDifference(" + later + "->asSet())->size()", "Integer 20000", 0,
       0},
      {"let a : Set(Integer) = " + ints + "->asSet()\nlet b : Set(Integer) = " + ints +
           "->collect(i | 20001 - i)->asSet()\na = b",
       "Boolean true", 0, 0},
      {"let a : Set(String) = " + texts + "->asSet()\nlet b : Set(Integer) = " + later +
           "->asSet()\na = b",
       "Boolean false", 0, 0},
      // Tuples have no hashed form: the scan ends on the clock.
      {"Sequence{1 .. 20000}->collect(i | Tuple{a = i})->excludesAll(Sequence{1 .. 20000}->"
       "collect(i | Tuple{a = i}))",
       std::string("undefined: ") + kGelloVMTimeLimit, 300, 0},
      // Each element made counts its bytes: 7,000 of them.
      {"Sequence{1 .. latest.value * 1000}->size()", std::string("undefined: ") + kGelloVMElementLimit, 0,
       1000 * TGelloVMLimits::kElementBytes},
      {million + "s.replace('a', 'bc').size()", "Integer 2097152", 0, 0},
      // Each replacement forms the text again: a million of them, in one pass.
      {million + "s.replace('aa', 'a').size()", "Integer 1", 0, 0},
      // A gigabyte asked for: the string budget ends it as it grows.
      {million + "s.replace('a', '" + std::string(1024, 'b') + "').size()",
       std::string("undefined: ") + kGelloVMStringLimit, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule.substr(0, 160));
    const TObservationCompilation& compiled =
        Compile("imports Model\ncontext Patient\n" + c.rule, false);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
    auto vm = MakeRef<TGelloVM>();
    vm->Load(compiled.yacc->Globals(), true);
    TGelloVMLimits limits;
    if (c.milliseconds) limits.max_milliseconds = c.milliseconds;
    if (c.elementBytes) limits.max_element_bytes = c.elementBytes;
    vm->SetLimits(limits);
    EXPECT_EQ(Describe(vm->Execute(NewPatient())), c.expected);
    Compilations.clear();
  }
}

TEST_F(GelloLimits, TenThousandLetsCompileWithoutScanningTheScope) {
  std::string source = "imports Model\ncontext Patient\n";
  for (int i = 0; i < 10000; ++i)
    source += "let v" + std::to_string(i) + " : Integer = " + std::to_string(i) + "\n";
  source += "v9999 + v1";
  const TObservationCompilation& compiled = Compile(source, false);
  ASSERT_TRUE(compiled.ok);
  EXPECT_EQ(Run(compiled, NewPatient()), "Integer 10000");
}

TEST_F(GelloLimits, ATextPastTheBoundIsRefusedBeforeTheParse) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  // A literal of a million elements, about 6 MB.
  std::string source = "Sequence{";
  for (int i = 0; i < 1000000; ++i) source += "1, ";
  source += "1}->size()";
  std::string message;
  try {
    parser->CompileGello(source, nullptr);
  } catch (const EGelloParser& error) {
    message = error.what();
  }
  EXPECT_NE(message.find("The GELLO text is too large: " + std::to_string(source.size()) +
                         " bytes, at most " + std::to_string(kMaxGelloTextBytes) +
                         " are compiled"),
            std::string::npos)
      << message;
  // At the bound a text is compiled.
  std::string within = "1" + std::string(kMaxGelloTextBytes - 2, ' ') + "1";
  within[kMaxGelloTextBytes / 2] = '+';
  EXPECT_TRUE(parser->CompileGello(within, nullptr));
  EXPECT_EQ(Describe(parser->RunGello(nullptr)), "Integer 2");
}

// A rule's compile, build and first run spend one clock: a run that would fit its own time limit
// ends when what is left of the compile's clock runs out, and the runs after it have their own.
TEST_F(GelloLimits, CompileAndFirstRunShareOneClock) {
  using std::chrono::steady_clock;
  // A few thousand instructions: the machine reads its clock more than once.
  const std::string loop = "Sequence{1 .. 5000}->collect(i | i * 2)->size()";
  {
    TRef<IGellov2Parser> parser = CreateGelloParser();
    steady_clock::time_point deadline;
    {
      const TGelloRuleClockScope clock(std::chrono::milliseconds(200));
      deadline = clock.Deadline();
      ASSERT_TRUE(parser->CompileGello(loop, nullptr));
    }
    // The compile's clock runs out before the run starts.
    while (steady_clock::now() <= deadline) std::this_thread::yield();
    EXPECT_EQ(Describe(parser->RunGello(nullptr)), std::string("undefined: ") + kGelloVMTimeLimit);
    EXPECT_EQ(Describe(parser->RunGello(nullptr)), "Integer 5000");
  }
  {
    // The parse spends the same clock: one already run out stops it at its first reading.
    std::string source;
    for (int i = 0; i < 2000; ++i) source += "let v" + std::to_string(i) + " : Integer = " + std::to_string(i) + "\n";
    source += "v1";
    TRef<IGellov2Parser> parser = CreateGelloParser();
    std::string message;
    {
      const TGelloRuleClockScope clock(std::chrono::milliseconds(0));
      try {
        parser->CompileGello(source, nullptr);
      } catch (const EGelloParser& error) {
        message = error.what();
      }
    }
    EXPECT_NE(message.find(kGelloCompileTimeLimit), std::string::npos) << message;
    // Without it the same text compiles.
    EXPECT_TRUE(parser->CompileGello(source, nullptr));
  }
  {
    // A rule that never ends, under the machine's own limit of 10 s: the compile's clock of
    // 300 ms ends it.
    TRef<IGellov2Parser> parser = CreateGelloParser();
    const auto start = steady_clock::now();
    TRef<IOCLAny> result;
    {
      const TGelloRuleClockScope clock(std::chrono::milliseconds(300));
      result = parser->ExecuteGello(
          "Sequence{1 .. 100000}->collect(i | Sequence{1 .. 100000}->select(j | j = i)->size())->size()",
          nullptr, nullptr, gello_version_unspecified);
    }
    EXPECT_EQ(Describe(result), std::string("undefined: ") + kGelloVMTimeLimit);
    EXPECT_LT(std::chrono::duration<double>(steady_clock::now() - start).count(), 3.0);
  }
}

// A build given no clock of its rule's compile (a machine loaded from compiled globals) spends the
// rule clock its thread holds, narrowed or widened, else one of its own.
TEST_F(GelloLimits, ABuildSpendsTheRuleClockOfItsThread) {
  std::string source = "imports Model\ncontext Patient\n";
  for (int i = 0; i < 800; ++i) source += "let v" + std::to_string(i) + " : Integer = latest.value + " + std::to_string(i) + "\n";
  source += "v1";
  const TObservationCompilation& compiled = Compile(source, false);
  ASSERT_TRUE(compiled.ok);
  struct {
    const char* name;
    std::optional<std::chrono::milliseconds> clock;
    std::string outcome;
  } cases[] = {
      {"a clock run out", std::chrono::milliseconds(0), kGelloCompileTimeLimit},
      {"a widened clock", std::chrono::minutes(5), "Integer 8"},
      {"no clock on the thread", std::nullopt, "Integer 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TGelloRuleClockScope> clock;
    if (c.clock) clock.emplace(*c.clock);
    std::string outcome;
    try {
      outcome = Run(compiled, NewPatient());
    } catch (const std::exception& error) {
      outcome = error.what();
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

// Call arguments nested in one another compile in time linear in their depth: the compile time
// per level at 2,000 levels stays within a small factor of that at 250 (in one run, medians of
// three; the factor was 7 when every name searched the whole depth, and is about 1.3).
TEST_F(GelloLimits, NestedCallArgumentsCompileInTimePerLevel) {
  auto nested = [](int depth) {
    std::string text = "let s : Sequence(Integer) = Sequence{1}\n";
    for (int i = 0; i < depth; ++i) text += "s->including(";
    text += "s";
    for (int i = 0; i < depth; ++i) text += ")";
    return text;
  };
  auto perLevel = [&](int depth) {
    const std::string source = nested(depth);
    std::vector<double> millis;
    for (int run = 0; run < 3; ++run) {
      TRef<IGellov2Parser> parser = CreateGelloParser();
      const auto start = std::chrono::steady_clock::now();
      parser->CompileGello(source, nullptr);
      millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    return millis[1] / depth;
  };
  const double shallow = perLevel(250);
  const double deep = perLevel(2000);
  EXPECT_LT(deep, 3 * shallow) << "per level: " << shallow << " ms at 250, " << deep << " ms at 2,000";
}

}  // namespace
}  // namespace halyard
