// LALR(1) tables by the kernel-item propagation method: one closure per state, with a marker
// lookahead per kernel item, shows which lookaheads each closure item generates and which it
// passes on.
#include "parsers/builder/LalrBuilder.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "parsers/builder/LexBuilder.h"

namespace halyard::grammar {

namespace {

// A bit set of fixed width in 64-bit words, used for sets of terminals. Set, Test and Reset do not
// check the index, so it must lie below the size given at construction. A default-made set has no
// words at all and counts as empty.
class TBits {
 public:
  // Rounds up to whole words: 64 bits need one word, 65 need two, 0 need none.
  explicit TBits(std::size_t size = 0) : FWords((size + 63) / 64, 0) {}
  void Set(std::size_t i) { FWords[i / 64] |= std::uint64_t{1} << (i % 64); }
  bool Test(std::size_t i) const { return (FWords[i / 64] >> (i % 64)) & 1; }
  void Reset(std::size_t i) { FWords[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }
  bool Empty() const {
    for (std::uint64_t word : FWords)
      if (word) return false;
    return true;
  }
  // Adds the first `count` bits of `other`.
  void MergeFirst(const TBits& other, std::size_t count) {
    // Whole words are copied first, then a masked part of the next. With count 70, word 0 is taken
    // whole and word 1 through the mask 63, so bits from 70 on stay behind. That is how marker
    // bits are kept out of plain terminal sets.
    std::size_t words = std::min({count / 64, other.FWords.size(), FWords.size()});
    for (std::size_t w = 0; w < words; ++w) FWords[w] |= other.FWords[w];
    std::size_t rest = count % 64;
    // A rest of 0 is skipped, so a count that is a multiple of 64 takes nothing from the following
    // word.
    if (rest && words < other.FWords.size() && words < FWords.size())
      FWords[words] |= other.FWords[words] & ((std::uint64_t{1} << rest) - 1);
  }
  // Adds `other` (no wider than this); true when something was new.
  bool Merge(const TBits& other) {
    // The fixpoint loops run until this reports no change. Bits are added and not removed there,
    // so the loops must end.
    bool changed = false;
    for (std::size_t w = 0; w < FWords.size() && w < other.FWords.size(); ++w) {
      std::uint64_t merged = FWords[w] | other.FWords[w];
      if (merged != FWords[w]) {
        FWords[w] = merged;
        changed = true;
      }
    }
    return changed;
  }

 private:
  std::vector<std::uint64_t> FWords;
};

// A right-hand side mixes both kinds of symbol in one number range, while lhs is a bare
// nonterminal index. Add the terminal count to lhs before using it as a symbol.
struct TProduction {
  int lhs;                // nonterminal index
  std::vector<int> rhs;   // symbols: terminals < T, nonterminals T + index
  int line;
  int prec;               // precedence level, -1 none
};

struct TPrecInfo {
  int level;
  TAssoc assoc;
};

// Builds the tables in the fixed order of Build, each step reading what earlier ones stored.
// Symbols numbers the names, Productions numbers rules and items, FirstSets prepares lookahead
// work, Lr0 makes the states, Lookaheads fills in what may follow each item, and Tables turns it
// into actions and reports conflicts. The steps append to the fields, so one object serves for one
// Build, and the spec must outlive it.
class TLalr {
 public:
  explicit TLalr(const TGrammarSpec& spec) : FSpec(spec) {}

  TYaccTables Build() {
    Symbols();
    Productions();
    FirstSets();
    Lr0();
    Lookaheads();
    return Tables();
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& message) { throw TGrammarError(FSpec.file, line, message); }

  bool IsTerminal(int symbol) const { return symbol < FTerminalCount; }

  // Names with other characters are quoted for messages, so + is shown as "+". Symbol 1 is exempt
  // because its own name, %error, contains a '%'.
  std::string SymbolName(int symbol) const {
    const std::string& name = IsTerminal(symbol) ? FTerminalNames[symbol] : FNonterminalNames[symbol - FTerminalCount];
    bool plain = !name.empty();
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
            c == '-'))
        plain = false;
    if (symbol == 1 || plain) return name;
    return "\"" + name + "\"";
  }

