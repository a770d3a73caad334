#include "parsers/SSTables.h"

#include <algorithm>
#include <fstream>

#include "parsers/SSException.h"
#include "parsers/SSRegistry.h"
#include "parsers/builder/GrammarBuilder.h"

namespace halyard {

namespace {

grammar::TGrammarTables BuildFromFile(const std::string& fileName, TSSErrorKind faultKind) {
  std::ifstream probe(fileName, std::ios::binary);
  if (!probe) throw SSException(TSSErrorKind::ssFileOpen, {fileName});
  try {
    return grammar::BuildGrammarFile(fileName);
  } catch (const grammar::TGrammarError& e) {
    throw SSException(faultKind, {std::string(e.what())});
  }
}

}  // namespace

SSLexTable::SSLexTable(const grammar::TLexTableView& view) : FView(view), FName(view.grammar ? view.grammar : "") {
  FindSkipSets();
}
SSLexTable::~SSLexTable() = default;

// A lexical state's skip set: the bytes that lead from its start to one automaton state T whose
// rule is ignored and changes no lexical state, where T goes on to itself on exactly those bytes
// and nowhere on any other (the end of input included). A run of them then scans as one ignored
// token ending at the first other byte, so the lexer may step over it byte by byte.
void SSLexTable::FindSkipSets() {
  const grammar::TLexTableView& view = FView;
  FSkip.assign(256 * static_cast<std::size_t>(view.stateCount), 0);
  FSkipEnd.assign(view.stateCount, -1);
  const std::uint32_t eoiClass = view.classCount - 1;
  for (std::uint32_t lexState = 0; lexState < view.stateCount; ++lexState) {
    const std::uint32_t start = view.states[lexState].start;
    std::uint32_t entry = 0;
    for (int b = 0; b < 256 && entry == 0; ++b) {
      std::uint32_t e = view.next[start + view.byteClass[b]];
      std::uint32_t rule = e >> grammar::kLexRuleShift;
      if (rule == 0) continue;
      const grammar::TLexRuleView& r = view.rules[rule - 1];
      if ((r.flags & ~grammar::kRuleMayHoldLf) == grammar::kRuleIgnore && r.trail < 0) entry = e;
    }
    if (entry == 0) continue;
    const std::uint32_t target = entry & grammar::kLexOffsetMask;
    if (view.next[target + eoiClass] != 0) continue;
    std::uint8_t* set = FSkip.data() + 256 * static_cast<std::size_t>(lexState);
    bool sound = true;
    for (int b = 0; b < 256 && sound; ++b) {
      const bool in = view.next[start + view.byteClass[b]] == entry;
      set[b] = in ? 1 : 0;
      sound = view.next[target + view.byteClass[b]] == (in ? entry : 0u);
    }
    if (sound) FSkipEnd[lexState] = static_cast<std::int32_t>(target / view.classCount);
    else std::fill(set, set + 256, 0);
  }
}

std::unique_ptr<SSLexTable> SSLexTable::CreateResource(const std::string& resourceName) {
  const grammar::TLexTableView* view = FindLexTable(resourceName);
  if (!view) throw SSException(TSSErrorKind::ssLexTableNotFound, {resourceName});
  return std::make_unique<SSLexTable>(*view);
}

std::unique_ptr<SSLexTable> SSLexTable::Create(const std::string& fileName) {
  grammar::TGrammarTables built = BuildFromFile(fileName, TSSErrorKind::ssLexTableInvalid);
  if (!built.hasLexer) throw SSException(TSSErrorKind::ssLexTableInvalid, {fileName + ": no tokens"});
  std::unique_ptr<SSLexTable> table(new SSLexTable());
  table->FOwned = std::make_unique<grammar::TLexTables>(std::move(built.lex));
  table->FView = table->FOwned->View();
  table->FName = table->FOwned->grammar;
  table->FindSkipSets();
  return table;
}

SSYaccTable::SSYaccTable(const grammar::TYaccTableView& view) : FView(view), FName(view.grammar ? view.grammar : "") {}
SSYaccTable::~SSYaccTable() = default;

std::unique_ptr<SSYaccTable> SSYaccTable::CreateResource(const std::string& resourceName) {
  const grammar::TYaccTableView* view = FindYaccTable(resourceName);
  if (!view) throw SSException(TSSErrorKind::ssYaccTableNotFound, {resourceName});
  return std::make_unique<SSYaccTable>(*view);
}

std::unique_ptr<SSYaccTable> SSYaccTable::Create(const std::string& fileName) {
  grammar::TGrammarTables built = BuildFromFile(fileName, TSSErrorKind::ssYaccTableInvalid);
  if (!built.hasParser) throw SSException(TSSErrorKind::ssYaccTableInvalid, {fileName + ": no rules"});
  std::unique_ptr<SSYaccTable> table(new SSYaccTable());
  table->FOwned = std::make_unique<grammar::TYaccTables>(std::move(built.yacc));
  table->FView = table->FOwned->View();
  table->FName = table->FOwned->grammar;
  return table;
}

}  // namespace halyard
