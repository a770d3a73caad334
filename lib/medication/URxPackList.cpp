/*
 * Reads lists of packs from JSON, searches, compares and merges them, and writes them as JSON
 * text. Both FromJSON overloads of a class end in ReadArray, the text one after it has picked its
 * member from the root object. Searches return the first match in list order. The merging methods
 * append to the list they are called on and leave a different source list as it is. MergeUnique
 * compares by TRxPack::ProductPackName, so a change to how that name is built also changes which
 * packs count as already present.
 */
#include "medication/URxPackList.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "json/JSONParser.h"

namespace halyard {

// ---- Equivalent packs

TRef<IRxEquivalentPacks> TRxEquivalentPacks::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxEquivalentPacks>(AnArray, false, [](const TRef<IJSONObject>& object) {
    return TRxPack::FromJSON(object);
  });
}

TRef<IRxEquivalentPacks> TRxEquivalentPacks::FromJSON(const std::string& AValue) {
  TRef<IJSONObject> root = ParseJSONText(AValue)->GetasObject();
  TRef<IJSONValue> packs = root->GetMember("EquivalentPacks");
  if (!packs) return MakeRef<TRxEquivalentPacks>();
  return FromJSON(RxArray(packs));
}

std::string TRxEquivalentPacks::GetProdKey(const std::string& AValue) {
  return AValue.substr(0, AValue.find(':'));
}

TRef<TRxPack> TRxEquivalentPacks::GetRxPack(int index) {
  // An entry may be empty, so it is fetched and tested first; Item is called only for one that is
  // there, and an empty one gives null.
  TRef<IInterface> entry = Get(index);
  return entry ? Item(index) : nullptr;
}

TRef<TRxPack> TRxEquivalentPacks::FindPKPack(const std::string& APrimaryKey) {
  // Both keys are cut to the product part, so "12:3" finds a pack whose key is "12:9".
  const std::string key = GetProdKey(APrimaryKey);
  for (const TRef<TRxPack>& pack : Items())
    if (GetProdKey(pack->SourcePrimaryKey()) == key) return pack;
  return nullptr;
}

std::string TRxEquivalentPacks::ToJSON() {
  TRef<IJSONObject> object = RxNewObject();
  object->Add("Title", std::string("EquivalentPacks"));
  if (GetCount() > 0) AssignToJSONArray(object->AddArray("Packs"));
  return object->GetasText();
}

// ---- Pack list

TRef<TRxPackList> TRxPackList::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxPackList>(AnArray, false, [](const TRef<IJSONObject>& object) {
    return TRxPack::FromJSON(object);
  });
}

TRef<TRxPackList> TRxPackList::FromJSON(const std::string& AValue) {
  TRef<IJSONObject> root = ParseJSONText(AValue)->GetasObject();
  // ToJSON writes its array under this same name, so the two must change together.
  TRef<IJSONValue> packs = root->GetMember("Packs");
  if (!packs) return MakeRef<TRxPackList>();
  return FromJSON(RxArray(packs));
}

TRef<IRxPack> TRxPackList::GetPack(std::int32_t index) {
  return GetRxPack(index);
}

TRef<TRxPack> TRxPackList::GetRxPack(int index) {
  TRef<IInterface> entry = Get(index);
  return entry ? Item(index) : nullptr;
}

std::string TRxPackList::ToJSON() {
  TRef<IJSONObject> object = RxNewObject();
  if (GetCount() > 0) AssignToJSONArray(object->AddArray("Packs"));
  return object->GetasText();
}

bool TRxPackList::DuplicateGenericExists(const TRef<TRxPack>& RxPack) {
  // The search does not skip RxPack itself when it is one of this list's entries.
  HALYARD_ASSERT(RxPack, "TRxPackList.DuplicateGenericExists: source pack not assigned.");
  for (const TRef<TRxPack>& pack : Items())
    if (pack->IsGenericEquivalent(RxPack)) return true;
  return false;
}

bool TRxPackList::DuplicateMultipleGenericExists(const TRef<TRxPack>& RxPack) {
  HALYARD_ASSERT(RxPack, "TRxPackList.DuplicateMultipleGenericExists: source pack not assigned.");
  for (const TRef<TRxPack>& pack : Items())
    if (pack->IsGenericEquivalent(RxPack) && pack->IsIndicatorIDEquivalent(RxPack)) return true;
  return false;
}

TRef<IRxIngredients> TRxPackList::GetAllIngredients() {
  TRef<IRxIngredients> result = MakeRef<TRxIngredients>();
  for (const TRef<TRxPack>& pack : Items()) result->Append(pack->GetAllIngredients());
  return result;
}

TDateTime TRxPackList::GetEffectiveDate() {
  // Starts at the upper limit so that the first earlier date replaces it; GetNonEffectiveDate
  // works the other way round from the lower limit.
  TDateTime result = kRxMaxDate;
  for (const TRef<TRxPack>& pack : Items())
    if (pack->GetEffectiveDate() < result) result = pack->GetEffectiveDate();
  return result;
}

TDateTime TRxPackList::GetNonEffectiveDate() {
  TDateTime result = kRxMinDate;
  for (const TRef<TRxPack>& pack : Items())
    if (pack->GetNonEffectiveDate() > result) result = pack->GetNonEffectiveDate();
  return result;
}

TRef<TRxPack> TRxPackList::FindMatchingPack(const TRef<TRxPack>& APack) {
  // IsDuplicate passes null here for an empty entry, and the null result makes it answer false.
  if (!APack) return nullptr;
  for (const TRef<TRxPack>& pack : Items())
    if (pack->GetProdCode() == APack->GetProdCode() &&
        pack->GetFormCode() == APack->GetFormCode() &&
        pack->GetPackCode() == APack->GetPackCode())
      return pack;
  return nullptr;
}

bool TRxPackList::IsDuplicate(const TRef<TRxPackList>& PackList) {
  if (!PackList || PackList->GetCount() != GetCount()) return false;
  const int count = PackList->GetCount();
  for (int index = 0; index < count; ++index)
    if (!FindMatchingPack(PackList->GetRxPack(index))) return false;
  return true;
}

void TRxPackList::Merge(const TRef<TRxPackList>& SrcList) {
  if (!SrcList) return;
  // The source's entries as they are now, so merging a list into itself doubles it once.
  for (const TRef<IInterface>& entry : SrcList->Snapshot()) {
    if (entry && !Supports<TRxPack>(entry)) RxRaiseCastError();
    Add(entry);
  }
}

void TRxPackList::MergeUnique(const TRef<TRxPackList>& SrcList) {
  if (!SrcList) return;
  for (const TRef<TRxPack>& pack : SrcList->Items()) {
    const std::string name = pack->ProductPackName();
    bool present = false;
    // Items is asked again for each source pack, so one added a moment ago counts as held: of the
    // source names "Abc" and "ABC" only the first is added. A list merged into itself gains
    // nothing, since each pack meets its own name.
    for (const TRef<TRxPack>& held : Items())
      if (SameText(held->ProductPackName(), name)) {
        present = true;
        break;
      }
    if (!present) Add(pack);
  }
}

}  // namespace halyard
