// The GELLO front end: tokens as the lexer reads them, the grammar's acceptance, diagnostics
// and the literals the compiler builds so far.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gello/GelloExceptions.h"
#include "gello/ebGellov2Parser.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSLexLexeme.h"
#include "parsers/SSTables.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {
namespace {

// "NAME:text" per token, blank-separated; "!" at the end when the lexer refused a byte.
std::string Tokens(const std::string& text) {
  RegisterGello();
  std::unique_ptr<SSLexTable> table = SSLexTable::CreateResource(kGelloLexResource);
  // The lexer is given the consumer by address and the table by reference, so both are declared
  // before it and outlive it.
  SSLexStringConsumer consumer(text, SSLexConsumer::Binary);
  SSLex lex(&consumer, *table);
  std::string out;
  try {
    while (const SSLexLexeme* lexeme = lex.Next()) {
      if (!out.empty()) out += ' ';
      // The token's name and its text are joined by a colon, so punctuation named by itself looks
      // odd: ":" prints as ":::", "::" as five colons and ".." as "..:..".
      out += lex.TokenToString(lexeme->Token()) + ":" + std::string(lexeme->Text());
    }
  } catch (const SSException&) {
    // Tokens read before the refusal stay in the result: "a__b" gives "ID:a !", while "_a",
    // refused at its first byte, gives "!" with no leading blank.
    out += out.empty() ? "!" : " !";
  }
  return out;
}

// The rows fix where one token stops and the next begins, and which spellings are keywords. "1..5"
// is the two reals "1." and ".5", so a range needs blanks around its dots. Case matters word by
// word: "and" is an operator but "AND" an ID, and three spellings of "endpackage" are keywords
// while "Endpackage" is not.
TEST(GelloLexer, ReadsTheLanguagesTokens) {
  struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"AND Or ELSE NULL Else", "ID:AND ID:Or ID:ELSE ID:NULL ID:Else"},
      {"and & or xor *|", "AND:and AND:& OR:or XOR:xor XOR:*|"},
      {"not ! <> != <= < >= > = ->", "NOT:not NOT:! NEQ:<> NEQ:!= LEQ:<= LT:< GEQ:>= GT:> EQUAL:= ARROW:->"},
      {"1..5", "REAL_LITERAL:1. REAL_LITERAL:.5"},
      {"1 .. 5", "INTEGER_LITERAL:1 ..:.. INTEGER_LITERAL:5"},
      {"1e5", "INTEGER_LITERAL:1 ID:e5"},
      {"1.5e-3 1. .5 2.E+7", "REAL_LITERAL:1.5e-3 REAL_LITERAL:1. REAL_LITERAL:.5 REAL_LITERAL:2.E+7"},
      {"e+1", "EXPONENT:e+1"},
      {"e +1", "ID:e PLUS:+ INTEGER_LITERAL:1"},
      {"a_b x1_2_y", "ID:a_b ID:x1_2_y"},
      {"_a", "!"},
      {"a__b", "ID:a !"},
      {"a_", "ID:a !"},
      {"'say \"hi\"' \"it's\"", "STRING_LITERAL:'say \"hi\"' STRING_LITERAL:\"it's\""},
      {"'a\nb'", "!"},
      {"a -- to the end\nb", "ID:a ID:b"},
      {"a /* two\nlines */ b", "ID:a ID:b"},
      {"a /* x */ b */", "ID:a ID:b TIMES:* DIVIDE:/"},
      {"a /* never closed\n b", "ID:a"},
      {"a\x0b", "ID:a !"},
      {"[#xml 'a'] [ ] :: : .", "PRAGMA:[# ID:xml STRING_LITERAL:'a' ]:] [:[ ]:] ::::: ::: .:."},
      {"Def def endpackage endPackage EndPackage Endpackage",
       "DEF:Def DEF:def ENDPACKAGE:endpackage ENDPACKAGE:endPackage ENDPACKAGE:EndPackage ID:Endpackage"},
      {"Set Bag Sequence Tuple Enum Self factory Factory",
       "SET:Set BAG:Bag SEQUENCE:Sequence TUPLE:Tuple ENUM:Enum SELF:Self FACTORY:factory ID:Factory"},
      {"if If then else endif let Let in fun Fun iterate join",
       "IF:if IF:If THEN:then ELSE:else ENDIF:endif LET:let LET:Let IN:in FUN:fun FUN:Fun ITERATE:iterate JOIN:join"},
      {"div mod max min true True false False unknown Unknown null",
       "INTDIV:div MOD:mod MAX:max MIN:min TRUE:true TRUE:True FALSE:false FALSE:False UNKNOWN:unknown "
       "UNKNOWN:Unknown NULL:null"},
      {"android ifx", "ID:android ID:ifx"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(GelloSymbols, NamesTokensAndNonterminals) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  parser->Parse("1");  // gives the parser its lexer
  // Terminals are asked for by their plain number, nonterminals by 16384 plus their index, and
  // negative numbers stand for the end of the text and the error symbol.
  EXPECT_EQ(yacc->SymbolToString(73), "ID");
  EXPECT_EQ(yacc->SymbolToString(74), "PRAGMA");
  EXPECT_EQ(yacc->SymbolToString(54), ":");
  EXPECT_EQ(yacc->SymbolToString(120), "FUN");
  EXPECT_EQ(yacc->SymbolToString(-1), "eof");
  EXPECT_EQ(yacc->SymbolToString(-2), "%error");
  // An index with no name comes back as "%" and the index: 16600 - 16384 = 216. The named
  // nonterminals have the indexes 0 to 125, so 126 is the first to fall back.
  EXPECT_EQ(yacc->SymbolToString(16600), "%216");
  EXPECT_EQ(yacc->SymbolToString(16384 + 126), "%126");
  std::set<std::string> names;
  // The set drops duplicates, so a size of 126 shows that no two nonterminals share a name.
  for (int i = 0; i < 126; ++i) names.insert(yacc->SymbolToString(16384 + i));
  const char* expected[] = {"OuterExpression", "GELLOExpression", "IterateResultVar", "ClassMemberHead_4",
                            "ConditionalExpressionWithIteratorType", "Pragma_1", "PackageStatement_4"};
  EXPECT_EQ(names.size(), 126u);
  for (const char* name : expected) EXPECT_TRUE(names.count(name)) << name;
}

// Outcome of one compilation, copied out of the parser and its message list so that it can be
// examined after both are gone.
struct TCompiled {
  bool ok;
  std::vector<std::string> messages;
};

// Each call works on a new parser, so no counter or setting carries over between rows. With
// grammarOnly the names in the text need not resolve: "#x" and calls on an undeclared x then pass,
// while without it "1 + x" is refused for its undefined variable.
TCompiled Compile(const std::string& text, bool tree = false, bool grammarOnly = false,
                  const std::string& uri = std::string()) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  TStringList messages;
  yacc->SetMessages(&messages);
  yacc->SetBuildParseTree(tree);
  yacc->SetGrammarOnly(grammarOnly);
  parser->SetModuleURI(uri);
  // Parse runs while the result is being initialized, so the list is already filled when the loop
  // below copies it.
  TCompiled result{parser->Parse(text), {}};
  for (int i = 0; i < messages.Count(); ++i) result.messages.push_back(messages[i]);
  return result;
}

