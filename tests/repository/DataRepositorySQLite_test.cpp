// The repository database: files and schema upgrades, tables with their full-text index, the
// catalogue and update checks, versioned rows, and whole batches across a kill.
#include "repository/DataRepositorySQLite.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RepositoryFixture.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/ServerParameters.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RepositoryExceptions.h"
#include "store/SQLiteIoFaults.h"
#include "support/IoFaultLoop.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using DataRepositorySQLiteTest = RepositoryTest;

// Looks in SQLite's own schema table and not in the repository's catalogue, so tests can tell a
// real table, index or trigger from a catalogue row that merely names one. Names must match in
// exact case.
bool SchemaHas(TDataRepositorySQLiteBase& database, const std::string& type,
               const std::string& name) {
  // Opens the file if it is not open yet, since the statement below is prepared directly on the
  // connection.
  database.CheckDatabase();
  TSQLiteStatement query =
      database.Database().Prepare("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?");
  // SQLite numbers parameters from 1. Binding lets names with blanks or quotes pass unchanged.
  query.BindText(1, type);
  query.BindText(2, name);
  return query.Step();
}

// Key, delete date and one value, the same shape as the rows built by RowText, such as RDT|2||b.
const char* const kLabColumns = "RDF||Key^ST~DeleteDate^TS~Code^ST";

// Writes a repository file of an older layout: the catalogue without the columns named.
void MakeOldRepositoryFile(const std::string& fileName, bool withPointer, bool withGuid) {
  // The file is opened directly below, and SQLite creates a missing file but not a missing folder.
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
  TSQLiteDatabase old(fileName);
  old.Execute("CREATE TABLE database_config (local_guid TEXT NOT NULL, last_updated TEXT)");
  // The identifier is in lower case so that a test can see it read back in upper case.
  // last_updated stays NULL, and there is no subscribed_last_updated column for the upgrade to
  // find.
  old.Execute("INSERT INTO database_config(local_guid) VALUES ('abc-old')");
  std::string catalogue =
      "CREATE TABLE table_metadata (id INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT "
      "NULL, column_definitions TEXT NOT NULL, full_text_search BOOLEAN DEFAULT True NOT NULL";
  // The two flags pick the layout: without both columns the pointer upgrade and the identifier
  // upgrade are due, with the pointer column just the identifier one.
  if (withPointer) catalogue += ", continuation_pointer TEXT DEFAULT 0 NOT NULL";
  if (withGuid) catalogue += ", upstream_guid TEXT";
  old.Execute(catalogue + ")");
  // "User Codes" is among the names because the upgrade treats it differently: it gets a pointer
  // column like the others but is not subscribed.
  for (const char* name : {"Lab Codes", "User Codes", "Drugs"})
    old.Execute(std::string("INSERT INTO table_metadata(table_name, column_definitions, "
                            "full_text_search) VALUES ('") + name + "', 'RDF', 'False')");
}

// ---------------------------------------------------------------------------------------------
// Files and schema

TEST_F(DataRepositorySQLiteTest, FilesAreNamedByTheSafeUpstreamIdentifier) {
  struct Case {
    const char* identifier;
    const char* file;  // below the base directory
  };
  // Letters become upper case, while separators, blanks, quotes and wildcards are dropped, and so
  // are leading dots. In "C:\x/../y" the inner dots stay, but with the slashes gone they are just
  // part of the name CX..Y. An empty identifier means the single file directly in the base
  // directory.
  const Case cases[] = {
      {"", "data_repository.db3"},
      {"abc-1", "data_repository/ABC-1.db3"},
      {"C:\\x/../y", "data_repository/CX..Y.db3"},
      {"..hidden.id", "data_repository/HIDDEN.ID.db3"},
      {"a b\"c|d*?<>", "data_repository/ABCD.db3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(DataRepositoryFilename(c.identifier), Base() + c.file);
  }
  // The identifier is cut to 100 characters; the extension is added after that and does not count.
  EXPECT_EQ(DataRepositoryFilename(std::string(150, 'x')),
            Base() + "data_repository/" + std::string(100, 'X') + ".db3");
  EXPECT_EQ(UserCodesFilename(), Base() + "user_codes.db3");
  // Nothing is left of these names once the dropped characters are gone. They raise an error
  // instead of giving a file called ".db3", and the message quotes the identifier as it was
  // passed.
  for (const char* bad : {"...", "/", ":\\*"}) {
    SCOPED_TRACE(bad);
    ExpectRaises<EDataRepository>([&] { DataRepositoryFilename(bad); },
                                  std::string("Invalid database identifier \"") + bad + "\"");
  }
}

TEST_F(DataRepositorySQLiteTest, OpeningMakesThePrivateFileWithItsWholeSchema) {
  TDataRepositorySQLiteTable database;
  // Setting the identifier is enough to open the connection and create folder and file; no query
  // is needed first.
  database.SetUpstreamDatabaseIdentifier("srv1");
  const std::string fileName = Base() + "data_repository/SRV1.db3";
  ASSERT_TRUE(std::filesystem::exists(fileName));
  struct stat info;
  ASSERT_EQ(::stat(fileName.c_str(), &info), 0);
  // The mask keeps just the permission bits. The owner alone may read and write the file, and the
  // folder below has the execute bit as well, which is needed to enter it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((Base() + "data_repository").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(Scalar(database, "PRAGMA journal_mode"), "wal");
  // A setting of the connection and not of the file: a statement that meets a lock retries for up
  // to 5000 ms before it fails as busy.
  EXPECT_EQ(Scalar(database, "PRAGMA busy_timeout"), "5000");
  const std::string guid = database.DatabaseIdentifier();
  // 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(guid.size(), 36u);
  EXPECT_EQ(guid, Scalar(database, "SELECT local_guid FROM database_config"));
  database.DeleteDatabase();
  EXPECT_FALSE(std::filesystem::exists(fileName));
  // Asking for the identifier after the delete opens the database again, which creates a new file
  // with its own identifier.
  EXPECT_NE(database.DatabaseIdentifier(), guid) << "a new file, a new identifier";
  EXPECT_EQ(database.RetrieveColumnNames("table_metadata"),
            (std::vector<std::string>{"id", "table_name", "column_definitions",
                                      "full_text_search", "continuation_pointer",
                                      "upstream_guid"}));
}

TEST_F(DataRepositorySQLiteTest, FileThatIsNoDatabaseFailsAndIsKept) {
  const std::string fileName = Base() + "data_repository.db3";
  { std::ofstream(fileName) << "this is not a database, just some words in a file"; }
  TDataRepositorySQLiteTable database;
  // SQLite does not look at a file's contents until it first reads from it, so the error may come
  // from the first statement and not from the open itself. Either way CheckDatabase must pass it
  // on and leave the connection closed.
  ExpectRaises<ESQLite3>([&] { database.CheckDatabase(); }, "file is not a database");
  EXPECT_FALSE(database.DatabaseOpen());
  // Reads the text back to prove that the failed open neither removed nor overwrote a file it
  // could not use.
  std::ifstream kept(fileName);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "this is not a database, just some words in a file");
}

