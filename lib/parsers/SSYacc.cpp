#include "parsers/SSYacc.h"

#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSTables.h"

namespace halyard {

SSYacc::SSYacc(SSYaccTable& table) : SSYacc(nullptr, table) {}
SSYacc::SSYacc(SSLex* lex, SSYaccTable& table) : FTable(table), FLex(lex) {}

SSYacc::~SSYacc() = default;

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
  while (!FStack.empty()) Pop();
}

TRef<SSYaccStackElement> SSYacc::StackElement() { return MakeRef<SSYaccStackElement>(); }

TRef<SSYaccStackElement> SSYacc::RecycledElement() {
  if (FPool.empty()) return StackElement();
  TRef<SSYaccStackElement> element = std::move(FPool.back());
  FPool.pop_back();
  return element;
}

TRef<SSYaccStackElement> SSYacc::Reduce(int, int) { return RecycledElement(); }

void SSYacc::Push(TRef<SSYaccStackElement> element) {
  if (static_cast<int>(FStack.size()) >= FMaxStackDepth)
    throw SSException(TSSErrorKind::ssStackOverflow, {FMaxStackDepth});
  FStack.push_back(std::move(element));
}

inline void SSYacc::Pop() {
  TRef<SSYaccStackElement>& top = FStack.back();
  if (top && top->Use() == 1 && FPool.size() < kPoolLimit && top->CanRecycle()) {
    top->Clear();
    FPool.push_back(std::move(top));
  }
  FStack.pop_back();
}

void SSYacc::NextLookahead() {
  const SSLexLexeme* lexeme = FLex->Next();
  if (lexeme) {
    FLookahead = lexeme;
  } else {
    FEofLexeme.SetView(grammar::kTokenEof, FLex->Line(), FLex->Offset(), {});
    FLookahead = &FEofLexeme;
  }
  const grammar::TYaccTableView& view = FTable.View();
  int token = FLookahead->Token();
  if (token == grammar::kTokenEof) FLookTerminal = 0;
  else if (token >= 0 && static_cast<std::uint32_t>(token) < view.tokenMapSize) FLookTerminal = view.tokenToTerminal[token];
  else FLookTerminal = -1;  // a token the parser table does not know: always a syntax error
  FHaveLookahead = true;
}

bool SSYacc::Parse() {
  if (!FLex) throw SSException(TSSErrorKind::ssLexMissing);
  if (FAccepted) return FErrorInd;
  const grammar::TYaccTableView& view = FTable.View();
  const std::uint32_t terminalCount = view.terminalCount;
  try {
    if (FStack.empty()) {
      TRef<SSYaccStackElement> initial = RecycledElement();
      initial->SetState(0);
      Push(std::move(initial));
    }
    if (!FHaveLookahead) NextLookahead();
    while (!FAbort) {
      int state = FStack.BackState();
      std::int32_t action = FLookTerminal >= 0 ? view.action[state * terminalCount + FLookTerminal] : 0;
      if (action > 0) {
        TRef<SSYaccStackElement> element = RecycledElement();
        element->SetLexeme(*FLookahead);
        element->SetState(action - 1);
        element->SetSymbol(FLookahead->Token());
        Push(std::move(element));
        NextLookahead();
      } else if (action < 0) {
        int production = -action - 1;
        if (production == 0) {
          FAccepted = true;
          FTreeRoot = FStack.back();
          break;
        }
        DoReduce(production);
      } else {
        Error();
      }
    }
  } catch (...) {
    FProduction = -1;
    FProductionSize = 0;
    ReleaseStack();
    FPool.clear();
    throw;
  }
  if (FAbort) FErrorInd = true;
  return FErrorInd;
}

void SSYacc::DoReduce(int production) {
  const grammar::TYaccTableView& view = FTable.View();
  const grammar::TYaccProductionView& rule = view.productions[production];
  FProduction = production;
  FProductionSize = rule.size;
  FLeftside = grammar::kFirstNonterminal + rule.lhs;
  TRef<SSYaccStackElement> result = Reduce(production, rule.size);
  FProduction = -1;
  if (!result) {
    FErrorInd = true;
    FAbort = true;
    FProductionSize = 0;
    return;
  }
  for (int i = 0; i < rule.size; ++i) Pop();
  FProductionSize = 0;
  int state = FStack.BackState();
  result->SetState(view.gotoNext[state * view.nonterminalCount + rule.lhs]);
  result->SetSymbol(FLeftside);
  Push(std::move(result));
}

SSYaccStackElement* SSYacc::ElementFromProduction(int index) const {
  if (FProduction < 0 || index < 0 || index >= FProductionSize)
    throw SSException(TSSErrorKind::ssElementIndex);
  return FStack[FStack.size() - FProductionSize + index].get();
}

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
  if (terminal < 0 || FStack.empty()) return false;
  const grammar::TYaccTableView& view = FTable.View();
  std::size_t depth = FStack.size();
  std::vector<int> pushed;
  for (;;) {
    int state = pushed.empty() ? FStack.StateAt(depth - 1) : pushed.back();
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
    int below = pushed.empty() ? FStack.StateAt(depth - 1) : pushed.back();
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
  while (!FStack.empty() && view.action[FStack.BackState() * view.terminalCount + 1] <= 0) Pop();
  if (FStack.empty())
    throw SSException(atEnd ? TSSErrorKind::ssSyncErrEof : TSSErrorKind::ssSyncErrNoToken);
  TRef<SSYaccStackElement> errorElement = RecycledElement();
  errorElement->SetLexeme(*FLookahead);
  errorElement->SetState(view.action[FStack.BackState() * view.terminalCount + 1] - 1);
  errorElement->SetSymbol(grammar::kTokenError);
  Push(std::move(errorElement));
  while (!Acceptable(FLookTerminal)) {
    if (FLookahead->Token() == grammar::kTokenEof) throw SSException(TSSErrorKind::ssSyncErrEof);
    NextLookahead();
  }
}

}  // namespace halyard
