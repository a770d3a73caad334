// Scanned and imported reports.
#include "config/ScanReportsConfig.h"

#include "core/FailureKit.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "platform/Paths.h"
#include "store/ebIniFiles.h"

namespace halyard {

namespace {

constexpr const char* kScanSection = "SCAN_SECTION";
constexpr const char* kTwain = "TWAIN";
constexpr const char* kTargetType = "SCAN_TARGET_TYPE";
constexpr const char* kScanReportTypes = "SCAN_REPORT_TYPES";
constexpr const char* kPDFConformanceLevelA = "PDFA-LEVEL_A";

TScanReportTargetFormat Produced(TScanReportTargetFormat format) {
  switch (format) {
    case TScanReportTargetFormat::tfJPG:
    case TScanReportTargetFormat::tfScannedImage:
    case TScanReportTargetFormat::tfTiff:
      return TScanReportTargetFormat::tfPDF;
    default:
      return format;
  }
}

}  // namespace

// Resolved in the base directory: a name relative to the current directory would be read and
// written wherever the program happened to start.
std::string TScanReportsConfig::ScanningSettingsFile() {
  return GetFramework()->Base_Directory() + kScanningSettingsFile;
}

std::string TScanReportsConfig::ReadFolder(const char* key, const char* twainKey, bool archive) {
  std::string folder;
  {
    TConfigBracket bracket(false);
    folder = ConfigStorage(TConfigStore::csGlobal)->ReadString(kScanSection, key, "");
  }
  if (!folder.empty()) return folder;
  folder = TSafeMemIniFile(ScanningSettingsFile()).ReadString(kTwain, twainKey, "");
  if (!folder.empty()) return folder;
  const std::string delim(1, GetPathDelim());
  folder = GetFramework()->Base_Directory() + "SCAN" + delim;
  if (archive) folder += "OLD" + delim;
  if (GetFramework()->FrameworkType() != TFrameworkType::ftRemoteFramework)
    ForceDirectories(folder);
  return folder;
}

void TScanReportsConfig::WriteFolder(const char* key, const char* twainKey,
                                     const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kScanSection, key, value);
  TSafeMemIniFile scanning(ScanningSettingsFile());
  scanning.WriteString(kTwain, twainKey, value);
  scanning.UpdateFile();
}

std::string TScanReportsConfig::GetSavePath() {
  return ReadFolder("SCAN_SAVE_PATH", "IN DIRECTORY", false);
}
void TScanReportsConfig::SetSavePath(const std::string& value) {
  WriteFolder("SCAN_SAVE_PATH", "IN DIRECTORY", value);
}
std::string TScanReportsConfig::GetArchivePath() {
  return ReadFolder("SCAN_ARCHIVE_PATH", "ARCHIVE DIRECTORY", true);
}
void TScanReportsConfig::SetArchivePath(const std::string& value) {
  WriteFolder("SCAN_ARCHIVE_PATH", "ARCHIVE DIRECTORY", value);
}

TScanReportType TScanReportsConfig::GetScanReportType() {
  std::string name;
  {
    TConfigBracket bracket(false);
    name = ConfigStorage(TConfigStore::csGlobal)
               ->ReadString(kScanSection, kScanReportTypes, "srtImagesLink");
  }
  TScanReportType type = TScanReportType::srtImagesLink;
  if (ConfigEnumFromName(name, type)) return type;
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = GetFramework()->Log())
      log->SendException(EConvertError("'" + name + "' is not a TScanReportType value"),
                         "TScanReportsConfig.GetScanReportType", false);
  });
  return TScanReportType::srtImagesLink;
}

void TScanReportsConfig::SetScanReportType(TScanReportType value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kScanSection, kScanReportTypes, ConfigEnumName(value));
}

void TScanReportsConfig::Reset_ScanReportType() {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kScanSection, kScanReportTypes);
}

TScanReportTargetFormat TScanReportsConfig::GetTargetFormat() {
  std::string name;
  {
    TConfigBracket bracket(false);
    name = ConfigStorage(TConfigStore::csGlobal)->ReadString(kScanSection, kTargetType, "tfPDF");
  }
  TScanReportTargetFormat format = TScanReportTargetFormat::tfPDF;
  ConfigEnumFromName(name, format);
  return Produced(format);
}

void TScanReportsConfig::SetTargetFormat(TScanReportTargetFormat value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kScanSection, kTargetType, ConfigEnumName(Produced(value)));
}

void TScanReportsConfig::Reset_TargetFormat() {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kScanSection, kTargetType);
}

TPDFConformanceProfile TScanReportsConfig::GetPDFConformanceProfile() {
  return GetPDFConformanceProfileText() == kPDFConformanceLevelA
             ? TPDFConformanceProfile::pcpPDFALevelA
             : TPDFConformanceProfile::pcpNone;
}

void TScanReportsConfig::SetPDFConformanceProfile(TPDFConformanceProfile value) {
  SetPDFConformanceProfileText(
      value == TPDFConformanceProfile::pcpPDFALevelA ? kPDFConformanceLevelA : "NONE");
}

}  // namespace halyard
