// Settings files kept in SQLite.
#include "store/DISQLite3IniFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// The constructor hands this to TSQLiteDatabase as its error handler, so errors reported through
// it reach callers as EDISQLite3IniFileDb. It must not return: the code after a database call
// takes success for granted.
[[noreturn]] void RaiseIniFileDbError(int code, const std::string& message) {
  throw EDISQLite3IniFileDb(code, message);
}

// Run in this order on every connection when it opens; each does nothing when its object exists.
constexpr const char* kSchema[] = {
    "PRAGMA synchronous=off;",
    "PRAGMA legacy_file_format=off;",
    "CREATE TABLE IF NOT EXISTS Sections(SectionID INTEGER PRIMARY KEY,SectionName TEXT UNIQUE "
    "COLLATE NoCase);",
    "CREATE TABLE IF NOT EXISTS Keys(KeyID INTEGER PRIMARY KEY,SectionID INTEGER,KeyName TEXT "
    "COLLATE NoCase,KeyValue TEXT,UNIQUE(SectionID,KeyName));",
    "CREATE INDEX IF NOT EXISTS iKeySectionID ON Keys (SectionID);",
    "CREATE TRIGGER IF NOT EXISTS sd AFTER DELETE ON Sections BEGIN DELETE FROM Keys WHERE "
    "SectionID=old.SectionID;END;",
    "CREATE TRIGGER IF NOT EXISTS su AFTER UPDATE ON Sections BEGIN UPDATE Keys SET "
    "SectionID=new.SectionID WHERE SectionID=old.SectionID;END;",
    "CREATE TRIGGER IF NOT EXISTS k AFTER DELETE ON Keys WHEN NOT EXISTS (SELECT 0 FROM Keys "
    "WHERE SectionID=old.SectionID)BEGIN DELETE FROM Sections WHERE SectionID = "
    "OLD.SectionID;END;",
};

// For an unknown section the subquery gives NULL, and a comparison with NULL matches no row, so
// nothing is deleted and no error arises. When the last key of a section goes, trigger k deletes
// the section's row.
constexpr const char* kSqlDeleteKey =
    "DELETE FROM Keys WHERE SectionID=(SELECT SectionID FROM Sections WHERE SectionName=?)AND "
    "KeyName =?";
// Only the section's row is named here; trigger sd deletes its keys. Without that trigger they
// would stay behind in Keys under a SectionID that no section has.
constexpr const char* kSqlEraseSection = "DELETE FROM Sections WHERE SectionName=?;";
// UNIQUE(SectionID,KeyName) makes this fail for a key already present, in whatever ASCII case, so
// WriteValue looks the key up first.
constexpr const char* kSqlInsertKey = "INSERT INTO Keys(SectionID,KeyName,KeyValue)VALUES(?,?,?);";
// SectionID is left out because an INTEGER PRIMARY KEY is the row id, which SQLite assigns. That
// is why InsertSection can return the last inserted row id as the section's ID.
constexpr const char* kSqlInsertSection = "INSERT INTO Sections(SectionName)VALUES(?);";
// NATURAL JOIN pairs the tables on every column name they share, which is SectionID alone. A new
// column with the same name in both tables would silently change the result of each query that
// joins this way.
constexpr const char* kSqlReadSection =
    "SELECT KeyName FROM Keys NATURAL JOIN Sections WHERE SectionName=?;";
constexpr const char* kSqlReadSections = "SELECT SectionName FROM Sections;";
constexpr const char* kSqlReadSectionValues =
    "SELECT KeyName, KeyValue FROM Keys NATURAL JOIN Sections WHERE SectionName=?;";
constexpr const char* kSqlSelectKeyID = "SELECT KeyID FROM Keys WHERE SectionID=? AND KeyName=?;";
constexpr const char* kSqlSelectValue =
    "SELECT KeyValue FROM Keys NATURAL JOIN Sections WHERE SectionName=? AND KeyName=?;";
constexpr const char* kSqlSelectSectionID = "SELECT SectionID FROM Sections WHERE SectionName=?;";
// Only the value changes, so a key keeps the spelling of its first write even when a later write
// uses another case.
constexpr const char* kSqlUpdateKey = "UPDATE Keys SET KeyValue=? WHERE KeyID=?;";

