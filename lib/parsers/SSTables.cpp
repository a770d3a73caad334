/*
 * Loads lexer and parser tables and derives a quicker form of each: what a token can be from its
 * first byte, and parser actions and gotos coded as rows. A registered resource has its derived
 * data worked out once and shared, while a table built from a grammar file owns both its storage
 * and its derived data. In the file case the order matters: the built tables move into FOwned, the
 * view is taken from there, and the derived data is computed from that view.
 */
#include "parsers/SSTables.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>

#include "parsers/SSException.h"
#include "parsers/SSRegistry.h"
#include "parsers/builder/GrammarBuilder.h"

namespace halyard {

namespace {

// The probe makes an unreadable file raise ssFileOpen, whichever table is wanted; a grammar fault
// found afterwards takes the caller's faultKind and keeps the builder's message.
grammar::TGrammarTables BuildFromFile(const std::string& fileName, TSSErrorKind faultKind) {
  std::ifstream probe(fileName, std::ios::binary);
  if (!probe) throw SSException(TSSErrorKind::ssFileOpen, {fileName});
  try {
    return grammar::BuildGrammarFile(fileName);
  } catch (const grammar::TGrammarError& e) {
    throw SSException(faultKind, {std::string(e.what())});
  }
}

// What `make` works out from a registered table, once per process: registered tables are
// constants of the program.
template <class TView, class TResult>
std::shared_ptr<const TResult> OncePerTable(const TView* view, std::shared_ptr<const TResult> (*make)(const TView&)) {
  // Each instantiation has its own lock and map, so lexer and parser tables do not wait for each
  // other. The lock is held while make runs, so simultaneous first callers get one shared result.
  // If make throws, the slot stays null and the next call tries again.
  static std::mutex lock;
  static std::map<const TView*, std::shared_ptr<const TResult>> known;
  std::lock_guard guard(lock);
  std::shared_ptr<const TResult>& slot = known[view];
  if (!slot) slot = make(*view);
  return slot;
}

}  // namespace

// Works out its own starts instead of using OncePerTable, which keys on the address for good: a
// caller's view may be gone and its address reused.
SSLexTable::SSLexTable(const grammar::TLexTableView& view)
    : FView(view), FName(view.grammar ? view.grammar : ""), FStarts(FindTokenStarts(view)) {}
SSLexTable::~SSLexTable() = default;

// Per lexical state. Blanks: the bytes that lead from its start to one automaton state T whose
// rule is ignored and changes no lexical state, where T goes on to itself on exactly those bytes
// and nowhere on any other (the end of input included); a run of them then scans as one ignored
// token ending at the first other byte. One-byte tokens: bytes that lead from the start to an
// accepting state with no way on.
std::shared_ptr<const SSLexTable::TTokenStartTable> SSLexTable::FindTokenStarts(
    const grammar::TLexTableView& view) {
  auto table = std::make_shared<TTokenStartTable>();
  table->starts.assign(256 * static_cast<std::size_t>(view.stateCount), kTokenStartScan);
  table->skipEnd.assign(view.stateCount, -1);
  table->oneByte.assign(256 * static_cast<std::size_t>(view.stateCount), TOneByteToken{kNoOneByteToken, 0});
  const std::uint32_t classCount = view.classCount;
  const std::uint32_t eoiClass = classCount - 1;
  // Takes a row offset, not a state id. The loop includes the last class, end of input, so a dead
  // end has no way on even there.
  auto deadEnd = [&](std::uint32_t target) {
    for (std::uint32_t c = 0; c < classCount; ++c)
      if (view.next[target + c] != 0) return false;
    return true;
  };
  for (std::uint32_t lexState = 0; lexState < view.stateCount; ++lexState) {
    const std::uint32_t start = view.states[lexState].start;
    std::uint32_t* starts = table->starts.data() + 256 * static_cast<std::size_t>(lexState);
    for (int b = 0; b < 256; ++b) {
      // An entry packs the accepted rule's index plus one above kLexRuleShift and the target's row
      // offset below it; an upper part of 0 means no rule is accepted there.
      const std::uint32_t e = view.next[start + view.byteClass[b]];
      if ((e >> grammar::kLexRuleShift) != 0 &&
          view.rules[(e >> grammar::kLexRuleShift) - 1].trail < 0 &&
          deadEnd(e & grammar::kLexOffsetMask)) {
        starts[b] = e;
        const grammar::TLexRuleView& rule = view.rules[(e >> grammar::kLexRuleShift) - 1];
        // Any flag but kRuleMayHoldLf, such as ignore, keeps the byte out of oneByte, though its
        // entry stays in starts. Offsets are multiples of classCount, so with 10 classes offset 30
        // is state 3.
        if (b != '\n' && (rule.flags & ~grammar::kRuleMayHoldLf) == 0)
          table->oneByte[256 * static_cast<std::size_t>(lexState) + b] =
              TOneByteToken{rule.token, static_cast<std::int32_t>((e & grammar::kLexOffsetMask) / classCount)};
      }
    }
    // Only the first entry with a plain ignored rule is tried as the blank run; if it fails the
    // checks below, this lexical state has none.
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
    bool sound = true;
    // The bytes entering the target from the start must be exactly those that keep it there. If
    // space and tab both give the entry, the target must give that same entry on both and 0 on a
    // letter; otherwise a run could stop too early or go on as a longer token.
    for (int b = 0; b < 256 && sound; ++b) {
      const bool in = view.next[start + view.byteClass[b]] == entry;
      sound = view.next[target + view.byteClass[b]] == (in ? entry : 0u);
    }
    if (!sound) continue;
    // These bytes still hold kTokenStartScan, since a target that loops on itself is no dead end.
    for (int b = 0; b < 256; ++b)
      if (view.next[start + view.byteClass[b]] == entry) starts[b] = kTokenStartBlank;
    table->skipEnd[lexState] = static_cast<std::int32_t>(target / classCount);
  }
  return table;
}

std::unique_ptr<SSLexTable> SSLexTable::CreateResource(const std::string& resourceName) {
  const grammar::TLexTableView* view = FindLexTable(resourceName);
  if (!view) throw SSException(TSSErrorKind::ssLexTableNotFound, {resourceName});
  std::unique_ptr<SSLexTable> table(new SSLexTable());
  table->FView = *view;
  table->FName = view->grammar ? view->grammar : "";
  // Keyed by the registered address, not by the copy in FView, so that all tables of this resource
  // share one result.
  table->FStarts = OncePerTable(view, &FindTokenStarts);
  return table;
}

std::unique_ptr<SSLexTable> SSLexTable::Create(const std::string& fileName) {
  grammar::TGrammarTables built = BuildFromFile(fileName, TSSErrorKind::ssLexTableInvalid);
  if (!built.hasLexer)
    throw SSException(TSSErrorKind::ssLexTableInvalid, {fileName + ": no tokens"});
  std::unique_ptr<SSLexTable> table(new SSLexTable());
  table->FOwned = std::make_unique<grammar::TLexTables>(std::move(built.lex));
  table->FView = table->FOwned->View();
  table->FName = table->FOwned->grammar;
  table->FStarts = FindTokenStarts(table->FView);
  return table;
}

SSYaccTable::SSYaccTable(const grammar::TYaccTableView& view)
    : FView(view), FName(view.grammar ? view.grammar : ""), FRows(MakeRows(view)) {}
SSYaccTable::~SSYaccTable() = default;

std::shared_ptr<const SSYaccTable::TRowTable> SSYaccTable::MakeRows(const grammar::TYaccTableView& view) {
  const std::uint64_t width = std::uint64_t{view.terminalCount} + view.nonterminalCount;
  // The production must fit in the bits below kReduceSizeShift, and every row start in an int32
  // cell. The product is taken in 64 bits so that it cannot wrap before the test.
  if (view.productionCount >= (1u << kReduceSizeShift) ||
      1 + std::uint64_t{view.stateCount} * width > std::uint64_t{INT32_MAX})
    throw SSException(TSSErrorKind::ssYaccTableInvalid, {std::string(view.grammar ? view.grammar : "") + ": too large"});
  auto rows = std::make_shared<TRowTable>();
  rows->width = static_cast<std::uint32_t>(width);
  rows->cells.assign(1 + view.stateCount * width, 0);
  // Starting at 1 keeps a shift to state 0 apart from the error value 0. With a width of 10, state
  // 2 starts at cell 21.
  auto rowOf = [&](std::int64_t state) { return static_cast<std::int32_t>(1 + state * static_cast<std::int64_t>(width)); };
  for (std::uint32_t s = 0; s < view.stateCount; ++s) {
    std::int32_t* row = rows->cells.data() + rowOf(s);
    for (std::uint32_t t = 0; t < view.terminalCount; ++t) {
      // A positive action is the next state plus one, a negative one is minus the production plus
      // one. With a width of 10, action 4 means state 3 and is stored as 31.
      const std::int32_t action = view.action[s * view.terminalCount + t];
      if (action > 0) {
        row[t] = rowOf(action - 1);
      } else if (action < 0) {
        const std::uint32_t production = static_cast<std::uint32_t>(-action - 1);
        // Capping the length at 255 keeps it within 8 bits, so the sign bit stays clear and the
        // complement is always negative. Production 5 of length 3 packs to 25165829 and is stored
        // as -25165830.
        const std::uint32_t size =
            std::min(static_cast<std::uint32_t>(view.productions[production].size), kReduceLongSize);
        row[t] = static_cast<std::int32_t>(~(production | size << kReduceSizeShift));
      }
    }
    for (std::uint32_t n = 0; n < view.nonterminalCount; ++n) {
      // State 0 is a valid goto target here and a negative value means none, unlike in the action
      // table, where 0 is the error.
      const std::int32_t next = view.gotoNext[s * view.nonterminalCount + n];
      row[view.terminalCount + n] = next >= 0 ? rowOf(next) : 0;
    }
  }
  return rows;
}

std::unique_ptr<SSYaccTable> SSYaccTable::CreateResource(const std::string& resourceName) {
  const grammar::TYaccTableView* view = FindYaccTable(resourceName);
  if (!view) throw SSException(TSSErrorKind::ssYaccTableNotFound, {resourceName});
  std::unique_ptr<SSYaccTable> table(new SSYaccTable());
  table->FView = *view;
  table->FName = view->grammar ? view->grammar : "";
  table->FRows = OncePerTable(view, &MakeRows);
  return table;
}

std::unique_ptr<SSYaccTable> SSYaccTable::Create(const std::string& fileName) {
  grammar::TGrammarTables built = BuildFromFile(fileName, TSSErrorKind::ssYaccTableInvalid);
  if (!built.hasParser)
    throw SSException(TSSErrorKind::ssYaccTableInvalid, {fileName + ": no rules"});
  std::unique_ptr<SSYaccTable> table(new SSYaccTable());
  table->FOwned = std::make_unique<grammar::TYaccTables>(std::move(built.yacc));
  table->FView = table->FOwned->View();
  table->FName = table->FOwned->grammar;
  table->FRows = MakeRows(table->FView);
  return table;
}

const SSGrammarTables& RegisteredGrammarTables(const std::string& lexResource,
                                               const std::string& yaccResource) {
  // Held while the tables are made, so simultaneous first calls build one set. Entries are not
  // erased or replaced once made, so the returned reference stays valid after the lock is
  // released.
  static std::mutex lock;
  static std::map<std::pair<std::string, std::string>, std::unique_ptr<SSGrammarTables>> made;
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<SSGrammarTables>& tables = made[{lexResource, yaccResource}];
  if (!tables) {
    // Made aside, so that a grammar not registered yet raises now and is tried again later.
    auto fresh = std::make_unique<SSGrammarTables>();
    fresh->LexTable = SSLexTable::CreateResource(lexResource);
    fresh->ParseTable = SSYaccTable::CreateResource(yaccResource);
    tables = std::move(fresh);
  }
  return *tables;
}

}  // namespace halyard
