// The GELLO compiler's operators: constant folding, the Boolean comparison with a literal and
// resolution to operator methods.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GelloProgramSupport.h"
#include "core/CharClass.h"
#include "gello/ebGellov2Parser.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {
namespace {

struct TResult {
  std::string value;  // "<class> <text>" of a literal result, "<node class>" of another, "" when none
  std::vector<std::string> messages;
};

TResult CompileExpression(const std::string& text) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  TStringList messages;
  yacc->SetMessages(&messages);
  yacc->SetBuildParseTree(true);
  parser->Parse(text);
  TResult result;
  for (int i = 0; i < messages.Count(); ++i) result.messages.push_back(messages[i]);
  auto* block = dynamic_cast<IRTTIStatements*>(yacc->MainValue().get());
  if (!block || !block->GetReturnValue()) return result;
  TRef<IRTTIValue> value = block->GetReturnValue();
  const std::string type = block->GetValueType() ? block->GetValueType()->GetName() : "-";
  if (auto* literal = dynamic_cast<IRTTILiteral*>(value.get()))
    result.value = type + " " + literal->GetasString();
  else if (auto* call = dynamic_cast<IRTTIMethodCall*>(value.get()))
    result.value = type + " call " + call->GetName();
  else
    result.value = type + " node";
  return result;
}

// `text` with every literal operand replaced by a conditional that yields it, which the
// compiler does not fold: the operators then run in the machine.
std::string WithRunTimeOperands(const std::string& text) {
  auto wrap = [](const std::string& literal) {
    return "(if true then " + literal + " else " + literal + " endif)";
  };
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    std::size_t end = at + 1;
    if (IsAsciiDigit(c) || (c == '.' && end < text.size() && IsAsciiDigit(text[end]))) {
      while (end < text.size() && (IsAsciiDigit(text[end]) || text[end] == '.')) ++end;
      if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && IsAsciiDigit(text[exponent])) {
          end = exponent;
          while (end < text.size() && IsAsciiDigit(text[end])) ++end;
        }
      }
      out += wrap(text.substr(at, end - at));
    } else if (c == '\'' || c == '"') {
      end = text.find(c, at + 1);
      end = end == std::string::npos ? text.size() : end + 1;
      out += wrap(text.substr(at, end - at));
    } else if (IsAsciiLetter(c)) {
      while (end < text.size() && IsAsciiAlnum(text[end])) ++end;
      const std::string word = text.substr(at, end - at);
      out += word == "true" || word == "false" || word == "unknown" ? wrap(word) : word;
    } else {
      out += c;
    }
    at = end;
  }
  return out;
}

// Where the run differs from the fold: a maximum of two zeros keeps the receiver at run time.
const std::map<std::string, std::string> kRunTimeDiffers = {
    {"0.0 max -0.0", "Real 0"},
};

using GelloOperatorsRun = gellotest::GelloRegistryTest;

TEST_F(GelloOperatorsRun, FoldsConstantOperands) {
  struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"2 + 3", "Integer 5"},
      {"7 / 2", "Real 3.5"},
      {"7 div 2", "Integer 3"},
      {"-7 div 2", "Integer -3"},
      {"7 mod -2", "Integer 1"},
      {"-7 mod 2", "Integer -1"},
      {"2 * 3 - 10", "Integer -4"},
      {"2.5 * 2", "Real 5"},
      {"9007199254740993 + 0", "Integer 9007199254740992"},
      {"9223372036854775807 min 3", "Integer 3"},
      {"1 = 1.0", "Boolean true"},
      {"1 <> 1.0", "Boolean false"},
      {"2 >= 3", "Boolean false"},
      {"3 max 2.5", "Real 3"},
      {"2.5 min 3", "Real 2.5"},
      {"0.0 max -0.0", "Real -0"},
      {"-0.0 min 0.0", "Real 0"},
      {"true and unknown", "Boolean unknown"},
      {"false and unknown", "Boolean false"},
      {"true or unknown", "Boolean true"},
      {"unknown or false", "Boolean unknown"},
      {"true xor true", "Boolean false"},
      {"unknown xor false", "Boolean unknown"},
      {"not unknown", "Boolean unknown"},
      {"not false", "Boolean true"},
      {"unknown = unknown", "Boolean true"},
      {"true <> unknown", "Boolean true"},
      {"'ab' + \"c\"", "String abc"},
      {"-5", "Integer -5"},
      {"-2.5", "Real -2.5"},
      {"1 max 2 + 3", "Integer 5"},
      {"5 max 1 + 1", "Integer 6"},
      {"1 + 2 * 3", "Integer 7"},
      {"10 - 4 - 3", "Integer 3"},
      {"1 < 2 = true", "Boolean true"},
  };
  for (const auto& c : cases) {
    TResult result = CompileExpression(c.text);
    EXPECT_EQ(result.value, c.value) << c.text;
    EXPECT_TRUE(result.messages.empty()) << c.text << ": " << (result.messages.empty() ? "" : result.messages[0]);
    // The run-time column: the same operators computed by the machine.
    const std::string runTime = WithRunTimeOperands(c.text);
    auto differs = kRunTimeDiffers.find(c.text);
    EXPECT_EQ(gellotest::RunProgram(gellotest::CompileProgram(runTime)),
              differs == kRunTimeDiffers.end() ? std::string(c.value) : differs->second)
        << runTime;
  }
}

