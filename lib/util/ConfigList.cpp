// Line and archetype-path splitting of the configuration list.
#include "util/ConfigList.h"

#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr std::string_view kNamePrefix = "Name:";
constexpr std::string_view kQualifierPrefix = "Qualifier:";
constexpr std::string_view kStepSeparators = "/[";
constexpr std::string_view kQualifierEnd = "]";

}  // namespace

void TConfigList::ReadLine(std::string_view input, std::string_view separators) {
  Clear();
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < input.size(); ++pos) {
    if (separators.find(input[pos]) != std::string_view::npos) {
      Add(Trim(input.substr(start, pos - start)));
      start = pos + 1;
    }
  }
  // `start` equals the size both for an empty input and after a final separator, which is why
  // neither adds an item here.
  if (start < input.size()) Add(Trim(input.substr(start)));
}

std::string TConfigList::WriteLine(char separator) const {
  std::string line;
  for (int index = 0; index < Count(); ++index) {
    // Goes by index, not by whether the line is still empty, so empty items keep their place: "",
    // "a" gives ";a".
    if (index > 0) line += separator;
    line += Trim(Get(index));
  }
  return line;
}

void TConfigList::ReadArchetypePath(std::string_view path) {
  Clear();
  // Only before the first separator are all three characters active; after that the set depends on
  // whether a bracket is open.
  std::string_view active = "/[]";
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < path.size(); ++pos) {
    char ch = path[pos];
    if (active.find(ch) == std::string_view::npos) continue;
    std::string step = Trim(path.substr(start, pos - start));
    // Empty pieces come from a leading "/" and from the "/" right after a "]"; they are no steps.
    if (!step.empty()) Add(std::string(ch == ']' ? kQualifierPrefix : kNamePrefix) + step);
    active = ch == '[' ? kQualifierEnd : kStepSeparators;
    start = pos + 1;
  }
  std::string rest = Trim(path.substr(start));
  if (!rest.empty()) Add(std::string(kNamePrefix) + rest);
}

}  // namespace halyard
