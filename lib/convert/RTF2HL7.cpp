#include "convert/RTF2HL7.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "rtf/RTFExceptions.h"
#include "rtf/RTFGroupState.h"
#include "util/ConfigList.h"
#include "util/UnicodeCharMap.h"

namespace halyard::rtf2hl7 {


namespace {

// Words whose groups hold no document text: the font and colour tables, pictures, headers,
// footers and hidden text. The colour table's separators would otherwise open every letter with
// a run of ";".
constexpr const char* kRTFReaderSkippedGroups[] = {
    "fonttbl", "colortbl", "stylesheet", "pict",    "nonshppict", "footer", "header",
    "headerl", "headerr",  "headerf",    "footerl", "footerr",    "footerf", "v"};
constexpr const char* kRTFReaderSkipSection = "RTF";
constexpr const char* kRTFReaderSkipKey = "SKIP";
constexpr const char* kRTFReaderSkipSeparators = " ;,:|";
// The texts of "par" and "page", made once.
const std::string kRTFReaderParText = "\r\n";
const std::string kRTFReaderPageText = "\r\n\r\n";


bool IsRTFReaderLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string LowerCaseWord(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Word processors write a bullet after a tab as "\u8226 ?" or "\tab\bullet"; both become a dot.
// True when the text has a bullet to rewrite; `prepared` then holds the rewritten text.
bool PrepareRTFText(std::string_view rtf, std::string& prepared) {
  const auto [bullet, tabBullet] = FindRTFBullets(rtf);
  if (!bullet && !tabBullet) return false;
  prepared = rtf;
  if (bullet) {
    prepared = StringReplace(prepared, "u8226 ?", "u8226 .", rfReplaceAll | rfIgnoreCase);
  }
  if (prepared.find("\\tab\\bullet") != std::string::npos) {
    prepared = StringReplace(prepared, "\\tab\\bullet", "\\tab .", rfReplaceAll | rfIgnoreCase);
  }
  return true;
}

// The offset of the first "{", "}" or "\\" at or after `from`, or the size of the text.
std::size_t NextRTFGroupByte(std::string_view rtf, std::size_t from) {
  const char* const data = rtf.data();
#if defined(__SSE2__)
  const __m128i open = _mm_set1_epi8('{');
  const __m128i close = _mm_set1_epi8('}');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; from + 16 <= rtf.size(); from += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)),
        _mm_cmpeq_epi8(block, backslash));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found)); mask != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
#endif
  for (; from < rtf.size(); ++from) {
    if (data[from] == '{' || data[from] == '}' || data[from] == '\\') return from;
  }
  return rtf.size();
}

}  // namespace

std::size_t FindRTFGroupEnd(std::string_view rtf, std::size_t from, int depthLeft,
                            std::span<const std::string_view> stopWords) {
  constexpr std::size_t npos = std::string_view::npos;
  int depth = 0;
  for (std::size_t at = NextRTFGroupByte(rtf, from); at < rtf.size();
       at = NextRTFGroupByte(rtf, at)) {
    switch (rtf[at]) {
      case '{':
        if (++depth > depthLeft) return npos;
        ++at;
        continue;
      case '}':
        if (depth == 0) return at;
        --depth;
        ++at;
        continue;
      default:
        break;
    }
    // A control: a symbol takes the byte after the backslash, a word its letters (as many as
    // the tokens take; more letters are text), whatever follows them is text.
    if (at + 1 >= rtf.size()) return npos;
    const char next = rtf[at + 1];
    if (next == '\'') return npos;
    if (!IsRTFReaderLetter(next)) {
      at += 2;
      continue;
    }
    const std::size_t start = at + 1;
    std::size_t end = start;
    while (end < rtf.size() && end - start < kRTFMaxControlWordLetters &&
           IsRTFReaderLetter(rtf[end])) {
      ++end;
    }
    const std::string_view word = rtf.substr(start, end - start);
    if (word == "bin") return npos;
    for (std::string_view stop : stopWords) {
      if (word == stop) return npos;
    }
    at = end;
  }
  return npos;
}

