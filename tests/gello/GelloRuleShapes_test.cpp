// The common rule shapes over small fixtures: a generated history against plain loops written
// here, a history with missing members, an empty one, and runs stopped by the step and element
// limits, so that a faster loop that changes a result fails here and not only in a figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "GelloProgramSupport.h"
#include "GelloRuleShapes.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/ebOCLTuple.h"

namespace halyard {
namespace {

using namespace gellotest;
using namespace gelloshapes;

class GelloRuleShapes : public GelloRegistryTest {
 protected:
  void SetUp() override {
    GelloRegistryTest::SetUp();
    Model = std::make_unique<TShapeModel>();
  }
  void TearDown() override {
    Model.reset();
    GelloRegistryTest::TearDown();
  }

  // "true", "false", a number with six decimals, "null", or "undefined: <message>".
  static std::string Answer(const TRef<IOCLAny>& value) {
    if (!value) return "null";
    if (value->unDefined()) return "undefined: " + value->GetExceptionMessage();
    if (TRef<IOCLBoolean> truth = Supports<IOCLBoolean>(value))
      return ExtendedBooleanToString(static_cast<TRTTIExtendedBoolean>(truth->GetasExtendedBoolean()));
    if (TRef<IOCLInteger> integer = Supports<IOCLInteger>(value))
      return Number(static_cast<double>(integer->GetasInt64()));
    if (TRef<IOCLReal> real = Supports<IOCLReal>(value)) return Number(real->GetasExtended());
    return value->GetasString();
  }
  static std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
  }

  // Every shape run over the history, with fast forms and without: both must agree.
  std::vector<std::string> RunAll(const std::vector<TShapeObservation>& history,
                                  const TGelloVMLimits& limits = TGelloVMLimits{}) {
    std::vector<std::string> fast = RunAllOnce(history, limits, true);
    EXPECT_EQ(fast, RunAllOnce(history, limits, false)) << "fast forms change a result";
    return fast;
  }
  std::vector<std::string> RunAllOnce(const std::vector<TShapeObservation>& history,
                                      const TGelloVMLimits& limits, bool fastForms) {
    std::vector<std::string> answers;
    for (const TRuleShape& shape : kRuleShapes) {
      TCompiledShape compiled = CompileShape(shape, fastForms);
      EXPECT_TRUE(compiled.failure.empty()) << shape.name << ": " << compiled.failure;
      if (!compiled.machine) {
        answers.push_back("not compiled");
        continue;
      }
      compiled.machine->SetLimits(limits);
      answers.push_back(Answer(compiled.machine->Execute(Model->NewPatient(history))));
    }
    return answers;
  }

  std::unique_ptr<TShapeModel> Model;
};

// The shapes as plain loops over records that have every member.
std::vector<std::string> LoopAnswers(const std::vector<TShapeObservation>& h) {
  auto number = [](double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return std::string(text);
  };
  auto truth = [](bool b) { return std::string(b ? "true" : "false"); };
  double sum = 0, codeSum = 0, codeMax = 0, squares = 0;
  int codeCount = 0, over90 = 0, pressure = 0, strings = 0, serums = 0;
  bool exists = false, forAll = true;
  const TShapeObservation* latest = nullptr;
  for (const TShapeObservation& o : h) {
    const double v = *o.value;
    if (v > 50) sum += v;
    if (*o.code == "C3") {
      ++codeCount;
      codeSum += v;
      codeMax = std::max(codeMax, v);
    }
    if (v > 90) ++over90;
    if (v > 99.5) exists = true;
    if (!(v >= 0)) forAll = false;
    if (!latest || *o.date >= *latest->date) latest = &o;
    if (v > 50 && *o.unit == "mmHg") ++pressure;
    squares += v * v;
    if (o.text->size() > 6 && *o.unit + *o.code == "kgC4") ++strings;
    std::string upper = *o.text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("SERUM") != std::string::npos && o.text->starts_with("Glu")) ++serums;
  }
  return {truth(sum > 1000),
          number(codeCount),
          number(over90),
          number(codeSum),
          codeCount ? number(codeSum / codeCount) : "undefined",
          number(codeMax),
          truth(exists && forAll),
          latest ? number(*latest->value) : "null",
          number(pressure),
          number(squares),
          number(strings),
          number(serums)};
}

