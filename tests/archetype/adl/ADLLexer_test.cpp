// The ADL lexer: which token each text gives in each section, the values tokens carry, the
// conversion errors and the columns an error names.
#include "archetype/adl/ADLLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"

namespace halyard::adl {
namespace {

// The tokens of `text`, each as its name, with ":" and its value where it carries a text or a
// number.
std::string Tokens(const std::string& text) {
  // Prints a whole text as one line of tokens, which lets the tables below compare complete
  // readings. An exception raised by the lexer passes through to the caller.
  TADLLexer lexer(text);
  std::string out;
  // Next returns null at the end of the text. The value is read inside the loop because it belongs
  // to the token just returned.
  while (const SSLexLexeme* lexeme = lexer.Next()) {
    if (!out.empty()) out += ' ';
    const int token = lexeme->Token();
    out += lexer.TokenName(token);
    const TADLTokenValue& value = lexer.Value();
    // Numbers are chosen by token, so that a zero is printed too. std::to_string writes a double
    // with six decimals, hence REAL:1.500000 for 1.5. Other tokens show their text when it is not
    // empty, and a date shows its name alone.
    if (token == tkINTEGER)
      out += ":" + std::to_string(value.Integer);
    else if (token == tkREAL)
      out += ":" + std::to_string(value.Extended);
    else if (!value.String.empty())
      out += ":" + value.String;
  }
  return out;
}

// The same characters give different tokens in different sections, so many of the texts begin with
// "language definition" to reach the section they need before the part under test.
TEST(ADLLexerTest, TokensFollowTheSectionBracketsBracesAndIntervalBars) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Tokens;
  };
  const Case cases[] = {
      {"keywords in any case", "ARCHETYPE Archetype archetype",
       "archetype archetype archetype"},
      {"specialize in the header only",
       "archetype Specialize concept description definition Specialize",
       "archetype specialise concept description definition IDENT:Specialize"},
      {"a longer identifier is no keyword", "archetype definitions adl_versions",
       "archetype IDENT:definitions IDENT:adl_versions"},
      {"occurences and existance", "occurences occurrences existance existence",
       "occurrences occurrences existance IDENT:existence"},
      {"interval between bars", "language definition {|0..5|}", "language definition { | INTEGER:0 .. INTEGER:5 | }"},
      {"less-than between bars", "language definition {|<10|}", "language definition { | INTERVAL_LT INTEGER:10 | }"},
      {"less-than outside bars", "language definition {<10}", "language definition { < INTEGER:10 }"},
      {">= and <= and <>", "a >= b <= c <> d > e",
       "IDENT:a >= IDENT:b <= IDENT:c <> IDENT:d > IDENT:e"},
      {"namespace and codes", "[local::at0001, at0002]",
       "[ NAMESPACE:local CODE:at0001 , CODE:at0002 ]"},
      {"codes with ; and a namespace with ,", "[ac0001; at0002] [a,b::c]",
       "[ CODE:ac0001 ; CODE:at0002 ] [ NAMESPACE:a,b CODE:c ]"},
      {"digits in brackets are codes", "[1.2.3]", "[ CODE:1.2.3 ]"},
      {"term binding in the ontology",
       "language definition ontology [SNOMED-CT::123456] [at0001]",
       "language definition ontology TERM_BINDING:[SNOMED-CT::123456] [ CODE:at0001 ]"},
      {"no term binding elsewhere", "[SNOMED-CT::123456]",
       "[ NAMESPACE:SNOMED-CT CODE:123456 ]"},
      {"regular expressions", "language definition {/a/b/} {=~/x/} {!~^y^} {^z^}",
       "language definition { REGEX:/a/b/ } { REGEX:=~/x/ } { REGEX:!~^y^ } { REGEX:^z^ }"},
      {"brace literals", "language definition {true, FALSE, 'c', P, PT1H, P2D3h, c_quantity}",
       "language definition { true , false , CHARS:c , DURATION:P , DURATION:PT1H , DURATION:P2D3h , "
       "c_quantity }"},
      {"true outside braces", "true", "IDENT:true"},
      {"date and time patterns",
       "language definition {yyyy-mm-dd yyyy-MM-?? yyyy-?\?-?? yyyy-?\?-xx hh:mm:ss hh:mm:xx hh:??:??}",
       "language definition { yyyy-mm-dd yyyy-mm-?? yyyy-?\?-?? yyyy-?\?-xx hh:mm:ss hh:mm:xx hh:??:?? }"},
      {"date-time patterns",
       "language definition {yyyy-mm-dd  hh:mm:ss|yyyy-mm-dd hh:mm:??|yyyy-mm-dd hh:mm:xx|"
       "yyyy-mm-dd hh:??:xx|yyyy-?\?-?? ??:??:??}",
       "language definition { yyyy-mm-dd hh:mm:ss | yyyy-mm-dd hh:mm:?? | yyyy-mm-dd hh:mm:xx | "
       "yyyy-mm-dd hh:??:xx | yyyy-?\?-?? ??:??:?? }"},
      {"strings, dots and numbers", "\"a \\\"b\\\"\" ... 1.5 -2 +3 2e3 2001-02-03",
       "STRING:a \"b\" STRING:... REAL:1.500000 INTEGER:-2 INTEGER:3 REAL:2000.000000 DATE"},
      {"an open string ends at its line", "\"abc\nx", "STRING:ab IDENT:x"},
      {"comments, the last one without a line feed", "a -- one\nb -- two",
       "IDENT:a IDENT:b"},
      {"invariant text runs to the brace", "language definition invariant a > b\n and c} x",
       "language definition invariant INVARIANT_TEXT: a > b\n and  } IDENT:x"},
      {"a closing brace returns to the section", "language definition {{ /a/ } /b/ }",
       "language definition { { REGEX:/a/ } / IDENT:b / }"},
      {"use_node returns to the section", "language definition { use_node /items/ }",
       "language definition { use_node / IDENT:items / }"},
      {"UTF-8 in strings and comments", "\"\xCE\xB1\xCE\xB2\" -- \xE6\x97\xA5\n'x'",
       "STRING:\xCE\xB1\xCE\xB2 ' IDENT:x '"},
      {"a character above U+007F elsewhere is one token", "a\xE6\x97\xA5" "b \xFF",
       "IDENT:a UTF8_CHAR IDENT:b BAD_BYTE"},
      {"other characters", "@ # ; $", "OTHER_CHAR OTHER_CHAR ; OTHER_CHAR"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each reading that differs,
  // with its name.
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.Text), c.Tokens) << c.Name;
}

