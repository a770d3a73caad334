// The program's free text routines. Letter, digit and case tests are ASCII-only; routines that
// take a set of characters as a string compare code points, so multi-byte characters are never
// split.
#include "util/ebString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kPositionOutOfRange = "Position is out of range";
constexpr const char* kPositionIsLineTerminator = "Position is a line terminator";
constexpr const char* kIntegerWordsRange =
    "ConvertIntegerToWords: Integer \"%d\" not within range \"%d - %d\".";
constexpr int kIntegerWordsMax = 999999;

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// The code points of a set of characters given as text.
std::u32string CodePointsOf(std::string_view chars) {
  std::u32string result;
  for (char32_t codePoint : TUtf8CodePoints(chars)) result.push_back(codePoint);
  return result;
}

bool Contains(const std::u32string& set, char32_t codePoint) {
  return set.find(codePoint) != std::u32string::npos;
}

// Keeps the bytes for which `keep` holds. Only for ASCII classes: bytes of multi-byte sequences
// never satisfy them, so sequences go whole.
template <typename Pred>
std::string KeepBytes(std::string_view s, Pred keep) {
  std::string result;
  result.reserve(s.size());
  for (char c : s) {
    if (keep(c)) result.push_back(c);
  }
  return result;
}

// Keeps the characters (whole UTF-8 sequences) whose code point satisfies `keep`.
template <typename Pred>
std::string KeepCodePoints(std::string_view s, Pred keep) {
  std::string result;
  result.reserve(s.size());
  for (auto it = TUtf8CodePoints(s).begin(), end = TUtf8CodePoints(s).end(); it != end; ++it) {
    if (keep(*it)) result.append(s.substr(it.Offset(), it.Size()));
  }
  return result;
}

// Start of the last code point of `s` (s must not be empty).
std::size_t LastCodePointStart(std::string_view s) {
  std::size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && Utf8IsContinuationByte(s[start])) --start;
  return start;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Splitting and tokens

bool SplitAt(std::string_view s, int pos, int delimLen, std::string& left, std::string& right) {
  if (pos < 1) {
    left = std::string(s);
    right.clear();
    return false;
  }
  const std::size_t cut = std::min<std::size_t>(pos - 1, s.size());
  const std::size_t from = std::min<std::size_t>(cut + std::max(delimLen, 0), s.size());
  left = std::string(s.substr(0, cut));
  right = std::string(s.substr(from));
  return true;
}

bool SplitAtText(std::string_view s, std::string_view sep, std::string& left, std::string& right) {
  const std::size_t found = sep.empty() ? std::string_view::npos : s.find(sep);
  const int pos = found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
  return SplitAt(s, pos, static_cast<int>(sep.size()), left, right);
}

bool SplitAtLastText(std::string_view s, std::string_view sep, std::string& left,
                     std::string& right) {
  const std::size_t found = sep.empty() ? std::string_view::npos : s.rfind(sep);
  const int pos = found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
  return SplitAt(s, pos, static_cast<int>(sep.size()), left, right);
}

bool SplitInThree(std::string_view s, std::string_view sep, std::string& a, std::string& b,
                  std::string& c) {
  std::string rest;
  c.clear();
  if (!SplitAtText(s, sep, a, rest)) {
    b.clear();
    return false;
  }
  return SplitAtText(rest, sep, b, c);
}

bool SplitInFour(std::string_view s, std::string_view sep, std::string& a, std::string& b,
                 std::string& c, std::string& d) {
  d.clear();
  std::string rest;
  if (!SplitInThree(s, sep, a, b, rest)) {
    c = rest;
    return false;
  }
  return SplitAtText(rest, sep, c, d);
}

std::string FetchToken(std::string& s, char delim) {
  return FetchTokenText(s, std::string_view(&delim, 1));
}

std::string FetchTokenText(std::string& s, std::string_view sep) {
  const std::size_t found = sep.empty() ? std::string::npos : s.find(sep);
  std::string token;
  if (found == std::string::npos) {
    token = std::move(s);
    s.clear();
  } else {
    token = s.substr(0, found);
    s.erase(0, found + sep.size());
  }
  return token;
}