// Forms are tried with the parse tree built and only the grammar applied, so the packages, classes
// and variables they name do not have to exist.
TEST(GelloGrammar, AcceptsTheLanguagesForms) {
  const char* accepted[] = {
      "1",
      "1 + 2 * 3 - -4 div 2 mod 3 max 1 min 0",
      "a and b or c xor not d",
      "let x : Integer = 1 in x + 1",
      "let x = 1 let y = 2 x * y",
      "Set{1, 2}->select(x | x > 1)",
      "Set{1 .. 5}",
      "Sequence{}",
      "Tuple{a = 1, b : String = 'x'}",
      "p::Q{a = 1}",
      "x->iterate(i; acc : Integer = 0 | acc + i)",
      "x->forAll(i : Integer | i > 0)",
      "x->join(a, b; c; a = b; a)",
      "x.y(1, 2)[3].z",
      "if a then 1 else let z = 2 in z endif",
      "imports pkg, other = Tuple{a = 1} 1",
      "context Patient def: age : Integer = 3 age",
      "context p : Sequence(Patient) def: f(a : Integer, b : String) : Boolean = true f(1, 'a')",
      "package p [#xml 'element', 'ordered'] imports q let c = 1 "
      "fun F(Integer, String) : Boolean class A extends B [#xml 'x'] n : Integer m(a : Integer) : String = 'a' "
      "class E Enum(r, 'g') class C = D endpackage",
      "let x = 1",
      "Factory.make(Self)",
      "factory",
      "null",
      "#x",
  };
  for (const char* text : accepted) {
    TCompiled c = Compile(text, true, true);
    EXPECT_TRUE(c.ok) << text << "\n" << (c.messages.empty() ? "" : c.messages[0]);
  }
  // Some of these fail because of how the lexer cuts them: "1..5" arrives as two reals side by
  // side and "e+1" as one EXPONENT token. The others lack a part the grammar insists on, such as
  // the else of a conditional; the empty text is refused as well.
  const char* rejected[] = {"1 +", "1..5", "x = = 2", "e+1", "", "if a then 1 endif", "(1", "let = 1"};
  for (const char* text : rejected) EXPECT_FALSE(Compile(text, true, true).ok) << text;
}

