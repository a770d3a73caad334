// The deepest rule of each way GELLO nests that the parser admits is compiled or refused, built
// or refused, and freed on a thread with a 1 MB stack: nothing from the parse to the release of
// the trees it made takes native frames per level. Each rule runs in a child process, so that a
// crash is an answer the test reads.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/gello/GelloBoundedRun.h"
#include "GelloObservationModel.h"
#include "gello/GelloCodeBuilder.h"
#include "gello/GelloCompileLimits.h"
#include "gello/GelloVM.h"

namespace halyard {
namespace {

using namespace gellotest;

// The observation model with a patient's next patient, so that a chain of properties can be as
// long as a rule.
class GelloDeepRules : public GelloObservationTest {
 protected:
  void SetUp() override {
    GelloObservationTest::SetUp();
    Patient->AddMember(MakeRef<TRTTIProperty>("next", TRef<IRTTIClass>(Patient)));
  }

 public:
  const TObservationCompilation& CompileRule(const std::string& rule, bool parseTree) {
    return Compile(rule, false, parseTree);
  }
  std::string RunRule(const TObservationCompilation& compiled) { return Run(compiled, NewPatient()); }
  void Forget() { Compilations.clear(); }
};

const char* const kDeepRuleHeader = "imports Model\ncontext Patient\n";

// One way of nesting: the text before the nesting (lets the levels use), what each level opens
// with (given its level, from 0 innermost), what stands innermost, what each level closes with,
// and the text after the nesting. A chain nests through left recursion: each level adds to the
// end, and nothing opens it.
struct TDeepForm {
  const char* name;
  const char* prelude;
  std::string (*open)(int level);
  const char* innermost;
  const char* close;
  const char* suffix;
  // What the rule at that depth gives when the builder takes it whole (a chain is built in a
  // loop, parentheses leave no node); empty where it nests past the builder's bound.
  std::string (*result)(int depth);
  // A chain, which the parser admits up to the bound on a text's size.
  bool chain = false;
  // Compiled in time or memory that grows faster than its depth (each level a scope of its own,
  // or a class named after the class of the level inside it).
  bool slow = false;
};

// The levels of a chain: far more than a pass with a frame per level survives on 1 MB, and quick
// to compile (the longest chains, of a megabyte, are compiled in GelloLimits).
constexpr int kChainLevels = 20000;

std::string Text(const char* text) { return text; }
std::string Refused(int) { return std::string(); }

const TDeepForm kDeepForms[] = {
    {"call arguments", "let s : Sequence(Integer) = Sequence{1} in ",
     [](int) { return Text("s->including("); }, "s", ")", "", Refused},
    {"method arguments", "let x : String = 'a' in ", [](int) { return Text("x.concat("); }, "x", ")", "",
     Refused},
    {"index arguments", "let s : Sequence(Integer) = Sequence{1} in ", [](int) { return Text("s["); }, "1",
     "]", "", Refused},
    {"select bodies", "let s : Sequence(Integer) = Sequence{1} in ",
     [](int) { return Text("s->select(y | "); }, "y > 0", ")->notEmpty()", "", Refused, false, true},
    {"collect bodies", "let x : String = 'a' in ", [](int) { return Text("Sequence{1}->collect(y | "); },
     "x", ")->first()", "", Refused, false, true},
    {"iterate bodies", "let s : Sequence(Integer) = Sequence{1} in ",
     [](int level) { return "s->iterate(y; a" + std::to_string(level) + " : Integer = 0 | "; }, "1", ")",
     "", Refused, false, true},
    {"parentheses", "let x : String = 'a' in ", [](int) { return Text("("); }, "x", ")", "",
     [](int) { return Text("String a"); }},
    {"right operands in parentheses", "let i : Integer = latest.value in ",
     [](int) { return Text("i + ("); }, "i", ")", "", Refused},
    {"if", "let x : String = 'a' in ", [](int) { return Text("if x = 'a' then "); }, "x",
     " else 'b' endif", "", Refused},
    {"if with let", "let x : String = 'a' in ",
     [](int level) { return "if x = 'a' then let v" + std::to_string(level) + " : String = x in "; }, "x",
     " else 'b' endif", "", Refused, false, true},
    {"not", "let b : Boolean = latest.value > 0 in ", [](int) { return Text("not "); }, "b", "", "",
     [](int depth) { return Text(depth % 2 ? "Boolean false" : "Boolean true"); }},
    {"minus", "let i : Integer = latest.value in ", [](int) { return Text("- "); }, "i", "", "",
     [](int depth) { return Text(depth % 2 ? "Integer -7" : "Integer 7"); }},
    {"collection literals", "let x : String = 'a' in ", [](int) { return Text("Sequence{"); }, "x",
     "}->first()", "", Refused},
    {"literals of literals", "let x : String = 'a' in ", [](int) { return Text("Sequence{"); }, "x", "}",
     "", Refused, false, true},
    {"constant literals of literals", "", [](int) { return Text("Sequence{"); }, "1", "}", "", Refused,
     false, true},
    {"tuples", "let x : String = 'a' in ", [](int) { return Text("Tuple{a = "); }, "x", "}", "", Refused},
    {"method bodies", "def: f(i : Integer) : Integer = ", [](int) { return Text("i + ("); }, "i", ")",
     "\nf(latest.value)", Refused},
    // A package's classes are resolved when it ends; its methods are built only when called.
    {"bodies of a package's methods", "package P\nclass A\ntotal(i : Integer) : Integer = ",
     [](int) { return Text("i + ("); }, "i", ")", "\nendpackage", [](int) { return Text("null"); }},
    {"types", "let t : ", [](int) { return Text("Sequence("); }, "Integer", ")", " = null in t->isEmpty()",
     [](int) { return Text("null"); }, false, true},
    {"operator chains", "let i : Integer = latest.value\ni", [](int) { return Text(""); }, "", " + i", "",
     [](int depth) { return "Integer " + std::to_string(7 * (depth + 1)); }, true},
    {"property chains", "", [](int) { return Text(""); }, "next", ".next", "", Refused, true},
    {"call chains", "let x : String = 'a'\nx", [](int) { return Text(""); }, "", ".concat(x)", "",
     [](int depth) { return "String " + std::string(static_cast<std::size_t>(depth) + 1, 'a'); }, true},
    // A chain as an iteration's body, which the choice of its fast form walks.
    {"call chains in a body", "let x : String = 'a'\nSequence{x}->collect(y | y", [](int) { return Text(""); }, "",
     ".concat(y)", ")->first()",
     [](int depth) { return "String " + std::string(static_cast<std::size_t>(depth) + 1, 'a'); }, true},
    {"operator chains in a body", "let i : Integer = latest.value\nSequence{i}->collect(y | y",
     [](int) { return Text(""); }, "", " + y", ")->first()",
     [](int depth) { return "Integer " + std::to_string(7 * (depth + 1)); }, true},
    {"collection operation chains", "let s : Sequence(Integer) = Sequence{1}\ns",
     [](int) { return Text(""); }, "", "->asSet()", "", Refused, true},
};

std::string DeepRule(const TDeepForm& form, int depth) {
  // A package statement stands alone.
  std::string text = std::string_view(form.prelude).starts_with("package ") ? form.prelude
                                                                            : kDeepRuleHeader + std::string(form.prelude);
  for (int level = depth - 1; level >= 0; --level) text += form.open(level);
  text += form.innermost;
  for (int level = 0; level < depth; ++level) text += form.close;
  return text + form.suffix;
}

// Whether the parser takes the text: its grammar alone, without the compiler's actions.
bool ParserAdmits(const std::string& text) {
  if (text.size() > kMaxGelloTextBytes) return false;
  TRef<TParserBase> parser = TParserBase::CreateForParser(kGelloLexResource, kGelloYaccResource,
                                                          kGelloLexClass, kGelloYaccClass);
  auto* yacc = dynamic_cast<Gello_rev2a_norwYaccClass*>(parser->GetParser());
  TStringList messages;
  yacc->SetMessages(&messages);
  yacc->SetGrammarOnly(true);
  bool parsed = false;
  try {
    parsed = parser->Parse(text);
  } catch (const std::exception&) {
    // The parse stack's own bound.
  }
  yacc->SetMessages(nullptr);
  return parsed;
}

// The deepest nesting of the form the parser admits: doubled until it refuses, then halved in.
int DeepestAdmitted(const TDeepForm& form) {
  int admitted = 1;
  int refused = 2;
  while (ParserAdmits(DeepRule(form, refused))) {
    admitted = refused;
    refused *= 2;
    if (form.chain && admitted >= kChainLevels) {
      EXPECT_TRUE(ParserAdmits(DeepRule(form, kChainLevels)));
      return kChainLevels;
    }
  }
  while (refused - admitted > 1) {
    const int middle = admitted + (refused - admitted) / 2;
    (ParserAdmits(DeepRule(form, middle)) ? admitted : refused) = middle;
  }
  return admitted;
}

const std::string kBuilderRefusal =
    "expression nested too deeply (more than " + std::to_string(kGelloMaxBuildDepth) + " levels)";
// The bound on the depth of a kept parse tree.
const std::string kTreeRefusal = "expression nested too deeply";

// What compiling, building, running and freeing the rule on a thread with a 1 MB stack answers,
// read in a child process: the result, the messages, or how the child ended.
TChildOutcome CompiledOnASmallStack(GelloDeepRules& test, const std::string& rule, bool parseTree) {
  return RunInBoundedChild(4ull << 30, 300, [&] {
    std::string answer;
    RunOnThreadWithStack(kSmallStack, [&] {
      // The rule's clock is widened: what is measured is the depth, not the time.
      const TGelloRuleClockScope clock(std::chrono::minutes(5));
      try {
        const TObservationCompilation& compiled = test.CompileRule(rule, parseTree);
        for (const std::string& message : compiled.messages) answer += message + "\n";
        if (compiled.ok) answer = test.RunRule(compiled);
      } catch (const std::exception& error) {
        answer = error.what();
      }
      test.Forget();
    });
    return answer;
  });
}

// Values a run makes nest as deep as it runs: a collection an iterate wraps in a new one at
// every element, and a tuple it wraps so. Each is freed on the small stack with the machine.
TEST_F(GelloDeepRules, ValuesARunNestsAreFreedOnASmallStack) {
  const std::pair<const char*, const char*> rules[] = {
      {"Sequence{1 .. 100000}->iterate(i; acc : Any = 0 | Sequence{acc}).oclIsDefined()", "Boolean true"},
      {"Sequence{1 .. 100000}->iterate(i; acc : Bag(Any) = Bag{} | Bag{i, acc})->size()", "Integer 2"},
      {"Sequence{1 .. 100000}->iterate(i; acc : Any = 0 | Tuple{a = acc, b = i}).oclIsDefined()", "Boolean true"},
  };
  for (const auto& [rule, answer] : rules) {
    SCOPED_TRACE(rule);
    const TChildOutcome outcome = CompiledOnASmallStack(*this, kDeepRuleHeader + std::string(rule), false);
    EXPECT_TRUE(outcome.answered) << outcome.answer;
    if (outcome.answered) {
      EXPECT_EQ(outcome.answer, answer);
    }
  }
}

class GelloDeepestRules : public GelloDeepRules, public ::testing::WithParamInterface<TDeepForm> {};

std::string DeepFormName(const ::testing::TestParamInfo<TDeepForm>& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

TEST_P(GelloDeepestRules, AreCompiledOrRefusedAndFreedOnASmallStack) {
  const TDeepForm& form = GetParam();
  const int depth = DeepestAdmitted(form);
  const std::string rule = DeepRule(form, depth);
  SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(depth) + " levels, " +
               std::to_string(rule.size()) + " bytes");
  // Deep enough that a pass taking a frame per level would need far more than 1 MB.
  EXPECT_GT(depth, 1000);
  for (bool parseTree : {false, true}) {
    SCOPED_TRACE(parseTree ? "with the parse tree kept" : "without the parse tree");
    const TChildOutcome outcome = CompiledOnASmallStack(*this, rule, parseTree);
    ASSERT_TRUE(outcome.answered) << outcome.answer;
    const std::string& answer = outcome.answer;
    const std::string result = form.result(depth);
    if (!result.empty() && !parseTree) {
      EXPECT_EQ(answer, result);
    } else {
      // Refused by the builder's bound, or where the parse tree is kept by the bound on its
      // depth; never by the parser, which admitted the text.
      EXPECT_TRUE(answer == kBuilderRefusal || (parseTree && answer.find(kTreeRefusal) != std::string::npos) ||
                  answer == result)
          << answer.substr(0, 300);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachNesting, GelloDeepestRules, ::testing::ValuesIn(kDeepForms), DeepFormName);

// The builder's own bound takes a good part of the 1 MB; past the parser's bound (a parser with a
// deeper stack), the passes before the builder and the release are shown to take no frames per
// level: four times the deepest rule the parser admits compiles to the builder's refusal. Chains
// are as long as the text, and the slow forms would spend their time and memory elsewhere.
class GelloFourTimesDeeperRules : public GelloDeepestRules {};

TEST_P(GelloFourTimesDeeperRules, TakeNoFramesPerLevel) {
  const TDeepForm& form = GetParam();
  const int depth = 4 * DeepestAdmitted(form);
  TContextYacc::StackBound() = 1000000;
  const TChildOutcome outcome = CompiledOnASmallStack(*this, DeepRule(form, depth), false);
  TContextYacc::StackBound() = 0;
  SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(depth) + " levels");
  ASSERT_TRUE(outcome.answered) << outcome.answer;
  const std::string result = form.result(depth);
  EXPECT_EQ(outcome.answer, result.empty() ? kBuilderRefusal : result);
}

// Two tuples nested as deep side by side in a collection literal, of the same parts and of parts
// that widen: their classes are compared, and widened part by part, only as deep as the builder
// builds, so that tuples nested deeper take no frames per level there either.
TEST_F(GelloDeepRules, TuplesBesideTuplesTakeNoFramesPerLevel) {
  const int depth = 8000;
  auto nested = [&](const char* innermost) {
    std::string text;
    for (int level = 0; level < depth; ++level) text += "Tuple{a = ";
    return text + innermost + std::string(static_cast<std::size_t>(depth), '}');
  };
  for (const char* second : {"1", "2.5"}) {
    SCOPED_TRACE(second);
    const std::string rule = std::string(kDeepRuleHeader) + "Sequence{" + nested("1") + ", " + nested(second) + "}";
    TContextYacc::StackBound() = 1000000;
    const TChildOutcome outcome = CompiledOnASmallStack(*this, rule, false);
    TContextYacc::StackBound() = 0;
    ASSERT_TRUE(outcome.answered) << outcome.answer;
    EXPECT_EQ(outcome.answer, kBuilderRefusal);
  }
}

std::vector<TDeepForm> FormsFourTimesDeeper() {
  std::vector<TDeepForm> forms;
  for (const TDeepForm& form : kDeepForms)
    if (!form.chain && !form.slow) forms.push_back(form);
  return forms;
}

INSTANTIATE_TEST_SUITE_P(EachNesting, GelloFourTimesDeeperRules, ::testing::ValuesIn(FormsFourTimesDeeper()),
                         DeepFormName);

}  // namespace
}  // namespace halyard
