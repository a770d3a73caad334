// Monthly zip archives of a folder's old files, and the maintenance task that makes them.
#include "routing/ArchiveZIPManager.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "routing/RoutingStatus.h"
#include "util/ebString.h"

namespace halyard {
namespace fs = std::filesystem;

namespace {

// These names tie one run to the next: a later run finds a month's archive or a leftover working
// copy only by building the same name again, so changing a suffix strands files already on disk.
constexpr const char* kZippedFolder = "ZIPPED";
constexpr const char* kWorkingSuffix = "_Temp.zip";
constexpr const char* kFallbackSuffix = "_New.zip";
// Compared as plain text in Execute and taken as every file. As an fnmatch pattern it would miss
// names without a dot, such as "README".
constexpr const char* kAllFilesMask = "*.*";
constexpr const char* kExecutePlace = "TArchiveManager.Execute";
constexpr const char* kNewTargetPlace = "TArchiveManager.FindNewTargetArchiveFromBaseName";
constexpr const char* kAboutToArchiveText = "About to archive folder \"%s\"";
constexpr const char* kFilesToArchiveText = "%d files to archive";
constexpr const char* kErrorsText = "%d errors encountered in archiving process - see log";
constexpr const char* kNewArchiveText = "Archiving to new  zip archive named \"%s\"";
constexpr const char* kFileMissingText = "File does not exist: ";
constexpr const char* kNoNewZipText = "Should have created a new Zip File";
constexpr const char* kNotListedText = "Archived file %s not found in %s; kept";
constexpr const char* kAgeSetting = "File age to Archive (Days)";
constexpr int kDefaultAgeDays = 30;
constexpr int kDefaultHour = 19;
constexpr const char* kTaskLogName = "ZIPArchiveFilesTask";

// The local time of a file's last write.
TDateTime LastWriteTime(const std::string& path) {
  // The local time picks the month archive the file goes to. tm_year counts from 1900 and tm_mon
  // from 0, so 124 and 2 become March 2024.
  struct stat info {};
  const std::string missing = kFileMissingText + path;
  HALYARD_ASSERT(::stat(path.c_str(), &info) == 0, missing.c_str());
  struct tm local {};
  const time_t seconds = info.st_mtim.tv_sec;
  localtime_r(&seconds, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, static_cast<int>(info.st_mtim.tv_nsec / 1000000));
}

// "/in/ZIPPED/202403.zip" gives "/in/ZIPPED/202403_Temp.zip". The copy stays in the archive's own
// folder, so the later rename does not cross file systems.
std::string WorkingCopyOf(const std::string& archive) {
  const fs::path path(archive);
  return (path.parent_path() / path.stem()).string() + kWorkingSuffix;
}

// Makes what was written to the file or folder at `path` reach the disk.
void SyncToDisk(const std::string& path, bool folder) {
  const int flags = O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
  TScopedFd fd(RetryOnEintr([&] { return ::open(path.c_str(), flags); }));
  if (!fd || ::fsync(fd.Get()) != 0)
    throw Exception("Unable to flush " + path + " to disk: " + ErrnoText(errno));
}

// Renames `from` over `to` in one step and makes the rename durable.
void ReplaceFile(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) throw Exception("Unable to rename " + from + " to " + to + ": " + error.message());
  // The rename itself lives in the folder's entry, so the folder is flushed, not the file; callers
  // that need the contents on disk flush those first.
  SyncToDisk(fs::path(to).parent_path().string(), true);
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// The zip kit: one archive open at a time through libzip, written when closed.

class TZipKit {
 public:
  // Changes not written by Close are dropped here, never saved by accident.
  ~TZipKit() { Discard(); }
  const std::string& FileName() const { return FFileName; }
  bool IsOpen() const { return FZip != nullptr; }

