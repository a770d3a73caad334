// The registrar's code sets, LOINC names and comment codes, and identifier-type defaults.
#include "hl7client/registrar/HL7RegistrarCodeSets.h"

#include <filesystem>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"
#include "core/ebStorageIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/calls/ServiceIDClient.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/registrar/HL7LOINCNameManager.h"
#include "parsers/TcsFile.h"
#include "util/ebCommon.h"
#include "util/ebDataSetUtils.h"
#include "util/ebString.h"

namespace halyard {
namespace {

enum TCodeSetSlot { csLOINC, csResultServiceID, csDiseaseGroups, csGraphingGroups, csProvider };
constexpr const char* kCodeSetNames[] = {kLOINCCodesSet, kResultServiceIDSet, kDiseaseGroupsSet,
                                         kGraphingGroupsSet, kProviderCompositeSet};
constexpr const char* kLN = "LN";
constexpr const char* kDesignMode = "DESIGN";
constexpr int kCXFieldSizes[] = {40, 80, 40, 40, 40, 40, 40, 40, 10};

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

TDefaultProcedureCodesHook& Hook() {
  static TDefaultProcedureCodesHook hook;
  return hook;
}

// The slot of one of the five names (any case), or -1.
int SlotOf(const std::string& name) {
  for (int slot = 0; slot < 5; ++slot)
    if (SameText(name, kCodeSetNames[slot])) return slot;
  return -1;
}

}  // namespace

void SetDefaultProcedureCodesHook(TDefaultProcedureCodesHook hook) {
  std::lock_guard<std::mutex> guard(HookLock());
  Hook() = std::move(hook);
}

// ---------------------------------------------------------------------------------------------
// The identifier-type table

const std::vector<std::string>& TCXDefaultsTable::FieldNames() {
  static const std::vector<std::string> names = {
      "CODEFIELD",      "DESCFIELD",      "AA_NamespaceID",     "AA_UniversalID",
      "AA_UniversalIDType", "AF_NamespaceID", "AF_UniversalID", "AF_UniversalIDType",
      "Identifier_Type_Code"};
  return names;
}

int TCXDefaultsTable::FieldCount() const {
  return static_cast<int>(FieldNames().size());
}

void TCXDefaultsTable::Insert() {
  if (FInserting) Post();
  FPending.assign(FieldNames().size(), std::string());
  FInserting = true;
  FInsertAt = 0;
}

void TCXDefaultsTable::SetFieldAsString(int index, std::string_view value) {
  if (!FInserting || index < 0 || index >= FieldCount())
    throw EebDataSetError("No record is being edited, or field %d does not exist", {index});
  FPending[static_cast<std::size_t>(index)] = std::string(value);
}

void TCXDefaultsTable::Post() {
  if (!FInserting) throw EebDataSetError("No record is being edited");
  if (FPending[0].empty()) throw EebDataSetError("Field 'CODEFIELD' must have a value");
  for (int field = 0; field < FieldCount(); ++field)
    if (static_cast<int>(FPending[static_cast<std::size_t>(field)].size()) > kCXFieldSizes[field])
      throw EebDataSetError("Value too long for field '%s'", {FieldNames()[field]});
  FRecords.insert(FRecords.begin() + FInsertAt, std::move(FPending));
  FPending.clear();
  FInserting = false;
}

void TCXDefaultsTable::Cancel() {
  FPending.clear();
  FInserting = false;
}

void TCXDefaultsTable::Empty() {
  Cancel();
  FRecords.clear();
}

const std::string& TCXDefaultsTable::Value(int record, std::string_view fieldName) const {
  const auto& names = FieldNames();
  for (std::size_t field = 0; field < names.size(); ++field)
    if (SameText(names[field], fieldName)) return FRecords.at(static_cast<std::size_t>(record))[field];
  throw EebDataSetError("Field '%s' not found", {std::string(fieldName)});
}

int TCXDefaultsTable::FindCode(std::string_view code) const {
  for (std::size_t record = 0; record < FRecords.size(); ++record)
    if (SameText(FRecords[record][0], code)) return static_cast<int>(record);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Code sets

THL7RegistrarCodeSets::THL7RegistrarCodeSets() {
  FLOINCPreferredName.SetSorted(true);
}

THL7RegistrarCodeSets::~THL7RegistrarCodeSets() = default;

TServiceIDClient* THL7RegistrarCodeSets::CodeSet(const std::string& name) {
  const int slot = SlotOf(name);
  if (slot < 0 || slot == csProvider) return nullptr;
  std::unique_ptr<TServiceIDClient>& set = FCodeSets[static_cast<std::size_t>(slot)];
  if (!set) {
    set = std::make_unique<TServiceIDClient>(kCodeSetNames[slot]);
    set->SetFramework(Framework());
    // A failed fetch leaves the new set empty until it is edited or reloaded.
    if (ServerContacted())
      set->LoadFromFramework();
    else
      set->LoadLocallyCachedData();
  }
  return set.get();
}

TServiceIDClient* THL7RegistrarCodeSets::BuildProviderComposite() {
  std::unique_ptr<TServiceIDClient>& set = FCodeSets[csProvider];
  if (!set && ServerContacted()) {
    set = std::make_unique<TServiceIDClient>(kProviderCompositeSet);
    set->SetFramework(Framework());
    set->LoadFromFramework();
  }
  return set.get();
}

void THL7RegistrarCodeSets::ConfigurationEdited(const std::string& section) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  const int slot = SlotOf(section);
  if (slot >= 0) FCodeSets[static_cast<std::size_t>(slot)].reset();
}

void THL7RegistrarCodeSets::ExpandLocalCode(const std::string& codeSet, const std::string& code,
                                            TStringList& list) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  TServiceIDClient* set = CodeSet(codeSet);
  if (!set) return;
  set->AllServiceCodes(code, list, true);
  if (SlotOf(codeSet) != csGraphingGroups) return;
  // Members of a graphing group that are LOINC groups bring their LOINC codes too.
  TServiceIDClient* loinc = CodeSet(kLOINCCodesSet);
  const int count = list.Count();
  for (int index = 0; index < count; ++index) loinc->AllServiceCodes(list[index], list, false);
}

