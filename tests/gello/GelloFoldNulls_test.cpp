// The compiler folds operators only over values it can read: a constant let of null, under any
// operator, and the null literal beside a Boolean or String operator are left to the machine, so
// that every rule answers as the same rule does with its constant operands computed at run time.
// The differential below holds every operator, the conditional, chains of lets and nested
// folded literals to that, the answer's text included; the few answers that differ are the
// ones the language defines so (a refusal of the null literal or of a division by a constant
// zero, the ELSE part of a constant conditional over unknown, a folded Real's longer text).
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "GelloObservationModel.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiValues.h"

namespace halyard {
namespace {

using namespace gellotest;


// An operand as a rule writes it, and the same operand computed at run time, which the compiler
// cannot fold: a conditional on the patient's latest observation (7, so always its THEN part),
// or a null the run computes (the first of a history the patient lacks).
struct TOperand {
  std::string written;
  std::string runTime;
  enum TKind {
    kValue,        // a constant of a value: a literal, a folded literal, a constant let
    kNullLiteral,  // the null literal
    kNullLet,      // a constant let of null, or a let of that let
    kOther         // made at run time
  } kind = kOther;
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
    group.operands.push_back({values[i], AtRunTime(values[i]), TOperand::kValue, i, std::nullopt});
    group.operands.push_back({lets[i], AtRunTime(values[i]), TOperand::kValue, i, std::nullopt});
    group.operands.push_back({AtRunTime(values[i]), AtRunTime(values[i]), TOperand::kOther, i, std::nullopt});
  }
  group.operands.push_back({"null", runTimeNull, TOperand::kNullLiteral, N, std::nullopt});
  group.operands.push_back({"z", runTimeNull, TOperand::kNullLet, N, std::nullopt});
  group.operands.push_back({"zz", runTimeNull, TOperand::kNullLet, N, std::nullopt});
  group.operands.push_back({runTimeNull, runTimeNull, TOperand::kOther, N, std::nullopt});
  return group;
}

// The text "null" is a String like any other: it is joined, never taken for the null.
TGroup StringGroup() {
  const std::string runTimeNull = "history->first().code";
  TGroup group{{"+", "=", "<>"},
               "let ca : String = 'a'\nlet cn : String = 'null'\nlet zs : String = null\n"
               "let zzs : String = zs\n",
               {}};
  for (const std::string text : {"a", "null"}) {
    const std::string literal = "'" + text + "'";
    group.operands.push_back({literal, AtRunTime(literal), TOperand::kValue, -1, text});
    group.operands.push_back({text == "a" ? "ca" : "cn", AtRunTime(literal), TOperand::kValue, -1, text});
    group.operands.push_back({AtRunTime(literal), AtRunTime(literal), TOperand::kOther, -1, text});
  }
  group.operands.push_back({"null", runTimeNull, TOperand::kNullLiteral, -1, std::nullopt});
  group.operands.push_back({"zs", runTimeNull, TOperand::kNullLet, -1, std::nullopt});
  group.operands.push_back({"zzs", runTimeNull, TOperand::kNullLet, -1, std::nullopt});
  group.operands.push_back({runTimeNull, runTimeNull, TOperand::kOther, -1, std::nullopt});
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
  if (left.logic < 0 || right.logic < 0) return std::nullopt;  // Strings compared: the run's answer
  if (left.logic == N && right.logic == N) return std::nullopt;  // no value to decide by
  const int l = left.logic == N ? U : left.logic;
  const int r = right.logic == N ? U : right.logic;
  if (op == "and") return kTruth[kAnd[l][r]];
  if (op == "or") return kTruth[kOr[l][r]];
  if (op == "xor") return kTruth[kXor[l][r]];
  if (left.logic == N || right.logic == N) return std::nullopt;
  return kTruth[(left.logic == right.logic) == (op == "=") ? T : F];
}

// The numeric operands: Integers and Reals as literals, folded literals, constant lets and a let
// of a let, lets of null, the null literal, and made at run time. A null made at run time is a
// let of the null's class computed from the first of a history the patient lacks.
TGroup NumericGroup() {
  const std::string runTimeNull = "ri";
  TGroup group{{"=", "<>", "<", "<=", ">", ">=", "-", "+", "*", "/", "max", "min", "div", "mod"},
               "let ci : Integer = 7\nlet cj : Integer = ci\nlet cr : Real = 0.1\n"
               "let zi : Integer = null\nlet zr : Real = null\nlet zz : Integer = zi\n"
               "let ri : Integer = history->first().value\nlet rr : Real = history->first().value\n",
               {}};
  for (const char* value : {"7", "-3", "0", "2.5", "0.1", "(2 * 3.5)"})
    group.operands.push_back({value, AtRunTime(value), TOperand::kValue, -1, std::nullopt});
  group.operands.push_back({"ci", AtRunTime("7"), TOperand::kValue, -1, std::nullopt});
  group.operands.push_back({"cj", AtRunTime("7"), TOperand::kValue, -1, std::nullopt});
  group.operands.push_back({"cr", AtRunTime("0.1"), TOperand::kValue, -1, std::nullopt});
  group.operands.push_back({"null", runTimeNull, TOperand::kNullLiteral, -1, std::nullopt});
  group.operands.push_back({"zi", runTimeNull, TOperand::kNullLet, -1, std::nullopt});
  group.operands.push_back({"zr", "rr", TOperand::kNullLet, -1, std::nullopt});
  group.operands.push_back({"zz", runTimeNull, TOperand::kNullLet, -1, std::nullopt});
  group.operands.push_back({runTimeNull, runTimeNull, TOperand::kOther, -1, std::nullopt});
  return group;
}

// An error message without its place, which differs between a rule and its run-time form.
std::vector<std::string> Errors(const TObservationCompilation& compiled) {
  std::vector<std::string> errors;
  for (const std::string& message : compiled.messages) {
    if (message.rfind("Error", 0) != 0) continue;
    const std::size_t dash = message.find(" - ");
    const std::size_t arrow = message.find("--> ");
    errors.push_back(arrow != std::string::npos ? message.substr(arrow)
                     : dash != std::string::npos ? message.substr(dash)
                                                  : message);
  }
  return errors;
}

// `text` with each V replaced by `value`.
std::string Replaced(std::string text, const std::string& value) {
  for (std::size_t at = text.find('V'); at != std::string::npos; at = text.find('V', at + value.size()))
    text.replace(at, 1, value);
  return text;
}

bool IsFoldedLiteral(const TObservationCompilation& compiled) {
  return dynamic_cast<IRTTILiteral*>(compiled.Result().get()) != nullptr;
}

class GelloFoldNulls : public GelloObservationTest {
 protected:
  // One rule against its run-time form. Both refused alike, or both answering the same text;
  // else the difference must be one the language defines:
  // - the null literal beside a numeric operator, or under not or unary minus, is read as a
  //   number and refused ("error in calculation"); beside an operator its class lacks ("binary
  //   operator <T> ..."), refused as no operator;
  // - a division of a constant by a constant zero is refused ("divide by zero"), where the run
  //   answers undefined;
  // - a folded Real keeps the text of its literal, 18 significant digits and a zero's sign,
  //   where the run writes the shortest text that reads back and a zero as 0: the two are the
  //   same number;
  // - a constant conditional whose condition is unknown is its ELSE part (`elseWhenUnknown`).
  // Answers the rule's answer, empty where it was refused.
  std::string ExpectAsAtRunTime(const std::string& rule, const std::string& runTime,
                         const std::vector<std::string>& allowedRefusals, bool elseWhenUnknown = false) {
    const std::string prelude = "imports Model\ncontext Patient\n";
    SCOPED_TRACE(rule + "\n  against " + runTime);
    const TObservationCompilation& compiled = Compile(prelude + rule, false);
    const TObservationCompilation& computed = Compile(prelude + runTime, false);
    for (const TObservationCompilation* c : {&compiled, &computed})
      for (const std::string& message : c->messages)
        EXPECT_EQ(message.find("Internal Compiler Error"), std::string::npos) << message;
    if (!compiled.ok || !computed.ok) {
      bool allowed = false;
      for (const std::string& refusal : allowedRefusals) allowed = allowed || compiled.HasMessage(refusal);
      if (compiled.ok == computed.ok) {
        // Refused alike, but for the null literal's class where the run-time null has its own.
        if (!allowed) {
          EXPECT_EQ(Errors(compiled), Errors(computed));
        }
      } else {
        EXPECT_FALSE(compiled.ok) << "refused at run time only: " << JoinedMessages(computed.messages);
        EXPECT_TRUE(allowed || compiled.ok) << JoinedMessages(compiled.messages);
        if (compiled.HasMessage("divide by zero")) {
          const std::string answer = RunEveryRoute(computed, NewPatient());
          EXPECT_EQ(answer.rfind("undefined: ", 0), 0u) << answer;
        }
      }
      Compilations.clear();
      return "";
    }
    const std::string answer = RunEveryRoute(compiled, NewPatient());
    const std::string expected = RunEveryRoute(computed, NewPatient());
    if (elseWhenUnknown) {
      EXPECT_EQ(answer, "Integer 2");
    } else if (answer != expected && answer.rfind("Real ", 0) == 0 && expected.rfind("Real ", 0) == 0 &&
               IsFoldedLiteral(compiled)) {
      EXPECT_EQ(std::stod(answer.substr(5)), std::stod(expected.substr(5))) << answer << " / " << expected;
    } else {
      EXPECT_EQ(answer, expected);
    }
    Compilations.clear();
    return answer;
  }
};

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

TEST_F(GelloFoldNulls, EveryFoldAnswersAsTheRun) {
  const std::vector<std::string> nullRefused = {"error in calculation", "is not supported."};
  // Every numeric operator over every pair of numeric operands.
  const TGroup numeric = NumericGroup();
  for (const std::string& op : numeric.operators) {
    for (const TOperand& left : numeric.operands) {
      for (const TOperand& right : numeric.operands) {
        std::vector<std::string> allowed;
        if (left.kind == TOperand::kNullLiteral || right.kind == TOperand::kNullLiteral) allowed = nullRefused;
        if (right.written == "0" && left.kind == TOperand::kValue) allowed.push_back("divide by zero");
        ExpectAsAtRunTime(numeric.lets + "in (" + left.written + ") " + op + " (" + right.written + ")",
                          numeric.lets + "in (" + left.runTime + ") " + op + " (" + right.runTime + ")", allowed);
      }
    }
  }
  // not and unary minus over every operand of their classes, and unary minus over a Boolean.
  const TGroup boolean = BooleanGroup();
  for (const auto& [op, group] : {std::pair<std::string, TGroup>{"not ", boolean}, {"-", numeric}, {"-", boolean}}) {
    for (const TOperand& operand : group.operands) {
      std::vector<std::string> allowed;
      if (operand.kind == TOperand::kNullLiteral) allowed = {"error in calculation"};
      ExpectAsAtRunTime(group.lets + "in " + op + "(" + operand.written + ")",
                        group.lets + "in " + op + "(" + operand.runTime + ")", allowed);
    }
  }
  // A conditional over every Boolean operand, its parts constants and made at run time.
  for (const TOperand& condition : boolean.operands) {
    for (const bool partsAtRunTime : {false, true}) {
      const std::string thenPart = partsAtRunTime ? AtRunTime("1") : "1";
      const std::string elsePart = partsAtRunTime ? AtRunTime("2") : "2";
      const bool constantUnknown = condition.kind == TOperand::kValue && condition.logic == U;
      ExpectAsAtRunTime(boolean.lets + "in if " + condition.written + " then " + thenPart + " else " + elsePart +
                            " endif",
                        boolean.lets + "in if " + condition.runTime + " then " + thenPart + " else " + elsePart +
                            " endif",
                        {}, constantUnknown && !partsAtRunTime);
    }
  }
  // Chains of lets and nested folded literals, against the same with their first value made
  // at run time (written as V).
  const struct {
    const char* lets;
    const char* rule;
    const char* value;
  } chains[] = {
      {"let a : Integer = V\nlet b : Integer = a + 1\nlet c : Integer = b * a\n", "c - b div 2", "2"},
      {"let a : Real = V\nlet b : Real = a + 0.2\nlet c : Real = b * 3\n", "c - a", "0.1"},
      {"let a : Real = V\nlet b = a / 3\n", "b max a", "1"},
      {"let p : Boolean = V\nlet q : Boolean = p and unknown\nlet r : Boolean = not q\n", "r = p", "true"},
      {"let p : Boolean = V\nlet q : Boolean = p or unknown\n", "(q xor p) <> unknown", "false"},
      {"let s : String = V\nlet t : String = s + 'b'\nlet u : String = t + s\n", "u + 'null'", "'a'"},
      {"let i : Integer = V\nlet j : Integer = -i\nlet k : Integer = j mod 4\n", "k * j min i", "7"},
      {"", "(V + 3) * 4 - 7 div 2", "2"},
      {"", "-(-V) max 3", "5"},
      {"", "V / 2 + 0.5", "7"},
      {"", "not (V and unknown) or false", "true"},
      {"", "((V + 2) = 3) = true", "1"},
      {"", "if V > 1 then 'many' else 'one' endif + '!'", "2"},
      {"", "if V then 1 else 2 endif", "unknown"},
      {"", "V * 1.5 - 0.25", "0.1"},
      {"", "'a' + ('b' + V)", "'c'"},
      {"", "V + 0 - 1", "9007199254740993"},
  };
  for (const auto& chain : chains) {
    const std::string runTime = AtRunTime(chain.value);
    const bool unknownCondition = std::string(chain.rule).rfind("if V then", 0) == 0;
    ExpectAsAtRunTime(Replaced(chain.lets, chain.value) + "in " + Replaced(chain.rule, chain.value),
                      Replaced(chain.lets, runTime) + "in " + Replaced(chain.rule, runTime), {}, unknownCondition);
  }
}

// Tuples within tuples, constant lets of tuples and empty collections of a declared class: each
// rule (V its constant) against the same with V made at run time, and against its answer worked
// out from the operations' definitions. A tuple conforms to a tuple type by its parts' names
// wherever it stands; a let is one value at every use, and a tuple equals only itself; an empty
// Set or Bag is of the element class declared for it, so its sum is that class's zero.
TEST_F(GelloFoldNulls, TuplesAndEmptyCollectionsAnswerAsTheRunAndTheirDefinitions) {
  const std::string nested = "Tuple(x : Tuple(a : Integer, b : Integer), y : Integer)";
  const std::string first = "Sequence{Tuple{x = Tuple{a = 1, b = 2}, y = 3}}";
  const std::string added = "Tuple{x = Tuple{a = 10, b = 20}, y = 4}";
  const std::string table = "Sequence{Tuple{code = 'A', lim = 5}, Tuple{code = 'B', lim = 7}, Tuple{code = 'C', lim = 9}}";
  const std::string byCode = "let table = V\nlet row = table->select(r | r.code = 'B')->first()\n";
  const std::string pair = "Tuple{a = 1, b = 2}";
  const std::string small = "let n : Integer = V\n";
  const struct {
    std::string rule;
    std::string value;
    const char* answer;
  } rows[] = {
      // A tuple's tuple read past the first element, whatever the route it joined by.
      {first + "->including(V)->collect(t | t.x.a)", added, "Sequence(Integer) Sequence{1,10}"},
      {first + "->including(V)->collect(t | t.x.b + t.y)", added, "Sequence(Integer) Sequence{5,24}"},
      {first + "->union(Sequence{V})->collect(t | t.x.a)", added, "Sequence(Integer) Sequence{1,10}"},
      {first + "->append(V)->collect(t | t.x.a)", added, "Sequence(Integer) Sequence{1,10}"},
      {first + "->including(V)->sortedBy(t | -t.y)->collect(t | t.x.a)", added, "Sequence(Integer) Sequence{10,1}"},
      {first + "->including(V)->select(t | t.x.a > 4)->size()", added, "Integer 1"},
      {first + "->including(V)->reject(t | t.x.a > 4)->first().x.a", added, "Integer 1"},
      {first + "->including(V)->collect(t : " + nested + " | t.x.a)", added, "Sequence(Integer) Sequence{1,10}"},
      // A cast of the inner tuple to a class it is not of is refused as a cast, not read as null.
      {first + "->including(V)->last().x.oclAsType(Integer)", added, "undefined: oclAsType: invalid type cast"},
      {first + "->including(V)->collect(t | t.x.oclAsType(Integer))->size()", added, "Integer 2"},
      // A tuple cast to a model class of its parts' names, alone and read as a part declared of a
      // wider tuple type: cast where its parts conform, refused as a cast where one does not.
      {"Sequence{V}->first().oclAsType(Observation).value", "Tuple{code = 'x', value = 5}", "Integer 5"},
      {"let t : Tuple(p : Tuple(value : Real, code : String)) = Tuple{p = Sequence{V}->first()}\n"
       "in t.p.oclAsType(Observation).value",
       "Tuple{code = 'x', value = 5}", "Integer 5"},
      {"let t : Tuple(p : Tuple(value : Real, code : String)) = Tuple{p = Sequence{V}->first()}\n"
       "in t.p.oclAsType(Observation)",
       "Tuple{code = 'x', value = 2.5}", "undefined: oclAsType: invalid type cast"},
      {"let s : Sequence(" + nested + ") = " + first + "->including(V)\nin s->last().x.a", added, "Integer 10"},
      {"let t : " + nested + " = V\nin t.x.a + t.x.b", "Tuple{y = 4, x = Tuple{b = 20, a = 10}}", "Integer 30"},
      {"let s : Set(" + nested + ") = Set{V}\nin s->asSequence()->first().x.b", "Tuple{y = 4, x = Tuple{b = 20, a = 10}}",
       "Integer 20"},
      {"def: f(t : " + nested + ") : Integer = t.x.a\nf(V)", "Tuple{y = 4, x = Tuple{b = 20, a = 10}}", "Integer 10"},
      {"def: f(s : Sequence(" + nested + ")) : Integer = s->last().x.a\nf(" + first + "->including(V))", added,
       "Integer 10"},
      {"def: g(n : Integer) : " + nested + " = V\ng(1).x.a", "Tuple{y = 4, x = Tuple{b = 20, a = 10}}", "Integer 10"},
      // A part that is a collection of tuples, and a part that is a tuple selected on.
      {"Sequence{Tuple{a = Sequence{Tuple{v = 1}}, n = 1}}->including(Tuple{a = V, n = 2})->collect(t | t.a->size())",
       "Sequence{Tuple{v = 5}, Tuple{v = 6}}", "Sequence(Integer) Sequence{1,2}"},
      {"Sequence{Tuple{a = Sequence{Tuple{v = 1}}, n = 1}}->including(Tuple{a = V, n = 2})->last().a->first().v",
       "Sequence{Tuple{v = 5}, Tuple{v = 6}}", "Integer 5"},
      {"Sequence{Tuple{o = Tuple{v = 3}, n = 1}}->including(Tuple{o = V, n = 2})->select(t | t.o.v > 4)->collect(t | t.n)",
       "Tuple{v = 5}", "Sequence(Integer) Sequence{2}"},
      // A constant let of a tuple is one tuple; two lets of the same parts are two.
      {"let t = V\nin t = t", pair, "Boolean true"},
      {"let t = V\nin t <> t", pair, "Boolean false"},
      {"let t = V\nlet u = V\nin t = u", pair, "Boolean false"},
      {"let t = V\nin Sequence{t}->includes(t)", pair, "Boolean true"},
      {"let t = V\nin Sequence{1, t}->indexOf(t)", pair, "Integer 2"},
      {"let t = V\nin Bag{t, t}->count(t)", pair, "Integer 2"},
      {"let t = V\nin Sequence{t}->excluding(t)->size()", pair, "Integer 0"},
      {"let t = V\nin Set{t}->including(t)->size()", pair, "Integer 1"},
      {"let t = V\nin Set{t}->union(Set{t})->size()", pair, "Integer 1"},
      {"let t = V\nin Set{t}->intersection(Set{t})->size()", pair, "Integer 1"},
      {"let t = V\nlet u = t\nin Sequence{u}->includes(t)", pair, "Boolean true"},
      {"let t : Tuple(b : Integer, a : Integer) = V\nin Sequence{t}->indexOf(t)", pair, "Integer 1"},
      {"let s = V\nin s->includes(s->first())", "Sequence{" + pair + "}", "Boolean true"},
      // A row read from a constant table is found in it.
      {byCode + "in table->indexOf(row)", table, "Integer 2"},
      {byCode + "in table->includes(row)", table, "Boolean true"},
      {byCode + "in table->excluding(row)->collect(r | r.code)", table, "Sequence(String) Sequence{A,C}"},
      {byCode + "in table = table", table, "Boolean true"},
      {byCode + "in row.lim", table, "Integer 7"},
      // An empty Set or Bag of a branch, a let or an including is of its declared element class.
      {small + "let s : Set(Integer) = if n > 100 then Set{n} else Set{} endif\nin s->sum()", "7", "Integer 0"},
      {small + "let s : Set(Integer) = if n > 100 then Set{n} else Set{} endif\nin s->including(0)->sum()", "7",
       "Integer 0"},
      {small + "let s : Bag(Integer) = if n > 100 then Bag{n} else Bag{} endif\nin s->sum()", "7", "Integer 0"},
      {small + "let s : Set(Real) = if n > 100 then Set{n * 1.5} else Set{} endif\nin s->sum()", "7", "Real 0"},
      {small + "let s : Bag(Real) = if n < 100 then Bag{} else Bag{n * 1.5} endif\nin s->sum()", "7", "Real 0"},
      {small + "let s : Sequence(Integer) = if n > 100 then Sequence{n} else Sequence{} endif\nin s->sum()", "7",
       "Integer 0"},
      {small + "let s : Set(Integer) = if n > 100 then Set{n} else Set{} endif\nin s->including(n)->sum()", "7",
       "Integer 7"},
      {small + "let s : Set(Integer) = Set{}\nin s->including(n)->excluding(n)->sum()", "7", "Integer 0"},
      {"def: f(s : Bag(Integer)) : Bag(Integer) = s\n" + small + "in f(if n > 100 then Bag{n} else Bag{} endif)->sum()",
       "7", "Integer 0"},
      {"def: g(m : Integer) : Set(Integer) = if m > 100 then Set{m} else Set{} endif\ng(V)->sum()", "7", "Integer 0"},
      {small + "in Sequence{1, 2}->collect(i | if i > n then Set{i} else Set{} endif)->first()->sum()", "7",
       "Integer 0"},
      // A Set of Strings has no sum, empty or not.
      {small + "let s : Set(String) = if n > 100 then Set{'a'} else Set{} endif\nin s->sum()", "7",
       "undefined: Native method exception: Set(String).sum [collection element type must be Real or Integer]"},
      {small + "in Set{n}->excluding(V)->sum()", "7", "Integer 0"},
      // A typed iterator admits an empty literal as a declared let does.
      {small + "in Sequence{}->select(t : Tuple(a : Integer) | t.a > n)->size()", "7", "Integer 0"},
      {small + "in Set{}->collect(t : Tuple(a : Integer) | t.a + n)->size()", "7", "Integer 0"},
      {small + "in Bag{}->forAll(t : Tuple(a : Integer) | t.a > n)", "7", "Boolean true"},
  };
  for (const auto& row : rows) {
    const std::string answer = ExpectAsAtRunTime(Replaced(row.rule, row.value), Replaced(row.rule, AtRunTime(row.value)), {});
    EXPECT_EQ(answer, row.answer) << Replaced(row.rule, row.value);
  }
}

// = and <> of two Booleans: one answer whichever side each operand stands on and whatever its
// form (a literal, a constant let, a value computed at run time, an unknown made at run time, a
// let of null, a null made at run time), alone and under not, in a conditional and in the
// bodies of select and reject. Two-valued, from the definition: true when both are the same one
// of false, true and unknown. With a null there is no value to compare: a comparison with a null
// on its left answers null (the machine calls nothing on a null), one with a null argument the
// Boolean's null Boolean (undefined, with no reason), and the two decide alike wherever they
// are asked.
TEST_F(GelloFoldNulls, ABooleanComparesAlikeOnEitherSide) {
  const std::string prelude = "imports Model\ncontext Patient\n";
  const TGroup boolean = BooleanGroup();
  struct TContext {
    std::string (*rule)(const std::string& x, const std::string& op, const std::string& y);
    const char* whenTrue;
    const char* whenFalse;
  };
  const TContext contexts[] = {
      {[](const std::string& x, const std::string& op, const std::string& y) { return x + " " + op + " " + y; },
       "Boolean true", "Boolean false"},
      {[](const std::string& x, const std::string& op, const std::string& y) {
         return "not (" + x + " " + op + " " + y + ")";
       },
       "Boolean false", "Boolean true"},
      {[](const std::string& x, const std::string& op, const std::string& y) {
         return "if " + x + " " + op + " " + y + " then 'yes' else 'no' endif";
       },
       "String yes", "String no"},
      {[](const std::string& x, const std::string& op, const std::string& y) {
         return "Sequence{" + x + "}->select(e | e " + op + " " + y + ")->size()";
       },
       "Integer 1", "Integer 0"},
      {[](const std::string& x, const std::string& op, const std::string& y) {
         return "Sequence{" + y + "}->reject(e | " + x + " " + op + " e)->size()";
       },
       "Integer 0", "Integer 1"},
  };
  for (const TContext& context : contexts) {
    for (const std::string op : {"=", "<>"}) {
      for (std::size_t i = 0; i < boolean.operands.size(); ++i) {
        for (std::size_t j = i; j < boolean.operands.size(); ++j) {
          const TOperand& x = boolean.operands[i];
          const TOperand& y = boolean.operands[j];
          if (x.kind == TOperand::kNullLiteral || y.kind == TOperand::kNullLiteral) continue;
          std::string answers[2];
          for (const bool swapped : {false, true}) {
            const std::string rule = context.rule(swapped ? y.written : x.written, op, swapped ? x.written : y.written);
            SCOPED_TRACE(rule);
            const TObservationCompilation& compiled = Compile(prelude + boolean.lets + "in " + rule, false);
            ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
            answers[swapped] = RunEveryRoute(compiled, NewPatient());
            Compilations.clear();
          }
          SCOPED_TRACE(x.written + " " + op + " " + y.written);
          if ((x.logic == N || y.logic == N) && &context == &contexts[0]) {
            for (const std::string& answer : answers) {
              EXPECT_TRUE(answer == "null" || answer == "undefined: ") << answer;
            }
            continue;
          }
          EXPECT_EQ(answers[0], answers[1]) << "the other way round";
          if (x.logic == N || y.logic == N) continue;
          EXPECT_EQ(answers[0], (x.logic == y.logic) == (op == "=") ? context.whenTrue : context.whenFalse);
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
      "'null'\nlet zi : Integer = null\nin ";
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
      {"w = unknown", "Boolean false"},    {"not z", "call not"},
      {"not w", "Boolean false"},       {"-zi", "call -"},
      {"zi + 1", "call +"},             {"2.5 * zi", "call *"},
      {"zi div 2", "call div"},         {"-(-3)", "Integer 3"},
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