  void Symbols() {
    std::map<std::string, int> tokens = CollectTokens(FSpec);
    std::vector<std::pair<int, std::string>> byNumber;
    for (const auto& [name, number] : tokens) byNumber.push_back({number, name});
    // Sorting by token number makes the terminal order independent of the names. If "+" is token 3
    // and ID is token 5, they become terminals 2 and 3.
    std::sort(byNumber.begin(), byNumber.end());
    // Terminals 0 and 1 are reserved for end of input and %error. Other code relies on these
    // positions: Lookaheads sets bit 0, Productions pushes 1, and loops over real tokens begin at
    // 2.
    FTerminalToken = {kTokenEof, kTokenError};
    FTerminalNames = {"eof", "%error"};
    for (const auto& [number, name] : byNumber) {
      FTerminalToken.push_back(number);
      FTerminalNames.push_back(name);
      FTerminalByName[name] = static_cast<int>(FTerminalToken.size()) - 1;
    }
    // The count must be final before any nonterminal is encoded, since its symbol number is the
    // count plus its index.
    FTerminalCount = static_cast<int>(FTerminalToken.size());
    for (const auto& production : FSpec.productions) {
      if (FNonterminalByName.count(production.lhs)) continue;
      // A name is thus a token or a nonterminal, not both, and the lookup order in Productions
      // cannot change a meaning.
      if (FTerminalByName.count(production.lhs))
        Fail(production.line, "'" + production.lhs + "' is a token and cannot be a left-hand side");
      // "start" names the added nonterminal below and "eof" names terminal 0, so either would be
      // ambiguous in messages.
      if (production.lhs == "start" || production.lhs == "eof")
        Fail(production.line, "'" + production.lhs + "' is reserved");
      // Nonterminals are numbered by first appearance as a left-hand side, so index 0 is the
      // default start symbol.
      FNonterminalByName[production.lhs] = static_cast<int>(FNonterminalNames.size());
      FNonterminalNames.push_back(production.lhs);
    }
    // The added start symbol comes last and is left out of FNonterminalByName, so no production
    // can refer to it.
    FNonterminalNames.push_back("start");
    FNonterminalCount = static_cast<int>(FNonterminalNames.size());

    // Precedence levels; names that are not tokens serve %prec only.
    for (std::size_t level = 0; level < FSpec.precedence.size(); ++level)
      for (const auto& name : FSpec.precedence[level].names) {
        // This also catches a name written twice on the same line.
        if (FPrecByName.count(name)) Fail(FSpec.precedence[level].line, "'" + name + "' has two precedences");
        FPrecByName[name] = {static_cast<int>(level), FSpec.precedence[level].assoc};
      }
  }

  int PrecOfTerminal(int terminal) const {
    auto found = FPrecByName.find(FTerminalNames[terminal]);
    // The bound keeps eof and %error without a level even if a precedence line uses the name
    // "eof".
    return terminal >= 2 && found != FPrecByName.end() ? found->second.level : -1;
  }

