// The national e-health services' settings.
#include "config/EHealthConfig.h"

#include "config/ConfigDelimitedText.h"
#include "config/ConfigTextRoutines.h"
#include "core/StringList.h"

namespace halyard {

namespace {

constexpr const char* kHISection = "HISVC";
constexpr const char* kMHRSection = "MY_HEALTH_RECORD";
constexpr const char* kDefaultFiltersKey = "DEFAULT_FILTERS";
constexpr const char* kDisplayedViewsKey = "DISPLAYED_VIEWS";

}  // namespace

std::string THIServiceConfig::GetHIClientCertificate() {
  TConfigBracket bracket(false);
  return CommonNameFromSubject(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kHISection, "HI_ClientCert", ""));
}

void THIServiceConfig::SetHIClientCertificate(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kHISection, "HI_ClientCert", value);
}

void TMyHealthRecordConfig::GetDefaultFilters(TStringList& list) {
  std::string text;
  {
    TConfigBracket bracket(false);
    text = ConfigStorage(TConfigStore::csGlobal)->ReadString(kMHRSection, kDefaultFiltersKey, "");
  }
  SetConfigDelimitedItems(list, text);
  if (list.Count() > 0) return;
  for (const char* code : kDefaultMHRFilters) list.Add(code);
}

void TMyHealthRecordConfig::GetDisplayedViews(TStringList& list) {
  TConfigBracket bracket(false);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  if (!storage->ValueExists(kMHRSection, kDisplayedViewsKey)) {
    list.Clear();
    for (const char* view : kDefaultMHRViews) list.Add(view);
    return;
  }
  SetConfigDelimitedItems(list, storage->ReadString(kMHRSection, kDisplayedViewsKey, ""));
}

void TMyHealthRecordConfig::SetDefaultFilters(const TStringList& list) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kMHRSection, kDefaultFiltersKey, ConfigDelimitedText(list));
}

void TMyHealthRecordConfig::SetDisplayedViews(const TStringList& list) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kMHRSection, kDisplayedViewsKey, ConfigDelimitedText(list));
}

}  // namespace halyard
