// The common rule shapes over small fixtures: a generated history against plain loops written
// here, a history with missing members, an empty one, and runs stopped by the step and element
// limits, so that a faster loop that changes a result fails here and not only in a figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "GelloProgramSupport.h"
#include "GelloRuleShapes.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"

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
  int codeCount = 0, over90 = 0, pressure = 0, strings = 0;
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
          number(strings)};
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
                                             "0.000000"}));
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
}

}  // namespace
}  // namespace halyard
