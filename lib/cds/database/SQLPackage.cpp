// Data packages over SQLite files and CSV data.
#include "cds/database/SQLPackage.h"

#include <sqlite3.h>

#include <memory>

#include "cds/database/CSVSQLiteImporter.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "json/JSONValueIntf.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "store/SQLiteDB.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kCSVTableName = "csv";

// A failure of the log call stays here, so reporting a problem cannot itself stop a package from
// loading.
void SendToFrameworkLog(int level, const std::string& message, const std::string& value) {
  try {
    if (TRef<IebLog> log = Framework()->Log()) log->SendString(level, message, value);
  } catch (const Exception&) {
    // Outside the framework's life there is no log to write to.
  }
}

// Data packages never write and never reach beyond their own database.
int DataPackageAuthorizer(void*, int action, const char*, const char*, const char*,
                          const char*) {
  // SQLite asks the authorizer while it compiles a statement, so an ATTACH already fails at
  // prepare and is never run. Every other action is let through here; keeping stored queries from
  // writing is the job of the probe in AddMembers.
  return action == SQLITE_ATTACH ? SQLITE_DENY : SQLITE_OK;
}

// Must run before the connection compiles its first statement, because the authorizer is consulted
// at prepare time. Create and OpenInMemoryDatabase both call it straight after opening.
void GuardDataPackageConnection(TSQLiteDatabase& connection) {
  sqlite3* handle = connection.Handle();
  sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_enable_load_extension(handle, 0);
  sqlite3_set_authorizer(handle, &DataPackageAuthorizer, nullptr);
}

// The data lives only as long as this connection, so the caller has to pass the same connection to
// the importer and then to MakeRoot.
std::unique_ptr<TSQLiteDatabase> OpenInMemoryDatabase() {
  auto connection = std::make_unique<TSQLiteDatabase>();
  connection->Open(":memory:", true);
  GuardDataPackageConnection(*connection);
  return connection;
}

}  // namespace

// "My Labs.db3" gives "DB.MyLabs". Only the space character is dropped; other characters of the
// base name stay in the package name.
std::string TSQLPackage::PackageNameFor(const std::string& databaseName) {
  std::string base = ExtractFileNameWithoutExt(databaseName);
  std::string withoutBlanks;
  for (char c : base)
    if (c != ' ') withoutBlanks += c;
  return "DB." + withoutBlanks;
}

TSQLPackage::TSQLPackage(const std::string& databaseName)
    : TRTTIPackage(PackageNameFor(databaseName)) {
  // Cuts the three characters of "DB." that PackageNameFor put in front: "DB.MyLabs" gives
  // "MyLabs", and the root class is then named "DB.MyLabs::DBO.MyLabs". A change of the prefix
  // length must be made in both places.
  FBaseName = GetName().substr(3);
  FRootClass = MakeRef<TRTTIClass>(GetName() + "::DBO." + FBaseName,
                                   OCLRegistry().Globals()->Get_Any(), nullptr);
  FRootClass->SetClassKind(rtti_class);
  FRootClass->SetResolved(true);
}

TSQLPackage::~TSQLPackage() {
  // The sequences refer back to the database; clearing its properties breaks the cycle.
  try {
    // FRoot is null for a file type Create did not support. Nothing thrown here may leave the
    // destructor, since that would end the program.
    if (FRoot) FRoot->Clear();
  } catch (...) {
  }
  FMemberSequences.clear();
}

// The connection belongs to a local unique_ptr until MakeRoot, so an error while opening, checking
// or importing frees it on the way out. The extension is compared in lower case, so "LABS.CSV" is
// read as CSV.
TRef<TSQLPackage> TSQLPackage::Create(const std::string& databaseName,
                                      const TRef<IJSONArray>& queries) {
  TRef<TSQLPackage> package = MakeRef<TSQLPackage>(databaseName);
  std::string extension = LowerCase(ExtractFileExt(databaseName));
  if (extension == ".db3") {
    auto connection = std::make_unique<TSQLiteDatabase>();
    connection->OpenReadOnly(databaseName);
    GuardDataPackageConnection(*connection);
    // SQLite opens any file; reading the schema tells a database from something else.
    connection->Execute("select count(*) from sqlite_master");
    package->MakeRoot(std::move(connection));
  } else if (extension == ".csv") {
    std::unique_ptr<TSQLiteDatabase> connection = OpenInMemoryDatabase();
    TCSVSQLIteImporter::CreateForCSV(*connection, databaseName, ',')->Execute("", kCSVTableName);
    package->MakeRoot(std::move(connection));
  } else {
    QDLogger().SendString(kUnsupportedGelloSQLFile, databaseName);
    SendToFrameworkLog(2, kUnsupportedGelloSQLFile, databaseName);
  }
  // Without a root there is nothing to hang members on. The package is still resolved and returned
  // empty, which LoadSQLModel turns into null.
  if (package->FRoot) package->AddMembers(queries);
  package->Resolve(Supports<IRTTIScope>(OCLRegistry().Globals()));
  return package;
}