void SplitToList(std::string_view s, char delim, TStringList* list) {
  HALYARD_ASSERT(list != nullptr, "Assertion failure");
  list->Clear();
  std::string rest(s);
  while (!rest.empty()) list->Add(FetchToken(rest, delim));
}

void SplitToList(char delim, std::string_view s, TStringList* list) {
  HALYARD_ASSERT(list != nullptr, "Assertion failure");
  SplitToList(s, delim, list);
}

void SplitToListAtText(std::string_view s, std::string_view sep, TStringList* list) {
  HALYARD_ASSERT(list != nullptr, "Assertion failure");
  list->Clear();
  std::string rest(s);
  while (!rest.empty()) list->Add(FetchTokenText(rest, sep));
}

void SplitByDelimiters(std::string_view s, std::string_view delims, TStringList& list) {
  if (s.empty()) return;
  const std::u32string delimiters = CodePointsOf(delims);
  std::size_t pieceStart = 0;
  for (auto it = TUtf8CodePoints(s).begin(), end = TUtf8CodePoints(s).end(); it != end; ++it) {
    if (Contains(delimiters, *it)) {
      list.Add(s.substr(pieceStart, it.Offset() - pieceStart));
      pieceStart = it.Offset() + it.Size();
    }
  }
  list.Add(s.substr(pieceStart));
}

// ---------------------------------------------------------------------------------------------
// Finding and extracting

std::string TextBeforeChar(char ch, std::string_view s) {
  return std::string(s.substr(0, s.find(ch)));
}

std::string TextBeforeLastChar(char ch, std::string_view s) {
  return std::string(s.substr(0, s.rfind(ch)));
}

std::string TextBeforeStr(std::string_view sub, std::string_view s) {
  if (sub.empty()) return std::string(s);
  return std::string(s.substr(0, s.find(sub)));
}

std::string TextBeforeEquals(std::string_view s) {
  return TextBeforeChar('=', s);
}

std::string TextAfterChar(char ch, std::string_view s) {
  const std::size_t found = s.find(ch);
  return found == std::string_view::npos ? std::string() : std::string(s.substr(found + 1));
}

std::string TextAfterLastChar(char ch, std::string_view s) {
  const std::size_t found = s.rfind(ch);
  return found == std::string_view::npos ? std::string(s) : std::string(s.substr(found + 1));
}

std::string TextAfterDot(std::string_view s) {
  return TextAfterChar('.', s);
}

std::string TextAfterEquals(std::string_view s) {
  return TextAfterChar('=', s);
}

int LastPosOf(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  const std::size_t found = s.rfind(sub);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

int CountCharOccurrences(std::string_view s, std::string_view ch) {
  HALYARD_ASSERT(Utf8Length(ch) == 1, "Assertion failure");
  int count = 0;
  for (std::size_t found = s.find(ch); found != std::string_view::npos;
       found = s.find(ch, found + ch.size())) {
    ++count;
  }
  return count;
}

std::string FirstLineOf(std::string_view s) {
  return std::string(s.substr(0, s.find_first_of("\r\n")));
}

std::string FirstLineTrimmed(std::string_view s) {
  return Trim(FirstLineOf(s));
}

std::string FirstLines(std::string_view s, int n) {
  if (n <= 0) return std::string();
  std::size_t end = 0;
  for (int line = 0; line < n; ++line) {
    const std::size_t lf = s.find('\n', end);
    if (lf == std::string_view::npos) return std::string(s);
    end = lf + 1;
  }
  return std::string(s.substr(0, end));
}

std::string ExtractLineFromString(std::string_view s, int pos) {
  if (pos < 1 || static_cast<std::size_t>(pos) > s.size()) {
    throw EExtractLineFromStringPosIsOutOfRange(kPositionOutOfRange);
  }
  const std::size_t index = pos - 1;
  if (IsLineBreak(s[index]))
    throw EExtractLineFromStringPosIsLineTerminator(kPositionIsLineTerminator);
  std::size_t end = s.find_first_of("\r\n", index);
  if (end == std::string_view::npos) end = s.size();
  std::size_t start = 0;
  if (index > 0) {
    const std::size_t before = s.find_last_of("\r\n", index - 1);
    if (before != std::string_view::npos) start = before + 1;
  }
  return std::string(s.substr(start, end - start));
}

// ---------------------------------------------------------------------------------------------
// Tests

bool StartsWithText(std::string_view s, std::string_view prefix, bool caseSensitive) {
  if (prefix.size() > s.size()) return false;
  const std::string_view head = s.substr(0, prefix.size());
  return caseSensitive ? head == prefix : SameText(head, prefix);
}

bool EndsWithStr(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool SameTextAt(std::string_view sub, std::string_view s, int pos) {
  if (pos < 1 || sub.empty() || pos - 1 + sub.size() > s.size()) return false;
  return SameText(s.substr(pos - 1, sub.size()), sub);
}

bool MatchesAnyString(std::string_view s, const std::vector<std::string>& items,
                      bool caseSensitive) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& item) {
    return caseSensitive ? item == s : SameText(item, s);
  });
}

