/*
 * Turns pattern, number and quoted text into ADL's spelling and back, and holds the working parts
 * a parse builds on. The text routines return new strings and change no shared state; quoting and
 * unquoting are inverses, so a change to one needs the same change in the other. Dictionary keys
 * are unquoted as they enter a node name, while the list and number variants build theirs each
 * time it is asked for. Tree elements keep no reference count of their own but pass counting on to
 * their controller. Popping or peeking an empty stack raises an error instead of giving a default.
 */
#include "archetype/adl/ADLUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLMatches.h"
#include "archetype/adl/ADLcADL.h"
#include "core/FormatSettings.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {

namespace {


// Cuts every byte up to 0x20 from both ends, so tabs and line breaks go as well as blanks. The
// unsigned cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise compare as
// negative and be trimmed.
std::string Trimmed(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 0x20) --end;
  return std::string(s.substr(begin, end - begin));
}

// The pattern upper-cased without blanks, "-" and "X".
std::string CleanPattern(std::string_view pattern) {
  std::string cleaned;
  // Upper-casing first lets the one test for "X" drop "x" too. Colons, "T" and "?" stay and count
  // towards the length the callers measure.
  for (char ch : UpperCase(pattern)) {
    if (ch != ' ' && ch != '-' && ch != 'X') cleaned += ch;
  }
  return cleaned;
}

}  // namespace

std::string MatchTypeName(int matchType) {
  if (matchType < 0 || matchType >= kADLMatchTypeCount) matchType = 0;
  return ADLMatchTypeName(static_cast<TcADLMatchType>(matchType));
}

std::string ComparatorText(int comparator) {
  // Indexed by TcADLComparator, so the order here must follow the enumeration: compLE is 2 and
  // gives "<=".
  static constexpr std::array<const char*, 6> kTexts = {">=", ">", "<=", "<", "<>", "="};
  if (comparator < 0 || comparator >= static_cast<int>(kTexts.size())) return {};
  return kTexts[static_cast<std::size_t>(comparator)];
}

void ADLAssertionFailed(const char* text) { throw EAssertionFailed(text); }

void ADLIndent(TStringBuffer& sb, int count) {
  for (int i = 0; i < count; ++i) sb.AddString("  ");
}

TdADLListPosition ADLListPosition(int index, int count, std::string_view version) {
  if (version != "1.1") return lpMiddle;
  // Tested before the first position, since the only item of a list also has index 0.
  if (count == 1) return lpSingle;
  if (index == 0) return lpFirst;
  if (index == count - 1) return lpLast;
  return lpMiddle;
}

std::string ExtractBracketed(std::string_view s) {
  std::size_t open = s.find('[');
  std::size_t close = s.find(']');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
  return std::string(s.substr(open + 1, close - open - 1));
}

std::string ResolveADLEscapes(std::string_view s) {
  std::string result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      // The increment steps onto the escaped character, which is copied even when it is itself a
      // backslash. A backslash ending the text has nothing after it and is dropped.
      if (++i >= s.size()) break;
    }
    result += s[i];
  }
  return result;
}

std::string ADLWithoutFirstCharacter(std::string_view s) {
  if (s.empty()) return {};
  std::size_t start = 1;
  while (start < s.size() && Utf8IsContinuationByte(s[start])) ++start;
  return std::string(s.substr(start));
}

std::string ADLFill(std::string pattern, std::string_view value) {
  const std::size_t at = pattern.find("%s");
  // Only the first "%s" is filled, and a "%s" inside the value is left as it is.
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

std::string ADLWithoutLastCharacter(std::string_view s) {
  if (s.empty()) return {};
  // Steps back over continuation bytes to the lead byte, so the cut never leaves half a character.
  std::size_t cut = s.size() - 1;
  while (cut > 0 && Utf8IsContinuationByte(s[cut])) --cut;
  return std::string(s.substr(0, cut));
}

std::string ADLCommentText(std::string_view text) {
  std::string comment(text);
  for (char& c : comment)
    if (c == '\n' || c == '\r') c = ' ';
  return comment;
}

std::string ADLUnquote(std::string_view s) {
  std::string text = Trimmed(s);
  if (text.empty() || (text.front() != '"' && text.front() != '\'')) return text;
  // The quotes go before the escapes are resolved, so an escaped quote inside survives: "a\"b"
  // becomes a\"b and then a"b. A text that is one lone quote gives an empty string, as both
  // helpers accept empty input.
  std::string inner = ADLWithoutLastCharacter(ADLWithoutFirstCharacter(text));
  if (inner.find('\\') != std::string::npos) return ResolveADLEscapes(inner);
  return inner;
}

std::string DatePatternToADL(std::string_view pattern) {
  if (Trimmed(pattern).empty()) return "yyyy-?\?-?\?";
  // Only the count of characters left decides: "yyyy-mm-dd" leaves 8, "yyyy-mm-xx" leaves 6 and
  // "yyyy-xx-xx" leaves 4.
  std::size_t length = CleanPattern(pattern).size();
  if (length >= 8) return "yyyy-MM-dd";
  if (length == 4) return "yyyy-?\?-?\?";
  return "yyyy-MM-?\?";
}

std::string DateTimePatternToADL(std::string_view pattern) {
  if (Trimmed(pattern).empty()) return "yyyy-MM-ddT?\?:?\?:XX";
  std::size_t length = CleanPattern(pattern).size();
  // The tests run from the longest length down, so their order matters: "yyyymmddhhmm" leaves 12,
  // misses 13 and takes the form with minutes. A pattern of nothing but "X" leaves 0 and gets the
  // full form.
  if (length == 0 || length >= 13) return "yyyy-MM-ddThh:mm:ss";
  if (length >= 11) return "yyyy-MM-ddThh:mm:XX";
  if (length >= 9) return "yyyy-MM-ddThh:?\?:XX";
  if (length >= 7) return "yyyy-MM-ddT?\?:?\?:XX";
  if (length >= 5) return "yyyy-MM-?\?T?\?:?\?:XX";
  return "yyyy-?\?-?\?T?\?:?\?:XX";
}

std::string ADLFloatToStr(double value) {
  static const TFormatSettings kPointSettings;
  return FloatToStr(value, kPointSettings);
}

std::string ADLRealToStr(double value) {
  std::string text = ADLFloatToStr(value);
  // A text with a point or an exponent already reads as a real, and infinities and NaN have no
  // digits to extend. So 3 gives "3.0" while 2.5 stays "2.5".
  if (!std::isfinite(value) || text.find_first_of(".eE") != std::string::npos) return text;
  return text + ".0";
}

std::string ADLQuoted(std::string_view text, char quote) {
  std::string quoted(1, quote);
  for (char ch : text) {
    if (ch == '\\' || ch == quote) quoted += '\\';
    quoted += ch;
  }
  quoted += quote;
  return quoted;
}

std::string ADLJoinIntegers(const std::vector<std::int32_t>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(values[i]);
  }
  return text;
}

