// LALR(1) tables by the kernel-item propagation method: each kernel item's LR(1) closure with a
// marker lookahead shows which lookaheads it generates and which it passes on.
#include "parsers/builder/LalrBuilder.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "parsers/builder/LexBuilder.h"

namespace halyard::grammar {

namespace {

class TBits {
 public:
  explicit TBits(std::size_t size = 0) : FWords((size + 63) / 64, 0) {}
  void Set(std::size_t i) { FWords[i / 64] |= std::uint64_t{1} << (i % 64); }
  bool Test(std::size_t i) const { return (FWords[i / 64] >> (i % 64)) & 1; }
  void Reset(std::size_t i) { FWords[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }
  // Adds `other`; true when something was new.
  bool Merge(const TBits& other) {
    bool changed = false;
    for (std::size_t w = 0; w < FWords.size(); ++w) {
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
    std::sort(byNumber.begin(), byNumber.end());
    FTerminalToken = {kTokenEof, kTokenError};
    FTerminalNames = {"eof", "%error"};
    for (const auto& [number, name] : byNumber) {
      FTerminalToken.push_back(number);
      FTerminalNames.push_back(name);
      FTerminalByName[name] = static_cast<int>(FTerminalToken.size()) - 1;
    }
    FTerminalCount = static_cast<int>(FTerminalToken.size());
    for (const auto& production : FSpec.productions) {
      if (FNonterminalByName.count(production.lhs)) continue;
      if (FTerminalByName.count(production.lhs))
        Fail(production.line, "'" + production.lhs + "' is a token and cannot be a left-hand side");
      if (production.lhs == "start" || production.lhs == "eof")
        Fail(production.line, "'" + production.lhs + "' is reserved");
      FNonterminalByName[production.lhs] = static_cast<int>(FNonterminalNames.size());
      FNonterminalNames.push_back(production.lhs);
    }
    FNonterminalNames.push_back("start");
    FNonterminalCount = static_cast<int>(FNonterminalNames.size());

    // Precedence levels; names that are not tokens serve %prec only.
    for (std::size_t level = 0; level < FSpec.precedence.size(); ++level)
      for (const auto& name : FSpec.precedence[level].names) {
        if (FPrecByName.count(name)) Fail(FSpec.precedence[level].line, "'" + name + "' has two precedences");
        FPrecByName[name] = {static_cast<int>(level), FSpec.precedence[level].assoc};
      }
  }

  int PrecOfTerminal(int terminal) const {
    auto found = FPrecByName.find(FTerminalNames[terminal]);
    return terminal >= 2 && found != FPrecByName.end() ? found->second.level : -1;
  }

  void Productions() {
    if (FSpec.productions.empty()) Fail(FSpec.rulesLine, "no productions");
    int startSymbol = 0;
    if (!FSpec.start.empty()) {
      auto found = FNonterminalByName.find(FSpec.start);
      if (found == FNonterminalByName.end()) Fail(FSpec.startLine, "%start names no nonterminal: '" + FSpec.start + "'");
      startSymbol = found->second;
    }
    FProductions.push_back({FNonterminalCount - 1, {FTerminalCount + startSymbol}, FSpec.rulesLine, -1});
    for (std::size_t i = 0; i < FSpec.productions.size(); ++i) {
      const auto& spec = FSpec.productions[i];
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
        if (PrecOfTerminal(terminal->second) >= 0) production.prec = PrecOfTerminal(terminal->second);
      }
      if (!spec.prec.empty()) {
        auto found = FPrecByName.find(spec.prec);
        if (found == FPrecByName.end()) Fail(spec.line, "%prec names '" + spec.prec + "', which has no precedence");
        production.prec = found->second.level;
      }
      FProductions.push_back(std::move(production));
    }
    FByLhs.assign(FNonterminalCount, {});
    for (std::size_t p = 0; p < FProductions.size(); ++p) FByLhs[FProductions[p].lhs].push_back(static_cast<int>(p));
    int offset = 0;
    for (const auto& production : FProductions) {
      FItemOffset.push_back(offset);
      offset += static_cast<int>(production.rhs.size()) + 1;
    }
    for (std::size_t p = 0; p < FProductions.size(); ++p)
      for (std::size_t dot = 0; dot <= FProductions[p].rhs.size(); ++dot) {
        FItemProd.push_back(static_cast<int>(p));
        FItemDot.push_back(static_cast<int>(dot));
      }
  }

  void FirstSets() {
    const std::size_t width = FTerminalCount + 1;  // the last bit is the propagation marker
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
            changed |= FFirst[production.lhs].Merge(bit);
            allNullable = false;
            break;
          }
          changed |= FFirst[production.lhs].Merge(FFirst[symbol - FTerminalCount]);
          if (!FNullable[symbol - FTerminalCount]) {
            allNullable = false;
            break;
          }
        }
        if (allNullable && !FNullable[production.lhs]) {
          FNullable[production.lhs] = true;
          changed = true;
        }
      }
    }
  }

  int NextSymbol(int item) const {
    const auto& production = FProductions[FItemProd[item]];
    int dot = FItemDot[item];
    return dot < static_cast<int>(production.rhs.size()) ? production.rhs[dot] : -1;
  }

  std::vector<int> Closure0(const std::vector<int>& kernel) const {
    std::vector<int> items = kernel;
    std::vector<char> added(FNonterminalCount, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      int symbol = NextSymbol(items[i]);
      if (symbol < 0 || IsTerminal(symbol) || added[symbol - FTerminalCount]) continue;
      added[symbol - FTerminalCount] = 1;
      for (int p : FByLhs[symbol - FTerminalCount]) items.push_back(FItemOffset[p]);
    }
    return items;
  }

  void Lr0() {
    std::map<std::vector<int>, int> ids;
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

  // LR(1) closure: item -> lookaheads.
  std::map<int, TBits> Closure1(const std::vector<std::pair<int, TBits>>& seed) const {
    const std::size_t width = FTerminalCount + 1;
    std::map<int, TBits> result;
    std::vector<int> work;
    for (const auto& [item, la] : seed) {
      auto [it, inserted] = result.emplace(item, TBits(width));
      it->second.Merge(la);
      work.push_back(item);
    }
    while (!work.empty()) {
      int item = work.back();
      work.pop_back();
      int symbol = NextSymbol(item);
      if (symbol < 0 || IsTerminal(symbol)) continue;
      const auto& production = FProductions[FItemProd[item]];
      TBits la(width);
      bool restNullable = true;
      for (std::size_t k = FItemDot[item] + 1; k < production.rhs.size(); ++k) {
        int next = production.rhs[k];
        if (IsTerminal(next)) {
          la.Set(next);
          restNullable = false;
          break;
        }
        la.Merge(FFirst[next - FTerminalCount]);
        if (!FNullable[next - FTerminalCount]) {
          restNullable = false;
          break;
        }
      }
      if (restNullable) la.Merge(result.at(item));
      for (int p : FByLhs[symbol - FTerminalCount]) {
        int target = FItemOffset[p];
        auto [it, inserted] = result.emplace(target, TBits(width));
        if (it->second.Merge(la) || inserted) work.push_back(target);
      }
    }
    return result;
  }

  void Lookaheads() {
    const std::size_t width = FTerminalCount + 1;
    const std::size_t marker = FTerminalCount;
    // Kernel item slots: (state, index in kernel).
    std::vector<std::map<int, int>> slotOf(FKernels.size());
    std::vector<TBits> la;
    for (std::size_t s = 0; s < FKernels.size(); ++s)
      for (int item : FKernels[s]) {
        slotOf[s][item] = static_cast<int>(la.size());
        la.emplace_back(width);
      }
    la[0].Set(0);  // start -> . S  on end of input
    std::vector<std::vector<int>> propagate(la.size());
    for (std::size_t s = 0; s < FKernels.size(); ++s) {
      for (int kernelItem : FKernels[s]) {
        TBits markerOnly(width);
        markerOnly.Set(marker);
        std::map<int, TBits> closure = Closure1({{kernelItem, markerOnly}});
        int from = slotOf[s][kernelItem];
        for (auto& [item, lookahead] : closure) {
          int symbol = NextSymbol(item);
          if (symbol < 0) continue;
          int target = FGoto[s].at(symbol);
          int to = slotOf[target].at(item + 1);
          if (lookahead.Test(marker)) {
            propagate[from].push_back(to);
            lookahead.Reset(marker);
          }
          la[to].Merge(lookahead);
        }
      }
    }
    bool changed = true;
    while (changed) {
      changed = false;
      for (std::size_t from = 0; from < la.size(); ++from)
        for (int to : propagate[from]) changed |= la[to].Merge(la[from]);
    }
    FKernelLa.resize(FKernels.size());
    for (std::size_t s = 0; s < FKernels.size(); ++s)
      for (int item : FKernels[s]) FKernelLa[s].push_back({item, la[slotOf[s][item]]});
  }

  std::string ItemText(int item) const {
    const auto& production = FProductions[FItemProd[item]];
    std::string text = SymbolName(FTerminalCount + production.lhs) + " ->";
    for (std::size_t k = 0; k <= production.rhs.size(); ++k) {
      if (static_cast<int>(k) == FItemDot[item]) text += " .";
      if (k < production.rhs.size()) text += " " + SymbolName(production.rhs[k]);
    }
    return text;
  }

  std::string Where(int line) const { return FSpec.file + ":" + std::to_string(line); }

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
      std::map<int, TBits> closure = Closure1(FKernelLa[s]);
      std::map<int, std::vector<int>> reducesOn;  // terminal -> items
      for (const auto& [item, lookahead] : closure) {
        if (NextSymbol(item) >= 0) continue;
        for (int t = 0; t < FTerminalCount; ++t)
          if (lookahead.Test(t)) reducesOn[t].push_back(item);
      }
      for (const auto& [symbol, target] : FGoto[s]) {
        if (IsTerminal(symbol)) tables.action[s * FTerminalCount + symbol] = target + 1;
        else tables.gotoNext[s * FNonterminalCount + (symbol - FTerminalCount)] = target;
      }
      for (auto& [t, items] : reducesOn) {
        std::int32_t& cell = tables.action[s * FTerminalCount + t];
        bool shift = cell > 0;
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
        if (productionPrec >= 0 && tokenPrec >= 0) {
          if (productionPrec > tokenPrec) {
            cell = -(production + 1);
          } else if (productionPrec == tokenPrec) {
            TAssoc assoc = FSpec.precedence[tokenPrec].assoc;
            if (assoc == TAssoc::Left) cell = -(production + 1);
            else if (assoc == TAssoc::Nonassoc) cell = 0;
          }
          continue;
        }
        ++unresolvedShiftReduce;
        std::ostringstream text;
        text << Where(FProductions[production].line) << ": shift/reduce conflict in state " << s << " on lookahead "
             << SymbolName(t) << ":";
        for (const auto& [other, unused] : closure)
          if (NextSymbol(other) == t)
            text << "\n  shift  " << ItemText(other) << "   (" << Where(FProductions[FItemProd[other]].line) << ")";
        text << "\n  reduce " << ItemText(item) << "   (" << Where(FProductions[production].line) << ")";
        if (conflicts.empty()) conflictLine = FProductions[production].line;
        conflicts.push_back(text.str());
      }
    }
    if (reduceReduce || unresolvedShiftReduce != FSpec.expect) {
      std::ostringstream message;
      if (!reduceReduce)
        message << unresolvedShiftReduce << " shift/reduce conflicts where %expect allows " << FSpec.expect;
      else
        message << "the grammar is not LALR(1)";
      for (const auto& conflict : conflicts) message << "\n" << conflict;
      Fail(conflictLine > 0 ? conflictLine : FSpec.rulesLine, message.str());
    }

    tables.terminalToken = FTerminalToken;
    tables.terminalNames = FTerminalNames;
    tables.nonterminalNames = FNonterminalNames;
    int maxToken = -1;
    for (int token : FTerminalToken) maxToken = std::max(maxToken, token);
    tables.tokenToTerminal.assign(maxToken + 1, -1);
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
  std::map<std::string, TPrecInfo> FPrecByName;
  std::vector<TProduction> FProductions;
  std::vector<std::vector<int>> FByLhs;
  std::vector<int> FItemOffset;
  std::vector<int> FItemProd;
  std::vector<int> FItemDot;
  std::vector<TBits> FFirst;
  std::vector<bool> FNullable;
  std::vector<std::vector<int>> FKernels;
  std::vector<std::map<int, int>> FGoto;
  std::vector<std::vector<std::pair<int, TBits>>> FKernelLa;
};

}  // namespace

TYaccTables BuildYaccTables(const TGrammarSpec& spec) { return TLalr(spec).Build(); }

TYaccTableView TYaccTables::View() {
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
  view.tokenMapSize = static_cast<std::uint32_t>(tokenToTerminal.size());
  view.action = action.data();
  view.gotoNext = gotoNext.data();
  view.productions = productions.data();
  return view;
}

}  // namespace halyard::grammar