bool ContainsAnyChar(std::string_view s, std::string_view chars) {
  const std::u32string set = CodePointsOf(chars);
  for (char32_t codePoint : TUtf8CodePoints(s)) {
    if (Contains(set, codePoint)) return true;
  }
  return false;
}

bool ContainsAsciiLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), IsAsciiLetter);
}

bool AllCharsInSet(std::string_view s, const TCharSet& charSet, char32_t& badChar) {
  for (char32_t codePoint : TUtf8CodePoints(s)) {
    if (!CharInSet(codePoint, charSet)) {
      badChar = codePoint;
      return false;
    }
  }
  return true;
}

bool IsAllLetters(std::string_view s) {
  return std::all_of(s.begin(), s.end(), IsAsciiLetter);
}

bool IsAllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsAsciiDigit);
}

bool IsNumericText(std::string_view s, bool allowEmpty) {
  if (s.empty()) return allowEmpty;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'; });
}

bool IsDigitsDotsSpaces(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return IsAsciiDigit(c) || c == '.' || c == ' '; });
}

bool IsTrueText(std::string_view s) {
  if (s.empty()) return false;
  const char first = UpperCaseAsciiChar(s[0]);
  return first == '1' || first == 'J' || first == 'Y' || first == 'T';
}

bool HasInvalidNameChars(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return !(IsAsciiLetter(c) || c == ' ' || c == '\'' || c == '-'); });
}

// ---------------------------------------------------------------------------------------------
// Character filters

std::string DigitsOnly(std::string_view s) {
  return KeepBytes(s, IsAsciiDigit);
}

std::string NumericCharsOnly(std::string_view s) {
  return DigitsOnly(s);
}

std::string DialableCharsOnly(std::string_view s) {
  return KeepBytes(s, [](char c) { return IsAsciiDigit(c) || c == '#' || c == '*'; });
}

std::string ExtractSignedDigits(std::string_view s) {
  std::string result = DigitsOnly(s);
  if (!s.empty() && s[0] == '-') result.insert(result.begin(), '-');
  return result;
}

std::string ExtractLetters(std::string_view s) {
  return KeepBytes(s, IsAsciiLetter);
}

std::string HexDigitsOnly(std::string_view s) {
  return KeepBytes(s, IsHexDigit);
}

std::string AlphaNumericOnly(std::string_view s, bool keepSpaces, char spaceChar) {
  std::string result;
  result.reserve(s.size());
  for (char c : s) {
    if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
      result.push_back(c);
    } else if (c == ' ' && keepSpaces) {
      result.push_back(spaceChar);
    }
  }
  return result;
}

std::string KeepAsciiText(std::string_view s) {
  return KeepBytes(s, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 9 && byte <= 127;
  });
}

std::string KeepCharsInSet(std::string_view s, const TCharSet& charSet) {
  return KeepCodePoints(s, [&](char32_t codePoint) { return CharInSet(codePoint, charSet); });
}

std::string KeepEmailAddressChars(std::string_view s) {
  return KeepBytes(s, [](char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '@';
  });
}

std::string KeepAS2NameChars(std::string_view s) {
  return KeepBytes(s, [](char c) { return (c >= 35 && c <= 91) || (c >= 93 && c <= 126); });
}

