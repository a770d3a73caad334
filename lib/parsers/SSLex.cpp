#include "parsers/SSLex.h"

#include <algorithm>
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

std::string SSLexLexeme::GetValue() const {
  if (Utf8IsValid(FText)) return std::string(FText);
  return DecodeText(FText, teWindows1252);
}

SSLex::SSLex(SSLexConsumer* consumer, SSLexTable& table) : FConsumer(consumer), FTable(table) {
  FStates.push_back(0);
}

SSLex::~SSLex() = default;

void SSLex::SetConsumer(SSLexConsumer* consumer) {
  FConsumer = consumer;
  FStates.assign(1, 0);
  FPos = 0;
  FLine = 1;
  FOffset = 1;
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

void SSLex::PushLexicalState(int state) { FStates.push_back(state); }

void SSLex::PopLexicalState() {
  if (FStates.size() <= 1) throw SSException(TSSErrorKind::ssLexStateStackEmpty, {FLine, FOffset});
  FStates.pop_back();
}

void SSLex::GotoLexicalState(int state) { FStates.back() = state; }

void SSLex::Advance(std::string_view text) {
  const char* data = text.data();
  std::size_t size = text.size();
  const void* lastLf = nullptr;
  for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', size - (p - data)))) != nullptr;
       ++p) {
    ++FLine;
    lastLf = p;
  }
  if (lastLf) FOffset = static_cast<int>(data + size - static_cast<const char*>(lastLf));
  else FOffset += static_cast<int>(size);
}

const SSLexLexeme* SSLex::Next() {
  if (!FConsumer) throw SSException(TSSErrorKind::ssConsumerMissing);
  const grammar::TLexTableView& view = FTable.View();
  const std::uint32_t classCount = view.classCount;
  const std::uint32_t eoiClass = classCount - 1;
  for (;;) {
    const unsigned char* data;
    std::size_t end;
    int rule;
    std::size_t length;
    bool throughEnd;
  scan:
    data = FConsumer->Data();
    end = FConsumer->Filled();
    if (FPos >= end) {
      std::size_t dropped = 0;
      bool more = FConsumer->More(FPos, dropped);
      FPos -= dropped;
      if (!more) return nullptr;
      goto scan;
    }
    {
      std::uint32_t state = view.states[FStates.back()].start;
      rule = -1;
      length = 0;
      throughEnd = false;
      std::size_t i = FPos;
      for (;;) {
        if (i == end) {
          // Asking for more may move or regrow the buffer even when nothing is added.
          std::size_t dropped = 0;
          bool more = FConsumer->More(FPos, dropped);
          FPos -= dropped;
          if (more || dropped != 0 || FConsumer->Data() != data) goto scan;
          std::uint32_t atEnd = view.next[state * classCount + eoiClass];
          if (atEnd != 0 && view.accept[atEnd] != 0) {
            int endRule = view.accept[atEnd] - 1;
            if (i - FPos > length || rule < 0 || endRule < rule) {
              rule = endRule;
              length = i - FPos;
              throughEnd = true;
            }
          }
          break;
        }
        std::uint32_t next = view.next[state * classCount + view.byteClass[data[i]]];
        if (next == 0) break;
        state = next;
        ++i;
        if (view.accept[state] != 0) {
          rule = view.accept[state] - 1;
          length = i - FPos;
          throughEnd = false;
        }
      }
      FDfaState = static_cast<int>(state);
      if (rule < 0) InvalidToken(FPos, std::min(i + 1, end));
    }
    const grammar::TLexRuleView& lexRule = view.rules[rule];
    if (lexRule.trail >= 0) {
      length = TrailingHead(data, FPos, length, throughEnd, lexRule.trail);
      if (length == 0) InvalidToken(FPos, FPos + 1);
    }
    std::string_view text(reinterpret_cast<const char*>(data + FPos), length);
    int line = FLine;
    int offset = FOffset;
    if ((lexRule.flags & grammar::kRulePop) && FStates.size() <= 1)
      throw SSException(TSSErrorKind::ssLexStateStackEmpty, {line, offset});
    FPos += length;
    Advance(text);
    if (lexRule.flags & grammar::kRulePush) FStates.push_back(lexRule.target);
    else if (lexRule.flags & grammar::kRuleGoto) FStates.back() = lexRule.target;
    else if (lexRule.flags & grammar::kRulePop) PopLexicalState();
    if (lexRule.flags & grammar::kRuleIgnore) continue;
    FLexeme.SetView(lexRule.token, line, offset, text);
    if (OnLexeme) OnLexeme(FLexeme);
    return &FLexeme;
  }
}

// The longest head of the match that the rule's own pattern takes, the rest matching its
// trailing context.
std::size_t SSLex::TrailingHead(const unsigned char* data, std::size_t start, std::size_t length, bool throughEnd,
                                int trail) {
  const grammar::TLexTableView& view = FTable.View();
  const std::uint32_t classCount = view.classCount;
  const grammar::TLexTrailView& automata = view.trails[trail];
  FTailMarks.assign(length + 1, 0);
  // The trailing context read backwards from the end of the match.
  std::uint32_t state = automata.tailReverseStart;
  if (throughEnd) state = view.next[state * classCount + classCount - 1];
  std::size_t k = length;
  for (;;) {
    if (state == 0) break;
    if (view.accept[state] != 0) FTailMarks[k] = 1;
    if (k == 0) break;
    --k;
    state = view.next[state * classCount + view.byteClass[data[start + k]]];
  }
  std::size_t best = 0;
  state = automata.headStart;
  for (std::size_t i = 0; i <= length && state != 0; ++i) {
    if (view.accept[state] != 0 && FTailMarks[i]) best = i;
    if (i < length) state = view.next[state * classCount + view.byteClass[data[start + i]]];
  }
  return best;
}

void SSLex::InvalidToken(std::size_t start, std::size_t stop) {
  const unsigned char* data = FConsumer->Data();
  std::size_t size = std::min(stop - start, kInvalidTextLimit);
  SSLexLexeme bad;
  bad.SetOwned(grammar::kTokenError, FLine, FOffset, std::string_view(reinterpret_cast<const char*>(data + start), size));
  if (OnError) OnError(bad);
  throw SSException(TSSErrorKind::ssInvalidToken, {FLine, FOffset, bad.GetValue()});
}

}  // namespace halyard
