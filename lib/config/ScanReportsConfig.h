// Scanned and imported reports: folders, target format, report kinds, file naming, CDA style
// sheet and PDF options.
#pragma once

#include "config/ScanReportsConfigGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

// The old scanning settings file, kept in the base directory.
inline constexpr const char* kScanningSettingsFile = "QD_Twain";

class IScanReportsConfig : public virtual IScanReportsConfigGen {
 public:
  // pcpPDFALevelA exactly when the stored text is "PDFA-LEVEL_A" (with case); written as
  // "PDFA-LEVEL_A" or "NONE".
  virtual TPDFConformanceProfile GetPDFConformanceProfile() = 0;
  virtual void SetPDFConformanceProfile(TPDFConformanceProfile value) = 0;
};

class TScanReportsConfig : public TScanReportsConfigGen, public virtual IScanReportsConfig {
 public:
  using TScanReportsConfigGen::TScanReportsConfigGen;
  // The stored folder; else the scanning settings file's "TWAIN" value; else the base directory
  // + "SCAN" (+ "OLD" for the archive), made unless the framework is a remote one. Writes go to
  // both the store and the scanning settings file.
  std::string GetSavePath() override;
  void SetSavePath(const std::string& value) override;
  std::string GetArchivePath() override;
  void SetArchivePath(const std::string& value) override;
  // A stored text that names no report type is sent to the framework's log as an exception at
  // "TScanReportsConfig.GetScanReportType" and reads srtImagesLink.
  TScanReportType GetScanReportType() override;
  void SetScanReportType(TScanReportType value) override;
  void Reset_ScanReportType() override;
  // tfJPG, tfScannedImage and tfTiff are read and written as tfPDF.
  TScanReportTargetFormat GetTargetFormat() override;
  void SetTargetFormat(TScanReportTargetFormat value) override;
  void Reset_TargetFormat() override;
  TPDFConformanceProfile GetPDFConformanceProfile() override;
  void SetPDFConformanceProfile(TPDFConformanceProfile value) override;

 private:
  std::string ScanningSettingsFile();
  std::string ReadFolder(const char* key, const char* twainKey, bool archive);
  void WriteFolder(const char* key, const char* twainKey, const std::string& value);
};

}  // namespace halyard
