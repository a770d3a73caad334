// A string list addressed by index in which reading past the end gives an empty item and writing
// past the end grows the list; each item may carry an object or an "abnormal" flag.
#pragma once

#include <string>
#include <string_view>

#include "core/StringList.h"

namespace halyard {

// Items by index with no out-of-range failures past the end. The abnormal flag lives in the
// item's object slot (1 set, 0 clear), so setting one overwrites the other.
class TSparseStringList {
 public:
  TSparseStringList() = default;

  // "" at or beyond the end; a negative index raises the list's index error.
  std::string GetStrings(int index) const;
  // Grows the list with empty items until `index` exists, then sets it.
  void SetStrings(int index, std::string_view value);
  // Null beyond the end.
  void* GetObjects(int index) const;
  void SetObjects(int index, void* value);
  // True when the object slot holds the value 1; false beyond the end.
  bool GetAbnormal(int index) const;
  void SetAbnormal(int index, bool value);

  int Count() const { return FStrings.Count(); }
  int Add(std::string_view text) { return FStrings.Add(text); }
  void Insert(int index, std::string_view text) { FStrings.Insert(index, text); }
  void Clear() { FStrings.Clear(); }

  // The inner list itself.
  TStringList& asStrings() { return FStrings; }
  const TStringList& asStrings() const { return FStrings; }
  // Replaces the items (and objects) with those of `strings`.
  void SetAsStrings(const TStringList& strings);

 private:
  void GrowTo(int index);

  TStringList FStrings;
};

}  // namespace halyard
