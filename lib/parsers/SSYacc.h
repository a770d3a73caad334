// The table-driven LALR(1) parser: shifts the lexer's tokens, calls Reduce per production,
// recovers from syntax errors through the grammar's %error rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "parsers/SSLexLexeme.h"
#include "parsers/SSYaccStackElement.h"

namespace halyard {

class SSLex;
class SSYaccTable;

class SSYacc {
 public:
  using TErrorEvent = std::function<void(const SSLexLexeme&)>;
  using TCodeInsightEvent = std::function<void(const TStringList&)>;
  static constexpr int kDefaultMaxStackDepth = 10000;
  // Elements kept for reuse at most.
  static constexpr std::size_t kPoolLimit = 256;

  // The table is not owned and must outlive the parser.
  explicit SSYacc(SSYaccTable& table);
  // With a lexer (not owned).
  SSYacc(SSLex* lex, SSYaccTable& table);
  SSYacc(const SSYacc&) = delete;
  SSYacc& operator=(const SSYacc&) = delete;
  virtual ~SSYacc();

  void SetLex(SSLex* lex) { FLex = lex; }
  SSLex* Lex() const { return FLex; }
  SSYaccTable& Table() const { return FTable; }

  // Clears the stack, the end of input, the error and abort flags and the tree.
  virtual void Reset();
  // Set-up a subclass runs before a parse; empty here.
  virtual void Initialize() {}
  // Parses what the lexer gives; true when a syntax error was met (even one recovered from) or
  // the parse was aborted. Failures of the lexer, of Reduce and of handlers pass out, after the
  // stack has been released.
  bool Parse();
  bool ErrorInd() const { return FErrorInd; }

  // Ends the parse after the current action.
  void SetAbort(bool abort = true) { FAbort = abort; }
  bool Abort() const { return FAbort; }

  // Shifted tokens' elements view the lexer's bytes instead of copying them, when the lexer's
  // consumer holds its whole input (SSLexConsumer::Stable); their lexemes are then valid as
  // long as that consumer. For grammars whose Reduce takes what it needs from the lexemes and
  // keeps no element past the parse. Off by default.
  void SetLexemeViews(bool views) { FLexemeViews = views; }
  bool LexemeViews() const { return FLexemeViews; }

  // Token-text mode, for grammars that keep their own values: the parser makes no elements,
  // calls ReduceText instead of Reduce, and keeps only each shifted token's text, which
  // TokenText hands over while ReduceText runs (viewing the lexer's bytes when its consumer is
  // Stable(), else a copy). ElementFromProduction and TreeRoot then give null. Set before a
  // parse. Off by default.
  void SetTokenTextMode(bool on) { FTokenTextMode = on; }
  bool TokenTextMode() const { return FTokenTextMode; }

  // Parse stack bound: "SSYacc0107e: Parse stack overflow, %d" past it.
  void SetMaxStackDepth(int depth) {
    FMaxStackDepth = depth;
    UpdateStackRoom();
  }
  int MaxStackDepth() const { return FMaxStackDepth; }

  // Called per reduction of production `production` (from 1) with `size` right-hand symbols;
  // returns the left-hand side's element, null aborting the parse. The base returns a plain
  // element.
  virtual TRef<SSYaccStackElement> Reduce(int production, int size);
  // Token-text mode's reduction of production `production` with `size` right-hand symbols;
  // false aborts the parse as Reduce's null does. The base returns true.
  virtual bool ReduceText(int production, int size);
  // While ReduceText runs: the text of the token shifted at `index` (from 0) of the right-hand
  // side, empty for a nonterminal; "SSYacc0108e" outside. Valid until ReduceText returns.
  std::string_view TokenText(int index) const {
    if (FProduction < 0 || index < 0 || index >= FProductionSize) [[unlikely]]
      BadElementIndex();
    const std::size_t position = FTop - static_cast<std::size_t>(FProductionSize) + static_cast<std::size_t>(index);
    // Only error recovery puts elements on the stack.
    if (FTextViews && !FStackElements) [[likely]]
      return FTexts[position];
    return EntryText(position);
  }
  // Makes a new element for shifts and reductions; subclasses make their own kind.
  virtual TRef<SSYaccStackElement> StackElement();
  // An element the parser released earlier, cleared, or else StackElement().
  TRef<SSYaccStackElement> RecycledElement() {
    if (FPoolSize == 0) [[unlikely]]
      return StackElement();
    return TRef<SSYaccStackElement>::Adopt(FPool[--FPoolSize]);
  }