  void Open(const std::string& path) {
    Discard();
    int error = 0;
    // ZIP_CREATE opens an existing archive or starts an empty one; nothing reaches the disk before
    // zip_close.
    FZip = zip_open(path.c_str(), ZIP_CREATE, &error);
    if (!FZip) {
      zip_error_t details;
      zip_error_init_with_code(&details, error);
      const std::string text = zip_error_strerror(&details);
      zip_error_fini(&details);
      throw Exception("Unable to open zip archive " + path + ": " + text);
    }
    FFileName = path;
  }
  // Includes entries added since the open but not yet written, so the limit on entries holds
  // during a run too.
  std::int64_t Count() const { return FZip ? zip_get_num_entries(FZip, 0) : 0; }
  void Add(const std::string& path, const std::string& entryName) {
    // libzip reads the file only when the archive is closed, so the original must stay in place
    // until then. The length -1 means up to the end of the file.
    zip_source_t* source = zip_source_file(FZip, path.c_str(), 0, -1);
    if (!source) throw Exception("Unable to read " + path + ": " + zip_strerror(FZip));
    // On success the archive owns the source; only after a failure must it be freed here. Without
    // the overwrite flag a name already in the archive is an error, so a file with an old name but
    // new contents ends in the exception below.
    if (zip_file_add(FZip, entryName.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      throw Exception("Unable to add " + entryName + " to " + FFileName + ": " +
                      zip_strerror(FZip));
    }
  }
  // Whether the archive holds `entryName` with exactly the bytes of the file at `path`.
  bool HoldsCopyOf(const std::string& entryName, const std::string& path) {
    // The size is compared before any byte is read, so most differing files are settled without
    // unpacking. An entry that is missing or has no known size counts as not held.
    const zip_int64_t index = zip_name_locate(FZip, entryName.c_str(), 0);
    zip_stat_t entry;
    std::error_code error;
    if (index < 0 || zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &entry) != 0 ||
        (entry.valid & ZIP_STAT_SIZE) == 0 || fs::file_size(path, error) != entry.size || error)
      return false;
    zip_file_t* stored = zip_fopen_index(FZip, static_cast<zip_uint64_t>(index), 0);
    if (!stored) return false;
    std::ifstream original(path, std::ios::binary);
    char storedBytes[8192];
    char originalBytes[sizeof storedBytes];
    bool same = true;
    for (zip_int64_t got; same && (got = zip_fread(stored, storedBytes, sizeof storedBytes)) > 0;)
      same = original.read(originalBytes, got).gcount() == got &&
             std::memcmp(storedBytes, originalBytes, static_cast<std::size_t>(got)) == 0;
    zip_fclose(stored);
    // The file must be at its end as well: a loop that stopped early, for instance on a read error
    // in the entry, leaves bytes unread and gives false.
    return same && original.peek() == std::char_traits<char>::eof();
  }
  // Writes the archive (an archive without entries leaves no file).
  void Close() {
    if (!FZip) return;
    zip_t* zip = FZip;
    // The members are cleared before the write, so a failing zip_close leaves the kit closed and
    // not pointing at a freed archive.
    FZip = nullptr;
    const std::string name = std::move(FFileName);
    FFileName.clear();
    if (zip_close(zip) != 0) {
      const std::string text = zip_strerror(zip);
      // A failed zip_close does not free the archive, so it is discarded here, after its error
      // text has been copied.
      zip_discard(zip);
      throw Exception("Unable to write zip archive " + name + ": " + text);
    }
  }
  void Discard() {
    if (FZip) zip_discard(FZip);
    FZip = nullptr;
    FFileName.clear();
  }

  // The names of `names` that the archive at `path` lists.
  static std::vector<bool> Lists(const std::string& path, const TStringList& names) {
    // The result runs parallel to `names`. An archive that can't be opened or fails the
    // consistency check leaves every flag false, and the caller then deletes nothing.
    std::vector<bool> listed(static_cast<std::size_t>(names.Count()), false);
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) return listed;
    for (int index = 0; index < names.Count(); ++index)
      listed[static_cast<std::size_t>(index)] = zip_name_locate(zip, names[index].c_str(), 0) >= 0;
    zip_discard(zip);
    return listed;
  }

