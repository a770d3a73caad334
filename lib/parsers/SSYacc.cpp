#include "parsers/SSYacc.h"

#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"

namespace halyard {

SSYacc::SSYacc(SSYaccTable& table) : SSYacc(nullptr, table) {}
SSYacc::SSYacc(SSLex* lex, SSYaccTable& table) : FTable(table), FLex(lex) {}

SSYacc::~SSYacc() {
  ReleaseStack();
  ReleasePool();
}

void SSYacc::ReleasePool() {
  while (FPoolSize > 0) FPool[--FPoolSize]->_Release();
}

void SSYacc::Reset() {
  ReleaseStack();
  FTreeRoot = nullptr;
  FLookahead = nullptr;
  FLookTerminal = -1;
  FHaveLookahead = false;
  FErrorInd = false;
  FAbort = false;
  FAccepted = false;
  FProduction = -1;
  FProductionSize = 0;
}

void SSYacc::ReleaseStack() {
  while (FTop > 0) Pop();
  FStackElements = false;
}

TRef<SSYaccStackElement> SSYacc::StackElement() { return MakeRef<SSYaccStackElement>(); }

TRef<SSYaccStackElement> SSYacc::Reduce(int, int) { return RecycledElement(); }

bool SSYacc::ReduceText(int, int) { return true; }

// The element stays owned by `element` until the entry holds it: a stack that cannot grow (its
// bound, or no memory) drops it.
inline void SSYacc::PushEntry(TRef<SSYaccStackElement>&& element, int state) {
  if (FTop >= FStackRoom) [[unlikely]]
    GrowStack();
  FStack[FTop++] = TEntry{element.release(), state, FTable.Row(state)};
}

int SSYacc::EntryState(std::size_t position) const {
  return FTokenTextMode ? FTable.StateOfRow(FStack[position].row) : FStack[position].state;
}

// Room for one more entry, or the overflow failure.
void SSYacc::GrowStack() {
  if (static_cast<int>(FTop) >= FMaxStackDepth) throw SSException(TSSErrorKind::ssStackOverflow, {FMaxStackDepth});
  if (FTop >= FStack.size()) FStack.resize(FStack.empty() ? 64 : FStack.size() * 2);
  if (FTokenTextMode) {
    FTexts.resize(FStack.size());
    if (!FTextViews) FTextCopies.resize(FStack.size());
  }
  UpdateStackRoom();
}

void SSYacc::Push(TRef<SSYaccStackElement> element) {
  const int state = element ? element->State() : 0;
  PushEntry(std::move(element), state);
}

inline __attribute__((always_inline)) void SSYacc::Pop() {
  SSYaccStackElement* top = FStack[--FTop].element;
  if (!top) return;
  if (top->Use() == 1 && FPoolSize < kPoolLimit && top->CanRecycle()) [[likely]] {
    top->ClearForReuse();
    FPool[FPoolSize++] = top;
  } else {
    top->_Release();
  }
}

// The parse loop's pop: the stack top and the pool's count stay in registers while elements are
// recycled without calls, and are written back around any call into an element.
inline __attribute__((always_inline)) void SSYacc::PopEntries(int count) {
  TEntry* const entries = FStack.data();
  std::size_t top = FTop;
  const std::size_t bottom = top - static_cast<std::size_t>(count);
  std::size_t pool = FPoolSize;
  while (top > bottom) {
    SSYaccStackElement* element = entries[--top].element;
    if (!element) continue;
    if (element->Use() == 1 && pool < kPoolLimit && element->CanRecycle()) [[likely]] {
      if (!element->ClearPlain()) {
        FTop = top;
        FPoolSize = pool;
        element->ClearForReuse();
        pool = FPoolSize;
      }
      FPool[pool++] = element;
    } else {
      FTop = top;
      FPoolSize = pool;
      element->_Release();
      pool = FPoolSize;
    }
  }
  FTop = bottom;
  FPoolSize = pool;
}

inline void SSYacc::Accept() {
  FAccepted = true;
  FTreeRoot = TRef<SSYaccStackElement>(FStack[FTop - 1].element);
}

inline int SSYacc::NextLookahead() {
  const SSLexLexeme* lexeme = FLex->Next();
  if (lexeme) {
    FLookahead = lexeme;
  } else {
    FEofLexeme.SetView(grammar::kTokenEof, FLex->Line(), FLex->Offset(), {});
    FLookahead = &FEofLexeme;
  }
  const grammar::TYaccTableView& view = FTable.View();
  const auto token = static_cast<std::uint32_t>(FLookahead->Token());  // negative ones past the map
  int terminal = -1;  // a token the parser table does not know: always a syntax error
  if (token < view.tokenMapSize) terminal = view.tokenToTerminal[token];
  else if (token == static_cast<std::uint32_t>(grammar::kTokenEof)) terminal = 0;
  FLookTerminal = terminal;
  FHaveLookahead = true;
  return terminal;
}

inline __attribute__((always_inline)) int SSYacc::DoReduce(int production) {
  const grammar::TYaccTableView& view = FTable.View();
  const grammar::TYaccProductionView& rule = view.productions[production];
  FProduction = production;
  FProductionSize = rule.size;
  FLeftside = grammar::kFirstNonterminal + rule.lhs;
  TRef<SSYaccStackElement> result = Reduce(production, rule.size);
  FProduction = -1;
  FProductionSize = 0;
  if (!result) {
    FErrorInd = true;
    FAbort = true;
    return -1;
  }
  PopEntries(rule.size);
  const int state = view.gotoNext[FStack[FTop - 1].state * view.nonterminalCount + rule.lhs];
  result->SetState(state);
  result->SetSymbol(grammar::kFirstNonterminal + rule.lhs);
  PushEntry(std::move(result), state);
  return state;
}

bool SSYacc::Parse() {
  if (!FLex) throw SSException(TSSErrorKind::ssLexMissing);
  if (FAccepted) return FErrorInd;
  try {
    if (FTokenTextMode) {
      FTextViews = FLex->Consumer() && FLex->Consumer()->Stable();
      FTexts.resize(FStack.size());
      if (!FTextViews) FTextCopies.resize(FStack.size());
    }
    if (FTop == 0) {
      if (FTokenTextMode) {
        PushEntry(TRef<SSYaccStackElement>(), 0);
        if (FTextViews) FTexts[0] = {};
        else FTextCopies[0].clear();
      } else {
        TRef<SSYaccStackElement> initial = RecycledElement();
        initial->SetState(0);
        PushEntry(std::move(initial), 0);
      }
    }
    int terminal = FHaveLookahead ? FLookTerminal : NextLookahead();
    if (FTokenTextMode) {
      RunTokenText(FStack[FTop - 1].row, terminal);
    } else {
      FStackElements = true;
      RunElements(terminal);
    }
  } catch (...) {
    FProduction = -1;
    FProductionSize = 0;
    ReleaseStack();
    ReleasePool();
    throw;
  }
  if (FAbort) FErrorInd = true;
  return FErrorInd;
}

// The loop of Parse with stack elements: a shift pushes an element holding the lookahead, a
// reduction hands the right-hand side's elements to Reduce and pushes what it returns.
void SSYacc::RunElements(int terminal) {
  const grammar::TYaccTableView& view = FTable.View();
  const std::uint32_t terminalCount = view.terminalCount;
  const std::int32_t* const actions = view.action;
  const bool views = FLexemeViews && FLex->Consumer() && FLex->Consumer()->Stable();
  // The top entry's state and the lookahead's terminal are carried in locals; Error() is the
  // only step that changes them otherwise.
  int state = FStack[FTop - 1].state;
  while (!FAccepted && !FAbort) {
    const std::int32_t action = terminal >= 0 ? actions[state * terminalCount + terminal] : 0;
    if (action > 0) {
      TRef<SSYaccStackElement> element = RecycledElement();
      const SSLexLexeme& lookahead = *FLookahead;
      if (views) element->SetLexemeView(lookahead);
      else element->SetLexeme(lookahead);
      state = action - 1;
      element->SetState(state);
      element->SetSymbol(lookahead.Token());
      PushEntry(std::move(element), state);
      terminal = NextLookahead();
    } else if (action < 0) {
      const int production = -action - 1;
      if (production == 0) {
        Accept();
        break;
      }
      state = DoReduce(production);
    } else {
      Error();
      state = FStack[FTop - 1].state;
      terminal = FLookTerminal;
    }
  }
}

std::string_view SSYacc::EntryText(std::size_t position) const {
  if (const SSYaccStackElement* element = FStack[position].element) {
    const SSLexLexeme* lexeme = element->Lexeme();  // the error token's element
    return lexeme ? lexeme->Text() : std::string_view();
  }
  return FTextViews ? FTexts[position] : std::string_view(FTextCopies[position]);
}

// The loop of Parse without elements: a shift keeps the token's text beside its state, a
// reduction pops the right-hand side's entries and pushes the goto state. States are carried as
// rows of the table's rows, and the stack's top and arrays in locals (nothing but GrowStack and
// Error moves them), so that a step waits on as few loads as possible.
void SSYacc::RunTokenText(std::int32_t row, int terminal) {
  const grammar::TYaccTableView& view = FTable.View();
  const std::int32_t* const cells = FTable.Rows().cells.data();
  const std::int32_t terminalCount = static_cast<std::int32_t>(view.terminalCount);
  const grammar::TYaccProductionView* const productions = view.productions;
  const bool textViews = FTextViews;
  TEntry* entries = FStack.data();
  std::string_view* texts = FTexts.data();
  std::size_t top = FTop;
  auto reload = [&] {
    entries = FStack.data();
    texts = FTexts.data();
    top = FTop;
  };
  auto room = [&] {
    if (top >= FStackRoom) [[unlikely]] {
      GrowStack();
      reload();
    }
  };
  while (!FAbort) {
    const std::int32_t cell = terminal >= 0 ? cells[row + terminal] : 0;
    if (cell > 0) {
      row = cell;
      room();
      entries[top] = TEntry{nullptr, 0, row};
      if (textViews) texts[top] = FLookahead->Text();
      else FTextCopies[top].assign(FLookahead->Text());
      FTop = ++top;
      terminal = NextLookahead();
    } else if (cell < 0) {
      const std::uint32_t code = ~static_cast<std::uint32_t>(cell);
      const int production = static_cast<int>(code & ((1u << SSYaccTable::kReduceSizeShift) - 1));
      if (production == 0) {
        Accept();
        return;
      }
      const grammar::TYaccProductionView& rule = productions[production];
      std::uint32_t size = code >> SSYaccTable::kReduceSizeShift;
      if (size == SSYaccTable::kReduceLongSize) [[unlikely]]
        size = static_cast<std::uint32_t>(rule.size);
      FProduction = production;
      FProductionSize = static_cast<int>(size);
      FLeftside = grammar::kFirstNonterminal + rule.lhs;
      const bool carryOn = ReduceText(production, static_cast<int>(size));
      FProduction = -1;
      FProductionSize = 0;
      if (!carryOn) {
        FErrorInd = true;
        FAbort = true;
        return;
      }
      if (FStackElements) [[unlikely]] {
        PopEntries(static_cast<int>(size));
        top = FTop;
      } else {
        top -= size;
      }
      row = cells[entries[top - 1].row + terminalCount + rule.lhs];
      room();
      entries[top] = TEntry{nullptr, 0, row};
      if (textViews) texts[top] = {};
      else FTextCopies[top].clear();
      FTop = ++top;
    } else {
      FStackElements = true;
      Error();
      reload();
      row = entries[top - 1].row;
      terminal = FLookTerminal;
    }
  }
}

void SSYacc::BadElementIndex() { throw SSException(TSSErrorKind::ssElementIndex); }

TRef<SSYaccStackElement> SSYacc::AddSubTree() {
  TRef<SSYaccStackElement> parent = RecycledElement();
  for (int i = 0; i < FProductionSize; ++i) parent->AddChild(TRef<SSYaccStackElement>(ElementFromProduction(i)));
  return parent;
}

std::string SSYacc::SymbolToString(int symbol) const {
  const grammar::TYaccTableView& view = FTable.View();
  if (symbol >= grammar::kFirstNonterminal) {
    std::uint32_t index = static_cast<std::uint32_t>(symbol - grammar::kFirstNonterminal);
    return index < view.nonterminalCount ? view.nonterminalNames[index] : "Symbol Not Found";
  }
  if (FLex) return FLex->TokenToString(symbol);
  for (std::uint32_t t = 0; t < view.terminalCount; ++t)
    if (view.terminalToken[t] == symbol) return view.terminalNames[t];
  return "Token Not Found";
}

// Runs the parser's reductions on the terminal over a shadow of the stack (the real stack read
// from below, states pushed by the simulation kept apart) until it would shift or accept.
bool SSYacc::Acceptable(int terminal) const {
  if (terminal < 0 || FTop == 0) return false;
  const grammar::TYaccTableView& view = FTable.View();
  std::size_t depth = FTop;
  std::vector<int> pushed;
  for (;;) {
    int state = pushed.empty() ? EntryState(depth - 1) : pushed.back();
    std::int32_t action = view.action[state * view.terminalCount + terminal];
    if (action > 0) return true;
    if (action == 0) return false;
    int production = -action - 1;
    if (production == 0) return true;
    const grammar::TYaccProductionView& rule = view.productions[production];
    for (int i = 0; i < rule.size; ++i) {
      if (!pushed.empty()) pushed.pop_back();
      else --depth;
    }
    if (depth == 0 && pushed.empty()) return false;
    int below = pushed.empty() ? EntryState(depth - 1) : pushed.back();
    int next = view.gotoNext[below * view.nonterminalCount + rule.lhs];
    if (next < 0) return false;
    pushed.push_back(next);
  }
}

TStringList SSYacc::ValidTokens() const {
  TStringList names;
  const grammar::TYaccTableView& view = FTable.View();
  for (std::uint32_t t = 0; t < view.terminalCount; ++t) {
    if (t == 1) continue;  // the error token is never typed
    if (Acceptable(static_cast<int>(t))) names.Add(SymbolToString(view.terminalToken[t]));
  }
  return names;
}

// yacc-style recovery: report, pop to the nearest state that shifts %error, shift it, then
// discard tokens (still lexed, so lexical errors still raise) until one is acceptable. ErrorInd
// stays set.
void SSYacc::Error() {
  FErrorInd = true;
  if (OnCodeInsight) OnCodeInsight(ValidTokens());
  if (OnError) OnError(*FLookahead);
  const grammar::TYaccTableView& view = FTable.View();
  const bool atEnd = FLookahead->Token() == grammar::kTokenEof;
  while (FTop > 0 && view.action[EntryState(FTop - 1) * view.terminalCount + 1] <= 0) Pop();
  if (FTop == 0)
    throw SSException(atEnd ? TSSErrorKind::ssSyncErrEof : TSSErrorKind::ssSyncErrNoToken);
  TRef<SSYaccStackElement> errorElement = RecycledElement();
  errorElement->SetLexeme(*FLookahead);
  errorElement->SetState(view.action[EntryState(FTop - 1) * view.terminalCount + 1] - 1);
  errorElement->SetSymbol(grammar::kTokenError);
  Push(std::move(errorElement));
  while (!Acceptable(FLookTerminal)) {
    if (FLookahead->Token() == grammar::kTokenEof) throw SSException(TSSErrorKind::ssSyncErrEof);
    NextLookahead();
  }
}

}  // namespace halyard