TEST_F(GelloRuleShapes, EachShapeGivesWhatAPlainLoopGives) {
  for (int n : {1, 7, 60}) {
    SCOPED_TRACE(n);
    std::vector<TShapeObservation> history;
    for (int i = 0; i < n; ++i) history.push_back(GeneratedObservation(i, n));
    std::vector<std::string> answers = RunAll(history);
    // An undefined answer is compared without its message.
    for (std::string& answer : answers)
      if (answer.rfind("undefined", 0) == 0) answer = "undefined";
    EXPECT_EQ(answers, LoopAnswers(history));
  }
}

TEST_F(GelloRuleShapes, MissingMembersAndAnEmptyHistory) {
  // Code C3 values 60 and 80; a record without value (code C5), one without code, one without
  // unit or text, one without date (sorted first); the latest date has value 80.
  std::vector<TShapeObservation> history = {
      {60.0, "C3", "mmHg", "2020-01", "note xyz"},
      {std::nullopt, "C5", "mmHg", "2020-02", "note xyz"},
      {95.0, std::nullopt, "kg", "2020-03", "note xyz"},
      {70.0, "C4", std::nullopt, "2020-04", std::nullopt},
      {10.0, "C4", "kg", std::nullopt, "note xyzw"},
      {20.0, "C1", "mg/dL", "2020-05", "Glucose, serum"},
      {80.0, "C3", "mmHg", "2020-09", "n"},
  };
  const std::vector<std::string> expected = {
      "false",      // 60 + 95 + 70 + 80
      "2.000000",   // the record without code is no C3
      "1.000000",   // 95
      "140.000000", "70.000000", "80.000000",
      "false",      // nothing over 99.5; the record without value is passed over by forAll
      "80.000000",  // the record without date sorts first
      "2.000000",   // 60 and 80 in mmHg; the one without unit is not
      "",           // the sum of squares: below
      "1.000000",   // only the kg C4 with a long text
      "1.000000",   // the serum glucose; the record without text is not
  };
  const std::vector<std::string> answers = RunAll(history);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(kRuleShapes[i].name);
    if (i != 9) {
      EXPECT_EQ(answers[i], expected[i]);
    }
  }
  // A square of a missing value makes the sum undefined, whatever else the history holds.
  EXPECT_TRUE(answers[9].rfind("undefined", 0) == 0 || answers[9] == "null") << answers[9];

  const std::vector<std::string> empty = RunAll({});
  EXPECT_EQ(empty, (std::vector<std::string>{"false", "0.000000", "0.000000", "0.000000", empty[4],
                                             "0.000000", "false", "null", "0.000000", "0.000000",
                                             "0.000000", "0.000000"}));
  // The average of nothing is no number.
  EXPECT_TRUE(empty[4].rfind("undefined", 0) == 0 || empty[4] == "null") << empty[4];
}

TEST_F(GelloRuleShapes, TheLimitsStayOnInEveryShape) {
  std::vector<TShapeObservation> history;
  for (int i = 0; i < 60; ++i) history.push_back(GeneratedObservation(i, 60));
  TGelloVMLimits steps;
  steps.max_cycles = 3;
  std::string stepsStopped = "undefined: ";
  stepsStopped += kGelloVMCyclesExceeded;
  for (const std::string& answer : RunAll(history, steps)) EXPECT_EQ(answer, stepsStopped);
  // Twenty elements: the shapes that keep more than that in a collection stop.
  TGelloVMLimits elements;
  elements.max_elements = 20;
  const std::vector<std::string> answers = RunAll(history, elements);
  const std::string stopped = std::string("undefined: ") + kGelloVMElementLimit;
  EXPECT_EQ(answers[0], stopped);  // 30 values over 50
  EXPECT_EQ(answers[7], stopped);  // sortedBy keeps all 60
  EXPECT_EQ(answers[8], stopped);  // the first filter keeps 30
  EXPECT_EQ(answers[1], "6.000000");
  // A hundred bytes of strings: the shapes that make a String per observation and keep none
  // give their answers, with fast forms as without them (the budget counts what a run keeps).
  TGelloVMLimits strings;
  strings.max_string_bytes = 100;
  EXPECT_EQ(RunAll(history, strings), RunAll(history));
}

