/*
 * Grammar texts are turned into parser tables, and either the resulting parse trees or the exact
 * error messages are checked. BuildError returns the message of a grammar that should fail, while
 * TTestGrammar and ParseText build a grammar and show the parse as nested text such as "e(e(1) <
 * e(2))". The cases go from LALR(1) conflicts and their resolution by precedence to faults in the
 * grammar text, empty productions and a large generated grammar. Token blocks shared between tests
 * are joined to rules as plain strings, so line numbers in messages count through the joined text.
 */
#include "parsers/builder/GrammarBuilder.h"

#include <gtest/gtest.h>

#include "GrammarTestSupport.h"
#include "parsers/SSException.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using grammar::TGrammarError;

// The builder's message for a grammar text, or "" when it builds.
std::string BuildError(const std::string& text) {
  // Only grammar errors become text; another exception would pass through and fail the test.
  try {
    grammar::BuildGrammar(text, "t.grammar");
  } catch (const TGrammarError& e) {
    return e.what();
  }
  return "";
}

// Fifty levels of binary and prefix operators, five productions each: a large grammar without
// conflicts.
std::string BigGrammarText(int levels) {
  std::string text = "%name Big\n%lexer BL\n%parser BY\n1 N [0-9]+\n2 LP \\(\n3 RP \\)\n";
  for (int level = 0; level < levels; ++level) {
    std::string n = std::to_string(level);
    // Two token numbers per level, from 100 up: fifty levels use 100 to 199, clear of the tokens 1
    // to 3.
    text += std::to_string(100 + 2 * level) + " A" + n + " \"a" + n + "\"\n";
    text += std::to_string(101 + 2 * level) + " B" + n + " \"b" + n + "\"\n";
  }
  text += "%rules\n";
  for (int level = 0; level < levels; ++level) {
    std::string n = std::to_string(level);
    std::string self = "e" + n, next = "e" + std::to_string(level + 1);
    text += self + " : " + self + " A" + n + " " + next + " | " + self + " B" + n + " " + next + " | " + next +
            " | A" + n + " " + next + " | B" + n + " " + next + " ;\n";
  }
  // The last level ends the chain with a number or a bracketed return to the lowest level, which
  // adds two productions.
  text += "e" + std::to_string(levels) + " : N | LP e0 RP ;\n";
  return text;
}

// The block ends with the %rules line, so a test can append its rules directly.
constexpr const char* kPointerTokens = R"(%name P
%lexer PL
%parser PY
1 id [a-z]+
2 "=" =
3 "*" \*
4 SP " "+ %ignore
%rules
)";

TEST(GrammarBuilder, BuildsLalrGrammarThatIsNotSlr) {
  TTestGrammar grammar(std::string(kPointerTokens) + R"(
s : l "=" r {1} | r {2} ;
l : "*" r {3} | id {4} ;
r : l {5} ;
)");
  // Read from the inside: b becomes l and then r, and each star wraps that r in a new l. After the
  // first l the parser must shift "=" and not reduce to r, although "=" can follow r elsewhere;
  // this is where SLR would see a conflict.
  EXPECT_EQ(ParseText(grammar, "*a = **b"), "s(l(* r(l(a))) = r(l(* r(l(* r(l(b)))))))");
  EXPECT_EQ(ParseText(grammar, "a"), "s(r(l(a)))");
}

TEST(GrammarBuilder, ReportsReduceReduceConflictOfLr1GrammarThatIsNotLalr) {
  // After "a c" x is right before d and y before e; after "b c" it is the other way round. Kept
  // apart, the two states have no conflict, but LALR merges them because their items are the same.
  std::string error = BuildError(R"(%name G
%lexer GL
%parser GY
1 a a
2 b b
3 c c
4 d d
5 e e
%rules
s : a x d | b y d | a y e | b x e ;
x : c ;
y : c ;
)");
  // The merged state after "c" reduces both x and y on d and on e.
  EXPECT_NE(error.find("the grammar is not LALR(1)"), std::string::npos) << error;
  EXPECT_NE(error.find("reduce/reduce conflict in state"), std::string::npos) << error;
  EXPECT_NE(error.find("on lookahead d:"), std::string::npos) << error;
  EXPECT_NE(error.find("reduce x -> c .   (t.grammar:11)"), std::string::npos) << error;
  EXPECT_NE(error.find("reduce y -> c .   (t.grammar:12)"), std::string::npos) << error;
  // A search that may match only at position 0 tests for a prefix: the message opens with the
  // place of the first conflicting rule.
  EXPECT_EQ(error.rfind("t.grammar:11: ", 0), 0u) << error;
}