// A parse error names what it found and the first tokens the grammar would have taken.
constexpr const char* kExpectedAnOperand =
    "; expected #, (, INTEGER_LITERAL, REAL_LITERAL, STRING_LITERAL, ID, BAG, SEQUENCE, ...";
// Both lists stop after eight entries and close with "...". "end of text" appears here because a
// complete operand may end the program, which is not so where an operand is still awaited.
constexpr const char* kExpectedAnOperator =
    "; expected end of text, AND, DIVIDE, EQUAL, GEQ, GT, INTDIV, LEQ, ...";

TEST(GelloDiagnostics, RecordsKindLineOffsetAndText) {
  struct {
    const char* text;
    // With the parse tree a message points at the node's own token and quotes it before "-->".
    // Without it the position is that of the last token read and a bare "-" replaces the quote, so
    // the error for "#x" is at offset 2, on the x, not at the "#".
    bool tree;
    // A URI that is not empty is put in parentheses in front of each message; an empty one adds
    // nothing.
    const char* uri;
    std::vector<std::string> messages;
  } cases[] = {
      {"1 = = 2", false, "", {std::string("Error: line 1 offset 5 error at \"=\"") + kExpectedAnOperand}},
      {"1 +\n", false, "", {std::string("Error: line 2 offset 1 error at the end of the text") + kExpectedAnOperand}},
      // A literal is no operand: neither a tuple's parts nor a tuple's operations are reached from it.
      {"Tuple{b = 2}.b", false, "", {std::string("Error: line 1 offset 13 error at \".\"") + kExpectedAnOperator}},
      {"(Tuple{b = 2}).b", false, "", {std::string("Error: line 1 offset 15 error at \".\"") + kExpectedAnOperator}},
      {"Tuple{b = 2}->size()", false, "",
       {std::string("Error: line 1 offset 13 error at \"->\"") + kExpectedAnOperator}},
      {"1\n  $ 2", false, "m.gello",
       {std::string("(m.gello) Error: line 2 offset 3 error at \"$\"") + kExpectedAnOperator,
        "(m.gello) Error: line 2 offset 3 SSLex0105e: Invalid token, Line 2, Offset 3, $"}},
      // The refused literal leaves the main block without a final expression.
      {"  #x", true, "",
       {"Error: line 1 offset 3 # --> '#' literal is not supported",
        "Warning: line 1 offset 4 x --> " + std::string(kFinalExpressionMissing)}},
      {"#x", false, "",
       {"Error: line 1 offset 2 - '#' literal is not supported",
        "Warning: line 1 offset 2 - " + std::string(kFinalExpressionMissing)}},
      {"1 + x", true, "",
       {"Error: line 1 offset 5 x --> variable not defined at this scope"}},
  };
  for (const auto& c : cases) {
    TCompiled compiled = Compile(c.text, c.tree, false, c.uri);
    EXPECT_FALSE(compiled.ok) << c.text;
    // Whole lists are compared, so the order counts too: for "$" the parser's own error comes
    // before the lexer's.
    EXPECT_EQ(compiled.messages, c.messages) << c.text;
  }
}

