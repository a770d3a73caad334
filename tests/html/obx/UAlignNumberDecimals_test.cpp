/*
 * Checks that the numbers in a text such as a reference range are rewritten with as many decimals
 * as a model value: 3.5-5.0 beside 4.25 becomes 3.50-5.00. A model that is not a plain number
 * leaves the text as it is. The other tests cover counting the decimals of a plain number and
 * finding the next number in a text.
 */
#include "html/obx/UAlignNumberDecimals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace halyard {
namespace {

TEST(AlignNumberDecimals, RangesTakeTheDecimalsOfTheValue) {
  struct Case {
    const char* model;
    const char* text;
    const char* expected;
  };
  // 400 nines exceed the range of a double, and the text must come back unchanged. The cases point
  // into this string, so it has to outlive them.
  const std::string tooLarge(400, '9');
  // Halves round up, so 2.5 gives 3. In 1.2.3 the scan finds 1.2 and then 3, hence 1.2.3.0.
  const Case cases[] = {
      {"1.0", tooLarge.c_str(), tooLarge.c_str()},
      {"1.8184", "111111111111111111111111111111", "111111111111111111111111111111"},
      {"1.8", "123456789012345678", "123456789012345678"},
      {"1.8", "99999999999999.96", "100000000000000.0"},
      {"1.8", "999999999999999", "999999999999999"},
      {"1.8", "99999999999999", "99999999999999.0"},
      {"4.25", "3.5-5.0", "3.50-5.00"},
      {"4.25", "<10", "<10.00"},
      {"4.25", "3.5 - 5.0 mmol/L", "3.50 - 5.00 mmol/L"},
      {"12", "3.6-5.4", "4-5"},
      {"12", "3-5", "3-5"},
      {"12", "2.5-3.5", "3-4"},
      {"POS", "3.5-5.0", "3.5-5.0"},
      {"", "3.5-5.0", "3.5-5.0"},
      {"1.25", "3.50-5.0", "3.50-5.00"},
      {"1.5", "5", "5.0"},
      {"1.5", "1.2.3", "1.2.3.0"},
      {"-1.5", "-2--1", "-2.0--1.0"},
      {" 7.1 ", "(60)", "(60.0)"},
      {"4.25", "no numbers here", "no numbers here"},
      {"4.25", "", ""},
      {"4.25", ".5", ".5.00"},  // a point before the digits is text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " / " + c.text);
    EXPECT_EQ(AlignNumberDecimals(c.model, c.text), c.expected);
  }
}

TEST(AlignNumberDecimals, DecimalPlacesOfAPlainNumber) {
  struct Case {
    const char* text;
    std::int32_t decimals;
  };
  // -1 marks text that is no plain number, as distinct from 0 for a whole number.
  const Case cases[] = {{"4.25", 2}, {"12", 0},     {"-1.5", 1},   {" 3.000 ", 3}, {".5", -1},
                        {"4.", -1},  {"4.2.1", -1}, {"1,000", -1}, {"POS", -1},    {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecimalPlacesOf(c.text), c.decimals);
  }
}

TEST(AlignNumberDecimals, FindNextNumberLeavesTheSignOutside) {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t decimals = 0;
  double value = 0;
  ASSERT_TRUE(FindNextNumber("x -1.5 y", start, end, decimals, value));
  EXPECT_EQ(start, 4);
  // Positions count from 1 and the end lies just past the number: 1.5 fills 4 to 6. In "..7." the
  // point after the digit belongs to the number, so the end is 5.
  EXPECT_EQ(end, 7);
  EXPECT_EQ(decimals, 1);
  EXPECT_DOUBLE_EQ(value, 1.5);
  ASSERT_TRUE(FindNextNumber("..7.", start, end, decimals, value));
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(decimals, 0);
  EXPECT_FALSE(FindNextNumber("-.", start, end, decimals, value));
}

}  // namespace
}  // namespace halyard