  // Resolves names to symbols, settles each production's precedence and lays out the item numbers
  // that all later steps use.
  void Productions() {
    if (FSpec.productions.empty()) Fail(FSpec.rulesLine, "no productions");
    int startSymbol = 0;
    if (!FSpec.start.empty()) {
      auto found = FNonterminalByName.find(FSpec.start);
      if (found == FNonterminalByName.end()) Fail(FSpec.startLine, "%start names no nonterminal: '" + FSpec.start + "'");
      startSymbol = found->second;
    }
    // Production 0 is start -> S. Its left-hand side is the last nonterminal, and it takes S from
    // %start or, failing that, from the first production.
    FProductions.push_back({FNonterminalCount - 1, {FTerminalCount + startSymbol}, FSpec.rulesLine, -1});
    for (std::size_t i = 0; i < FSpec.productions.size(); ++i) {
      const auto& spec = FSpec.productions[i];
      // Written productions count from 1 because 0 is taken by the added one. A {3} on the second
      // production is therefore an error.
      int number = static_cast<int>(i) + 1;
      if (spec.statedNumber >= 0 && spec.statedNumber != number)
        Fail(spec.line, "production is number " + std::to_string(number) + ", not " + std::to_string(spec.statedNumber));
      TProduction production{FNonterminalByName[spec.lhs], {}, spec.line, -1};
      for (const auto& name : spec.rhs) {
        if (name == "%error") {
          production.rhs.push_back(1);
          continue;
        }
        auto nonterminal = FNonterminalByName.find(name);
        if (nonterminal != FNonterminalByName.end()) {
          production.rhs.push_back(FTerminalCount + nonterminal->second);
          continue;
        }
        auto terminal = FTerminalByName.find(name);
        if (terminal == FTerminalByName.end()) Fail(spec.line, "unknown symbol '" + name + "'");
        production.rhs.push_back(terminal->second);
        // The last terminal that has a level decides; one without a level leaves the earlier value
        // alone.
        if (PrecOfTerminal(terminal->second) >= 0) production.prec = PrecOfTerminal(terminal->second);
      }
      // An explicit %prec comes after the loop so that it overrides the level taken from the
      // terminals. Its name need not be a token.
      if (!spec.prec.empty()) {
        auto found = FPrecByName.find(spec.prec);
        if (found == FPrecByName.end()) Fail(spec.line, "%prec names '" + spec.prec + "', which has no precedence");
        production.prec = found->second.level;
      }
      FProductions.push_back(std::move(production));
    }
    FByLhs.assign(FNonterminalCount, {});
    for (std::size_t p = 0; p < FProductions.size(); ++p) FByLhs[FProductions[p].lhs].push_back(static_cast<int>(p));
    // An item is a production with a dot, numbered as the production's offset plus the dot
    // position. A right-hand side of n symbols has n + 1 items: lengths 1, 3 and 0 give offsets 0,
    // 2 and 6, and item 4 is production 1 with the dot at 2. Moving the dot over a symbol is thus
    // item + 1.
    int offset = 0;
    for (const auto& production : FProductions) {
      FItemOffset.push_back(offset);
      offset += static_cast<int>(production.rhs.size()) + 1;
    }
    // FItemProd and FItemDot are the way back from an item number. They must be filled in the same
    // order as the offsets.
    for (std::size_t p = 0; p < FProductions.size(); ++p)
      for (std::size_t dot = 0; dot <= FProductions[p].rhs.size(); ++dot) {
        FItemProd.push_back(static_cast<int>(p));
        FItemDot.push_back(static_cast<int>(dot));
      }
  }

  // Repeats over all productions until neither a FIRST set nor a nullable flag changes, because
  // recursive rules depend on one another in any order.
  void FirstSets() {
    const std::size_t width = FTerminalCount;
    FFirst.assign(FNonterminalCount, TBits(width));
    FNullable.assign(FNonterminalCount, false);
    bool changed = true;
    while (changed) {
      changed = false;
      for (const auto& production : FProductions) {
        bool allNullable = true;
        for (int symbol : production.rhs) {
          if (IsTerminal(symbol)) {
            TBits bit(width);
            bit.Set(symbol);
            // The |= form still calls Merge when changed is already true; a short-circuit || would
            // skip the merge.
            changed |= FFirst[production.lhs].Merge(bit);
            allNullable = false;
            break;
          }
          // The walk goes on to the next symbol just while the ones before it can derive the empty
          // text.
          changed |= FFirst[production.lhs].Merge(FFirst[symbol - FTerminalCount]);
          if (!FNullable[symbol - FTerminalCount]) {
            allNullable = false;
            break;
          }
        }
        // An empty right-hand side runs through no symbols and arrives here with allNullable still
        // true, which is where nullability starts.
        if (allNullable && !FNullable[production.lhs]) {
          FNullable[production.lhs] = true;
          changed = true;
        }
      }
    }
  }

  // Gives the symbol after the dot, or -1 for a completed item. Advancing with item + 1 is valid
  // when the result is not -1; otherwise it would land in the next production.
  int NextSymbol(int item) const {
    const auto& production = FProductions[FItemProd[item]];
    int dot = FItemDot[item];
    return dot < static_cast<int>(production.rhs.size()) ? production.rhs[dot] : -1;
  }

