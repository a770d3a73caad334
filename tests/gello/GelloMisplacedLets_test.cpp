// Where a `let … in` may stand: at the start of the rule, of a branch of `if`, of a definition's
// body. Elsewhere it is refused at the let; and a syntax error in an import or a context
// statement leaves nothing open that what follows would be compiled into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GelloObservationModel.h"
#include "gello/ebGellov2Parser.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloMisplacedLets = GelloObservationTest;

// What the grammar would have taken where an operand begins, as a syntax error names it.
constexpr const char* kOperandExpected =
    "; expected #, (, INTEGER_LITERAL, REAL_LITERAL, STRING_LITERAL, ID, BAG, SEQUENCE, ...";

struct TFrontEndCompilation {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  bool ok = false;
  std::vector<std::string> messages;
};

// Compiled as a rule is, through the front end.
TFrontEndCompilation CompileRule(const std::string& text) {
  TFrontEndCompilation c;
  Gello_rev2a_norwYaccClass* yacc = c.parser->GetGelloYacc();
  TStringList messages;
  yacc->SetMessages(&messages);
  c.ok = c.parser->Parse(text) && yacc->ErrorCount() == 0;
  yacc->SetMessages(nullptr);
  for (int i = 0; i < messages.Count(); ++i) c.messages.push_back(messages[i]);
  return c;
}

std::string SyntaxErrorAt(int line, int offset, const std::string& lexeme,
                          const std::string& expected) {
  return "Error: line " + std::to_string(line) + " offset " + std::to_string(offset) +
         " error at \"" + lexeme + "\"" + expected;
}