// SQLite reads "BEGIN TRANSACTION IMMEDIATE" as a deferred transaction named IMMEDIATE; the
// keyword must come before TRANSACTION for the write lock to be taken when the update begins.
constexpr const char* kSqlBegin = "BEGIN IMMEDIATE TRANSACTION;";
constexpr const char* kSqlCommit = "COMMIT TRANSACTION;";

// Ends a list update also when an error leaves the scope.
class TListUpdate {
 public:
  explicit TListUpdate(TStringList& list) : FList(list) { FList.BeginUpdate(); }
  ~TListUpdate() { FList.EndUpdate(); }
  // A copy would call EndUpdate a second time for a single BeginUpdate.
  TListUpdate(const TListUpdate&) = delete;
  TListUpdate& operator=(const TListUpdate&) = delete;

 private:
  TStringList& FList;
};

}  // namespace

namespace {

// The schema text SQLite keeps of one of the statements above ("IF NOT EXISTS" and the closing
// semicolon left out), blanks folded and letters in one case, with the object's name.
struct TSchemaObject {
  // In lower case, because it is cut from the folded statement: "Sections" is kept as "sections".
  // Names read from a database must be folded before they are compared with it.
  std::string Name;
  std::string Sql;
};

// Each run of blanks becomes one space, leading blanks vanish, and blanks and semicolons at the
// end are dropped. Only A to Z are lowered, whatever the locale. For example, " CREATE  TABLE
// T(A); " becomes "create table t(a)".
std::string FoldedSql(std::string_view sql) {
  std::string folded;
  for (const char c : sql) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!folded.empty() && folded.back() != ' ') folded += ' ';
    } else {
      folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  while (!folded.empty() && (folded.back() == ' ' || folded.back() == ';')) folded.pop_back();
  return folded;
}

// Derives the expected objects from kSchema itself, so a changed CREATE statement changes the
// check in DamagedSettingsFile along with it. A file made with the earlier text would then be
// reported, since IF NOT EXISTS leaves its old objects as they are.
std::vector<TSchemaObject> ExpectedSchema() {
  std::vector<TSchemaObject> objects;
  for (const char* statement : kSchema) {
    std::string sql = statement;
    if (sql.rfind("CREATE ", 0) != 0) continue;
    const std::size_t clause = sql.find("IF NOT EXISTS ");
    // 14 is the length of "IF NOT EXISTS " with its closing space, so exactly one space is left
    // before the name.
    if (clause != std::string::npos) sql.erase(clause, 14);
    std::string folded = FoldedSql(sql);
    // "create table name(...", "create index name on ...", "create trigger name after ..."
    const std::size_t nameStart = folded.find(' ', 7) + 1;
    // The search from 7 starts just after "create ". In "create table sections(sectionid ..." it
    // finds the space at 12, so the name starts at 13 and ends before the parenthesis at 21,
    // giving "sections".
    const std::size_t nameEnd = folded.find_first_of(" (", nameStart);
    // The members of a braced list are evaluated from left to right, so the name is copied out
    // before the text is moved away. Swapping the two would cut the name from a moved-from string.
    objects.push_back({folded.substr(nameStart, nameEnd - nameStart), std::move(folded)});
  }
  return objects;
}

// Busy, locked and I/O results are left out on purpose: they may pass, while these three speak of
// the file's content. The comparison is with primary result codes, which SQLite returns unless
// extended codes are turned on.
bool Damaged(int code) {
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT;
}

// The first row's first column of `sql`, or the error: false when it could not be had.
bool FirstText(sqlite3* db, const char* sql, std::string& text, int& code) {
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      // Copied at once, since SQLite's pointer is valid only until the statement is stepped, reset
      // or finalized. A NULL column reads as empty text.
      text = value ? value : "";
      code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
      // A statement that gives no row counts as success with empty text; the caller tells that
      // apart from an answer.
      text.clear();
      code = SQLITE_OK;
    }
  }
  // Also reached when the prepare failed: the statement is then null, and finalizing null does
  // nothing.
  sqlite3_finalize(statement);
  return code == SQLITE_OK;
}

}  // namespace