TRTFBullets FindRTFBullets(std::string_view rtf) {
  static_assert(kRTFBulletText.size() == 7 && kRTFTabBulletText.size() == 11);
  TRTFBullets found;
  // The first text ends in the rare "?": its places are found by the library's search.
  const char* const data = rtf.data();
  for (std::size_t from = 6; from < rtf.size() && !found.Bullet;) {
    const void* question = std::memchr(data + from, '?', rtf.size() - from);
    if (question == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(question) - data);
    found.Bullet = rtf.substr(at - 6).starts_with(kRTFBulletText);
    from = at + 1;
  }
  // The second starts with a "\" that has a "t" ten bytes on (both common, seldom both).
  std::size_t at = 0;
  const auto look = [&](std::size_t place) {
    return rtf.substr(place).starts_with(kRTFTabBulletText);
  };
#if defined(__SSE2__)
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i t = _mm_set1_epi8('t');
  const auto candidates = [&](std::size_t from) {
    const auto load = [data, from](std::size_t offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + offset));
    };
    return _mm_and_si128(_mm_cmpeq_epi8(load(0), backslash), _mm_cmpeq_epi8(load(10), t));
  };
  const auto lookAll = [&](std::size_t from, unsigned mask) {
    for (; mask != 0; mask &= mask - 1) {
      if (look(from + static_cast<std::size_t>(std::countr_zero(mask)))) return true;
    }
    return false;
  };
  // Two blocks a round, looked into only when either has a place.
  for (; at + 10 + 32 <= rtf.size(); at += 32) {
    const __m128i first = candidates(at);
    const __m128i second = candidates(at + 16);
    if (_mm_movemask_epi8(_mm_or_si128(first, second)) == 0) continue;
    if (lookAll(at, static_cast<unsigned>(_mm_movemask_epi8(first))) ||
        lookAll(at + 16, static_cast<unsigned>(_mm_movemask_epi8(second)))) {
      found.TabBullet = true;
      return found;
    }
  }
#endif
  for (; at < rtf.size(); ++at) {
    if (look(at)) {
      found.TabBullet = true;
      break;
    }
  }
  return found;
}

// ---- TebRTFCharState

void TebRTFCharState::Reset() {
  FBold = false;
  FItalic = false;
  FAnsiCharsToSkip = 1;
}

bool TebRTFCharState::IsEqual(const TebRTFCharState& compareTo) const {
  return FBold == compareTo.FBold && FItalic == compareTo.FItalic;
}

std::string TebRTFCharState::DebugString() const {
  std::string text = "[";
  if (FBold) text += "Bold ";
  if (FItalic) text += "Italic";
  return text + "]";
}

// ---- TRTFReaderSettings