constexpr const char* kIfTokens = R"(%name If
%lexer IL
%parser IY
1 IF if
2 THEN then
3 ELSE else
4 X x
5 SP " "+ %ignore
)";

TEST(GrammarBuilder, DanglingElseIsAConflictUntilPrecedenceResolvesIt) {
  std::string rules = R"(%rules
s : IF X THEN s {1}
  | IF X THEN s ELSE s {2}
  | X {3} ;
)";
  std::string error = BuildError(std::string(kIfTokens) + rules);
  EXPECT_NE(error.find("1 shift/reduce conflicts where %expect allows 0"), std::string::npos) << error;
  EXPECT_NE(error.find("shift/reduce conflict in state"), std::string::npos) << error;
  EXPECT_NE(error.find("on lookahead ELSE:"), std::string::npos) << error;
  EXPECT_NE(error.find("shift  s -> IF X THEN s . ELSE s   (t.grammar:11)"), std::string::npos) << error;
  EXPECT_NE(error.find("reduce s -> IF X THEN s .   (t.grammar:10)"), std::string::npos) << error;

  // %expect 1 accepts it as shift; %prec resolves it the same way without counting.
  EXPECT_EQ(BuildError(std::string(kIfTokens) + "%expect 1\n" + rules), "");
  // ELSE is declared after LOWER_THAN_ELSE and so ranks higher, which makes the parser shift it.
  // LOWER_THAN_ELSE is no token, only a name for a precedence level. Swapping the two lines would
  // turn the shift into a reduce.
  TTestGrammar grammar(std::string(kIfTokens) + R"(%nonassoc LOWER_THAN_ELSE
%nonassoc ELSE
%rules
s : IF X THEN s %prec LOWER_THAN_ELSE {1}
  | IF X THEN s ELSE s {2}
  | X {3} ;
)");
  // The else joins the inner if, the result of shifting.
  EXPECT_EQ(ParseText(grammar, "if x then if x then x else x"), "s(if x then s(if x then s(x) else s(x)))");
}

TEST(GrammarBuilder, PrecedenceAndAssociativity) {
  TTestGrammar grammar(R"(%name E
%lexer EL
%parser EY
1 N [0-9]+
2 "+" \+
3 "*" \*
4 "^" \^
5 "<" <
%nonassoc "<"
%left "+"
%left "*"
%right "^"
%rules
e : e "+" e | e "*" e | e "^" e | e "<" e | N ;
)");
  // Operators declared later bind tighter, so 2*3 is grouped first, and %left then puts 1+2*3
  // together before adding 4.
  EXPECT_EQ(ParseText(grammar, "1+2*3+4"), "e(e(e(1) + e(e(2) * e(3))) + e(4))");
  // %right groups from the right: 2^3 first, then 1^ that result.
  EXPECT_EQ(ParseText(grammar, "1^2^3"), "e(e(1) ^ e(e(2) ^ e(3)))");
  EXPECT_EQ(ParseText(grammar, "1<2"), "e(e(1) < e(2))");
  // Non-associative: a second "<" is a syntax error, and this grammar has no recovery.
  ExpectRaises<SSException>([&] { ParseText(grammar, "1<2<3"); }, "SSYacc0105e: SyncErr failed, no valid token");
}