std::string StripChars(std::string_view s, std::string_view chars) {
  const std::u32string set = CodePointsOf(chars);
  return KeepCodePoints(s, [&](char32_t codePoint) { return !Contains(set, codePoint); });
}

std::string RemoveChars(std::string_view s, std::string_view chars) {
  return StripChars(s, chars);
}

std::string RemoveSpaces(std::string_view s) {
  return KeepBytes(s, [](char c) { return c != ' '; });
}

// ---------------------------------------------------------------------------------------------
// Collapsing

std::string CollapseDoubledChar(std::string_view s, char ch) {
  std::string result;
  result.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ch && i > 0 && s[i - 1] == ch) continue;
    result.push_back(s[i]);
  }
  return result;
}

std::string CollapseDoubledBackslashes(std::string_view s) {
  return CollapseDoubledChar(s, '\\');
}

std::string CollapseWhitespace(std::string_view s) {
  const std::string trimmed = Trim(s);
  std::string result;
  result.reserve(trimmed.size());
  bool inRun = false;
  for (char c : trimmed) {
    const bool blank = c == ' ' || c == '\t';
    if (!(blank && inRun)) result.push_back(c);
    inRun = blank;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Case

char UpperCaseAsciiChar(char c) {
  return AsciiToUpper(c);
}

char LowerCaseAsciiChar(char c) {
  return AsciiToLower(c);
}

std::string ProperCase(std::string_view s) {
  static constexpr std::string_view kWordStarts = " (-./[\\{";
  std::string result(s);
  bool wordStart = true;
  for (char& c : result) {
    c = wordStart ? UpperCaseAsciiChar(c) : LowerCaseAsciiChar(c);
    wordStart = kWordStarts.find(c) != std::string_view::npos;
  }
  return result;
}

std::string CapitaliseFirst(std::string_view s, bool doTrim) {
  std::string result = doTrim ? Trim(s) : std::string(s);
  if (!result.empty() && static_cast<unsigned char>(result[0]) > 'Z') {
    result[0] = UpperCaseAsciiChar(result[0]);
  }
  return result;
}

std::string CleanTitleCase(std::string_view s) {
  static constexpr std::string_view kSeparators = " ()./";
  const std::string lowered = LowerCase(Trim(s));
  std::string result;
  result.reserve(lowered.size());
  bool wordStart = true;
  for (char c : lowered) {
    if (kSeparators.find(c) != std::string_view::npos) {
      result.push_back(c);
      wordStart = true;
    } else if (IsAsciiLetter(c)) {
      result.push_back(wordStart ? UpperCaseAsciiChar(c) : c);
      wordStart = false;
    } else if (IsAsciiDigit(c)) {
      result.push_back(c);
      wordStart = false;
    }
  }
  return result;
}

std::string UnderscoreNameToTitle(std::string_view s) {
  if (s.find('_') == std::string_view::npos) return Trim(s);
  std::string result;
  std::size_t start = 0;
  while (true) {
    const std::size_t underscore = s.find('_', start);
    const std::string_view piece = s.substr(
        start, underscore == std::string_view::npos ? std::string_view::npos : underscore - start);
    if (!Trim(piece).empty()) {
      if (!result.empty()) result.push_back(' ');
      result += piece.size() > 2 ? ProperCase(piece) : std::string(piece);
    }
    if (underscore == std::string_view::npos) break;
    start = underscore + 1;
  }
  return Trim(result);
}

std::string SplitCamelCase(std::string_view s) {
  enum TRunKind { rkNone, rkUpper, rkLower, rkOther };
  TStringBuffer sb(static_cast<int>(s.size()), 4096);
  TRunKind kind = rkNone;
  int currentRun = 0;
  int previousRun = 0;
  for (char c : s) {
    // Continuation bytes belong to the character before them and add no length.
    if (Utf8IsContinuationByte(c)) {
      sb.AddChar(c);
      continue;
    }
    const TRunKind charKind = IsAsciiUpper(c) ? rkUpper : IsAsciiLower(c) ? rkLower : rkOther;
    if (charKind == rkUpper && kind == rkLower &&
        (currentRun > 1 || (currentRun == 1 && previousRun > 1))) {
      sb.AddChar(' ');
    }
    if (charKind != kind) {
      previousRun = currentRun;
      currentRun = 0;
      kind = charKind;
    }
    ++currentRun;
    sb.AddChar(c);
  }
  return sb.Peek();
}

// ---------------------------------------------------------------------------------------------
// Trimming, padding and affixes

std::string TrimLeadingSpaces(std::string_view s) {
  return StripLeadingChar(s, ' ');
}

std::string TrimTrailingSpaces(std::string_view s) {
  return TrimTrailingChar(s, ' ');
}

std::string TrimTrailingLineBreaks(std::string_view s) {
  const std::size_t last = s.find_last_not_of("\r\n");
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string TrimTrailingChar(std::string_view s, char ch) {
  const std::size_t last = s.find_last_not_of(ch);
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string StripLeadingChar(std::string_view s, char ch) {
  const std::size_t first = s.find_first_not_of(ch);
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string TrimChar(std::string_view s, char ch) {
  return StripLeadingChar(TrimTrailingChar(s, ch), ch);
}

std::string TrimTrailingChars(std::string_view s, std::string_view chars) {
  const std::u32string set = CodePointsOf(chars);
  while (!s.empty()) {
    const std::size_t start = LastCodePointStart(s);
    std::size_t pos = start;
    if (!Contains(set, Utf8DecodeNext(s, pos))) break;
    s = s.substr(0, start);
  }
  return std::string(s);
}

std::string RemoveTrailingRepeats(std::string_view s, std::string_view sub) {
  if (sub.empty()) return std::string(s);
  while (EndsWithStr(s, sub)) s.remove_suffix(sub.size());
  return std::string(s);
}

std::string PadLeft(std::string_view s, int len, char ch) {
  const int length = static_cast<int>(Utf8Length(s));
  if (length >= len) return std::string(s);
  return std::string(len - length, ch) + std::string(s);
}

std::string PadRightChar(std::string_view s, int len, char ch) {
  const int length = static_cast<int>(Utf8Length(s));
  if (length >= len) return std::string(s);
  return std::string(s) + std::string(len - length, ch);
}

std::string PadLeftZeros(std::string_view s, int len) {
  return PadLeft(s, len, '0');
}

std::string PadRightSpaces(std::string_view s, int len) {
  return PadRightChar(s, len, ' ');
}

std::string RepeatChar(int count, char ch) {
  return std::string(std::max(count, 0), ch);
}

std::string Spaces(int count) {
  return RepeatChar(count, ' ');
}

std::string IncludeTrailingChar(std::string_view s, char ch) {
  if (s.empty() || s.back() == ch) return std::string(s);
  return std::string(s) + ch;
}

std::string IncludeTrailingBackslash(std::string_view s) {
  return IncludeTrailingChar(s, '\\');
}

std::string RemovePrefix(std::string_view s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
  return std::string(s);
}

std::string RemoveSuffix(std::string_view s, std::string_view suffix) {
  if (EndsWithStr(s, suffix)) s.remove_suffix(suffix.size());
  return std::string(s);
}

std::string EnsurePrefix(std::string_view s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) == prefix) return std::string(s);
  return std::string(prefix) + std::string(s);
}

std::string NormalizeURLPath(std::string_view s) {
  if (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
  if (s.empty() || s.front() == '/') return std::string(s);
  return "/" + std::string(s);
}

// ---------------------------------------------------------------------------------------------
// Replacing and escaping

std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText) {
  return StringReplace(s, oldText, newText, rfReplaceAll);
}

std::string ReplaceChar(std::string_view s, char oldCh, char newCh) {
  std::string result(s);
  std::replace(result.begin(), result.end(), oldCh, newCh);
  return result;
}

std::string ReplaceChars(std::string_view s, std::string_view chars, char newCh) {
  const std::u32string set = CodePointsOf(chars);
  std::string result;
  result.reserve(s.size());
  for (auto it = TUtf8CodePoints(s).begin(), end = TUtf8CodePoints(s).end(); it != end; ++it) {
    if (Contains(set, *it)) {
      result.push_back(newCh);
    } else {
      result.append(s.substr(it.Offset(), it.Size()));
    }
  }
  return result;
}

std::string ReplaceLineBreakChars(std::string_view s, std::string_view replacement) {
  // One pass, so that a replacement that itself holds a line break is not replaced again.
  std::string result;
  result.reserve(s.size());
  for (char c : s) {
    if (IsLineBreak(c)) {
      result.append(replacement);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string RemoveFirstTextIgnoreCase(std::string_view s, std::string_view sub, bool& found) {
  const std::size_t at = sub.empty() ? std::string::npos : LowerCase(s).find(LowerCase(sub));
  found = at != std::string::npos;
  if (!found) return std::string(s);
  std::string result(s);
  result.erase(at, sub.size());
  return result;
}

std::string PercentEscapeKey(std::string_view s) {
  return PercentEncode(s, [](unsigned char byte) {
    return byte < 32 || byte == '%' || byte == '=' || byte == '[' || byte == ']';
  });
}

// ---------------------------------------------------------------------------------------------
// Joining

std::string JoinStrings(const TStringList* list, std::string_view sep) {
  if (!list) return std::string();
  std::string result;
  for (int i = 0; i < list->Count(); ++i) {
    if (i > 0) result.append(sep);
    result += list->Get(i);
  }
  return result;
}

std::string JoinWithAnd(const TStringList* list) {
  if (!list) return std::string();
  const int count = list->Count();
  std::string result;
  for (int i = 0; i < count; ++i) {
    result += list->Get(i);
    if (i < count - 2) {
      result += ", ";
    } else if (i == count - 2) {
      result += " and ";
    }
  }
  return result;
}

std::string JoinStringArray(const std::vector<std::string>& items, std::string_view sep,
                            bool skipEmpty) {
  std::string result;
  bool first = true;
  for (const std::string& item : items) {
    if (skipEmpty && item.empty()) continue;
    if (!first) result.append(sep);
    result += item;
    first = false;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Conversions and words

std::string BoolToUpperText(bool b) {
  return b ? "TRUE" : "FALSE";
}

int StrToIntDefault(std::string_view s, int defaultValue) {
  return StrToIntDef(s, defaultValue);
}

std::string SafeEnumName(int value, std::span<const char* const> names) {
  if (names.empty()) return std::string();
  if (value < 0 || static_cast<std::size_t>(value) >= names.size()) return names[0];
  return names[value];
}

std::string PluralSuffix(std::int64_t count) {
  return count == 1 ? "" : "s";
}

std::string ConvertIntegerToWords(int n) {
  static constexpr const char* kUnits[] = {"Zero", "One", "Two",   "Three", "Four",
                                           "Five", "Six", "Seven", "Eight", "Nine"};
  static constexpr const char* kTeens[] = {"Ten",      "Eleven",  "Twelve",  "Thirteen",
                                           "Fourteen", "Fifteen", "Sixteen", "Seventeen",
                                           "Eighteen", "Nineteen"};
  static constexpr const char* kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                          "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
  if (n < 0 || n > kIntegerWordsMax) {
    throw EQDException(kIntegerWordsRange, TArgs{n, 0, kIntegerWordsMax});
  }
  if (n == 0) return kUnits[0];

  std::string words;
  auto addWord = [&words](std::string_view word) {
    if (!words.empty()) words.push_back(' ');
    words.append(word);
  };
  auto addGroup = [&](int group) {
    const int hundreds = group / 100;
    const int tens = group / 10 % 10;
    const int units = group % 10;
    if (hundreds != 0) {
      addWord(kUnits[hundreds]);
      addWord("Hundred");
    }
    if (tens == 1) {
      addWord(kTeens[units]);
      return;
    }
    if (tens >= 2) addWord(kTens[tens]);
    if (units != 0) addWord(kUnits[units]);
  };
  if (n >= 1000) {
    addGroup(n / 1000);
    addWord("Thousand");
  }
  addGroup(n % 1000);
  return words;
}

std::string FormatByteSize(std::int64_t size, int decimals) {
  struct TUnit {
    std::int64_t Threshold;
    const char* Name;
  };
  static constexpr TUnit kUnits[] = {{std::int64_t{1} << 40, "TB"},
                                     {std::int64_t{1} << 30, "GB"},
                                     {std::int64_t{1} << 20, "MB"},
                                     {std::int64_t{1} << 10, "KB"}};
  const std::string pattern = "0." + std::string(std::max(decimals, 0), '#');
  for (const TUnit& unit : kUnits) {
    if (size >= unit.Threshold) {
      return FormatFloat(pattern, static_cast<double>(size) / static_cast<double>(unit.Threshold)) +
             " " + unit.Name;
    }
  }
  return FormatFloat(pattern, static_cast<double>(size)) + " B";
}

char CheckDigitChar(int v) {
  static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKLPQRSTUVWXYZ";
  return kAlphabet[v & 0x1F];
}

void FillMonthNames(TStringList* list) {
  HALYARD_ASSERT(list != nullptr, "Assertion failure");
  list->Clear();
  for (int month = 1; month <= 12; ++month) {
    list->AddObject(FormatSettings().LongMonthNames[month - 1],
                    reinterpret_cast<void*>(static_cast<std::intptr_t>(month)));
  }
}

std::string FileLinkRTF(std::string_view linkRTF) {
  static constexpr std::string_view kHead =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3081{\\fonttbl{\\f0\\fswiss\\fcharset0 "
      "Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}{\\*\\generator Msftedit "
      "5.41.15.1515;}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs20 Link to File:\\par\\par";
  static constexpr std::string_view kTail = "\\ulnone\\f0\\fs20\\par\\par\\par}";
  std::string result(kHead);
  result.append(linkRTF);
  result.append(kTail);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Address lines

std::string ExpandStreetType(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 37> kStreetTypes = {{
      {"ALLY", "Alley"},    {"ARC", "Arcade"},     {"AV", "Avenue"},      {"AVE", "Avenue"},
      {"BL", "Boulevard"},  {"BLV", "Boulevard"},  {"BLVD", "Boulevard"}, {"BYPA", "Bypass"},
      {"CCT", "Circuit"},   {"CDS", "Cul-de-sac"}, {"CL", "Close"},       {"CR", "Crescent"},
      {"CRES", "Crescent"}, {"CRN", "Corner"},     {"CRT", "Court"},      {"CT", "Court"},
      {"DR", "Drive"},      {"DRV", "Drive"},      {"DV", "Drive"},       {"ESP", "Esplanade"},
      {"GR", "Grove"},      {"GRN", "Green"},      {"HWY", "Highway"},    {"JNC", "Junction"},
      {"LN", "Lane"},       {"PD", "Parade"},      {"PDE", "Parade"},     {"PK", "Pocket"},
      {"PKT", "Pocket"},    {"PL", "Place"},       {"PO", "P O"},         {"RD", "Road"},
      {"RDGE", "Ridge"},    {"SQ", "Square"},      {"ST", "Street"},      {"TC", "Terrace"},
      {"TCE", "Terrace"},
  }};
  const std::string key = UpperCase(Trim(word));
  for (const auto& [abbreviation, expansion] : kStreetTypes) {
    if (abbreviation == key) return std::string(expansion);
  }
  return std::string(word);
}

std::string FormatAddressLine(std::string_view s) {
  const std::string line = ReplaceChar(LowerCase(s) + " ", ',', ' ');
  std::string result;
  std::size_t pos = line.find_first_not_of(' ');
  while (pos != std::string::npos) {
    const std::size_t wordEnd = line.find(' ', pos);
    std::string word = line.substr(pos, wordEnd - pos);
    const std::size_t capital = (word[0] == '\'' && word.size() > 1) ? 1 : 0;
    word[capital] = UpperCaseAsciiChar(word[capital]);
    // A house number such as 12.5 keeps its dots; St. and Rd. lose theirs.
    if (!IsDigitsDotsSpaces(word)) word = ReplaceAll(word, ".", "");
    pos = line.find_first_not_of(' ', wordEnd);
    // "St" with more text after it stands for Saint, not Street.
    const bool moreFollows = pos != std::string::npos;
    if (!(word == "St" && moreFollows)) word = ExpandStreetType(word);
    if (!word.empty()) {
      if (!result.empty()) result.push_back(' ');
      result += word;
    }
  }
  return Trim(result);
}

// ---------------------------------------------------------------------------------------------
// File names

namespace {

// Byte offset where the file-name part of a path starts (after its last delimiter).
std::size_t FileNameStart(std::string_view path) {
  const std::size_t delimiter = path.rfind(PathDelim);
  return delimiter == std::string_view::npos ? 0 : delimiter + 1;
}

// Offset of the extension's dot in the file-name part, or npos.
std::size_t ExtensionDot(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  return (dot == std::string_view::npos || dot < FileNameStart(path)) ? std::string_view::npos
                                                                      : dot;
}

constexpr std::int64_t kStreamBlockSize = 1024 * 1024;

}  // namespace

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, FileNameStart(path)));
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(FileNameStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const std::size_t dot = ExtensionDot(path);
  return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string SetFileExtension(std::string_view fileName, std::string_view ext) {
  if (!ext.empty()) return ChangeFileExt(fileName, "." + std::string(ext));
  // Only the file name is cut: a dot in a folder name ("/data/v1.2/report.txt") must not cut
  // the path there.
  const std::size_t dot = fileName.find('.', FileNameStart(fileName));
  return std::string(fileName.substr(0, dot));
}

std::string ExtractFileNameWithoutExt(std::string_view path) {
  return ChangeFileExt(ExtractFileName(path), "");
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  return IncludeTrailingPathDelimiter(std::string(folder)) + std::string(name);
}

std::string RemoveInvalidFileNameChars(std::string_view s) {
  static constexpr std::string_view kInvalid = "\"<>:/\\|?*";
  return KeepBytes(s, [](char c) {
    return static_cast<unsigned char>(c) >= 32 && kInvalid.find(c) == std::string_view::npos;
  });
}

std::string RemoveInvalidFileNameCharsAndSpaces(std::string_view s) {
  return RemoveSpaces(RemoveInvalidFileNameChars(s));
}

std::string MakeSafeFileName(std::string_view s) {
  return RemoveInvalidFileNameChars(ReplaceChar(ReplaceChar(s, '<', '['), '>', ']'));
}

// ---------------------------------------------------------------------------------------------
// Whole files

std::string LoadFileToString(const std::string& fileName, std::optional<TTextEncoding> encoding) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  return StreamToString(stream, encoding);
}

std::vector<std::uint8_t> LoadFileToBytes(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  return StreamToBytes(stream);
}

std::string LoadFileToAnsiString(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareCompat);
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

void SaveStringToFile(const std::string& fileName, std::string_view s,
                      std::optional<TTextEncoding> encoding) {
  TAtomicFileWriter stream(fileName);
  StringToStream(s, stream, encoding);
  stream.Commit();
}

void WriteAnsiStringToFile(const std::string& fileName, std::string_view s) {
  WriteFileAtomically(fileName, s);
}

void SaveBytesToFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  WriteFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                 bytes.size()));
}

// ---------------------------------------------------------------------------------------------
// Streams

void StringToStream(std::string_view s, TStream& stream, std::optional<TTextEncoding> encoding) {
  const std::string bytes = EncodeText(s, encoding.value_or(teUTF8));
  stream.SetSize(0);
  stream.SetPosition(0);
  const auto total = static_cast<std::int64_t>(bytes.size());
  for (std::int64_t done = 0; done < total; done += kStreamBlockSize) {
    stream.WriteBuffer(bytes.data() + done, std::min(kStreamBlockSize, total - done));
  }
}

std::string StreamToString(TStream& stream, std::optional<TTextEncoding> encoding) {
  if (auto* stringStream = dynamic_cast<TStringStream*>(&stream)) {
    return stringStream->DataString();
  }
  stream.SetPosition(0);
  std::string bytes;
  char block[4096];
  for (std::int64_t n = stream.Read(block, sizeof block); n > 0;
       n = stream.Read(block, sizeof block)) {
    bytes.append(block, static_cast<std::size_t>(n));
  }
  return DecodeBufferText(bytes, encoding.value_or(teANSI));
}

std::vector<std::uint8_t> StreamToBytes(TStream& stream) {
  stream.SetPosition(0);
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[4096];
  for (std::int64_t n = stream.Read(block, sizeof block); n > 0;
       n = stream.Read(block, sizeof block)) {
    bytes.insert(bytes.end(), block, block + n);
  }
  return bytes;
}

}  // namespace halyard
