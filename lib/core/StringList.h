// The class library's string list: an ordered list of UTF-8 strings, each with an optional object
// pointer, that can be kept sorted, read as name=value pairs and joined to or split from
// delimited text and line text.
#pragma once

#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// What a sorted list does with a string that compares equal to one it holds.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;

// <0, 0 or >0 comparing the items at two indexes of the list.
using TStringListSortCompare = std::function<int(const TStringList& list, int index1, int index2)>;

// A list of strings with Delphi's TStringList rules: sorted insertion and binary search,
// duplicate handling, name=value entries, quoted delimited text and line text. The object
// pointers are not owned.
class TStringList {
  struct TStringItem {
    std::string FString;
    void* FObject = nullptr;
  };

 public:
  // Iterates over the strings.
  class ConstIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    ConstIterator() = default;
    explicit ConstIterator(std::vector<TStringItem>::const_iterator item) : FItem(item) {}
    const std::string& operator*() const { return FItem->FString; }
    const std::string* operator->() const { return &FItem->FString; }
    ConstIterator& operator++() {
      ++FItem;
      return *this;
    }
    ConstIterator operator++(int) { return ConstIterator(FItem++); }
    bool operator==(const ConstIterator& other) const { return FItem == other.FItem; }

   private:
    std::vector<TStringItem>::const_iterator FItem;
  };

  TStringList() = default;
  TStringList(const TStringList&) = default;
  TStringList(TStringList&&) = default;
  TStringList& operator=(const TStringList&) = default;
  TStringList& operator=(TStringList&&) = default;
  virtual ~TStringList();

  // Appends, or inserts at the sorted position when Sorted. Returns the item's index; for an
  // ignored duplicate, the index of the string already held.
  int Add(std::string_view text);
  int AddObject(std::string_view text, void* object);
  // Adds name, NameValueSeparator and value; returns the list for chaining.
  TStringList& AddPair(std::string_view name, std::string_view value);
  TStringList& AddPair(std::string_view name, std::string_view value, void* object);
  // Raises EListError on a sorted list.
  void Insert(int index, std::string_view text);
  void InsertObject(int index, std::string_view text, void* object);
  virtual void Delete(int index);
  virtual void Clear();
  // Exchanges the items (the strings with their objects) with `other`'s, and nothing else;
  // asks for no memory.
  void SwapItems(TStringList& other) noexcept { FItems.swap(other.FItems); }
  // Both raise EListError on a sorted list, whose order they would break.
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);

  int Count() const { return static_cast<int>(FItems.size()); }
  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int capacity);

  const std::string& Get(int index) const;
  const std::string& operator[](int index) const { return Get(index); }
  // Replaces the string and keeps the object; raises EListError on a sorted list.
  void Put(int index, std::string_view text);
  void* Objects(int index) const;
  void SetObject(int index, void* object);

  // Index of the first item equal to `text` under the list's comparison, or -1.
  int IndexOf(std::string_view text) const;
  // Index of the first item whose name equals `name` under the list's comparison, or -1.
  int IndexOfName(std::string_view name) const;
  int IndexOfObject(const void* object) const;
  // On a sorted list a binary search: true when found, `index` the first equal item or the
  // position where `text` would be inserted. On an unsorted list a linear search: `index` the
  // first equal item, or Count when not found.
  bool Find(std::string_view text, int& index) const;

  // Sorts an unsorted list by its comparison; stable. Does nothing on a sorted list.
  void Sort();
  // Sorts an unsorted list by `compare`, which is given the indexes of the items as they stood
  // before the sort; stable, and safe with a comparison that is not a strict ordering. Does
  // nothing on a sorted list.
  void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return FSorted; }
  // Setting it sorts the list; duplicates already held stay.
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
  bool CaseSensitive() const { return FCaseSensitive; }
  // A sorted list is sorted again by the new comparison.
  void SetCaseSensitive(bool caseSensitive);

  // The part of the item before the first NameValueSeparator; empty when it has none.
  std::string Names(int index) const;
  // The part after the first separator of the entry named `name`; empty when there is none.
  std::string Values(std::string_view name) const;
  // Replaces the entry's value or adds "name=value"; an empty value deletes the entry.
  void SetValue(std::string_view name, std::string_view value);
  // The part after the first separator; empty when the item has none or `index` is negative.
  std::string ValueFromIndex(int index) const;
  // Replaces the item's value (index -1 adds a new entry with an empty name); an empty value
  // deletes the item.
  void SetValueFromIndex(int index, std::string_view value);

  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char separator) { FNameValueSeparator = separator; }
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char delimiter) { FDelimiter = delimiter; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char quoteChar) { FQuoteChar = quoteChar; }
  // When false, blanks and control characters also separate items of delimited text.
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool strict) { FStrictDelimiter = strict; }
  const std::string& LineBreak() const { return FLineBreak; }
  void SetLineBreak(std::string_view lineBreak) { FLineBreak = lineBreak; }
  // When true (the default) Text ends with a line break after the last item.
  bool TrailingLineBreak() const { return FTrailingLineBreak; }
  void SetTrailingLineBreak(bool trailing) { FTrailingLineBreak = trailing; }

  // Delimited text with ',' and '"', blanks separating items.
  std::string CommaText() const;
  void SetCommaText(std::string_view text);
  // The items joined by Delimiter; an item holding the delimiter, the quote character or (when
  // not StrictDelimiter) a character up to blank is quoted, quote characters doubled. A list of
  // one empty item gives two quote characters.
  std::string DelimitedText() const;
  // Clears the list and adds the items of delimited text.
  void SetDelimitedText(std::string_view text);
  // Every item followed by LineBreak.
  std::string Text() const;
  // Clears the list and adds the lines of `text`. With a line break of CR, LF or CRLF any of
  // the three ends a line; another LineBreak is matched exactly.
  void SetText(std::string_view text);

  // Adds the items and objects of `source`.
  void AddStrings(const TStringList& source);
  // Takes the items, objects and text settings (separators, quote character, line break) of
  // `source`; the list keeps its own Sorted, Duplicates and CaseSensitive.
  void Assign(const TStringList& source);
  // The same strings in the same order, compared exactly; objects are not compared.
  bool Equals(const TStringList& other) const;

  // Brackets a series of changes. The list has no change notification; the count is kept for
  // callers and derived lists.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  int UpdateCount() const { return FUpdateCount; }

  ConstIterator begin() const { return ConstIterator(FItems.begin()); }
  ConstIterator end() const { return ConstIterator(FItems.end()); }

 protected:
  // The comparison behind sorting, Find, IndexOf and names: CompareStr when CaseSensitive,
  // otherwise CompareText.
  virtual int CompareStrings(std::string_view a, std::string_view b) const;

 private:
  void CheckIndex(int index) const;
  void CheckNotSorted() const;
  void InsertItem(int index, std::string_view text, void* object);
  // Stores a new string for an item; on a sorted list the item moves to its sorted position.
  void ReplaceItem(int index, std::string text);
  std::size_t SeparatorPos(const std::string& text) const;
  std::string JoinDelimited(char delimiter, char quoteChar, bool strict) const;
  void SplitDelimited(std::string_view text, char delimiter, char quoteChar, bool strict);

  std::vector<TStringItem> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  char FNameValueSeparator = '=';
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
  std::string FLineBreak = "\r\n";
  bool FTrailingLineBreak = true;
  int FUpdateCount = 0;
};

}  // namespace halyard
