// Reading message lines: the tokens are taken from the front, each up to the next blank.
#include "gello_ui/ide/GelloMessageLines.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "rtti/values/GelloCompilerSupport.h"
#include "util/ebString.h"

namespace halyard {

namespace {

std::string TakeMessageToken(std::string& rest) { return FetchToken(rest, ' '); }

std::string PeekMessageToken(const std::string& rest, int skip) {
  std::string copy = rest;
  std::string token;
  for (int i = 0; i <= skip; ++i) token = FetchToken(copy, ' ');
  return token;
}

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

bool IsGelloPositionKind(std::string_view kind) {
  for (const char* known : kGelloMessageKindsWithPosition)
    if (kind == known) return true;
  return false;
}

TGelloMessageLine ParseMessageLine(std::string_view line, int editorLineCount) {
  TGelloMessageLine result;
  std::string rest(line);
  if (!rest.empty() && rest.front() == '(') {
    rest.erase(0, 1);
    result.ModuleURI = FetchToken(rest, ')');
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  result.Kind = LowerCase(TakeMessageToken(rest));
  if (result.Kind == "vm") result.Kind = LowerCase(TakeMessageToken(rest));
  if (!IsGelloPositionKind(result.Kind)) {
    result.Rest = rest;
    return result;
  }
  if (PeekMessageToken(rest, 0) == "line") {
    TakeMessageToken(rest);
    std::int64_t y = StrToIntDef(TakeMessageToken(rest), 0);
    std::int64_t x = 0;
    if (PeekMessageToken(rest, 0) == "offset") {
      TakeMessageToken(rest);
      std::string position = TakeMessageToken(rest);
      const std::size_t plus = position.find('+');
      if (plus == std::string::npos) {
        x = StrToIntDef(position, 0);
      } else {
        x = StrToIntDef(position.substr(0, plus), 0);
        result.Length = std::max(0, StrToIntDef(position.substr(plus + 1), 0));
      }
    }
    if (x == 0 && y == 0) {
      y = editorLineCount;
    } else {
      y -= 1;
      // A message on the first line keeps its offset as given.
      if (y > 0) x -= 1;
    }
    result.Column = ClampToInt(x);
    result.Line = ClampToInt(y);
  }
  if (result.Length == 0 && PeekMessageToken(rest, 0) == "error" && PeekMessageToken(rest, 1) == "at")
    result.Length = static_cast<int>(std::min<std::size_t>(PeekMessageToken(rest, 2).size(),
                                                           std::numeric_limits<int>::max()));
  result.Rest = rest;
  return result;
}

std::optional<TGelloTextRange> MessageTextRange(const std::vector<int>& lineLengths,
                                                const TGelloMessageLine& message) {
  const auto lineCount = static_cast<std::int64_t>(lineLengths.size());
  if (message.Line < 0 || message.Line > lineCount || message.Column < 0) return std::nullopt;
  std::int64_t total = 0;
  std::int64_t start = 0;
  for (std::int64_t i = 0; i < lineCount; ++i) {
    if (i == message.Line) start = total;
    total += lineLengths[static_cast<std::size_t>(i)] + (i + 1 < lineCount ? 1 : 0);
  }
  std::int64_t position;
  if (message.Line == lineCount) {
    position = total;
  } else {
    position = start + std::min<std::int64_t>(message.Column, lineLengths[static_cast<std::size_t>(message.Line)]);
  }
  const std::int64_t length = std::clamp<std::int64_t>(message.Length, 0, total - position);
  return TGelloTextRange{ClampToInt(position), ClampToInt(length)};
}

std::optional<TGelloSourceFix> GelloSourceFix(std::string_view messageLine,
                                              const std::vector<std::string>& lines) {
  const TGelloMessageLine message = ParseMessageLine(messageLine, static_cast<int>(lines.size()));
  if (message.Kind != kGelloMessageSuggestion) return std::nullopt;
  std::string rest = message.Rest;
  bool found = false;
  while (!rest.empty()) {
    if (TakeMessageToken(rest) == "consider" && PeekMessageToken(rest, 0) == "adding") {
      TakeMessageToken(rest);
      found = true;
      break;
    }
  }
  if (!found) return std::nullopt;
  std::vector<int> lengths;
  lengths.reserve(lines.size());
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lengths.push_back(static_cast<int>(std::min<std::size_t>(lines[i].size(), std::numeric_limits<int>::max() / 4)));
    text += lines[i];
    if (i + 1 < lines.size()) text += '\n';
  }
  const std::optional<TGelloTextRange> range = MessageTextRange(lengths, message);
  if (!range) return std::nullopt;
  int position = range->Position;
  while (position > 0 && static_cast<std::size_t>(position) <= text.size() && text[static_cast<std::size_t>(position) - 1] == ' ')
    --position;
  return TGelloSourceFix{position, RemoveQuotes(rest)};
}

std::vector<int> GelloLineLengths(std::string_view text) {
  std::vector<int> lengths;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lengths.push_back(static_cast<int>(text.size() - start));
      break;
    }
    lengths.push_back(static_cast<int>(end - start));
    start = end + 1;
  }
  return lengths;
}

}  // namespace halyard
