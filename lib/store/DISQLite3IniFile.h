// Settings files kept in SQLite: one connection to a database of sections and keys (tables
// Sections and Keys), the ini file over such a connection, and the ini file that reads from an
// in-memory copy of the database and writes through to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Exception.h"
#include "store/IniFiles.h"
#include "store/SQLiteDB.h"

namespace halyard {

class TStringList;

// Every database error of a settings file: "DISQLite3IniFileDb Error <code>: <SQLite message>".
class EDISQLite3IniFileDb : public Exception {
 public:
  EDISQLite3IniFileDb(int errorCode, const std::string& sqliteMessage);
  int ErrorCode() const { return FErrorCode; }
  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  int FErrorCode;
};

// The busy time-out of every settings connection.
inline constexpr int kSettingsBusyTimeoutMs = 5000;

// Why the settings file `fileName` cannot be read whole: empty when it can (or is missing, empty,
// or only busy or locked by another writer), else SQLite's message, the failing check's first
// line, or the schema object that is not as the store makes it.
std::string DamagedSettingsFile(const std::string& fileName);

// One connection to a settings database. Opening creates the file and its schema when missing.
// Section and key names compare without regard to the case of ASCII letters and keep the
// spelling of their first write; a section exists exactly while it holds a key. Statements are
// prepared on first use and kept. One thread at a time uses a connection.
class TDISQLite3IniFileDb {
 public:
  explicit TDISQLite3IniFileDb(const std::string& fileName);
  ~TDISQLite3IniFileDb();
  TDISQLite3IniFileDb(const TDISQLite3IniFileDb&) = delete;
  TDISQLite3IniFileDb& operator=(const TDISQLite3IniFileDb&) = delete;

  // Only the outermost pair opens an immediate transaction (the write lock is taken at once) and
  // commits it.
  void BeginUpdate();
  void EndUpdate();
  // Rolls back the open transaction, if any, and sets the nesting back to 0; never raises.
  void Rollback();
  unsigned UpdateCount() const { return FUpdateCount; }

  void Execute(const std::string& sql);
  void Clear();

  std::int64_t SelectSectionID(const std::string& section);
  std::int64_t SelectKeyID(std::int64_t sectionID, const std::string& key);
  std::int64_t InsertSection(const std::string& section);
  bool SectionExists(const std::string& section);
  bool KeyExists(const std::string& section, const std::string& key);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue);
  // A present value is read as SQLite converts text to an integer: its leading digits, 0 when it
  // has none. The default comes only for an absent key.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue);
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

  // The list reads add to the list without clearing it, in the order SQLite returns the rows.
  void ReadSection(const std::string& section, TStringList& strings);
  void ReadSections(TStringList& strings);
  void ReadSectionValues(const std::string& section, TStringList& strings);
  // Reads "<item>Count" and the items "<item>0", "<item>1" ...; returns the count.
  int ReadStringList(const std::string& section, TStringList& list, bool clearFirst,
                     const std::string& itemName);
  // Writes the count and the items, then deletes items left over from a longer list.
  void WriteStringList(const std::string& section, const TStringList& list,
                       const std::string& itemName);

  // Copies every section and key of `source` in one transaction. A failure rolls the whole copy
  // back and raises, so an import either happens completely or not at all.
  void ImportFrom(TCustomIniFile& source);

  TSQLiteDatabase& Database() { return FDb; }

 private:
  TSQLiteStatement& Prepared(TSQLiteStatement& statement, const char* sql);
  void WriteValue(const std::string& section, const std::string& key,
                  const std::function<void(TSQLiteStatement&, int slot)>& bindValue);

  TSQLiteDatabase FDb;
  TSQLiteStatement FStmtDeleteKey;
  TSQLiteStatement FStmtEraseSection;
  TSQLiteStatement FStmtInsertKey;
  TSQLiteStatement FStmtInsertSection;
  TSQLiteStatement FStmtReadSection;
  TSQLiteStatement FStmtReadSections;
  TSQLiteStatement FStmtReadSectionValues;
  TSQLiteStatement FStmtSelectKeyID;
  TSQLiteStatement FStmtSelectValue;
  TSQLiteStatement FStmtSelectSectionID;
  TSQLiteStatement FStmtUpdateKey;
  unsigned FUpdateCount = 0;
};

// An ini file over one settings connection; every operation goes straight to the database and
// UpdateFile has nothing to do.
class TDISQLite3IniFile : public TCustomIniFile {
 public:
  explicit TDISQLite3IniFile(const std::string& fileName);
  ~TDISQLite3IniFile() override;

  bool SectionExists(const std::string& section) override;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  void ReadSection(const std::string& section, TStringList& strings) override;
  void ReadSections(TStringList& strings) override;
  void ReadSectionValues(const std::string& section, TStringList& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  bool ValueExists(const std::string& section, const std::string& ident) override;
  void UpdateFile() override {}

  void Clear();
  // Copies every section and key of `source`, all or nothing (see TDISQLite3IniFileDb).
  void Import(TCustomIniFile& source);
  TDISQLite3IniFileDb& DB() { return *FDb; }

 private:
  std::unique_ptr<TDISQLite3IniFileDb> FDb;
};

// An ini file that answers reads from an in-memory copy of the database, made when the object is
// made and after Import, and writes to the database first and then to the copy. Changes made by
// other connections are not seen until a new object is made.
class TDISQLite3MemIniFile : public TCustomIniFile {
 public:
  // An empty file name fails the assertion "No filename for sqlite ini store".
  explicit TDISQLite3MemIniFile(const std::string& fileName);
  ~TDISQLite3MemIniFile() override;

  const std::string& DatabaseFileName() const { return FFilename; }

  bool SectionExists(const std::string& section) override;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  void ReadSection(const std::string& section, TStringList& strings) override;
  void ReadSections(TStringList& strings) override;
  void ReadSectionValues(const std::string& section, TStringList& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  bool ValueExists(const std::string& section, const std::string& ident) override;
  void UpdateFile() override {}

  void Clear();
  void Import(TCustomIniFile& source);
  void CheckVacuumStatus() {}

 private:
  void LoadCopy();

  std::string FFilename;
  std::unique_ptr<TDISQLite3IniFileDb> FDb;
  std::unique_ptr<TMemIniFile> FMemIni;
};

}  // namespace halyard