  // Gives the kernel followed by the dot-0 items of each nonterminal reachable at a dot. Marking
  // nonterminals rather than items is enough, since their productions come in together.
  std::vector<int> Closure0(const std::vector<int>& kernel) const {
    std::vector<int> items = kernel;
    std::vector<char> added(FNonterminalCount, 0);
    // The loop runs by index because items grows inside it, which could invalidate iterators.
    for (std::size_t i = 0; i < items.size(); ++i) {
      int symbol = NextSymbol(items[i]);
      if (symbol < 0 || IsTerminal(symbol) || added[symbol - FTerminalCount]) continue;
      added[symbol - FTerminalCount] = 1;
      for (int p : FByLhs[symbol - FTerminalCount]) items.push_back(FItemOffset[p]);
    }
    return items;
  }

  // Builds the LR(0) states, each identified by its kernel. New kernels go to the end of FKernels,
  // and the loop continues until it has handled them all. State numbers follow discovery, with
  // symbols taken in ascending order, so equal input gives equal numbers.
  void Lr0() {
    std::map<std::vector<int>, int> ids;
    // State 0 has the single kernel item start -> . S, item 0. Lookaheads depends on this being
    // first.
    FKernels.push_back({FItemOffset[0]});
    ids[FKernels[0]] = 0;
    for (std::size_t s = 0; s < FKernels.size(); ++s) {
      std::vector<int> items = Closure0(FKernels[s]);
      std::map<int, std::vector<int>> bySymbol;
      for (int item : items) {
        int symbol = NextSymbol(item);
        if (symbol >= 0) bySymbol[symbol].push_back(item + 1);
      }
      FGoto.emplace_back();
      for (auto& [symbol, kernel] : bySymbol) {
        // The sorted kernel is the map key, so the same set of items found in a different order
        // leads to the same state.
        std::sort(kernel.begin(), kernel.end());
        kernel.erase(std::unique(kernel.begin(), kernel.end()), kernel.end());
        auto found = ids.find(kernel);
        if (found == ids.end()) {
          found = ids.emplace(kernel, static_cast<int>(FKernels.size())).first;
          FKernels.push_back(kernel);
        }
        FGoto[s][symbol] = found->second;
      }
    }
  }

  // The lookaheads of the closure items of state `s`, per nonterminal B (every closure item
  // B -> . x shares them): terminal bits, and for j < kernel size a marker bit T + j standing
  // for "whatever kernel item j has".
  std::vector<TBits> NonterminalLookaheads(int s) const {
    const std::vector<int>& kernel = FKernels[s];
    // With 4 terminals and 2 kernel items the sets are 6 bits wide: 0 to 3 are terminals, 4 and 5
    // are the markers of kernel items 0 and 1.
    const std::size_t width = FTerminalCount + kernel.size();
    std::vector<TBits> la(FNonterminalCount, TBits(width));
    std::vector<char> queued(FNonterminalCount, 0);
    std::vector<int> work;
    // Puts a nonterminal on the work list when it is first reached or when its set grew. queued is
    // not cleared, so here it means "reached at some time" and later tells which nonterminals are
    // in the closure.
    auto feed = [&](int nonterminal, const TBits& bits) {
      if (la[nonterminal].Merge(bits) || !queued[nonterminal]) {
        if (!queued[nonterminal]) queued[nonterminal] = 1;
        work.push_back(nonterminal);
      }
    };
    for (std::size_t j = 0; j < kernel.size(); ++j) {
      int item = kernel[j];
      int symbol = NextSymbol(item);
      if (symbol < 0 || IsTerminal(symbol)) continue;
      const auto& production = FProductions[FItemProd[item]];
      TBits bits(width);
      // For A -> a . B C, B is followed by FIRST(C); if C can vanish, B is also followed by
      // whatever follows A in this kernel item, which the marker records.
      if (RestFirst(production.rhs, FItemDot[item] + 1, bits)) bits.Set(FTerminalCount + j);
      feed(symbol - FTerminalCount, bits);
    }
    while (!work.empty()) {
      int nonterminal = work.back();
      work.pop_back();
      for (int p : FByLhs[nonterminal]) {
        const auto& rhs = FProductions[p].rhs;
        if (rhs.empty() || IsTerminal(rhs[0])) continue;
        TBits bits(width);
        // For B -> . C x the lookahead of C comes from x. When nothing is left after C, or the
        // rest can vanish, C inherits the whole set of B, markers included. That is why B is
        // looked at again each time its set grows.
        if (RestFirst(rhs, 1, bits)) bits.Merge(la[nonterminal]);
        feed(rhs[0] - FTerminalCount, bits);
      }
    }
    // A set of no width tests as Empty, the sign by which Lookaheads and Reductions skip a
    // nonterminal. Calling Test on it would read outside its words.
    for (int n = 0; n < FNonterminalCount; ++n)
      if (!queued[n]) la[n] = TBits();  // not in the closure
    return la;
  }

