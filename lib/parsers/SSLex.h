// The table-driven lexer: longest match over the current lexical state's automaton, the first
// listed token winning a tie; ignored tokens skipped; lexical states pushed, popped or replaced
// by the tokens that say so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "parsers/SSLexConsumer.h"
#include "parsers/SSLexLexeme.h"
#include "parsers/SSTables.h"
#include "parsers/builder/GrammarTables.h"

namespace halyard {

class SSLex {
 public:
  using TLexemeEvent = std::function<void(const SSLexLexeme&)>;

  // Neither the consumer nor the table is owned; both must outlive the lexing.
  SSLex(SSLexConsumer* consumer, SSLexTable& table);
  SSLex(const SSLex&) = delete;
  SSLex& operator=(const SSLex&) = delete;
  virtual ~SSLex();

  // The next token that is not ignored, or null at the end of the input. The lexeme is valid
  // until the next call. A byte where no token starts fires OnError, then raises "SSLex0105e".
  const SSLexLexeme* Next();

  // The token's name: the table's name for a token the parser sees, "eof" for -1, "%error" for
  // -2, "Token Not Found" otherwise.
  virtual std::string TokenToString(int token);

  SSLexConsumer* Consumer() const { return FConsumer; }
  // A new consumer starts a new input: line 1, offset 1, the initial lexical state.
  void SetConsumer(SSLexConsumer* consumer);
  SSLexTable& Table() const { return FTable; }

  // The automaton state where the latest scan stopped.
  int State() const { return FDfaState; }
  // The current lexical state (index and name) and the state stack.
  int LexicalState() const { return FStates.back(); }
  std::string LexicalStateName() const;
  void PushLexicalState(int state);
  void PopLexicalState();
  void GotoLexicalState(int state);

  // Where the next token starts.
  int Line() const { return FLine; }
  int Offset() const { return OffsetAt(FPos); }

  TLexemeEvent OnLexeme;
  TLexemeEvent OnError;

 private:
  // Next() for every token but the one-byte tokens it takes itself; kept out of line so that
  // those cost Next() no saved registers.
  const SSLexLexeme* NextToken();
  [[noreturn]] void InvalidToken(std::size_t start, std::size_t stop);
  std::size_t TrailingHead(const unsigned char* data, std::size_t start, std::size_t length, bool throughEnd,
                           int trail);
  // Counts the line feeds before `stop` that are not counted yet.
  void CountLines(std::size_t stop);
  // Asks the consumer for more input; false at its end.
  bool Refill();
  void EnterLexicalState(int state);
  int OffsetAt(std::size_t pos) const { return static_cast<int>(static_cast<std::ptrdiff_t>(pos) - FLineStart) + 1; }

  SSLexConsumer* FConsumer;
  SSLexTable& FTable;
  // The table's arrays, read once.
  const std::uint32_t* FNext;
  const std::uint8_t* FByteClass;
  const grammar::TLexRuleView* FRules;
  int FClassShift;  // the class count is a power of two
  std::vector<int> FStates;
  std::uint32_t FStart = 0;  // where a token of the current lexical state begins
  const std::uint32_t* FTokenStarts = nullptr;  // the current lexical state's, from the table
  const SSLexTable::TOneByteToken* FOneByte = nullptr;  // likewise
  std::size_t FPos = 0;
  // Lines are counted by position: FLineStart is where the current line begins (before the
  // buffer when its start was dropped), and no line feed lies between FPos and FNextLf.
  int FLine = 1;
  std::ptrdiff_t FLineStart = 0;
  std::size_t FNextLf = 0;
  int FDfaState = 0;
  SSLexLexeme FLexeme;
  std::vector<unsigned char> FTailMarks;
};

// Inline so that the parser loop takes the one-byte tokens without a call.
inline const SSLexLexeme* SSLex::Next() {
  // A token of one byte that needs nothing more than handing on is taken here, before any line
  // feed not counted yet; everything else is NextToken's.
  const std::size_t pos = FPos;
  if (FConsumer && pos < FNextLf && pos < FConsumer->Filled() && !OnLexeme) [[likely]] {
    const unsigned char* data = FConsumer->Data();
    const SSLexTable::TOneByteToken one = FOneByte[data[pos]];
    if (one.token != SSLexTable::kNoOneByteToken) {
      FPos = pos + 1;
      FDfaState = one.state;
      FLexeme.SetView(one.token, FLine, OffsetAt(pos), std::string_view(reinterpret_cast<const char*>(data + pos), 1));
      return &FLexeme;
    }
  }
  return NextToken();
}

}  // namespace halyard
