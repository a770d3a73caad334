// Lists kept as delimited text.
#include "config/ConfigDelimitedText.h"

#include "core/StringList.h"

namespace halyard {

void SetConfigDelimitedItems(TStringList& list, const std::string& text) {
  list.Clear();
  AddConfigDelimitedItems(list, text);
}

// A list of the default separators does the splitting, whatever the caller's list uses.
void AddConfigDelimitedItems(TStringList& list, const std::string& text) {
  TStringList items;
  items.SetDelimitedText(text);
  for (const std::string& item : items) list.Add(item);
}

std::string ConfigDelimitedText(const TStringList& list) {
  TStringList items;
  for (const std::string& item : list) items.Add(item);
  return items.DelimitedText();
}

}  // namespace halyard