namespace {

// What the file's header says against SQLite's file format: the fields that, damaged, leave a
// file SQLite opens but will not write (a write version past 2) or not read (a read version past
// 2, a schema format past 4); empty when they are sound or the header is not there to read.
std::string DamagedSettingsHeader(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  unsigned char header[100] = {};
  // The SQLite header is 100 bytes long, so a shorter file ends here without a verdict and is left
  // to SQLite's open.
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return {};
  // The length of 16 is given explicitly because the signature ends with a zero byte, which a view
  // made from a plain C string would leave out.
  if (std::string_view(reinterpret_cast<const char*>(header), 16) !=
      std::string_view("SQLite format 3\0", 16))
    return {};  // SQLite's own open says what it is
  if (header[18] < 1 || header[18] > 2) return "the file's write version is damaged";
  if (header[19] < 1 || header[19] > 2) return "the file's read version is damaged";
  // The field is stored with its highest byte first, so it is put together by hand, independent of
  // the machine's byte order. Bytes 0, 0, 0, 4 give 4, which passes; 1, 0, 0, 4 give 16777220,
  // which does not. Zero passes too.
  const std::uint32_t schemaFormat = (std::uint32_t{header[44]} << 24) |
                                     (std::uint32_t{header[45]} << 16) |
                                     (std::uint32_t{header[46]} << 8) | header[47];
  if (schemaFormat > 4) return "the file's schema format is damaged";
  return {};
}

}  // namespace

// Checks from the cheapest to the dearest and stops at the first problem: the header bytes, the
// open, SQLite's integrity check, then the stored schema texts. Failures that are not damage leave
// the result empty, so an empty answer does not prove that every check could run.
std::string DamagedSettingsFile(const std::string& fileName) {
  std::error_code error;
  // The error_code overloads keep a file system failure from throwing. An empty file is no damage:
  // SQLite takes it for a database without any tables.
  if (!std::filesystem::is_regular_file(fileName, error) ||
      std::filesystem::file_size(fileName, error) == 0)
    return {};
  if (std::string header = DamagedSettingsHeader(fileName); !header.empty()) return header;
  sqlite3* db = nullptr;
  std::string problem;
  // Opened read-only, so the check neither creates the file nor changes its schema, as the store's
  // own constructor would.
  int code =
      sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    // A failed open normally still yields a handle that holds the message and must be closed. It
    // is null only when SQLite could not allocate one, and the general text for the code is used
    // then.
    if (Damaged(code)) problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close_v2(db);
    return problem;
  }
  // Lets the check wait up to 5000 ms for another connection's lock before it gives up with a busy
  // result.
  sqlite3_busy_timeout(db, kSettingsBusyTimeoutMs);
  // The whole check: the quick one leaves out whether the indexes hold what their tables do,
  // and a damaged index loses keys as surely as a damaged table.
  std::string answer;
  if (!FirstText(db, "PRAGMA integrity_check(1);", answer, code)) {
    // Another failure, such as busy, leaves the problem empty, and the schema comparison below is
    // still tried.
    if (Damaged(code)) problem = sqlite3_errmsg(db);
  } else if (answer != "ok" && answer.find("error code=") == std::string::npos) {
    // (A page the check could not read is an I/O failure of the moment, not damage.)
    problem = answer.empty() ? "the check failed" : answer;
  }
  // The schema as the store made it: a damaged schema text checks as sound but changes what the
  // store reads (a key that is no longer the row's number, a column or collation it no longer
  // names, a table under another name), so each of the store's objects must be as it made it.
  if (problem.empty()) {
    // The comparison runs over the objects the file holds. An expected object with no row is not
    // reported here; the store's constructor creates it on the next open.
    const std::vector<TSchemaObject> expected = ExpectedSchema();
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master;", -1, &statement, nullptr);
    while (code == SQLITE_OK && problem.empty()) {
      const int step = sqlite3_step(statement);
      if (step != SQLITE_ROW) {
        if (step != SQLITE_DONE && Damaged(step)) problem = sqlite3_errmsg(db);
        break;
      }
      // Both pointers belong to the current row and die with the next step, so the name is copied
      // and the text is used within this pass.
      const auto* nameText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      const auto* sqlText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      const std::string name = nameText ? nameText : "";
      // SQLite makes these indexes itself for the UNIQUE constraints of Sections and Keys and
      // stores no SQL text for them, so there is nothing to compare.
      if (name.rfind("sqlite_autoindex_", 0) == 0 && !sqlText) continue;
      const std::string folded = FoldedSql(sqlText ? sqlText : "");
      const std::string lower = FoldedSql(name);
      const auto own =
          std::find_if(expected.begin(), expected.end(),
                       [&](const TSchemaObject& object) { return object.Name == lower; });
      // Another program's objects beside the store's are its own affair; one of the store's under
      // another name (its name or its text damaged) is not.
      const bool renamed =
          std::any_of(expected.begin(), expected.end(), [&](const TSchemaObject& o) {
            if (o.Sql == folded) return true;
            // The other case is a text that carries the wrong name itself. For a row "kexs" with
            // the text "create table kexs(...", putting "keys" in place of the first "kexs" gives
            // the store's own text for Keys, so the object counts as renamed.
            const std::size_t at = folded.find(lower);
            return at != std::string::npos &&
                   folded.substr(0, at) + o.Name + folded.substr(at + lower.size()) == o.Sql;
          });
      // Two cases are reported: an object under one of the store's names with a different text,
      // and an object under a foreign name whose text is the store's.
      if ((own != expected.end() && own->Sql != folded) || (own == expected.end() && renamed))
        problem = "the schema holds \"" + name + "\" as the store does not make it";
    }
    // The code can differ from SQLITE_OK here only when the prepare failed, because the results of
    // the steps are judged inside the loop.
    if (code != SQLITE_OK && Damaged(code)) problem = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
  }
  // The message has been copied into the result by now; SQLite's own buffer goes with the
  // connection.
  sqlite3_close_v2(db);
  return problem;
}

