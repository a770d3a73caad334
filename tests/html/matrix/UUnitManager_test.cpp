// Unit spellings: the one-step equivalence, SI spellings, unit names of compound units, and the
// one shared instance.
#include "html/matrix/UUnitManager.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {
namespace {

TEST(UnitManager, SameUnits) {
  struct Case {
    const char* units1;
    const char* units2;
    bool same;
  };
  // Two texts match when they are equal apart from case and outer blanks, or when one step through
  // the table links them. The relation is not transitive: X10 matches both X10*9/L and X10*12/L,
  // yet those two do not match each other.
  const Case cases[] = {
      {" mmol/L", "MMOL/L ", true},
      {"fL", "FL", true},
      {"THOUSAND/UL", "X10*9/L", true},
      {"X10*9/L", "THOUSAND/UL", true},
      {"thousand/ul", "x10*9/l", true},
      {"10*9/L", "10^9/L", false},
      {"", "", true},
      {"X10", "X10*9/L", true},
      {"X10", "X10*12/L", true},
      {"X10*9/L", "X10*12/L", false},
      {"femtol", "fl", true},
      // The table texts are not trimmed.
      {" FEMTOL", "FL", false},
      {"mmol/L", "10^9/L", false},
  };
  TRef<IUnitManager> units = MakeRef<TUnitManager>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.units1) + " / " + c.units2);
    EXPECT_EQ(units->SameUnits(c.units1, c.units2), c.same);
  }
}

TEST(UnitManager, SIUnitsAndUnitNames) {
  TRef<IUnitManager> units = MakeRef<TUnitManager>();
  struct SICase {
    std::string input;
    std::string si;
  };
  // A text that the table does not hold comes back unchanged, blanks included, as " FL" shows.
  const SICase siCases[] = {
      {"x10*9/l", "10^9/L"},
      {"femtol", "fL"},
      {"X10", "10^9/L"},
      {"mmol/L", "mmol/L"},
      {" FL", " FL"},
      {std::string(70, 'X'), std::string(70, 'X')},
  };
  for (const SICase& c : siCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(units->ConvertToSIUnits(c.input), c.si);
  }

  struct NameCase {
    std::string units;
    std::string value1;
    std::string value2;
  };
  // The slash splits the units, and each side is trimmed and named on its own. Without a slash
  // only the first result is filled, as for kg.
  const NameCase nameCases[] = {
      {"ml/hr", "MilliLitres", "Hours"},
      {"mg/L", "MG", "Litres"},
      {"kg", "Kilograms", ""},
      {"/HR", "", "Hours"},
      {" m / d ", "Months", "Days"},
      {"L/" + std::string(70, 'L'), "L", std::string(70, 'L')},
  };
  for (const NameCase& c : nameCases) {
    SCOPED_TRACE(c.units);
    // The preset text shows that both results are overwritten, even when one side is empty.
    std::string value1 = "old";
    std::string value2 = "old";
    units->GetConversionUnits(c.units, value1, value2);
    EXPECT_EQ(value1, c.value1);
    EXPECT_EQ(value2, c.value2);
  }
}

TEST(UnitManager, OneSharedInstance) {
  TRef<IUnitManager> first = UnitManager();
  // Two null references would also compare equal, so the first must be shown to hold an object.
  ASSERT_TRUE(first);
  EXPECT_EQ(UnitManager(), first);
}

}  // namespace
}  // namespace halyard
