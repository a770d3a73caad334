// The lexer and parser tables of one grammar, loaded by resource name (tables compiled in by the
// generator and registered at start-up) or built from a grammar file at run time.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parsers/builder/GrammarTables.h"

namespace halyard {

class SSLexTable {
 public:
  // The table registered under `resourceName`; raises SSException "SSLex0102e" when none is.
  static std::unique_ptr<SSLexTable> CreateResource(const std::string& resourceName);
  // Builds the table from a grammar file; raises "SSLex0101e" when the file cannot be read and
  // "SSLex0104e" for a fault in it.
  static std::unique_ptr<SSLexTable> Create(const std::string& fileName);
  explicit SSLexTable(const grammar::TLexTableView& view);
  ~SSLexTable();

  const grammar::TLexTableView& View() const { return FView; }
  const std::string& Name() const { return FName; }

  // What a token of a lexical state starting with each byte is known to be without running the
  // automaton: 256 entries, each kTokenStartScan (run the automaton), kTokenStartBlank (a run of
  // such bytes is one whole ignored token that changes no lexical state: blanks between tokens),
  // or the automaton's entry for a token of that one byte, which no following byte extends.
  static constexpr std::uint32_t kTokenStartScan = 0;
  static constexpr std::uint32_t kTokenStartBlank = 1;
  const std::uint32_t* TokenStarts(int lexicalState) const {
    return FStarts->starts.data() + 256 * static_cast<std::size_t>(lexicalState);
  }
  // The automaton state (id) where the scan of a run of blanks stops; -1 when the lexical state
  // has no such blanks.
  int SkipEndState(int lexicalState) const { return FStarts->skipEnd[lexicalState]; }

  // Per byte of a lexical state, 256 entries: a token of that one byte whose rule does nothing
  // but hand the token on (not ignored, no lexical state change, no trailing context), and the
  // automaton state (id) where its scan stops; kNoOneByteToken for every other byte, line feed
  // included.
  struct TOneByteToken {
    std::int32_t token;
    std::int32_t state;
  };
  static constexpr std::int32_t kNoOneByteToken = INT32_MIN;
  const TOneByteToken* OneByteTokens(int lexicalState) const {
    return FStarts->oneByte.data() + 256 * static_cast<std::size_t>(lexicalState);
  }

  // Worked out from the automaton; shared by the tables of one registered resource.
  struct TTokenStartTable {
    std::vector<std::uint32_t> starts;
    std::vector<std::int32_t> skipEnd;
    std::vector<TOneByteToken> oneByte;
  };

 private:
  SSLexTable() = default;
  static std::shared_ptr<const TTokenStartTable> FindTokenStarts(
      const grammar::TLexTableView& view);

  grammar::TLexTableView FView{};
  std::string FName;
  std::unique_ptr<grammar::TLexTables> FOwned;
  std::shared_ptr<const TTokenStartTable> FStarts;
};

class SSYaccTable {
 public:
  // The table registered under `resourceName`; raises "SSYacc0101e" when none is.
  static std::unique_ptr<SSYaccTable> CreateResource(const std::string& resourceName);
  // Builds the table from a grammar file; raises "SSLex0101e" when the file cannot be read and
  // "SSYacc0102e" for a fault in it.
  static std::unique_ptr<SSYaccTable> Create(const std::string& fileName);
  explicit SSYaccTable(const grammar::TYaccTableView& view);
  ~SSYaccTable();

  const grammar::TYaccTableView& View() const { return FView; }
  const std::string& Name() const { return FName; }

  // The actions and gotos of each state in one row, coded so that a parse step needs no
  // multiplication and a reduction no look-up of its production's length: the row of state s
  // starts at cell Row(s) = 1 + s * width (cell 0 is unused). Cell Row(s) + t, for terminal t:
  // 0 error; > 0 shift, the value the next state's row; < 0 reduce, ~value holding the
  // production (low kReduceSizeShift bits) and the right-hand side's length above them
  // (kReduceLongSize: look it up, it is that long or longer). Cell Row(s) + terminalCount + n:
  // the row of the goto state on nonterminal n, 0 for none.
  struct TRowTable {
    std::vector<std::int32_t> cells;
    std::uint32_t width = 0;
  };
  static constexpr int kReduceSizeShift = 23;
  static constexpr std::uint32_t kReduceLongSize = 255;
  const TRowTable& Rows() const { return *FRows; }
  std::int32_t Row(int state) const { return 1 + state * static_cast<std::int32_t>(FRows->width); }
  int StateOfRow(std::int32_t row) const { return (row - 1) / static_cast<std::int32_t>(FRows->width); }

 private:
  SSYaccTable() = default;
  static std::shared_ptr<const TRowTable> MakeRows(const grammar::TYaccTableView& view);
  grammar::TYaccTableView FView{};
  std::string FName;
  std::unique_ptr<grammar::TYaccTables> FOwned;
  std::shared_ptr<const TRowTable> FRows;
};

// The tables of the grammar registered under these resource names, made on the first call and
// kept, read-only, for the rest of the process; parsers of a compiled-in grammar share them.
struct SSGrammarTables {
  std::unique_ptr<SSLexTable> LexTable;
  std::unique_ptr<SSYaccTable> ParseTable;
};
const SSGrammarTables& RegisteredGrammarTables(const std::string& lexResource,
                                               const std::string& yaccResource);

}  // namespace halyard
