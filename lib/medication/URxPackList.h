// The lists of packs: the general pack list (an item's packs, merged search answers, the drug
// lists of prescribing and interaction checks) and the packs the drug database names as
// equivalent to one pack, searched by the product part of a primary key.
#pragma once

#include <cstdint>
#include <string>

#include "medication/URxPack.h"

namespace halyard {

// The earliest and latest date values (1 January 100 and 31 December 9999, 23:59:59).
inline constexpr TDateTime kRxMinDate = -657434.0;
inline constexpr TDateTime kRxMaxDate = 2958465.99999;

class IRxEquivalentPacks : public virtual IRxBaseLookUpList {
 public:
  // An index outside the list raises the list's index error.
  virtual TRef<TRxPack> GetRxPack(int index) = 0;
  // Takes the owner's identifier and keeps nothing of it.
  virtual void AssignSourceID(std::int32_t ID) = 0;
  // The first pack whose primary key has the same product part (before the first ":").
  virtual TRef<TRxPack> FindPKPack(const std::string& APrimaryKey) = 0;
  // {"Title": "EquivalentPacks", "Packs": [...]}; no array when empty.
  virtual std::string ToJSON() = 0;
};

class TRxEquivalentPacks : public TRxList<TRxPack, IRxEquivalentPacks> {
 public:
  static TRef<IRxEquivalentPacks> FromJSON(const TRef<IJSONArray>& AnArray);
  // The member "EquivalentPacks" of the root object; an empty list without it.
  static TRef<IRxEquivalentPacks> FromJSON(const std::string& AValue);
  // The text before the first ":" (all of it without one).
  static std::string GetProdKey(const std::string& AValue);
  TRef<TRxPack> GetRxPack(int index) override;
  void AssignSourceID(std::int32_t) override {}
  TRef<TRxPack> FindPKPack(const std::string& APrimaryKey) override;
  std::string ToJSON() override;
};

class TRxPackList : public TRxList<TRxPack, IRxBaseLookUpList>, public virtual IRxPackList {
 public:
  static TRef<TRxPackList> FromJSON(const TRef<IJSONArray>& AnArray);
  // The member "Packs" of the root object; an empty list without it.
  static TRef<TRxPackList> FromJSON(const std::string& AValue);

  std::int32_t GetCount() override { return TLockedInterfaceList::GetCount(); }
  // An index outside the list raises the list's index error.
  TRef<IRxPack> GetPack(std::int32_t index) override;
  TRef<TRxPack> GetRxPack(int index);
  void AssignSourceID(std::int32_t) {}
  // {"Packs": [...]}; "{}" when empty.
  std::string ToJSON();
  // Some pack is generically equivalent to RxPack (which must be given).
  bool DuplicateGenericExists(const TRef<TRxPack>& RxPack);
  // ... and has the same indications.
  bool DuplicateMultipleGenericExists(const TRef<TRxPack>& RxPack);
  TRef<IRxIngredients> GetAllIngredients();
  // The earliest effective date of the packs (kRxMaxDate for none) and the latest end date
  // (kRxMinDate for none).
  TDateTime GetEffectiveDate();
  TDateTime GetNonEffectiveDate();
  // Same count, and every entry of PackList matches a pack here by product, form and pack code.
  bool IsDuplicate(const TRef<TRxPackList>& PackList);
  // Appends every entry of SrcList (empty ones too); a list merged into itself doubles once.
  void Merge(const TRef<TRxPackList>& SrcList);
  // Appends the packs whose product pack name (ASCII case ignored) is not here yet.
  void MergeUnique(const TRef<TRxPackList>& SrcList);

 private:
  TRef<TRxPack> FindMatchingPack(const TRef<TRxPack>& APack);
};

}  // namespace halyard