void THL7RegistrarCodeSets::ExpandLocalCodebyIndex(const std::string& codeSet,
                                                   std::int32_t codeIndex, TStringList& list) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  TServiceIDClient* set = CodeSet(codeSet);
  if (!set) return;
  ExpandLocalCode(codeSet, set->CodeName(codeIndex), list);
}

void THL7RegistrarCodeSets::GetCodeSelectionList(const std::string& codeSet, TStringList& list,
                                                 bool reload) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (TServiceIDClient* set = CodeSet(codeSet)) set->GetCodeSelectionList(&list, reload);
}

void THL7RegistrarCodeSets::ExpandServiceID(const TRef<IHL7CE>& serviceID, TStringList& list) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  const std::string key = serviceID->GetIdentifier() + "-" + serviceID->GetNameOfCodingSystem();
  CodeSet(kResultServiceIDSet)->LabCodetoAllLabCodes(key, list);
}

void THL7RegistrarCodeSets::ExpandProviderNumber(const std::string& providerNo,
                                                 TStringList& list) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (TServiceIDClient* set = BuildProviderComposite())
    set->GetSiblingsForCode(providerNo, list);
  else
    list.Add(UpperCase(providerNo));
}

void THL7RegistrarCodeSets::ServiceIDLocalName(const TRef<IHL7CE>& serviceID, std::string& code,
                                               std::string& name) {
  code.clear();
  name.clear();
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (!serviceID->GetNameOfCodingSystem().empty()) {
    CodeSet(kResultServiceIDSet)
        ->LocaliseLabCode(serviceID->GetIdentifier() + "-" + serviceID->GetNameOfCodingSystem(),
                          serviceID->GetText(), code, name);
    return;
  }
  code = serviceID->GetIdentifier();
  name = serviceID->GetText().empty() ? code : serviceID->GetText();
}

void THL7RegistrarCodeSets::MasterCodeFromCode(const std::string& code,
                                               const std::string& currentText,
                                               std::string& masterCode, std::string& text) {
  masterCode.clear();
  text.clear();
  if (!ServerContacted()) {
    masterCode = UpperCase(code);
    text = currentText;
    return;
  }
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  CodeSet(kLOINCCodesSet)->MasterCodeFromCode(code, currentText, masterCode, text);
}

// ---------------------------------------------------------------------------------------------
// LOINC names and comments

void THL7RegistrarCodeSets::LoadLOINCPreferredNames() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (FLOINCPreferredName.Count() > 0) return;
  const std::string path = Framework()->Base_Directory() + kLOINCPreferredNamesFile;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  TcsFile file = TcsFile::CreateWithHeaderRow();
  try {
    file.LoadFromFile(path);
  } catch (const Exception& e) {
    // Looked for again on the next call.
    if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, "LoadLOINCPreferredNames", false);
    return;
  }
  TStringList names;
  for (int row = 0; row < file.Count(); ++row) {
    file.SetItemIndex(row);
    names.Add(file.GetFieldValue(1) + "=" + file.GetFieldValue(0));
  }
  FLOINCPreferredName.AddStrings(names);
}

