// Case conversion and comparison of text the way the program's names and keys compare: only the
// ASCII letters fold, every other byte compares as it is.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// <0, 0 or >0, ignoring the case of ASCII letters; bytes compare unsigned.
int CompareText(std::string_view a, std::string_view b);
// Case-sensitive byte comparison with the same result convention.
int CompareStr(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Ordering and equality functors for containers keyed by case-insensitive text.
struct TextLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

}  // namespace halyard