TRTFReaderSettings TRTFReaderSettings::FromFramework() {
  TRTFReaderSettings settings;
  settings.PerformCharSubstitutions =
      FrameworkConfig()->EditingConfig()->GetRTF_To_FT_PerformCharacterSubstitutions();
  TRef<IFramework> framework = Framework();
  TRef<ISync> sync = framework->StorageSync();
  if (sync) sync->BeginRead();
  try {
    settings.SkipGroups =
        framework->GlobalStorage()->ReadString(kRTFReaderSkipSection, kRTFReaderSkipKey, "");
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  return settings;
}

// ---- TebRTFReader

TebRTFReader::TebRTFReader() : TebRTFReader(TRTFReaderSettings::FromFramework()) {}

TebRTFReader::TebRTFReader(const TRTFReaderSettings& settings)
    : FPerformCharSubstitutions(settings.PerformCharSubstitutions) {
  for (const char* word : kRTFReaderSkippedGroups) FSkippedGroups.emplace_back(word);
  TConfigList pieces;
  pieces.ReadLine(settings.SkipGroups, kRTFReaderSkipSeparators);
  for (int i = 0; i < pieces.Count(); ++i) FSkippedGroups.push_back(LowerCaseWord(pieces[i]));
  std::sort(FSkippedGroups.begin(), FSkippedGroups.end());
  FSkippedGroups.erase(std::unique(FSkippedGroups.begin(), FSkippedGroups.end()),
                       FSkippedGroups.end());
  for (const std::string& word : FSkippedGroups) FSkippedGroupStarts.Add(word);
  FBuffer.reserve(kRTFReaderRunLength + 4);
}

TebRTFReader::~TebRTFReader() = default;

void TebRTFReader::ParseRTF(std::string_view ARTF) {
  FBoldState = ftbsNone;
  FGroupCount = 0;
  FDestinationGroupCount = 0;
  FRTFDestination = rtfDocument;
  FSkipCharsOrRTFControls = 0;
  FCharStateStack.clear();
  FBuffer.clear();
  FPending = {};
  FResumeAt = 0;
  FNextControlAsText = false;
  // The caller's text is read in place unless it has to be rewritten.
  FPrepared.clear();
  FRTFString = PrepareRTFText(ARTF, FPrepared) ? std::string_view(FPrepared) : ARTF;
  FEnteredSkippedGroup = false;
  FSkipTo = 0;
  TRTFTokenizer tokenizer(FRTFString);
  std::size_t tokenizerStart = 0;  // where in the text the tokenizer's source starts
  TRTFToken token;
  while (tokenizer.Next(token)) {
    token.Offset += tokenizerStart;
    if (token.Offset + token.Length <= FResumeAt) continue;
    if (token.Offset < FResumeAt) {
      // Only a text run can straddle the resume point.
      if (token.Kind == TRTFTokenKind::Text) {
        HandleTextRun(FRTFString.substr(FResumeAt, token.Offset + token.Length - FResumeAt));
      }
      continue;
    }
    HandleToken(token);
    if (FSkipTo != 0) {
      // A skipped group's content passed by: its closing brace is the next token.
      tokenizerStart = FSkipTo;
      tokenizer = TRTFTokenizer(FRTFString.substr(tokenizerStart));
      FSkipTo = 0;
    }
  }
  FlushBuffer();
}

void TebRTFReader::PassSkippedGroup(const TRTFToken& token) {
  FEnteredSkippedGroup = false;
  // A word outside any group leaves the rest of the document ignored.
  if (FGroupCount == 0 || !SkipsIgnoredGroups()) return;
  std::size_t from = token.Offset + token.Length;
  if (FNextControlAsText) {
    // The control after the word is text of the group, as far as its token goes.
    TRTFTokenizer next(FRTFString.substr(from));
    TRTFToken control;
    if (!next.Next(control)) return;
    from += control.Length;
  }
  const std::size_t end =
      FindRTFGroupEnd(FRTFString, from, kRTFMaxGroupDepth - FGroupCount, DestinationWords());
  if (end == std::string_view::npos) return;
  FSkipTo = end;
  FNextControlAsText = false;
}

inline void TebRTFReader::HandleToken(const TRTFToken& token) {
  const bool controlAsText = FNextControlAsText;
  FNextControlAsText = false;
  switch (token.Kind) {
    case TRTFTokenKind::Text:
      HandleTextRun(token.Text);
      return;
    case TRTFTokenKind::LineBreak:
      return;
    case TRTFTokenKind::GroupOpen:
      FSkipCharsOrRTFControls = 0;
      FlushBuffer();
      GroupStart();
      return;
    case TRTFTokenKind::GroupClose:
      FSkipCharsOrRTFControls = 0;
      FlushBuffer();
      GroupEnd();
      return;
    default:
      break;
  }
  FlushBuffer();
  if (controlAsText) {
    // The backslash was taken by the destination word before it.
    HandleTextRun(FRTFString.substr(token.Offset + 1, token.Length - 1));
    return;
  }
  switch (token.Kind) {
    case TRTFTokenKind::HexByte: {
      const std::string_view digits = FRTFString.substr(token.Offset + 2, 2);
      FResumeAt = token.Offset + 2 + digits.size();
      DispatchControl("'", digits);
      return;
    }
    case TRTFTokenKind::Binary:
      // A length past the integer range raises the conversion error.
      if (token.Overflow) StrToInt(RawParameter(token));
      DispatchControl("bin", std::to_string(token.Parameter));
      FEnteredSkippedGroup = false;
      return;
    case TRTFTokenKind::ControlSymbol:
      if (token.Text.empty()) return;
      DispatchOpeningControl(token.Text, {},
                             token.Offset + token.Length < FRTFString.size() &&
                                 FRTFString[token.Offset + token.Length] == '\\');
      return;
    case TRTFTokenKind::ControlWord:
      DispatchOpeningControl(token.Text,
                             token.HasParameter ? RawParameter(token) : std::string_view(),
                             token.Delimiter == '\\');
      if (FEnteredSkippedGroup) PassSkippedGroup(token);
      return;
    default:
      return;
  }
}

// A word that opens an ignored destination leaves the reader in plain text, so when "\" ended it
// the control after it is read as text: "{\*\fldinst MERGEFIELD Name}" gives the destination
// text "fldinst MERGEFIELD Name".
inline void TebRTFReader::DispatchOpeningControl(std::string_view AControl,
                                          std::string_view AControlParam,
                                          bool endedByBackslash) {
  FOpenedDestination = false;
  DispatchControl(AControl, AControlParam);
  FNextControlAsText = FOpenedDestination && endedByBackslash;
  FOpenedDestination = false;
}

// The parameter as written, so that one past the integer range reaches the handlers unclamped:
// that of "\bin", or of a word whose digits a "-" carries on, as far as the digits and signs
// that follow.
std::string_view TebRTFReader::RawParameterCarriedOn(const TRTFToken& token) const {
  const std::size_t letters = token.Kind == TRTFTokenKind::Binary ? 3 : token.Text.size();
  const std::size_t start = token.Offset + 1 + letters;
  std::size_t end = token.Kind == TRTFTokenKind::Binary
                        ? start
                        : token.Offset + token.Length - (token.Delimiter == ' ' ? 1 : 0);
  if (token.Kind != TRTFTokenKind::Binary && token.Delimiter != '-') {
    return FRTFString.substr(start, end - start);
  }
  while (end < FRTFString.size() &&
         (FRTFString[end] == '-' || (FRTFString[end] >= '0' && FRTFString[end] <= '9'))) {
    ++end;
  }
  return FRTFString.substr(start, end - start);
}

// A run that joins others in the buffer.
void TebRTFReader::BufferTextRun(std::string_view text) {
  TakePending();
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (FSkipCharsOrRTFControls == 0 && text[pos] != '\0') {
      // Plain text goes in whole stretches up to the run length, never splitting a character.
      if (FBuffer.size() >= kRTFReaderRunLength) FlushBuffer();
      std::size_t end = std::min(text.size(), pos + (kRTFReaderRunLength - FBuffer.size()));
      // Runs between controls are mostly short, for which a plain scan beats the call.
      if (end - pos <= kShortScan) {
        for (std::size_t at = pos; at < end; ++at) {
          if (text[at] == '\0') {
            end = at;
            break;
          }
        }
      } else if (const void* nul = ::memchr(text.data() + pos, '\0', end - pos)) {
        end = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
      }
      while (end < text.size() && end > pos && Utf8IsContinuationByte(text[end])) --end;
      if (end > pos) {
        FBuffer.append(text.substr(pos, end - pos));
        pos = end;
        continue;
      }
    }
    const std::size_t start = pos;
    Utf8DecodeNext(text, pos);
    if (text[start] == '\0') continue;
    if (FSkipCharsOrRTFControls > 0) {
      --FSkipCharsOrRTFControls;
      continue;
    }
    AppendToBuffer(text.substr(start, pos - start));
  }
}

