// Report editing settings and the per-server backup settings.
#include "config/EditingModelConfig.h"

#include <cstdint>

#include "core/Exception.h"
#include "core/StringList.h"

namespace halyard {

namespace {

constexpr const char* kComServer = "COMSERVER";
constexpr const char* kAreasOfInterest = "AREAS_OF_INTEREST";
constexpr const char* kDefaultAreas = "raSurgical,raPhysician";
constexpr const char* kReportsForEditing = "REPORTS_FOR_EDITING";
// The order in which AddReportAreas offers the areas.
constexpr std::int32_t kOfferedAreaOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 15};

}  // namespace

void TEditingModelConfig::AddReportAreas(TStringList* list) {
  HALYARD_ASSERT(list, "Assertion failure");
  for (std::int32_t ordinal : kOfferedAreaOrder)
    list->AddObject(ConfigEnumDisplay(static_cast<TReportArea>(ordinal)),
                    reinterpret_cast<void*>(static_cast<std::intptr_t>(ordinal)));
}

std::string TEditingModelConfig::ReportAreasToString(TReportAreas reportAreas) {
  TStringList names;
  for (std::int32_t ordinal = 0; ordinal < kTReportAreaCount; ++ordinal)
    if (reportAreas.Contains(static_cast<TReportArea>(ordinal)))
      names.Add(ConfigEnumName(static_cast<TReportArea>(ordinal)));
  return names.CommaText();
}

TReportAreas TEditingModelConfig::ReportAreasFromString(const std::string& text) {
  TStringList names;
  names.SetCommaText(text);
  TReportAreas areas;
  for (int index = 0; index < names.Count(); ++index) {
    TReportArea area;
    if (ConfigEnumFromName(names[index], area)) areas.Include(area);
  }
  return areas;
}

TReportAreas TEditingModelConfig::GetReportAreas() {
  TConfigBracket bracket(false);
  return ReportAreasFromString(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kComServer, kAreasOfInterest, kDefaultAreas));
}

void TEditingModelConfig::SetReportAreas(TReportAreas value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kComServer, kAreasOfInterest, ReportAreasToString(value));
}

void TEditingModelConfig::ReportsForEditingNames(TStringList& list) {
  TConfigBracket bracket(false);
  list.SetCommaText(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kComServer, kReportsForEditing, ""));
}

void TEditingModelConfig::UpdateReportsForEditing(const std::string& commaText) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kComServer, kReportsForEditing, commaText);
}

TDBBackupConfig::TDBBackupConfig(const TRef<IFramework>& framework, const std::string& serverName)
    : TDBBackupConfigGen(framework) {
  FServerName = serverName;
}

}  // namespace halyard