  // While Reduce runs: the right-hand side's element at `index` (from 0); "SSYacc0108e" outside.
  SSYaccStackElement* ElementFromProduction(int index) const {
    if (FProduction < 0 || index < 0 || index >= FProductionSize) [[unlikely]]
      BadElementIndex();
    return FStack[FTop - static_cast<std::size_t>(FProductionSize) + static_cast<std::size_t>(index)].element;
  }
  int Production() const { return FProduction; }
  int ProductionSize() const { return FProductionSize; }
  // The left-hand symbol (from 16384).
  int Leftside() const { return FLeftside; }
  // A new element whose children are the right-hand side's elements.
  TRef<SSYaccStackElement> AddSubTree();
  // The start symbol's element after an accepted parse.
  TRef<SSYaccStackElement> TreeRoot() const { return FTreeRoot; }

  // Tokens (below 16384) by the lexer's names when there is a lexer, nonterminals by the
  // grammar's names.
  std::string SymbolToString(int symbol) const;
  // The names of exactly the tokens the parser accepts in its present configuration.
  TStringList ValidTokens() const;

  // On a syntax error: reports to OnCodeInsight and OnError, then recovers (see the .cpp).
  virtual void Error();

  TErrorEvent OnError;
  TCodeInsightEvent OnCodeInsight;

 protected:
  const SSLexLexeme& Lookahead() const { return *FLookahead; }
  int StackDepth() const { return static_cast<int>(FTop); }

 private:
  // Reads the next token into the lookahead; returns its terminal (-1 for one the table lacks).
  int NextLookahead();
  // Ends the parse as accepted, the top entry's element (if any) the tree's root.
  void Accept();
  void Push(TRef<SSYaccStackElement> element);
  void Pop();
  // Pops `count` entries, topmost first, keeping what nothing else holds for reuse.
  void PopEntries(int count);
  void ReleaseStack();
  // Reduces by `production`; returns the state pushed, or -1 when Reduce ended the parse.
  int DoReduce(int production);
  bool Acceptable(int terminal) const;
  // The parse loops from the lookahead's `terminal` (token-text mode's also from the top entry's
  // `row`); each returns once the parse is accepted or aborted.
  void RunElements(int terminal);
  void RunTokenText(std::int32_t row, int terminal);
  // Token-text mode: the text kept for the entry at `position`.
  std::string_view EntryText(std::size_t position) const;

  SSYaccTable& FTable;
  SSLex* FLex = nullptr;
  // One parse-stack entry: a reference held on the element, and its parser state kept beside
  // it so that the parse loop reads no element: the state's number, and the start of its row in
  // the table's rows (SSYaccTable::Rows). Token-text mode's loop keeps only the row up to date;
  // EntryState reads the state whatever the mode.
  struct TEntry {
    SSYaccStackElement* element;
    int state;
    std::int32_t row;
  };
  int EntryState(std::size_t position) const;
  void PushEntry(TRef<SSYaccStackElement>&& element, int state);
  [[noreturn]] static void BadElementIndex();
  void GrowStack();

  std::vector<TEntry> FStack;  // the live entries are [0, FTop)
  // Token-text mode: each entry's token text, beside FStack; copies when the lexer's bytes move.
  std::vector<std::string_view> FTexts;
  std::vector<std::string> FTextCopies;
  bool FTextViews = true;
  // Whether an element may be on the stack: always in element mode, in token-text mode once
  // error recovery has pushed one.
  bool FStackElements = false;
  std::size_t FTop = 0;
  // Entries that may be pushed without a check: the lesser of the stack's size and its bound.
  std::size_t FStackRoom = 0;
  void UpdateStackRoom() {
    const std::size_t bound = FMaxStackDepth > 0 ? static_cast<std::size_t>(FMaxStackDepth) : 0;
    FStackRoom = FStack.size() < bound ? FStack.size() : bound;
  }
  // Released elements kept for reuse, a reference held on each, cleared: [0, FPoolSize).
  SSYaccStackElement* FPool[kPoolLimit];
  std::size_t FPoolSize = 0;
  void ReleasePool();
  TRef<SSYaccStackElement> FTreeRoot;
  const SSLexLexeme* FLookahead = nullptr;
  int FLookTerminal = -1;
  bool FHaveLookahead = false;
  SSLexLexeme FEofLexeme;
  bool FLexemeViews = false;
  bool FTokenTextMode = false;
  bool FErrorInd = false;
  bool FAbort = false;
  bool FAccepted = false;
  int FMaxStackDepth = kDefaultMaxStackDepth;
  int FProduction = -1;
  int FProductionSize = 0;
  int FLeftside = 0;
};

}  // namespace halyard