 private:
  zip_t* FZip = nullptr;
  std::string FFileName;
};

// -----------------------------------------------------------------------------------------------
// The archive manager

TArchiveManager::TArchiveManager(const std::string& folderToArchivePath,
                                 const std::string& zipPath, const std::string& fileMask)
    : FFilesToArchivePath(IncludeTrailingChar(folderToArchivePath, '/')),
      FZIPStorePath(zipPath.empty() ? FFilesToArchivePath + kZippedFolder + "/"
                                    : IncludeTrailingChar(zipPath, '/')),
      FZipper(std::make_unique<TZipKit>()),
      FFileMask(fileMask),
      FClock([] { return Now(); }) {
  // The store path is built from the folder path in the initializer list, so FFilesToArchivePath
  // must stay declared first. Both end in "/" because file names are later appended directly.
  ForceDirectories(FFilesToArchivePath);
  ForceDirectories(FZIPStorePath);
}

TArchiveManager::~TArchiveManager() {
  // An archive still open here was not finished: its working copy goes, the originals stay.
  DiscardCurrentArchive();
}

std::string TArchiveManager::MonthName(TDateTime date) const {
  return FormatDateTime("yyyymm", date);
}

std::string TArchiveManager::ArchiveNameForDate(TDateTime date) {
  const std::string name = FZIPStorePath + MonthName(date) + ".zip";
  // The key is the plain month path. Once "202403.zip" is full or has failed, the map sends that
  // month's later files straight to its replacement for the life of this manager.
  const auto mapped = FFileMapper.find(name);
  return mapped != FFileMapper.end() ? mapped->second : name;
}

std::string TArchiveManager::FallbackArchiveNameForDate(TDateTime date) {
  if (FFallbackPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FFallbackPauseMs));
  // The failed archive must go before the retry, because AddFileToArchive would otherwise close
  // it, writing it over the real one and deleting originals.
  DiscardCurrentArchive();
  const std::string fallback = FZIPStorePath + MonthName(date) + kFallbackSuffix;
  FFileMapper[FZIPStorePath + MonthName(date) + ".zip"] = fallback;
  return fallback;
}

void TArchiveManager::DiscardCurrentArchive() {
  // The name is copied first, since Discard clears it.
  const std::string working = FZipper->FileName();
  FZipper->Discard();
  std::error_code ignored;
  if (!working.empty() && working == FMadeWorkingCopy) fs::remove(working, ignored);
  FMadeWorkingCopy.clear();
  // The discarded copy held these files; they stay in the folder for a later run.
  FArchivedFiles.Clear();
}

void TArchiveManager::OpenWorkingCopy(const std::string& archive) {
  const std::string working = WorkingCopyOf(archive);
  // A working copy without its archive is a close cut short before the rename: the copy holds
  // all the archive held and more, and the originals of those entries may be gone already.
  if (!fs::exists(archive) && fs::exists(working)) ReplaceFile(working, archive);
  // When the archive exists, a leftover working copy is out of date and is overwritten. When
  // neither exists, the open below starts a new archive.
  if (fs::exists(archive)) fs::copy_file(archive, working, fs::copy_options::overwrite_existing);
  FZipper->Open(working);
  // Set only after the open succeeded, so a copy that could not be opened is not marked as this
  // run's to delete.
  FMadeWorkingCopy = working;
}

void TArchiveManager::CloseCurrentArchive() {
  if (!FZipper->IsOpen()) return;
  // The archive name comes from cutting the nine characters of the suffix: "202403_Temp.zip"
  // becomes "202403" and then "202403.zip".
  const std::string working = FZipper->FileName();
  const std::string archive =
      working.substr(0, working.size() - std::strlen(kWorkingSuffix)) + ".zip";
  // Given up before the write, so no failure from here on can lead DiscardCurrentArchive to delete
  // the copy.
  FMadeWorkingCopy.clear();
  FZipper->Close();
  // The archive is replaced in one step, and it is on the disk before any original goes.
  if (fs::exists(working)) {
    // The contents are flushed before the rename; the other way round, a power cut could leave the
    // archive's name on incomplete data.
    SyncToDisk(working, false);
    ReplaceFile(working, archive);
  }
  // Only what the archive, opened again, lists is deleted from the folder.
  const std::vector<bool> listed = TZipKit::Lists(archive, FArchivedFiles);
  for (int index = 0; index < FArchivedFiles.Count(); ++index) {
    if (listed[static_cast<std::size_t>(index)]) {
      std::error_code ignored;
      // A file that can't be deleted stays in the folder; the next run that picks it up finds the
      // same bytes in the archive and tries again.
      fs::remove(FFilesToArchivePath + FArchivedFiles[index], ignored);
    } else if (TRef<IebLog> log = FrameworkLog()) {
      log->SendFmtMsg(2, mtError, kNotListedText, {FArchivedFiles[index], archive});
    }
  }
  // The next archive must be checked only against its own files.
  FArchivedFiles.Clear();
}

