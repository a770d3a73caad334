// One level of a changed segment's tree: a segment's fields, a field's repeats, a repeat's
// components or a component's sub-components, each entry an ER7 text (still escaped) or a child
// list one level down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The separators a text is split and assembled with.
struct THL7Separators {
  char Field = '|';
  char Component = '^';
  char Repetition = '~';
  char Escape = '\\';
  char SubComponent = '&';
  bool operator==(const THL7Separators&) const = default;
};

class THL7List {
 public:
  // Holder: a list made for one entry when its kind is not known (SelectedObject on a plain
  // entry); it has no delimiter.
  enum class TLevel : std::uint8_t { Field, Repeat, Component, SubComponent, Holder };

  struct TEntry {
    std::string Text;
    std::unique_ptr<THL7List> Child;
  };

  THL7List(TLevel level, char delimiter) : FLevel(level), FDelimiter(delimiter) {}

  TLevel Level() const { return FLevel; }
  // '\0' for a holder list.
  char Delimiter() const { return FDelimiter; }
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  TEntry& Item(std::int32_t index);
  const TEntry& Item(std::int32_t index) const;
  std::vector<TEntry>& Items() { return FItems; }
  std::int32_t ItemIndex() const { return FItemIndex; }
  // Selects an entry; moving past the end appends empty entries until it exists.
  void SetItemIndex(std::int32_t index);

  void Clear();
  bool HaveObject() const;
  // The child of the selected entry, made (as a holder list taking over the entry's text) when
  // there is none. Raises EHL7ParserException "Item index not specified in THL7List" when
  // nothing is selected.
  THL7List& SelectedObject();
  bool HaveData() const;
  // A deep copy: every entry and every child below it; the selection is kept.
  std::unique_ptr<THL7List> Clone() const;

  // Replaces the content by splitting ER7 text. `headerList`: the first entry holds the
  // encoding characters of an MSH, FHS or BHS segment and is not split.
  void SetHL7MessageString(std::string_view text, const THL7Separators& separators,
                           bool headerList);
  // Appends the list's ER7 text; trailing empty entries are removed from the tree first.
  void BufferedHL7MessageString(std::string& buffer);
  std::string HL7MessageString();

 private:
  TLevel FLevel;
  char FDelimiter;
  std::int32_t FItemIndex = -1;
  std::vector<TEntry> FItems;
};

// The entry one ER7 text makes in a list of `level`: a plain text, or an empty text with the
// child the text is split into.
THL7List::TEntry MakeHL7Entry(std::string_view text, THL7List::TLevel level,
                              const THL7Separators& separators);

}  // namespace halyard
