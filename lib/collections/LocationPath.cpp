// Location paths: splitting query texts and reading their steps.
#include "collections/LocationPath.h"

#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr bool IsSeparator(char c) { return c == ',' || static_cast<unsigned char>(c) <= ' '; }

template <typename Sink>
void SplitInto(std::string_view position, Sink&& sink) {
  std::size_t at = 0;
  while (at < position.size()) {
    if (IsSeparator(position[at])) {
      ++at;
      continue;
    }
    std::string item;
    if (position[at] == '"') {
      ++at;
      while (at < position.size()) {
        if (position[at] == '"') {
          if (at + 1 < position.size() && position[at + 1] == '"') {
            item += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        item += position[at++];
      }
    }
    while (at < position.size() && !IsSeparator(position[at])) item += position[at++];
    if (!item.empty()) sink(std::move(item));
  }
}

}  // namespace

std::vector<std::string> SplitLocationPath(std::string_view position) {
  std::vector<std::string> items;
  SplitInto(position, [&](std::string item) { items.push_back(std::move(item)); });
  return items;
}

void SplitLocationPath(std::string_view position, TStringList& items) {
  items.Clear();
  SplitInto(position, [&](std::string item) { items.Add(item); });
}

TPathStep SplitPathStep(std::string_view step) {
  TPathStep result;
  std::size_t equals = step.find('=');
  if (equals == std::string_view::npos) {
    result.name = step;
    return result;
  }
  result.name = step.substr(0, equals);
  result.index = step.substr(equals + 1);
  result.hasIndex = true;
  return result;
}

int PathStepIndexLenient(const TPathStep& step) { return StrToIntDef(step.index, 0); }

int PathStepIndexStrict(const TPathStep& step) { return StrToInt(step.index); }

void DefaultPathIndexes(TStringList& items, int count) {
  for (int index = 0; index < count && index < items.Count(); ++index)
    if (items[index].find('=') == std::string::npos) items.Put(index, items[index] + "=0");
}

void AppendPathStep(std::string& path, std::string_view step) {
  if (!path.empty() && path.back() != ',') path += ',';
  path += step;
}

}  // namespace halyard
