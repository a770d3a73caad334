// Compiled GELLO run end to end: source through the front end, or a tree built by hand where the
// front end does not compile the construct yet, then the code builder and the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GelloProgramSupport.h"
#include "gello/GelloRange.h"
#include "gello/GelloVMInstructions.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "support/ScopedEnv.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloRun = GelloRegistryTest;

TRef<IOCLAny> IntegerValue(std::int64_t value) {
  return TRef<IOCLAny>(MakeRef<TOCLInteger>(value).get());
}
TRef<IOCLAny> StringValue(const std::string& value) {
  return TRef<IOCLAny>(TOCLString::CreateValued(value).get());
}

std::string RunSource(const std::string& source) {
  return RunProgram(CompileProgram(source));
}

// Non-constant operands: a conditional with a comparison the front end does not fold.
const std::string kTrue = "((if true then 1 else 0 endif) = 1)";
const std::string kFalse = "((if true then 1 else 0 endif) = 2)";
const std::string kUnknown = "(" + kTrue + " and unknown)";
// A Boolean that is undefined: the comparison of a failed division.
const std::string kUndefined = "((if true then 1 else 0 endif) / 0 > 0)";

TEST_F(GelloRun, SourceTable) {
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"42", "Integer 42"},
      {"2.5", "Real 2.5"},
      {"'abc'", "String abc"},
      {"true", "Boolean true"},
      {"unknown", "Boolean unknown"},
      {"null", "null"},
      {"Sequence{1, 2}", "Sequence(Integer) Sequence{1,2}"},
      // at, first and last are typed by the element: members of the element compile on them.
      {"Sequence{3, 4}->last() + 1", "Integer 5"},
      {"Sequence{'ab', 'c'}->first().size()", "Integer 2"},
      {"Sequence{'ab', 'c'}->at(2).concat('d')", "String cd"},
      // Arithmetic at run time.
      {"(if true then 7 else 0 endif) div 2", "Integer 3"},
      {"(if true then 7 else 0 endif) / 2", "Real 3.5"},
      {"(if true then 7 else 0 endif) - 10 * 2", "Integer -13"},
      {"(if true then 'ab' else '' endif) + 'c'", "String abc"},
      {"(if true then 1 else 0 endif) / 0",
       "undefined: Native method exception: Integer./ [Floating point division by zero]"},
      // Three-valued operators with null and undefined operands.
      {kTrue + " and null", "Boolean unknown"},
      {kFalse + " and null", "Boolean false"},
      {kTrue + " or null", "Boolean true"},
      {kFalse + " or null", "Boolean unknown"},
      {kTrue + " xor null", "Boolean unknown"},
      {kUndefined + " and false", "Boolean false"},
      {kUndefined + " and true", "Boolean unknown"},
      {kUndefined + " or true", "Boolean true"},
      {kUndefined + " xor " + kUndefined, "null"},
      {"not " + kUnknown, "Boolean unknown"},
      {"not " + kFalse, "Boolean true"},
      // The three routes of a branch.
      {"if " + kTrue + " then 'yes' else 'no' endif", "String yes"},
      {"if " + kFalse + " then 'yes' else 'no' endif", "String no"},
      {"if " + kUnknown + " then 'yes' else 'no' endif", "null"},
      // An undefined Boolean is decided by its stored value, unknown.
      {"if " + kUndefined + " then 'yes' else 'no' endif", "null"},
      // A constant condition that is no Boolean is left to the run.
      {"if null then 1 else 2 endif", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunSource(c.source), c.expected) << c.source;
}

