/*
 * Hands out integer ids from named counters kept as rows of one SQLite table. A request runs as a
 * single transaction that reads the counter, works out the next value and stores it before the id
 * is returned; a mutex orders the threads and the database lock orders the processes. One shared
 * generator is created on demand and passed out by counted reference, while separate ones can be
 * opened over other files.
 */
#include "hl7db/ebSQLiteGenerator.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <mutex>

#include "core/Exception.h"
#include "core/ebCommon.h"
#include "core/ebCreationLock.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "platform/Paths.h"
#include "store/SQLiteDB.h"

namespace halyard {

namespace {

constexpr int kGeneratorBusyTimeoutMs = 30000;

// First id of a counter that has no row yet; the increment plays no part in it. "UNIQUEID" with
// increment 1 yields 100000, then 100001.
std::int32_t StartValue(const std::string& name) {
  if (name == "RESERVEDID") return 99999;
  if (name == "UNIQUEID") return 100000;
  return 1;
}

class TSQLitegenerator : public TebInterfacedObject, public virtual ISQLiteGenerator {
 public:
  explicit TSQLitegenerator(const std::string& fileName) {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    // SQLite creates a missing file but not a missing folder.
    if (!folder.empty()) ForceDirectories(folder.string());
    FDb.Open(fileName);
    // Waits for other processes from the start: making the table needs the lock as well.
    FDb.SetBusyTimeout(kGeneratorBusyTimeoutMs);
    // A committed id must survive a crash or power loss, or it is handed out again.
    FDb.Execute("PRAGMA synchronous=FULL;");
    FDb.Execute("PRAGMA legacy_file_format=off;");
    FDb.Execute(
        "CREATE TABLE IF NOT EXISTS Generators(GeneratorName TEXT PRIMARY KEY,GeneratorValue "
        "INTEGER);");
  }

  std::int32_t GenerateID(const std::string& name, std::int32_t increment) override {
    // One connection and its cached statements serve all threads, so the whole call runs under
    // this lock.
    std::lock_guard<std::mutex> guard(FLock);
    // The write lock is taken before the value is read, so no other process reads it between.
    FDb.BeginTransaction(TSQLiteTransactionKind::tkImmediate);
    try {
      std::int32_t result;
      if (!FSelect.Prepared())
        FSelect = FDb.Prepare("SELECT GeneratorValue FROM Generators WHERE GeneratorName = ?;");
      std::int32_t value = -1;
      {
        // Ends the read with this block, before the row is written, and leaves the select ready
        // for the next bind.
        TSQLiteResetGuard reset(FSelect);
        FSelect.BindText(1, name);
        if (FSelect.Step()) value = FSelect.ColumnInt(0);
      }
      if (value == -1) {
        result = StartValue(name);
        TSQLiteStatement insert = FDb.Prepare(
            "INSERT INTO GENERATORS (Generatorname, GeneratorValue) VALUES(?, ?);");
        insert.BindText(1, name);
        insert.BindInt(2, result);
        insert.Step();
      } else {
        // Added in 64 bits so that overflow can be seen: 2147483647 + 1 gives 2147483648 here and
        // is refused.
        const std::int64_t next = static_cast<std::int64_t>(value) + increment;
        if (next > std::numeric_limits<std::int32_t>::max() ||
            next < std::numeric_limits<std::int32_t>::min())
          throw EQDException("Generator %s overflow", TArgs{name});
        result = static_cast<std::int32_t>(next);
        if (!FUpdate.Prepared())
          FUpdate = FDb.Prepare("UPDATE Generators SET Generatorvalue = ? WHERE Generatorname = ?;");
        TSQLiteResetGuard reset(FUpdate);
        FUpdate.BindInt(1, result);
        FUpdate.BindText(2, name);
        FUpdate.Step();
      }
      FDb.Commit();
      return result;
    } catch (...) {
      // Undoes the whole step, so a failed call leaves the counter as it was.
      FDb.Rollback();
      throw;
    }
  }

  ~TSQLitegenerator() override {
    FSelect.Finalize();
    FUpdate.Finalize();
  }

 private:
  std::mutex FLock;
  TSQLiteDatabase FDb;
  TSQLiteStatement FSelect;
  TSQLiteStatement FUpdate;
};

TebCreationLock GGeneratorCreationLock;
std::mutex GGeneratorLock;
TRef<ISQLiteGenerator> GGenerator;

TRef<ISQLiteGenerator> CurrentGenerator() {
  std::lock_guard<std::mutex> guard(GGeneratorLock);
  return GGenerator;
}

}  // namespace

TRef<ISQLiteGenerator> OpenSQLiteGenerator(const std::string& fileName) {
  return MakeRef<TSQLitegenerator>(fileName);
}

TRef<ISQLiteGenerator> GetSQLiteGenerator() {
  if (TRef<ISQLiteGenerator> generator = CurrentGenerator()) return generator;
  // Held while the file is opened, so GGeneratorLock is only taken briefly. The second check finds
  // a generator that another thread made during the wait.
  TCreationLockGuard lock(GGeneratorCreationLock);
  if (TRef<ISQLiteGenerator> generator = CurrentGenerator()) return generator;
  TRef<IFramework> framework = Framework();
  TRef<ISQLiteGenerator> generator =
      OpenSQLiteGenerator(framework->Base_Directory() + "DB/Generators.db");
  std::lock_guard<std::mutex> guard(GGeneratorLock);
  GGenerator = generator;
  return generator;
}

void ReleaseSQLiteGenerator() {
  // Declared before the guard and so destroyed after it: if this is the last reference, the
  // database closes outside the lock.
  TRef<ISQLiteGenerator> old;
  std::lock_guard<std::mutex> guard(GGeneratorLock);
  old = std::move(GGenerator);
  GGenerator = nullptr;
}

}  // namespace halyard
