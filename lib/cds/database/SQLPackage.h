// Data packages: an SQLite file, a CSV file or a CSV stream as a GELLO package whose members are
// one lazy sequence per table (or per stored query) with a class for its rows. CSV data is first
// loaded into an in-memory SQLite database.
//
// Data packages are read, never written: files open read-only with extension loading off, an
// authorizer refuses ATTACH, and a stored query is taken only when SQLite reports it read-only.
#pragma once

#include <string>
#include <vector>

#include "cds/database/OCLDatabase.h"
#include "rtti/model/RttiPackage.h"

namespace halyard {

class IJSONArray;
class TSQLiteDatabase;
class TStream;

inline constexpr const char* kUnsupportedGelloSQLFile = "unsupported Gello SQL database file";
inline constexpr const char* kGelloSQLQueryNotReadOnly = "Gello SQL query is not read-only";

class TSQLPackage : public TRTTIPackage {
 public:
  // The package of the file `databaseName`: ".db3" an SQLite file, ".csv" a CSV file (table
  // "csv"), any other extension a package without members and without Root (logged). With
  // `queries` holding statements, the members are "qry1", "qry2" ... instead of the tables. A
  // file that cannot be opened or imported raises after the connection was freed.
  static TRef<TSQLPackage> Create(const std::string& databaseName,
                                  const TRef<IJSONArray>& queries = nullptr);
  // A CSV stream as the package named after `databaseName`, with the table member "csv".
  static TRef<TSQLPackage> CreateFromCSVStream(const std::string& databaseName, TStream& stream);
  // Create's package, or null when it has no Root; exceptions reach the caller.
  static TRef<IRTTIPackage> LoadSQLModel(const std::string& databaseName,
                                         const TRef<IJSONArray>& queries = nullptr);

  // "DB." + the file's base name without extension and without blanks.
  static std::string PackageNameFor(const std::string& databaseName);

  // Public for MakeRef; use Create or CreateFromCSVStream.
  explicit TSQLPackage(const std::string& databaseName);
  ~TSQLPackage() override;

  // The database whose properties are the members; null when the data gave none.
  const TRef<IOCLDatabase>& Root() const { return FRoot; }

 private:
  // X of the names "DB." + X and "DBO." + X.
  std::string BaseName() const { return FBaseName; }
  void MakeRoot(std::unique_ptr<TSQLiteDatabase> connection);
  void AddMembers(const TRef<IJSONArray>& queries);
  void AddDataMember(const std::string& memberName,
                     const TRef<ISQLQueryConstructor>& constructor);
  void LogLeftOutMember(const std::string& memberName, const std::string& message);

  std::string FBaseName;
  TRef<IRTTIClass> FRootClass;
  TRef<IOCLDatabase> FRoot;
  // The connection Root owns, for the read-only test of stored queries.
  TSQLiteDatabase* FConnection = nullptr;
  // The member sequences, kept while the package lives: the members' getters hand them out.
  std::vector<TRef<IOCLAny>> FMemberSequences;
};

}  // namespace halyard
