/*
 * Cuts the consumer's bytes into tokens by walking a state table. NextToken skips blanks, takes a
 * one-byte token straight from a per-state array, or scans byte by byte for the longest match; the
 * winning rule then sets the token, the lexical state and whether the match is ignored. FPos,
 * FNextLf and FLineStart are positions in the consumer's buffer and must move together whenever
 * Refill drops bytes from its front. SetConsumer starts a new input, and scanning without a
 * consumer raises an exception.
 */
#include "parsers/SSLex.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Encoding.h"
#include "core/Utf8.h"
#include "parsers/SSException.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"

namespace halyard {

namespace {
// The invalid-token message shows at most this many bytes of the text.
constexpr std::size_t kInvalidTextLimit = 64;
}  // namespace

std::string SSLexLexeme::ValueOf(std::string_view bytes) {
  if (Utf8IsValid(bytes)) return std::string(bytes);
  return DecodeText(bytes, teWindows1252);
}

// States are held as row offsets into the next array, so shifting by FClassShift gives the state
// number: with 32 classes the shift is 5 and offset 96 is state 3.
SSLex::SSLex(SSLexConsumer* consumer, SSLexTable& table)
    : FConsumer(consumer),
      FTable(table),
      FNext(table.View().next),
      FByteClass(table.View().byteClass),
      FRules(table.View().rules),
      FClassShift(std::countr_zero(table.View().classCount)) {
  FStates.push_back(0);
  EnterLexicalState(0);
}

SSLex::~SSLex() = default;

void SSLex::SetConsumer(SSLexConsumer* consumer) {
  FConsumer = consumer;
  FStates.assign(1, 0);
  EnterLexicalState(0);
  FPos = 0;
  FLine = 1;
  FLineStart = 0;
  FNextLf = 0;
  FDfaState = 0;
}

std::string SSLex::TokenToString(int token) {
  if (token == grammar::kTokenEof) return "eof";
  if (token == grammar::kTokenError) return "%error";
  const auto& view = FTable.View();
  for (std::uint32_t i = 0; i < view.tokenCount; ++i)
    if (view.tokens[i].token == token) return view.tokens[i].ignored ? "Token Not Found" : view.tokens[i].name;
  return "Token Not Found";
}

std::string SSLex::LexicalStateName() const { return FTable.View().states[FStates.back()].name; }

void SSLex::EnterLexicalState(int state) {
  FStart = FTable.View().states[state].start;
  FTokenStarts = FTable.TokenStarts(state);
  FOneByte = FTable.OneByteTokens(state);
}

void SSLex::PushLexicalState(int state) {
  FStates.push_back(state);
  EnterLexicalState(state);
}

void SSLex::PopLexicalState() {
  if (FStates.size() <= 1) throw SSException(TSSErrorKind::ssLexStateStackEmpty, {FLine, OffsetAt(FPos)});
  FStates.pop_back();
  EnterLexicalState(FStates.back());
}

void SSLex::GotoLexicalState(int state) {
  FStates.back() = state;
  EnterLexicalState(state);
}

// Leaves FNextLf at the first line feed not counted, or at the end of the filled bytes. With the
// bytes a, LF, b, LF and stop 2, the line feed at 1 makes FLine 2 and FLineStart 2, and FNextLf
// ends at 3; b at position 2 then has offset 2 - 2 + 1 = 1.
void SSLex::CountLines(std::size_t stop) {
  const unsigned char* data = FConsumer->Data();
  const std::size_t filled = FConsumer->Filled();
  std::size_t p = FNextLf;
  while (p < stop) {
    if (data[p] == '\n') {
      ++FLine;
      FLineStart = static_cast<std::ptrdiff_t>(p) + 1;
      ++p;
    }
    const void* lf = p < filled ? std::memchr(data + p, '\n', filled - p) : nullptr;
    p = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - data) : filled;
  }
  FNextLf = p;
}

