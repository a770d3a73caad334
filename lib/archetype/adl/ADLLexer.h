// The ADL lexer: the tokens of both dialects over the grammar kit's table "ADLLEX", with the
// section being read (the state "]", "}" and the path keywords return to) and the interval flag
// kept by the lexer object, and each token's value made from its text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/ADLLexGen.h"
#include "core/DateUtils.h"
#include "parsers/SSLex.h"

namespace halyard::adl {

inline constexpr const char* kNotAValidInteger = "'%s' is not a valid integer value";
inline constexpr const char* kNotAValidDate = "'%s' is not a valid date";

// The value a token carries.
struct TADLTokenValue {
  bool Boolean = false;
  double Extended = 0;
  int Integer = 0;
  std::string String;
  TDateTime DateTime = 0;
};

// A term binding token's value: "[SNOMED-CT::123]", however it was spaced between its brackets.
std::string ADLTermBinding(std::string_view token);

// Registers the lexer table (idempotent); the lexer calls it itself.
void RegisterADLLexer();

class TADLLexer {
 public:
  // Reads `text` (UTF-8, cut at a NUL by the caller).
  explicit TADLLexer(std::string text);
  ~TADLLexer();
  TADLLexer(const TADLLexer&) = delete;
  TADLLexer& operator=(const TADLLexer&) = delete;

  // The next token, its value in Value(); null at the end of the text. A token's number is
  // INTERVAL_LT or INTERVAL_GT for "<" and ">" between the bars of an interval. Raises for an
  // integer beyond 32 bits ("'%s' is not a valid integer value") and a date that is none
  // ("'%s' is not a valid date"), followed by where it stands after SetDescribeErrors
  // (": line 12, in the definition section"); a real that does not convert is BAD_REAL.
  const SSLexLexeme* Next();
  const TADLTokenValue& Value() const { return FValue; }
  // The kit's lexer for a table-driven parser to read from: every token it hands out has had its
  // action carried out and its value checked (the errors of Next), and a real that does not
  // convert raises the syntax error naming it. "<" and ">" stay themselves; the grammars tell
  // an interval's bounds by their place.
  SSLex& ParserLex();
  // The text of a syntax error at `lexeme`: "syntax error Line:%d Col: %d Token: %s".
  std::string SyntaxError(const SSLexLexeme& lexeme) const;
  // The same, then in words what stands there and where: "...: line 12, in the definition
  // section: the name \"foo\" cannot stand here", or that the text ends too early.
  std::string DescribedSyntaxError(const SSLexLexeme& lexeme) const;
  // The token's name ("IDENT", "{", "yyyy-mm-dd" ...).
  std::string TokenName(int token) const;

  // The start condition (scInitial ... scInvariant), the section being read, the interval flag.
  int StartCondition() const;
  int OldState() const { return FOldState; }
  void SetDescribeErrors(bool value) { FDescribeErrors = value; }
  // The line of the token read last (the parser's lookahead); 0 before the first.
  int LastLine() const { return FLexeme.Line(); }
  bool IntervalFlag() const { return FInterval; }

  // The column of the last character of `lexeme` on its line, counted from 1 in characters (a
  // tab counts 8, a carriage return 0).
  int LastColumn(const SSLexLexeme& lexeme) const;

 private:
  void Act(int token);
  void MakeValue(const SSLexLexeme& lexeme);
  // "in the definition section" for the section being read.
  std::string SectionWords() const;
  // ": line 12, in the definition section" after SetDescribeErrors, else nothing.
  std::string Place(const SSLexLexeme& lexeme) const;

  std::string FText;
  std::unique_ptr<SSLexConsumer> FConsumer;
  std::unique_ptr<SSLexTable> FTable;
  std::unique_ptr<SSLex> FLex;
  SSLexLexeme FLexeme;
  TADLTokenValue FValue;
  int FOldState = scInitial;
  bool FInterval = false;
  bool FDescribeErrors = false;
  mutable std::vector<std::size_t> FLineStarts;
};

}  // namespace halyard::adl
