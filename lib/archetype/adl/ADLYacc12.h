// The ADL 1.2 parser: the table "ADL12YACC" read from the ADL lexer, each reduction a set of
// calls on the parse's factory. It builds nothing itself; the archetype is the factory's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/adl/ADLFactory.h"
#include "archetype/adl/ADLLexer.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"

namespace halyard::adl {

inline constexpr const char* kStackOverflow = "yyparse stack overflow";
inline constexpr int kADLMaxStackDepth = 1024;
// The longest one read may take, from the parser's making to its last reduction: a 16 MiB text,
// the largest read, takes a few seconds on a slow machine in a debug build.
inline constexpr std::chrono::milliseconds kADLReadTimeBudget{30000};
inline constexpr const char* kADLReadTooLong =
    "The archetype text takes too long to read: stopped after %lld ms";

class TADL12Parser : public SSYacc {
 public:
  // Neither the lexer nor the factory is owned.
  TADL12Parser(TADLLexer& lexer, TADLFactory& factory);
  ~TADL12Parser() override;

  // Runs the parse over the whole text. Raises "syntax error Line:%d Col: %d Token: %s" for a
  // token no production takes there, "yyparse stack overflow" past 1024 nested states, and the
  // lexer's and factory's errors as they come.
  void Run();
  // Whether a syntax error says in words what stands where (DescribedSyntaxError) after the
  // position; off by default.
  void SetDescribeSyntaxErrors(bool value) { FDescribeSyntaxErrors = value; }
  // The time the parse may take from now (kADLReadTimeBudget from the parser's making); past
  // it the parse stops with kADLReadTooLong.
  void SetTimeBudget(std::chrono::milliseconds budget);

  TRef<SSYaccStackElement> Reduce(int production, int size) override;
  TRef<SSYaccStackElement> StackElement() override;

 protected:
  // A parser of another table over the same tokens (the ADL 1.1 parser).
  TADL12Parser(TADLLexer& lexer, TADLFactory& factory, SSYaccTable& table);
  // The actions of the 1.2 production `production` on the production being reduced, whose
  // symbols stand where they stand in that 1.2 production; the element the reduction gives.
  TRef<SSYaccStackElement> Act(int production);
  TADLFactory& Factory() const { return FFactory; }
  // Raises kADLReadTooLong once the time budget is spent; called at every reduction.
  void CheckClock();

 private:
  // The text a reduction gives its symbol, on the element RecycledElement made.
  static std::string& ValueOf(SSYaccStackElement& element);
  // The value of the right-hand symbol at `index` (from 0): a token's value as text, or the text
  // a reduction gave its symbol.
  std::string Text(int index) const;
  int Integer(int index) const;
  double Real(int index) const;
  // 1 when a range's comparator leaves its low bound out (">"), 0 when it keeps it (">=");
  // any other comparator is a syntax error at the token at `index`.
  int OpenLowBound(TADLFactory& factory, int index) const;
  // The symbol at `index` as written: a token's text, or the text a reduction gave its symbol.
  std::string Raw(int index) const;
  // Text(index), moving a reduction's text out of its element rather than copying it: for the
  // list or path a production extends, read once.
  std::string Take(int index);
  // Raises "Line %d: <what>" at the token at `index`, or at the lookahead when the symbol there
  // is no token.
  [[noreturn]] void Refuse(int index, std::string_view what) const;

  TADLLexer& FLexer;
  TADLFactory& FFactory;
  // The header's fields besides adl_version, read before the archetype exists.
  std::vector<std::string> FHeaderFields;
  // The kinds of the dates, times and date-times of the interval being read (bits by token).
  int FInstantKinds = 0;
  // The date or time pattern an interval narrows, by its place among the patterns.
  int FInstantPattern = 0;
  // The include or exclude a further slot assertion continues; cADLDefined after any other
  // statement.
  TcADLNodeType FLastAssertion = cADLDefined;
  bool FDescribeSyntaxErrors = false;
  std::chrono::milliseconds FBudget{0};
  std::chrono::steady_clock::time_point FDeadline;
  std::uint64_t FReductions = 0;
};

// Registers the parser table (idempotent).
void RegisterADL12Parser();

}  // namespace halyard::adl