TEST(GelloOperators, ReportsFailedCalculations) {
  struct {
    const char* text;
    std::vector<std::string> messages;
  } cases[] = {
      {"1 div 0", {"Error: line 1 offset 7 0 --> divide by zero"}},
      {"1 mod 0", {"Error: line 1 offset 7 0 --> divide by zero"}},
      {"1 / 0", {"Error: line 1 offset 5 0 --> divide by zero"}},
      {"1.0 / -0.0", {"Error: line 1 offset 7 - --> divide by zero"}},
      {"99999999999999999999 div 2", {"Error: line 1 offset 1 99999999999999999999 --> error in calculation"}},
      {"9223372036854775807 * 2", {"Error: line 1 offset 1 9223372036854775807 --> error in calculation"}},
      {"1 = null", {"Error: line 1 offset 1 1 --> error in calculation"}},
      {"null + 1", {"Error: line 1 offset 1 null --> error in calculation"}},
      {"-null", {"Error: line 1 offset 2 null --> error in calculation"}},
      {"not null", {"Error: line 1 offset 5 null --> error in calculation"}},
      // The null literal has no operators of its own: refused alike whether the other operand
      // is a literal or is computed at run time.
      {"null and true",
       {"Error: line 1 offset 1 null --> binary operator <T> and <Boolean> is not supported."}},
      {"null or (if true then false else false endif)",
       {"Error: line 1 offset 1 null --> binary operator <T> or <Boolean> is not supported."}},
      {"null + 'a'",
       {"Error: line 1 offset 1 null --> binary operator <T> + <String> is not supported."}},
      {"1 and 2", {"Error: line 1 offset 1 1 --> binary operator <Integer> and <Integer> is not supported."}},
      {"'a' - 'b'", {"Error: line 1 offset 1 'a' --> binary operator <String> - <String> is not supported."}},
      {"not 'a'", {"Error: line 1 offset 5 'a' --> unary operator not <String> is not supported."}},
      // A number beyond the largest Real is refused wherever it stands, never read as 0 or as
      // an infinity.
      {"1.0e400", {"Error: line 1 offset 1 1.0e400 --> '1.0e400' is out of the range of a floating point value"}},
      {"1.0e400 > 1.0", {"Error: line 1 offset 1 1.0e400 --> '1.0e400' is out of the range of a floating point value"}},
      {"-1.0e309", {"Error: line 1 offset 2 1.0e309 --> '1.0e309' is out of the range of a floating point value"}},
      {"Sequence{1.0, 2.5e999}",
       {"Error: line 1 offset 15 2.5e999 --> '2.5e999' is out of the range of a floating point value"}},
      {"if true then 0.0 else 1.0e400 endif",
       {"Error: line 1 offset 23 1.0e400 --> '1.0e400' is out of the range of a floating point value"}},
  };
  for (const auto& c : cases) {
    TResult result = CompileExpression(c.text);
    ASSERT_GE(result.messages.size(), c.messages.size()) << c.text;
    // A failed fold may go on to method resolution, which can add its own message.
    std::vector<std::string> first(result.messages.begin(), result.messages.begin() + c.messages.size());
    EXPECT_EQ(first, c.messages) << c.text;
  }
}