// Recording and counting are separate. AddErrorMessage writes to the list and calls the status
// callback but leaves ErrorCount alone; CompileError raises the count for errors and fatals, and
// only a fatal sets Abort.
TEST(GelloDiagnostics, KindsCountAndFatalStops) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  TStringList messages;
  std::vector<std::string> status;
  yacc->SetMessages(&messages);
  yacc->SetOnCompilerStatus([&](const std::string& msg) { status.push_back(msg); });
  parser->SetModuleURI("u");
  const TCompilerErrorKind kinds[] = {ekError, ekFatal, ekWarning, ekInfo, ekSuggestion};
  for (TCompilerErrorKind kind : kinds) yacc->AddErrorMessage(kind, 3, 12, "m");
  ASSERT_EQ(messages.Count(), 5);
  EXPECT_EQ(messages[0], "(u) Error: line 3 offset 12 m");
  EXPECT_EQ(messages[1], "(u) Fatal: line 3 offset 12 m");
  EXPECT_EQ(messages[2], "(u) Warning: line 3 offset 12 m");
  EXPECT_EQ(messages[3], "(u) Info: line 3 offset 12 m");
  EXPECT_EQ(messages[4], "(u) Suggestion: line 3 offset 12 m");
  EXPECT_EQ(status.size(), 5u);
  EXPECT_EQ(yacc->ErrorCount(), 0);
  yacc->CompileError(nullptr, "w", ekWarning);
  yacc->CompileError(nullptr, "i", ekInfo);
  EXPECT_EQ(yacc->ErrorCount(), 0);
  EXPECT_FALSE(yacc->Abort());
  yacc->CompileError(nullptr, "e", ekError);
  EXPECT_EQ(yacc->ErrorCount(), 1);
  EXPECT_FALSE(yacc->Abort());
  yacc->CompileError(nullptr, "f", ekFatal);
  // The count is cumulative: the error made it 1 and the fatal adds to it.
  EXPECT_EQ(yacc->ErrorCount(), 2);
  EXPECT_TRUE(yacc->Abort());
  EXPECT_EQ(messages.Count(), 5);  // no node and no input: counted, not recorded
}

TEST(GelloDiagnostics, IteratorNamesRestartPerCompilation) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  EXPECT_TRUE(parser->Parse("1"));
  EXPECT_EQ(yacc->NewIteratorID(), "$ITERATOR$1");
  EXPECT_EQ(yacc->NewIteratorID(), "$ITERATOR$2");
  EXPECT_EQ(yacc->NewIteratorID(), "$ITERATOR$3");
  // Parsing again on the same parser sets the numbering back to 1, so an iterator name is unique
  // within one compilation only.
  EXPECT_TRUE(parser->Parse("2"));
  EXPECT_EQ(yacc->NewIteratorID(), "$ITERATOR$1");
}

// Where Parse returns false, CompileGello throws, and the exception carries each message followed
// by "\r\n".
TEST(GelloFrontEnd, CompileGelloRaisesWithEveryMessage) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  EXPECT_TRUE(parser->CompileGello("42", nullptr));
  try {
    parser->CompileGello("1 $ #", nullptr);
    // FAIL returns from the test at once, so nothing below runs if the exception does not come.
    FAIL() << "no exception";
  } catch (const EGelloParser& e) {
    // The "#" after the refused "$" is not mentioned: reading stops at the first invalid token.
    EXPECT_EQ(e.Message(),
              "GELLO Parse failed: Error: line 1 offset 3 error at \"$\"" + std::string(kExpectedAnOperator) + "\r\n"
              "Error: line 1 offset 3 SSLex0105e: Invalid token, Line 1, Offset 3, $\r\n");
  }
  // No list was set before the call, and none may be left attached although the call ended in an
  // exception.
  EXPECT_EQ(parser->GetGelloYacc()->Messages(), nullptr);
  // A caller's list keeps the messages.
  TStringList mine;
  parser->GetGelloYacc()->SetMessages(&mine);
  EXPECT_THROW(parser->CompileGello("1 = = 2", nullptr), EGelloParser);
  EXPECT_EQ(mine.Count(), 1);
  EXPECT_EQ(parser->GetGelloYacc()->Messages(), &mine);
}

