// The compiler folds the Boolean and String operators only over values it can read: a null
// operand (the null literal, a constant let of null) is left to the machine, so that every rule
// answers as the same rule does with its constant operands computed at run time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GelloObservationModel.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiValues.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloFoldNulls = GelloObservationTest;

// An operand as a rule writes it, and the same operand computed at run time, which the compiler
// cannot fold: a conditional on the patient's latest observation (7, so always its THEN part),
// or a null the run computes (the first of a history the patient lacks).
struct TOperand {
  std::string written;
  std::string runTime;
  enum TKind {
    kValue,
    kNullLiteral,
    kOther
  } kind = kOther;  // a constant of a value, the null literal
  int truth = -1;   // of a constant false (0) or true (1)
  // What it stands for: its three-valued Boolean (false 0, true 1, unknown 2, null 3), or the
  // text of its String (none for null).
  int logic = -1;
  std::optional<std::string> text;
};

enum { F, T, U, N };

std::string AtRunTime(const std::string& literal) {
  return "(if latest.value > 0 then " + literal + " else " + literal + " endif)";
}

// For each class: its lets, then every kind of operand: a literal value, the null literal, a
// constant let of a value, a constant let of null (and a let of that let), a value and a null
// computed at run time. The constant lets are read-only with a constant value, so a reference
// to one is a literal for the operator (of the let's class, with the null literal as value where
// the let is of null), as the literal is.
struct TGroup {
  std::vector<std::string> operators;
  std::string lets;
  std::vector<TOperand> operands;
};

TGroup BooleanGroup() {
  const std::string runTimeNull = "(history->first().value >= 1)";
  TGroup group{{"and", "or", "xor", "=", "<>"},
               "let cf : Boolean = false\nlet ct : Boolean = true\nlet cu : Boolean = unknown\n"
               "let z : Boolean = null\nlet zz : Boolean = z\n",
               {}};
  const char* const values[] = {"false", "true", "unknown"};
  const char* const lets[] = {"cf", "ct", "cu"};
  for (int i = 0; i < 3; ++i) {
    const int truth = i < 2 ? i : -1;
    group.operands.push_back(
        {values[i], AtRunTime(values[i]), TOperand::kValue, truth, i, std::nullopt});
    group.operands.push_back(
        {lets[i], AtRunTime(values[i]), TOperand::kValue, truth, i, std::nullopt});
    group.operands.push_back(
        {AtRunTime(values[i]), AtRunTime(values[i]), TOperand::kOther, -1, i, std::nullopt});
  }
  group.operands.push_back({"null", runTimeNull, TOperand::kNullLiteral, -1, N, std::nullopt});
  group.operands.push_back({"z", runTimeNull, TOperand::kValue, -1, N, std::nullopt});
  group.operands.push_back({"zz", runTimeNull, TOperand::kValue, -1, N, std::nullopt});
  group.operands.push_back({runTimeNull, runTimeNull, TOperand::kOther, -1, N, std::nullopt});
  return group;
}

// The text "null" is a String like any other: it is joined, never taken for the null.
TGroup StringGroup() {
  const std::string runTimeNull = "history->first().code";
  TGroup group{{"+"},
               "let ca : String = 'a'\nlet cn : String = 'null'\nlet zs : String = null\n"
               "let zzs : String = zs\n",
               {}};
  for (const std::string text : {"a", "null"}) {
    const std::string literal = "'" + text + "'";
    group.operands.push_back({literal, AtRunTime(literal), TOperand::kValue, -1, -1, text});
    group.operands.push_back(
        {text == "a" ? "ca" : "cn", AtRunTime(literal), TOperand::kValue, -1, -1, text});
    group.operands.push_back(
        {AtRunTime(literal), AtRunTime(literal), TOperand::kOther, -1, -1, text});
  }
  group.operands.push_back({"null", runTimeNull, TOperand::kNullLiteral, -1, -1, std::nullopt});
  group.operands.push_back({"zs", runTimeNull, TOperand::kValue, -1, -1, std::nullopt});
  group.operands.push_back({"zzs", runTimeNull, TOperand::kValue, -1, -1, std::nullopt});
  group.operands.push_back({runTimeNull, runTimeNull, TOperand::kOther, -1, -1, std::nullopt});
  return group;
}

// The refusal a rule may meet instead of an answer: the null literal has no operators of its
// own, and two of them are read as numbers ("+", "=", "<>") where they cannot be.
std::string RefusalOf(const TOperand& left, const std::string& op, const TOperand& right) {
  if (left.kind != TOperand::kNullLiteral) return "";
  if (right.kind == TOperand::kNullLiteral && (op == "+" || op == "=" || op == "<>"))
    return "error in calculation";
  if (op == "=" || op == "<>") return "";  // the null literal's class compares
  const std::string rightClass = right.kind == TOperand::kNullLiteral ? "T"
                                 : op == "+"                          ? "String"
                                                                      : "Boolean";
  return "binary operator <T> " + op + " <" + rightClass + "> is not supported.";
}

// The rule the machine runs for comparison: every constant operand computed at run time.
std::string RunTimeRule(const TOperand& left, const std::string& op, const TOperand& right) {
  return left.runTime + " " + op + " " + right.runTime;
}