TEST_F(DataRepositorySQLiteTest, TimestampsReadTodayWhenUnsetAndResetReadsDayZero) {
  TDataRepositorySQLiteTable database;
  // The date expected is that of the test clock, not of the real day.
  EXPECT_EQ(database.SubscribedLastUpdated(), EncodeDate(2026, 6, 15)) << "NULL reads today";
  // The milliseconds are there on purpose: 7.890 seconds must be stored as 07.8900, with four
  // decimals.
  const TDateTime stamp = EncodeDateTime(2026, 3, 4, 5, 6, 7, 890);
  database.SetSubscribedLastUpdated(stamp);
  EXPECT_EQ(Scalar(database, "SELECT subscribed_last_updated FROM database_config"),
            "20260304050607.8900");
  // The tolerance is in days; 1e-8 of a day is a little under one millisecond, so the fraction of
  // a second has to survive the round trip.
  EXPECT_NEAR(database.SubscribedLastUpdated(), stamp, 1e-8);
  // Writes date zero, 30 December 1899, instead of NULL. The difference matters: NULL would read
  // as today, whereas the stored day reads as 0 and so lies before any later change.
  database.ResetLastUpdated();
  EXPECT_EQ(Scalar(database, "SELECT last_updated FROM database_config"), "18991230000000.0000");
  EXPECT_EQ(database.LastUpdated(), 0.0);
  database.Database().Execute("DELETE FROM database_config");
  EXPECT_EQ(database.LastUpdated(), 0.0) << "no row reads 0";
}

TEST_F(DataRepositorySQLiteTest, UpgradeAddsColumnsImportsPointersAndSubscribes) {
  // Oldest layout, with both catalogue columns missing, so the upgrade has to add them and then
  // fill the pointers.
  MakeOldRepositoryFile(Base() + "data_repository.db3", false, false);
  // The pointer of a table is taken over from this setting, whose name is "table_" plus the
  // table's name. It must be in place before the database is first used, because the upgrade runs
  // when the file is opened.
  FStore->Global()->Set("DATA_REPOSITORY", "table_Lab Codes", "120");
  TDataRepositorySQLiteTable database;
  EXPECT_EQ(database.RetrieveContinuationPointerMetaData("Lab Codes"), "120");
  EXPECT_EQ(database.RetrieveContinuationPointerMetaData("Drugs"), "0") << "default \"0\"";
  // The list is comma-separated with quotes around names that hold a blank. "User Codes" is in the
  // old catalogue but is left out here.
  EXPECT_EQ(FStore->Global()->ReadString("DATA_REPOSITORY", "SUBSCRIBED_TABLES", ""),
            "\"Lab Codes\",Drugs");
  EXPECT_EQ(Scalar(database, "SELECT COUNT(*) FROM table_metadata WHERE upstream_guid IS NULL"),
            "3")
      << "not a master: no identifiers";
  // SQLite appends an added column at the end of the table, so the last name is the new one.
  EXPECT_EQ(database.RetrieveColumnNames("database_config").back(), "subscribed_last_updated");
  EXPECT_EQ(database.SubscribedLastUpdated(), EncodeDate(2026, 6, 15));
  EXPECT_EQ(database.DatabaseIdentifier(), "ABC-OLD") << "upper case";
}

TEST_F(DataRepositorySQLiteTest, UpgradeOnTheMasterGivesEveryTableAnIdentifier) {
  // The pointer column is there and the identifier column is missing, so just the second part of
  // the upgrade is due.
  MakeOldRepositoryFile(Base() + "data_repository.db3", true, false);
  // Has to be set before the first call on the database, since the role is looked at during the
  // upgrade.
  FrameworkConfig()->ServerParameters()->SetMasterServer(true);
  TDataRepositorySQLiteTable database;
  const std::string guid = database.RetrieveTableUniqueIdentifier("Drugs");
  EXPECT_EQ(guid.size(), 36u);
  EXPECT_EQ(guid, UpperCase(guid));
  EXPECT_NE(guid, database.RetrieveTableUniqueIdentifier("Lab Codes"));
  // Importing pointers and subscribing belong to adding the pointer column. That column existed,
  // so the setting was never written and the default "none" comes back.
  EXPECT_EQ(FStore->Global()->ReadString("DATA_REPOSITORY", "SUBSCRIBED_TABLES", "none"), "none")
      << "the pointers were there already";
}