void TebRTFReader::AppendToBuffer(std::string_view character) {
  if (FBuffer.size() + character.size() > kRTFReaderRunLength) FlushBuffer();
  FBuffer.append(character);
}

void TebRTFReader::TakePending() {
  if (FPending.empty()) return;
  FBuffer.assign(FPending);
  FPending = {};
}

void TebRTFReader::DeliverBuffer() {
  // No operation writes into the buffer while its run is delivered.
  if (!FPending.empty()) {
    BufferOutput(FPending);
    FPending = {};
    return;
  }
  BufferOutput(FBuffer);
  FBuffer.clear();
}

void TebRTFReader::BufferOutput(std::string_view AText) { OutputText(std::string(AText), otText); }

void TebRTFReader::OutputText(const std::string& AText, TOutputType AOutputType) {
  BeforeOutput(AText, AOutputType);
  if (FRTFDestination == rtfOther) DestinationOutput(AText);
  else DocumentOutput(AText, AOutputType);
}

void TebRTFReader::SkipCharsAfterUnicode(int N) { FSkipCharsOrRTFControls = N + 1; }

inline void TebRTFReader::DispatchControl(std::string_view AControl,
                                   std::string_view AControlParam) {
  if (FSkipCharsOrRTFControls == 0) {
    if (FRTFDestination == rtfDocument) {
      if (!HandleControl(AControl, AControlParam)) BuiltInControl(AControl, AControlParam);
    } else {
      DestinationControl(AControl, AControlParam);
    }
  }
  if (FSkipCharsOrRTFControls > 0) --FSkipCharsOrRTFControls;
}