  // FIRST of rhs[from..] into `bits`; true when that rest can derive the empty text.
  bool RestFirst(const std::vector<int>& rhs, std::size_t from, TBits& bits) const {
    // Stops at the first symbol that cannot vanish. For a rest of B x with B nullable, FIRST(B)
    // and x are added and the result is false. With from at the end nothing is added and the
    // result is true.
    for (std::size_t k = from; k < rhs.size(); ++k) {
      int symbol = rhs[k];
      if (IsTerminal(symbol)) {
        bits.Set(symbol);
        return false;
      }
      bits.MergeFirst(FFirst[symbol - FTerminalCount], FTerminalCount);
      if (!FNullable[symbol - FTerminalCount]) return false;
    }
    return true;
  }

  // Gives every kernel item of every state a slot with a lookahead set, seeds the sets with the
  // terminals generated inside each state, and records as edges where one slot's set flows into
  // another. Running the edges to a fixpoint then yields the LALR(1) lookaheads.
  void Lookaheads() {
    // Kernel item slots: (state, index in kernel).
    std::vector<std::map<int, int>> slotOf(FKernels.size());
    std::vector<TBits> la;
    for (std::size_t s = 0; s < FKernels.size(); ++s)
      for (int item : FKernels[s]) {
        slotOf[s][item] = static_cast<int>(la.size());
        la.emplace_back(FTerminalCount);
      }
    // Slot 0 is the one kernel item of state 0.
    la[0].Set(0);  // start -> . S  on end of input
    std::vector<std::vector<int>> propagate(la.size());
    FClosureLa.resize(FKernels.size());
    for (std::size_t s = 0; s < FKernels.size(); ++s) {
      const std::vector<int>& kernel = FKernels[s];
      std::vector<TBits> byNonterminal = NonterminalLookaheads(static_cast<int>(s));
      // Kernel items pass their own lookaheads to their successors.
      for (std::size_t j = 0; j < kernel.size(); ++j) {
        int symbol = NextSymbol(kernel[j]);
        if (symbol < 0) continue;
        int target = FGoto[s].at(symbol);
        // The advanced item is sure to be in the target's kernel, because Lr0 built that kernel
        // from it.
        propagate[slotOf[s][kernel[j]]].push_back(slotOf[target].at(kernel[j] + 1));
      }
      // Closure items generate their terminals and pass on the kernel items' lookaheads.
      for (int n = 0; n < FNonterminalCount; ++n) {
        if (byNonterminal[n].Empty()) continue;
        for (int p : FByLhs[n]) {
          const auto& rhs = FProductions[p].rhs;
          // An empty production has no successor item to feed; Reductions deals with it from
          // FClosureLa.
          if (rhs.empty()) continue;
          int target = FGoto[s].at(rhs[0]);
          int to = slotOf[target].at(FItemOffset[p] + 1);
          // Terminal bits are copied at once. Marker bits stand for sets not yet known, so the
          // loop below turns each into an edge from its kernel item.
          la[to].MergeFirst(byNonterminal[n], FTerminalCount);
          for (std::size_t j = 0; j < kernel.size(); ++j)
            if (byNonterminal[n].Test(FTerminalCount + j)) propagate[slotOf[s][kernel[j]]].push_back(to);
        }
      }
      // The sets are kept with their markers, which Reductions needs for empty productions. The
      // move must come after the loops that read them.
      FClosureLa[s] = std::move(byNonterminal);
    }
    for (auto& targets : propagate) {
      std::sort(targets.begin(), targets.end());
      targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    }
    // Propagate to a fixpoint with a work list.
    std::vector<int> work;
    // Every slot starts on the list since any may already hold terminals to pass on. The flag
    // keeps a slot from being listed twice at once, and clearing it on removal lets a slot be
    // listed again when its set grows later.
    std::vector<char> queued(la.size(), 1);
    for (std::size_t i = 0; i < la.size(); ++i) work.push_back(static_cast<int>(i));
    while (!work.empty()) {
      int from = work.back();
      work.pop_back();
      queued[from] = 0;
      for (int to : propagate[from])
        if (la[to].Merge(la[from]) && !queued[to]) {
          queued[to] = 1;
          work.push_back(to);
        }
    }
    // The sets are stored in the order of FKernels[s], so index j means the same item in both.
    FKernelLa.resize(FKernels.size());
    for (std::size_t s = 0; s < FKernels.size(); ++s)
      for (int item : FKernels[s]) FKernelLa[s].push_back(la[slotOf[s][item]]);
  }