TEST_F(DataRepositorySQLiteTest, IdentifierInOtherCaseKeepsTheFile) {
  TDataRepositorySQLiteTable database;
  database.SetUpstreamDatabaseIdentifier("Alpha");
  database.AddTable("T", kLabColumns, false, "");
  // The same identifier apart from its case, so the connection stays open on the same file and the
  // table is still there.
  database.SetUpstreamDatabaseIdentifier("ALPHA");
  EXPECT_TRUE(database.DatabaseOpen()) << "no reconnect";
  EXPECT_TRUE(database.TableExists("T"));
  // A different identifier closes the one file and opens the other. The table still exists in
  // ALPHA.db3, just not here.
  database.SetUpstreamDatabaseIdentifier("Beta");
  EXPECT_FALSE(database.TableExists("T")) << "a fresh file";
  EXPECT_TRUE(std::filesystem::exists(Base() + "data_repository/BETA.db3"));
  // The identifier is checked before anything changes, so after the error the object still stands
  // on the earlier database, whose name reads back in upper case.
  ExpectRaises<EDataRepository>([&] { database.SetUpstreamDatabaseIdentifier("::"); },
                                "Invalid database identifier \"::\"");
  EXPECT_EQ(database.UpstreamDatabaseIdentifier(), "BETA");
}

TEST_F(DataRepositorySQLiteTest, OrphanCheckRunsAfterItsDaysAndSparesTheCurrentFile) {
  TRef<IDataRepositoryConfig> config = FrameworkConfig()->DataRepositoryConfig();
  const std::string folder = Base() + "data_repository/";
  std::filesystem::create_directories(folder);
  // Creates a file and sets its times back by the given number of days. The content is no
  // database, as the check goes by name and age.
  auto makeFile = [&](const std::string& name, int daysOld) {
    const std::string path = folder + name;
    std::ofstream(path) << "x";
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * daysOld);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // One entry for the access time and one for the modification time; both are set to the same
    // moment.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
  };
  // Clock at the real now, so file times and the check agree.
  FNow = Now();
  // The two ages lie on either side of the limit: 190 days is kept and 215 days is deleted.
  const std::string sixMonths = makeFile("SIX.db3", 190);
  const std::string sevenMonths = makeFile("SEVEN.db3", 215);
  const std::string sevenMonthsWal = makeFile("SEVEN.db3-wal", 215);
  // Far older than the limit, so nothing but its name can save it. The configuration holds
  // "current" in lower case, which must still match the upper-case file name.
  const std::string current = makeFile("CURRENT.db3", 400);
  // Just as old, but without the database extension, so the check must leave it alone.
  const std::string other = makeFile("OTHER.txt", 400);
  config->SetLastDatabaseIdentifier("current");

  config->SetLastDataRepositoryOrphanCheck(FNow - 29);
  DeleteOrphanedDataRepositories();
  EXPECT_TRUE(std::filesystem::exists(sevenMonths)) << "29 days: not yet";

  // Exactly 30 days since the last check is enough for it to run, while 29 days above was not.
  config->SetLastDataRepositoryOrphanCheck(FNow - 30);
  DeleteOrphanedDataRepositories();
  EXPECT_TRUE(std::filesystem::exists(sixMonths));
  EXPECT_FALSE(std::filesystem::exists(sevenMonths));
  EXPECT_FALSE(std::filesystem::exists(sevenMonthsWal)) << "its journal goes with it";
  EXPECT_TRUE(std::filesystem::exists(current)) << "the current file is spared";
  EXPECT_TRUE(std::filesystem::exists(other));
  // A check that ran records its time, which starts the next 30 days. The tolerance is in days and
  // amounts to about 0.09 seconds.
  EXPECT_NEAR(config->GetLastDataRepositoryOrphanCheck(), FNow, 1e-6);
}

TEST_F(DataRepositorySQLiteTest, OrphanCheckSparesAFileHeldOpen) {
  TDataRepositorySQLiteTable database;
  database.SetUpstreamDatabaseIdentifier("held");
  const std::string fileName = Base() + "data_repository/HELD.db3";
  // Moves the clock forward instead of ageing the file. The file is then well past the limit, so
  // the open connection is the one thing that can keep it.
  FNow = Now() + 400;  // every file looks a year old
  DeleteOrphanedDataRepositories();
  EXPECT_TRUE(std::filesystem::exists(fileName));
  database.DisconnectDatabase();
  // The first check recorded its time, so without this reset the second would not be due and the
  // file would stay for the wrong reason.
  FrameworkConfig()->DataRepositoryConfig()->SetLastDataRepositoryOrphanCheck(0);
  DeleteOrphanedDataRepositories();
  EXPECT_FALSE(std::filesystem::exists(fileName));
}

// ---------------------------------------------------------------------------------------------
// Tables and the full-text index