// Arithmetic whose result passes the largest Real is not folded into an infinity: when the rule
// runs, the result is undefined with the reason, and so is what is computed from it.
TEST_F(GelloOperatorsRun, OverflowingArithmeticIsUndefined) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"1.0e308 * 10.0", "undefined: Native method exception: Real.* [Floating point overflow]"},
      {"1.0e308 + 1.0e308", "undefined: Native method exception: Real.+ [Floating point overflow]"},
      {"-1.0e308 - 1.0e308", "undefined: Native method exception: Real.- [Floating point overflow]"},
      {"1.0e308 / 0.1", "undefined: Native method exception: Real./ [Floating point overflow]"},
      {"(1.0e308 * 10.0 - 1.0e308 * 10.0) <> 1",
       "undefined: Native method exception: Real.* [Floating point overflow]"},
      // The undefined value as the right operand is the answer, with its reason as it is.
      {"2.0 * (1.0e308 * 10.0)", "undefined: Native method exception: Real.* [Floating point overflow]"},
      {"2.0 + (1.0e308 * 10.0)", "undefined: Native method exception: Real.* [Floating point overflow]"},
      {"2.0 / (1.0e308 * 10.0)", "undefined: Native method exception: Real.* [Floating point overflow]"},
      {"2.0 < (1.0e308 * 10.0)", "undefined: Native method exception: Real.* [Floating point overflow]"},
  };
  for (const auto& c : cases) {
    TResult compiled = CompileExpression(c.text);
    EXPECT_TRUE(compiled.messages.empty()) << c.text << ": " << compiled.messages[0];
    EXPECT_EQ(compiled.value.rfind("Real call", 0) == 0 || compiled.value.rfind("Boolean call", 0) == 0, true)
        << c.text << ": " << compiled.value;
    EXPECT_EQ(gellotest::RunProgram(gellotest::CompileProgram(c.text)), c.value) << c.text;
  }
}

// A text beyond the largest Real gives rules an undefined Real with the reason, never 0.
TEST_F(GelloOperatorsRun, TextsOutOfTheRealRangeAreUndefined) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"let s : String = '1e400'\ns.toReal()", "undefined: '1e400' is out of the range of a floating point value"},
      {"let s : String = '-1.0E309'\ns.toReal()", "undefined: '-1.0E309' is out of the range of a floating point value"},
      {"let s : String = '1e-400'\ns.toReal()", "Real 0"},
      {"let s : String = '1e308'\ns.toReal() > 1.0", "Boolean true"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gellotest::RunProgram(gellotest::CompileProgram(c.text)), c.value) << c.text;
}

// A Boolean compared with a literal is the two-valued comparison, on either side: `x = true` is
// no `x`, which over an unknown would answer unknown.
TEST_F(GelloOperatorsRun, ComparesABooleanWithALiteralByTheComparison) {
  const std::string x = "(if true then true else false endif)";
  for (const char* literal : {"true", "false", "unknown"}) {
    for (const char* op : {"=", "<>"}) {
      const std::string call = std::string("Boolean call ") + op;
      EXPECT_EQ(CompileExpression(x + " " + op + " " + literal).value, call) << literal;
      EXPECT_EQ(CompileExpression(std::string(literal) + " " + op + " " + x).value, call) << literal;
    }
  }
}

TEST(GelloOperators, AnOperandWithoutTypeReportsNothingMore) {
  TResult result = CompileExpression("(if true then 1 else 'a' endif) + 1");
  EXPECT_EQ(result.messages.size(), 1u);
}

struct TCollection {
  std::string type;      // the literal's class name, "" when none
  std::string elements;  // the element texts, comma-separated
  std::vector<std::string> messages;
};

TCollection CompileCollection(const std::string& text) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  TStringList messages;
  yacc->SetMessages(&messages);
  yacc->SetBuildParseTree(true);
  parser->Parse(text);
  TCollection result;
  for (int i = 0; i < messages.Count(); ++i) result.messages.push_back(messages[i]);
  auto* block = dynamic_cast<IRTTIStatements*>(yacc->MainValue().get());
  if (!block) return result;
  auto* collection = dynamic_cast<IRTTICollectionValue*>(block->GetReturnValue().get());
  if (!collection) return result;
  result.type = collection->GetValueType() ? collection->GetValueType()->GetName() : "";
  TRef<IRTTIElementList> elements = collection->GetElements();
  for (int i = 0; elements && i < elements->GetCount(); ++i) {
    if (i) result.elements += ",";
    auto* literal = dynamic_cast<IRTTILiteral*>(elements->GetItems(i).get());
    result.elements += literal ? literal->GetasString() : "?";
  }
  return result;
}