// The answer from the operators' own definitions, where they give one: the truth tables (rows
// the receiver, columns the argument) with a null beside a value standing as unknown; two
// values compared, two-valued on either side (unknown = true is false, unknown = unknown true);
// two texts joined, and a null joined is no text.
std::optional<std::string> Defined(const TOperand& left, const std::string& op,
                                   const TOperand& right) {
  static const int kAnd[3][3] = {{F, F, F}, {F, T, U}, {F, U, U}};
  static const int kOr[3][3] = {{F, T, U}, {T, T, T}, {U, T, U}};
  static const int kXor[3][3] = {{F, T, U}, {T, F, U}, {U, U, U}};
  static const char* const kTruth[] = {"Boolean false", "Boolean true", "Boolean unknown"};
  if (op == "+") {
    if (left.text && right.text) return "String " + *left.text + *right.text;
    return std::nullopt;
  }
  if (left.logic == N && right.logic == N) return std::nullopt;  // no value to decide by
  const int l = left.logic == N ? U : left.logic;
  const int r = right.logic == N ? U : right.logic;
  if (op == "and") return kTruth[kAnd[l][r]];
  if (op == "or") return kTruth[kOr[l][r]];
  if (op == "xor") return kTruth[kXor[l][r]];
  if (left.logic == N || right.logic == N) return std::nullopt;
  return kTruth[(left.logic == right.logic) == (op == "=") ? T : F];
}

TEST_F(GelloFoldNulls, EveryRuleAnswersAsWithItsConstantsComputedAtRunTime) {
  const std::string prelude = "imports Model\ncontext Patient\n";
  for (const TGroup& group : {BooleanGroup(), StringGroup()}) {
    for (const std::string& op : group.operators) {
      for (const TOperand& left : group.operands) {
        for (const TOperand& right : group.operands) {
          const std::string rule = left.written + " " + op + " " + right.written;
          SCOPED_TRACE(rule);
          const TObservationCompilation& compiled =
              Compile(prelude + group.lets + "in " + rule, false);
          for (const std::string& message : compiled.messages)
            EXPECT_EQ(message.find("Internal Compiler Error"), std::string::npos) << message;
          const std::string refusal = RefusalOf(left, op, right);
          if (!refusal.empty()) {
            EXPECT_FALSE(compiled.ok);
            EXPECT_TRUE(compiled.HasMessage(refusal)) << refusal;
            Compilations.clear();
            continue;
          }
          if (!compiled.ok) {
            ADD_FAILURE() << JoinedMessages(compiled.messages);
            Compilations.clear();
            continue;
          }
          const std::string answer = RunEveryRoute(compiled, NewPatient());
          const std::string runTime = RunTimeRule(left, op, right);
          const TObservationCompilation& computed =
              Compile(prelude + group.lets + "in " + runTime, false);
          ASSERT_TRUE(computed.ok) << runTime << ": " << JoinedMessages(computed.messages);
          EXPECT_EQ(answer, RunEveryRoute(computed, NewPatient())) << runTime;
          if (const std::optional<std::string> defined = Defined(left, op, right)) {
            EXPECT_EQ(answer, *defined);
          } else if (op == "+") {
            EXPECT_TRUE(answer == "null" || answer.rfind("undefined: ", 0) == 0) << answer;
          }
          Compilations.clear();
        }
      }
    }
  }
}

// What the compiler makes of a constant operand: values it reads are folded into one literal,
// a null is left to the machine.
TEST_F(GelloFoldNulls, OnlyValuesAreFolded) {
  const std::string lets =
      "let z : Boolean = null\nlet w : Boolean = true\nlet zs : String = null\nlet cn : String = "
      "'null'\nin ";
  const struct {
    const char* rule;
    const char*
        shape;  // "<class> <text>" of a folded literal, "call <name>" of a call left to the machine
  } rows[] = {
      {"z and true", "call and"},       {"true and z", "call and"},
      {"z or false", "call or"},        {"z xor true", "call xor"},
      {"z and w", "call and"},          {"true and null", "call and"},
      {"false or null", "call or"},     {"zs + 'a'", "call +"},
      {"'a' + zs", "call +"},           {"'a' + null", "call +"},
      {"'null' + 'a'", "String nulla"}, {"cn + 'a'", "String nulla"},
      {"'a' + cn", "String anull"},     {"w and true", "Boolean true"},
      {"w = unknown", "Boolean false"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TObservationCompilation& compiled = Compile(lets + row.rule, false, true);
    ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
    TRef<IRTTIValue> result = compiled.Result();
    ASSERT_TRUE(result);
    std::string shape;
    if (auto* literal = dynamic_cast<IRTTILiteral*>(result.get()))
      shape = result->GetValueType()->GetName() + " " + literal->GetasString();
    else if (auto* call = dynamic_cast<IRTTIMethodCall*>(result.get()))
      shape = "call " + call->GetName();
    EXPECT_EQ(shape, row.shape);
    Compilations.clear();
  }
}

}  // namespace
}  // namespace halyard