TEST(ADLLexerTest, StateAndFlagAreThoseOfTheSectionBeingRead) {
  TADLLexer lexer("archetype x concept [at0000] description { | a");
  // The pairs are taken after Next returns, so each one shows the state left behind by its token
  // and not the state in which it was read.
  std::vector<std::pair<int, bool>> seen;
  while (lexer.Next()) seen.emplace_back(lexer.StartCondition(), lexer.IntervalFlag());
  // The ten pairs match the ten tokens. The word concept already shows scConcept, "[" and the code
  // show scBracket, and "]" is back at scConcept. The bar inside the brace turns the flag on, and
  // it is still on for the a after it.
  const std::vector<std::pair<int, bool>> expected = {
      {scHeader, false},  {scHeader, false},      {scConcept, false},   {scBracket, false},
      {scBracket, false}, {scConcept, false},     {scDescription, false}, {scBrace, false},
      {scBrace, true},    {scBrace, true}};
  EXPECT_EQ(seen, expected);
  // While the brace is open, the old state holds the section to return to when it closes.
  EXPECT_EQ(lexer.OldState(), scDescription);
}

TEST(ADLLexerTest, LexersOnTwoThreadsKeepTheirOwnSectionAndFlag) {
  // One text leaves the flag set inside a brace, the other reads "<" there as a character.
  const std::string bars = "language definition {|" + std::string(2000, ' ') + "<1|}";
  const std::string plain = "language definition {" + std::string(2000, ' ') + "<1}";
  // Read before any thread starts, these are the results that the concurrent readings have to
  // repeat.
  const std::string barsAlone = Tokens(bars);
  const std::string plainAlone = Tokens(plain);
  std::string barsSeen, plainSeen;
  // An overlap of the two threads is a matter of timing, so the readings are repeated to make one
  // likely.
  for (int round = 0; round < 20; ++round) {
    // Each thread writes its own string, and both are joined before the strings are compared, so
    // the test itself shares no data between running threads.
    std::thread first([&] { barsSeen = Tokens(bars); });
    std::thread second([&] { plainSeen = Tokens(plain); });
    first.join();
    second.join();
    ASSERT_EQ(barsSeen, barsAlone);
    ASSERT_EQ(plainSeen, plainAlone);
  }
  // Confirms that the two texts really read "<" differently. Without that difference the
  // comparisons above could pass even with a shared flag.
  EXPECT_NE(barsAlone.find("INTERVAL_LT"), std::string::npos);
  EXPECT_EQ(plainAlone.find("INTERVAL_LT"), std::string::npos);
}

