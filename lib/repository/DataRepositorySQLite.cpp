// The repository database classes: connection, settings row, catalogue, tables, search, update
// checks and rows. Values always travel as bound parameters; only identifiers are spliced, in
// double quotes.
#include "repository/DataRepositorySQLite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "core/CharClass.h"
#include "core/FrameworkLog.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7db/ConvertibleDatabase.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "platform/FolderWalk.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RepositoryExceptions.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// How long a statement waits for another connection's lock before SQLite reports the database as
// busy.
constexpr int kRepositoryBusyTimeoutMs = 5000;
// Longer identifiers are cut here, so two that differ only after the 100th kept character name the
// same file.
constexpr std::size_t kMaxDatabaseIdentifierLength = 100;
constexpr const char* kRepositoryFolderName = "data_repository";
constexpr const char* kRepositoryFileName = "data_repository.db3";
constexpr const char* kUserCodesFileName = "user_codes.db3";
constexpr const char* kRepositorySettingsSection = "DATA_REPOSITORY";
constexpr const char* kUserCodesTableName = "User Codes";
// The mean length of a month, 365.25 / 12 days.
constexpr double kOrphanMonthDays = 30.4375;
constexpr int kOrphanMonths = 6;

// Guards GRepositoryClock, which may be replaced while other threads ask for the time.
std::mutex GRepositoryClockLock;
TDataRepositoryClock GRepositoryClock;
std::mutex GRepositoryJournalLock;
std::string GRepositoryJournalMode = "WAL";

// Opening and schema creation, one at a time in the process.
TebCreationLock GRepositoryOpenLock;

// Files that a connection of this process holds open, by name, with how many hold each. Never
// destroyed: connections held by process-wide pools close during the process's exit, after the
// statics of this unit would have gone.
struct TOpenRepositoryFiles {
  // Guards Names. A multiset is used because several connections of the process can have the same
  // file open, and each adds its own entry.
  std::mutex Lock;
  std::multiset<std::string> Names;
};
TOpenRepositoryFiles& OpenRepositoryFiles() {
  static auto* files = new TOpenRepositoryFiles;
  return *files;
}

void NoteFileOpened(const std::string& fileName) {
  TOpenRepositoryFiles& files = OpenRepositoryFiles();
  std::lock_guard<std::mutex> guard(files.Lock);
  files.Names.insert(fileName);
}

void NoteFileClosed(const std::string& fileName) {
  TOpenRepositoryFiles& files = OpenRepositoryFiles();
  std::lock_guard<std::mutex> guard(files.Lock);
  // Erases one entry through the iterator. Erasing by name would drop the entries of the other
  // connections too, and the clean-up would then take a file in use for a free one.
  auto found = files.Names.find(fileName);
  if (found != files.Names.end()) files.Names.erase(found);
}

bool FileHeldOpen(const std::string& fileName) {
  TOpenRepositoryFiles& files = OpenRepositoryFiles();
  std::lock_guard<std::mutex> guard(files.Lock);
  return files.Names.count(fileName) > 0;
}

// Returns a copy made under the lock, so the caller can build its statement without holding it.
std::string JournalMode() {
  std::lock_guard<std::mutex> guard(GRepositoryJournalLock);
  return GRepositoryJournalMode;
}

// File and folder names are appended to this directly, so the directory has to end with a
// separator.
std::string BaseDirectory() { return Framework()->Base_Directory(); }

// A folder made with every missing parent, owner only.
void MakeRepositoryFolder(const std::filesystem::path& folder) {
  // The parent of a relative name's first part is empty, which ends the recursion.
  if (folder.empty()) return;
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return;
  // Parents come first, since mkdir makes a single level.
  MakeRepositoryFolder(folder.parent_path());
  // EEXIST is no failure: another process may have made the folder after the test above.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EDataRepository("Cannot create directory '%s'", {folder.string()});
}

// The file made empty (which SQLite takes as a new database), owner only; SQLite gives its
// journal files the same mode.
void MakeRepositoryFile(const std::string& fileName) {
  // O_EXCL leaves a file that already exists untouched. If another process made it in the
  // meantime, EEXIST is accepted below and that file is used.
  TScopedFd fd(RetryOnEintr(
      [&] { return ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }));
  if (!fd.Valid() && errno != EEXIST)
    throw EDataRepository("Cannot create file \"%s\": %s", {fileName, ErrnoText(errno)});
}

// Removes the three side files of a database and leaves the main file to the callers, which unlink
// it first. A side file that does not exist is passed over.
void RemoveFileAndJournals(const std::string& fileName) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((fileName + suffix).c_str());
}

// Converts to local time, to match the local time of Now() that file ages are measured against.
// The struct counts years from 1900 and months from 0, hence the two corrections. The result is 0
// when the system cannot convert the time.
TDateTime LocalTimeOfFile(std::time_t seconds) {
  struct tm local;
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  TDateTime value = 0;
  TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec, 0, value);
  return value;
}

// The form in which the catalogue's flag is written. CatalogueFlagIsTrue and
// BooleanTextDefaultTrue read it back.
std::string FullTextFlagText(bool value) { return value ? "True" : "False"; }

// The catalogue's flag: "true" in any case, or the integer 1.
bool CatalogueFlagIsTrue(TSQLiteStatement& statement, int column) {
  // Both forms can occur: rows written here bind the text "True", while the column default True
  // can be stored as the integer 1.
  if (statement.ColumnType(column) == SQLITE_INTEGER) return statement.ColumnInt64(column) == 1;
  const std::string text = Trim(statement.ColumnText(column));
  if (SameText(text, "true")) return true;
  std::int64_t number = 0;
  return TryStrToInt64(text, number) && number == 1;
}

// A Boolean text with default true: "False" in any case and the number 0 are false.
bool BooleanTextDefaultTrue(const std::string& text) {
  // Anything that is neither "false" nor a number counts as true, so an empty flag, as read from
  // NULL, gives true and "0" gives false.
  if (SameText(text, "false")) return false;
  std::int64_t number = 0;
  if (TryStrToInt64(text, number)) return number != 0;
  return true;
}

// A column's text without surrounding blanks, copied once.
std::string TrimmedColumn(TSQLiteStatement& statement, int column) {
  std::string text = statement.ColumnText(column);
  // The cast matters: where char is signed, the bytes of a multi-byte character are negative and
  // would compare as blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  if (!text.empty() && (blank(text.front()) || blank(text.back()))) text = Trim(text);
  return text;
}

// Expects data_key in the first column and segment_string in the second, so queries that feed it
// must keep that order.
TRef<IDataRepositoryRowData> RowFromQuery(TSQLiteStatement& statement) {
  return MakeRef<TDataRepositoryRowData>(statement.ColumnInt(0), TrimmedColumn(statement, 1));
}