  // The reductions of state `s`: completed kernel items with their own lookaheads, and empty
  // productions with their nonterminal's.
  std::vector<std::pair<int, TBits>> Reductions(int s) const {
    // Pairs each finished item with its lookaheads. Lookaheads must have run to its end, because
    // the markers are replaced here by the final sets.
    std::vector<std::pair<int, TBits>> out;
    const std::vector<int>& kernel = FKernels[s];
    for (std::size_t j = 0; j < kernel.size(); ++j)
      if (NextSymbol(kernel[j]) < 0) out.push_back({kernel[j], FKernelLa[s][j]});
    const std::vector<TBits>& byNonterminal = FClosureLa[s];
    for (int n = 0; n < FNonterminalCount; ++n) {
      if (byNonterminal[n].Empty()) continue;
      for (int p : FByLhs[n]) {
        if (!FProductions[p].rhs.empty()) continue;
        // Example: with marker 1 set, the terminals of kernel item 1 are added to those generated
        // in the closure. The result has terminal bits alone.
        TBits bits(FTerminalCount);
        bits.MergeFirst(byNonterminal[n], FTerminalCount);
        for (std::size_t j = 0; j < kernel.size(); ++j)
          if (byNonterminal[n].Test(FTerminalCount + j)) bits.Merge(FKernelLa[s][j]);
        // For an empty production the item with the dot at 0 is already the completed one.
        out.push_back({FItemOffset[p], bits});
      }
    }
    return out;
  }

  std::string ItemText(int item) const {
    const auto& production = FProductions[FItemProd[item]];
    std::string text = SymbolName(FTerminalCount + production.lhs) + " ->";
    // The loop runs one step past the last symbol so that a dot at the end is printed too, as in e
    // -> e "+" e .
    for (std::size_t k = 0; k <= production.rhs.size(); ++k) {
      if (static_cast<int>(k) == FItemDot[item]) text += " .";
      if (k < production.rhs.size()) text += " " + SymbolName(production.rhs[k]);
    }
    return text;
  }

  std::string Where(int line) const { return FSpec.file + ":" + std::to_string(line); }