// `databaseName` only names the package here; its extension is not looked at. The null query list
// makes AddMembers take the tables.
TRef<TSQLPackage> TSQLPackage::CreateFromCSVStream(const std::string& databaseName,
                                                   TStream& stream) {
  TRef<TSQLPackage> package = MakeRef<TSQLPackage>(databaseName);
  std::unique_ptr<TSQLiteDatabase> connection = OpenInMemoryDatabase();
  TCSVSQLIteImporter::CreateForStream(*connection, stream, ',')->Execute("", kCSVTableName);
  package->MakeRoot(std::move(connection));
  package->AddMembers(nullptr);
  package->Resolve(Supports<IRTTIScope>(OCLRegistry().Globals()));
  return package;
}

TRef<IRTTIPackage> TSQLPackage::LoadSQLModel(const std::string& databaseName,
                                             const TRef<IJSONArray>& queries) {
  TRef<TSQLPackage> package = Create(databaseName, queries);
  if (!package->FRoot) return nullptr;
  return TRef<IRTTIPackage>(package.get());
}

// Has to run before AddMembers, which uses both FRoot and FConnection. The unique_ptr lets go only
// after the database object exists, so a failure to build that object still frees the connection.
// FConnection is a plain pointer and is valid only while FRoot's object lives.
void TSQLPackage::MakeRoot(std::unique_ptr<TSQLiteDatabase> connection) {
  FConnection = connection.get();
  FRoot = TRef<IOCLDatabase>(
      MakeRef<TOCLDatabase>(FRootClass, connection.get(), SQLiteQueryClass(), true).get());
  connection.release();  // the database object owns it now
}

void TSQLPackage::AddMembers(const TRef<IJSONArray>& queries) {
  if (queries && queries->GetCount() > 0) {
    // The number in the name follows the position in the array, not the count of accepted queries:
    // if the second of three statements is refused, the members are "qry1" and "qry3".
    for (int i = 0; i < queries->GetCount(); ++i) {
      std::string memberName = "qry" + std::to_string(i + 1);
      try {
        std::string sql = queries->GetElements(i)->GetasString();
        {
          // The probe only compiles the statement and asks SQLite whether it could write; it never
          // steps it. The inner block finalizes the probe before AddDataMember prepares the same
          // text again.
          TSQLiteStatement probe(*FConnection, sql);
          if (!probe.Prepared() || sqlite3_stmt_readonly(probe.Handle()) == 0)
            throw EQDException(kGelloSQLQueryNotReadOnly);
        }
        AddDataMember(memberName, MakeRef<TSQLQueryConstructor>(
                                  GetName() + "::QRY." + memberName, FRoot, sql));
      } catch (const Exception& e) {
        LogLeftOutMember(memberName, e.Message());
      }
    }
    return;
  }
  TStringList tables;
  FRoot->GetTableNames(tables);
  // Errors are caught per table, so one table whose statement cannot be prepared is logged and the
  // others still become members.
  for (int i = 0; i < tables.Count(); ++i) {
    const std::string& table = tables[i];
    try {
      // The source is quoted because it goes into SQL text, while the member keeps the plain table
      // name: a table a"b is read as "a""b" but is still the member a"b.
      AddDataMember(table, MakeRef<TSQLQueryConstructor>(GetName() + "::TBL." + table, FRoot,
                                                     SQLQuoteIdentifier(table), "", ""));
    } catch (const Exception& e) {
      LogLeftOutMember(table, e.Message());
    }
  }
}

void TSQLPackage::AddDataMember(const std::string& memberName,
                                const TRef<ISQLQueryConstructor>& constructor) {
  // Comes first because it prepares the statement and so raises its SQL errors; at that point
  // neither the root nor the package has been changed, and a refused member leaves nothing half
  // added.
  TRef<TSQLSequence> sequence = NewSQLSequence(constructor);
  TRef<IRTTIClass> sequenceClass = sequence->GetInstanceType();
  FRoot->SetPropertyByName(memberName, TRef<IRTTIClassInstance>(sequence.get()));
  FMemberSequences.push_back(TRef<IOCLAny>(sequence.get()));

  TRef<IRTTIProperty> property = MakeRef<TRTTIProperty>(memberName, sequenceClass);
  // The package member and the root's property of the same name both lead to this one sequence, so
  // they share its cached count and its open cursor.
  property->SetPropertyGetter(sequence->GetInstanceGetter());
  property->SetReadOnly(true);
  AddMember(TRef<IRTTIElement>(property.get()));
  if (!sequenceClass) return;
  AddMember(TRef<IRTTIElement>(sequenceClass.get()));
  // A single column named Self makes the elements plain values of a System class, which
  // belongs to the System package, not to this one.
  TRef<IRTTIClass> rowClass = sequenceClass->GetElementType();
  if (rowClass && rowClass->GetClassKind() == rtti_class)
    AddMember(TRef<IRTTIElement>(rowClass.get()));
}

void TSQLPackage::LogLeftOutMember(const std::string& memberName, const std::string& message) {
  std::string text = "TSQLPackage " + GetName() + ": member " + memberName + " left out";
  QDLogger().SendString(text, message);
  SendToFrameworkLog(2, text, message);
}

}  // namespace halyard