TEST_F(DataRepositorySQLiteTest, TableWithoutFullTextSearchHasOnlyItsPlainIndex) {
  TDataRepositorySQLiteTable database;
  // The identifier is passed in lower case and stored in upper case, as the direct query at the
  // end shows; it is not merely converted on reading.
  database.AddTable("Lab Tests", kLabColumns, false, "abc");
  EXPECT_TRUE(SchemaHas(database, "table", "Lab Tests"));
  // Index names have the blanks replaced by underscores, whereas table and trigger names keep
  // them. Checks on the schema have to use the right form for each.
  EXPECT_TRUE(SchemaHas(database, "index", "Lab_Tests_IDX"));
  EXPECT_FALSE(SchemaHas(database, "table", "Lab Tests_SEARCH"));
  EXPECT_EQ(Scalar(database, "SELECT full_text_search FROM table_metadata"), "False");
  EXPECT_EQ(database.RetrieveTableUniqueIdentifier("Lab Tests"), "ABC");
  EXPECT_EQ(Scalar(database, "SELECT upstream_guid FROM table_metadata"), "ABC");
}

TEST_F(DataRepositorySQLiteTest, TableWithFullTextSearchIndexesNewRows) {
  TDataRepositorySQLiteTable database;
  database.AddTable("Lab Tests", kLabColumns, true, "abc");
  EXPECT_TRUE(SchemaHas(database, "table", "Lab Tests_SEARCH"));
  EXPECT_TRUE(SchemaHas(database, "index", "Lab_Tests_SEARCH_IDX"));
  // The triggers carry inserts, updates and deletes over to the search table.
  for (const char* trigger : {"_after_insert_fts", "_after_update_fts", "_after_delete_fts"})
    EXPECT_TRUE(SchemaHas(database, "trigger", std::string("Lab Tests_SEARCH") + trigger));
  // The test adds just the data row. The match below finds it because the search table is filled
  // along with it.
  database.AddData("Lab Tests", 1, RowText(1, "glucose"));
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM \"Lab Tests_SEARCH\" WHERE Content MATCH "
                            "'glucose'"),
            1);
}

TEST_F(DataRepositorySQLiteTest, EnablingIndexesLiveRowsOnceAfterDisable) {
  TDataRepositorySQLiteTable database;
  database.AddTable("Lab Tests", kLabColumns, false, "");
  for (int key = 1; key <= 5; ++key) database.AddData("Lab Tests", key, RowText(key, "v"));
  // Deleting marks a row and does not remove it, so five rows remain in the table but just three
  // of them are live.
  database.DeleteData("Lab Tests", 2);
  database.DeleteData("Lab Tests", 4);
  database.EnableFullTextSearch("Lab Tests");
  const std::string entries = "SELECT COUNT(*) FROM \"Lab Tests_SEARCH\"";
  // Keys 1, 3 and 5. Rows marked as deleted before the index was built must not enter it.
  EXPECT_EQ(Count(database, entries), 3);
  EXPECT_TRUE(database.RetrieveFullTextSearchConfig("Lab Tests"));
  // The plain index and the search table replace each other: enabling drops the one and builds the
  // other, and disabling turns that round.
  EXPECT_FALSE(SchemaHas(database, "index", "Lab_Tests_IDX"));
  database.DisableFullTextSearch("Lab Tests");
  EXPECT_FALSE(SchemaHas(database, "table", "Lab Tests_SEARCH"));
  EXPECT_TRUE(SchemaHas(database, "index", "Lab_Tests_IDX"));
  EXPECT_FALSE(database.RetrieveFullTextSearchConfig("Lab Tests"));
  database.EnableFullTextSearch("Lab Tests");
  // The index is built from scratch, so the count is 3 again and not 6.
  EXPECT_EQ(Count(database, entries), 3);
}

TEST_F(DataRepositorySQLiteTest, DeletingNamesWithSearchDropsOnlyThatTable) {
  TDataRepositorySQLiteTable database;
  database.AddTable("Lab Tests", kLabColumns, true, "");
  // A name with the search suffix is taken as the search table of another table. It goes together
  // with its triggers, while the main table and its catalogue row stay.
  database.DeleteTable("Lab Tests_SEARCH");
  EXPECT_FALSE(SchemaHas(database, "table", "Lab Tests_SEARCH"));
  EXPECT_FALSE(SchemaHas(database, "trigger", "Lab Tests_SEARCH_after_insert_fts"));
  EXPECT_TRUE(SchemaHas(database, "table", "Lab Tests"));
  EXPECT_TRUE(database.TableExists("Lab Tests"));

  database.AddTable("Job_Search", kLabColumns, true, "");
  // The suffix is recognised in mixed case too, so this ordinary table is handled like a search
  // table: the named table goes, and its catalogue row and own search table stay.
  database.DeleteTable("Job_Search");
  EXPECT_FALSE(SchemaHas(database, "table", "Job_Search"));
  EXPECT_TRUE(database.TableExists("Job_Search")) << "its catalogue row stays";
  EXPECT_TRUE(SchemaHas(database, "table", "Job_Search_SEARCH"));

  database.DeleteTable("lab tests");
  EXPECT_FALSE(database.TableExists("Lab Tests")) << "catalogue row removed ignoring case";
}

TEST_F(DataRepositorySQLiteTest, UpgradeChecksDropUserCodesAndRebuildMissingIndexes) {
  TDataRepositorySQLiteTable database;
  // User codes have a file of their own, so the upgrade checks remove a table of that name from
  // here, both the data and the catalogue row.
  database.AddTable("User Codes", kLabColumns, false, "");
  database.AddTable("Lab Tests", kLabColumns, true, "");
  database.AddData("Lab Tests", 1, RowText(1, "a"));
  database.AddData("Lab Tests", 2, RowText(2, "b"));
  // Removes the search table behind the class's back while the catalogue still says full-text
  // search is on. That mismatch is what the checks must find and repair from the two rows.
  database.Database().Execute("DROP TABLE \"Lab Tests_SEARCH\"");
  database.PerformUpgradeChecks();
  EXPECT_FALSE(database.TableExists("User Codes"));
  EXPECT_FALSE(SchemaHas(database, "table", "User Codes"));
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM \"Lab Tests_SEARCH\""), 2);
  // A rebuilt table alone would still hold 2 entries after this insert. Reaching 3 proves that new
  // rows flow into it again.
  database.AddData("Lab Tests", 3, RowText(3, "c"));
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM \"Lab Tests_SEARCH\""), 3) << "triggers back";
}