TEST_F(GelloMisplacedLets, ALetWhereTheGrammarHasNoPlaceIsRefusedAtTheLet) {
  const std::string model = "imports Model\ncontext Patient\n";
  const struct {
    std::string rule;
    std::vector<std::string> messages;
  } rows[] = {
      {"(let s : Integer = 3 in s)", {SyntaxErrorAt(1, 2, "let", kOperandExpected)}},
      {"1 + (let s : Integer = 3 in s)", {SyntaxErrorAt(1, 6, "let", kOperandExpected)}},
      {"1 + let s : Integer = 3 in s", {SyntaxErrorAt(1, 5, "let", kOperandExpected)}},
      {"(let s : Integer = 3 in s) + 1", {SyntaxErrorAt(1, 2, "let", kOperandExpected)}},
      {"let x : Integer = (let s : Integer = 3 in s) in x",
       {SyntaxErrorAt(1, 20, "let", kOperandExpected)}},
      {"let s : Integer = 3 in let t : Integer = 4 in t",
       {SyntaxErrorAt(1, 24, "let", kOperandExpected)}},
      {"Sequence{(let s : Integer = 3 in s)}", {SyntaxErrorAt(1, 11, "let", kOperandExpected)}},
      // In a body: a branch of if, a collection operation's, a definition's.
      {"if true then 1 + (let s : Integer = 3 in s) else 0 endif",
       {SyntaxErrorAt(1, 19, "let", kOperandExpected)}},
      {"if true then (let s : Integer = 3 in s) else 0 endif",
       {SyntaxErrorAt(1, 15, "let", kOperandExpected)}},
      {"Sequence{1}->collect(i | let s : Integer = i in s)",
       {SyntaxErrorAt(1, 26, "let", kOperandExpected)}},
      {"Sequence{1}->iterate(i; acc : Integer = 0 | let s : Integer = i in s)",
       {SyntaxErrorAt(1, 45, "let", kOperandExpected)}},
      {model + "history->collect(o | let s : Integer = o.value in s)",
       {SyntaxErrorAt(3, 22, "let", kOperandExpected)}},
      {model + "def: f() : Integer = 1 + (let s : Integer = 3 in s)\nf()",
       {SyntaxErrorAt(3, 27, "let", kOperandExpected),
        SyntaxErrorAt(3, 51, ")", "; expected end of text")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TFrontEndCompilation c = CompileRule(row.rule);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.messages, row.messages);
  }
}

TEST_F(GelloMisplacedLets, ALetWhereTheGrammarHasAPlaceCompilesAndRuns) {
  const std::string model = "imports Model\ncontext Patient\n";
  const struct {
    std::string rule;
    const char* answer;
  } rows[] = {
      {"if true then let s : Integer = 3 in s else 0 endif", "Integer 3"},
      {"if false then 0 else let s : Integer = 3 let t : Integer = s * 2 in s + t endif",
       "Integer 9"},
      {"Sequence{1, 2}->collect(i | if i > 1 then let s : Integer = i * 10 in s else 0 "
       "endif)->sum()",
       "Integer 20"},
      {model + "def: f() : Integer = let s : Integer = 3 in s + latest.value\nf()", "Integer 10"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TFrontEndCompilation c = CompileRule(row.rule);
    ASSERT_TRUE(c.ok) << JoinedMessages(c.messages);
    auto vm = MakeRef<TGelloVM>();
    vm->Load(c.parser->GetGlobals(), true);
    EXPECT_EQ(Describe(vm->Execute(NewPatient())), row.answer);
  }
}

// A syntax error inside an import's parameters is recovered after the import: the tuple literal
// and the collection operation it had begun are closed, so a let that follows is a top-level let
// (its checks run as for one) and never a member of the tuple's class, of an iterator's scope or
// of the collection's element class, which other rules share.
TEST_F(GelloMisplacedLets, ASyntaxErrorInADeclarativeLeavesNothingOpen) {
  const std::string model = "imports Model\ncontext Patient\n";
  const std::string broken = "imports X = Tuple{a = Sequence{1}->select(i | i > )}\n";
  const std::string brokenOnModel =
      model + "imports X = Tuple{a = history->select(o | o.value > )}\n";
  const struct {
    std::string rule;
    std::vector<std::string> messages;
  } rows[] = {
      {broken + "let y : Integer = 1 in y", {SyntaxErrorAt(1, 51, ")", kOperandExpected)}},
      {broken + "let y : Integer = 1\nlet y : Integer = 2 in y",
       {SyntaxErrorAt(1, 51, ")", kOperandExpected),
        "Error: line 3 offset 22 - Let variable already defined in this scope"}},
      {"imports X = Tuple{a = Sequence{1}->select(i | (let s : Integer = 3 in s) > 0)}\nlet y : "
       "Integer = 1 in y",
       {SyntaxErrorAt(1, 48, "let", kOperandExpected),
        SyntaxErrorAt(1, 72, ")", "; expected end of text")}},
      {"imports X = Tuple{a = Sequence{1}->size(}\nlet yy : Integer = 1 in yy",
       {SyntaxErrorAt(
           1, 41, "}",
           "; expected #, (, ), INTEGER_LITERAL, REAL_LITERAL, STRING_LITERAL, ID, BAG, ...")}},
      {brokenOnModel + "let name : Integer = 1 in name",
       {SyntaxErrorAt(3, 53, ")", kOperandExpected),
        "Error: line 4 offset 25 - Let variable name already defined in context class"}},
      {brokenOnModel + "let yy : Integer = 1 in yy", {SyntaxErrorAt(3, 53, ")", kOperandExpected)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule);
    const TFrontEndCompilation c = CompileRule(row.rule);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.messages, row.messages);
  }
  // The classes the broken rules had open have no member yy.
  for (const std::string& rule :
       {std::string("let n : Integer = 3 in n.yy"), model + "latest.yy"}) {
    SCOPED_TRACE(rule);
    const TFrontEndCompilation c = CompileRule(rule);
    EXPECT_FALSE(c.ok);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_NE(c.messages[0].find("yy --> attribute or operation not defined for this type."),
              std::string::npos)
        << c.messages[0];
  }
}

}  // namespace
}  // namespace halyard