// In strings \n and \r become the control characters, while \t stays a backslash and a t. Booleans
// are given back in lower case whatever their spelling, and the literal null has the type T.
TEST(GelloFrontEnd, CompilesLiterals) {
  struct {
    const char* text;
    const char* type;
    std::string value;
  } cases[] = {
      {"'a\\nb\\tc'", "String", "a\nb\\tc"},
      {"\"x\\ry\"", "String", "x\ry"},
      {"42", "Integer", "42"},
      {"(7)", "Integer", "7"},
      {"true", "Boolean", "true"},
      {"False", "Boolean", "false"},
      {"unknown", "Boolean", "unknown"},
      {"null", "T", "null"},
  };
  for (const auto& c : cases) {
    TRef<IGellov2Parser> parser = CreateGelloParser();
    ASSERT_TRUE(parser->CompileGello(c.text, nullptr)) << c.text;
    Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
    ASSERT_TRUE(yacc->MainValue()) << c.text;
    ASSERT_TRUE(yacc->ResultClass()) << c.text;
    EXPECT_NE(yacc->ResultClass()->GetName().find(c.type), std::string::npos)
        << c.text << " " << yacc->ResultClass()->GetName();
    // The main value is a block of statements even for a lone literal; the expression itself is
    // the block's return value. Parentheses add no node, so "(7)" still yields the literal
    // directly.
    auto* block = dynamic_cast<IRTTIStatements*>(yacc->MainValue().get());
    ASSERT_TRUE(block) << c.text;
    auto* literal = dynamic_cast<IRTTILiteral*>(block->GetReturnValue().get());
    ASSERT_TRUE(literal) << c.text;
    EXPECT_EQ(literal->GetasString(), c.value) << c.text;
  }
  TRef<IGellov2Parser> parser = CreateGelloParser();
  ASSERT_TRUE(parser->CompileGello("2.5", nullptr));
  auto* block = dynamic_cast<IRTTIStatements*>(parser->GetGelloYacc()->MainValue().get());
  ASSERT_TRUE(block);
  auto* real = dynamic_cast<TRTTIRealLiteral*>(block->GetReturnValue().get());
  ASSERT_TRUE(real);
  EXPECT_EQ(real->GetasString(), "2.5");
}

TEST(GelloFrontEnd, CompilesConditionals) {
  struct {
    const char* text;
    const char* type;  // "" for none
    // The conditional node keeps the type of its THEN part, while the block gets the type both
    // branches share. With 1 and 2.5 the node is Integer and the block Real; with null and 5 the
    // node is T and the block Integer.
    const char* nodeType;
    std::vector<std::string> messages;
  } cases[] = {
      {"if true then 1 else 2 endif", "Integer", "Integer", {}},
      {"if true then 1 else 2.5 endif", "Real", "Integer", {}},
      {"if unknown then null else 5 endif", "Integer", "T", {}},
      {"if false then 'a' else null endif", "String", "String", {}},
      {"if true then 1 else 'a' endif", "", "Integer",
       {"Error: line 1 offset 21 'a' --> THEN type should match ELSE type."}},
      {"if 1 then 'a' else 'b' endif", "String", "String", {"Error: line 1 offset 4 1 --> Boolean Expression expected."}},
      {"if 1 then\n 1 else\n\n 'x' endif", "", "Integer",
       {"Error: line 1 offset 4 1 --> Boolean Expression expected.",
        "Error: line 4 offset 2 'x' --> THEN type should match ELSE type."}},
  };
  for (const auto& c : cases) {
    TRef<IGellov2Parser> parser = CreateGelloParser();
    Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
    TStringList messages;
    yacc->SetMessages(&messages);
    yacc->SetBuildParseTree(true);
    // None of these rows expects a mere warning, so Parse must succeed exactly where the list of
    // messages is empty.
    EXPECT_EQ(parser->Parse(c.text), c.messages.empty()) << c.text;
    std::vector<std::string> got;
    for (int i = 0; i < messages.Count(); ++i) got.push_back(messages[i]);
    EXPECT_EQ(got, c.messages) << c.text;
    auto* block = dynamic_cast<IRTTIStatements*>(yacc->MainValue().get());
    ASSERT_TRUE(block) << c.text;
    auto* conditional = dynamic_cast<IRTTIConditional*>(block->GetReturnValue().get());
    ASSERT_TRUE(conditional) << c.text;
    // The node is complete even in the rows with errors: a condition that is not Boolean or
    // branches that do not match are reported, but all three parts are still attached.
    EXPECT_TRUE(conditional->GetCondition() && conditional->GetThenPart() && conditional->GetElsePart());
    ASSERT_TRUE(conditional->GetValueType());
    EXPECT_NE(conditional->GetValueType()->GetName().find(c.nodeType), std::string::npos) << c.text;
    // An empty type marks branches with no common type, such as 1 and 'a'; the block then has no
    // value type at all.
    if (*c.type) {
      ASSERT_TRUE(block->GetValueType()) << c.text;
      EXPECT_NE(block->GetValueType()->GetName().find(c.type), std::string::npos) << c.text;
    } else {
      EXPECT_FALSE(block->GetValueType()) << c.text;
    }
    ASSERT_TRUE(conditional->GetElsePart()->GetDebugInfo());
  }
}