std::string THL7RegistrarCodeSets::LOINCLocalName(const std::string& loincCode,
                                                  const std::string& currentName) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  std::string result = currentName;
  LoadLOINCPreferredNames();
  const std::string preferred = FLOINCPreferredName.Values(loincCode);
  if (!preferred.empty()) result = preferred;
  if (ServerContacted()) {
    std::string localCode;
    std::string description;
    CodeSet(kLOINCCodesSet)->LocaliseLabCode(loincCode, result, localCode, description);
    result = description;
  }
  return result;
}

TRef<ILOINCNameManager> THL7RegistrarCodeSets::LOINCNameManager() {
  LoadLOINCPreferredNames();
  return MakeRef<TLOINCNameManager>();
}

bool THL7RegistrarCodeSets::IsLOINCIDComment(const std::string& loincID) {
  TSyncBracket bracket(Framework()->StorageSync(), false);
  return Framework()->GlobalStorage()->ValueExists(kLOINCCommentsSection, loincID);
}

bool THL7RegistrarCodeSets::IsLOINCCodeComment(const TRef<IHL7CE>& id) {
  HALYARD_ASSERT(id, "Assertion failure");
  {
    TSyncBracket bracket(Framework()->StorageSync(), false);
    if (Framework()->GlobalStorage()->SectionExists(kLOINCCommentsSection)) {
      if (id->GetNameOfCodingSystem() == kLN) return IsLOINCIDComment(id->GetIdentifier());
      if (id->GetNameOfAlternateCodingSystem() == kLN)
        return IsLOINCIDComment(id->GetAlternateIdentifier());
    }
  }
  const std::string text = UpperCase(id->GetText() + id->GetAlternateText());
  return text.empty() || text.find("COMMENT") != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Identifier-type defaults

void THL7RegistrarCodeSets::LoadCXDefaults() {
  if (SameText(Registrar().Mode(), kDesignMode)) return;
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  TRef<IFramework> framework = Framework();
  if (ServerContacted()) {
    try {
      TMFQCreate query;
      TStringList lines;
      lines.SetText(query.GetConfigSection(kCXDefaultsSection, THL7MessageType::mtMASTER));
      TSyncBracket bracket(framework->StorageSync(), true);
      TRef<IebStorage> storage = framework->GlobalStorage();
      storage->EraseSection(kCXDefaultsSection);
      for (int line = 0; line < lines.Count(); ++line)
        storage->WriteString(kCXDefaultsSection, lines.Names(line), lines.ValueFromIndex(line));
      storage->UpdateFile();
    } catch (const Exception& e) {
      if (TRef<IebLog> log = framework->Log())
        log->SendString(2, kFailedRetrieveOfCXDefaults, e.Message());
    }
  }
  TSyncBracket bracket(framework->StorageSync(), false);
  LoadDatasetFromINI(*FCX_Defaults, kCXDefaultsSection);
}

TCXDefaultsTable& THL7RegistrarCodeSets::CX_Defaults() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  if (!FCX_Defaults) {
    FCX_Defaults = std::make_unique<TCXDefaultsTable>();
    LoadCXDefaults();
  }
  return *FCX_Defaults;
}

void THL7RegistrarCodeSets::RefreshCX_Defaults() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // Before the first use the table is built, from the server when it answers.
  if (!FCX_Defaults) {
    CX_Defaults();
    return;
  }
  FCX_Defaults->Empty();
  TSyncBracket bracket(Framework()->StorageSync(), false);
  LoadDatasetFromINI(*FCX_Defaults, kCXDefaultsSection);
}

std::string THL7RegistrarCodeSets::CXDescription(const std::string& identifierType) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  TCXDefaultsTable& table = CX_Defaults();
  const int record = table.FindCode(identifierType);
  std::string description = record < 0 ? std::string() : table.Value(record, "DESCFIELD");
  if (description.empty()) description = identifierType;
  return description.empty() ? kUnspecifiedCX : description;
}

bool THL7RegistrarCodeSets::IsCXTrusted(const TRef<IHL7CX>&) {
  return true;
}

void THL7RegistrarCodeSets::AddDefaultProcedureCodes(const TRef<IHL7CEList>& list) {
  TDefaultProcedureCodesHook hook;
  {
    std::lock_guard<std::mutex> guard(HookLock());
    hook = Hook();
  }
  if (hook) hook(list);
}

}  // namespace halyard
