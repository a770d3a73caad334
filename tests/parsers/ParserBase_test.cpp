/*
 * Drives TParserBase from input text to callbacks, with tables built from a grammar file or handed
 * over ready-made. The fixture registers a lexer and a parser class by name, creates the parser
 * from those names and collects lexemes and errors as "text@line:offset#token". Both lists last
 * for the whole test, so they add up over several parses. Parse answers true on success here, the
 * reverse of SSYacc::Parse, whose true means an error.
 */
#include "parsers/ParserBase.h"

#include <gtest/gtest.h>

#include "GrammarTestSupport.h"
#include "parsers/SSException.h"
#include "parsers/SSRegistry.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const std::string kWords = std::string(HALYARD_PARSERS_TEST_DIR) + "/grammars/words.grammar";

class ParserBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTableLexClass("TestWordsLex");
    RegisterYaccClassOf<TRecordingYacc>("TestWordsYacc");
    // One grammar file supplies both the lexer and the parser table.
    parser = TParserBase::CreateForParserTest(kWords, kWords, "TestWordsLex", "TestWordsYacc");
    parser->SetOnLexeme([this](const std::string& text, int line, int offset, int token) {
      lexemes.push_back(Describe(text, line, offset, token));
    });
    parser->SetOnError([this](const std::string& text, int line, int offset, int token) {
      errors.push_back(Describe(text, line, offset, token));
    });
  }
  static std::string Describe(const std::string& text, int line, int offset, int token) {
    return text + "@" + std::to_string(line) + ":" + std::to_string(offset) + "#" + std::to_string(token);
  }

  TRef<TParserBase> parser;
  std::vector<std::string> lexemes;
  std::vector<std::string> errors;
};

TEST_F(ParserBaseTest, EmptyInputIsTheGrammarsEmptySentence) {
  EXPECT_TRUE(parser->Parse(""));
  EXPECT_TRUE(lexemes.empty());
}

TEST_F(ParserBaseTest, OffsetsCountBytes) {
  // The accented letter takes two bytes, so the first word fills offsets 1 to 5, the blank is 6
  // and x starts at 7. Offsets start again at 1 after the line feed, where the blank puts y at 2.
  EXPECT_TRUE(parser->Parse("caf\xC3\xA9 x;\n y;"));
  EXPECT_EQ(lexemes, (std::vector<std::string>{"caf\xC3\xA9@1:1#1", "x@1:7#1", ";@1:8#2", "y@2:2#1", ";@2:3#2"}));
}

TEST_F(ParserBaseTest, SyntaxErrorReachesOnErrorAndMakesParseFalse) {
  TStringList insight;
  parser->SetOnCodeInsight([&](const TStringList& names) { insight = names; });
  EXPECT_FALSE(parser->Parse("a; ; b;"));
  EXPECT_EQ(errors, (std::vector<std::string>{";@1:4#2"}));
  // After "a;" the input may end or another word may begin, so exactly these two names are
  // offered.
  ASSERT_EQ(insight.Count(), 2);
  EXPECT_EQ(insight[0], "eof");
  EXPECT_EQ(insight[1], "WORD");
}

TEST_F(ParserBaseTest, SecondParseReusesTheParserWithAFreshLexer) {
  EXPECT_FALSE(parser->Parse("a; ;"));
  SSYacc* first = parser->GetParser();
  EXPECT_TRUE(parser->Parse("b c;"));
  EXPECT_EQ(parser->GetParser(), first);
  EXPECT_NE(parser->GetLexer(), nullptr);
  // The one error comes from the first parse; the second added none.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ParserBaseTest, WithoutAnErrorHandlerASyntaxErrorStillMakesParseFalse) {
  parser->SetOnError(nullptr);
  EXPECT_FALSE(parser->Parse("a; ;"));
}

TEST_F(ParserBaseTest, InvalidTokenAndUnrecoverableErrorsRaise) {
  // The only sentence is two A tokens, and there is no error rule, so a syntax error cannot be
  // recovered from and raises.
  TTestGrammar grammar("%name N\n%lexer NL\n%parser NY\n1 A a\n2 SP \" \" %ignore\n%rules\ns : A A ;\n");
  RegisterTableLexClass("TestNLex");
  RegisterYaccClassOf<SSYacc>("TestNYacc");
  // The new tables are built from views of grammar's tables; grammar is declared first and so is
  // destroyed after strict.
  TRef<TParserBase> strict = TParserBase::CreateForParserTables(std::make_unique<SSLexTable>(grammar.Lex().View()),
                                                                std::make_unique<SSYaccTable>(grammar.Yacc().View()),
                                                                "TestNLex", "TestNYacc");
  std::vector<std::string> seen;
  strict->SetOnError([&](const std::string& text, int line, int offset, int) {
    seen.push_back(text + "@" + std::to_string(line) + ":" + std::to_string(offset));
  });
  ExpectRaises<SSException>([&] { strict->Parse("a b"); }, "SSLex0105e: Invalid token, Line 1, Offset 3, b");
  ExpectRaises<SSException>([&] { strict->Parse("a a a"); }, "SSYacc0105e: SyncErr failed, no valid token");
  ExpectRaises<SSException>([&] { strict->Parse("a"); }, "SSYacc0106e: SyncErr failed, eof");
  // OnError runs before each of the three exceptions. At the end of input the text is empty and
  // the position is one past the last byte: offset 2 after "a".
  EXPECT_EQ(seen, (std::vector<std::string>{"b@1:3", "a@1:5", "@1:2"}));
  // The same parser still works after three raised failures, with no reset by the caller.
  EXPECT_TRUE(strict->Parse("a a"));
}

TEST_F(ParserBaseTest, ParseFileReadsInTextMode) {
  ScopedFolder folder;
  EXPECT_TRUE(parser->ParseFile(folder.Write("ok.txt", "a b;\r\nc;\x1A")));
  EXPECT_EQ(lexemes.back(), ";@2:2#2");
  ExpectRaises<SSException>([&] { parser->ParseFile(folder.File("none.txt")); },
                            "SSLex0101e: Error opening file, " + folder.File("none.txt"));
}

TEST(ParserBase, MissingTablesAndClassesAreNamed) {
  // Neither table exists; the lexer's is looked up first and so is the one named.
  ExpectRaises<SSException>(
      [] { TParserBase::CreateForParser("NOLEX", "NOYACC", "x", "y"); }, "SSLex0102e: Lexer table not found, NOLEX");
  ExpectRaises<SSException>([] { TParserBase::CreateForParserTest("/no/such.grammar", kWords, "x", "y"); },
                            "SSLex0101e: Error opening file, /no/such.grammar");
  // Unknown class names pass at creation; they are looked up only when the parser or lexer is
  // needed.
  TRef<TParserBase> parser = TParserBase::CreateForParserTest(kWords, kWords, "NoLexClass", "NoYaccClass");
  ExpectRaises<SSException>([&] { parser->GetParser(); }, "SSYacc0104e: Parser class not registered, NoYaccClass");
  RegisterYaccClassOf<SSYacc>("SomeYacc");
  TRef<TParserBase> other = TParserBase::CreateForParserTest(kWords, kWords, "NoLexClass", "SomeYacc");
  ExpectRaises<SSException>([&] { other->Parse("a;"); }, "SSLex0107e: Lexer class not registered, NoLexClass");
}

}  // namespace
}  // namespace halyard
