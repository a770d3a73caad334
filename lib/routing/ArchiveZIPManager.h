// Archiving of a folder's old files into monthly zip archives of at most 2000 entries beside it
// ("yyyymm.zip", then "-001", "-002" … when full, "_New" after a failure). An archive is worked
// on as a copy ("_Temp.zip") renamed over it when closed, and a copy found without its archive
// is taken as the archive; originals are deleted only once the archive holding them is on the
// disk and, opened again, lists them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "routing/ServerMaintenanceTasks.h"

namespace halyard {

class TZipKit;

class TArchiveManager {
 public:
  // `zipPath` empty: the folder's "ZIPPED" subfolder. Both folders are made when missing.
  TArchiveManager(const std::string& folderToArchivePath, const std::string& zipPath,
                  const std::string& fileMask);
  virtual ~TArchiveManager();
  TArchiveManager(const TArchiveManager&) = delete;
  TArchiveManager& operator=(const TArchiveManager&) = delete;

  // Archives the files at least `olderThanDays` whole days old among the first `maxFiles`
  // names (0: all) not in `excludeList`; the number of files added.
  std::int64_t Execute(int olderThanDays, const TStringList* excludeList, int maxFiles);

  const std::string& FilesToArchivePath() const { return FFilesToArchivePath; }
  const std::string& ZIPStorePath() const { return FZIPStorePath; }
  const std::string& FileMask() const { return FFileMask; }
  void SetFileMask(const std::string& value) { FFileMask = value; }

  // Tests: the clock, the pause before a fallback, the entries per archive, and a failure of
  // the add of a file.
  void SetClock(std::function<TDateTime()> clock) { FClock = std::move(clock); }
  void SetFallbackPauseMs(int value) { FFallbackPauseMs = value; }
  void SetMaxEntries(int value) { FMaxFiles = static_cast<std::int16_t>(value); }
  void SetAddFailure(std::function<bool(const std::string& name)> failure) {
    FAddFailure = std::move(failure);
  }

 protected:
  virtual std::string ArchiveNameForDate(TDateTime date);
  virtual std::string FallbackArchiveNameForDate(TDateTime date);

 private:
  void AddFileToArchive(const std::string& archive, const std::string& name);
  void CloseCurrentArchive();
  void DiscardCurrentArchive();
  void OpenWorkingCopy(const std::string& archive);
  std::string FindNewTargetArchiveFromBaseName(const std::string& archive);
  std::string MonthName(TDateTime date) const;

  std::string FFilesToArchivePath;
  std::string FZIPStorePath;
  std::unique_ptr<TZipKit> FZipper;
  std::string FMadeWorkingCopy;  // the working copy this run made, the only one it may delete
  TStringList FArchivedFiles;
  std::string FFileMask;
  std::map<std::string, std::string> FFileMapper;
  std::int16_t FMaxFiles = 2000;
  std::function<TDateTime()> FClock;
  int FFallbackPauseMs = 1000;
  std::function<bool(const std::string&)> FAddFailure;
};

// The maintenance task that archives the pipeline's archive folder and the orphaned
// acknowledgements.
class TZIPArchiveFilesTask : public TServerMaintenanceTask {
 public:
  static constexpr const char* kClassName = "TZIPArchiveFilesTask";
  TZIPArchiveFilesTask();
  void Execute() override;

  static std::string GetFriendlyName() { return "ZIP Archive Files"; }
  static bool DefaultOn() { return true; }
  static void GetConfigNames(TStringList& names);
  static bool ValidateEntry(const std::string& name, const std::string& value);
  static bool InitializeDefaultSettings(TStringList& settings);
  static bool InitializeDefaultTimes(TServerMaintenanceTaskExecuteTimes& times);

 private:
  TStringList FFolders;
  TStringList FExcludeList;
};

// Registers the task class with the process's maintenance task manager.
void RegisterZIPArchiveFilesTask();

}  // namespace halyard