TEST(GelloFrontEnd, MainBlockCarriesTheSourcePosition) {
  for (bool tree : {true, false}) {
    TRef<IGellov2Parser> parser = CreateGelloParser();
    parser->GetGelloYacc()->SetBuildParseTree(tree);
    parser->SetModuleURI("rule.gello");
    ASSERT_TRUE(parser->Parse("\n   4242"));
    TRef<IRTTIDebugInfo> info = parser->GetGelloYacc()->MainValue()->GetDebugInfo();
    ASSERT_TRUE(info);
    // The URI does not depend on the parse tree and is expected in both rounds.
    EXPECT_EQ(info->GetSourceURI(), "rule.gello");
    // Without the parse tree a nonterminal has no token to point at.
    EXPECT_EQ(info->GetSourceY(), tree ? 2 : 0);
    EXPECT_EQ(info->GetSourceX(), tree ? 4 : 0);
    EXPECT_EQ(info->GetTokenLen(), tree ? 4 : 0);
  }
}

TEST(GelloFrontEnd, ParseFileReportsLexicalErrors) {
  const std::string name = ::testing::TempDir() + "gello_parse_file.gello";
  for (const auto& [text, ok] : {std::pair<std::string, bool>{"'x'\n", true}, {"1\n$", false}}) {
    {
      // Binary mode keeps "\n" a single byte on every platform, and "w" empties the file left by
      // the previous round.
      FILE* f = std::fopen(name.c_str(), "wb");
      ASSERT_TRUE(f);
      std::fwrite(text.data(), 1, text.size(), f);
      // Closing flushes the buffered bytes, so it has to happen before ParseFile reads the file.
      std::fclose(f);
    }
    TRef<IGellov2Parser> parser = CreateGelloParser();
    TStringList messages;
    parser->GetGelloYacc()->SetMessages(&messages);
    EXPECT_EQ(parser->ParseFile(name), ok) << text;
    if (!ok) {
      // From a file the refused token gives the lexer's message alone, whereas the similar text
      // with "$" on its second line, given to Parse as a string, records a parser error as well.
      ASSERT_EQ(messages.Count(), 1);
      EXPECT_NE(messages[0].find("SSLex0105e: Invalid token, Line 2, Offset 1, $"), std::string::npos) << messages[0];
    }
  }
  std::remove(name.c_str());
}

TEST(GelloFrontEnd, HostileNestingEndsTheParse) {
  // An opening parenthesis cannot be reduced before its partner is read, so 12000 of them pile up
  // on the parse stack until its limit ends the parse with a message.
  std::string deep(12000, '(');
  deep += "1" + std::string(12000, ')');
  TCompiled stack = Compile(deep, false, true);
  EXPECT_FALSE(stack.ok);
  ASSERT_FALSE(stack.messages.empty());
  // The overflow is looked for in the last message, so others may come before it.
  EXPECT_NE(stack.messages.back().find("SSYacc0107e: Parse stack overflow"), std::string::npos)
      << stack.messages.back();
  // Left recursion keeps the stack short but the tree deep.
  std::string chain = "x";
  // Each ".a" wraps the expression so far in one more level, which takes the tree past its limit
  // of kMaxGelloTreeDepth.
  for (int i = 0; i < kMaxGelloTreeDepth + 5; ++i) chain += ".a";
  TCompiled tree = Compile(chain, true, true);
  EXPECT_FALSE(tree.ok);
  ASSERT_EQ(tree.messages.size(), 1u);
  // The fatal error is placed at the x, the leftmost token of the chain, and it is the only
  // message.
  EXPECT_NE(tree.messages[0].find("Fatal: line 1 offset 1 x --> expression nested too deeply"), std::string::npos)
      << tree.messages[0];
  // The same text passes when no tree is built: the limit is on the depth of the tree, not on the
  // length of the chain.
  EXPECT_TRUE(Compile(chain, false, true).ok);
}

}  // namespace
}  // namespace halyard