EDISQLite3IniFileDb::EDISQLite3IniFileDb(int errorCode, const std::string& sqliteMessage)
    : Exception(Format("DISQLite3IniFileDb Error %d: %s", {errorCode, sqliteMessage})),
      FErrorCode(errorCode) {}

// Copies the object as its own type, so an exception held through a base pointer keeps its error
// code.
std::unique_ptr<Exception> EDISQLite3IniFileDb::Clone() const {
  return std::make_unique<EDISQLite3IniFileDb>(*this);
}

// A throw expression uses the static type, so each exception class needs its own override; thrown
// from the base class, the object would be cut down to Exception.
void EDISQLite3IniFileDb::Raise() const {
  throw *this;
}

// ---------------------------------------------------------------------------------------------

TDISQLite3IniFileDb::TDISQLite3IniFileDb(const std::string& fileName) : FDb(&RaiseIniFileDbError) {
  FDb.Open(fileName);
  // Set before the schema runs, because creating objects takes the write lock and another
  // connection may be holding it.
  FDb.SetBusyTimeout(kSettingsBusyTimeoutMs);
  // The tables must come before the index and the triggers, which name them. The synchronous
  // setting belongs to the connection and is not kept in the file, so it has to be set on each
  // open.
  for (const char* statement : kSchema) FDb.Execute(statement);
  FDb.SetBusyTimeout(kSettingsBusyTimeoutMs);
}

// The statements are finalized (members after FDb go first), then the connection closes; SQLite
// rolls back a transaction left open.
TDISQLite3IniFileDb::~TDISQLite3IniFileDb() = default;

// Prepares the statement on first use and hands back the kept one afterwards. The SQL text is
// ignored from the second call on, so a statement member must always be paired with the same
// constant.
TSQLiteStatement& TDISQLite3IniFileDb::Prepared(TSQLiteStatement& statement, const char* sql) {
  if (!statement.Prepared()) statement = FDb.Prepare(sql);
  return statement;
}