TEST_F(DataRepositorySQLiteTest, QuotedNamesAndValuesCannotSteerTheStatements) {
  TDataRepositorySQLiteTable database;
  // Holds a double quote, a semicolon, a comment mark and a single quote. Each would end the name
  // or the statement early if the name were put into the SQL without quoting.
  const std::string name = "x\"; DROP TABLE table_metadata; --'";
  database.AddTable(name, kLabColumns, true, "");
  database.AddData(name, 1, RowText(1, "it's"));
  EXPECT_TRUE(database.TableExists(name));
  EXPECT_EQ(database.RetrieveRecordCount(name), 1);
  THL7ComboBase combo;
  // The index splits "it's" at the apostrophe, so the word "it" alone finds the row.
  EXPECT_EQ(database.Search(name, "it", combo.HL7Decoder()), 1);
  TDataRepositorySQLiteTable plain;
  plain.AddTable("Plain", kLabColumns, false, "");
  plain.AddData("Plain", 1, RowText(1, "it's"));
  // Without an index the text sought is compared as a substring. The quote does not end the
  // literal, so the condition behind it is just text that no row contains.
  EXPECT_EQ(plain.Search("Plain", "' OR 1=1 --", combo.HL7Decoder()), 0);
  EXPECT_EQ(plain.Search("Plain", "it's", combo.HL7Decoder()), 1);
}

// ---------------------------------------------------------------------------------------------
// Catalogue, search and update checks

TEST_F(DataRepositorySQLiteTest, CatalogueLookupsMatchCaseAsEachOperationSays) {
  TDataRepositorySQLiteTable database;
  database.AddTable("Lab Codes", kLabColumns, false, "");
  database.UpdateContinuationPointerMetadata("Lab Codes", "77");
  EXPECT_TRUE(database.TableExists("LAB CODES"));
  // The pointer lookup needs the exact case and gives the default "0" for a name it does not find,
  // unlike TableExists and ColumnDefinitions, which ignore case. Callers should pass the name as
  // it was stored.
  EXPECT_EQ(database.RetrieveContinuationPointerMetaData("LAB CODES"), "0");
  EXPECT_EQ(database.RetrieveContinuationPointerMetaData("Lab Codes"), "77");
  TRef<IDataRepositoryColumnData> columns = database.ColumnDefinitions("lab codes");
  ASSERT_TRUE(columns);
  EXPECT_EQ(columns->Data(), kLabColumns);
  // An unknown table gives a null reference and no error.
  EXPECT_FALSE(database.ColumnDefinitions("Other"));
  TStringList names;
  EXPECT_EQ(database.RetrieveTableNames(&names), 1);
  EXPECT_EQ(names[0], "Lab Codes");
}

