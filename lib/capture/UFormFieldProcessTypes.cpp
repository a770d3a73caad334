// Orders of page text pieces and of dotted sub-IDs.
#include "capture/UFormFieldProcessTypes.h"

#include <algorithm>
#include <cstdint>

#include "core/SysUtils.h"

namespace halyard {

namespace {

int Sign(std::int64_t difference) {
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

std::vector<std::string> DottedComponents(const std::string& text) {
  std::vector<std::string> components;
  if (text.empty()) return components;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    components.push_back(text.substr(start, dot == std::string::npos ? dot : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return components;
}

}  // namespace

int CompareDottedSubIDs(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  const std::vector<std::string> left = DottedComponents(a);
  const std::vector<std::string> right = DottedComponents(b);
  const std::size_t count = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= left.size()) return -1;
    if (i >= right.size()) return 1;
    const int leftValue = StrToInt(left[i]);
    const int rightValue = StrToInt(right[i]);
    if (leftValue != rightValue) return leftValue < rightValue ? -1 : 1;
  }
  return 0;
}

void CheckDottedSubID(const std::string& subID) {
  for (const std::string& component : DottedComponents(subID)) StrToInt(component);
}

int CompareTopLeft(const TImageText& a, const TImageText& b) {
  if (a.Rect().Top != b.Rect().Top) return Sign(std::int64_t{a.Rect().Top} - b.Rect().Top);
  return Sign(std::int64_t{a.Rect().Left} - b.Rect().Left);
}

bool OverlapsVertically(const TRect& a, const TRect& b) {
  return a.Top < b.Bottom && b.Top < a.Bottom;
}

int CompareLine(const TImageText& a, const TImageText& b) {
  const TRect& left = a.Rect();
  const TRect& right = b.Rect();
  if (OverlapsVertically(left, right)) {
    if (left.Left != right.Left) return Sign(std::int64_t{left.Left} - right.Left);
    return Sign(std::int64_t{left.Top} - right.Top);
  }
  if (left.Top != right.Top) return Sign(std::int64_t{left.Top} - right.Top);
  return Sign(std::int64_t{left.Left} - right.Left);
}

void SortTopLeft(TImageTextList& list) {
  std::stable_sort(list.begin(), list.end(), [](const TImageText& a, const TImageText& b) {
    return CompareTopLeft(a, b) < 0;
  });
}

void SortLines(TImageTextList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const TImageText& a, const TImageText& b) { return CompareLine(a, b) < 0; });
}

}  // namespace halyard