TEST(ADLLexerTest, NumbersAndDatesThatDoNotConvert) {
  struct Case {
    std::string Text;
    std::string Message;  // empty: the token is BAD_REAL
  };
  // The two integers lie outside 32 bits, the second by one. The dates have the right shape but no
  // such day or month. 1e999 is too large for a double and is reported as a token, not as an
  // exception.
  const Case cases[] = {
      {"99999999999", "'99999999999' is not a valid integer value"},
      {"-2147483649", "'-2147483649' is not a valid integer value"},
      {"2001-02-30", "'2001-02-30' is not a valid date"},
      {"1999-13-01", "'1999-13-01' is not a valid date"},
      {"1e999", ""},
  };
  for (const Case& c : cases) {
    TADLLexer lexer(c.Text);
    try {
      const SSLexLexeme* lexeme = lexer.Next();
      ASSERT_TRUE(lexeme) << c.Text;
      // Reached when Next did not raise, which is right only for a case without a message. In the
      // other direction, an unexpected exception is compared with the empty message and fails
      // below.
      EXPECT_TRUE(c.Message.empty()) << c.Text;
      EXPECT_EQ(lexeme->Token(), tkBAD_REAL) << c.Text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Text;
    }
  }
  // The largest and smallest 32-bit values and the last day of that February must still convert,
  // which fixes the limits from the inside.
  TADLLexer edge("2147483647 -2147483648 2001-02-28");
  ASSERT_TRUE(edge.Next());
  EXPECT_EQ(edge.Value().Integer, 2147483647);
  ASSERT_TRUE(edge.Next());
  // Written as a subtraction because 2147483648 by itself does not fit an int, and the minus sign
  // would be applied to it afterwards.
  EXPECT_EQ(edge.Value().Integer, -2147483647 - 1);
  ASSERT_TRUE(edge.Next());
  EXPECT_EQ(edge.Value().DateTime, EncodeDate(2001, 2, 28));
}

// The column is that of the token's last character, counted from 1. In "ab cde" the second token
// ends in column 6, and a tab moves on to column 8, so the x after it stands in column 9.
TEST(ADLLexerTest, ColumnsCountCharactersOfTheTokensLastLine) {
  struct Case {
    std::string Text;
    int Skip;  // tokens before the one measured
    int Column;
  };
  // A token that spans lines is measured on its last one: the string "ab, line feed, cd" ends with
  // its quote in column 3. The open string includes its line feed and so ends in column 4. Greek
  // letters take two bytes each but count as one column.
  const Case cases[] = {
      {"abc", 0, 3},
      {"ab cde", 1, 6},
      {"\tx", 0, 9},
      {"a\r\nxy", 1, 2},
      {"\xCE\xB1\xCE\xB2 x", 2, 4},  // two UTF8_CHAR tokens, then x in column 4
      {"\"ab\ncd q", 0, 4},     // a string left open ends with the line feed
      {"\"ab\ncd\" q", 0, 3},  // a string over two lines ends on its second
      {"a\n\n  bc", 1, 4},
  };
  for (const Case& c : cases) {
    TADLLexer lexer(c.Text);
    const SSLexLexeme* lexeme = nullptr;
    // Skip is the number of tokens passed over, so Next runs once more than that and the last
    // result is the one measured.
    for (int i = 0; i <= c.Skip; ++i) lexeme = lexer.Next();
    ASSERT_TRUE(lexeme) << c.Text;
    EXPECT_EQ(lexer.LastColumn(*lexeme), c.Column) << c.Text;
  }
}

}  // namespace
}  // namespace halyard::adl
