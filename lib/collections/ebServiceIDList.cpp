// Service-ID lists: text form, settings copy, reverse index and expansion.
#include "collections/ebServiceIDList.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {
namespace {

[[noreturn]] void RaiseConfigError(const std::string& message) {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConfigError>(), message);
}

}  // namespace

TServiceIDList::TServiceIDList(std::string section) : FSection(std::move(section)) {
  FCompositeCodes.SetSorted(true);
  FCompositeCodes.SetDuplicates(dupError);
  FCircularCheck.SetSorted(true);
  FIndexList.SetSorted(true);
}

TServiceIDList::~TServiceIDList() {
  Clear();
}

TServiceIDItemList* TServiceIDList::Entry(std::int32_t index) const {
  return static_cast<TServiceIDItemList*>(FCompositeCodes.Objects(index));
}

std::string TServiceIDList::Description(std::int32_t index) const {
  return Entry(index)->Description();
}

void TServiceIDList::SetDescription(std::int32_t index, const std::string& value) {
  Entry(index)->SetDescription(value);
}

const TStringList& TServiceIDList::DisplayServiceCodes(std::int32_t index) const {
  return *Entry(index);
}

void TServiceIDList::SetDisplayServiceCodes(std::int32_t index, const TStringList& codes) {
  TServiceIDItemList* entry = Entry(index);
  entry->Clear();
  entry->AddStrings(codes);
}

std::string TServiceIDList::CodeDescription(const std::string& masterCode) const {
  const int index = FCompositeCodes.IndexOf(UpperCase(masterCode));
  return index < 0 ? std::string() : Entry(index)->Description();
}

// ---------------------------------------------------------------------------------------------
// Text form

void TServiceIDList::ParseRawCodes() {
  try {
    for (int line = 0; line < FRaw.Count(); ++line) {
      // Without "=" a line names the empty code with no members.
      const std::string name = FRaw.Names(line);
      auto entry = std::make_unique<TServiceIDItemList>();
      entry->SetDescription(TextAfterChar('|', name));
      entry->SetMastercode(UpperCase(TextBeforeChar('|', name)));
      entry->SetCommaText(FRaw.ValueFromIndex(line));
      FCompositeCodes.AddObject(entry->Mastercode(), entry.get());
      entry.release();
    }
  } catch (...) {
    // The codes before the duplicate stay, and the index covers them.
    RebuildIndex();
    throw;
  }
  FRaw.Clear();
  RebuildIndex();
}

void TServiceIDList::BuildRawCodes() {
  FRaw.Clear();
  for (int index = 0; index < FCompositeCodes.Count(); ++index) {
    const TServiceIDItemList* entry = Entry(index);
    FRaw.Add(FCompositeCodes[index] + "|" + entry->Description() + "=" + entry->CommaText());
  }
}

void TServiceIDList::LoadFromText(const std::string& text) {
  FRaw.SetText(text);
  ParseRawCodes();
}

std::string TServiceIDList::AsText() {
  BuildRawCodes();
  return FRaw.Text();
}

