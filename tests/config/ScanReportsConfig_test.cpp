// Scan folders that fall back to the old scanning file in the base directory and then to a made
// folder, target formats that are always produced, and the case-sensitive PDF profile text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ConfigFixture.h"
#include "config/ScanReportsConfig.h"
#include "core/ebFrame.h"
#include "support/LinesLog.h"

namespace halyard {
namespace {

using ScanReportsTest = ConfigTest;

TEST_F(ScanReportsTest, FoldersComeFromTheKeyTheOldFileOrTheBaseDirectory) {
  TRef<IScanReportsConfig> scan = Config()->ScanReportsConfig();
  const std::string base = Framework()->Base_Directory();
  // Nothing stored: the base directory's SCAN folder, made.
  EXPECT_EQ(scan->GetSavePath(), base + "SCAN/");
  EXPECT_EQ(scan->GetArchivePath(), base + "SCAN/OLD/");
  EXPECT_TRUE(std::filesystem::is_directory(base + "SCAN/OLD/"));
  // The old scanning file beside the settings, whatever the current directory.
  std::ofstream(base + "QD_Twain") << "[TWAIN]\nIN DIRECTORY=/old/in\n";
  EXPECT_EQ(scan->GetSavePath(), "/old/in");
  // A write goes to the key and to the old file.
  scan->SetArchivePath("/new/archive/");
  EXPECT_EQ(scan->GetArchivePath(), "/new/archive/");
  std::ifstream written(base + "QD_Twain");
  std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ARCHIVE DIRECTORY=/new/archive/"), std::string::npos);
}

TEST_F(ScanReportsTest, TargetFormatsAreThoseProducedAndThePDFProfileTextKeepsItsCase) {
  TRef<IScanReportsConfig> scan = Config()->ScanReportsConfig();
  struct Case {
    TScanReportTargetFormat written;
    const char* stored;
    TScanReportTargetFormat read;
  };
  const Case cases[] = {
      {TScanReportTargetFormat::tfTiff, "tfPDF", TScanReportTargetFormat::tfPDF},
      {TScanReportTargetFormat::tfJPG, "tfPDF", TScanReportTargetFormat::tfPDF},
      {TScanReportTargetFormat::tfHTML, "tfHTML", TScanReportTargetFormat::tfHTML},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    scan->SetTargetFormat(c.written);
    EXPECT_EQ(StoreNamed("global").ReadString("SCAN_SECTION", "SCAN_TARGET_TYPE", ""), c.stored);
    EXPECT_EQ(scan->GetTargetFormat(), c.read);
  }
  StoreNamed("global").Set("SCAN_SECTION", "SCAN_TARGET_TYPE", "tfJPG");
  EXPECT_EQ(scan->GetTargetFormat(), TScanReportTargetFormat::tfPDF);

  EXPECT_EQ(scan->GetPDFConformanceProfile(), TPDFConformanceProfile::pcpPDFALevelA);
  StoreNamed("global").Set("GENERAL", "REPORT_SCANNING_PDF_CONFORMANCE", "pdfa-level_a");
  EXPECT_EQ(scan->GetPDFConformanceProfile(), TPDFConformanceProfile::pcpNone);
  scan->SetPDFConformanceProfile(TPDFConformanceProfile::pcpNone);
  EXPECT_EQ(StoreNamed("global").ReadString("GENERAL", "REPORT_SCANNING_PDF_CONFORMANCE", ""),
            "NONE");
  scan->SetMaxImageSizeInK(5);
  scan->Reset_MaxImageSizeInK();
  EXPECT_EQ(scan->GetMaxImageSizeInK(), 100);
}

TEST_F(ScanReportsTest, AReportTypeThatNamesNoneIsLoggedAndReadsImagesLink) {
  TRef<IScanReportsConfig> scan = Config()->ScanReportsConfig();
  auto* log = dynamic_cast<TLinesLog*>(Framework()->Log().get());
  ASSERT_NE(log, nullptr);
  struct Case {
    const char* stored;
    TScanReportType read;
    bool logged;
  };
  const Case cases[] = {
      {"srtAllReports", TScanReportType::srtAllReports, false},
      {"srtNone", TScanReportType::srtNone, false},
      {"SRTALLREPORTS", TScanReportType::srtAllReports, false},
      {"srtAll", TScanReportType::srtImagesLink, true},
      {"3", TScanReportType::srtImagesLink, true},
      {"", TScanReportType::srtImagesLink, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    log->Clear();
    StoreNamed("global").Set("SCAN_SECTION", "SCAN_REPORT_TYPES", c.stored);
    EXPECT_EQ(scan->GetScanReportType(), c.read);
    EXPECT_EQ(log->LinesWith("TScanReportsConfig.GetScanReportType").empty(), !c.logged);
    // The stored text is left as it was.
    EXPECT_EQ(StoreNamed("global").ReadString("SCAN_SECTION", "SCAN_REPORT_TYPES", "?"), c.stored);
  }
  scan->SetScanReportType(TScanReportType::srtClinicalAndImage);
  EXPECT_EQ(StoreNamed("global").ReadString("SCAN_SECTION", "SCAN_REPORT_TYPES", ""),
            "srtClinicalAndImage");
  scan->Reset_ScanReportType();
  log->Clear();
  EXPECT_EQ(scan->GetScanReportType(), TScanReportType::srtImagesLink);
  EXPECT_TRUE(log->Lines().empty());
}

}  // namespace
}  // namespace halyard