inline void TebRTFReader::BuiltInControl(std::string_view AControl,
                                         std::string_view AControlParam) {
  const bool isSymbol = AControl.size() == 1 && AControlParam.empty() &&
                        !IsRTFWord(AControl, "*") && !IsRTFWord(AControl, "'") &&
                        !IsRTFReaderLetter(AControl[0]);
  if (isSymbol) {
    const char symbol = AControl[0];
    if (symbol == '\r' || symbol == '\n') {
      DispatchLineBreakPar();
      return;
    }
    if (symbol == '-' || symbol == '\\' || symbol == '{' || symbol == '}') FBuffer = AControl;
    else if (symbol == '_') FBuffer = "-";
    else if (symbol == '~') FBuffer = " ";
    return;
  }
  if (BuiltInTextControl(AControl, AControlParam)) return;
  if (IsRTFWord(AControl, "*") || IsRTFWord(AControl, "info") ||
      IsRTFWord(AControl, "annotation")) {
    EnterIgnoredDestination();
  } else if (IsSkippedGroup(AControl)) {
    EnterIgnoredDestination();
    FEnteredSkippedGroup = true;
  } else if (IsRTFWord(AControl, "b") || IsRTFWord(AControl, "i") || IsRTFWord(AControl, "plain")) {
    ChangeCharState(AControl, AControlParam);
  }
}

inline bool TebRTFReader::BuiltInTextControl(std::string_view AControl,
                                             std::string_view AControlParam) {
  static constexpr TRTFWordStarts kTextWords{
      "'",      "par",     "tab",     "line",      "page",     "emdash", "endash",
      "lquote", "rquote",  "emspace", "enspace",   "ldblquote", "rdblquote"};
  return kTextWords.MayHold(AControl) && BuiltInTextWord(AControl, AControlParam);
}