bool SSLex::Refill() {
  std::size_t dropped = 0;
  const bool more = FConsumer->More(FPos, dropped);
  // FLineStart may go below zero: a line begun at 10 with 30 bytes dropped now starts at -20, and
  // the token at position 0 keeps its offset of 21.
  FPos -= dropped;
  FNextLf -= dropped;
  FLineStart -= static_cast<std::ptrdiff_t>(dropped);
  return more;
}

__attribute__((noinline)) const SSLexLexeme* SSLex::NextToken() {
  if (!FConsumer) throw SSException(TSSErrorKind::ssConsumerMissing);
  const std::uint32_t* const next = FNext;
  const std::uint8_t* const byteClass = FByteClass;
  for (;;) {
    const unsigned char* data = FConsumer->Data();
    std::size_t end = FConsumer->Filled();
    std::size_t pos = FPos;
    if (pos >= end) {
      if (!Refill()) return nullptr;
      continue;
    }
    std::uint32_t accepted;  // the entry of the last accepting state passed, 0 for none
    std::size_t acceptedEnd;
    bool throughEnd = false;
    std::uint32_t state;
    std::size_t i;
    {
      const std::uint32_t* const starts = FTokenStarts;
      const std::uint32_t first = starts[data[pos]];
      if (first == SSLexTable::kTokenStartBlank) {
        // Blanks between tokens: one ignored token, stepped over without the automaton.
        do ++pos;
        while (pos < end && starts[data[pos]] == SSLexTable::kTokenStartBlank);
        FPos = pos;
        FDfaState = FTable.SkipEndState(FStates.back());
        if (pos > FNextLf) CountLines(pos);
        continue;
      }
      if (first != SSLexTable::kTokenStartScan) {
        // A token of one byte that nothing extends.
        accepted = first;
        acceptedEnd = pos + 1;
        state = first & grammar::kLexOffsetMask;
        i = pos + 1;
        goto matched;
      }
    }
    accepted = 0;
    acceptedEnd = pos;
    state = FStart;
    i = pos;
    for (;;) {
      if (i == end) {
        // Asking for more may move or regrow the buffer even when nothing is added.
        const std::size_t before = FPos;
        const bool more = Refill();
        // Positions taken before the refill may be stale, so the token is scanned again from its
        // first byte. At the end of the input this happens at most once, since the consumer then
        // leaves the buffer as it is.
        if (more || FPos != before || FConsumer->Data() != data) goto rescan;
        // The last class stands for the end of the input, so a rule can demand that nothing
        // follows.
        const std::uint32_t atEnd = next[state + FTable.View().classCount - 1];
        // Longer, or as long and listed first.
        if ((atEnd >> grammar::kLexRuleShift) != 0 &&
            (accepted == 0 || acceptedEnd < i ||
             atEnd >> grammar::kLexRuleShift < accepted >> grammar::kLexRuleShift)) {
          accepted = atEnd;
          acceptedEnd = i;
          throughEnd = true;
        }
        break;
      }
      const std::uint32_t entry = next[state + byteClass[data[i]]];
      if (entry == 0) break;
      ++i;
      if ((entry & grammar::kLexOffsetMask) == state) {
        // A state that goes on to itself (a string's or a number's body): its row stays the
        // same, so the bytes are checked without waiting on one another.
        while (i < end && next[state + byteClass[data[i]]] == entry) ++i;
      }
      state = entry & grammar::kLexOffsetMask;
      const bool accepts = (entry >> grammar::kLexRuleShift) != 0;
      // The scan runs on past an accepting state; if it then fails, the token ends at the last one
      // passed. With rules for a and abc, the text abd gives a.
      accepted = accepts ? entry : accepted;
      acceptedEnd = accepts ? i : acceptedEnd;
    }
  matched:
    FDfaState = static_cast<int>(state >> FClassShift);
    if (accepted == 0) InvalidToken(pos, std::min(i + 1, end));
    {
      // The entry's high bits hold the rule's index plus one, leaving zero for a state that
      // accepts nothing.
      const grammar::TLexRuleView& lexRule = FRules[(accepted >> grammar::kLexRuleShift) - 1];
      std::size_t length = acceptedEnd - pos;
      if (lexRule.trail >= 0) {
        length = TrailingHead(data, pos, length, throughEnd, lexRule.trail);
        // An empty token would not move FPos, and the same place would be scanned for ever.
        if (length == 0) InvalidToken(pos, pos + 1);
      }
      // Taken before CountLines, which moves FLine past line feeds inside the token.
      const int line = FLine;
      const int offset = OffsetAt(pos);
      FPos = pos + length;
      if (FPos > FNextLf) CountLines(FPos);
      if (lexRule.flags & (grammar::kRulePush | grammar::kRuleGoto | grammar::kRulePop | grammar::kRuleIgnore)) {
        if (lexRule.flags & grammar::kRulePush) {
          PushLexicalState(lexRule.target);
        } else if (lexRule.flags & grammar::kRuleGoto) {
          GotoLexicalState(lexRule.target);
        } else if (lexRule.flags & grammar::kRulePop) {
          // Checked here as well as in PopLexicalState so that the exception names the start of
          // the token; FPos already stands behind it.
          if (FStates.size() <= 1) throw SSException(TSSErrorKind::ssLexStateStackEmpty, {line, offset});
          PopLexicalState();
        }
        if (lexRule.flags & grammar::kRuleIgnore) continue;
      }
      FLexeme.SetView(lexRule.token, line, offset,
                      std::string_view(reinterpret_cast<const char*>(data + pos), length));
      if (OnLexeme) OnLexeme(FLexeme);
      return &FLexeme;
    }
  rescan:;
  }
}

