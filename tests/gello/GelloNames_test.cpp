// GELLO names compiled and run over the observation model: identifiers through the scopes and
// the with stack, "." navigation with the implicit collect, method calls and overloads, indexing,
// Self, the factory and function values.
#include <gtest/gtest.h>

#include <string>

#include "GelloObservationModel.h"
#include "gello/GelloActionsNames.h"
#include "rtti/RttiReferences.h"
#include "rtti/RttiStatements.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloNames = GelloObservationTest;

std::string Joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) text += message + "\n";
  return text;
}

TEST_F(GelloNames, RunsNavigationAndCallsOnTheContext) {
  struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"name", "String Ann"},
      {"Self.name", "String Ann"},
      {"latest.value", "Integer 7"},
      {"Self.latest.code + '!'", "String bp!"},
      {"describe(41)", "Integer 42"},
      {"describe('x')", "String x"},
      {"Self.describe(latest.value)", "Integer 8"},
      {"age()", "Integer 42"},
      {"let n = latest.value in n * 2", "Integer 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = Compile(c.source);
    ASSERT_TRUE(compiled.ok) << Joined(compiled.messages);
    EXPECT_EQ(Run(compiled, NewPatient()), c.expected);
  }
}

}  // namespace
}  // namespace halyard