TEST_F(GelloRun, TupleLiteralsFromSource) {
  // Constant members: one literal built at compile time; a member computed: constructed.
  struct {
    const char* source;
    std::size_t literals;
    const char* a;
  } cases[] = {
      {"Tuple{a = 1, b = 'x'}", 1, "Integer 1"},
      {"Tuple{a = (if true then 1 else 0 endif) + 1, b = 'x'}", 3, "Integer 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TProgram program = CompileProgram(c.source);
    std::size_t literals = 0;
    TRef<TGelloVMExecutable> code = BuildExecutable(program);
    for (std::int32_t i = 0; i < code->Getcode_pc(); ++i)
      if (dynamic_cast<const T_LITERAL*>(code->Getcode()[static_cast<std::size_t>(i)].get()))
        ++literals;
    EXPECT_EQ(literals, c.literals);
    TRef<IOCLAny> tuple = Machine(program)->Execute(nullptr);
    ASSERT_TRUE(tuple);
    EXPECT_EQ(Describe(Supports<IOCLAny>(tuple->GetPropertyByName("a"))), c.a);
    EXPECT_EQ(Describe(Supports<IOCLAny>(tuple->GetPropertyByName("b"))), "String x");
  }
}

TEST_F(GelloRun, UnknownConditionWithNullChecking) {
  TRef<TGelloVM> vm = Machine(CompileProgram("if " + kUnknown + " then 'yes' else 'no' endif"));
  vm->Setnull_checking(true);
  EXPECT_EQ(Describe(vm->Execute(nullptr)), "undefined: unknown value in IF expression");
}

TEST_F(GelloRun, TreeTable) {
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIClass> string = StringClass();
  TRef<IRTTIClass> any = SystemClass(&TOCLSystemClasses::Any);
  TRef<IRTTIClass> pq = IsoClass("PQ");
  TRef<IRTTIClass> factory = IsoClass("Factory");
  ASSERT_TRUE(pq && factory);
  TRef<IRTTIMethod> asType = MethodOf(any, "oclAsType", 1);
  TRef<IRTTIMethod> matches = MethodOf(string, "matches", 1);
  TRef<IRTTIMethod> implies = MethodOf(BooleanClass(), "implies", 1);
  ASSERT_TRUE(asType && matches && implies);
  TRef<IRTTIValue> trueValue = Op("=", Name("Self", integer), Name("Self", integer));

  // Factory.PQ(2500, 'g').convert('kg').value
  TRef<IRTTIValue> made =
      Call(MethodOf(factory, "PQ", 2), MakeRef<TRTTIClassLiteral>(factory), {Int(2500), Str("g")});
  TRef<IRTTIValue> converted = Call(MethodOf(pq, "convert", 1), made, {Str("kg")});
  TRef<IRTTIProperty> valueProperty = pq->GetPropertyByName("value");
  ASSERT_TRUE(valueProperty);
  TRef<IRTTIValue> value =
      MakeRef<TRTTIPropertyRef>("value", RealClass(), valueProperty, converted);

  // Tuple{a = Self + 1}: not constant, so built at run time.
  auto tupleClass = MakeRef<TRTTIClass>("Tuple(a)", SystemClass(&TOCLSystemClasses::Tuple));
  tupleClass->SetIsTuple(true);
  tupleClass->AddMember(MakeRef<TRTTIProperty>("a", integer));
  TRef<IRTTIValue> tuple = MakeRef<TRTTITupleValue>(
      tupleClass, nullptr, ListOf({Let("a", Op("+", Name("Self", integer), Int(1)))}));
  TRef<IRTTIValue> tupleMember = MakeRef<TRTTIPropertyRef>("a", integer, nullptr, tuple);

  struct {
    const char* what;
    TRef<IRTTIValue> tree;
    TRef<IOCLAny> context;
    std::string expected;
  } cases[] = {
      {"cast up", Call(asType, Name("Self", integer), {MakeRef<TRTTIClassLiteral>(RealClass())}),
       IntegerValue(5), "Integer 5"},
      {"cast across", Call(asType, Name("Self", integer), {MakeRef<TRTTIClassLiteral>(string)}),
       IntegerValue(5), "undefined: oclAsType: invalid type cast"},
      {"cast of null", Call(asType, Name("Self", integer), {MakeRef<TRTTIClassLiteral>(string)}),
       nullptr, "null"},
      {"matches part", Call(matches, Name("Self", string), {Str("b.d")}), StringValue("abcde"),
       "Boolean true"},
      {"matches not", Call(matches, Name("Self", string), {Str("^c")}), StringValue("abcde"),
       "Boolean false"},
      {"matches null", Call(matches, Name("Self", string), {Str("a")}), nullptr, "null"},
      {"matches bad pattern", Call(matches, Name("Self", string), {Str("(")}), StringValue("abcde"),
       "undefined: regex failure in T_MATCHES.execute"},
      {"implies unknown",
       Call(implies, trueValue, {MakeRef<TRTTIBooleanLiteral>(BooleanClass(), rtti_unknown)}),
       IntegerValue(1), "Boolean unknown"},
      {"implies false",
       Call(implies, trueValue, {MakeRef<TRTTIBooleanLiteral>(BooleanClass(), rtti_false)}),
       IntegerValue(1), "Boolean false"},
      {"condition no Boolean",
       MakeRef<TRTTIConditional>(integer, Op("+", Name("Self", integer), Int(1)), Int(1), Int(2)),
       IntegerValue(1), "undefined: undefined value in IF expression"},
      {"ISO PQ convert and value", value, nullptr, "Real 2.5"},
      {"tuple constructor", tupleMember, IntegerValue(41), "Integer 42"},
      {"factory", MakeRef<TRTTIClassLiteral>(factory), nullptr, "Factory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string result = RunProgram(WithMainBlock(Block({}, c.tree)), c.context);
    EXPECT_EQ(result.substr(0, c.expected.size()), c.expected) << result;
  }
}

// A rule over a dose compares it with its limit as amounts, whatever the units of each.
TEST_F(GelloRun, DoseRulesCompareAcrossUnits) {
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"Factory.PQ(1000, 'mg') >= Factory.PQ(1, 'g')", "Boolean true"},
      {"Factory.PQ(1000, 'mg') < Factory.PQ(1, 'g')", "Boolean false"},
      {"Factory.PQ(1000, 'mg') = Factory.PQ(1, 'g')", "Boolean true"},
      {"Factory.PQ(1, 'g') = Factory.PQ(1000, 'mg')", "Boolean true"},
      {"Factory.PQ(999, 'mg') >= Factory.PQ(1, 'g')", "Boolean false"},
      {"Factory.PQ(1, 'mg') = Factory.PQ(1, 's')", "Boolean false"},
      // Three doses of 100 mg against a 300 mg limit; products, quotients and sums across
      // units of exact ratio are the amounts they are on paper, written as shortest decimals.
      {"Factory.PQ(0.1, 'g') * 3 <= Factory.PQ(300, 'mg')", "Boolean true"},
      {"Factory.PQ(0.1, 'g') * 3", "PQ 0.3 g"},
      {"Factory.PQ(0.3, 'g') / 3", "PQ 0.1 g"},
      {"Factory.PQ(0.1, 'g') + Factory.PQ(0.2, 'g')", "PQ 0.3 g"},
      {"Factory.PQ(1, 'h') + Factory.PQ(20, 'min') = Factory.PQ(80, 'min')", "Boolean true"},
      {"Factory.PQ(1, 'd') + Factory.PQ(8, 'h') = Factory.PQ(32, 'h')", "Boolean true"},
      {"Factory.PQ(1, 'inch') + Factory.PQ(1, 'mm') = Factory.PQ(26.4, 'mm')", "Boolean true"},
      // Plain Reals stay binary.
      {"0.1 * 3 = 0.3", "Boolean false"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunSource("imports iso_21090_datatypes " + c.source), c.expected) << c.source;
}

// A rule's stamps and durations are both seconds: elapsed time across Sydney's spring night, and
// two dates one calendar day apart over it.
TEST_F(GelloRun, TimeRulesCountElapsedTimeAndCalendarDays) {
  TScopedTimeZone zone("Australia/Sydney");
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"Factory.TS('20201005') - Factory.TS('20201004')", "PQ 86400 s"},
      {"Factory.TS('20201005') - Factory.TS('20201004') = Factory.PQ(1, 'd')", "Boolean true"},
      {"Factory.TS('202010040100') + Factory.PQ(2, 'h')", "TS 20201004040000.000"},
      {"Factory.TS('202010040100') + Factory.PQ(2, 'h') - Factory.TS('202010040100')", "PQ 7200 s"},
      {"Factory.TS('20201004') + Factory.PQ(1, 'd')", "TS 20201005"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunSource("imports iso_21090_datatypes " + c.source), c.expected) << c.source;
}

