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
  int Add(std::int32_t Value);
  // Appends every value of AList in order.
  void AddList(const TIntegerList& AList);
  // Appends each value to AList as decimal text.
  void AddToTStrings(TStringList& AList) const;
  // Replaces the values with those of Source.
  void Assign(const TIntegerList& Source);
  void Insert(int Index, std::int32_t Value);
  void Delete(int Index);
  void Exchange(int Index1, int Index2);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }

  // Index of the first value equal to AValue, or -1.
  int Indexof(std::int32_t AValue) const;
  // Numeric order; values far apart (more than the 32-bit range) sort correctly too.
  void SortAscending();
  void SortDescending();

  std::int32_t GetInteger(int Index) const;
  void SetInteger(int Index, std::int32_t Value);
  std::int32_t operator[](int Index) const { return GetInteger(Index); }

 private:
  void CheckIndex(int Index) const;

  std::vector<std::int32_t> FItems;
};

// Owns one integer list and offers it through IIntegerList; GetList gives the list itself.
class TIntList : public TebInterfacedObject, public virtual IIntegerList {
 public:
  TIntList();
  ~TIntList() override;

  TIntegerList& GetList() { return FList; }
  TIntegerList& List() { return FList; }

  std::int32_t GetCount() override;
  std::int32_t GetItem(std::int32_t AIndex) override;
  TRef<IIntegerList> Delete(std::int32_t AIndex) override;
  TRef<IIntegerList> Exchange(std::int32_t AIndex1, std::int32_t AIndex2) override;

 private:
  TIntegerList FList;
};

}  // namespace halyard
