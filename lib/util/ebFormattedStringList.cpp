// The tab-expanding string list.
#include "util/ebFormattedStringList.h"

#include "core/Utf8.h"

namespace halyard {

namespace {

std::string ExpandTabs(std::string_view text, int tabWidth) {
  std::string expanded;
  expanded.reserve(text.size());
  std::size_t column = 0;
  TUtf8CodePoints codePoints(text);
  for (auto it = codePoints.begin(); it != codePoints.end(); ++it) {
    if (*it == '\t') {
      std::size_t blanks = tabWidth - column % tabWidth;
      expanded.append(blanks, ' ');
      column += blanks;
    } else {
      expanded.append(text.substr(it.Offset(), it.Size()));
      ++column;
    }
  }
  return expanded;
}

}  // namespace

int TFormatStringList::AddFormattedString(std::string_view text, void* object) {
  if (text.find('\t') == std::string_view::npos) return AddObject(text, object);
  return AddObject(ExpandTabs(text, kTabWidth), object);
}

void TFormatStringList::LoadFromText(std::string_view text) {
  std::string line;
  for (char ch : text) {
    if (ch == '\n') {
      AddFormattedString(line, nullptr);
      line.clear();
    } else if (ch != '\r') {
      line += ch;
    }
  }
  AddFormattedString(line, nullptr);
}

std::string TFormatStringList::FreeText() const {
  std::string text;
  for (int index = 0; index < Count(); ++index) {
    if (index > 0) text += "\r\n";
    text += Get(index);
  }
  return text;
}

}  // namespace halyard
