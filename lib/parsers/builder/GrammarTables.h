// The lexer and parser tables of one grammar: the plain-data views the run time reads (the
// generator writes them as constant arrays) and the owned form the builder produces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard::grammar {

// Token numbers the tables use besides the grammar's own.
inline constexpr std::int32_t kTokenEof = -1;
inline constexpr std::int32_t kTokenError = -2;
// Symbols from here on are nonterminals.
inline constexpr std::int32_t kFirstNonterminal = 16384;

// Lexer rule flags.
enum : std::uint8_t {
  kRuleIgnore = 1,
  kRulePush = 2,
  kRulePop = 4,
  kRuleGoto = 8,
  kRuleMayHoldLf = 16,  // the token's text can contain byte 10
};

struct TLexRuleView {
  std::int32_t token;
  std::uint8_t flags;
  std::int32_t target;  // lexical state for push and goto, else -1
  std::int32_t trail;   // index into the trailing-context list, else -1
};

// A rule `r/s`: the forward automaton of r and the automaton of s read backwards, both inside the
// shared transition table; accepting states have a non-zero accept entry.
struct TLexTrailView {
  std::uint32_t headStart;
  std::uint32_t tailReverseStart;
};

struct TLexStateView {
  const char* name;
  std::uint32_t start;  // the state (offset) where a token of this lexical state begins
};

struct TTokenNameView {
  std::int32_t token;
  const char* name;
  std::uint8_t ignored;
};

// A transition entry: the target's offset in the low 20 bits, and above them the index + 1 of
// the rule the target accepts (0 when it accepts none).
inline constexpr std::uint32_t kLexOffsetMask = 0xFFFFFu;
inline constexpr int kLexRuleShift = 20;
inline constexpr std::uint32_t kLexMaxRules = 2046;

// Automaton states are numbered by their row's offset in `next` (state id * classCount); state 0
// is the dead state. `accept` is indexed by state id (offset / classCount): rule index + 1, or 0.
// Starts are offsets too. The class count is a power of two; the last class stands for the end
// of input, which only trailing contexts can match.
struct TLexTableView {
  const char* grammar;
  const std::uint8_t* byteClass;  // 256 entries
  std::uint32_t classCount;
  std::uint32_t dfaStateCount;
  const std::uint32_t* next;   // dfaStateCount * classCount
  const std::int32_t* accept;  // per state id: rule index + 1, or 0
  const TLexStateView* states;
  std::uint32_t stateCount;
  const TLexRuleView* rules;
  std::uint32_t ruleCount;
  const TLexTrailView* trails;
  std::uint32_t trailCount;
  const TTokenNameView* tokens;
  std::uint32_t tokenCount;
};

struct TYaccProductionView {
  std::int32_t lhs;   // nonterminal index
  std::int32_t size;  // right-hand side length
  std::int32_t line;  // line of the grammar file
};

// Actions: 0 error; v > 0 shift to state v - 1; v < 0 reduce production -v - 1 (production 0
// accepts). Terminal 0 is the end of input, terminal 1 the error token.
struct TYaccTableView {
  const char* grammar;
  std::uint32_t terminalCount;
  std::uint32_t nonterminalCount;  // the implicit start symbol is the last
  std::uint32_t stateCount;
  std::uint32_t productionCount;
  const std::int32_t* terminalToken;  // terminal index -> token number
  const char* const* terminalNames;
  const char* const* nonterminalNames;
  const std::int32_t* tokenToTerminal;  // token number -> terminal index, or -1
  std::uint32_t tokenMapSize;
  const std::int32_t* action;    // stateCount * terminalCount
  const std::int32_t* gotoNext;  // stateCount * nonterminalCount; -1 none
  const TYaccProductionView* productions;
};

// The builder's result; View() points into it, so it must outlive the view.
struct TLexTables {
  std::string grammar;
  std::vector<std::uint8_t> byteClass;
  std::uint32_t classCount = 0;
  std::vector<std::uint32_t> next;
  std::vector<std::int32_t> accept;
  std::vector<std::string> stateNames;
  std::vector<std::uint32_t> stateStarts;
  std::vector<TLexRuleView> rules;
  std::vector<TLexTrailView> trails;
  std::vector<std::int32_t> tokenNumbers;
  std::vector<std::string> tokenNames;
  std::vector<std::uint8_t> tokenIgnored;

  TLexTableView View();

 private:
  std::vector<TLexStateView> FStates;
  std::vector<TTokenNameView> FTokens;
};

struct TYaccTables {
  std::string grammar;
  std::vector<std::int32_t> terminalToken;
  std::vector<std::string> terminalNames;
  std::vector<std::string> nonterminalNames;
  std::vector<std::int32_t> tokenToTerminal;
  std::uint32_t stateCount = 0;
  std::vector<std::int32_t> action;
  std::vector<std::int32_t> gotoNext;
  std::vector<TYaccProductionView> productions;

  TYaccTableView View();

 private:
  std::vector<const char*> FTerminalNames;
  std::vector<const char*> FNonterminalNames;
};

}  // namespace halyard::grammar