// rec(n) = if n = 0 then 0 else <body> endif, called as rec(Self). The body calls its own
// method: `made` keeps the method so that the test can break the cycle when done.
TProgram RecursiveProgram(bool tail, bool endless, std::vector<TRef<IRTTIMethod>>& made) {
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIMethod> rec = GelloMethod("rec", integer, {"n"}, integer);
  made.push_back(rec);
  TRef<IRTTIValue> n = Name("n", integer);
  TRef<IRTTIValue> again = Call(rec, nullptr, {endless ? n : Op("-", n, Int(1))});
  if (!tail) again = Op("+", again, Int(1));
  rec->SetResultValue(MakeRef<TRTTIConditional>(integer, Op("=", n, Int(0)), Int(0), again));
  return WithMainBlock(Block({}, Call(rec, nullptr, {Name("Self", integer)})));
}

TEST_F(GelloRun, RecursionAndLimits) {
  // A tail call reuses its frame: a million deep in constant stack. What is checked is the
  // stack, not the speed: the clock is given room for a Debug build on a loaded machine.
  std::vector<TRef<IRTTIMethod>> made;
  TRef<TGelloVM> tail = Machine(RecursiveProgram(true, false, made));
  TGelloVMLimits roomy = tail->GetLimits();
  roomy.max_milliseconds = 10 * TGelloVMLimits::kDefaultMilliseconds;
  tail->SetLimits(roomy);
  EXPECT_EQ(Describe(tail->Execute(IntegerValue(1000000))), "Integer 0");
  EXPECT_EQ(tail->Get_sp(), -1);

  // Non-tail recursion meets the frame cap, and the machine is usable again.
  TRef<TGelloVM> deep = Machine(RecursiveProgram(false, false, made));
  EXPECT_EQ(Describe(deep->Execute(IntegerValue(50))), "Integer 50");
  EXPECT_EQ(Describe(deep->Execute(IntegerValue(20000))),
            "undefined: VM recursion limit exceeded.");
  EXPECT_EQ(deep->Get_sp(), -1);
  EXPECT_EQ(Describe(deep->Execute(IntegerValue(7))), "Integer 7");

  // An endless loop meets the cycle budget; the next run succeeds.
  TRef<TGelloVM> endless = Machine(RecursiveProgram(true, true, made));
  TGelloVMLimits limits = endless->GetLimits();
  limits.max_cycles = 100000;
  endless->SetLimits(limits);
  EXPECT_EQ(Describe(endless->Execute(IntegerValue(1))),
            "undefined: VM instruction cycles exceeded.");
  EXPECT_EQ(Describe(endless->Execute(IntegerValue(0))), "Integer 0");
  for (const TRef<IRTTIMethod>& method : made) method->SetResultValue(nullptr);
}