void TDISQLite3IniFileDb::BeginUpdate() {
  // The count rises only after BEGIN has succeeded, so a failure to get the write lock leaves the
  // nesting at 0.
  if (FUpdateCount == 0) Execute(kSqlBegin);
  ++FUpdateCount;
}

// Begin, Begin, End, End takes the count through 1, 2, 1, 0 and commits at the last call only. A
// call without an open update does nothing, which lets outer levels finish quietly after a
// Rollback.
void TDISQLite3IniFileDb::EndUpdate() {
  if (FUpdateCount == 0) return;
  // The count is already 0 when COMMIT runs. If that fails, the transaction may still be open, and
  // the caller ends it with Rollback, as ImportFrom does.
  if (--FUpdateCount == 0) Execute(kSqlCommit);
}

// Ends all nesting levels at once, so the writes of outer updates are undone as well.
void TDISQLite3IniFileDb::Rollback() {
  FUpdateCount = 0;
  FDb.Rollback();
}

void TDISQLite3IniFileDb::Execute(const std::string& sql) {
  FDb.Execute(sql);
}

// Trigger sd removes the keys along with their sections; the second statement takes keys whose
// section has no row. Outside BeginUpdate each of the two commits by itself.
void TDISQLite3IniFileDb::Clear() {
  Execute("DELETE FROM Sections;");
  Execute("DELETE FROM Keys;");
}

// Gives -1 when there is no such section. SQLite numbers the rows from 1, so SectionExists can
// test for a positive ID.
std::int64_t TDISQLite3IniFileDb::SelectSectionID(const std::string& section) {
  TSQLiteStatement& statement = Prepared(FStmtSelectSectionID, kSqlSelectSectionID);
  // The statement is kept for later calls, and SQLite refuses new bindings on one that is still in
  // the middle of its rows. The reset is therefore tied to the scope and also happens when a step
  // throws.
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  return statement.Step() ? statement.ColumnInt64(0) : -1;
}

// A section ID of -1 matches no key, so KeyExists can pass on the result for an unknown section
// without a test of its own.
std::int64_t TDISQLite3IniFileDb::SelectKeyID(std::int64_t sectionID, const std::string& key) {
  TSQLiteStatement& statement = Prepared(FStmtSelectKeyID, kSqlSelectKeyID);
  TSQLiteResetGuard reset(statement);
  statement.BindInt64(1, sectionID);
  statement.BindText(2, key);
  return statement.Step() ? statement.ColumnInt64(0) : -1;
}

// The section must not exist yet, or the UNIQUE constraint on its name makes the insert fail.
std::int64_t TDISQLite3IniFileDb::InsertSection(const std::string& section) {
  TSQLiteStatement& statement = Prepared(FStmtInsertSection, kSqlInsertSection);
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  statement.Step();
  // This value belongs to the connection, not to the statement, so it must be read before anything
  // else is inserted.
  return FDb.LastInsertRowId();
}

bool TDISQLite3IniFileDb::SectionExists(const std::string& section) {
  return SelectSectionID(section) > 0;
}

bool TDISQLite3IniFileDb::KeyExists(const std::string& section, const std::string& key) {
  return SelectKeyID(SelectSectionID(section), key) > 0;
}

// The default stands for an absent key only; a value stored as empty text comes back empty.
std::string TDISQLite3IniFileDb::ReadString(const std::string& section, const std::string& key,
                                            const std::string& defaultValue) {
  TSQLiteStatement& statement = Prepared(FStmtSelectValue, kSqlSelectValue);
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  statement.BindText(2, key);
  return statement.Step() ? statement.ColumnText(0) : defaultValue;
}

int TDISQLite3IniFileDb::ReadInteger(const std::string& section, const std::string& key,
                                     int defaultValue) {
  // The same kept statement serves ReadString. The two differ only in how the column is read, so a
  // change to this query affects both.
  TSQLiteStatement& statement = Prepared(FStmtSelectValue, kSqlSelectValue);
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  statement.BindText(2, key);
  return statement.Step() ? statement.ColumnInt(0) : defaultValue;
}