bool IsWholeNumber(const std::string& text, std::int64_t& value) {
  return TryStrToInt64(Trim(text), value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clock, files and clean-up

void SetDataRepositoryClock(TDataRepositoryClock clock) {
  // An empty function brings back the system time.
  std::lock_guard<std::mutex> guard(GRepositoryClockLock);
  GRepositoryClock = std::move(clock);
}

TDateTime DataRepositoryNow() {
  std::lock_guard<std::mutex> guard(GRepositoryClockLock);
  // The clock runs while the lock is held, and the mutex is not recursive, so a clock must not
  // call DataRepositoryNow() or SetDataRepositoryClock() itself.
  return GRepositoryClock ? GRepositoryClock() : Now();
}

void SetDataRepositoryJournalMode(const std::string& mode) {
  std::lock_guard<std::mutex> guard(GRepositoryJournalLock);
  // An empty mode restores WAL. The mode is read when a connection opens, so connections already
  // open keep theirs until they reconnect.
  GRepositoryJournalMode = mode.empty() ? std::string("WAL") : mode;
}

// Goes through DataRepositoryNow(), so a replaced clock also decides the deletion marks.
std::string DataRepositoryDeletionTime() { return DateTimeToHL7TS(DataRepositoryNow(), 5, true); }

std::string SafeDatabaseIdentifier(const std::string& identifier) {
  std::string kept;
  for (char c : identifier) {
    // Other characters are dropped, and so are dots before the first kept character, which rules
    // out hidden names and "..": "../ab c.1" becomes "ABC.1". Different identifiers can therefore
    // lead to the same file, "a b" and "ab" for example.
    if (IsAsciiAlnum(c) || c == '-' || c == '_' || (c == '.' && !kept.empty())) kept += c;
    if (kept.size() == kMaxDatabaseIdentifierLength) break;
  }
  // An empty identifier stays empty, but one that loses all its characters is refused, since its
  // file would have no name.
  if (kept.empty() && !identifier.empty())
    throw EDataRepository(kInvalidDatabaseIdentifier, {identifier});
  return UpperCase(kept);
}

std::string DataRepositoryFilename(const std::string& upstreamIdentifier) {
  // No upstream identifier means the single file in the base directory. A named one gets a file of
  // its own in the repository folder.
  if (upstreamIdentifier.empty()) return BaseDirectory() + kRepositoryFileName;
  return BaseDirectory() + kRepositoryFolderName + "/" +
         SafeDatabaseIdentifier(upstreamIdentifier) + ".db3";
}

std::string UserCodesFilename() { return BaseDirectory() + kUserCodesFileName; }

void DeleteOrphanedDataRepositories() {
  TRef<IDataRepositoryConfig> config = FrameworkConfig()->DataRepositoryConfig();
  const TDateTime now = DataRepositoryNow();
  // Too early: returns without touching the stored time, so that the waiting period goes on
  // running from the last real check.
  if (DaysBetween(now, config->GetLastDataRepositoryOrphanCheck()) <
      config->GetDaysUntilOrphanCheck())
    return;
  std::string current;
  try {
    current = DataRepositoryFilename(config->GetLastDatabaseIdentifier());
  } catch (const EDataRepository&) {
    // A stored identifier that names no file spares nothing.
  }
  const std::filesystem::path folder = BaseDirectory() + kRepositoryFolderName;
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) {
    for (const auto& entry : FolderEntries(folder, error)) {
      const std::string fileName = entry.path().string();
      // Journal files are passed over here as well, because the extension of "X.db3-wal" is
      // ".db3-wal". They go together with their database below.
      if (entry.path().extension() != ".db3" || !entry.is_regular_file(error)) continue;
      // Spares the configured database even when no connection has it open, and files held open by
      // connections of this process.
      if (fileName == current || FileHeldOpen(fileName)) continue;
      struct stat info;
      if (::stat(fileName.c_str(), &info) != 0) continue;
      const double days = now - LocalTimeOfFile(info.st_mtim.tv_sec);
      // The cast drops the fraction, so a file goes once seven whole months have passed: 213 days
      // / 30.4375 is 6.99, counted as 6 and kept, while 214 days gives 7.03 and the file is
      // deleted.
      if (static_cast<int>(days / kOrphanMonthDays) <= kOrphanMonths) continue;
      // A file that cannot be deleted stays until the next check.
      if (::unlink(fileName.c_str()) == 0) RemoveFileAndJournals(fileName);
    }
  }
  // Stored after the pass, and also when there is no folder, so that the next check waits its full
  // period again.
  config->SetLastDataRepositoryOrphanCheck(now);
}

std::string DataRepositoryIndexName(const std::string& tableName, bool fullTextSearch) {
  std::string stem = tableName;
  // Only spaces are replaced: "User Codes" becomes "User_Codes_IDX", or "User_Codes_SEARCH_IDX"
  // with full-text search.
  for (char& c : stem)
    if (c == ' ') c = '_';
  return stem + (fullTextSearch ? "_SEARCH_IDX" : "_IDX");
}

TRDTAppender::TRDTAppender(THL7MsgTranslator& translator) {
  // Counting prepares the translator, so that it holds its message.
  (void)translator.GetCount();
  FMessage = translator.GetHL7Message();
  HALYARD_ASSERT(FMessage, "The translator holds no message");
}

TRDTAppender::~TRDTAppender() = default;

void TRDTAppender::Append(const std::string& segmentText) {
  FMessage->AddNewSegmentFromString("RDT", segmentText);
}

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteBase

TDataRepositorySQLiteBase::TDataRepositorySQLiteBase() = default;

TDataRepositorySQLiteBase::~TDataRepositorySQLiteBase() {
  try {
    // This closes the connection and also takes the file off the list of open files, without which
    // the clean-up would go on sparing it.
    DisconnectDatabase();
  } catch (...) {
    // Destructors never raise; the connection is gone either way.
  }
}

void TDataRepositorySQLiteBase::CheckDatabase() {
  // The common case, answered without the creation lock. Nearly every method comes through here,
  // including those that CreateOrUpdateTables calls while the lock is held; they return here
  // because Open() has already set the flag.
  if (FDatabaseOpen) return;
  TCreationLockGuard lock(GRepositoryOpenLock);
  // Tested again under the lock, since the connection may have been opened while this call waited.
  if (FDatabaseOpen) return;
  Open();
  try {
    CreateOrUpdateTables();
  } catch (...) {
    // A connection with half its schema is not kept. The next call opens the file again and
    // repeats the schema work.
    DisconnectDatabase();
    throw;
  }
}

void TDataRepositorySQLiteBase::Open() {
  const std::string fileName = Filename();
  std::error_code error;
  // The file is made here first because SQLite would create it with its own default permissions
  // rather than owner only.
  if (!std::filesystem::exists(fileName, error)) {
    MakeRepositoryFolder(std::filesystem::path(fileName).parent_path());
    MakeRepositoryFile(fileName);
  }
  FDatabase.Open(fileName, false);
  try {
    FDatabase.SetBusyTimeout(kRepositoryBusyTimeoutMs);
    // The first statement reads the header: a file that is no database fails here with
    // SQLite's message, and is left as it is.
    TSQLiteStatement journal = FDatabase.Prepare("PRAGMA journal_mode=" + JournalMode() + ";");
    // The mode changes when the statement is stepped. It is finalised at once so that no statement
    // stays active on the connection.
    journal.Step();
    journal.Finalize();
    // In WAL mode a power failure can then lose the latest commits but does not damage the
    // database, and commits need not wait for the disk each time.
    FDatabase.Execute("PRAGMA synchronous=NORMAL;");
    // The search tables are FTS3 tables, so an SQLite without it is refused at opening instead of
    // failing at the first table with full-text search.
    TSQLiteStatement fts3 = FDatabase.Prepare("SELECT sqlite_compileoption_used('ENABLE_FTS3');");
    if (!fts3.Step() || fts3.ColumnInt(0) != 1) throw EDataRepository(kFTS3Missing);
  } catch (...) {
    FDatabase.Close();
    throw;
  }
  // The opened name is remembered because Filename() can give another one by the time of closing:
  // SetUpstreamDatabaseIdentifier changes the identifier before it reconnects.
  FOpenFileName = fileName;
  NoteFileOpened(fileName);
  // Set before the schema hook, so that what the hook calls does not open again.
  FDatabaseOpen = true;
}

void TDataRepositorySQLiteBase::DisconnectDatabase() {
  // Cached statements belong to the connection and have to be finalised before it closes.
  FStatements.clear();
  if (FDatabase.Connected()) {
    // Work that was not committed is given up here.
    if (FDatabase.TransactionDepth() > 0) FDatabase.Rollback();
    FDatabase.Close();
  }
  // Empty when no file was opened or it was already closed, so repeated calls do not take away
  // another connection's entry.
  if (!FOpenFileName.empty()) NoteFileClosed(FOpenFileName);
  FOpenFileName.clear();
  FDatabaseOpen = false;
  ForgetFileState();
}

void TDataRepositorySQLiteBase::DeleteDatabase() {
  // Closed before unlinking; otherwise this connection would go on writing to a file that no
  // longer has a name. The next use makes a new, empty database.
  DisconnectDatabase();
  const std::string fileName = Filename();
  if (!DatabaseExists()) return;
  if (::unlink(fileName.c_str()) != 0)
    throw EQDException(kUnableToDeleteFile, {fileName, ErrnoText(errno)});
  RemoveFileAndJournals(fileName);
}

bool TDataRepositorySQLiteBase::DatabaseExists() const {
  std::error_code error;
  return std::filesystem::exists(Filename(), error);
}

// Works out the file name afresh, so after a change of identifier this opens the new database,
// creating it when needed.
void TDataRepositorySQLiteBase::ReconnectDatabase() {
  DisconnectDatabase();
  CheckDatabase();
}

bool TDataRepositorySQLiteBase::ExecuteSQL(const std::string& sql) {
  CheckDatabase();
  FDatabase.Execute(sql);
  return FDatabase.Changes() > 0;
}

void TDataRepositorySQLiteBase::AddColumn(const std::string& table, const std::string& column,
                                          const std::string& type) {
  // The three parts are spliced as they stand, so they must be fixed names and types like those
  // passed in this unit.
  ExecuteSQL("ALTER TABLE " + table + " ADD " + column + " " + type);
}

// `columns` is the list the caller read earlier and is not extended here, so one list serves
// several calls as long as they name different columns.
void TDataRepositorySQLiteBase::AddColumnIfMissing(const std::vector<std::string>& columns,
                                                   const std::string& table,
                                                   const std::string& column,
                                                   const std::string& type) {
  for (const std::string& name : columns)
    if (SameText(name, column)) return;
  AddColumn(table, column, type);
}

// The second column of table_info is the name. A table that does not exist gives an empty list,
// not an error, which PerformUpgradeChecks relies on for tables without a search table.
std::vector<std::string> TDataRepositorySQLiteBase::RetrieveColumnNames(const std::string& table) {
  CheckDatabase();
  std::vector<std::string> names;
  TSQLiteStatement query =
      FDatabase.Prepare("PRAGMA table_info(" + QuoteSQLIdentifier(table) + ")");
  while (query.Step()) names.push_back(query.ColumnText(1));
  return names;
}

// Asks SQLite's own schema and compares the name exactly. TableExists asks the catalogue and
// ignores case.
bool TDataRepositorySQLiteBase::SQLiteTableExists(const std::string& table) {
  TSQLiteStatement& query =
      Statement("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  TSQLiteResetGuard reset(query);
  query.BindText(1, table);
  return query.Step();
}

void TDataRepositorySQLiteBase::BeginBatch() {
  CheckDatabase();
  // Takes the write lock at the start, so that waiting for another writer happens here and not
  // halfway through the batch. The caller has to finish with CommitBatch or RollbackBatch.
  FDatabase.BeginTransaction(TSQLiteTransactionKind::tkImmediate);
}

void TDataRepositorySQLiteBase::CommitBatch() { FDatabase.Commit(); }

void TDataRepositorySQLiteBase::RollbackBatch() { FDatabase.Rollback(); }

// Statements are prepared once per SQL text and kept until the connection closes. The reference is
// shared: asking for the same text again resets the statement, so a loop over its rows must not
// run that same SQL inside. The map holds pointers, so adding other statements does not move this
// one.
TSQLiteStatement& TDataRepositorySQLiteBase::Statement(const std::string& sql) {
  CheckDatabase();
  auto found = FStatements.find(sql);
  if (found == FStatements.end())
    found = FStatements.emplace(sql, std::make_unique<TSQLiteStatement>(FDatabase, sql)).first;
  TSQLiteStatement& statement = *found->second;
  statement.Reset();
  // A reset keeps the old bound values, so they are cleared separately; a parameter left unbound
  // is then NULL, not the value of an earlier call.
  statement.ClearBindings();
  return statement;
}

// Commits when `work` returns, even if it returns early, and rolls back and passes the exception
// on when it raises. Calls nest: several changes that open their own transaction run inside a
// larger one, as in AddTable, so begin and end must stay paired at each level.
void TDataRepositorySQLiteBase::InTransaction(const std::function<void()>& work) {
  CheckDatabase();
  FDatabase.BeginTransaction(TSQLiteTransactionKind::tkImmediate);
  try {
    work();
  } catch (...) {
    FDatabase.Rollback();
    throw;
  }
  FDatabase.Commit();
}

void TDataRepositorySQLiteBase::RunChange(const std::string& sql,
                                          const std::function<void(TSQLiteStatement&)>& bind) {
  InTransaction([&] {
    TSQLiteStatement& statement = Statement(sql);
    TSQLiteResetGuard reset(statement);
    // `bind` may be empty for a statement without parameters. One step is enough, since a change
    // returns no rows, and the guard resets the statement before the commit.
    if (bind) bind(statement);
    statement.Step();
  });
}

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteConfig

std::string TDataRepositorySQLiteConfig::Filename() const {
  return DataRepositoryFilename(FUpstreamDatabaseIdentifier);
}

void TDataRepositorySQLiteConfig::CreateOrUpdateTables() {
  TDataRepositorySQLiteBase::CreateOrUpdateTables();
  if (!SQLiteTableExists("database_config")) {
    // The table and its one row are made together. If the table were left without the row, the
    // test above would skip this block from then on and the file would have no identifier.
    InTransaction([&] {
      ExecuteSQL(
          "CREATE TABLE IF NOT EXISTS\r\ndatabase_config (\r\nlocal_guid TEXT NOT NULL,\r\n"
          "last_updated TEXT,\r\nsubscribed_last_updated TEXT\r\n);");
      TSQLiteStatement& insert =
          Statement("INSERT INTO database_config(local_guid)\r\nVALUES (?);");
      TSQLiteResetGuard reset(insert);
      // A new identifier for this file, which DatabaseIdentifier() returns later.
      insert.BindText(1, UpperCase(NewGUIDText()));
      insert.Step();
    });
  }
  // For a table made just now both columns are present and nothing happens; the calls serve a
  // table that lacks them.
  const std::vector<std::string> columns = RetrieveColumnNames("database_config");
  AddColumnIfMissing(columns, "database_config", "last_updated", "TEXT");
  AddColumnIfMissing(columns, "database_config", "subscribed_last_updated", "TEXT");
}

// False means that the table has no row. A NULL value gives true with an empty text, so callers
// can tell the two apart.
bool TDataRepositorySQLiteConfig::ReadSetting(const std::string& column, std::string& value) {
  // `column` is one of this class's own column names.
  TSQLiteStatement& query = Statement("SELECT " + column + "\r\nFROM database_config");
  TSQLiteResetGuard reset(query);
  if (!query.Step()) return false;
  value = query.ColumnType(0) == SQLITE_NULL ? std::string() : query.ColumnText(0);
  return true;
}

void TDataRepositorySQLiteConfig::WriteSetting(const std::string& column,
                                               const std::string& value) {
  // There is no WHERE because the table holds a single row.
  RunChange("UPDATE database_config\r\nSET " + column + " = :VALUE",
            [&](TSQLiteStatement& statement) { statement.BindText(1, value); });
}

std::string TDataRepositorySQLiteConfig::DatabaseIdentifier() {
  // Read from the file once and then kept. An empty result is not kept as an answer, so the next
  // call reads again.
  if (FDatabaseIdentifier.empty()) {
    std::string value;
    if (ReadSetting("local_guid", value)) FDatabaseIdentifier = UpperCase(value);
  }
  return FDatabaseIdentifier;
}

TDateTime TDataRepositorySQLiteConfig::ReadTimestamp(const std::string& column) {
  std::string value;
  if (!ReadSetting(column, value)) return 0;
  // Text that is no HL7 time gives the start of today, whereas a missing settings row gives 0.
  return HL7TSToDateTimeDef(value, DateOf(DataRepositoryNow()));
}

TDateTime TDataRepositorySQLiteConfig::LastUpdated() { return ReadTimestamp("last_updated"); }

void TDataRepositorySQLiteConfig::SetLastUpdated(TDateTime value) {
  WriteSetting("last_updated", DateTimeToHL7TS(value, 7, false));
}

TDateTime TDataRepositorySQLiteConfig::SubscribedLastUpdated() {
  return ReadTimestamp("subscribed_last_updated");
}

void TDataRepositorySQLiteConfig::SetSubscribedLastUpdated(TDateTime value) {
  WriteSetting("subscribed_last_updated", DateTimeToHL7TS(value, 7, false));
}

// Writes date 0 in HL7 form rather than NULL.
void TDataRepositorySQLiteConfig::ResetLastUpdated() { SetLastUpdated(0); }

void TDataRepositorySQLiteConfig::SetUpstreamDatabaseIdentifier(const std::string& value) {
  // A change of case alone does not reconnect, since file names are built in upper case and the
  // file would be the same.
  if (SameText(value, FUpstreamDatabaseIdentifier)) return;
  // Refuses an identifier that names no file before anything changes.
  SafeDatabaseIdentifier(value);
  // Kept whole in upper case; Filename() reduces it to the characters a file name may have.
  FUpstreamDatabaseIdentifier = UpperCase(value);
  ReconnectDatabase();
}

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteMetaData

void TDataRepositorySQLiteMetaData::CreateOrUpdateTables() {
  // The settings table comes first, then the catalogue.
  TDataRepositorySQLiteConfig::CreateOrUpdateTables();
  ExecuteSQL(
      "CREATE TABLE IF NOT EXISTS\r\ntable_metadata (\r\n"
      "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE,\r\ntable_name TEXT NOT NULL,\r\n"
      "column_definitions TEXT NOT NULL,\r\nfull_text_search BOOLEAN DEFAULT True NOT NULL,\r\n"
      "continuation_pointer TEXT DEFAULT 0 NOT NULL,\r\nupstream_guid TEXT\r\n);");
  // Read once, before columns are added, so the tests below describe the file as it was found.
  const std::vector<std::string> columns = RetrieveColumnNames("table_metadata");
  auto has = [&](const char* column) {
    for (const std::string& name : columns)
      if (SameText(name, column)) return true;
    return false;
  };
  // Without this column the pointers come from the framework's storage, section DATA_REPOSITORY,
  // key "table_" plus the table's name. They are copied into the catalogue, with "0" for a table
  // that has none there.
  if (!has("continuation_pointer")) {
    AddColumn("table_metadata", "continuation_pointer", "TEXT DEFAULT 0 NOT NULL");
    TStringList names;
    RetrieveTableNames(&names);
    TRef<IFramework> framework = Framework();
    TRef<IDataRepositoryConfig> config = FrameworkConfig()->DataRepositoryConfig();
    TRef<ISync> sync = framework->StorageSync();
    // The storage is read under its read lock when there is one. Both the normal path and the
    // exception path have to release it.
    if (sync) sync->BeginRead();
    try {
      for (const std::string& name : names) {
        TRef<IebStorage> storage = framework->GlobalStorage();
        const std::string pointer =
            storage ? storage->ReadString(kRepositorySettingsSection, "table_" + name, "0") : "0";
        UpdateContinuationPointerMetadata(name, pointer);
      }
    } catch (...) {
      if (sync) sync->EndRead();
      throw;
    }
    if (sync) sync->EndRead();
    // The user-codes table has a database of its own, so it is not saved among the subscribed
    // tables.
    const int userCodes = names.IndexOf(kUserCodesTableName);
    if (userCodes >= 0) names.Delete(userCodes);
    config->SaveSubscribedTables(names);
  }
  if (!has("full_text_search"))
    AddColumn("table_metadata", "full_text_search", "BOOLEAN DEFAULT True NOT NULL");
  if (!has("upstream_guid")) {
    AddColumn("table_metadata", "upstream_guid", "TEXT");
    // A master server gives its tables their identifiers. Elsewhere the column stays NULL until
    // RebuildTableFromUpstream stores the upstream's identifier.
    if (FrameworkConfig()->ServerParameters()->GetMasterServer()) {
      TStringList names;
      RetrieveTableNames(&names);
      for (const std::string& name : names) UpdateUpstreamGuidMetadata(name, NewGUIDText());
    }
  }
}

// Finds the table in the catalogue whatever the case of its name. The Retrieve and Update methods
// below that compare with a plain = need the stored spelling.
bool TDataRepositorySQLiteMetaData::TableExists(const std::string& tableName) {
  TSQLiteStatement& query =
      Statement("SELECT id\r\nFROM table_metadata\r\nWHERE LOWER(table_name) = LOWER(?)");
  TSQLiteResetGuard reset(query);
  query.BindText(1, tableName);
  return query.Step() && query.ColumnType(0) != SQLITE_NULL;
}

TRef<IDataRepositoryColumnData> TDataRepositorySQLiteMetaData::ColumnDefinitions(
    const std::string& tableName) {
  TSQLiteStatement& query = Statement(
      "SELECT\r\nid,\r\ncolumn_definitions\r\nFROM table_metadata\r\n"
      "WHERE LOWER(table_name) = LOWER(?)");
  TSQLiteResetGuard reset(query);
  query.BindText(1, tableName);
  // Null tells the caller that the catalogue does not know the table.
  if (!query.Step()) return nullptr;
  return TDataRepositoryColumnData::CreateValued(query.ColumnInt(0),
                                                 Trim(query.ColumnText(1)));
}

std::int32_t TDataRepositorySQLiteMetaData::RetrieveTableNames(TStringList* list) {
  HALYARD_ASSERT(list != nullptr, "RetrieveTableNames needs a list");
  TSQLiteStatement& query =
      Statement("SELECT table_name\r\nFROM table_metadata\r\nWHERE table_name IS NOT NULL");
  TSQLiteResetGuard reset(query);
  std::int32_t count = 0;
  while (query.Step()) {
    // Names are added to what the list already holds; the result counts those added by this call.
    list->Add(Trim(query.ColumnText(0)));
    ++count;
  }
  return count;
}

std::string TDataRepositorySQLiteMetaData::ReadCatalogueText(const std::string& column,
                                                             const std::string& tableName,
                                                             bool& found) {
  // `column` is one of the catalogue's own column names.
  TSQLiteStatement& query =
      Statement("SELECT " + column + "\r\nFROM table_metadata\r\nWHERE table_name = ?");
  TSQLiteResetGuard reset(query);
  query.BindText(1, tableName);
  // `found` separates a missing catalogue row from an empty or NULL value, as both give an empty
  // text.
  found = query.Step();
  return found && query.ColumnType(0) != SQLITE_NULL ? query.ColumnText(0) : std::string();
}

std::string TDataRepositorySQLiteMetaData::RetrieveContinuationPointerMetaData(
    const std::string& tableName) {
  bool found = false;
  const std::string value = ReadCatalogueText("continuation_pointer", tableName, found);
  // A table that is not in the catalogue is treated as one from which nothing was fetched yet.
  return found ? value : "0";
}

bool TDataRepositorySQLiteMetaData::RetrieveFullTextSearchConfig(const std::string& tableName) {
  TSQLiteStatement& query =
      Statement("SELECT full_text_search\r\nFROM \"table_metadata\"\r\nWHERE table_name = ?");
  TSQLiteResetGuard reset(query);
  query.BindText(1, tableName);
  // An unknown table counts as searchable in full text, the same default the column has.
  if (!query.Step()) return true;
  return CatalogueFlagIsTrue(query, 0);
}

std::string TDataRepositorySQLiteMetaData::RetrieveTableUniqueIdentifier(
    const std::string& tableName) {
  bool found = false;
  return UpperCase(ReadCatalogueText("upstream_guid", tableName, found));
}

// Reads the highest id SQLite has given out in the table, from its AUTOINCREMENT bookkeeping.
// Deleting rows does not lower it. This is the position of the local rows; the stored position in
// the upstream comes from RetrieveContinuationPointerMetaData.
std::string TDataRepositorySQLiteMetaData::RetrieveContinuationPointer(
    const std::string& tableName) {
  TSQLiteStatement& query = Statement("SELECT seq\r\nFROM sqlite_sequence\r\nWHERE name = ?");
  TSQLiteResetGuard reset(query);
  query.BindText(1, tableName);
  if (!query.Step() || query.ColumnType(0) == SQLITE_NULL) return "0";
  return Trim(query.ColumnText(0));
}

// Counts live rows; rows marked as deleted stay in the table but are left out.
std::int32_t TDataRepositorySQLiteMetaData::RetrieveRecordCount(const std::string& tableName) {
  TSQLiteStatement& query = Statement("SELECT COUNT(id)\r\nFROM " + QuoteSQLIdentifier(tableName) +
                                      "\r\nWHERE delete_date IS NULL");
  TSQLiteResetGuard reset(query);
  if (!query.Step() || query.ColumnType(0) == SQLITE_NULL) return 0;
  return query.ColumnInt(0);
}

void TDataRepositorySQLiteMetaData::InsertTableMetadata(const std::string& tableName,
                                                        const std::string& columnDefinitions,
                                                        bool fullTextSearch,
                                                        const std::string& uniqueIdentifier) {
  RunChange(
      "INSERT INTO table_metadata(\r\ntable_name,\r\ncolumn_definitions,\r\nfull_text_search,\r\n"
      "upstream_guid\r\n)\r\nVALUES (\r\n:table_name,\r\n:column_definitions,\r\n"
      ":full_text_search,\r\n:upstream_guid\r\n);",
      [&](TSQLiteStatement& statement) {
        // SQLite numbers named parameters in the order in which they first appear, so these
        // positions must follow the VALUES list.
        statement.BindText(1, tableName);
        statement.BindText(2, columnDefinitions);
        statement.BindText(3, FullTextFlagText(fullTextSearch));
        statement.BindText(4, UpperCase(uniqueIdentifier));
      });
}

void TDataRepositorySQLiteMetaData::DeleteTableMetadata(const std::string& tableName) {
  RunChange("DELETE FROM table_metadata\r\nWHERE\r\nLOWER(table_name) = LOWER(?)",
            [&](TSQLiteStatement& statement) { statement.BindText(1, tableName); });
}

void TDataRepositorySQLiteMetaData::UpdateContinuationPointerMetadata(
    const std::string& tableName, const std::string& value) {
  RunChange(
      "UPDATE table_metadata\r\nSET continuation_pointer = :continuation_pointer\r\n"
      "WHERE table_name = :table_name",
      [&](TSQLiteStatement& statement) {
        // The value is parameter 1 and the table 2, in the order of the SQL text and not of this
        // method's arguments. A name without a catalogue row changes nothing and raises nothing.
        statement.BindText(1, value);
        statement.BindText(2, tableName);
      });
}

void TDataRepositorySQLiteMetaData::ResetContinuationPointerMetadata(
    const std::string& tableName) {
  UpdateContinuationPointerMetadata(tableName, "0");
}

void TDataRepositorySQLiteMetaData::ResetAllContinuationPointersMetadata() {
  // The number is stored as the text "0", because the column is TEXT.
  RunChange("UPDATE table_metadata\r\nSET continuation_pointer = 0", nullptr);
}

void TDataRepositorySQLiteMetaData::UpdateUpstreamGuidMetadata(const std::string& tableName,
                                                               const std::string& guid) {
  RunChange(
      "UPDATE table_metadata\r\nSET upstream_guid = :upstream_guid\r\nWHERE table_name = "
      ":table_name",
      [&](TSQLiteStatement& statement) {
        // Stored in upper case, as InsertTableMetadata does, so that identifiers have one spelling
        // in the catalogue.
        statement.BindText(1, UpperCase(guid));
        statement.BindText(2, tableName);
      });
}

void TDataRepositorySQLiteMetaData::UpdateFullTextSearchMetadata(const std::string& tableName,
                                                                 bool value) {
  RunChange(
      "UPDATE table_metadata\r\nSET full_text_search = :full_text_search\r\nWHERE table_name = "
      ":table_name",
      [&](TSQLiteStatement& statement) {
        statement.BindText(1, FullTextFlagText(value));
        statement.BindText(2, tableName);
      });
}

TRef<IDataRepositoryTableMetaData> TDataRepositorySQLiteMetaData::RetrieveTableMetaData(
    bool includeRecordCount) {
  TRef<IDataRepositoryTableMetaData> result = NewDataRepositoryTableMetaData(DatabaseIdentifier());
  struct TCatalogueRow {
    std::string Name, Flag, Pointer, Guid;
  };
  // The catalogue is read to its end first, so its query is finished before the further queries
  // that each table needs below.
  std::vector<TCatalogueRow> rows;
  {
    TSQLiteStatement& query = Statement(
        "SELECT\r\n  table_name,\r\n  full_text_search,\r\n  continuation_pointer,\r\n"
        "  upstream_guid\r\nFROM table_metadata\r\nWHERE table_name IS NOT NULL");
    TSQLiteResetGuard reset(query);
    while (query.Step())
      rows.push_back({Trim(query.ColumnText(0)), Trim(query.ColumnText(1)),
                      Trim(query.ColumnText(2)), UpperCase(Trim(query.ColumnText(3)))});
  }
  for (const TCatalogueRow& row : rows) {
    // A count of -1 means that none was asked for. Counting reads through the table, so callers
    // who do not need it can leave it out.
    result->Add(row.Name, RetrieveContinuationPointer(row.Name), row.Pointer,
                includeRecordCount ? RetrieveRecordCount(row.Name) : -1,
                BooleanTextDefaultTrue(row.Flag), row.Guid);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLite

void TDataRepositorySQLite::DropTable(const std::string& tableName) {
  ExecuteSQL("DROP TABLE IF EXISTS " + QuoteSQLIdentifier(tableName));
}

void TDataRepositorySQLite::DropTrigger(const std::string& triggerName) {
  ExecuteSQL("DROP TRIGGER IF EXISTS " + QuoteSQLIdentifier(triggerName));
}

// Builds the name without the full-text suffix, so the stem decides which index goes:
// EnableFullTextSearchUnlocked passes the table's name and DisableFullTextSearchUnlocked the
// search table's.
void TDataRepositorySQLite::DropIndex(const std::string& stem) {
  ExecuteSQL("DROP INDEX IF EXISTS " + QuoteSQLIdentifier(DataRepositoryIndexName(stem, false)));
}

void TDataRepositorySQLite::CreateRowIndex(const std::string& tableName, bool fullTextSearch) {
  ExecuteSQL("CREATE INDEX IF NOT EXISTS " +
             QuoteSQLIdentifier(DataRepositoryIndexName(tableName, fullTextSearch)) + " ON " +
             QuoteSQLIdentifier(tableName) + "\r\n(id); ");
}

// The search table keeps the row's id as a column of its own, by which Search joins it to the
// table and the triggers find the entry to remove.
void TDataRepositorySQLite::CreateSearchTable(const std::string& tableName) {
  ExecuteSQL("CREATE VIRTUAL TABLE IF NOT EXISTS \r\n" +
             QuoteSQLIdentifier(DataRepositorySearchTableName(tableName)) +
             "\r\nUSING FTS3(id, Content, Tokenize simple)");
}

// The triggers keep the search table in step with the rows. An insert adds an entry, a delete
// removes it, and an update removes it once the row has a delete date. An update of the text alone
// does not change the entry, so new text has to arrive as a new row, as in UpdateData.
void TDataRepositorySQLite::CreateSearchTriggers(const std::string& tableName) {
  const std::string table = QuoteSQLIdentifier(tableName);
  const std::string search = DataRepositorySearchTableName(tableName);
  const std::string quotedSearch = QuoteSQLIdentifier(search);
  ExecuteSQL("CREATE TRIGGER IF NOT EXISTS " + QuoteSQLIdentifier(search + "_after_insert_fts") +
             "\r\nAFTER INSERT ON " + table + "\r\nBEGIN\r\n INSERT INTO " + quotedSearch +
             "\r\n (id, Content) VALUES (\"NEW\".id, \"NEW\".segment_string);\r\nEND;");
  ExecuteSQL("CREATE TRIGGER IF NOT EXISTS " + QuoteSQLIdentifier(search + "_after_update_fts") +
             "\r\nAFTER UPDATE ON " + table + "\r\nWHEN \"NEW\".delete_date NOT NULL\r\nBEGIN\r\n"
             " DELETE FROM " + quotedSearch + "\r\n WHERE id = \"OLD\".id;\r\nEND;");
  ExecuteSQL("CREATE TRIGGER IF NOT EXISTS " + QuoteSQLIdentifier(search + "_after_delete_fts") +
             "\r\nAFTER DELETE ON " + table + "\r\nBEGIN\r\n DELETE FROM " + quotedSearch +
             "\r\n WHERE id = \"OLD\".id;\r\nEND;");
}

// Copies the live rows that are already there. The search table must be empty beforehand, or its
// rows would appear twice.
void TDataRepositorySQLite::FillSearchTable(const std::string& tableName) {
  ExecuteSQL("INSERT INTO " + QuoteSQLIdentifier(DataRepositorySearchTableName(tableName)) +
             "\r\n(id, Content)\r\nSELECT id, segment_string\r\nFROM " +
             QuoteSQLIdentifier(tableName) + "\r\nWHERE delete_date IS NULL");
}

void TDataRepositorySQLite::AddTable(const std::string& tableName,
                                     const std::string& columnDefinitions,
                                     bool fullTextSearchEnabled,
                                     const std::string& uniqueIdentifier) {
  // Tables, index, catalogue row and triggers come into being together or not at all. The triggers
  // are last because they need the row table to exist.
  InTransaction([&] {
    if (fullTextSearchEnabled) CreateSearchTable(tableName);
    ExecuteSQL("CREATE TABLE IF NOT EXISTS\r\n" + QuoteSQLIdentifier(tableName) +
               " (\r\nid INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE,\r\n"
               "data_key INTEGER,\r\nsegment_string TEXT NOT NULL,\r\ndelete_date TEXT\r\n);");
    CreateRowIndex(tableName, fullTextSearchEnabled);
    InsertTableMetadata(tableName, columnDefinitions, fullTextSearchEnabled, uniqueIdentifier);
    if (fullTextSearchEnabled) CreateSearchTriggers(tableName);
  });
}

// Expects to run inside the caller's transaction. A name that contains "_SEARCH" in any case is
// taken for a search table: it is dropped alone and the catalogue keeps its row. For another name
// the catalogue row, the search table and the table itself all go.
void TDataRepositorySQLite::DeleteTableUnlocked(const std::string& tableName) {
  std::string stem = tableName;
  if (UpperCase(tableName).find("_SEARCH") == std::string::npos) {
    DeleteTableMetadata(tableName);
    stem = DataRepositorySearchTableName(tableName);
    DropTable(stem);
  }
  DropTable(tableName);
  // SQLite drops a table's triggers along with it, but when just the search table goes, its
  // triggers remain on the row table. Left there, they would make the next insert fail for want of
  // the search table.
  DropTrigger(stem + "_after_delete_fts");
  DropTrigger(stem + "_after_insert_fts");
  DropTrigger(stem + "_after_update_fts");
}

void TDataRepositorySQLite::DeleteTable(const std::string& tableName) {
  InTransaction([&] { DeleteTableUnlocked(tableName); });
}

void TDataRepositorySQLite::EnableFullTextSearchUnlocked(const std::string& tableName) {
  CreateSearchTable(tableName);
  // Brings in the rows that exist already; the triggers made next cover later changes only.
  FillSearchTable(tableName);
  CreateSearchTriggers(tableName);
  DropIndex(tableName);
  CreateRowIndex(tableName, true);
  UpdateFullTextSearchMetadata(tableName, true);
}

void TDataRepositorySQLite::EnableFullTextSearch(const std::string& tableName) {
  InTransaction([&] { EnableFullTextSearchUnlocked(tableName); });
}

void TDataRepositorySQLite::DisableFullTextSearchUnlocked(const std::string& tableName) {
  const std::string search = DataRepositorySearchTableName(tableName);
  // The search table's name makes this drop the search table and its triggers while the rows and
  // the catalogue entry stay.
  DeleteTableUnlocked(search);
  DropIndex(search);
  CreateRowIndex(tableName, false);
  UpdateFullTextSearchMetadata(tableName, false);
}

void TDataRepositorySQLite::DisableFullTextSearch(const std::string& tableName) {
  InTransaction([&] { DisableFullTextSearchUnlocked(tableName); });
}

void TDataRepositorySQLite::PerformUpgradeChecks() {
  TDataRepositorySQLiteMetaData::PerformUpgradeChecks();
  CheckDatabase();
  // User codes are kept in their own database, so a table of that name here is removed with its
  // catalogue row.
  if (TableExists(kUserCodesTableName)) DeleteTable(kUserCodesTableName);
  TStringList names;
  RetrieveTableNames(&names);
  for (const std::string& name : names) {
    bool hasId = false;
    for (const std::string& column : RetrieveColumnNames(DataRepositorySearchTableName(name)))
      if (SameText(column, "id")) hasId = true;
    // A search table that has no id column, or does not exist, gives hasId false. It is rebuilt
    // when the catalogue says the table uses full-text search.
    if (!hasId && RetrieveFullTextSearchConfig(name)) {
      InTransaction([&] {
        // Off and on again in one transaction: the old search table is dropped, and a new one is
        // made and filled from the live rows. A failure leaves the old state in place.
        DisableFullTextSearchUnlocked(name);
        EnableFullTextSearchUnlocked(name);
      });
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteProcessor

namespace {

// The bytes the index's "simple" tokenizer keeps in a word: ASCII letters and digits and every
// byte of a multi-byte character. Everything else only separates words.
bool IsIndexWordByte(char ch) {
  return IsAsciiAlnum(ch) || static_cast<unsigned char>(ch) >= 0x80;
}

// The index's parser refuses a query of more than 4,096 strings; a search box's text is words.
constexpr std::size_t kMaxFullTextQueryStrings = 64;

// The words of `text` as one quoted phrase, each followed by its star when the text has one
// right after it. FTS3 has no escape inside a quoted string, so nothing but words, spaces and
// stars is written there. Past the bound of strings nothing more is added.
void AppendIndexPhrase(std::string& query, std::size_t& strings, std::string_view text) {
  // Strings past the 64th are left out without an error, so a very long search is matched on its
  // first 64.
  if (strings == kMaxFullTextQueryStrings) return;
  std::string phrase;
  for (std::size_t at = 0; at < text.size();) {
    if (!IsIndexWordByte(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && IsIndexWordByte(text[at])) ++at;
    if (!phrase.empty()) phrase += ' ';
    phrase.append(text.substr(start, at - start));
    // A star counts only directly after a word, where FTS3 reads it as "begins with": `x-ray*`
    // gives the phrase "x ray*", while a star standing alone is dropped like other separators.
    if (at < text.size() && text[at] == '*') phrase += '*';
  }
  // Text without a word adds nothing and does not use up the bound. An empty phrase would
  // otherwise reach the query.
  if (phrase.empty()) return;
  if (!query.empty()) query += ' ';
  query += '"' + phrase + '"';
  ++strings;
}

}  // namespace

std::string DataRepositoryFullTextQuery(const std::string& search) {
  std::string text = search;
  // With an odd number of quotes it is unclear which belong together, so they are all removed:
  // `"full blood` is searched as two separate words. Afterwards each opening quote has its
  // partner, which the search for `close` below depends on.
  if (std::count(text.begin(), text.end(), '"') % 2 == 1) std::erase(text, '"');
  const std::string_view view = text;
  std::string query;
  std::size_t strings = 0;
  for (std::size_t at = 0; at < view.size();) {
    const char ch = view[at];
    if (IsAsciiSpace(ch)) {
      ++at;
    } else if (ch == '"') {
      const std::size_t close = view.find('"', at + 1);  // the quotes are paired
      AppendIndexPhrase(query, strings, view.substr(at + 1, close - at - 1));
      at = close + 1;
    } else {
      std::size_t end = at;
      while (end < view.size() && !IsAsciiSpace(view[end]) && view[end] != '"') ++end;
      const std::string_view word = view.substr(at, end - at);
      // A hyphenated word becomes one phrase, so x-ray finds "x" directly followed by "ray" and
      // not rows that merely have both.
      if (word.find('-') != std::string_view::npos) {
        AppendIndexPhrase(query, strings, word);
      } else {
        // Each word of a bare run is looked for on its own, as the index's parser takes it.
        for (std::size_t part = 0; part < word.size();) {
          std::size_t next = part;
          while (next < word.size() && IsIndexWordByte(word[next])) ++next;
          // The star is taken into the part, so AppendIndexPhrase sees it: `a/b*` becomes "a"
          // "b*".
          if (next < word.size() && word[next] == '*') ++next;
          if (next == part) {
            // A byte that belongs to no word is stepped over; without this the loop would stand
            // still.
            ++part;
            continue;
          }
          AppendIndexPhrase(query, strings, word.substr(part, next - part));
          part = next;
        }
      }
      at = end;
    }
  }
  // The strings are separated by spaces, which FTS3 reads as "all of these must match". The result
  // is empty when the text has no words.
  return query;
}

std::int32_t TDataRepositorySQLiteProcessor::Search(const std::string& tableName,
                                                    const std::string& searchString,
                                                    THL7MsgTranslator& translator) {
  const std::string table = QuoteSQLIdentifier(tableName);
  std::string sql;
  std::string pattern = searchString;
  // The catalogue's flag picks the way: the full-text index with words, or a scan of the row texts
  // for the search string as it was typed.
  if (RetrieveFullTextSearchConfig(tableName)) {
    pattern = DataRepositoryFullTextQuery(searchString);
    // Text made of separators alone finds nothing, and the translator is left untouched.
    if (pattern.empty()) return 0;
    const std::string search = QuoteSQLIdentifier(DataRepositorySearchTableName(tableName));
    sql = "SELECT " + table + ".ID, " + table + ".DATA_KEY, " + table + ".SEGMENT_STRING, " +
          table + ".DELETE_DATE \r\nFROM " + table + ", " + search + "\r\nWHERE " + search +
          ".ID = " + table + ".ID\r\nAND CONTENT MATCH ?\r\nAND DELETE_DATE IS NULL";
  } else {
    sql = "SELECT DISTINCT ID, DATA_KEY, SEGMENT_STRING, DELETE_DATE\r\nFROM " + table +
          "\r\nWHERE segment_string LIKE ?\r\nAND DELETE_DATE IS NULL";
    pattern = "%" + searchString + "%";
  }
  TSQLiteStatement& query = Statement(sql);
  TSQLiteResetGuard reset(query);
  query.BindText(1, pattern);
  // Made before the first row is read, so the translator has its message ready even when nothing
  // matches.
  TRDTAppender rows(translator);
  std::int32_t count = 0;
  while (query.Step()) {
    // Column 2 is the row text in both queries; they must keep the same column order.
    rows.Append(TrimmedColumn(query, 2));
    ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteMetaDataSync

bool TDataRepositorySQLiteMetaDataSync::IsTableUpdateRequired(
    const TRef<IDataRepositoryTableMetaDataItem>& item) {
  // More than a question: on the way it may delete rows for a rebuild and switch the local
  // full-text search on or off.
  CheckDatabase();
  const std::string name = item->TableName();
  // A table unknown here has to be fetched, and there is nothing local to compare it with.
  if (!TableExists(name)) return true;
  bool result = false;
  const std::string upstreamGuid = item->UniqueIdentifier();
  // Another identifier means another table upstream under the same name, so the local pointer says
  // nothing about it. An upstream that sends no identifier is compared by pointer alone.
  if (!upstreamGuid.empty() && !SameText(upstreamGuid, RetrieveTableUniqueIdentifier(name))) {
    RebuildTableFromUpstream(name, item);
    result = true;
  } else {
    std::int64_t upstream = 0;
    std::int64_t local = 0;
    // Compared as numbers, because as text "99" would come after "310". With 250 stored here and
    // 310 upstream an update is due. A pointer that is no whole number gives false.
    result = IsWholeNumber(item->UpstreamContinuationPointer(), upstream) &&
             IsWholeNumber(RetrieveContinuationPointerMetaData(name), local) && local < upstream;
  }
  if (item->FullTextSearch() != RetrieveFullTextSearchConfig(name)) {
    if (item->FullTextSearch())
      EnableFullTextSearch(name);
    else
      DisableFullTextSearch(name);
  }
  return result;
}

void TDataRepositorySQLiteMetaDataSync::RebuildTableFromUpstream(
    const std::string& tableName, const TRef<IDataRepositoryTableMetaDataItem>& item) {
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(3, "TDataRepositorySQLiteMetaDataSync.RebuildTableFromUpstream", tableName);
  // A newly made local ID serves as the dividing line: rows with a greater key are deleted, and
  // rows with this key or a lower one stay.
  const std::int32_t localKey = NewDataRepositoryLocalID();
  InTransaction([&] {
    RunChange("DELETE FROM " + QuoteSQLIdentifier(tableName) + "\r\nWHERE data_key > :data_key",
              [&](TSQLiteStatement& statement) { statement.BindInt(1, localKey); });
    // Pointer and identifier change together with the deletion. Pointer "0" makes the next fetch
    // start from the beginning, and the stored identifier keeps the next check from rebuilding
    // again.
    UpdateContinuationPointerMetadata(tableName, "0");
    UpdateUpstreamGuidMetadata(tableName, item->UniqueIdentifier());
    UpdateFullTextSearchMetadata(tableName, item->FullTextSearch());
  });
}

// ---------------------------------------------------------------------------------------------
// TDataRepositorySQLiteTable

void TDataRepositorySQLiteTable::InsertRow(const std::string& tableName, std::int32_t key,
                                           const std::string& data) {
  // The delete date is left NULL, which makes the row live, and the id is higher than those given
  // before, so among rows of one key the highest id is the newest. It opens no transaction, as its
  // callers do.
  TSQLiteStatement& insert =
      Statement("INSERT INTO " + QuoteSQLIdentifier(tableName) +
                "(\r\ndata_key,\r\nsegment_string\r\n)\r\nVALUES (\r\n:data_key,\r\n"
                ":segment_string\r\n);");
  TSQLiteResetGuard reset(insert);
  insert.BindInt(1, key);
  insert.BindText(2, data);
  insert.Step();
}

std::int32_t TDataRepositorySQLiteTable::AddData(const std::string& tableName, std::int32_t key,
                                                 const std::string& data) {
  // Adds a row without looking for others of the same key. UpdateData is the method that replaces
  // one.
  InTransaction([&] { InsertRow(tableName, key, data); });
  return key;
}

void TDataRepositorySQLiteTable::AddData(const std::string& tableName,
                                         const TRef<IDataRepositoryDataList>& dataList) {
  // The whole list goes in or none of it, and one commit serves all its rows. A null list is taken
  // as empty.
  InTransaction([&] {
    const std::int32_t count = dataList ? dataList->Count() : 0;
    for (std::int32_t index = 0; index < count; ++index) {
      TRef<IDataRepositoryRowData> row = dataList->GetItems(index);
      InsertRow(tableName, row->Key(), row->Data());
    }
  });
}

std::vector<std::int64_t> TDataRepositorySQLiteTable::RetrieveRowIDs(const std::string& tableName,
                                                                     std::int32_t key,
                                                                     bool includeDeleted) {
  std::vector<std::int64_t> ids;
  TSQLiteStatement& query =
      Statement("SELECT id\r\nFROM " + QuoteSQLIdentifier(tableName) + "\r\nWHERE data_key = ?" +
                (includeDeleted ? "" : "\r\nAND delete_date IS NULL") + "\r\nORDER BY id ASC");
  TSQLiteResetGuard reset(query);
  // The ids are collected before the caller acts, so the caller can change the rows without a
  // query still running over them.
  query.BindInt(1, key);
  while (query.Step()) ids.push_back(query.ColumnInt64(0));
  return ids;
}

void TDataRepositorySQLiteTable::UpdateData(const std::string& tableName, std::int32_t key,
                                            const std::string& data) {
  // One transaction, so that a failure leaves neither the new version nor two live ones.
  InTransaction([&] {
    InsertRow(tableName, key, data);
    const std::vector<std::int64_t> ids = RetrieveRowIDs(tableName, key, false);
    // The list includes the row just inserted, so a single id means there was no earlier version.
    // Returning here still commits the insert.
    if (ids.size() < 2) return;
    TSQLiteStatement& remove =
        Statement("DELETE FROM " + QuoteSQLIdentifier(tableName) +
                  "\r\nWHERE data_key = :data_key\r\nAND id = :id");
    TSQLiteResetGuard reset(remove);
    remove.BindInt(1, key);
    // The last id is the new row and the one before it the version it replaces: with ids 4 and 9,
    // row 4 goes.
    remove.BindInt64(2, ids[ids.size() - 2]);
    remove.Step();
  });
}

// Rows marked as deleted count too. The first test is needed because preparing a query on a
// missing table would raise.
bool TDataRepositorySQLiteTable::Exists(const std::string& tableName, std::int32_t dataKey) {
  if (!SQLiteTableExists(tableName)) return false;
  TSQLiteStatement& query = Statement("SELECT\r\ndata_key, segment_string\r\nFROM " +
                                      QuoteSQLIdentifier(tableName) + "\r\nWHERE data_key = ?");
  TSQLiteResetGuard reset(query);
  query.BindInt(1, dataKey);
  return query.Step();
}

void TDataRepositorySQLiteTable::DeleteData(const std::string& tableName, std::int32_t dataKey) {
  if (!SQLiteTableExists(tableName)) return;
  // Taken once, so that the column and the text of every version marked here carry the same time.
  const std::string deletionTime = DataRepositoryDeletionTime();
  const std::string table = QuoteSQLIdentifier(tableName);
  // One transaction: the marks of every live version, in the column and in the row text.
  InTransaction([&] {
    const std::vector<std::int64_t> ids = RetrieveRowIDs(tableName, dataKey, false);
    for (std::int64_t id : ids) {
      {
        // The block ends the use of this statement before the next one starts. Setting the date
        // also fires the update trigger, which takes the row out of the search table.
        TSQLiteStatement& mark =
            Statement("UPDATE " + table + "\r\nSET delete_date = :delete_date\r\nWHERE id = :id");
        TSQLiteResetGuard reset(mark);
        mark.BindText(1, deletionTime);
        mark.BindInt64(2, id);
        mark.Step();
      }
      std::string segment;
      {
        TSQLiteStatement& read =
            Statement("SELECT segment_string\r\nFROM " + table + "\r\nWHERE id = ?");
        TSQLiteResetGuard reset(read);
        read.BindInt64(1, id);
        if (!read.Step()) continue;
        segment = Trim(read.ColumnText(0));
      }
      TRef<IRDT> rdt;
      // A row text that cannot be read as a segment keeps its old content; the mark in the column
      // already hides the row from the reads.
      if (!THL7ComboBase::SegmentFromString("RDT", segment, rdt)) continue;
      // Zero-based field 1 is RDT-2, the delete date of the row view.
      rdt->SetField_Value(1, deletionTime);
      TSQLiteStatement& rewrite = Statement(
          "UPDATE " + table + "\r\nSET segment_string = :segment_string\r\nWHERE id = :id");
      TSQLiteResetGuard reset(rewrite);
      rewrite.BindText(1, THL7ComboBase::SegmentString("RDT", rdt));
      rewrite.BindInt64(2, id);
      rewrite.Step();
    }
  });
}

void TDataRepositorySQLiteTable::DeleteAllData(const std::string& tableName) {
  if (!SQLiteTableExists(tableName)) return;
  const std::string deletionTime = DataRepositoryDeletionTime();
  // Marks the rows in the column alone and leaves their texts as they are, unlike DeleteData. Rows
  // that were marked before get the new time too.
  RunChange("UPDATE " + QuoteSQLIdentifier(tableName) + "\r\nset\r\ndelete_date = :delete_date",
            [&](TSQLiteStatement& statement) { statement.BindText(1, deletionTime); });
}

TRef<IDataRepositoryDataList> TDataRepositorySQLiteTable::RetrieveData(
    const std::string& tableName) {
  TRef<IDataRepositoryDataList> result = NewDataRepositoryDataList();
  // A missing table gives an empty list, not null, so callers can count it without a test.
  if (!SQLiteTableExists(tableName)) return result;
  TSQLiteStatement& query =
      Statement("SELECT\r\ndata_key, segment_string, id\r\nFROM " + QuoteSQLIdentifier(tableName) +
                "\r\nWHERE DELETE_DATE IS NULL \r\nORDER BY id ASC");
  TSQLiteResetGuard reset(query);
  while (query.Step()) result->Add(RowFromQuery(query));
  return result;
}

TRef<IDataRepositoryDataList> TDataRepositorySQLiteTable::RetrieveData(
    const std::string& tableName, std::int64_t& updateNumber) {
  TRef<IDataRepositoryDataList> result = NewDataRepositoryDataList();
  if (!SQLiteTableExists(tableName)) return result;
  TSQLiteStatement& query =
      Statement("SELECT\r\ndata_key, segment_string, id\r\nFROM " + QuoteSQLIdentifier(tableName) +
                "\r\nWHERE id > ?\r\nAND DELETE_DATE IS NULL \r\nORDER BY id ASC");
  TSQLiteResetGuard reset(query);
  query.BindInt64(1, updateNumber);
  while (query.Step()) {
    result->Add(RowFromQuery(query));
    // Moves on with each row: starting from 40 with live rows 41 and 43, the caller gets both rows
    // and 43. When there are none the number stays, so the caller can pass it again as it is.
    updateNumber = query.ColumnInt64(2);
  }
  return result;
}

std::int32_t TDataRepositorySQLiteTable::RetrieveData(const std::string& tableName,
                                                      THL7MsgTranslator& translator,
                                                      std::int64_t& updateNumber) {
  // The rows are held in a list before the first is appended, so the query has ended by then.
  // `updateNumber` is moved on by this call.
  TRef<IDataRepositoryDataList> rows = RetrieveData(tableName, updateNumber);
  const std::int32_t count = rows->Count();
  TRDTAppender appender(translator);
  for (std::int32_t index = 0; index < count; ++index)
    appender.Append(rows->GetItems(index)->Data());
  return count;
}

std::int32_t TDataRepositorySQLiteTable::RetrieveAllData(const std::string& tableName,
                                                         THL7MsgTranslator& translator) {
  if (!SQLiteTableExists(tableName)) return 0;
  TSQLiteStatement& query = Statement("SELECT\r\nsegment_string\r\nFROM " +
                                      QuoteSQLIdentifier(tableName) +
                                      "\r\nWHERE DELETE_DATE IS NULL \r\nORDER BY id ASC");
  TSQLiteResetGuard reset(query);
  // Appends while reading, without a list between, which spares a second copy of a large table.
  // The translator keeps what it held, and the rows are added to it.
  TRDTAppender rows(translator);
  std::int32_t count = 0;
  while (query.Step()) {
    rows.Append(TrimmedColumn(query, 0));
    ++count;
  }
  return count;
}

}  // namespace halyard