void TServiceIDList::LoadFromStream(TStream& stream) {
  std::string text;
  char buffer[4096];
  for (std::int64_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  LoadFromText(text);
}

void TServiceIDList::SaveToStream(TStream& stream) {
  const std::string text = AsText();
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// ---------------------------------------------------------------------------------------------
// Settings copy

std::string TServiceIDList::LoadDataFromFramework() {
  HALYARD_ASSERT(FFramework, kFrameworkMustBeAssigned);
  HALYARD_ASSERT(!FSection.empty(), kMustSpecifySection);
  FRaw.Clear();
  {
    TSyncBracket bracket(FFramework->StorageSync(), false);
    TRef<IebStorage> storage = FFramework->GlobalStorage();
    storage->ReadSection(FSection, FRaw);
    for (int line = 0; line < FRaw.Count(); ++line) {
      const std::string key = FRaw[line];
      FRaw.Put(line, key + "=" + storage->ReadString(FSection, key, ""));
    }
  }
  return FRaw.Text();
}

void TServiceIDList::SaveDataToFramework(const std::string& data) {
  HALYARD_ASSERT(!FSection.empty(), kMustSpecifySection);
  HALYARD_ASSERT(FFramework, kFrameworkMustBeAssigned);
  FRaw.SetText(data);
  TSyncBracket bracket(FFramework->StorageSync(), true);
  TRef<IebStorage> storage = FFramework->GlobalStorage();
  storage->EraseSection(FSection);
  for (int line = 0; line < FRaw.Count(); ++line) {
    const std::string name = FRaw.Names(line);
    if (!name.empty()) storage->WriteString(FSection, name, FRaw.Values(name));
  }
  storage->UpdateFile();
}

void TServiceIDList::SaveToFramework() {
  HALYARD_ASSERT(FFramework, kFrameworkMustBeAssigned);
  SaveDataToFramework(AsText());
}

void TServiceIDList::LoadLocallyCachedData() {
  LoadDataFromFramework();
  ParseRawCodes();
}

void TServiceIDList::LoadFromFramework() {
  LoadLocallyCachedData();
}

// ---------------------------------------------------------------------------------------------
// Editing

void TServiceIDList::RebuildIndex() {
  FIndexList.Clear();
  for (int index = 0; index < FCompositeCodes.Count(); ++index) {
    TServiceIDItemList* entry = Entry(index);
    // A member listed by several codes points to the first of them in sorted order.
    for (int member = 0; member < entry->Count(); ++member)
      FIndexList.AddObject(UpperCase((*entry)[member]), entry);
  }
}

std::int32_t TServiceIDList::AddCode(const std::string& codeName, const std::string& description,
                                     const TStringList* serviceCodes) {
  if (codeName.empty()) RaiseConfigError(kMustSpecifyCodeName);
  const std::string code = UpperCase(codeName);
  if (FCompositeCodes.IndexOf(code) >= 0) RaiseConfigError(kDuplicateCode);
  auto entry = std::make_unique<TServiceIDItemList>();
  entry->SetDescription(description);
  entry->SetMastercode(code);
  if (serviceCodes) entry->AddStrings(*serviceCodes);
  const int index = FCompositeCodes.AddObject(code, entry.get());
  entry.release();
  RebuildIndex();
  return index;
}

void TServiceIDList::DeleteCode(std::int32_t index) {
  delete Entry(index);
  FCompositeCodes.Delete(index);
  RebuildIndex();
}

std::int32_t TServiceIDList::RenameCode(const std::string& oldName, const std::string& newName) {
  const std::string oldCode = UpperCase(oldName);
  const std::string newCode = UpperCase(newName);
  if (FCompositeCodes.IndexOf(newCode) >= 0) RaiseConfigError(kNameAlreadyExists);
  const int index = FCompositeCodes.IndexOf(oldCode);
  HALYARD_ASSERT(index >= 0, "Assertion failure");
  TServiceIDItemList* entry = Entry(index);
  FCompositeCodes.Delete(index);
  entry->SetMastercode(newCode);
  const int renamed = FCompositeCodes.AddObject(newCode, entry);
  RebuildIndex();
  return renamed;
}

void TServiceIDList::Clear() {
  FRaw.Clear();
  for (int index = 0; index < FCompositeCodes.Count(); ++index) delete Entry(index);
  FCompositeCodes.Clear();
  FIndexList.Clear();
  FCircularCheck.Clear();
}

// ---------------------------------------------------------------------------------------------
// Expansion and look-ups

bool TServiceIDList::ExpandCode(const std::string& code, TStringList& list) {
  const std::string upper = UpperCase(code);
  if (FCircularCheck.IndexOf(upper) >= 0) return false;
  FCircularCheck.Add(upper);
  const int index = FCompositeCodes.IndexOf(upper);
  if (index < 0) return false;
  const TServiceIDItemList* entry = Entry(index);
  if (entry->Count() == 0) return false;
  for (int member = 0; member < entry->Count(); ++member) {
    const std::string& item = (*entry)[member];
    if (!SameText(item, upper) && ExpandCode(item, list)) continue;
    list.Add(item);
  }
  return true;
}

void TServiceIDList::AllServiceCodes(const std::string& code, TStringList& list,
                                     bool exceptionOnNotFound) {
  FCircularCheck.Clear();
  if (!ExpandCode(code, list) && exceptionOnNotFound)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConfigError>(), kNoEntriesFor,
                                      {code});
}

void TServiceIDList::AllServiceCodes(std::int32_t index, TStringList& list) {
  AllServiceCodes(FCompositeCodes[index], list, true);
}

TServiceIDItemList* TServiceIDList::IndexedEntry(const std::string& code) const {
  const int index = FIndexList.IndexOf(UpperCase(code));
  return index < 0 ? nullptr : static_cast<TServiceIDItemList*>(FIndexList.Objects(index));
}

void TServiceIDList::MastercodesFromLabCode(const std::string& labCode, TStringList& list) {
  if (TServiceIDItemList* entry = IndexedEntry(labCode)) {
    list.AddStrings(*entry);
    list.Add(entry->Mastercode());
  }
}

std::string TServiceIDList::GetSiblingsForCode(const std::string& code, TStringList& list) {
  if (TServiceIDItemList* entry = IndexedEntry(code)) {
    list.AddStrings(*entry);
    return entry->Description();
  }
  list.Add(UpperCase(code));
  return {};
}

std::string TServiceIDList::LabCodetoAllLabCodes(const std::string& labCode, TStringList& list) {
  if (TServiceIDItemList* entry = IndexedEntry(labCode)) {
    list.AddStrings(*entry);
    list.Add(entry->Mastercode());
    return entry->Description();
  }
  list.Add(labCode);
  return {};
}

void TServiceIDList::LocaliseLabCode(const std::string& labCode, const std::string& labDescription,
                                     std::string& localCode, std::string& description) {
  if (TServiceIDItemList* entry = IndexedEntry(labCode)) {
    HALYARD_ASSERT(entry->Count() > 0, "Assertion failure");
    description = entry->Description();
    localCode = entry->Mastercode();
    return;
  }
  localCode = UpperCase(labCode);
  description = labDescription.empty() ? localCode : labDescription;
}

void TServiceIDList::MasterCodeFromCode(const std::string& code, const std::string& currentText,
                                        std::string& masterCode, std::string& text) {
  if (TServiceIDItemList* entry = IndexedEntry(code)) {
    masterCode = entry->Mastercode();
    text = entry->Description();
    return;
  }
  masterCode = UpperCase(code);
  text = currentText;
}

void TServiceIDList::GetCodeSelectionList(TStringList* list, bool reload) {
  if (reload) {
    Clear();
    LoadFromFramework();
  }
  HALYARD_ASSERT(list, "Assertion failure");
  for (int index = 0; index < FCompositeCodes.Count(); ++index)
    list->Add(FCompositeCodes[index] + "=" + Entry(index)->Description());
}

}  // namespace halyard