// The string budget counts the Strings a run keeps, not every text it made on the way: a report
// built line by line by concat (each step a new, longer String, the one before it let go) ends
// with its text, while Strings kept in a collection or a report longer than the budget stop the
// run, with fast forms as without them.
TEST_F(GelloRuleShapes, TheStringBudgetCountsWhatARunKeeps) {
  std::vector<TShapeObservation> history;
  for (int i = 0; i < 600; ++i) history.push_back(GeneratedObservation(i, 600));
  std::size_t reportSize = 0;
  for (const TShapeObservation& o : history) reportSize += o.date->size() + 1 + o.text->size() + 1;
  const std::string stopped = std::string("undefined: ") + kGelloVMStringLimit;
  const char* const report =
      "obs->iterate(o; t : String = '' | t.concat(o.date).concat(' ').concat(o.text).concat(';')).size()";
  struct {
    const char* what;
    const char* rule;
    std::int64_t budget;
    std::string expected;
  } cases[] = {
      // About 21 MB of intermediate texts for a report of 18 KB.
      {"a report of 600 lines", report, TGelloVMLimits::kDefaultStringBytes, Number(static_cast<double>(reportSize))},
      {"a report longer than the budget", report, static_cast<std::int64_t>(reportSize / 2), stopped},
      // 600 Strings of 3 to 6 bytes kept by the collect.
      {"kept lines", "obs->collect(o | o.unit.concat(o.code))->size()", 1000, stopped},
      {"kept lines within the budget", "obs->collect(o | o.unit.concat(o.code))->size()", 4000, "600.000000"},
  };
  TRef<IOCLAny> patient = Model->NewPatient(history);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool fastForms : {true, false}) {
      SCOPED_TRACE(fastForms ? "fast forms" : "no fast forms");
      TCompiledShape compiled = CompileShape(TRuleShape{c.what, c.rule}, fastForms);
      ASSERT_TRUE(compiled.machine) << compiled.failure;
      TGelloVMLimits limits;
      limits.max_string_bytes = c.budget;
      compiled.machine->SetLimits(limits);
      EXPECT_EQ(Answer(compiled.machine->Execute(patient)), c.expected);
    }
  }
}

