// Group rules of our RTF readers: destinations, "\uc"/"\u" with fallbacks and surrogate pairs,
// and text bytes decoded in the code page of "\ansicpg" or the current font's "\fcharset".
#include "rtf/RTFGroupState.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>

#include "core/Encoding.h"
#include "core/FrameworkLog.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "rtf/RTFExceptions.h"

namespace halyard {

namespace {

// Turns RTF tokens into UTF-8 text and tells the reader which tokens are left for it to act on.
// Feed moves the group stack on braces and sends symbols and words to their own handlers. Text
// bytes wait undecoded with the code page they arrived under, while code points are written
// straight to the collected text. So whatever writes a code point or changes group or font flushes
// the waiting bytes first, which keeps the text in document order. Tokens must come in order,
// because fallback counts, surrogate halves and "\*" carry over from one token to the next.
constexpr char32_t kRTFReplacement = 0xFFFD;

// Destinations that need no "\*" before them; an unknown one after "\*" is skipped whole.
constexpr std::array<std::string_view, 49> kRTFKnownDestinations = {
    "annotation", "atnauthor", "atnid", "author", "buptim", "colortbl", "comment", "company",
    "creatim", "doccomm", "field", "fldinst", "fldrslt", "fonttbl", "footer", "footerf", "footerl",
    "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc", "header", "headerf", "headerl", "headerr",
    "hlypagefooter", "hlypageheader", "info", "keywords", "listtext", "nesttableprops",
    "nonshppict", "object", "operator", "pict", "pntext", "pntxta", "pntxtb", "printim", "result",
    "revtim", "shp", "shpinst", "shppict", "shprslt", "stylesheet", "subject", "title"};
// IsKnownDestination uses a binary search, which misses words in an unsorted table; a new row out
// of order stops the build here.
static_assert(std::is_sorted(kRTFKnownDestinations.begin(), kRTFKnownDestinations.end()));

// Character words: text written as a control word.
struct TRTFCharacterWord {
  std::string_view Word;
  char32_t CodePoint;
};
constexpr std::array<TRTFCharacterWord, 13> kRTFCharacterWords = {{{"tab", U'\t'},
                                                                   {"emdash", 0x2014},
                                                                   {"endash", 0x2013},
                                                                   {"emspace", 0x2003},
                                                                   {"enspace", 0x2002},
                                                                   {"qmspace", 0x2005},
                                                                   {"bullet", 0x2022},
                                                                   {"lquote", 0x2018},
                                                                   {"rquote", 0x2019},
                                                                   {"ldblquote", 0x201C},
                                                                   {"rdblquote", 0x201D},
                                                                   {"zwj", 0x200D},
                                                                   {"zwnj", 0x200C}}};

// One iconv conversion, closed on every path.
class TRTFIconv {
 public:
  // iconv_open reports an unknown code page name by returning the handle value -1, not null, so
  // Valid must be asked before Convert is called.
  explicit TRTFIconv(const std::string& fromCode)
      : FHandle(iconv_open("UTF-8", fromCode.c_str())) {}
  ~TRTFIconv() {
    if (Valid()) iconv_close(FHandle);
  }
  // A copy would close the same handle a second time.
  TRTFIconv(const TRTFIconv&) = delete;
  TRTFIconv& operator=(const TRTFIconv&) = delete;
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `bytes`; a byte that starts no valid sequence becomes U+FFFD.
  std::string Convert(std::string_view bytes) {
    std::string out;
    std::array<char, 4096> buffer;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Each turn converts at most one buffer of output. E2BIG only means that the buffer is full:
    // iconv has already moved `in` and `inLeft` past what it converted, so the next turn goes on
    // from there with an empty buffer.
    while (inLeft > 0) {
      char* outPtr = buffer.data();
      std::size_t outLeft = buffer.size();
      const std::size_t done = iconv(FHandle, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
      if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut at the end): one byte is replaced and skipped.
      Utf8Append(out, kRTFReplacement);
      ++in;
      --inLeft;
      // Puts the converter back in its initial shift state, so that the bytes after a bad one are
      // read afresh.
      iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t FHandle;
};

// Most pages follow the "CP" pattern, so 932 gives "CP932"; the cases above the default are pages
// asked for under another name.
std::string RTFIconvName(unsigned codePage) {
  switch (codePage) {
    case 10000:
      return "MACINTOSH";
    case 20127:
      return "ASCII";
    case 20866:
      return "KOI8-R";
    default:
      return "CP" + std::to_string(codePage);
  }
}

}  // namespace

// `known` turns false only when iconv refuses the page name. Bytes that are invalid in a known
// page leave it true.
std::string DecodeRTFCodePage(std::string_view bytes, unsigned codePage, bool* known) {
  if (known) *known = true;
  switch (codePage) {
    case 1252:
      return DecodeText(bytes, teWindows1252);
    case 28591:
      return DecodeText(bytes, teLatin1);
    case 65001:
      return DecodeText(bytes, teUTF8);
    default:
      break;
  }
  TRTFIconv converter(RTFIconvName(codePage));
  if (converter.Valid()) return converter.Convert(bytes);
  if (known) *known = false;
  return DecodeText(bytes, teWindows1252);
}

// A charset that is not listed reads as 1252. For example, 204 gives 1251, while 1 gives 0, which
// CodePage later replaces with the document's page.
unsigned RTFCharsetCodePage(int charset) {
  struct TCharset {
    int Charset;
    unsigned CodePage;
  };
  static constexpr TCharset kCharsets[] = {
      {0, 1252},   {1, 0},      {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
      {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
      {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850}};
  for (const TCharset& entry : kCharsets) {
    if (entry.Charset == charset) return entry.CodePage;
  }
  return 1252;
}

bool TRTFGroupState::IsKnownDestination(std::string_view word) {
  return std::binary_search(kRTFKnownDestinations.begin(), kRTFKnownDestinations.end(), word);
}

TRTFGroupState::TRTFGroupState() {
  // This base group lies below the document's own and is not popped, so FGroups.back() is valid
  // even before the first "{" and after surplus "}".
  FGroups.emplace_back();
}

// The group's font, or the default font if it has set none, is looked up in the font table's
// pages. A font without an entry, or with page 0 from "\fcharset1", falls back to the document's
// page.
unsigned TRTFGroupState::CodePage() const {
  const int font = FGroups.back().Font < 0 ? FDefaultFont : FGroups.back().Font;
  const auto found = FFontCodePages.find(font);
  return found == FFontCodePages.end() || found->second == 0 ? FDocumentCodePage : found->second;
}

TRTFTokenUse TRTFGroupState::Feed(const TRTFToken& token) {
  switch (token.Kind) {
    case TRTFTokenKind::GroupOpen:
      OpenGroup();
      return TRTFTokenUse::Handled;
    case TRTFTokenKind::GroupClose:
      CloseGroup();
      return TRTFTokenUse::Handled;
    case TRTFTokenKind::LineBreak:
      return TRTFTokenUse::Handled;
    default:
      break;
  }
  // Braces were dealt with above, so nesting is still counted inside a skipped group and its own
  // "}" ends the skip.
  if (Skipping()) {
    FIgnorableNext = false;
    return TRTFTokenUse::Skipped;
  }
  switch (token.Kind) {
    case TRTFTokenKind::Text:
      if (FFallbackLeft > 0) {
        // Fallback characters in plain text are counted as bytes. With one left, the text "-abc"
        // loses "-" and adds "abc"; with three left, the text "ab" is dropped whole and one stays
        // for the next token.
        const std::size_t skipped = std::min<std::size_t>(token.Text.size(), FFallbackLeft);
        FFallbackLeft -= static_cast<int>(skipped);
        AppendBytes(token.Text.substr(skipped));
      } else {
        AppendBytes(token.Text);
      }
      return TRTFTokenUse::Handled;
    case TRTFTokenKind::HexByte:
      if (SkipFallback()) return TRTFTokenUse::Skipped;
      if (token.HexValue >= 0) AppendBytes(std::string(1, static_cast<char>(token.HexValue)));
      return TRTFTokenUse::Handled;
    case TRTFTokenKind::Binary:
      // A whole "\bin" block counts as one fallback character, whatever its length.
      if (SkipFallback()) return TRTFTokenUse::Skipped;
      return TRTFTokenUse::Control;
    case TRTFTokenKind::ControlSymbol:
      return FeedSymbol(token);
    default:
      return FeedWord(token);
  }
}

void TRTFGroupState::OpenGroup() {
  // Checked before the push: the group that brings the depth to 1000 opens, the next one raises
  // and leaves the stack as it was.
  if (Depth() >= kRTFMaxGroupDepth) throw ERTFError(kRTFNestedTooDeeply);
  FlushBytes();
  FFallbackLeft = 0;
  FIgnorableNext = false;
  // A group inherits its parent's destination, skip and Unicode count until it sets its own.
  FGroups.push_back(FGroups.back());
}

void TRTFGroupState::CloseGroup() {
  FFallbackLeft = 0;
  FIgnorableNext = false;
  if (FGroups.size() <= 1) {
    ++FSurplusCloses;
    return;
  }
  FlushBytes();
  // Groups inside the font table inherit its destination, so the close of one font's group also
  // forgets the font being defined. A later "\fcharset" then needs a new "\f" first.
  if (FGroups.back().Destination == "fonttbl") FTableFont = -1;
  FGroups.pop_back();
}

bool TRTFGroupState::SkipFallback() {
  if (FFallbackLeft <= 0) return false;
  --FFallbackLeft;
  return true;
}

TRTFTokenUse TRTFGroupState::FeedSymbol(const TRTFToken& token) {
  // Comes before the switch because a symbol standing in a fallback, such as an escaped brace,
  // counts as one character and must add no text.
  if (SkipFallback()) return TRTFTokenUse::Skipped;
  const char symbol = token.Text.empty() ? '\0' : token.Text[0];
  switch (symbol) {
    case '*':
      FIgnorableNext = true;
      return TRTFTokenUse::Handled;
    case '\\':
    case '{':
    case '}':
      AppendBytes(token.Text);
      return TRTFTokenUse::Handled;
    case '~':
      AppendCodePoint(0x00A0);
      return TRTFTokenUse::Handled;
    case '_':
      AppendCodePoint(0x2011);
      return TRTFTokenUse::Handled;
    // These symbols and an empty one are taken without adding any text.
    case '-':
    case '|':
    case ':':
    case '\0':
      return TRTFTokenUse::Handled;
    default:
      return TRTFTokenUse::Control;
  }
}

TRTFTokenUse TRTFGroupState::FeedWord(const TRTFToken& token) {
  // "\*" applies to the next control word only, so the flag is cleared before any of the returns
  // below.
  const bool ignorable = FIgnorableNext;
  FIgnorableNext = false;
  const std::string_view word = token.Text;
  if (word == "u" && token.HasParameter) {
    // The fallback of an earlier "\u" ends here: a "\u" is not a fallback character.
    FFallbackLeft = 0;
    AppendUnicode(token.Parameter);
    FFallbackLeft = UnicodeSkip();
    return TRTFTokenUse::Handled;
  }
  if (SkipFallback()) return TRTFTokenUse::Skipped;
  TGroup& group = FGroups.back();
  if (ignorable || IsKnownDestination(word)) {
    group.Destination = std::string(word);
    // Skip is set on this group and copied into the groups opened inside it. A known destination
    // goes to the reader instead, which may still call SkipGroup.
    if (ignorable && !IsKnownDestination(word)) {
      group.Skip = true;
      return TRTFTokenUse::Skipped;
    }
    return TRTFTokenUse::Control;
  }
  if (word == "uc") {
    // A missing or negative count falls back to 1.
    group.UnicodeSkip = token.HasParameter && token.Parameter >= 0 ? token.Parameter : 1;
    return TRTFTokenUse::Handled;
  }
  for (const TRTFCharacterWord& entry : kRTFCharacterWords) {
    if (entry.Word == word) {
      AppendCodePoint(entry.CodePoint);
      return TRTFTokenUse::Handled;
    }
  }
  const int parameter = token.HasParameter ? token.Parameter : 0;
  // Changes the page for bytes still to come; bytes already waiting keep the page stored with
  // them.
  if (word == "ansicpg" && token.HasParameter && parameter > 0) {
    FDocumentCodePage = static_cast<unsigned>(parameter);
  } else if (word == "mac") {
    FDocumentCodePage = 10000;
  } else if (word == "pc") {
    FDocumentCodePage = 437;
  } else if (word == "pca") {
    FDocumentCodePage = 850;
  } else if (word == "deff") {
    FDefaultFont = parameter;
  } else if (word == "plain") {
    FlushBytes();
    group.Font = -1;
  } else if (word == "f") {
    // Inside the font table "\f" names the entry being defined; elsewhere it selects the font of
    // the current group.
    if (group.Destination == "fonttbl") {
      FTableFont = parameter;
    } else {
      FlushBytes();
      group.Font = parameter;
    }
  } else if (word == "fcharset" && group.Destination == "fonttbl" && FTableFont >= 0) {
    FFontCodePages[FTableFont] = RTFCharsetCodePage(parameter);
  } else if (word == "cpg" && group.Destination == "fonttbl" && FTableFont >= 0 && parameter > 0) {
    // Writes the same entry as "\fcharset", so whichever of the two comes later for a font decides
    // its page.
    FFontCodePages[FTableFont] = static_cast<unsigned>(parameter);
  }
  return TRTFTokenUse::Control;
}

// Bytes are gathered, not decoded one by one, because a character may be spread over several
// tokens: in page 932, "\'82\'a0" is the single character U+3042. A change of code page ends the
// run.
void TRTFGroupState::AppendBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  FlushSurrogate();
  const unsigned codePage = CodePage();
  if (!FPendingBytes.empty() && codePage != FPendingCodePage) FlushBytes();
  FPendingCodePage = codePage;
  FPendingBytes.append(bytes);
}

void TRTFGroupState::AppendCodePoint(char32_t codePoint) {
  FlushBytes();
  FlushSurrogate();
  Utf8Append(FText, codePoint);
}

void TRTFGroupState::AppendUnicode(std::int32_t value) {
  // RTF writes units above 32767 as negative numbers: -3913 becomes 61623, which is 0xF0B7. What
  // is still outside 16 bits becomes U+FFFD.
  const std::int64_t adjusted = value < 0 ? std::int64_t{value} + 65536 : value;
  if (adjusted < 0 || adjusted > 0xFFFF) {
    AppendCodePoint(kRTFReplacement);
    return;
  }
  const auto unit = static_cast<char16_t>(adjusted);
  if (unit >= 0xDC00 && unit <= 0xDFFF && FHighSurrogate != 0) {
    const char32_t joined = 0x10000 + ((char32_t{FHighSurrogate} - 0xD800) << 10) + (unit - 0xDC00);
    FHighSurrogate = 0;
    FlushBytes();
    Utf8Append(FText, joined);
    return;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    FlushBytes();
    // An earlier high half that found no partner becomes U+FFFD before the new one is held.
    FlushSurrogate();
    FHighSurrogate = unit;
    return;
  }
  if (unit == 0) return;
  // A low half with no high half before it cannot be written as UTF-8 and is replaced.
  AppendCodePoint(unit >= 0xDC00 && unit <= 0xDFFF ? kRTFReplacement : unit);
}

// Called before other text is added, so that a high half without its partner leaves U+FFFD in its
// place. Skipped fallback characters do not come through here, so a pair survives the fallback
// between its halves.
void TRTFGroupState::FlushSurrogate() {
  if (FHighSurrogate == 0) return;
  FHighSurrogate = 0;
  FlushBytes();
  Utf8Append(FText, kRTFReplacement);
}

void TRTFGroupState::FlushBytes() {
  if (FPendingBytes.empty()) return;
  bool known = true;
  // Uses the page stored with the bytes, not CodePage(), since the font or the document's page may
  // have changed since they came.
  FText += DecodeRTFCodePage(FPendingBytes, FPendingCodePage, &known);
  FPendingBytes.clear();
  // Logged once per state object, however many runs use an unknown page.
  if (!known && !FUnknownCodePageLogged) {
    FUnknownCodePageLogged = true;
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(3, "RTF code page not known, read as Windows-1252",
                      std::to_string(FPendingCodePage));
    }
  }
}

std::string TRTFGroupState::TakeText() {
  FlushBytes();
  std::string text;
  text.swap(FText);
  return text;
}

}  // namespace halyard