TEST_F(DataRepositorySQLiteTest, FullTextFlagReadsTrueFalseAndOne) {
  TDataRepositorySQLiteTable database;
  database.AddTable("T", kLabColumns, false, "");
  struct Case {
    const char* stored;  // SQL literal
    bool flag;
    bool listed;  // as RetrieveTableMetaData reads it
  };
  // The two readers differ on unknown text. For 'maybe' the single lookup says off, as it accepts
  // just true and 1, while the listing says on.
  const Case cases[] = {{"'TRUE'", true, true},   {"'False'", false, false},
                        {"1", true, true},        {"'1'", true, true},
                        {"0", false, false},      {"'maybe'", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    database.Database().Execute(std::string("UPDATE table_metadata SET full_text_search = ") +
                                c.stored);
    EXPECT_EQ(database.RetrieveFullTextSearchConfig("T"), c.flag);
    EXPECT_EQ(database.RetrieveTableMetaData(false)->GetItem(0)->FullTextSearch(), c.listed);
  }
  // A table without a catalogue row reads as having full-text search, so this result does not
  // prove that the table exists.
  EXPECT_TRUE(database.RetrieveFullTextSearchConfig("Missing"));
}

TEST_F(DataRepositorySQLiteTest, TableMetaDataCountsLiveRowsAndReportsOwnPointers) {
  TDataRepositorySQLiteTable database;
  database.AddTable("A", kLabColumns, false, "guid-a");
  database.AddTable("Empty", kLabColumns, true, "");
  for (int key = 1; key <= 3; ++key) database.AddData("A", key, RowText(key, "v"));
  // Leaves 2 live rows of 3, which keeps the record count apart from the highest row number.
  database.DeleteData("A", 1);
  database.UpdateContinuationPointerMetadata("A", "55");
  TRef<IDataRepositoryTableMetaData> withCounts = database.RetrieveTableMetaData(true);
  EXPECT_EQ(withCounts->DatabaseIdentifier(), database.DatabaseIdentifier());
  ASSERT_EQ(withCounts->Count(), 2);
  TRef<IDataRepositoryTableMetaDataItem> a = withCounts->GetItem(0);
  EXPECT_EQ(a->TableName(), "A");
  EXPECT_EQ(a->RecordCount(), 2);
  // The own pointer is the highest row id, here 3, and is not affected by the deletion. The
  // upstream pointer is the value stored in the catalogue, 55. The two are independent.
  EXPECT_EQ(a->OurContinuationPointer(), "3");
  EXPECT_EQ(a->UpstreamContinuationPointer(), "55");
  EXPECT_EQ(a->UniqueIdentifier(), "GUID-A");
  EXPECT_FALSE(a->FullTextSearch());
  EXPECT_EQ(withCounts->GetItem(1)->OurContinuationPointer(), "0") << "never written";
  // -1 means that the rows were not counted, which callers can tell from a table with 0 rows.
  EXPECT_EQ(database.RetrieveTableMetaData(false)->GetItem(0)->RecordCount(), -1);
  database.DeleteData("A", 2);
  database.DeleteData("A", 3);
  EXPECT_EQ(database.RetrieveContinuationPointer("A"), "3") << "all deleted: still the highest";
}

TEST_F(DataRepositorySQLiteTest, SearchUsesTheIndexOrASubstringMatch) {
  TDataRepositorySQLiteTable database;
  database.AddTable("Full", kLabColumns, true, "");
  database.AddTable("Plain", kLabColumns, false, "");
  for (const char* table : {"Full", "Plain"}) {
    database.AddData(table, 1, RowText(1, "Glucose fasting"));
    // The text holds "RDT*" literally, so the same search can act as a prefix in one table and as
    // plain text in the other.
    database.AddData(table, 2, RowText(2, "Lipids RDT*"));
    database.AddData(table, 3, RowText(3, "glucose random"));
    // The third row would match the glucose searches if deleted rows were not left out, giving 2
    // instead of 1.
    database.DeleteData(table, 3);
  }
  struct Case {
    const char* table;
    const char* search;
    int found;
  };
  // With the index, "RDT*" is a prefix search and finds both live rows, because the stored segment
  // text itself starts with RDT. Without it the star is an ordinary character, which just row 2
  // contains. The substring match ignores case, and "%" matches both live rows.
  const Case cases[] = {{"Full", "RDT*", 2},    {"Plain", "RDT*", 1},  {"Full", "gluc*", 1},
                        {"Plain", "GLUCOSE", 1}, {"Full", "\"fasting\"", 1}, {"Plain", "%", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.search);
    THL7ComboBase combo;
    EXPECT_EQ(database.Search(c.table, c.search, combo.HL7Decoder()), c.found);
    EXPECT_EQ(combo.HL7Decoder().GetCount(), c.found);
  }
  THL7ComboBase combo;
  database.Search("Full", "lipids", combo.HL7Decoder());
  // The segments found are written into the caller's message as stored: key 2, an empty delete
  // date and the value.
  EXPECT_EQ(combo.AsString(), "RDT|2||Lipids RDT*\r");
}

TEST_F(DataRepositorySQLiteTest, UpdateChecksCompareIdentifiersPointersAndFlags) {
  struct Case {
    const char* name;
    const char* upstreamGuid;
    const char* upstreamPointer;
    bool upstreamFullText;
    bool required;
    const char* pointerAfter;
    const char* guidAfter;
    bool fullTextAfter;
    int rowsAfter;
  };
  // The local table: identifier "G1", pointer "100", full-text on, rows with keys 1 and 5000000.
  const Case cases[] = {
      {"server ahead", "G1", "120", true, true, "100", "G1", true, 2},
      {"server behind", "g1", "100", true, false, "100", "G1", true, 2},
      {"not a number", "G1", "12a", true, false, "100", "G1", true, 2},
      {"no server identifier", "", "120", true, true, "100", "G1", true, 2},
      {"replaced upstream", "G2", "10", true, true, "0", "G2", true, 1},
      {"flag switched off", "G1", "100", false, false, "100", "G1", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataRepositorySQLiteTable database;
    // The cases share one file, so each has to start by deleting what the one before it left
    // there.
    database.DeleteDatabase();
    database.AddTable("Lab", kLabColumns, true, "G1");
    database.UpdateContinuationPointerMetadata("Lab", "100");
    database.AddData("Lab", 1, RowText(1, "local"));
    // The two keys lie far apart, standing for a local row and one from the server. After a
    // replaced upstream one of them remains; in the other cases both do.
    database.AddData("Lab", 5000000, RowText(5000000, "server"));
    TRef<IDataRepositoryTableMetaData> server = NewDataRepositoryTableMetaData("S");
    server->Add("Lab", "UNKNOWN", c.upstreamPointer, 0, c.upstreamFullText, c.upstreamGuid);
    // This call also changes the local table, so the checks after it look at its effects. 120
    // against 100 needs an update; 100 against 100 and the unreadable "12a" do not. Identifier G2
    // in place of G1 resets the pointer to "0", and 10 is then ahead of it. An empty identifier
    // does not count as a replacement.
    EXPECT_EQ(database.IsTableUpdateRequired(server->GetItem(0)), c.required);
    EXPECT_EQ(database.RetrieveContinuationPointerMetaData("Lab"), c.pointerAfter);
    EXPECT_EQ(database.RetrieveTableUniqueIdentifier("Lab"), c.guidAfter);
    EXPECT_EQ(database.RetrieveFullTextSearchConfig("Lab"), c.fullTextAfter);
    // The search table itself must follow the flag and not just the catalogue entry.
    EXPECT_EQ(SchemaHas(database, "table", "Lab_SEARCH"), c.fullTextAfter);
    EXPECT_EQ(database.RetrieveRecordCount("Lab"), c.rowsAfter);
  }
  TDataRepositorySQLiteTable database;
  TRef<IDataRepositoryTableMetaData> server = NewDataRepositoryTableMetaData("S");
  server->Add("Missing", "UNKNOWN", "1", 0, true, "X");
  // A table unknown here needs an update, but the check does not create it.
  EXPECT_TRUE(database.IsTableUpdateRequired(server->GetItem(0)));
  EXPECT_FALSE(database.TableExists("Missing"));
}

// ---------------------------------------------------------------------------------------------
// Rows

TEST_F(DataRepositorySQLiteTest, UpdateReplacesTheLiveVersionWithANewerRow) {
  TDataRepositorySQLiteTable database;
  database.AddTable("T", kLabColumns, true, "");
  database.AddData("T", 7, RowText(7, "old"));
  std::int64_t seen = 0;
  // The number goes in as the last row id seen and comes back as the highest one returned, so
  // passing it on again yields just the newer rows.
  database.RetrieveData("T", seen);
  EXPECT_EQ(seen, 1);
  // The new version is inserted as row 2 and the old row 1 is removed. Overwriting row 1 in place
  // would hide the change from readers who ask for ids above 1.
  database.UpdateData("T", 7, RowText(7, "new"));
  TRef<IDataRepositoryDataList> changed = database.RetrieveData("T", seen);
  ASSERT_EQ(changed->Count(), 1);
  EXPECT_EQ(changed->GetItems(0)->Data(), RowText(7, "new"));
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T WHERE data_key = 7"), 1);
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T_SEARCH"), 1) << "old entry left the index";
  EXPECT_EQ(database.RetrieveData("T", seen)->Count(), 0);
  EXPECT_EQ(seen, 2) << "nothing newer leaves the number";

  database.UpdateData("T", 8, RowText(8, "first"));
  EXPECT_TRUE(database.Exists("T", 8)) << "no row at all: an insert";
  database.DeleteData("T", 8);
  // The version of key 8 is marked as deleted, so there is no live one to replace. The update adds
  // a row beside it, which makes 2.
  database.UpdateData("T", 8, RowText(8, "again"));
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T WHERE data_key = 8"), 2)
      << "the deleted version stays";
}

TEST_F(DataRepositorySQLiteTest, DeleteMarksEveryLiveVersionInColumnAndText) {
  TDataRepositorySQLiteTable database;
  database.AddTable("T", kLabColumns, true, "");
  database.AddData("T", 3, RowText(3, "a"));
  // The same key again: AddData does not replace, so two live versions of key 3 exist and the
  // delete has to mark both.
  database.AddData("T", 3, RowText(3, "b"));
  database.AddData("T", 4, RowText(4, "c"));
  database.DeleteData("T", 3);
  // The clock stands still during the test, so the mark can be compared as exact text.
  const std::string when = DateTimeToHL7TS(FNow, 5, true);
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T WHERE delete_date = '" + when + "'"), 2);
  // The date must be in the segment text as well as in the column, since readers are given the
  // text. Row id 2 is the second version of key 3.
  EXPECT_EQ(Scalar(database, "SELECT segment_string FROM T WHERE id = 2"), "RDT|3|" + when + "|b");
  // Exists also counts rows marked as deleted; it does not tell whether a live version is left.
  EXPECT_TRUE(database.Exists("T", 3));
  TRef<IDataRepositoryDataList> live = database.RetrieveData("T");
  ASSERT_EQ(live->Count(), 1);
  EXPECT_EQ(live->GetItems(0)->Key(), 4);
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T_SEARCH"), 1);
  // One day on, so that marks set by the next call differ from those set before.
  FNow += 1;
  database.DeleteAllData("T");
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T WHERE delete_date = '" +
                                DateTimeToHL7TS(FNow, 5, true) + "'"),
            3)
      << "rows deleted before get the new time";
  // For a table that does not exist, Exists says no and the deletes do nothing; none of them
  // raises an error.
  EXPECT_FALSE(database.Exists("Missing", 1));
  database.DeleteData("Missing", 1);
  database.DeleteAllData("Missing");
}