std::string TArchiveManager::FindNewTargetArchiveFromBaseName(const std::string& archive) {
  // Counts upwards from the full archive: "202403" has no dash, so its number is 0 and the next is
  // "202403-001"; "202403-009" leads to "202403-010". After 999 the number simply grows to four
  // digits.
  std::string current = archive;
  for (;;) {
    const std::string stem = fs::path(current).stem().string();
    const std::size_t dash = stem.find('-');
    const std::string base = dash == std::string::npos ? stem : stem.substr(0, dash);
    const std::string suffix = dash == std::string::npos ? "" : stem.substr(dash + 1);
    const int next = StrToIntDef(suffix, 0) + 1;
    std::string number = std::to_string(next);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    std::string candidate = FZIPStorePath + base + "-" + number + ".zip";
    // Writes the full archive and deletes its originals before the next one opens. On later rounds
    // it closes a candidate that an earlier run had already filled.
    CloseCurrentArchive();
    try {
      OpenWorkingCopy(candidate);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      LogRoutingException(error, kNewTargetPlace);
      // Named after the archive that was full, not the candidate that failed: "202403.zip" gives
      // "202403_New.zip". If this open fails too, the exception goes to the caller.
      candidate = FZIPStorePath + stem + kFallbackSuffix;
      OpenWorkingCopy(candidate);
    }
    if (FZipper->Count() < FMaxFiles) {
      FFileMapper[FZIPStorePath + base + ".zip"] = candidate;
      ShowRoutingStatus(kNewArchiveText, {candidate});
      return candidate;
    }
    current = candidate;
  }
}

void TArchiveManager::AddFileToArchive(const std::string& archive, const std::string& name) {
  std::string target = archive;
  // One archive is open at a time, so a file of another month first closes the current one. With
  // none open the name is empty and never matches.
  if (FZipper->FileName() != WorkingCopyOf(target)) {
    CloseCurrentArchive();
    OpenWorkingCopy(target);
  }
  // A run cut short after its archive was replaced, before the originals were deleted, leaves
  // files the archive already holds: they are deleted with the others, not added twice.
  if (FZipper->HoldsCopyOf(name, FFilesToArchivePath + name)) {
    FArchivedFiles.Add(name);
    return;
  }
  // Comes after the check for a held copy, so a file already stored in a full archive doesn't
  // start a new one. At the default limit, the 2001st entry goes to the next archive.
  if (FZipper->Count() >= FMaxFiles) target = FindNewTargetArchiveFromBaseName(target);
  HALYARD_ASSERT(FZipper->Count() < FMaxFiles, kNoNewZipText);
  if (FAddFailure && FAddFailure(name)) throw Exception("Unable to add " + name);
  FZipper->Add(FFilesToArchivePath + name, name);
  // Recorded only after the add succeeded, since closing deletes the originals of the names in
  // this list.
  FArchivedFiles.Add(name);
}

std::int64_t TArchiveManager::Execute(int olderThanDays, const TStringList* excludeList,
                                      int maxFiles) {
  ForceDirectories(FFilesToArchivePath);
  std::vector<std::string> names;
  for (const fs::directory_entry& item : FolderEntries(FFilesToArchivePath)) {
    // Skips subfolders, among them the "ZIPPED" folder that holds the archives by default.
    if (!item.is_regular_file()) continue;
    const std::string name = item.path().filename().string();
    if (FFileMask == kAllFilesMask || fnmatch(FFileMask.c_str(), name.c_str(), 0) == 0)
      names.push_back(name);
  }
  // Sorting makes the choice of the first `maxFiles` names independent of the order in which the
  // folder lists them.
  std::sort(names.begin(), names.end());
  ShowRoutingStatus(kAboutToArchiveText, {FFilesToArchivePath});
  ShowRoutingStatus(kFilesToArchiveText, {static_cast<int>(names.size())});
  std::size_t count = names.size();
  // The limit applies before the exclusions and the age test: with 100 names and a limit of 10,
  // only the first 10 are looked at, even if all of those are too new.
  if (maxFiles > 0 && static_cast<std::size_t>(maxFiles) < count)
    count = static_cast<std::size_t>(maxFiles);
  const TDateTime now = FClock();
  std::int64_t added = 0;
  int errors = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string& name = names[index];
    if (excludeList && excludeList->IndexOf(name) >= 0) continue;
    const TDateTime date = LastWriteTime(FFilesToArchivePath + name);
    // With a limit of 30, a file 29 days old stays and one 30 days old is archived.
    if (DaysBetween(now, date) < olderThanDays) continue;
    try {
      AddFileToArchive(ArchiveNameForDate(date), name);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      LogRoutingException(error, kExecutePlace);
      ++errors;
      // This second try is not caught: if it fails too, Execute ends and the destructor discards
      // the open working copy.
      AddFileToArchive(FallbackArchiveNameForDate(date), name);
    }
    ++added;
  }
  // The last archive is written, and its originals deleted, only here; left open, it would be
  // thrown away by the destructor.
  CloseCurrentArchive();
  if (errors > 0) ShowRoutingStatus(kErrorsText, {errors});
  return added;
}

