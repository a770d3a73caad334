// The compiler's and the machine's message lines as the development environment reads them: the
// kind, the source position and the module a line names, where that position falls in an
// editor's text, and the insertion a "consider adding" suggestion offers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The kinds a message line may carry that have a source position.
inline constexpr const char* kGelloMessageKindsWithPosition[] = {
    "error:", "warning:", "fatal:", "info:", "suggestion:", "exception:"};
inline constexpr const char* kGelloMessageSuggestion = "suggestion:";

// One message line split up. Kind is lower case ("error:", ...; the word after "vm" for the
// machine's lines). Line and Column are 0-based editor coordinates; Rest is the text after the
// position.
struct TGelloMessageLine {
  std::string Kind;
  std::string ModuleURI;
  int Column = 0;
  int Line = 0;
  int Length = 0;
  std::string Rest;
};

bool IsGelloPositionKind(std::string_view kind);

// Splits a message line; `editorLineCount` is what "line 0 offset 0" stands for (the line after
// the last). Never fails: what cannot be read stays empty or 0.
TGelloMessageLine ParseMessageLine(std::string_view line, int editorLineCount);

// A character range inside a text of lines (each without its line break, joined by one break).
struct TGelloTextRange {
  int Position = 0;
  int Length = 0;
};

// Where a message's position falls: none when its line lies past the end (the line after the
// last is the end of the text) or is negative; a column past its line's end is the line's end,
// and the range is cut at the end of the text.
std::optional<TGelloTextRange> MessageTextRange(const std::vector<int>& lineLengths,
                                                const TGelloMessageLine& message);

// What "Fix Gello Source" inserts and where: for a "suggestion:" line whose text holds the words
// "consider adding", the rest without one pair of enclosing quotes, at the message's position
// moved back over the blanks before it. None for any other line.
struct TGelloSourceFix {
  int Position = 0;
  std::string Text;
};
std::optional<TGelloSourceFix> GelloSourceFix(std::string_view messageLine,
                                              const std::vector<std::string>& lines);

// The lengths of the lines of `text` split at "\n".
std::vector<int> GelloLineLengths(std::string_view text);

}  // namespace halyard