TEST_F(DataRepositorySQLiteTest, RowsComeBackAsSegmentsInIdOrder) {
  TDataRepositorySQLiteTable database;
  database.AddTable("T", kLabColumns, false, "");
  TRef<IDataRepositoryDataList> batch = NewDataRepositoryDataList();
  // The keys are out of order on purpose, so the result shows whether rows come back by row id or
  // by key.
  for (int key : {30, 10, 20})
    batch->Add(TDataRepositoryRowData::CreateValued(key, RowText(key, "v" + std::to_string(key))));
  database.AddData("T", batch);
  THL7ComboBase all;
  EXPECT_EQ(database.RetrieveAllData("T", all.HL7Decoder()), 3);
  EXPECT_EQ(all.AsString(), "RDT|30||v30\rRDT|10||v10\rRDT|20||v20\r");
  THL7ComboBase later;
  // Skips row id 1, which is key 30. The two later rows come back and the number moves on to 3.
  std::int64_t seen = 1;
  EXPECT_EQ(database.RetrieveData("T", later.HL7Decoder(), seen), 2);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(database.RetrieveData("Missing table", seen)->Count(), 0);
}

TEST_F(DataRepositorySQLiteTest, ListInsertIsWholeOrNothing) {
  TDataRepositorySQLiteTable database;
  database.AddTable("T", kLabColumns, false, "");
  // Makes the third insert of the list fail, when two rows have already been written in the same
  // transaction.
  database.Database().Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON T WHEN NEW.data_key = 3 BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END");
  TRef<IDataRepositoryDataList> batch = NewDataRepositoryDataList();
  for (int key = 1; key <= 4; ++key)
    batch->Add(TDataRepositoryRowData::CreateValued(key, RowText(key, "v")));
  ExpectRaises<ESQLite3>([&] { database.AddData("T", batch); }, "refused");
  EXPECT_EQ(database.RetrieveRecordCount("T"), 0);
  // The failed insert must also end its transaction; one left open would take in the writes that
  // follow.
  EXPECT_EQ(database.Database().TransactionDepth(), 0);
}

