// Lists kept in one key as delimited text: "," between items, an item holding a blank, a comma,
// a double quote or a control character quoted with inner quotes doubled; on reading, a blank
// outside quotes also ends an item.
#pragma once

#include <string>

namespace halyard {

class TStringList;

// Replaces the items of `list` by those of `text`; the list keeps its own separators.
void SetConfigDelimitedItems(TStringList& list, const std::string& text);
// Appends the items of `text` to `list`.
void AddConfigDelimitedItems(TStringList& list, const std::string& text);
// The items of `list` as delimited text.
std::string ConfigDelimitedText(const TStringList& list);

}  // namespace halyard