TEST(GrammarBuilder, FaultsNameFileLineAndCause) {
  const std::string head = "%name G\n%lexer GL\n%parser GY\n";
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"%lexer L\n", "t.grammar:1: missing %name"},
      {head + "1 A a\n2 A b\n", "t.grammar:5: token 'A' has numbers 1 and 2"},
      {head + "1 A a\n1 B b\n", "t.grammar:5: token number 1 names 'A' and 'B'"},
      {head + "16384 A a\n", "t.grammar:4: token number 16384 above 16383"},
      {head + "1 A a*\n", "t.grammar:4: pattern 'a*' matches the empty text"},
      {head + "1 A (a\n", "t.grammar:4: pattern '(a': missing ')'"},
      {head + "1 A [a\n", "t.grammar:4: unterminated byte class"},
      {head + "1 A a$\n", "t.grammar:4: pattern 'a$': '$' outside trailing context"},
      {head + "1 A a/$b\n", "t.grammar:4: pattern 'a/$b': '$' must end the trailing context"},
      {head + "1 A {X}\n", "t.grammar:4: pattern '{X}': unknown definition {X}"},
      {head + "%define X a{X}\n1 A {X}\n", "t.grammar:5: pattern 'a{X}': definition {X} refers to itself"},
      {head + "1 A a{3,2}\n", "t.grammar:4: pattern 'a{3,2}': {m,n} with n below m"},
      {head + "1 A a %push nowhere\n", "t.grammar:4: unknown state 'nowhere'"},
      {head + "1 A a %pop %push x\n", "t.grammar:4: more than one of %push, %pop, %goto"},
      {head + "1 A a %bogus\n", "t.grammar:4: unknown token flag '%bogus'"},
      {head + "%frobnicate\n", "t.grammar:4: unknown directive '%frobnicate'"},
      {head + "1 A a\n%rules\ns : A B ;\n", "t.grammar:6: unknown symbol 'B'"},
      {head + "1 A a\n%rules\ns : A {2} ;\n", "t.grammar:6: production is number 1, not 2"},
      {head + "1 A a\n%rules\ns : A\n", "t.grammar:7: expected '|' or ';', found ''"},
      {head + "1 A a\n%rules\nA : A ;\n", "t.grammar:6: 'A' is a token and cannot be a left-hand side"},
      {head + "1 A a\n%rules\nstart : A ;\n", "t.grammar:6: 'start' is reserved"},
      {head + "1 A a\n%rules\ns : A %prec Z ;\n", "t.grammar:6: %prec names 'Z', which has no precedence"},
      {head + "1 A a\n%start t\n%rules\ns : A ;\n", "t.grammar:5: %start names no nonterminal: 't'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The whole message is compared, so a change of wording or line number fails the case.
    EXPECT_EQ(BuildError(c.text), c.expected);
  }
}

TEST(GrammarBuilder, EmptyProductionsAndErrorToken) {
  TTestGrammar grammar(R"(%name L
%lexer LL
%parser LY
1 ID [a-z]+
2 ";" ;
3 SP " "+ %ignore
%rules
list : list item | %empty ;
item : ID ";" | %error ";" ;
)");
  // Empty input is valid because list can be reduced from nothing.
  EXPECT_EQ(ParseText(grammar, ""), "list()");
  // The left recursion starts from that same empty list, so the innermost list() is there before
  // the first item is added.
  EXPECT_EQ(ParseText(grammar, "a; b;"), "list(list(list() item(a ;)) item(b ;))");
}

TEST(GrammarBuilder, BuildsAGrammarOf250Productions) {
  std::string text = BigGrammarText(50);
  grammar::TGrammarTables tables = grammar::BuildGrammar(text, "big.grammar");
  // Fifty levels of five productions make 250, the last level adds two and production 0 one more:
  // 253.
  EXPECT_EQ(tables.yacc.productions.size(), 253u);  // production 0 included
  TTestGrammar grammar(text);
  // A single number climbs from the last level to e0 one production at a time; only the outermost
  // name is checked.
  EXPECT_EQ(ParseText(grammar, "1").substr(0, 3), "e0(");
}

}  // namespace
}  // namespace halyard
