// The lexer and parser tables of one grammar, loaded by resource name (tables compiled in by the
// generator and registered at start-up) or built from a grammar file at run time.
#pragma once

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

  // Bytes that a lexical state may skip without running the automaton: every run of them is
  // one whole ignored token that changes no state (blanks between tokens). Null when the state
  // has none; otherwise 256 flags, one per byte.
  const std::uint8_t* SkipSet(int lexicalState) const {
    return FSkipEnd[lexicalState] < 0 ? nullptr : FSkip.data() + 256 * static_cast<std::size_t>(lexicalState);
  }
  // The automaton state (id) where the scan of such a run stops.
  int SkipEndState(int lexicalState) const { return FSkipEnd[lexicalState]; }

 private:
  SSLexTable() = default;
  void FindSkipSets();

  grammar::TLexTableView FView{};
  std::string FName;
  std::unique_ptr<grammar::TLexTables> FOwned;
  std::vector<std::uint8_t> FSkip;
  std::vector<std::int32_t> FSkipEnd;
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

 private:
  SSYaccTable() = default;
  grammar::TYaccTableView FView{};
  std::string FName;
  std::unique_ptr<grammar::TYaccTables> FOwned;
};

}  // namespace halyard
