// The value-set model.
#include "hl7client/masterfiles/ebValueSetModel.h"

#include <algorithm>
#include <atomic>

#include "core/FrameworkLog.h"
#include "core/Guid.h"
#include "core/StrCase.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "hl7client/masterfiles/ebValueSet.h"

namespace halyard {
namespace {

struct TBuiltInSet {
  const char* Name;
  const char* DataType;
  bool IsScheduleList;
  const char* Value1Label;
  const char* Value2Label;
};

// Ensured after every load, in this order.
constexpr TBuiltInSet kBuiltInSets[] = {
    {"APPOINTMENT OPTIONS", "CE", false, "Print (Y/N)", "Color"},
    {"EQUIPMENT", "CE", false, "", ""},
    {"ENTERED BY", "XCN", false, "", ""},
    {"LOCATIONS", "PL", false, "", ""},
    {"PROCEDURES", "CE", false, "Duration", "Color"},
    {"SCHEDULED GENERAL RESOURCES", "CE", true, "", ""},
    {"SCHEDULED LOCATIONS", "PL", true, "", ""},
    {"SCHEDULED SERVICES", "CE", true, "", ""},
};

// The unit's state: the two builders and the model, made on first use.
std::unique_ptr<TMFQCreate> gQuery;
std::unique_ptr<TMFNCreate> gUpdate;
std::unique_ptr<TebValueSetModel> gModel;
std::atomic<TebValueSetModel*> gModelReady{nullptr};
TebCreationLock gCreationLock;

std::string TextBefore(const std::string& line) { return line.substr(0, line.find('=')); }

std::string TextAfter(const std::string& line) {
  const std::size_t at = line.find('=');
  return at == std::string::npos ? std::string() : line.substr(at + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TebProviderValues

TebProviderValues::TebProviderValues(const std::string& setName, const std::string& provider)
    : FValueSetName(setName) {
  SetID(provider);
}

void TebProviderValues::SetID(const std::string& value) {
  fID = value;
  if (!SameText(value, kDefaultProvider)) fXCNID = value;
}

std::string TebProviderValues::DataType() {
  if (fDataType.empty() && !FItems.empty()) fDataType = FItems.front()->GetDataType();
  return fDataType;
}

void TebProviderValues::AddValues(const TebValueSetItems& values) {
  for (const TRef<IebValueSet>& value : values) {
    value->SetSavedDesc(value->GetDescription());
    FItems.push_back(value);
  }
}

void TebProviderValues::Delete(std::int32_t index) { FItems.erase(FItems.begin() + index); }

const TRef<IebValueSet>& TebProviderValues::Value(std::int32_t index) const {
  return FItems.at(static_cast<std::size_t>(index));
}

bool TebProviderValues::HasValue(const std::string& description) {
  return ValueByDesc(description) != nullptr;
}

TRef<IebValueSet> TebProviderValues::ValueByDesc(const std::string& description) {
  for (const TRef<IebValueSet>& value : FItems)
    if (SameText(value->GetDescription(), description)) return value;
  return nullptr;
}

TRef<IebValueSet> TebProviderValues::ValueBySavedDesc(const std::string& savedDesc) {
  if (savedDesc.empty()) return nullptr;
  for (const TRef<IebValueSet>& value : FItems)
    if (SameText(value->GetSavedDesc(), savedDesc)) return value;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TebValueSetList

std::string TebValueSetList::DataType() {
  if (fDataType.empty() && !FProviders.empty()) fDataType = FProviders.front()->DataType();
  return fDataType;
}

TebProviderValues& TebValueSetList::AddProvider(const std::string& provider, bool loadValues) {
  if (TebProviderValues* found = ProviderByID(provider)) return *found;
  FProviders.push_back(std::make_unique<TebProviderValues>(fSetName, provider));
  TebProviderValues& values = *FProviders.back();
  if (loadValues) values.AddValues(ValueSetQueryBuilder().ValueSet(fSetName, provider));
  return values;
}

TebProviderValues& TebValueSetList::Provider(std::int32_t index) const {
  return *FProviders.at(static_cast<std::size_t>(index));
}

TebProviderValues* TebValueSetList::ProviderByID(const std::string& provider) {
  for (const std::unique_ptr<TebProviderValues>& values : FProviders)
    if (SameText(values->ID(), provider)) return values.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TebValueSetModel

TebValueSetModel::TebValueSetModel(bool loadValueSets) {
  gQuery = std::make_unique<TMFQCreate>();
  gUpdate = std::make_unique<TMFNCreate>();
  if (loadValueSets) LoadValueSets();
}

TebValueSetModel::~TebValueSetModel() { Clear(); }

void TebValueSetModel::Clear() {
  fValueSets.clear();
  fCache.clear();
}

void TebValueSetModel::LoadValueSets() {
  Clear();
  TStringList lines;
  ValueSetQueryBuilder().ValueSetNames("", lines);
  TebValueSetList* current = nullptr;
  std::string previous;
  for (int index = 0; index < lines.Count(); ++index) {
    const std::string setName = TextBefore(lines[index]);
    if (!current && setName.empty()) {
      // No set to join yet: the line is dropped and said so.
      if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kEmptySetNameSkipped, lines[index]);
      previous = setName;
      continue;
    }
    if (!current || setName != previous) current = &AddValueSet(setName, "");
    previous = setName;
    current->AddProvider(TextAfter(lines[index]), true);
  }
  EnsureBuiltInSets();
}

void TebValueSetModel::EnsureBuiltInSets() {
  for (const TBuiltInSet& builtIn : kBuiltInSets) {
    TebValueSetList* set = ValueSetByName(builtIn.Name);
    if (!set) set = &AddValueSet(builtIn.Name, builtIn.DataType);
    set->SetIsScheduleList(builtIn.IsScheduleList);
    set->SetValue1Label(builtIn.Value1Label);
    set->SetValue2Label(builtIn.Value2Label);
  }
}

TebValueSetList& TebValueSetModel::AddValueSet(const std::string& setName,
                                               const std::string& dataType) {
  fCache.clear();
  fValueSets.push_back({UpperCase(setName), std::make_unique<TebValueSetList>(setName)});
  TebValueSetList& set = *fValueSets.back().Set;
  set.SetDataType(dataType);
  return set;
}

TebValueSetList& TebValueSetModel::ValueSet(std::int32_t index) const {
  return *fValueSets.at(static_cast<std::size_t>(index)).Set;
}

const std::string& TebValueSetModel::ValueSetItemName(std::int32_t index) const {
  return fValueSets.at(static_cast<std::size_t>(index)).Name;
}

TebValueSetList* TebValueSetModel::ValueSetByName(const std::string& setName) {
  for (const TSetItem& item : fValueSets)
    if (SameText(item.Set->Name(), setName)) return item.Set.get();
  return nullptr;
}

std::int32_t TebValueSetModel::NextPrimaryKey() {
  std::int32_t largest = 0;
  for (const TSetItem& item : fValueSets)
    for (std::int32_t provider = 0; provider < item.Set->ProviderCount(); ++provider) {
      const TebProviderValues& values = item.Set->Provider(provider);
      for (std::int32_t index = 0; index < values.Count(); ++index)
        largest = std::max(largest, values.Value(index)->GetPrimaryKey());
    }
  return largest + 1;
}

TebProviderValues& TebValueSetModel::ProviderFor(TebValueSetList& set,
                                                 const std::string& provider) {
  if (TebProviderValues* found = set.ProviderByID(provider)) return *found;
  return set.AddProvider(provider, false);
}

TRef<IebValueSet> TebValueSetModel::AddNewValueToProvider(const std::string& valueSet,
                                                          const std::string& provider,
                                                          const std::string& newDesc,
                                                          const std::string& valueType) {
  fCache.clear();
  TebValueSetList* set = ValueSetByName(valueSet);
  if (!set) set = &AddValueSet(valueSet, valueType);
  TebProviderValues& values = ProviderFor(*set, provider);
  if (TRef<IebValueSet> existing = values.ValueByDesc(newDesc)) return existing;
  const std::int32_t key = NextPrimaryKey();
  TRef<IebValueSet> value = TebValueSet::CreateForRDT(nullptr);
  value->SetPrimaryKey(key);
  value->SetUpdateNumber(0);
  value->SetValueSetName(values.ValueSetName());
  value->SetID(values.XCNID());
  value->SetDescription(newDesc);
  value->SetDataType(valueType);
  value->SetStatus(vsAdded);
  value->SetSavedDesc(GUIDToString(NewGUID()));
  values.Add(value);
  return value;
}

TRef<IebValueSet> TebValueSetModel::AddExistingValueToProvider(const std::string& newValueSet,
                                                               const std::string& newProvider,
                                                               const TRef<IebValueSet>& valueSet) {
  if (!valueSet) return nullptr;
  fCache.clear();
  TebValueSetList* set = ValueSetByName(newValueSet);
  if (!set) set = &AddValueSet(newValueSet, valueSet->GetDataType());
  TebProviderValues& values = ProviderFor(*set, newProvider);
  TRef<IebValueSet> target = values.ValueByDesc(valueSet->GetDescription());
  if (!target) target = values.ValueBySavedDesc(valueSet->GetSavedDesc());
  if (target) {
    // The copy of CopyTo without its comparison: the target is marked even when nothing differs.
    CopyValueRow(valueSet, target);
    return target;
  }
  const std::int32_t key = NextPrimaryKey();
  TRef<IebValueSet> added = valueSet->Clone();
  added->SetPrimaryKey(key);
  added->SetUpdateNumber(0);
  added->SetValueSetName(values.ValueSetName());
  added->SetID(values.XCNID());
  added->SetStatus(vsAdded);
  values.Add(added);
  return added;
}

void TebValueSetModel::SaveValueSets() {
  fCache.clear();
  TMFNCreate& update = ValueSetUpdateBuilder();
  for (const TSetItem& item : fValueSets)
    for (std::int32_t provider = 0; provider < item.Set->ProviderCount(); ++provider) {
      TebProviderValues& values = item.Set->Provider(provider);
      std::int32_t index = 0;
      while (index < values.Count()) {
        TRef<IebValueSet> value = values.Value(index);
        if (value->GetDeleted()) {
          update.ValueSetDelete(value);
          values.Delete(index);
          continue;
        }
        if (value->GetStatus() != vsUnchanged) {
          // The raised number goes out in a copy of the row; the value takes it only once the
          // server has stored it, so a failed save does not skip a number on the next one.
          const std::int32_t raised = value->GetUpdateNumber() + 1;
          TRef<IebValueSet> outgoing = value->Clone();
          outgoing->SetUpdateNumber(raised);
          update.ValueSetSave(outgoing);
          value->SetUpdateNumber(raised);
          value->SetStatus(vsUnchanged);
        }
        ++index;
      }
    }
}

void TebValueSetModel::ChangeName(const std::string& oldName, const std::string& newName) {
  TSetItem* found = nullptr;
  for (TSetItem& item : fValueSets)
    if (SameText(item.Set->Name(), oldName)) {
      found = &item;
      break;
    }
  if (!found) return;
  found->Name = newName;
  TebValueSetList& set = *found->Set;
  set.SetName(newName);
  TMFNCreate& update = ValueSetUpdateBuilder();
  for (std::int32_t provider = 0; provider < set.ProviderCount(); ++provider)
    set.Provider(provider).SetValueSetName(newName);
  for (std::int32_t provider = 0; provider < set.ProviderCount(); ++provider) {
    TebProviderValues& values = set.Provider(provider);
    for (std::int32_t index = 0; index < values.Count(); ++index) {
      const TRef<IebValueSet>& value = values.Value(index);
      update.ValueSetDelete(value);
      value->SetValueSetName(newName);
      value->SetUpdateNumber(0);
      update.ValueSetSave(value);
    }
  }
}

void TebValueSetModel::AddValueSetObject(const TRef<IebValueSet>& valueSet) {
  valueSet->SetPrimaryKey(NextPrimaryKey());
  ValueSetUpdateBuilder().ValueSetSave(valueSet);
}

bool TebValueSetModel::HasChanged() {
  for (const TSetItem& item : fValueSets)
    for (std::int32_t provider = 0; provider < item.Set->ProviderCount(); ++provider) {
      const TebProviderValues& values = item.Set->Provider(provider);
      for (std::int32_t index = 0; index < values.Count(); ++index) {
        const TRef<IebValueSet>& value = values.Value(index);
        if (value->GetStatus() != vsUnchanged || value->GetDeleted()) return true;
      }
    }
  return false;
}

const TebValueSetItems& TebValueSetModel::GetSingleValueSet(const std::string& valueSetName,
                                                            const std::string& provider) {
  const std::string key = UpperCase(valueSetName + ":" + provider);
  const auto found = fCache.find(key);
  if (found != fCache.end()) return found->second;
  TebValueSetItems values = ValueSetQueryBuilder().ValueSet(valueSetName, provider);
  return fCache.emplace(key, std::move(values)).first->second;
}

// ---------------------------------------------------------------------------------------------
// The unit's state

TMFQCreate& ValueSetQueryBuilder() {
  HALYARD_ASSERT(gQuery != nullptr, "The value-set model has no query builder");
  return *gQuery;
}

TMFNCreate& ValueSetUpdateBuilder() {
  HALYARD_ASSERT(gUpdate != nullptr, "The value-set model has no update builder");
  return *gUpdate;
}

TebValueSetModel& GetValueSetModel() {
  if (TebValueSetModel* ready = gModelReady.load(std::memory_order_acquire)) return *ready;
  TCreationLockGuard creation(gCreationLock);
  if (TebValueSetModel* ready = gModelReady.load(std::memory_order_acquire)) return *ready;
  gModel = std::make_unique<TebValueSetModel>(true);
  gModelReady.store(gModel.get(), std::memory_order_release);
  return *gModel;
}

void FreeValueSetModel() {
  gModelReady.store(nullptr, std::memory_order_release);
  std::unique_ptr<TMFQCreate> query = std::move(gQuery);
  query.reset();
  std::unique_ptr<TMFNCreate> update = std::move(gUpdate);
  update.reset();
  std::unique_ptr<TebValueSetModel> model = std::move(gModel);
  model.reset();
}

void RegisterValueSetModel() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kValueSetModelUnit) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kValueSetModelPriority, kValueSetModelUnit,
                                                    nullptr, FreeValueSetModel);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered too late for this run: the model then lives until the process ends.
  }
}

}  // namespace halyard