// The record's numbers and short texts stay in its tuples while rules read them as numbers and
// texts (compare them, add them up, fold them into a statistic, join them): only the first value
// a read meets is made, for its class check. A rule that asks for the values themselves makes
// them.
TEST_F(GelloRuleShapes, RulesThatReadNumbersAndTextsLeaveThemInTheTuples) {
  constexpr int n = 200;
  std::vector<TShapeObservation> history;
  for (int i = 0; i < n; ++i) history.push_back(GeneratedObservation(i, n));
  TRef<IOCLAny> patient = Model->NewPatient(history);
  // How many tuples keep the property's value without its object.
  auto kept = [&](const TRef<TRTTIProperty>& prop) {
    TRef<IOCLCollection> obs = Supports<IOCLCollection>(patient->GetProperty(Model->Obs));
    int count = 0;
    for (int i = 0; i < obs->GetCount(); ++i) {
      TRef<IOCLAny> o = obs->GetItems(i);
      auto* tuple = dynamic_cast<TOCLTuple*>(o.get());
      const TOCLItemPlace& place = tuple->HeldItemsIfLoaded()->Place(prop->GetPropertyIndex());
      double number = 0;
      std::string text;
      if (place.HeldNumber(number) || place.HeldText(text)) ++count;
    }
    return count;
  };
  const TRef<TRTTIProperty>& code = Model->Texts[0];
  const TRef<TRTTIProperty>& unit = Model->Texts[1];
  ASSERT_EQ(kept(Model->Value), n);
  ASSERT_EQ(kept(code), n);
  ASSERT_EQ(kept(unit), n);
  int reads = 0;
  for (const char* name : {"bench rule", "count by code", "count over a threshold", "sum of a code",
                           "average of a code", "maximum of a code", "exists and forAll",
                           "let with two filters", "iterate sum of squares", "string operations"}) {
    const auto* shape = std::find_if(std::begin(kRuleShapes), std::end(kRuleShapes),
                                     [&](const TRuleShape& s) { return std::string(s.name) == name; });
    ASSERT_NE(shape, std::end(kRuleShapes)) << name;
    TCompiledShape compiled = CompileShape(*shape);
    ASSERT_TRUE(compiled.machine) << compiled.failure;
    ASSERT_TRUE(compiled.machine->Execute(patient)) << name;
    // Each of the rule's reads of a property makes at most one value.
    reads += 2;
  }
  EXPECT_GE(kept(Model->Value), n - reads);
  EXPECT_GE(kept(code), n - reads);
  EXPECT_GE(kept(unit), n - reads);
  TCompiledShape values = CompileShape(TRuleShape{"values", "obs->collect(o | o.value)->size()"});
  ASSERT_TRUE(values.machine) << values.failure;
  EXPECT_EQ(Answer(values.machine->Execute(patient)), Number(n));
  EXPECT_EQ(kept(Model->Value), 0);
  TCompiledShape codes =
      CompileShape(TRuleShape{"codes", "obs->collect(o | o.code)->asSet()->size()"});
  ASSERT_TRUE(codes.machine) << codes.failure;
  EXPECT_EQ(Answer(codes.machine->Execute(patient)), Number(10));
  EXPECT_EQ(kept(code), 0);
}

// One history whose tuples keep their numbers and texts, read at once by rules on several
// threads, each with machines of its own: rules that read the numbers and texts as they are,
// and rules that make their values (the first read of a place makes its Real or String and
// publishes it; a reader on another thread takes that one). Every run answers as the loops do.
TEST_F(GelloRuleShapes, RulesOnSeveralThreadsOverOneHistoryAnswerAsOnOne) {
  constexpr int n = 60;
  constexpr int kThreads = 4;
  std::vector<TShapeObservation> history;
  for (int i = 0; i < n; ++i) history.push_back(GeneratedObservation(i, n));
  std::vector<std::string> expected = LoopAnswers(history);
  std::vector<TRuleShape> shapes(std::begin(kRuleShapes), std::end(kRuleShapes));
  // The makers, each first on one thread and last on another.
  shapes.insert(shapes.begin(), TRuleShape{"values", "obs->collect(o | o.value)->size()"});
  expected.insert(expected.begin(), Number(n));
  shapes.push_back(TRuleShape{"codes", "obs->collect(o | o.code)->asSet()->size()"});
  expected.push_back(Number(10));
  for (std::string& answer : expected)
    if (answer.rfind("undefined", 0) == 0) answer = "undefined";
  // Compiled here, as rules are on the thread that loads them; run on the others.
  std::vector<std::vector<TCompiledShape>> machines(kThreads);
  for (std::vector<TCompiledShape>& mine : machines)
    for (const TRuleShape& shape : shapes) {
      mine.push_back(CompileShape(shape));
      ASSERT_TRUE(mine.back().machine) << shape.name << ": " << mine.back().failure;
    }
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TRef<IOCLAny> patient = Model->NewPatient(history);
    std::vector<std::vector<std::string>> answers(kThreads, std::vector<std::string>(shapes.size()));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        // Each thread from its own end: the makers race the readers.
        for (std::size_t k = 0; k < shapes.size(); ++k) {
          const std::size_t i = t % 2 == 0 ? k : shapes.size() - 1 - k;
          std::string answer = Answer(machines[static_cast<std::size_t>(t)][i].machine->Execute(patient));
          if (answer.rfind("undefined", 0) == 0) answer = "undefined";
          answers[static_cast<std::size_t>(t)][i] = answer;
        }
      });
    for (std::thread& thread : threads) thread.join();
    for (const std::vector<std::string>& mine : answers) EXPECT_EQ(mine, expected);
  }
}