  // Fills the action and goto tables, settles shift/reduce conflicts by precedence and collects
  // the rest for one error message. An action is 0 for none, target + 1 for a shift and
  // -(production + 1) for a reduction, so state 0 and production 0 differ from an empty cell.
  // Reducing start -> S is thus -1. A missing goto is -1, as 0 is a real state.
  TYaccTables Tables() {
    TYaccTables tables;
    tables.grammar = FSpec.name;
    const int stateCount = static_cast<int>(FKernels.size());
    tables.stateCount = static_cast<std::uint32_t>(stateCount);
    tables.action.assign(static_cast<std::size_t>(stateCount) * FTerminalCount, 0);
    tables.gotoNext.assign(static_cast<std::size_t>(stateCount) * FNonterminalCount, -1);
    std::vector<std::string> conflicts;
    int conflictLine = 0;
    int unresolvedShiftReduce = 0;
    bool reduceReduce = false;

    for (int s = 0; s < stateCount; ++s) {
      // An ordered map lists the conflicts of a state by terminal, which keeps the message stable.
      std::map<int, std::vector<int>> reducesOn;  // terminal -> items
      for (const auto& [item, lookahead] : Reductions(s)) {
        for (int t = 0; t < FTerminalCount; ++t)
          if (lookahead.Test(t)) reducesOn[t].push_back(item);
      }
      // Shifts must be entered before the reductions, because the next loop recognises a conflict
      // by a positive cell.
      for (const auto& [symbol, target] : FGoto[s]) {
        if (IsTerminal(symbol)) tables.action[s * FTerminalCount + symbol] = target + 1;
        else tables.gotoNext[s * FNonterminalCount + (symbol - FTerminalCount)] = target;
      }
      for (auto& [t, items] : reducesOn) {
        std::int32_t& cell = tables.action[s * FTerminalCount + t];
        bool shift = cell > 0;
        // Two reductions on one lookahead are an error in any case; neither precedence nor %expect
        // settles them.
        if (items.size() > 1) {
          reduceReduce = true;
          std::ostringstream text;
          text << Where(FProductions[FItemProd[items[0]]].line) << ": reduce/reduce conflict in state " << s
               << " on lookahead " << SymbolName(t) << ":";
          for (int item : items)
            text << "\n  reduce " << ItemText(item) << "   (" << Where(FProductions[FItemProd[item]].line) << ")";
          if (conflicts.empty()) conflictLine = FProductions[FItemProd[items[0]]].line;
          conflicts.push_back(text.str());
          continue;
        }
        int item = items[0];
        int production = FItemProd[item];
        if (!shift) {
          cell = -(production + 1);
          continue;
        }
        int productionPrec = FProductions[production].prec;
        int tokenPrec = PrecOfTerminal(t);
        // Both sides need a level, or the conflict stays open. With "+" at level 0 and "*" at 1, e
        // "*" e before "+" reduces (1 > 0), while e "+" e before "*" keeps the shift already in
        // the cell.
        if (productionPrec >= 0 && tokenPrec >= 0) {
          if (productionPrec > tokenPrec) {
            cell = -(production + 1);
          } else if (productionPrec == tokenPrec) {
            // Equal levels mean the same precedence line, so one associativity covers both sides.
            // Left reduces and groups a+b+c as (a+b)+c, Right keeps the shift, and Nonassoc
            // empties the cell so that a<b<c becomes a syntax error.
            TAssoc assoc = FSpec.precedence[tokenPrec].assoc;
            if (assoc == TAssoc::Left) cell = -(production + 1);
            else if (assoc == TAssoc::Nonassoc) cell = 0;
          }
          continue;
        }
        // An open conflict keeps its shift and is counted, so a grammar with a matching %expect is
        // built that way.
        ++unresolvedShiftReduce;
        std::ostringstream text;
        text << Where(FProductions[production].line) << ": shift/reduce conflict in state " << s << " on lookahead "
             << SymbolName(t) << ":";
        // The closure is computed again because only kernels are stored, and the items that shift
        // t may lie outside the kernel.
        for (int other : Closure0(FKernels[s]))
          if (NextSymbol(other) == t)
            text << "\n  shift  " << ItemText(other) << "   (" << Where(FProductions[FItemProd[other]].line) << ")";
        text << "\n  reduce " << ItemText(item) << "   (" << Where(FProductions[production].line) << ")";
        if (conflicts.empty()) conflictLine = FProductions[production].line;
        conflicts.push_back(text.str());
      }
    }
    // The count must match exactly: fewer conflicts than %expect states also fail, which brings an
    // outdated number to light.
    if (reduceReduce || unresolvedShiftReduce != FSpec.expect) {
      std::ostringstream message;
      if (!reduceReduce)
        message << unresolvedShiftReduce << " shift/reduce conflicts where %expect allows " << FSpec.expect;
      else
        message << "the grammar is not LALR(1)";
      for (const auto& conflict : conflicts) message << "\n" << conflict;
      // With %expect 2 and no conflict found there is no conflict line, so the %rules line is
      // named.
      Fail(conflictLine > 0 ? conflictLine : FSpec.rulesLine, message.str());
    }

    tables.terminalToken = FTerminalToken;
    tables.terminalNames = FTerminalNames;
    tables.nonterminalNames = FNonterminalNames;
    int maxToken = -1;
    for (int token : FTerminalToken) maxToken = std::max(maxToken, token);
    // The map is indexed by token number, with -1 where a number has no terminal. Tokens 3 and 5
    // as terminals 2 and 3 give entry 3 the value 2, entry 5 the value 3 and entry 4 the value -1.
    tables.tokenToTerminal.assign(maxToken + 1, -1);
    // Starting at 2 leaves eof and %error out of the map.
    for (int t = 2; t < FTerminalCount; ++t) tables.tokenToTerminal[FTerminalToken[t]] = t;
    for (const auto& production : FProductions)
      tables.productions.push_back({production.lhs, static_cast<std::int32_t>(production.rhs.size()), production.line});
    return tables;
  }