// The longest head of the match that the rule's own pattern takes, the rest matching its
// trailing context.
std::size_t SSLex::TrailingHead(const unsigned char* data, std::size_t start, std::size_t length, bool throughEnd,
                                int trail) {
  const grammar::TLexTableView& view = FTable.View();
  const std::uint32_t classCount = view.classCount;
  const grammar::TLexTrailView& automata = view.trails[trail];
  const int classShift = std::countr_zero(classCount);
  auto accepts = [&view, classShift](std::uint32_t state) { return view.accept[state >> classShift] != 0; };
  // FTailMarks[k] is set when the bytes from k to the end of the match fit the trailing context;
  // the head is then run forward, and the last marked place where it accepts wins. For a head of
  // one or more a, a context ab and the match aaab, only 2 is marked, so the token is aa.
  FTailMarks.assign(length + 1, 0);
  // The trailing context read backwards from the end of the match.
  std::uint32_t state = automata.tailReverseStart;
  if (throughEnd) state = view.next[state + classCount - 1] & grammar::kLexOffsetMask;
  std::size_t k = length;
  for (;;) {
    if (state == 0) break;
    if (accepts(state)) FTailMarks[k] = 1;
    if (k == 0) break;
    --k;
    state = view.next[state + view.byteClass[data[start + k]]] & grammar::kLexOffsetMask;
  }
  std::size_t best = 0;
  state = automata.headStart;
  for (std::size_t i = 0; i <= length && state != 0; ++i) {
    if (accepts(state) && FTailMarks[i]) best = i;
    if (i < length) state = view.next[state + view.byteClass[data[start + i]]] & grammar::kLexOffsetMask;
  }
  return best;
}

// FPos and the line count still stand at the bad token when this is called, so FLine belongs to
// start. OnError runs before the throw.
void SSLex::InvalidToken(std::size_t start, std::size_t stop) {
  const unsigned char* data = FConsumer->Data();
  std::size_t size = std::min(stop - start, kInvalidTextLimit);
  SSLexLexeme bad;
  bad.SetOwned(grammar::kTokenError, FLine, OffsetAt(start),
               std::string_view(reinterpret_cast<const char*>(data + start), size));
  if (OnError) OnError(bad);
  throw SSException(TSSErrorKind::ssInvalidToken, {FLine, OffsetAt(start), bad.GetValue()});
}

}  // namespace halyard
