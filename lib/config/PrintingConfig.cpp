// Printing, labels, providers' print choices, work lists and server printing.
#include "config/PrintingConfig.h"

#include "config/ConfigExclusiveLock.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "store/ebStorageBase.h"

namespace halyard {

namespace {

constexpr const char* kLabelSectionPrefix = "LABELS";
constexpr const char* kLabelOrientationKey = "ORIENTATION";
constexpr int kPortraitValue = 1;
constexpr int kLandscapeValue = 2;

constexpr const char* kProviderSectionPrefix = "PROVIDER";
constexpr const char* kProviderIDKey = "ID";
constexpr const char* kProviderPrintKey = "PRINT";
constexpr const char* kProviderFaxKey = "FAX";
constexpr const char* kProviderLabelPrintKey = "LABELPRINT";
constexpr const char* kProviderPrinterSetupKey = "PRINTERSETUP";
constexpr const char* kProviderLabelPrintSetupKey = "LABELPRINTERSETUP";
constexpr const char* kProviderStyleSheetKey = "STYLESHEET";

constexpr const char* kWorkListsSectionPrefix = "WORKLISTS";
constexpr const char* kCaptionsKey = "Captions";
constexpr const char* kColumnsKey = "Columns";
constexpr const char* kDefaultColumns = "\"Lab No.\",\"Patient Name\"";

constexpr const char* kServerPrintingSection = "SERVER_PRINTING";

std::string ProviderSection(int id) {
  return kProviderSectionPrefix + std::to_string(id);
}

std::string WorkListSection(int index) {
  return kWorkListsSectionPrefix + std::to_string(index);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPrinterLabels

TPrinterLabels::TPrinterLabels(const TRef<IFramework>& framework) : TPrinterLabelsGen(framework) {
  FID = std::to_string(FIDNumber);
}

int TPrinterLabels::GetID() {
  return FIDNumber;
}

void TPrinterLabels::SetID(int value) {
  FIDNumber = value;
  FID = std::to_string(value);
}

TPrinterOrientation TPrinterLabels::GetPrinterOrientation() {
  TConfigBracket bracket(false);
  const int stored =
      ConfigStorage(TConfigStore::csGlobal)
          ->ReadInteger(kLabelSectionPrefix + FID, kLabelOrientationKey, kPortraitValue);
  return stored == kPortraitValue ? TPrinterOrientation::poPortrait
                                  : TPrinterOrientation::poLandscape;
}

void TPrinterLabels::SetPrinterOrientation(TPrinterOrientation value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteInteger(kLabelSectionPrefix + FID, kLabelOrientationKey,
                     value == TPrinterOrientation::poPortrait ? kPortraitValue : kLandscapeValue);
}

// ---------------------------------------------------------------------------------------------
// TProviderPrint

std::string TProviderPrint::ReadText(int id, const char* key) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(ProviderSection(id), key, "");
}

void TProviderPrint::WriteText(int id, const char* key, const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(ProviderSection(id), key, value);
}

bool TProviderPrint::ReadFlag(int id, const char* key) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadBool(ProviderSection(id), key, false);
}

void TProviderPrint::WriteFlag(int id, const char* key, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(ProviderSection(id), key, value);
}

bool TProviderPrint::GetFax(int id) {
  return ReadFlag(id, kProviderFaxKey);
}
std::string TProviderPrint::GetIDStr(int id) {
  return ReadText(id, kProviderIDKey);
}
bool TProviderPrint::GetLabelPrint(int id) {
  return ReadFlag(id, kProviderLabelPrintKey);
}
std::string TProviderPrint::GetLabelPrintSetup(int id) {
  return ReadText(id, kProviderLabelPrintSetupKey);
}
bool TProviderPrint::GetPrint(int id) {
  return ReadFlag(id, kProviderPrintKey);
}
std::string TProviderPrint::GetPrinterSetup(int id) {
  return ReadText(id, kProviderPrinterSetupKey);
}
std::string TProviderPrint::GetStyleSheet(int id) {
  return ReadText(id, kProviderStyleSheetKey);
}
void TProviderPrint::SetFax(int id, bool value) {
  WriteFlag(id, kProviderFaxKey, value);
}
void TProviderPrint::SetIDStr(int id, const std::string& value) {
  WriteText(id, kProviderIDKey, value);
}
void TProviderPrint::SetLabelPrint(int id, bool value) {
  WriteFlag(id, kProviderLabelPrintKey, value);
}
void TProviderPrint::SetLabelPrintSetup(int id, const std::string& value) {
  WriteText(id, kProviderLabelPrintSetupKey, value);
}
void TProviderPrint::SetPrint(int id, bool value) {
  WriteFlag(id, kProviderPrintKey, value);
}
void TProviderPrint::SetPrinterSetup(int id, const std::string& value) {
  WriteText(id, kProviderPrinterSetupKey, value);
}
void TProviderPrint::SetStyleSheet(int id, const std::string& value) {
  WriteText(id, kProviderStyleSheetKey, value);
}

int TProviderPrint::StrToID(const std::string& idText) {
  TConfigBracket bracket(true);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  TRef<IInterface> lock = ConfigExclusiveLock(*storage);
  for (int id = 0;; ++id) {
    const std::string stored = storage->ReadString(ProviderSection(id), kProviderIDKey, "");
    if (stored == idText) return id;
    if (stored.empty()) {
      storage->WriteString(ProviderSection(id), kProviderIDKey, idText);
      return id;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TWorkLists

std::string TWorkLists::GetCaptions(int index) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadString(WorkListSection(index), kCaptionsKey, "");
}

std::string TWorkLists::GetColumns(int index) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadString(WorkListSection(index), kColumnsKey, kDefaultColumns);
}

void TWorkLists::SetCaptions(int index, const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(WorkListSection(index), kCaptionsKey, value);
}

void TWorkLists::SetColumns(int index, const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(WorkListSection(index), kColumnsKey, value);
}

// ---------------------------------------------------------------------------------------------
// TServerPrinting

void TServerPrinting::ServerPrintingMap(TStringList& map) {
  TConfigBracket bracket(false);
  ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(kServerPrintingSection, map);
}

// The section is erased before the new entries are written, so every entry is checked first:
// a refused one would otherwise leave the map half written.
void TServerPrinting::UpdateServerPrintingMap(const TStringList* map) {
  HALYARD_ASSERT(map, "Passed nil list to TServerPrinting.UpdateServerPrintingMap");
  for (int index = 0; index < map->Count(); ++index) {
    ValidateKey(map->Names(index));
    ValidateValue(map->ValueFromIndex(index));
  }
  WriteNameValueList(kServerPrintingSection, *map);
}

}  // namespace halyard