TEST_F(GelloRun, NullCheckingSettings) {
  TRef<IRTTIClass> integer = IntegerClass();
  TProgram plusArgument = WithMainBlock(Block({}, Op("+", Name("Self", integer), Null())));
  TProgram plusOne = WithMainBlock(Block({}, Op("+", Name("Self", integer), Int(1))));
  TProgram divide = WithMainBlock(Block({}, Op("/", Name("Self", integer), Int(0))));
  struct {
    const char* what;
    const TProgram* program;
    TRef<IOCLAny> context;
    bool nullChecking;
    TGelloVMNullChecking params;
    std::string expected;
  } cases[] = {
      {"null receiver, checking off", &plusOne, nullptr, false, null_check_none, "null"},
      {"null receiver, checking on", &plusOne, nullptr, true, null_check_none,
       "undefined: null instance call to native method. +"},
      {"null argument, nil check", &plusArgument, IntegerValue(1), false, null_check_nil,
       "undefined: "},
      {"null argument, full check", &plusArgument, IntegerValue(1), true, null_check_full,
       "undefined: "},
      {"native exception", &divide, IntegerValue(1), false, null_check_none,
       "undefined: Native method exception: Integer./ [Floating point division by zero]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRef<TGelloVM> vm = Machine(*c.program);
    vm->Setnull_checking(c.nullChecking);
    vm->Setnull_checking_params(c.params);
    EXPECT_EQ(Describe(vm->Execute(c.context)), c.expected);
  }
  // Without the check the method itself meets the null argument.
  TRef<TGelloVM> unchecked = Machine(plusArgument);
  std::string result = Describe(unchecked->Execute(IntegerValue(1)));
  EXPECT_EQ(result.substr(0, 36), "undefined: Native method exception: ") << result;
}

// ----------------------------------------------------------------------------------------------
// The front end's runs

std::string Variable(const TRef<IGellov2Parser>& parser, const std::string& name) {
  TRef<IOCLTuple> vars = parser->GetVars();
  if (!vars) return "no vars";
  return Describe(Supports<IOCLAny>(vars->GetPropertyByName(name)));
}

TEST_F(GelloRun, FrontEndRunsKeepTheMachineUntilTheNextCompilation) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  parser->CompileGello("(if true then 20 else 0 endif) + 1", nullptr);
  EXPECT_EQ(Describe(parser->RunGello(IntegerValue(5))), "Integer 21");
  TRef<IOCLTuple> first = parser->GetVars();
  EXPECT_EQ(Variable(parser, "_Context_"), "Integer 5");
  EXPECT_EQ(Variable(parser, "_Result_"), "Integer 21");
  EXPECT_EQ(Describe(parser->RunGello(nullptr)), "Integer 21");
  EXPECT_NE(parser->GetVars().get(), first.get());
  EXPECT_EQ(Variable(parser, "_Context_"), "null");

  // A new compilation drops the machine: the next run has the new program.
  parser->CompileGello("'second'", nullptr);
  EXPECT_EQ(Describe(parser->RunGello(nullptr)), "String second");

  // Build gives a machine of one's own each time.
  TRef<IGelloVM> own = parser->Build(false);
  EXPECT_NE(own.get(), parser->Build(false).get());
  EXPECT_EQ(Describe(own->Execute(nullptr)), "String second");
}

