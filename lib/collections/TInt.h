// A plain list of 32-bit integers and a reference-counted owner of one, for code that passes
// integer lists around by interface.
#pragma once

#include <cstdint>
#include <vector>

#include "collections/UIntegerList.h"
#include "core/Component.h"
#include "core/ebInterface.h"

namespace halyard {

class TStringList;

// An ordered list of 32-bit signed integers. Indexes outside 0..Count-1 raise EListError
// "List index out of bounds (<index>)".
class TIntegerList : public TObject {
 public:
  TIntegerList() = default;
  TIntegerList(const TIntegerList&) = default;
  TIntegerList& operator=(const TIntegerList&) = default;
  ~TIntegerList() override;

  // Appends and returns the new index.
  int Add(std::int32_t value);
  // Appends every value of `list` in order.
  void AddList(const TIntegerList& list);
  // Appends each value to `list` as decimal text.
  void AddToTStrings(TStringList& list) const;
  // Replaces the values with those of `source`.
  void Assign(const TIntegerList& source);
  void Insert(int index, std::int32_t value);
  void Delete(int index);
  void Exchange(int index1, int index2);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }

  // Index of the first value equal to `value`, or -1.
  int Indexof(std::int32_t value) const;
  // Numeric order; values far apart (more than the 32-bit range) sort correctly too.
  void SortAscending();
  void SortDescending();

  std::int32_t GetInteger(int index) const;
  void SetInteger(int index, std::int32_t value);
  std::int32_t operator[](int index) const { return GetInteger(index); }

 private:
  void CheckIndex(int index) const;

  std::vector<std::int32_t> FItems;
};

// Owns one integer list and offers it through IIntegerList; GetList gives the list itself.
class TIntList : public TebInterfacedObject, public virtual IIntegerList {
 public:
  TIntList();
  explicit TIntList(std::int32_t value);
  explicit TIntList(const std::vector<std::int32_t>& values);
  ~TIntList() override;

  TIntegerList& GetList() { return FList; }
  TIntegerList& List() { return FList; }

  std::int32_t GetCount() override;
  std::int32_t GetItem(std::int32_t index) override;
  void SetItem(std::int32_t index, std::int32_t value) override;
  std::int32_t Add(std::int32_t value) override;
  TRef<IIntegerList> Add(const std::vector<std::int32_t>& values) override;
  TRef<IIntegerList> AddRange(std::int32_t rangeStart, std::int32_t rangeEnd) override;
  TRef<IIntegerList> Clear() override;
  TRef<IIntegerList> Delete(std::int32_t index) override;
  bool Search(std::int32_t value) override;
  bool Search(std::int32_t value, std::int32_t& index) override;
  TRef<IIntegerList> Exchange(std::int32_t index1, std::int32_t index2) override;

 private:
  TIntegerList FList;
};

// A new empty integer list, under the name the local data repository gives it (NewIntegerList).
TRef<IIntegerList> CreateIntegerList();

}  // namespace halyard