// Looks up the section and then the key, and inserts whichever is missing. The value's parameter
// is the third in the INSERT but the first in the UPDATE, so the callback is told its slot.
// Outside BeginUpdate each statement commits by itself, so many writes belong inside one update.
void TDISQLite3IniFileDb::WriteValue(
    const std::string& section, const std::string& key,
    const std::function<void(TSQLiteStatement&, int slot)>& bindValue) {
  std::int64_t sectionID = SelectSectionID(section);
  if (sectionID < 0) sectionID = InsertSection(section);
  if (sectionID < 0) return;
  // For a section just inserted this finds nothing, and the key is inserted below.
  std::int64_t keyID = SelectKeyID(sectionID, key);
  if (keyID < 0) {
    TSQLiteStatement& statement = Prepared(FStmtInsertKey, kSqlInsertKey);
    TSQLiteResetGuard reset(statement);
    statement.BindInt64(1, sectionID);
    statement.BindText(2, key);
    bindValue(statement, 3);
    statement.Step();
  } else {
    TSQLiteStatement& statement = Prepared(FStmtUpdateKey, kSqlUpdateKey);
    TSQLiteResetGuard reset(statement);
    bindValue(statement, 1);
    statement.BindInt64(2, keyID);
    statement.Step();
  }
}

void TDISQLite3IniFileDb::WriteString(const std::string& section, const std::string& key,
                                      const std::string& value) {
  // Capturing by reference works because WriteValue calls the function before it returns and does
  // not keep it.
  WriteValue(section, key,
             [&value](TSQLiteStatement& statement, int slot) { statement.BindText(slot, value); });
}

void TDISQLite3IniFileDb::WriteInteger(const std::string& section, const std::string& key,
                                       int value) {
  // The column has TEXT affinity, so SQLite stores the number as text: 42 is kept as "42", and
  // ReadString returns it that way.
  WriteValue(section, key,
             [value](TSQLiteStatement& statement, int slot) { statement.BindInt(slot, value); });
}

// An absent section or key is no error. Deleting the last key also ends the section, through
// trigger k.
void TDISQLite3IniFileDb::DeleteKey(const std::string& section, const std::string& key) {
  TSQLiteStatement& statement = Prepared(FStmtDeleteKey, kSqlDeleteKey);
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  statement.BindText(2, key);
  statement.Step();
}

void TDISQLite3IniFileDb::EraseSection(const std::string& section) {
  TSQLiteStatement& statement = Prepared(FStmtEraseSection, kSqlEraseSection);
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  statement.Step();
}

void TDISQLite3IniFileDb::ReadSection(const std::string& section, TStringList& strings) {
  // Declared first and so destroyed last: the statement is reset before the list is told that its
  // update is over.
  TListUpdate update(strings);
  TSQLiteStatement& statement = Prepared(FStmtReadSection, kSqlReadSection);
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  while (statement.Step()) strings.Add(statement.ColumnText(0));
}

void TDISQLite3IniFileDb::ReadSections(TStringList& strings) {
  TListUpdate update(strings);
  TSQLiteStatement& statement = Prepared(FStmtReadSections, kSqlReadSections);
  TSQLiteResetGuard reset(statement);
  while (statement.Step()) strings.Add(statement.ColumnText(0));
}

// Adds one "name=value" line per key, such as "Width=80". An unknown section adds nothing.
void TDISQLite3IniFileDb::ReadSectionValues(const std::string& section, TStringList& strings) {
  TListUpdate update(strings);
  TSQLiteStatement& statement = Prepared(FStmtReadSectionValues, kSqlReadSectionValues);
  TSQLiteResetGuard reset(statement);
  statement.BindText(1, section);
  while (statement.Step()) strings.Add(statement.ColumnText(0) + "=" + statement.ColumnText(1));
}