TEST_F(GelloRun, ExecuteGelloCompilesAndRuns) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  EXPECT_EQ(Describe(parser->ExecuteGello("(if true then 2 else 0 endif) * 3", nullptr, nullptr,
                                          gello_version_unspecified)),
            "Integer 6");
  EXPECT_FALSE(parser->GetContextClass());
  EXPECT_EQ(Describe(parser->ExecuteGello("1", IntegerValue(9), nullptr, gello_version_2_0)),
            "Integer 1");
  EXPECT_EQ(parser->GetContextClass().get(), IntegerClass().get());
  EXPECT_EQ(Variable(parser, "_Context_"), "Integer 9");
  EXPECT_THROW(parser->ExecuteGello("1 +", nullptr, nullptr, gello_version_unspecified),
               EGelloParser);
}

TEST_F(GelloRun, AFailedRunIsAnUndefinedResultKeptAsTheException) {
  TRef<IRTTIMethod> matches = MethodOf(StringClass(), "matches", 1);
  TProgram program =
      WithMainBlock(Block({}, Call(matches, Name("Self", StringClass()), {Str("(")})));
  TRef<IOCLAny> result = program.parser->RunGello(StringValue("x"));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->unDefined());
  EXPECT_EQ(Variable(program.parser, "_Exception_"), Describe(result));
  // The same machine runs again.
  EXPECT_EQ(Describe(program.parser->RunGello(StringValue("y"))), Describe(result));
}

// Ranges whose bounds are computed: the integers are added when the literal is built.
const std::string kThree = "(if true then 3 else 0 endif)";

TEST_F(GelloRun, RangesWithComputedBounds) {
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"let n : Integer = 3 in Sequence{1 .. n}", "Sequence(Integer) Sequence{1,2,3}"},
      {"Sequence{Sequence{4, 5, 6}->size() .. 5}", "Sequence(Integer) Sequence{3,4,5}"},
      {"Sequence{0, " + kThree + " .. " + kThree + ", 9}", "Sequence(Integer) Sequence{0,3,9}"},
      {"Set{" + kThree + " .. 2}", "Set(Integer) Set{}"},
      {"Sequence{-" + kThree + " .. 0 - 1}", "Sequence(Integer) Sequence{-3,-2,-1}"},
      {"Bag{1 .. " + kThree + ", 2 .. 2}", "Bag(Integer) Bag{1,2,3,2}"},
      {"Sequence{1, 2, 3}->collect(i | Sequence{i .. " + kThree + "})",
       "Sequence(Sequence(Integer)) Sequence{Sequence{1,2,3},Sequence{2,3},Sequence{3}}"},
      // A failed bound makes the literal undefined, later elements included.
      {"Sequence{1 .. " + kThree + " div 0, 7}",
       "undefined: Native method exception: Integer.div [Division by zero]"},
      {"Sequence{(if true then null else 1 endif) .. 2}", "undefined: range bound is null"},
      {"Sequence{1 .. " + kThree + " * 1000000}", "undefined: range too large"},
      {"Sequence{-4611686018427387904 .. (if true then 4611686018427387904 else 0 endif)}",
       "undefined: range too large"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunSource(c.source), c.expected) << c.source;
}

TEST_F(GelloRun, RangeLimitAndListing) {
  TProgram program = CompileProgram("let n : Integer = " + kThree + " in Sequence{0 .. n}");
  std::vector<std::string> lines = Listing(*BuildExecutable(program));
  // The collection, both bounds, then the range's integers added to it.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[6].substr(0, 36), "   4 : CONSTRUCTOR Sequence(Integer)");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()),
            (std::vector<std::string>{"   5 : LITERAL 0", "   6 : LITERAL 3", "   7 : ADD_RANGE",
                                      "   8 : EXIT 1"}));
  // The limit holds a range's integers: four fit a limit of four, five do not.
  SetGelloRangeLimit(4);
  EXPECT_EQ(RunProgram(program), "Sequence(Integer) Sequence{0,1,2,3}");
  TProgram five = CompileProgram("Sequence{0 .. " + kThree + " + 1}");
  EXPECT_EQ(RunProgram(five), "undefined: range too large");
  SetGelloRangeLimit(kGelloDefaultRangeLimit);
  EXPECT_EQ(RunProgram(five), "Sequence(Integer) Sequence{0,1,2,3,4}");
}

}  // namespace
}  // namespace halyard
