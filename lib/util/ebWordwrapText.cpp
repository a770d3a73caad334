// Word wrapping. Widths count code points, so a line never ends inside a UTF-8 sequence.
#include "util/ebWordwrapText.h"

#include <cstdint>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

constexpr const char* kLineLengthTooSmall = "Line length must be > 10 chars";
// A word is hyphenated only when more than this many columns are still free...
constexpr int kMinFreeForHyphenation = 5;
// ...and it is wider than this.
constexpr int kMinHyphenatedWordWidth = 10;
// Characters of a hyphenated word that always go to the next line.
constexpr int kHyphenationTail = 4;

bool IsWordEnd(char c) {
  return c == ' ' || c == '\r' || c == '\n';
}

// Each CR or LF is dropped, with one blank in its place unless the next character is a CR, an LF
// or a blank.
std::string RemoveLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      result.push_back(c);
    } else if (i + 1 < text.size() && !IsWordEnd(text[i + 1])) {
      result.push_back(' ');
    }
  }
  return result;
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

TebWordwrapper::TebWordwrapper(std::string_view text, const TCharSet& excludeChars, int lineLength)
    : FExcludeChars(excludeChars), FInput(text), FLineLength(lineLength) {
  HALYARD_ASSERT(lineLength > 10, kLineLengthTooSmall);
}

TebWordwrapper::~TebWordwrapper() = default;

bool TebWordwrapper::IsExcluded(char32_t codePoint) const {
  return CharInSet(codePoint, FExcludeChars);
}

int TebWordwrapper::CountedLength(std::string_view text) const {
  int width = 0;
  for (char32_t codePoint : TUtf8CodePoints(text)) {
    if (!IsExcluded(codePoint)) ++width;
  }
  return width;
}

std::size_t TebWordwrapper::ScanWord(std::string_view text, int& width) const {
  std::size_t end = FCursor;
  while (end < text.size() && !IsWordEnd(text[end])) ++end;
  width = CountedLength(text.substr(FCursor, end - FCursor));
  return end;
}

void TebWordwrapper::Execute(TStringList& list, bool removeExistingCR) {
  if (FInput.empty()) return;
  const std::string text = removeExistingCR ? RemoveLineBreaks(FInput) : FInput;
  if (CountedLength(text) <= FLineLength) {
    list.Add(text);
    return;
  }

  TStringBuffer line(FLineLength + 20, FLineLength);
  auto endLine = [&]() {
    list.Add(line.Peek());
    line.Clear(FLineLength + 20, FLineLength);
    FCurrentLineLength = 0;
  };

  FCursor = 0;
  FCurrentLineLength = 0;
  while (FCursor < text.size()) {
    const char c = text[FCursor];
    std::size_t next = FCursor;
    const char32_t codePoint = Utf8DecodeNext(text, next);
    if (IsExcluded(codePoint)) {
      line.AddString(std::string_view(text).substr(FCursor, next - FCursor));
      FCursor = next;
    } else if (c == '\r') {
      endLine();
      ++FCursor;
    } else if (c == '\n') {
      // After a CR the line has already ended; a lone LF (text with LF line ends) ends it here,
      // so that the lines on either side are not run together.
      if (FCursor > 0 && text[FCursor - 1] == '\r') {
        FCurrentLineLength = 0;
      } else {
        endLine();
      }
      ++FCursor;
    } else if (c == ' ') {
      if (FCurrentLineLength < FLineLength) {
        line.AddChar(' ');
        ++FCurrentLineLength;
      }
      ++FCursor;
    } else {
      const std::size_t wordEnd = ScanWord(text, FNextWordLength);
      const int free = FLineLength - FCurrentLineLength;
      if (FNextWordLength <= free) {
        line.AddString(std::string_view(text).substr(FCursor, wordEnd - FCursor));
        FCurrentLineLength += FNextWordLength;
        FCursor = wordEnd;
        continue;
      }
      if (free > kMinFreeForHyphenation && FNextWordLength > kMinHyphenatedWordWidth) {
        int copied = 0;
        const int limit = FNextWordLength - kHyphenationTail;
        while (FCursor < wordEnd && copied < limit && FCurrentLineLength < FLineLength) {
          std::size_t after = FCursor;
          const char32_t wordChar = Utf8DecodeNext(text, after);
          line.AddString(std::string_view(text).substr(FCursor, after - FCursor));
          if (!IsExcluded(wordChar)) {
            ++copied;
            ++FCurrentLineLength;
          }
          FCursor = after;
        }
        line.AddChar('-');
      }
      endLine();
    }
  }
  const std::string last = line.Peek();
  if (!IsBlankLine(last)) list.Add(last);
}

TRef<IWordwrapper> CreateWordwrapper(std::string_view s, const TCharSet& excludeFromCount,
                                     int lineLength) {
  return MakeRef<TebWordwrapper>(s, excludeFromCount, lineLength);
}

std::string WordwrapText(std::string_view s, int lineLength) {
  if (static_cast<std::int64_t>(lineLength) >= static_cast<std::int64_t>(Utf8Length(s))) {
    return std::string(s);
  }
  TCharSet formatMarkers;
  formatMarkers.set(2);
  formatMarkers.set(3);
  TStringList lines;
  CreateWordwrapper(s, formatMarkers, lineLength)->Execute(lines, false);
  std::string result;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) result += "\r\n";
    result += lines[i];
  }
  return result;
}

}  // namespace halyard