// With a stored count of 2 and the item name "File", the keys read are FileCount, File0 and File1.
// A missing item adds an empty string, so positions keep matching the numbers in the key names. A
// missing count reads as 0.
int TDISQLite3IniFileDb::ReadStringList(const std::string& section, TStringList& list,
                                        bool clearFirst, const std::string& itemName) {
  TListUpdate update(list);
  if (clearFirst) list.Clear();
  int count = ReadInteger(section, itemName + "Count", 0);
  for (int index = 0; index < count; ++index)
    list.Add(ReadString(section, itemName + IntToStr(index), ""));
  // This is the stored count, not the length of the list, which may have held entries before when
  // clearFirst is false.
  return count;
}

void TDISQLite3IniFileDb::WriteStringList(const std::string& section, const TStringList& list,
                                          const std::string& itemName) {
  // Read before the new count overwrites it, since it is the only record of how many old items
  // there are.
  int oldCount = ReadInteger(section, itemName + "Count", 0);
  WriteInteger(section, itemName + "Count", list.Count());
  for (int index = 0; index < list.Count(); ++index)
    WriteString(section, itemName + IntToStr(index), list[index]);
  // Going from 5 items to 3 writes items 0 to 2 and deletes 3 and 4. An empty list deletes all the
  // old items but leaves a count of 0, so the section goes on existing.
  for (int index = list.Count(); index < oldCount; ++index)
    DeleteKey(section, itemName + IntToStr(index));
}

