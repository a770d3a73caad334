// The value-set model: the process-wide picture of the value sets kept on the messaging server.
// Pick lists per set and provider are read once and kept for the process (GetSingleValueSet);
// the editable copy of all sets holds their provider lists and values, with operations that add,
// copy, rename and mark values and send the changes as master-file updates. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/ebValueSetIntf.h"

namespace halyard {

class TMFNCreate;

inline constexpr const char* kDefaultProvider = "default";
inline constexpr const char* kValueSetModelUnit = "ebValueSetModel";
inline constexpr std::int32_t kValueSetModelPriority = 99;
inline constexpr const char* kEmptySetNameSkipped =
    "ebValueSetModel: a value-set names line without a set name before any named line is skipped";

// The values of one set for one provider ("default": the values that belong to no provider).
class TebProviderValues {
 public:
  TebProviderValues(const std::string& setName, const std::string& provider);

  const std::string& ID() const { return fID; }
  // A provider other than "default" (any case) becomes the XCNID too.
  void SetID(const std::string& value);
  const std::string& ValueSetName() const { return FValueSetName; }
  void SetValueSetName(const std::string& value) { FValueSetName = value; }
  // Empty for "default"; the owner given to every value made in this list.
  const std::string& XCNID() const { return fXCNID; }
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool value) { fExpanded = value; }
  // Its own, else the first value's (kept from then on).
  std::string DataType();
  void SetDataType(const std::string& value) { fDataType = value; }

  // Appends every value, its SavedDesc set to its Description.
  void AddValues(const TebValueSetItems& values);
  void Add(const TRef<IebValueSet>& value) { FItems.push_back(value); }
  void Delete(std::int32_t index);
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  const TRef<IebValueSet>& Value(std::int32_t index) const;
  // Compared without regard to case; null when none.
  bool HasValue(const std::string& description);
  TRef<IebValueSet> ValueByDesc(const std::string& description);
  // Empty text finds none.
  TRef<IebValueSet> ValueBySavedDesc(const std::string& savedDesc);

 private:
  std::string fID;
  std::string FValueSetName;
  std::string fXCNID;
  bool fExpanded = false;
  std::string fDataType;
  TebValueSetItems FItems;
};

// One value set: its name, type, captions and one list of values per provider.
class TebValueSetList {
 public:
  explicit TebValueSetList(const std::string& setName) : fSetName(setName) {}

  const std::string& Name() const { return fSetName; }
  void SetName(const std::string& value) { fSetName = value; }
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool value) { fExpanded = value; }
  // Its own, else the first provider list's (kept from then on).
  std::string DataType();
  void SetDataType(const std::string& value) { fDataType = value; }
  const std::string& Value1Label() const { return fVal1Label; }
  void SetValue1Label(const std::string& value) { fVal1Label = value; }
  const std::string& Value2Label() const { return fVal2Label; }
  void SetValue2Label(const std::string& value) { fVal2Label = value; }
  bool IsScheduleList() const { return fIsSchedList; }
  void SetIsScheduleList(bool value) { fIsSchedList = value; }
  bool CanChangeType() const { return false; }

  // The provider's list when there is one (nothing loaded); else a new list, filled from the
  // value-set query (through ValueSetQueryBuilder) when `loadValues`.
  TebProviderValues& AddProvider(const std::string& provider, bool loadValues);
  bool HasProvider(const std::string& provider) { return ProviderByID(provider) != nullptr; }
  std::int32_t ProviderCount() const { return static_cast<std::int32_t>(FProviders.size()); }
  TebProviderValues& Provider(std::int32_t index) const;
  // Compared without regard to case; null when none.
  TebProviderValues* ProviderByID(const std::string& provider);

 private:
  std::string fSetName;
  bool fExpanded = false;
  std::string fDataType;
  std::string fVal1Label;
  std::string fVal2Label;
  bool fIsSchedList = false;
  std::vector<std::unique_ptr<TebProviderValues>> FProviders;
};

class TebValueSetModel {
 public:
  // Makes the query and the update builder (replacing those of an earlier model), then loads
  // when `loadValueSets`.
  explicit TebValueSetModel(bool loadValueSets);
  ~TebValueSetModel();
  TebValueSetModel(const TebValueSetModel&) = delete;
  TebValueSetModel& operator=(const TebValueSetModel&) = delete;

  // Frees every set and empties the cache.
  void Clear();
  // One names query, then one value-set query per names line; the built-in sets are ensured.
  void LoadValueSets();
  // Sends a delete for every deleted value (and drops it) and a save for every changed one,
  // its update number one higher; stops at the first failure, which leaves the failing value
  // and its update number as they were.
  void SaveValueSets();
  TebValueSetList& AddValueSet(const std::string& setName, const std::string& dataType);
  bool HasValueSet(const std::string& setName) { return ValueSetByName(setName) != nullptr; }
  // Renames the set and stores each of its values again under the new name.
  void ChangeName(const std::string& oldName, const std::string& newName);
  TRef<IebValueSet> AddExistingValueToProvider(const std::string& newValueSet,
                                               const std::string& newProvider,
                                               const TRef<IebValueSet>& valueSet);
  TRef<IebValueSet> AddNewValueToProvider(const std::string& valueSet,
                                          const std::string& provider,
                                          const std::string& newDesc,
                                          const std::string& valueType);
  // Gives the value the next key and saves it at once.
  void AddValueSetObject(const TRef<IebValueSet>& valueSet);
  bool HasChanged();
  // The server's values of one set for one provider, asked once per key (set name and
  // provider, any case) and kept: every call for a key gives the same list.
  const TebValueSetItems& GetSingleValueSet(const std::string& valueSetName,
                                            const std::string& provider);

  std::int32_t ValueSetCount() const { return static_cast<std::int32_t>(fValueSets.size()); }
  TebValueSetList& ValueSet(std::int32_t index) const;
  // The name under which the set at `index` is listed (upper-cased when added).
  const std::string& ValueSetItemName(std::int32_t index) const;
  TebValueSetList* ValueSetByName(const std::string& setName);

 private:
  struct TSetItem {
    std::string Name;
    std::unique_ptr<TebValueSetList> Set;
  };
  void EnsureBuiltInSets();
  std::int32_t NextPrimaryKey();
  TebProviderValues& ProviderFor(TebValueSetList& set, const std::string& provider);

  std::vector<TSetItem> fValueSets;
  std::map<std::string, TebValueSetItems> fCache;
};

// The process's model, made (with its sets loaded) on first use under the creation lock; a
// failure leaves no model, and the next call starts again.
TebValueSetModel& GetValueSetModel();
// The builders every exchange of the model goes through; made by the model's constructor.
TMFQCreate& ValueSetQueryBuilder();
TMFNCreate& ValueSetUpdateBuilder();
// Registers the shut-down procedure (99 "ebValueSetModel") that frees the query builder, the
// update builder and the model in that order.
void RegisterValueSetModel();
// The shut-down procedure itself.
void FreeValueSetModel();

}  // namespace halyard
