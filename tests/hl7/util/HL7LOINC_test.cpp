// The LOINC codes of the index observations: the code for each index and the test that
// recognises them.
#include "hl7/util/HL7LOINC.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {
namespace {

TEST(LOINCCodeByIndexTest, EachIndexHasItsCodeAndOthersShareTheLast) {
  struct Case {
    int Index;
    const char* Code;
  };
  const Case cases[] = {
      {1, "8251-1"},   {2, "8262-8"},   {3, "8264-4"},   {9, "8270-1"},   {10, "8252-9"},
      {19, "8261-0"},  {20, "8263-6"},  {21, "15412-0"}, {38, "15429-4"}, {39, "15430-2"},
      {0, "15431-0"},  {40, "15431-0"}, {41, "15431-0"}, {-1, "15431-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(LOINCCodeByIndex(c.Index), c.Code);
  }
}

TEST(LOINCCodeByIndexTest, EveryCodeGivenIsAnIndexCodeAndNoneRepeats) {
  std::string seen;
  for (int index = 1; index <= 39; ++index) {
    SCOPED_TRACE(index);
    const std::string code = LOINCCodeByIndex(index);
    EXPECT_TRUE(IsLOINCIndexCode(code));
    EXPECT_EQ(seen.find("|" + code + "|"), std::string::npos);
    seen += "|" + code + "|";
  }
  EXPECT_EQ(seen.find("|15431-0|"), std::string::npos);
}

TEST(LOINCIndexCodeTest, OnlyTheTwoNumberRangesAreIndexCodes) {
  struct Case {
    std::string Code;
    bool Index;
  };
  const Case cases[] = {
      {"8250-3", false}, {"8251-1", true},   {"8270-1", true},   {"8271-9", false},
      {"15411-6", false}, {"15412-4", true}, {"15431-4", true},  {"15432-2", false},
      {"8260", true},    {"", false},        {"ABC-1", false},   {"-8251", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(IsLOINCIndexCode(c.Code), c.Index);
  }
}

}  // namespace
}  // namespace halyard