std::string ADLJoin(const std::vector<std::string>& values, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += separator;
    text += values[i];
  }
  return text;
}

// Without a controller the answer is a constant 1, so a release never reports that the last
// reference has gone.
std::int32_t TADLAggregated::_AddRef() { return FController ? FController->_AddRef() : 1; }
std::int32_t TADLAggregated::_Release() { return FController ? FController->_Release() : 1; }

TdADLNodeName::TdADLNodeName(std::string_view attributeId, std::string_view qualifier,
                             TdADLNodeType nodeType)
    : FAttribute_Id(attributeId), FNodeType(nodeType), FQualifier(ADLUnquote(qualifier)) {}

void TdADLNodeName::SetQualifier(std::string_view value) { FQualifier = ADLUnquote(value); }

// The base gets an empty key because the override of Qualifier reads the list instead.
TdADLNodenameStringList::TdADLNodenameStringList(std::string_view attributeId,
                                                 std::vector<std::string> lines)
    : TdADLNodeName(attributeId, "", dNodeStringList), FStringList(std::move(lines)) {}

std::string TdADLNodenameStringList::Qualifier() const { return ADLJoin(FStringList, ", "); }

TdADLNodeNameIntegerList::TdADLNodeNameIntegerList(
    std::string_view attributeId, std::unique_ptr<std::vector<std::int32_t>> integers)
    : TdADLNodeName(attributeId, "", dNodeIntegerList), FIntegerList(std::move(integers)) {}

std::string TdADLNodeNameIntegerList::Qualifier() const {
  // A null list is an error, whereas an empty one gives an empty key.
  if (!FIntegerList) ADLAssertionFailed();
  return ADLJoinIntegers(*FIntegerList);
}

TdADLNodeNameExtended::TdADLNodeNameExtended(std::string_view attributeId, double value)
    : TdADLNodeName(attributeId, "", dNodeExtended), FExtended(value) {}

std::string TdADLNodeNameExtended::Qualifier() const { return ADLFloatToStr(FExtended); }

void RaiseEmptyStack() { throw EListError("List index out of bounds (-1)"); }

std::int32_t TStateStack::Peek() const {
  if (FStack.empty()) RaiseEmptyStack();
  return FStack.back();
}

std::int32_t TStateStack::Pop() {
  // Peek raises on an empty stack before pop_back runs, which would be undefined there.
  std::int32_t top = Peek();
  FStack.pop_back();
  return top;
}

// Constructor and destructor are defined here because the header only forward-declares the types
// its unique_ptr members own, and deleting them needs the complete types.
TcADLStackItem::TcADLStackItem() = default;
TcADLStackItem::~TcADLStackItem() = default;

// Parts the parse has already set are kept; only null ones get a default.
void TcADLStackItem::FixNullObjects(IArchetype* controller) {
  if (!Occurrences) Occurrences = std::make_unique<TOccurrences>(controller, 1);
  if (!Cardinality) {
    Cardinality = std::make_unique<TRangeOccurrences>(controller, 1, kADLUnbounded);
  }
  if (!Match) Match = std::make_unique<TObjectmatch>(controller, "");
}

TTreeItem::TTreeItem(IArchetype* controller, std::string displayText1, std::string displayText2,
                     std::string expandedTerm, std::int32_t imageIndex)
    : TADLAggregated(controller),
      FDisplayText1(std::move(displayText1)),
      FDisplayText2(std::move(displayText2)),
      FExpandedTerm(std::move(expandedTerm)),
      FimageIndex(imageIndex) {}

std::string TTreeItem::DisplayText(int index) {
  switch (index) {
    // Index -1 asks for both texts in one, as "first : second".
    case -1: return FDisplayText1 + " : " + FDisplayText2;
    case 0: return FDisplayText1;
    case 1: return FDisplayText2;
    default: return {};
  }
}

}  // namespace halyard::adl
