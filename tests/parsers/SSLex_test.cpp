#include "parsers/SSLex.h"

#include <gtest/gtest.h>

#include <random>

#include "GrammarTestSupport.h"
#include "core/Streams.h"
#include "parsers/SSException.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using TLexemes = std::vector<std::string>;

TEST(SSLex, LongestMatchWinsAndTheFirstListedTokenWinsATie) {
  TTestGrammar grammar(R"(%name T
%lexer TL
1 IF if
2 ID [a-z]+
3 NUM [0-9]+
4 REAL [0-9]+\.[0-9]+
5 DOT \.
6 SP [ \n]+ %ignore
)");
  struct Case {
    std::string input;
    TLexemes expected;
  } cases[] = {
      {"if", {"1:1:1:if"}},
      {"iffy", {"2:1:1:iffy"}},
      {"if x", {"1:1:1:if", "2:1:4:x"}},
      {"12.5", {"4:1:1:12.5"}},
      // "12." is no REAL: the lexer falls back to the longest token it had seen.
      {"12.x", {"3:1:1:12", "5:1:3:.", "2:1:4:x"}},
      {"a\nbb\n  c", {"2:1:1:a", "2:2:1:bb", "2:3:3:c"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(grammar.Lexemes(c.input), c.expected);
  }
}

TEST(SSLex, LexicalStatesArePushedPoppedAndReplaced) {
  TTestGrammar grammar(R"(%name S
%lexer SL
%state code
1 WORD [a-z]+
7 STRAY \] %pop
2 OPEN \{ %push text
3 QUOTE \" %goto quoted
%state text
4 TEXT [^{}]+
2 OPEN \{ %push text
5 CLOSE \} %pop
%state quoted
6 CHARS [^"]+
3 QUOTE \" %goto code
)");
  EXPECT_EQ(grammar.Lexemes("a{b c{d}e}f\"g h\"i"),
            (TLexemes{"1:1:1:a", "2:1:2:{", "4:1:3:b c", "2:1:6:{", "4:1:7:d", "5:1:8:}", "4:1:9:e", "5:1:10:}",
                      "1:1:11:f", "3:1:12:\"", "6:1:13:g h", "3:1:16:\"", "1:1:17:i"}));
  // A pop with nothing below is a lexical failure, not a crash.
  ExpectRaises<SSException>([&] { grammar.Lexemes("a{b}]"); },
                            "SSLex0106e: Expression list stack empty, Line 1, Offset 5");
}

TEST(SSLex, TrailingContextAndEndOfInput) {
  // The light-XML line feed rule: a single LF directly before "<" or the end of input is
  // ignored; other text is markup. And a comment body that ends before a run of dashes and ">".
  TTestGrammar grammar(R"(%name X
%lexer XL
1 LINEFEED \n/(<|$) %ignore
4 COMMENT ([^-<]|-[^-])+/-{2,}>
5 END -{2,}>
2 MARKUP [^<]+
3 LT <
)");
  struct Case {
    std::string input;
    TLexemes expected;
  } cases[] = {
      {"ab\n<", {"2:1:1:ab\n", "3:2:1:<"}},  // MARKUP is longer; the rule only wins alone
      {"\n<", {"3:2:1:<"}},
      {"\n", {}},
      {"\nx", {"2:1:1:\nx"}},
      {"<a-b--->", {"3:1:1:<", "4:1:2:a-b", "5:1:5:--->"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(grammar.Lexemes(c.input), c.expected);
  }
}

TEST(SSLex, OffsetsCountBytesAndValuesDecode) {
  TTestGrammar grammar(R"(%name U
%lexer UL
1 W [^ ]+
2 SP " "+ %ignore
)");
  // "é" is two bytes in UTF-8: the next token starts two offsets later.
  EXPECT_EQ(grammar.Lexemes("\xC3\xA9 x"), (TLexemes{"1:1:1:\xC3\xA9", "1:1:4:x"}));

  SSLexStringConsumer consumer("caf\xE9 na\xC3\xAFve");
  SSLex lex(&consumer, grammar.Lex());
  EXPECT_EQ(lex.Next()->GetValue(), "caf\xC3\xA9");  // not UTF-8: read as Windows-1252
  EXPECT_EQ(lex.Next()->GetValue(), "na\xC3\xAFve");
}

// Each line one token; line feeds ignored.
constexpr const char* kLineGrammar = R"(%name M
%lexer ML
1 W [^\n]+
2 NL \n %ignore
)";

TEST(SSLex, TextModeDropsCarriageReturnAndEndOfFile) {
  TTestGrammar grammar(kLineGrammar);
  SSLexStringConsumer text("a\r\nb\x1A\r\nc", SSLexConsumer::Text);
  EXPECT_EQ(grammar.Lexemes(text), (TLexemes{"1:1:1:a", "1:2:1:b", "1:3:1:c"}));
  SSLexStringConsumer binary("a\r\nb", SSLexConsumer::Binary);
  EXPECT_EQ(grammar.Lexemes(binary), (TLexemes{"1:1:1:a\r", "1:2:1:b"}));

  ScopedFolder folder;
  SSLexFileConsumer file(folder.Write("in.txt", "x\r\ny\x1A"));
  EXPECT_EQ(grammar.Lexemes(file), (TLexemes{"1:1:1:x", "1:2:1:y"}));
}

// The borrowing consumer views the caller's bytes only when the mode changes none of them, and
// lexes as the copying one does; text mode finds bytes 13 and 26 anywhere, blocks of 64 bytes
// being tested at once.
TEST(SSLex, BorrowedInputLexesAsACopyAndIsViewedOnlyWhenUnchanged) {
  TTestGrammar grammar(kLineGrammar);
  const std::string longLine(130, 'x');
  struct Case {
    std::string input;
    SSLexConsumer::TMode mode;
    bool viewed;
  };
  const Case cases[] = {
      {"a\nb\nc", SSLexConsumer::Text, true},
      {"a\r\nb\x1A\r\nc", SSLexConsumer::Text, false},
      {"a\r\nb", SSLexConsumer::Binary, true},
      {longLine + "\n" + longLine, SSLexConsumer::Text, true},
      {longLine + "\r\n" + longLine, SSLexConsumer::Text, false},
      {longLine.substr(0, 63) + "\r" + longLine, SSLexConsumer::Text, false},
      {longLine.substr(0, 64) + "\x1A" + longLine, SSLexConsumer::Text, false},
      {longLine + "\x1A", SSLexConsumer::Text, false},
      {"", SSLexConsumer::Text, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    SSLexStringConsumer copied(c.input, c.mode);
    SSLexBorrowedConsumer borrowed(c.input, c.mode);
    EXPECT_TRUE(borrowed.Stable());
    EXPECT_EQ(grammar.Lexemes(borrowed), grammar.Lexemes(copied));
    EXPECT_EQ(borrowed.Data() == reinterpret_cast<const unsigned char*>(c.input.data()), c.viewed);
    EXPECT_EQ(borrowed.BufferLength(), copied.BufferLength());
  }
}

TEST(SSLex, CaseInsensitiveTokens) {
  TTestGrammar grammar(R"(%name C
%lexer CL
1 KW select %nocase
2 CLS [a-c]+ %nocase
3 ID [a-z]+
4 SP " " %ignore
)");
  EXPECT_EQ(grammar.Lexemes("SeLeCt ABC xyz"), (TLexemes{"1:1:1:SeLeCt", "2:1:8:ABC", "3:1:12:xyz"}));
  ExpectRaises<SSException>([&] { grammar.Lexemes("XYZ"); }, "SSLex0105e: Invalid token, Line 1, Offset 1, X");
}

TEST(SSLex, InvalidTokenFiresOnErrorThenFails) {
  TTestGrammar grammar("%name I\n%lexer IL\n1 A a+\n2 NL \\n %ignore\n3 AB ab\n");
  SSLexStringConsumer consumer("aa\na#");
  SSLex lex(&consumer, grammar.Lex());
  std::vector<std::string> errors;
  lex.OnError = [&](const SSLexLexeme& lexeme) {
    errors.push_back(std::to_string(lexeme.Line()) + ":" + std::to_string(lexeme.Offset()) + ":" +
                     std::string(lexeme.Text()));
  };
  lex.Next();
  lex.Next();
  ExpectRaises<SSException>([&] { lex.Next(); }, "SSLex0105e: Invalid token, Line 2, Offset 2, #");
  EXPECT_EQ(errors, (std::vector<std::string>{"2:2:#"}));
}

// Runs of blanks between tokens, and tokens of one byte, are taken without the automaton only
// where that gives what the automaton gives: not when a token starts with a blank, a blank is a
// token the parser sees, the blank token changes the lexical state, or a longer token starts with
// the byte. Lines, offsets and the lexer's own position and state follow.
TEST(SSLex, BlankRunsBetweenTokensLexAsTheAutomatonDoes) {
  struct Case {
    const char* name;
    std::string grammar;
    std::string input;
    TLexemes lexemes;
    std::string end;  // line:offset:state name after the last token
    bool skipped;     // whether the initial lexical state steps over blanks
  };
  const std::vector<Case> cases = {
      {"plain blanks", "%name A\n%lexer AL\n1 W [a-z]+\n2 SP [ \\t\\n]+ %ignore\n", "ab  \n\t cd\n\n  e  \n",
       {"1:1:1:ab", "1:2:3:cd", "1:4:3:e"}, "5:1:main", true},
      {"a token starting with a blank", "%name B\n%lexer BL\n1 W [a-z]+\n2 SP \" \"+ %ignore\n3 ARROW \" ->\"\n",
       "a ->b -> c", {"1:1:1:a", "3:1:2: ->", "1:1:5:b", "3:1:6: ->", "1:1:10:c"}, "1:11:main", false},
      {"blanks the parser sees", "%name C\n%lexer CL\n1 W [a-z]+\n2 SP \" \"+\n", "a  b",
       {"1:1:1:a", "2:1:2:  ", "1:1:4:b"}, "1:5:main", false},
      {"blanks that change state",
       "%name D\n%lexer DL\n%state one\n1 W [a-z]+\n2 SP \" \"+ %ignore %goto two\n%state two\n3 N [0-9]+\n"
       "4 SP2 \" \"+ %ignore %goto one\n",
       "a 1 b", {"1:1:1:a", "3:1:3:1", "1:1:5:b"}, "1:6:one", false},
      {"one-byte tokens beside one they start", "%name E\n%lexer EL\n1 LB \\{\n2 LBLB \"{{\"\n3 C ,\n4 SP \" \"+ %ignore\n",
       "{,{{ ,{", {"1:1:1:{", "3:1:2:,", "2:1:3:{{", "3:1:6:,", "1:1:7:{"}, "1:8:main", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestGrammar grammar(c.grammar);
    EXPECT_EQ(grammar.Lex().SkipEndState(0) >= 0, c.skipped);
    EXPECT_EQ(grammar.Lexemes(c.input), c.lexemes);
    SSLexStringConsumer consumer(c.input);
    SSLex lex(&consumer, grammar.Lex());
    while (lex.Next()) {
    }
    EXPECT_EQ(std::to_string(lex.Line()) + ":" + std::to_string(lex.Offset()) + ":" + lex.LexicalStateName(), c.end);
  }
}

// Tokens of one byte that do nothing but hand the token on are taken without the automaton. The
// lexemes, lines, offsets, automaton states and lexical states must be those of the full scan,
// which a lexeme event forces; line feeds and tokens that change the lexical state never take
// the short way.
TEST(SSLex, OneByteTokensTakenAtOnceMatchTheFullScan) {
  struct Case {
    const char* name;
    std::string grammar;
    std::string input;
    TLexemes lexemes;
  };
  const std::vector<Case> cases = {
      {"line feeds as tokens", "%name A\n%lexer AL\n1 NL \\n\n2 C ,\n3 W [a-z]+\n", ",\n,,\na,\n\n,",
       {"2:1:1:,", "1:1:2:\n", "2:2:1:,", "2:2:2:,", "1:2:3:\n", "3:3:1:a", "2:3:2:,", "1:3:3:\n", "1:4:1:\n",
        "2:5:1:,"}},
      {"line feeds in blanks and in tokens",
       "%name B\n%lexer BL\n1 LB \\{\n2 RB \\}\n3 C ,\n4 S \\\"[^\"]*\\\"\n5 WS [ \\n]+ %ignore\n",
       "{\n}{,\n ,}\"x\ny\",\n\n{",
       {"1:1:1:{", "2:2:1:}", "1:2:2:{", "3:2:3:,", "3:3:2:,", "2:3:3:}", "4:3:4:\"x\ny\"", "3:4:3:,",
        "1:6:1:{"}},
      {"one-byte tokens that change the lexical state",
       "%name C\n%lexer CL\n%state outer\n1 W [a-z]+\n2 LP \\( %push inner\n3 C ,\n%state inner\n4 N [0-9]+\n"
       "3 C ,\n5 RP \\) %pop\n",
       "a(1,2),b(3)", {"1:1:1:a", "2:1:2:(", "4:1:3:1", "3:1:4:,", "4:1:5:2", "5:1:6:)", "3:1:7:,", "1:1:8:b",
                       "2:1:9:(", "4:1:10:3", "5:1:11:)"}},
  };
  struct TStep {
    std::string lexeme;
    int state;
    std::string lexicalState;
    bool operator==(const TStep&) const = default;
  };
  auto run = [](TTestGrammar& grammar, const std::string& input, bool withEvent) {
    SSLexStringConsumer consumer(input);
    SSLex lex(&consumer, grammar.Lex());
    int events = 0;
    if (withEvent) lex.OnLexeme = [&events](const SSLexLexeme&) { ++events; };
    std::vector<TStep> steps;
    while (const SSLexLexeme* lexeme = lex.Next())
      steps.push_back({std::to_string(lexeme->Token()) + ":" + std::to_string(lexeme->Line()) + ":" +
                           std::to_string(lexeme->Offset()) + ":" + std::string(lexeme->Text()),
                       lex.State(), lex.LexicalStateName()});
    if (withEvent) {
      EXPECT_EQ(events, static_cast<int>(steps.size()));
    }
    steps.push_back({std::to_string(lex.Line()) + ":" + std::to_string(lex.Offset()), lex.State(), ""});
    return steps;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestGrammar grammar(c.grammar);
    EXPECT_EQ(grammar.Lexemes(c.input), c.lexemes);
    EXPECT_EQ(run(grammar, c.input, false), run(grammar, c.input, true));
  }
  TTestGrammar json("%name J\n%lexer JL\n1 LB \\{\n2 C ,\n3 NL \\n\n4 LP \\( %push inner\n%state inner\n5 RP \\) %pop\n");
  EXPECT_NE(json.Lex().OneByteTokens(0)[static_cast<unsigned char>('{')].token, SSLexTable::kNoOneByteToken);
  EXPECT_NE(json.Lex().OneByteTokens(0)[static_cast<unsigned char>(',')].token, SSLexTable::kNoOneByteToken);
  EXPECT_EQ(json.Lex().OneByteTokens(0)[static_cast<unsigned char>('\n')].token, SSLexTable::kNoOneByteToken);
  EXPECT_EQ(json.Lex().OneByteTokens(0)[static_cast<unsigned char>('(')].token, SSLexTable::kNoOneByteToken);
  EXPECT_EQ(json.Lex().OneByteTokens(0)[static_cast<unsigned char>('x')].token, SSLexTable::kNoOneByteToken);
}

// The automaton state after trailing blanks is where a scan of them stops, with or without the
// step-over.
TEST(SSLex, StateAfterTrailingBlanksIsTheBlankTokensState) {
  TTestGrammar grammar("%name S\n%lexer SL\n1 W [a-z]+\n2 SP \" \"+ %ignore\n");
  ASSERT_GE(grammar.Lex().SkipEndState(0), 0);
  SSLexStringConsumer consumer("ab   ");
  SSLex lex(&consumer, grammar.Lex());
  lex.Next();
  const int afterWord = lex.State();
  EXPECT_EQ(lex.Next(), nullptr);
  EXPECT_EQ(lex.State(), grammar.Lex().SkipEndState(0));
  EXPECT_NE(lex.State(), afterWord);
  // The state the automaton reaches on a blank from the start.
  const auto& view = grammar.Lex().View();
  const std::uint32_t blank = view.next[view.states[0].start + view.byteClass[static_cast<unsigned char>(' ')]] & grammar::kLexOffsetMask;
  EXPECT_EQ(lex.State(), static_cast<int>(blank / view.classCount));
}

// Consumers that refill through small buffers must give exactly the lexemes of one buffer.
TEST(SSLex, TinyBuffersGiveTheSameLexemesAsOneBuffer) {
  TTestGrammar grammar(R"(%name J
%lexer JL
1 LBRACE \{
2 RBRACE \}
3 COLON :
4 COMMA ,
5 STRING \"([^"\\]|\\.)*\"
6 NUMBER -?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?
7 TRUE true
8 WS [ \t\n]+ %ignore
)");
  const std::vector<std::string> pieces = {"{", "}", ":", ",", "\"ab\\\"c\"", "\"\"", "-12.5e+3", "7", "true",
                                           " ", "\n", "\t\t", "\"x y\"", "1234567890"};
  std::mt19937 random(20261217);
  for (int round = 0; round < 40; ++round) {
    std::string input;
    int count = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      input += pieces[random() % pieces.size()];
      input += ' ';
    }
    SCOPED_TRACE(input);
    TLexemes whole = grammar.Lexemes(input);
    for (std::size_t length : {1u, 2u, 3u, 7u}) {
      for (std::size_t step : {1u, 5u}) {
        TMemoryStream stream;
        stream.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
        stream.SetPosition(0);
        SSLexStreamConsumer consumer(stream, length, step, SSLexConsumer::Binary);
        EXPECT_EQ(grammar.Lexemes(consumer), whole) << "length " << length << " step " << step;
      }
    }
  }
}

// A token that fills the buffer up to the end of the input: the consumer grows the buffer while
// finding there is nothing more, and the lexer must read the token from the new buffer.
TEST(SSLex, TokenFillingTheBufferAtTheEndOfInput) {
  TTestGrammar grammar("%name E\n%lexer EL\n1 W [a-z]+\n2 SP \" \" %ignore\n");
  const std::string word(40, 'q');
  for (const std::string& input : {word, "ab " + word}) {
    SCOPED_TRACE(input);
    TMemoryStream stream;
    stream.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    stream.SetPosition(0);
    SSLexStreamConsumer consumer(stream, input.size(), 8, SSLexConsumer::Binary);
    EXPECT_EQ(grammar.Lexemes(consumer), grammar.Lexemes(input));
  }
}

TEST(SSLex, BuffersGrowOnlyToTheirLimit) {
  TTestGrammar grammar("%name G\n%lexer GL\n1 W [a-z]+\n2 SP \" \" %ignore\n");
  TMemoryStream stream;
  std::string input = "abc abcde ab";
  stream.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
  stream.SetPosition(0);
  SSLexStreamConsumer consumer(stream, 2, 1, SSLexConsumer::Binary);
  consumer.SetMaxBufferSize(4);
  SSLex lex(&consumer, grammar.Lex());
  EXPECT_EQ(lex.Next()->Text(), "abc");
  ExpectRaises<SSException>([&] { lex.Next(); }, "SSLex0103e: Lexeme too long, 4");
}

}  // namespace
}  // namespace halyard