// The words that stand for text, looked up by their length first.
bool TebRTFReader::BuiltInTextWord(std::string_view AControl, std::string_view AControlParam) {
  switch (AControl.size()) {
    case 1:
      if (!IsRTFWord(AControl, "'")) return false;
      OutputText(RTFHexEscapeToText(AControlParam, FPerformCharSubstitutions), otText);
      return true;
    case 3:
      if (IsRTFWord(AControl, "par")) {
        OutputText(kRTFReaderParText, otNewLine);
        OutputText(kRTFReaderParText, otNewLine);
        return true;
      }
      if (!IsRTFWord(AControl, "tab")) return false;
      OutputText("        ", otText);
      return true;
    case 4:
      if (IsRTFWord(AControl, "line")) {
        OutputText("\n\r", otNewLine);
        return true;
      }
      if (!IsRTFWord(AControl, "page")) return false;
      OutputText(kRTFReaderPageText, otNewLine);
      return true;
    case 6:
      if (IsRTFWord(AControl, "emdash") || IsRTFWord(AControl, "endash")) {
        OutputText("-", otText);
        return true;
      }
      if (!IsRTFWord(AControl, "lquote") && !IsRTFWord(AControl, "rquote")) return false;
      OutputText("'", otText);
      return true;
    case 7:
      if (!IsRTFWord(AControl, "emspace") && !IsRTFWord(AControl, "enspace")) return false;
      OutputText(" ", otText);
      return true;
    case 9:
      if (!IsRTFWord(AControl, "ldblquote") && !IsRTFWord(AControl, "rdblquote")) return false;
      OutputText("\"", otText);
      return true;
    default:
      return false;
  }
}

inline bool TebRTFReader::IsSkippedGroup(std::string_view word) const {
  return FSkippedGroupStarts.MayHold(word) && IsSkippedGroupWord(word);
}

bool TebRTFReader::IsSkippedGroupWord(std::string_view word) const {
  // Control words are short: lower-cased on the stack, not in a new string.
  char lower[32];
  if (word.size() > sizeof lower) {
    return std::binary_search(FSkippedGroups.begin(), FSkippedGroups.end(), LowerCaseWord(word));
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return std::binary_search(FSkippedGroups.begin(), FSkippedGroups.end(),
                            std::string_view(lower, word.size()), std::less<>());
}

// "\" before a line break.
void TebRTFReader::DispatchLineBreakPar() { DispatchControl("par", ""); }

void TebRTFReader::EnterIgnoredDestination() {
  FRTFDestination = rtfOther;
  if (FDestinationGroupCount == 0) FDestinationGroupCount = FGroupCount;
  FOpenedDestination = true;
  DestinationChanged(true);
}

void TebRTFReader::ChangeCharState(std::string_view AControl,
                                   std::string_view AControlParam) {
  const TebRTFCharState before = FCharState;
  if (IsRTFWord(AControl, "b")) FCharState.SetBold(AControlParam != "0");
  else if (IsRTFWord(AControl, "i")) FCharState.SetItalic(AControlParam != "0");
  else FCharState.Reset();
  if (!FCharState.IsEqual(before)) CharStateChanged(before, FCharState);
}

void TebRTFReader::GroupStart() {
  FSkipCharsOrRTFControls = 0;
  if (FGroupCount >= kRTFMaxGroupDepth) throw ERTFError(kRTFNestedTooDeeply);
  ++FGroupCount;
  FCharStateStack.push_back(FCharState);
}

void TebRTFReader::GroupEnd() {
  FSkipCharsOrRTFControls = 0;
  if (FGroupCount == 0) return;
  const TebRTFCharState replaced = FCharState;
  if (!FCharStateStack.empty()) {
    FCharState = FCharStateStack.back();
    FCharStateStack.pop_back();
  }
  if (!FCharState.IsEqual(replaced)) CharStateChanged(replaced, FCharState);
  --FGroupCount;
  if (FRTFDestination == rtfOther && FGroupCount < FDestinationGroupCount) {
    FlushBuffer();
    FRTFDestination = rtfDocument;
    DestinationChanged(false);
    FDestinationGroupCount = 0;
  }
  GroupLevelChanged(FGroupCount);
}

}  // namespace halyard::rtf2hl7