// sortedBy on text keys, which sorts their texts apart when every key is a plain String: equal
// keys keep their order, and a missing key (sorted first) takes the general sort.
TEST_F(GelloRuleShapes, SortByTextKeepsTheOrderOfEqualKeys) {
  struct {
    const char* what;
    std::vector<std::optional<std::string>> dates;  // the values are 1, 2, 3 ... in this order
    std::string expected;
  } cases[] = {
      {"every key a text", {"b", "a", "b", "a", "c", "a"}, "2 4 6 1 3 5"},
      {"a missing key", {"b", "a", std::nullopt, "b", "a"}, "3 2 5 1 4"},
  };
  const TRuleShape rule{"sorted values", "obs->sortedBy(o | o.date)->iterate(o; t : String = '' | t.concat(o.value.toChar()).concat(' '))"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TShapeObservation> history;
    for (std::size_t i = 0; i < c.dates.size(); ++i)
      history.push_back({static_cast<double>(i + 1), "C1", "kg", c.dates[i], "note"});
    TCompiledShape compiled = CompileShape(rule);
    ASSERT_TRUE(compiled.machine) << compiled.failure;
    TRef<IOCLAny> answer = compiled.machine->Execute(Model->NewPatient(history));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetasString(), c.expected + " ");
  }
}

