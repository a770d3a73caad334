/*
 * Checks that observations get their nesting level from their sub-identifiers, so that 1.1.1 lies
 * one level below 1.1. ParseSubIDs needs the whole sequence in order, because an entry finds its
 * parent among the earlier ones; GetIndent then reads a level by index from 0. The last test
 * passes the observations of a parsed message to the constructor, which needs no separate
 * ParseSubIDs call.
 */
#include "html/obx/UHL7OBXIndentationCalculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/handlers/DORXHandler.h"

namespace halyard {
namespace {

std::string IndentLevels(THL7OBXIndentationCalculator& calculator, int count) {
  std::string levels;
  for (int index = 0; index < count; ++index) {
    levels += (index ? "," : "") + std::to_string(calculator.GetIndent(index));
  }
  return levels;
}

TEST(OBXIndentation, LevelsBySubIdentifier) {
  std::vector<std::string> deepChain;
  std::string subID = "1";
  std::string deepLevels;
  // The chain starts at 1.1, and each entry is the child of the one before. Depths 11 to 13 are
  // expected to read 10.
  for (int depth = 0; depth < 14; ++depth) {
    subID += ".1";
    deepChain.push_back(subID);
    deepLevels += (depth ? "," : "") + std::to_string(depth > 10 ? 10 : depth);
  }
  struct Case {
    const char* name;
    std::vector<std::string> subIDs;
    std::string levels;
  };
  // 1.10.1 starts with both 1.1 and 1.10; the later one is its parent, and as 1.10 has level 0 the
  // result is 1. The match is a plain text prefix, so 1.1 takes 1.10.1 when 1.10 is absent.
  const Case cases[] = {
      {"1 and 1.1 never get a parent", {"1", "1.1", "1.1.1", "1.1.2", "1.2"}, "0,0,1,1,0"},
      {"chain", {"1.1", "1.1.1", "1.1.1.1"}, "0,1,2"},
      {"last earlier match is the parent", {"1.1", "1.10", "1.10.1"}, "0,0,1"},
      {"prefix needs no following point", {"1.1", "1.10.1"}, "0,1"},
      {"empty sub-identifiers", {"", "", "1.1"}, "0,0,0"},
      {"an empty sub-identifier prefixes every other", {"", "1.1.1"}, "0,1"},
      {"deeper than ten reads ten", deepChain, deepLevels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7OBXIndentationCalculator calculator;
    calculator.ParseSubIDs(c.subIDs);
    EXPECT_EQ(IndentLevels(calculator, static_cast<int>(c.subIDs.size())), c.levels);
  }
}

TEST(OBXIndentation, IndexesOutsideTheSequenceReadZero) {
  THL7OBXIndentationCalculator calculator;
  EXPECT_EQ(calculator.GetIndent(0), 0);
  calculator.ParseSubIDs({"1.1", "1.1.1"});
  EXPECT_EQ(calculator.GetIndent(1), 1);
  EXPECT_EQ(calculator.GetIndent(-1), 0);
  EXPECT_EQ(calculator.GetIndent(2), 0);
  EXPECT_EQ(calculator.DebugOutput(), "1.1: 0\r\n1.1.1: 1\r\n");
  // Parsing again replaces the earlier levels, so index 1 now lies outside the sequence.
  calculator.ParseSubIDs({"1.1"});
  EXPECT_EQ(calculator.GetIndent(1), 0);
}

class OBXIndentationOfAResult : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

TEST_F(OBXIndentationOfAResult, ParsesTheSubIdentifiersOfTheSequence) {
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
      "OBR|1||F11|FBC^Blood count^L|||20260101\r"
      "OBX|1|ST|A^A^L|1.1|a\rOBX|2|ST|B^B^L|1.1.1|b\rOBX|3|ST|C^C^L|1.1.1.1|c\r"
      "OBX|4|ST|D^D^L|1.2|d\r");
  TRef<IOBXSequence> sequence = Supports<IOBXSequence>(access->ORX(0, 0, 0));
  ASSERT_TRUE(sequence);
  TRef<THL7OBXIndentationCalculator> calculator = MakeRef<THL7OBXIndentationCalculator>(sequence);
  // 1.2 starts with none of the earlier sub-identifiers and returns to level 0.
  EXPECT_EQ(IndentLevels(*calculator, 4), "0,1,2,0");
}

}  // namespace
}  // namespace halyard