TEST(GelloCollectionLiterals, TypesElementsAndRanges) {
  struct {
    const char* text;
    const char* type;
    const char* elements;
    std::vector<std::string> messages;
  } cases[] = {
      {"Set{}", "Set(_Untyped_)", "", {}},
      {"Sequence{1, 2, 1 + 2}", "Sequence(Integer)", "1,2,3", {}},
      {"Sequence{1, 2.5}", "Sequence(Real)", "1,2.5",
       {"Warning: line 1 offset 13 2.5 --> incompatible element types. demoting to ancestor Real"}},
      {"Bag{'a', 1}", "Bag(String)", "a,1",
       {"Warning: line 1 offset 10 1 --> incompatible element types. demoting to ancestor String"}},
      {"Bag{1, null}", "Bag(Integer)", "1,null", {}},
      // A range is its two bounds, one element of the literal, filled in when the run builds it.
      {"Set{1 .. 4}", "Set(Integer)", "?", {}},
      {"Sequence{0, -2 .. 1, 7}", "Sequence(Integer)", "0,?,7", {}},
      {"Set{1 .. 1000001}", "Set(Integer)", "", {"Error: line 1 offset 5 1 --> range too large"}},
      {"Set{-9223372036854775807 .. 9223372036854775807}", "Set(Integer)", "",
       {"Error: line 1 offset 5 - --> range too large"}},
      {"Set{1.5 .. 3}", "Set(Integer)", "", {"Error: line 1 offset 5 1.5 --> range bounds must be Integer"}},
      {"Set{1 .. 'z'}", "Set(Integer)", "", {"Error: line 1 offset 10 'z' --> range bounds must be Integer"}},
      {"Set{null .. 2}", "Set(Integer)", "", {"Error: line 1 offset 5 null --> range bounds must be Integer"}},
      {"Set{0, 1 .. (if true then 2 else 3 endif)}", "Set(Integer)", "0,?", {}},
      {"Set{1 .. (if true then 2.5 else 3.5 endif)}", "Set(Integer)", "",
       {"Error: line 1 offset 10 ( --> range bounds must be Integer"}},
  };
  for (const auto& c : cases) {
    TCollection result = CompileCollection(c.text);
    EXPECT_EQ(result.type, c.type) << c.text;
    EXPECT_EQ(result.elements, c.elements) << c.text;
    EXPECT_EQ(result.messages, c.messages) << c.text;
  }
  // The largest range is one element of the tree, however many integers it holds.
  TRef<IGellov2Parser> parser = CreateGelloParser();
  ASSERT_TRUE(parser->Parse("Sequence{1 .. 1000000}"));
  auto* block = dynamic_cast<IRTTIStatements*>(parser->GetGelloYacc()->MainValue().get());
  ASSERT_TRUE(block);
  auto* collection = dynamic_cast<IRTTICollectionValue*>(block->GetReturnValue().get());
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->GetElements()->GetCount(), 1);
}

// Ranges are expanded by the run, under its element limit.
TEST_F(GelloOperatorsRun, RangesAreExpandedByTheRun) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"Set{1 .. 4}", "Set(Integer) Set{1,2,3,4}"},
      {"Sequence{0, -2 .. 1, 7}", "Sequence(Integer) Sequence{0,-2,-1,0,1,7}"},
      {"Set{3 .. 3}", "Set(Integer) Set{3}"},
      {"Set{5 .. 4}", "Set(Integer) Set{}"},
      {"Sequence{1 .. 1000000}->size()", "Integer 1000000"},
      {"Sequence{1 .. 1000000}->last()", "Integer 1000000"},
      // Ranges of one rule together: what the run may build bounds them.
      {"Sequence{Set{1 .. 600000}, Set{1 .. 400001}}->collect(s | s->size())",
       "Sequence(Integer) Sequence{600000,400001}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gellotest::RunProgram(gellotest::CompileProgram(c.text)), c.value) << c.text;
  }
  gellotest::TProgram program = gellotest::CompileProgram("Sequence{1 .. 1000000}->size()");
  auto vm = gellotest::Machine(program);
  TGelloVMLimits limits;
  limits.max_elements = 999999;
  vm->SetLimits(limits);
  EXPECT_EQ(gellotest::Describe(vm->Execute(nullptr)), std::string("undefined: ") + kGelloVMElementLimit);
}

// The operation is resolved on the collection classes of the OCL registry.
TEST_F(GelloOperatorsRun, AnOperationOnALiteralKeepsItsBody) {
  // Compiled as the same operation on an operand is, never answered by the bare literal.
  TRef<IGellov2Parser> parser = CreateGelloParser();
  TStringList messages;
  parser->GetGelloYacc()->SetMessages(&messages);
  ASSERT_TRUE(parser->Parse("Set{1, 2}->select(x | x > 1)")) << (messages.Count() ? messages[0] : "");
  EXPECT_EQ(messages.Count(), 0);
  auto* block = dynamic_cast<IRTTIStatements*>(parser->GetGelloYacc()->MainValue().get());
  ASSERT_TRUE(block);
  auto* select = dynamic_cast<IRTTICollectionMethod*>(block->GetReturnValue().get());
  ASSERT_TRUE(select);
  EXPECT_EQ(select->GetName(), "select");
  EXPECT_TRUE(dynamic_cast<IRTTICollectionValue*>(select->Getclassref().get()));
  ASSERT_TRUE(select->Getparams() && select->Getparams()->GetCount() == 1);
}

}  // namespace
}  // namespace halyard
