// The provider bulk editor's settings.
#include "config/ProviderBulkEditorConfig.h"

#include "config/ConfigDelimitedText.h"
#include "config/ConfigExclusiveLock.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"

namespace halyard {

namespace {

constexpr const char* kBulkEditorSection = "PROVIDER_BULK_EDITOR_CONFIG";
constexpr const char* kHiddenColumns = "HiddenColumns";

}  // namespace

int TProviderBulkEditorConfig::GetColumnWidth(const std::string& identifier) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadInteger(kBulkEditorSection, kColumnWidthPrefix + identifier, kDefaultColumnWidth);
}

void TProviderBulkEditorConfig::SetColumnWidth(const std::string& identifier, int value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteInteger(kBulkEditorSection, kColumnWidthPrefix + identifier, value);
}

bool TProviderBulkEditorConfig::GetColumnVisibility(const std::string& identifier) {
  TStringList hidden;
  RetrieveHiddenColumns(&hidden);
  return hidden.IndexOf(LowerCase(identifier)) < 0;
}

void TProviderBulkEditorConfig::SetColumnVisibility(const std::string& identifier, bool value) {
  TRef<IInterface> exclusive = ConfigExclusiveLock(*ConfigStorage(TConfigStore::csGlobal));
  TStringList hidden;
  RetrieveHiddenColumns(&hidden);
  const std::string column = LowerCase(identifier);
  const int index = hidden.IndexOf(column);
  if (value && index >= 0) {
    hidden.Delete(index);
  } else if (!value && index < 0) {
    hidden.Add(column);
  } else {
    return;
  }
  SaveHiddenColumns(&hidden);
}

void TProviderBulkEditorConfig::ClearColumnWidths() {
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  TStringList keys;
  {
    TConfigBracket bracket(false);
    storage->ReadSection(kBulkEditorSection, keys);
  }
  TConfigBracket bracket(true);
  for (const std::string& key : keys)
    if (key.rfind(kColumnWidthPrefix, 0) == 0) storage->DeleteKey(kBulkEditorSection, key);
}

void TProviderBulkEditorConfig::RetrieveHiddenColumns(TStringList* list) {
  HALYARD_ASSERT(list, "AList not assigned");
  TConfigBracket bracket(false);
  SetConfigDelimitedItems(
      *list,
      LowerCase(ConfigStorage(TConfigStore::csGlobal)->ReadString(kBulkEditorSection, kHiddenColumns, "")));
}

void TProviderBulkEditorConfig::SaveHiddenColumns(const TStringList* list) {
  HALYARD_ASSERT(list, "AList not assigned");
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kBulkEditorSection, kHiddenColumns, LowerCase(ConfigDelimitedText(*list)));
}

void TProviderBulkEditorConfig::ClearHiddenColumns() {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kBulkEditorSection, kHiddenColumns);
}

}  // namespace halyard