  const TGrammarSpec& FSpec;
  int FTerminalCount = 0;
  int FNonterminalCount = 0;
  std::vector<std::int32_t> FTerminalToken;
  std::vector<std::string> FTerminalNames;
  std::vector<std::string> FNonterminalNames;
  std::map<std::string, int> FTerminalByName;
  std::map<std::string, int> FNonterminalByName;
  // May hold names that are no tokens, for use by %prec.
  std::map<std::string, TPrecInfo> FPrecByName;
  std::vector<TProduction> FProductions;
  std::vector<std::vector<int>> FByLhs;
  // Production to its first item; FItemProd and FItemDot lead from an item back to its production
  // and dot.
  std::vector<int> FItemOffset;
  std::vector<int> FItemProd;
  std::vector<int> FItemDot;
  std::vector<TBits> FFirst;
  std::vector<bool> FNullable;
  // Per state, the sorted items that identify it; the closure is derived when needed.
  std::vector<std::vector<int>> FKernels;
  // Per state, symbol to next state, for terminals and nonterminals alike.
  std::vector<std::map<int, int>> FGoto;
  std::vector<std::vector<TBits>> FKernelLa;                 // per state, per kernel item
  // Bits from FTerminalCount on are markers for the kernel items of the same state. An empty set
  // is skipped as not in the closure.
  std::vector<std::vector<TBits>> FClosureLa;                // per state, per nonterminal
};

}  // namespace

// The builder lives for this one call, so the reference to spec it holds need not last longer.
// Grammar faults and unexpected conflicts are thrown as TGrammarError.
TYaccTables BuildYaccTables(const TGrammarSpec& spec) { return TLalr(spec).Build(); }

// Gives a view that points into this object and owns nothing. Changing or destroying the tables
// leaves it dangling, and another call rebuilds the name arrays that earlier views point to.
TYaccTableView TYaccTables::View() {
  // Clearing first keeps a second call from appending the names again, which would put the arrays
  // out of step with the counts.
  FTerminalNames.clear();
  for (const auto& name : terminalNames) FTerminalNames.push_back(name.c_str());
  FNonterminalNames.clear();
  for (const auto& name : nonterminalNames) FNonterminalNames.push_back(name.c_str());
  TYaccTableView view{};
  view.grammar = grammar.c_str();
  view.terminalCount = static_cast<std::uint32_t>(terminalToken.size());
  view.nonterminalCount = static_cast<std::uint32_t>(nonterminalNames.size());
  view.stateCount = stateCount;
  view.productionCount = static_cast<std::uint32_t>(productions.size());
  view.terminalToken = terminalToken.data();
  view.terminalNames = FTerminalNames.data();
  view.nonterminalNames = FNonterminalNames.data();
  view.tokenToTerminal = tokenToTerminal.data();
  // This is the length of the map, the highest token number plus one, and not the number of
  // tokens; a reader must test a token number against it before indexing.
  view.tokenMapSize = static_cast<std::uint32_t>(tokenToTerminal.size());
  view.action = action.data();
  view.gotoNext = gotoNext.data();
  view.productions = productions.data();
  return view;
}

}  // namespace halyard::grammar