// Histories the generated ones never hold, each run through bodies of the fast forms (borrowed
// reads, arithmetic and comparisons on plain numbers, iterate with its accumulator and
// conditionals) with fast forms on and off: the answers, undefined messages and the text of a
// kept value included, must agree.
TEST_F(GelloRuleShapes, FastFormsAgreeWithTheMachineOnUnusualHistories) {
  auto real = [](double value) { return TRef<IOCLAny>(OCLNewReal(value).get()); };
  auto observation = [&](const TRef<IOCLAny>& value, const char* code) {
    TRef<IOCLAny> o = TShapeModel::Instance(Model->Observation);
    o->SetProperty(Model->Value, TRef<IInterface>(value.get()));
    if (code) o->SetProperty(Model->Texts[0], TRef<IInterface>(TOCLString::CreateValued(code).get()));
    return o;
  };
  TRef<IOCLAny> broken = real(5);
  AsOCLAny(broken.get())->AddException("broken value");
  TRef<IOCLAny> brokenCode = TRef<IOCLAny>(TOCLString::CreateValued("C3").get());
  AsOCLAny(brokenCode.get())->AddException("broken code");
  // A tuple of another class among the observations: its "value" is its only member.
  TRef<IOCLTuple> stranger = TOCLTuple::AnonymousTuple();
  stranger->SetPropertyByName("value", TRef<IRTTIClassInstance>(static_cast<IOCLAny*>(
                                           MakeRef<TOCLReal>(75.0, -1).get())));
  struct {
    const char* what;
    std::vector<TRef<IOCLAny>> extra;  // after two plain observations (60, C3) and (40, C4)
  } histories[] = {
      {"a value with its own text, an Integer, a missing value and no element",
       {observation(TRef<IOCLAny>(MakeRef<TOCLReal>(std::string("70.50")).get()), "C3"),
        observation(TRef<IOCLAny>(MakeRef<TOCLInteger>(80).get()), "C3"), observation(nullptr, "C3"),
        nullptr}},
      {"elements of two classes", {TRef<IOCLAny>(static_cast<IOCLAny*>(stranger.get())), observation(real(90), nullptr)}},
      {"a String where the value belongs",
       {observation(TRef<IOCLAny>(TOCLString::CreateValued("95").get()), "C3")}},
      {"an undefined value", {observation(broken, "C3")}},
      {"an undefined code", {[&] {
         TRef<IOCLAny> o = observation(real(55), nullptr);
         o->SetProperty(Model->Texts[0], TRef<IInterface>(brokenCode.get()));
         return o;
       }()}},
      {"a zero", {observation(real(0), "C3")}},
      {"a value that overflows when squared", {observation(real(1e300), "C3")}},
      {"a value that is no number", {observation(TRef<IOCLAny>(MakeRef<TOCLReal>().get()), "C3")}},
  };
  const TRuleShape rules[] = {
      {"comparison", "obs->select(o | o.value > 50)->size()"},
      {"arithmetic in a comparison", "obs->select(o | o.value * 2 - 1 >= 119)->size()"},
      {"arithmetic collected", "obs->collect(o | o.value / 4 + 1)->sum()"},
      {"division by a value", "obs->collect(o | 100 / o.value)->size()"},
      {"Integer comparison", "obs->exists(o | o.code.size() > 1)"},
      {"forAll", "obs->forAll(o | o.value <= 100)"},
      {"text equality", "obs->select(o | o.code = 'C3')->size()"},
      {"text operations", "obs->select(o | o.code.size() > 1 and o.code.concat('x') = 'C3x')->size()"},
      {"or of two tests", "obs->select(o | o.value > 50 or o.code = 'C4')->size()"},
      {"or with a missing first operand", "obs->select(o | o.code = 'C4' or o.value > 50)->size()"},
      {"xor", "obs->select(o | o.code = 'C3' xor o.value > 50)->size()"},
      {"not", "obs->select(o | not (o.code = 'C3'))->size()"},
      {"sorted by a text", "obs->sortedBy(o | o.code)->last().value"},
      {"sum of squares", "obs->iterate(o; acc : Real = 0.0 | acc + o.value * o.value)"},
      {"maximum kept as read", "obs->iterate(o; m : Real = 0.0 | if o.value > m then o.value else m endif)"},
      {"conditional on a text", "obs->iterate(o; acc : Real = 0.0 | if o.code = 'C3' then acc + o.value else acc endif)"},
      {"sum of inverses", "obs->iterate(o; acc : Real = 0.0 | acc + 1 / o.value)"},
      {"Integer accumulator", "obs->iterate(o; n : Integer = 0 | n + 1)"},
      {"sum of the kept values", "obs->select(o | o.value > 50)->collect(o | o.value)->sum()"},
      {"average of the kept values", "obs->select(o | o.code = 'C3')->collect(o | o.value)->average()"},
      {"average of none kept", "obs->select(o | o.value > 1000)->collect(o | o.value)->average()"},
      {"sum of every value", "obs->collect(o | o.value)->sum()"},
      {"average of every value", "obs->collect(o | o.value)->average()"},
      {"average computed", "obs->collect(o | o.value / 4 + 1)->average()"},
      {"kept codes collected", "obs->select(o | o.value > 50)->collect(o | o.code)->size()"},
      {"kept counted", "obs->select(o | o.value > 50)->notEmpty()"},
  };
  // The answer with the value's own text, which tells a value kept from one made anew.
  auto describe = [](const TRef<IOCLAny>& value) {
    return Answer(value) + (value && !value->unDefined() ? " " + value->GetasString() : std::string());
  };
  for (const auto& history : histories) {
    SCOPED_TRACE(history.what);
    TRef<IOCLAny> patient = Model->NewPatient({{60.0, "C3", "kg", "2020-01", "note"}, {40.0, "C4", "kg", "2020-02", "note"}});
    TRef<IOCLCollection> list = Supports<IOCLCollection>(Supports<IOCLAny>(patient->GetProperty(Model->Obs)));
    ASSERT_TRUE(list);
    for (const TRef<IOCLAny>& element : history.extra) list->Add(element);
    for (const TRuleShape& rule : rules) {
      SCOPED_TRACE(rule.name);
      std::string answers[2];
      for (const bool fastForms : {false, true}) {
        TCompiledShape compiled = CompileShape(rule, fastForms);
        ASSERT_TRUE(compiled.machine) << compiled.failure;
        answers[fastForms] = describe(compiled.machine->Execute(patient));
      }
      EXPECT_EQ(answers[true], answers[false]);
    }
  }
}

}  // namespace
}  // namespace halyard