// Failing the 1st, 2nd, 3rd ... file operation in turn: a list insert, a replaced row and a new
// table each land whole or not at all, and the file stays sound.
TEST_F(DataRepositorySQLiteTest, WritesAreWholeUnderIoFaults) {
  // Installed, and the journal mode chosen, before the first connection below is opened, so that
  // they apply to it.
  InstallSQLiteIoFaults();
  SetDataRepositoryJournalMode("DELETE");
  {
    TDataRepositorySQLiteTable database;
    database.AddTable("T", kLabColumns, true, "");
    database.AddData("T", 1, RowText(1, "old"));
  }
  TRef<IDataRepositoryDataList> batch = NewDataRepositoryDataList();
  for (int key = 10; key < 20; ++key)
    batch->Add(TDataRepositoryRowData::CreateValued(key, RowText(key, "v")));
  ForEachIoFault(
      [&] {
        // Opened inside the faulty part, so a fault may also hit the opening of the file. If an
        // error is thrown, the object goes out of scope with the batch uncommitted.
        TDataRepositorySQLiteTable database;
        // Joins the three changes into one transaction. Without it a fault could leave the list
        // insert in place and the new table missing.
        database.BeginBatch();
        database.AddData("T", batch);
        database.UpdateData("T", 1, RowText(1, "new"));
        database.AddTable("Extra", kLabColumns, true, "");
        database.CommitBatch();
      },
      [&](int) {
        // A new connection, so the check sees what the file holds after SQLite has rolled back any
        // unfinished journal.
        TDataRepositorySQLiteTable database;
        EXPECT_EQ(Scalar(database, "PRAGMA integrity_check"), "ok");
        const int rows = database.RetrieveRecordCount("T");
        // The batch adds 10 rows to the 1 that was there, and the update replaces a row without
        // changing the count. So 11 means all was committed and 1 means nothing was; the checks
        // below hold the other changes to the same answer.
        const bool done = rows == 11;
        EXPECT_TRUE(rows == 1 || done) << rows;
        EXPECT_EQ(Scalar(database, "SELECT segment_string FROM T WHERE data_key = 1"),
                  RowText(1, done ? "new" : "old"));
        EXPECT_EQ(database.TableExists("Extra"), done);
        EXPECT_EQ(SchemaHas(database, "table", "Extra_SEARCH"), done);
        EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T_SEARCH"), rows);
        if (!done) return;
        // A fault after the commit: back to the start for the next run.
        database.DeleteTable("Extra");
        // Removes the rows outright. DeleteData would just mark them, and they would pile up from
        // run to run.
        database.Database().Execute("DELETE FROM T");
        database.AddData("T", 1, RowText(1, "old"));
      });
}

// A child process writes batches of rows with their pointer and is killed mid-way; after
// reopening, the file is sound and each batch is there whole with its pointer, or not at all.
TEST_F(DataRepositorySQLiteTest, KilledWriterLeavesWholeBatchesOnly) {
  constexpr int kBatchRows = 200;
  {
    // Closed again before the fork, because an SQLite connection must not be carried over into a
    // child process.
    TDataRepositorySQLiteTable database;
    database.AddTable("T", kLabColumns, true, "");
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens its own connection and never leaves the loop, so it cannot run on into the
    // rest of the test; the kill is what ends it.
    TDataRepositorySQLiteTable writer;
    for (int batch = 1;; ++batch) {
      writer.BeginBatch();
      for (int row = 0; row < kBatchRows; ++row) {
        // Batch 3 has the keys 3000 to 3199. With 200 rows to a batch the ranges do not overlap,
        // and dividing a key by 1000 gives its batch.
        const int key = batch * 1000 + row;
        writer.AddData("T", key, RowText(key, "batch " + std::to_string(batch)));
      }
      // Written in the same transaction as the rows, so the stored pointer is also the number of
      // complete batches.
      writer.UpdateContinuationPointerMetadata("T", std::to_string(batch));
      writer.CommitBatch();
    }
  }
  TDataRepositorySQLiteTable reader;
  // Waits for three committed batches, so there is something to count and the writer is known to
  // be running.
  WaitUntil([&] { return std::stoi(reader.RetrieveContinuationPointerMetaData("T")) >= 3; });
  // Lets the writer go on for a moment, so that the kill falls at an arbitrary point of its work.
  std::this_thread::sleep_for(std::chrono::milliseconds(37));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child has been waited for and this connection is now closed, so the one opened next has to
  // recover the file from what the killed writer left.
  reader.DisconnectDatabase();

  TDataRepositorySQLiteTable database;
  EXPECT_EQ(Scalar(database, "PRAGMA integrity_check"), "ok");
  const int pointer = std::stoi(database.RetrieveContinuationPointerMetaData("T"));
  EXPECT_GE(pointer, 3);
  // A pointer of 5 must go with exactly 1000 rows. More would mean rows from an unfinished batch,
  // fewer a pointer that got ahead of its rows.
  EXPECT_EQ(database.RetrieveRecordCount("T"), pointer * kBatchRows);
  EXPECT_EQ(Count(database, "SELECT COUNT(DISTINCT data_key / 1000) FROM T"), pointer);
  // The search table is written within the same transactions, so it must agree with the rows after
  // the kill too.
  EXPECT_EQ(Count(database, "SELECT COUNT(*) FROM T_SEARCH"), pointer * kBatchRows);
}

}  // namespace
}  // namespace halyard
