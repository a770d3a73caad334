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

std::string SSLexLexeme::GetValue() const {
  if (Utf8IsValid(FText)) return std::string(FText);
  return DecodeText(FText, teWindows1252);
}

SSLex::SSLex(SSLexConsumer* consumer, SSLexTable& table) : FConsumer(consumer), FTable(table) {
  FStates.push_back(0);
  FStart = FTable.View().states[0].start;
}

SSLex::~SSLex() = default;

void SSLex::SetConsumer(SSLexConsumer* consumer) {
  FConsumer = consumer;
  FStates.assign(1, 0);
  FStart = FTable.View().states[0].start;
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

void SSLex::PushLexicalState(int state) {
  FStates.push_back(state);
  FStart = FTable.View().states[state].start;
}

void SSLex::PopLexicalState() {
  if (FStates.size() <= 1) throw SSException(TSSErrorKind::ssLexStateStackEmpty, {FLine, FOffset});
  FStates.pop_back();
  FStart = FTable.View().states[FStates.back()].start;
}

void SSLex::GotoLexicalState(int state) {
  FStates.back() = state;
  FStart = FTable.View().states[state].start;
}

void SSLex::Advance(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  if (size <= 16) {
    // Most tokens are short: a plain loop beats a library call.
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') {
        ++FLine;
        FOffset = 1;
      } else {
        ++FOffset;
      }
    }
    return;
  }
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
  const int classShift = std::countr_zero(classCount);
  const std::uint32_t eoiClass = classCount - 1;
  const std::uint32_t* const next = view.next;
  const std::uint8_t* const byteClass = view.byteClass;
  for (;;) {
    const unsigned char* data;
    std::size_t end;
    std::uint32_t accepted;  // the entry of the last accepting state passed, 0 for none
    std::size_t acceptedEnd;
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
      std::uint32_t state = FStart;
      accepted = 0;
      acceptedEnd = FPos;
      throughEnd = false;
      std::size_t i = FPos;
      for (;;) {
        if (i == end) {
          // Asking for more may move or regrow the buffer even when nothing is added.
          std::size_t dropped = 0;
          bool more = FConsumer->More(FPos, dropped);
          FPos -= dropped;
          if (more || dropped != 0 || FConsumer->Data() != data) goto scan;
          std::uint32_t atEnd = next[state + eoiClass];
          // Longer, or as long and listed first.
          if ((atEnd >> grammar::kLexRuleShift) != 0 &&
              (accepted == 0 || acceptedEnd < i || atEnd >> grammar::kLexRuleShift < accepted >> grammar::kLexRuleShift)) {
            accepted = atEnd;
            acceptedEnd = i;
            throughEnd = true;
          }
          break;
        }
        std::uint32_t entry = next[state + byteClass[data[i]]];
        if (entry == 0) break;
        ++i;
        state = entry & grammar::kLexOffsetMask;
        const bool accepts = (entry >> grammar::kLexRuleShift) != 0;
        accepted = accepts ? entry : accepted;
        acceptedEnd = accepts ? i : acceptedEnd;
      }
      FDfaState = static_cast<int>(state >> classShift);
      if (accepted == 0) InvalidToken(FPos, std::min(i + 1, end));
    }
    const grammar::TLexRuleView& lexRule = view.rules[(accepted >> grammar::kLexRuleShift) - 1];
    std::size_t length = acceptedEnd - FPos;
    if (lexRule.trail >= 0) {
      length = TrailingHead(data, FPos, length, throughEnd, lexRule.trail);
      if (length == 0) InvalidToken(FPos, FPos + 1);
    }
    std::string_view text(reinterpret_cast<const char*>(data + FPos), length);
    int line = FLine;
    int offset = FOffset;
    FPos += length;
    if (lexRule.flags & grammar::kRuleMayHoldLf) Advance(text);
    else FOffset += static_cast<int>(length);
    if (lexRule.flags & (grammar::kRulePush | grammar::kRuleGoto | grammar::kRulePop | grammar::kRuleIgnore)) {
      if (lexRule.flags & grammar::kRulePush) {
        PushLexicalState(lexRule.target);
      } else if (lexRule.flags & grammar::kRuleGoto) {
        GotoLexicalState(lexRule.target);
      } else if (lexRule.flags & grammar::kRulePop) {
        if (FStates.size() <= 1) throw SSException(TSSErrorKind::ssLexStateStackEmpty, {line, offset});
        PopLexicalState();
      }
      if (lexRule.flags & grammar::kRuleIgnore) continue;
    }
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
  const int classShift = std::countr_zero(classCount);
  auto accepts = [&view, classShift](std::uint32_t state) { return view.accept[state >> classShift] != 0; };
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

void SSLex::InvalidToken(std::size_t start, std::size_t stop) {
  const unsigned char* data = FConsumer->Data();
  std::size_t size = std::min(stop - start, kInvalidTextLimit);
  SSLexLexeme bad;
  bad.SetOwned(grammar::kTokenError, FLine, FOffset, std::string_view(reinterpret_cast<const char*>(data + start), size));
  if (OnError) OnError(bad);
  throw SSException(TSSErrorKind::ssInvalidToken, {FLine, FOffset, bad.GetValue()});
}

}  // namespace halyard