// Merges into what is there: keys of the same name are overwritten, and keys the source lacks
// stay. Inside an outer BeginUpdate the copy joins that transaction, and a failure then undoes the
// outer writes too.
void TDISQLite3IniFileDb::ImportFrom(TCustomIniFile& source) {
  // Stands outside the try block, so a BEGIN that fails raises without a rollback of something
  // that never started.
  BeginUpdate();
  try {
    TStringList sections;
    source.ReadSections(sections);
    TStringList keys;
    for (const std::string& section : sections) {
      // The list is used again for each section; without this, keys of earlier sections could be
      // written into later ones.
      keys.Clear();
      source.ReadSection(section, keys);
      for (const std::string& key : keys)
        WriteString(section, key, source.ReadString(section, key, ""));
    }
    // Inside the try block, so that a failed commit is rolled back as well.
    EndUpdate();
  } catch (...) {
    Rollback();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------

TDISQLite3IniFile::TDISQLite3IniFile(const std::string& fileName)
    : TCustomIniFile(fileName), FDb(std::make_unique<TDISQLite3IniFileDb>(fileName)) {}

TDISQLite3IniFile::~TDISQLite3IniFile() = default;

bool TDISQLite3IniFile::SectionExists(const std::string& section) {
  return FDb->SectionExists(section);
}

std::string TDISQLite3IniFile::ReadString(const std::string& section, const std::string& ident,
                                          const std::string& defaultValue) {
  return FDb->ReadString(section, ident, defaultValue);
}

void TDISQLite3IniFile::WriteString(const std::string& section, const std::string& ident,
                                    const std::string& value) {
  FDb->WriteString(section, ident, value);
}

int TDISQLite3IniFile::ReadInteger(const std::string& section, const std::string& ident,
                                   int defaultValue) {
  return FDb->ReadInteger(section, ident, defaultValue);
}

void TDISQLite3IniFile::WriteInteger(const std::string& section, const std::string& ident,
                                     int value) {
  FDb->WriteInteger(section, ident, value);
}

void TDISQLite3IniFile::ReadSection(const std::string& section, TStringList& strings) {
  FDb->ReadSection(section, strings);
}

void TDISQLite3IniFile::ReadSections(TStringList& strings) {
  FDb->ReadSections(strings);
}

void TDISQLite3IniFile::ReadSectionValues(const std::string& section, TStringList& strings) {
  FDb->ReadSectionValues(section, strings);
}

void TDISQLite3IniFile::EraseSection(const std::string& section) {
  FDb->EraseSection(section);
}

void TDISQLite3IniFile::DeleteKey(const std::string& section, const std::string& ident) {
  FDb->DeleteKey(section, ident);
}

bool TDISQLite3IniFile::ValueExists(const std::string& section, const std::string& ident) {
  return FDb->KeyExists(section, ident);
}

void TDISQLite3IniFile::Clear() {
  FDb->Clear();
}

void TDISQLite3IniFile::Import(TCustomIniFile& source) {
  FDb->ImportFrom(source);
}

// ---------------------------------------------------------------------------------------------

TDISQLite3MemIniFile::TDISQLite3MemIniFile(const std::string& fileName)
    : TCustomIniFile(std::string()), FFilename(fileName) {
  // Checked before the database is opened, because SQLite takes an empty name for a temporary
  // database that vanishes when it is closed.
  HALYARD_ASSERT(!fileName.empty(), "No filename for sqlite ini store");
  FDb = std::make_unique<TDISQLite3IniFileDb>(fileName);
  LoadCopy();
}

TDISQLite3MemIniFile::~TDISQLite3MemIniFile() = default;

// Fills a new copy from the database, with every value as text, and puts it in place only at the
// end. If a read fails, the former copy stays as it was.
void TDISQLite3MemIniFile::LoadCopy() {
  auto copy = std::make_unique<TMemIniFile>();
  TStringList sections;
  FDb->ReadSections(sections);
  TStringList keys;
  for (const std::string& section : sections) {
    keys.Clear();
    FDb->ReadSection(section, keys);
    for (const std::string& key : keys)
      copy->WriteString(section, key, FDb->ReadString(section, key, ""));
  }
  FMemIni = std::move(copy);
}

bool TDISQLite3MemIniFile::SectionExists(const std::string& section) {
  return FMemIni->SectionExists(section);
}

std::string TDISQLite3MemIniFile::ReadString(const std::string& section, const std::string& ident,
                                             const std::string& defaultValue) {
  return FMemIni->ReadString(section, ident, defaultValue);
}

void TDISQLite3MemIniFile::WriteString(const std::string& section, const std::string& ident,
                                       const std::string& value) {
  // If the database raises, the copy is not touched, so it never shows a value that the database
  // refused. The other changing methods keep the same order.
  FDb->WriteString(section, ident, value);
  FMemIni->WriteString(section, ident, value);
}

int TDISQLite3MemIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                      int defaultValue) {
  // The conversion from text is TMemIniFile's here, while TDISQLite3IniFile leaves it to SQLite.
  return FMemIni->ReadInteger(section, ident, defaultValue);
}

void TDISQLite3MemIniFile::WriteInteger(const std::string& section, const std::string& ident,
                                        int value) {
  FDb->WriteInteger(section, ident, value);
  FMemIni->WriteInteger(section, ident, value);
}

void TDISQLite3MemIniFile::ReadSection(const std::string& section, TStringList& strings) {
  FMemIni->ReadSection(section, strings);
}

void TDISQLite3MemIniFile::ReadSections(TStringList& strings) {
  FMemIni->ReadSections(strings);
}

void TDISQLite3MemIniFile::ReadSectionValues(const std::string& section, TStringList& strings) {
  FMemIni->ReadSectionValues(section, strings);
}

void TDISQLite3MemIniFile::EraseSection(const std::string& section) {
  FDb->EraseSection(section);
  FMemIni->EraseSection(section);
}

void TDISQLite3MemIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  // In the database trigger k drops a section that has become empty; the copy has no triggers, so
  // the step at the end does the same by hand.
  FDb->DeleteKey(section, ident);
  FMemIni->DeleteKey(section, ident);
  // A section exists only while it holds a key, as in the database.
  if (!FMemIni->SectionExists(section)) FMemIni->EraseSection(section);
}

bool TDISQLite3MemIniFile::ValueExists(const std::string& section, const std::string& ident) {
  return FMemIni->ValueExists(section, ident);
}

void TDISQLite3MemIniFile::Clear() {
  FDb->Clear();
  FMemIni->Clear();
}

void TDISQLite3MemIniFile::Import(TCustomIniFile& source) {
  try {
    FDb->ImportFrom(source);
  } catch (...) {
    // The failed import was rolled back, together with any outer update whose writes the copy
    // already held, so the copy is read anew to match the database before the error goes on.
    LoadCopy();
    throw;
  }
  // Reading everything again, instead of adding the source's keys to the copy, also brings in what
  // other connections have written since the last load.
  LoadCopy();
}

}  // namespace halyard