// -----------------------------------------------------------------------------------------------
// The maintenance task

TZIPArchiveFilesTask::TZIPArchiveFilesTask() : TServerMaintenanceTask(kClassName) {}

void TZIPArchiveFilesTask::GetConfigNames(TStringList& names) {
  names.Clear();
  names.Add(kAgeSetting);
}

bool TZIPArchiveFilesTask::ValidateEntry(const std::string& name, const std::string& value) {
  // Other names pass unchecked; an empty age is refused.
  return name != kAgeSetting || (!value.empty() && IsAllDigits(value));
}

bool TZIPArchiveFilesTask::InitializeDefaultSettings(TStringList& settings) {
  // Stored as "name=value", the form in which Execute looks the age up again.
  settings.Add(std::string(kAgeSetting) + "=" + std::to_string(kDefaultAgeDays));
  return true;
}

bool TZIPArchiveFilesTask::InitializeDefaultTimes(TServerMaintenanceTaskExecuteTimes& times) {
  times = ExecuteTimeBit(kDefaultHour);
  return true;
}

void TZIPArchiveFilesTask::Execute() {
  // A missing or non-numeric age falls back to 30 days.
  const int days = StrToIntDef(Strings().Values(kAgeSetting), kDefaultAgeDays);
  TRef<IebLog> log = FrameworkLog();
  if (log) log->SendString(4, kTaskLogName, "About to get folders to process");
  TRef<IFramework> framework = Framework();
  const std::string base = IncludeTrailingChar(framework->Base_Directory(), '/');
  {
    // The bracket covers only the reading of the setting and the building of the list, so storage
    // is not held during the long zipping below.
    TSyncBracket reading(framework->StorageSync(), false);
    const std::string messages =
        framework->GlobalStorage()->ReadString("SERVER", "MESSAGEDIR", base + "ACTIVE");
    // Without this, a second run of the same task object would go through each folder twice.
    FFolders.Clear();
    FFolders.Add(IncludeTrailingChar(messages, '/') + "ARCHIVE/");
    FFolders.Add(base + "ORPHAN_ACKS/");
  }
  if (log) log->SendString(4, kTaskLogName, "About to Process Folders");
  std::int64_t total = 0;
  for (const std::string& entry : FFolders) {
    const std::string folder = IncludeTrailingChar(entry, '/');
    ForceDirectories(folder);
    ShowRoutingStatus("Zipping %s", {folder});
    // Each folder gets its own manager, because the redirected archive names and the open archive
    // belong to one folder. The empty path puts the archives in that folder's "ZIPPED" subfolder.
    TArchiveManager manager(folder, "", kAllFilesMask);
    // The 0 lifts the limit on names. An exception here ends the task, and the folders after this
    // one wait for another run.
    total += manager.Execute(days, &FExcludeList, 0);
  }
  if (log)
    log->SendInteger(4, "ZIPArchiveFilesTask - count of files added to zipped archives",
                     static_cast<int>(total));
  ShowRoutingStatus("%d added to zipped archives", {static_cast<int>(total)});
}

void RegisterZIPArchiveFilesTask() {
  GetServerMaintenanceTaskManager().RegisterServerMaintenanceTaskClass(
      MaintenanceTaskClass<TZIPArchiveFilesTask>());
}

}  // namespace halyard
