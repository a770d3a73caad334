// Code-defined databases: the CREATE TABLE text, table creation on every open with the upgrade
// step, and the generic operations, which take only defined names and bind every value.
#include "hl7db/ConvertibleDatabase.h"

#include <gtest/gtest.h>

#include "SQLFixture.h"
#include "platform/UData.h"
#include "store/SQLiteDB.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Counts UpgradeActions over all TTestDatabase objects. A member would be lost when the first
// object is destroyed, and the test needs the sum of two opens.
int gUpgrades = 0;

// Makes a list of one name=value entry, the form in which Insert takes its pairs.
TStringList Lines(const std::string& line) {
  TStringList list;
  list.Add(line);
  return list;
}

// Two tables: one with an integer key, one without a key.
class TTestDatabase : public TConvertibleDatabase {
 public:
  // Initialize is called here and not left to the base constructor, because virtual calls made
  // during base construction would not reach the DefineTables and UpgradeActions of this class.
  explicit TTestDatabase(const std::string& fileName) : TConvertibleDatabase(fileName) {
    Initialize();
  }

 protected:
  // The last two arguments of Add say whether the column may be NULL and whether it is the key.
  // Names are given in mixed case on purpose, since the tests expect them in lower case.
  void DefineTables(IConvertibleDatabaseTableList& tables) override {
    tables.New("Notes")
        ->GetColumns()
        ->Add("ID", dtInteger, false, true)
        ->Add("Title", dtText, false, false)
        ->Add("Body", dtText, true, false);
    tables.New("plain")->GetColumns()->Add("word", dtText, true, false);
  }
  void UpgradeActions(TSQLiteDatabase&) override { ++gUpgrades; }
};

class ConvertibleDatabaseTest : public SQLTest {
 protected:
  std::string File() const { return (FRoot / "convertible.db").string(); }
  static std::vector<std::string> Column(TSQLiteDatabase& db, const std::string& sql) {
    return QueryColumn(db, sql);
  }
};

// Names are put in lower case, lines end in CR LF, and the constraint is named after the key
// column. Without a key the last column has no comma and the bracket closes on its own line.
TEST(ConvertibleDatabaseTable, CreateTableStatementLines) {
  TRef<IConvertibleDatabaseTable> users = NewConvertibleDatabaseTable();
  users->SetName("Users");
  users->GetColumns()->Add("Id", dtInteger, false, true)->Add("UserName", dtText, true, false);
  EXPECT_EQ(CreateTableStatement(*users),
            "CREATE TABLE IF NOT EXISTS users (\r\n"
            "id INTEGER NOT NULL,\r\n"
            "username TEXT,\r\n"
            "CONSTRAINT pk_id PRIMARY KEY (id));\r\n");

  TRef<IConvertibleDatabaseTable> plain = NewConvertibleDatabaseTable();
  plain->SetName("Plain");
  plain->GetColumns()->Add("a", dtBlob, false, false)->Add("b", dtNumeric, true, false);
  EXPECT_EQ(CreateTableStatement(*plain),
            "CREATE TABLE IF NOT EXISTS plain (\r\na BLOB NOT NULL,\r\nb NUMERIC\r\n);\r\n");

  // Only the first key column counts.
  TRef<IConvertibleDatabaseTable> twoKeys = NewConvertibleDatabaseTable();
  twoKeys->SetName("k");
  twoKeys->GetColumns()->Add("x", dtReal, false, true)->Add("y", dtInteger, false, true);
  EXPECT_NE(CreateTableStatement(*twoKeys).find("CONSTRAINT pk_x PRIMARY KEY (x));"),
            std::string::npos);
}

TEST_F(ConvertibleDatabaseTest, EveryOpenMakesMissingTablesAndRunsTheUpgrade) {
  // Other tests open TTestDatabase as well and raise the counter, so it is reset before counting.
  gUpgrades = 0;
  {
    TTestDatabase db(File());
    TStringList known;
    EXPECT_EQ(db.RetrieveKnownTables(known), 2);
    EXPECT_EQ(known.Text(), "notes\r\nplain\r\n");
    // A table that DefineTables does not know, used below to tell the listing of all tables from
    // that of the defined ones.
    db.Database().Execute("CREATE TABLE foreign_table (x)");
    db.Insert("notes", 7, Lines("title=kept"));
  }
  TTestDatabase again(File());
  // One upgrade for each open, including the first, when the tables were newly made. An upgrade
  // step must therefore bear being run repeatedly.
  EXPECT_EQ(gUpgrades, 2);
  TStringList tables;
  EXPECT_EQ(again.RetrieveAllTables(tables), 3);
  // The list still held three names from the call before; foreign_table is gone from it
  // afterwards, so the call replaces the contents instead of adding to them.
  EXPECT_EQ(again.RetrieveTables(tables), 2);
  EXPECT_EQ(tables.IndexOf("foreign_table"), -1);
  // The second open met an existing notes table and left its row in place.
  EXPECT_EQ(Column(again.Database(), "SELECT title FROM notes"), std::vector<std::string>{"kept"});

  again.DropTables();
  // Only the defined tables are dropped; the one left is foreign_table.
  EXPECT_EQ(again.RetrieveAllTables(tables), 1);
}

TEST_F(ConvertibleDatabaseTest, PairsAreBoundAndKeysReturned) {
  TTestDatabase db(File());
  // Nothing to write: nothing runs, nothing raises.
  db.Insert("notes", 5, TStringList());
  // -1 stands for "no row written", as there is no key to return.
  EXPECT_EQ(db.Insert("notes", TStringList()), -1);

  // Pasted into the statement, this text would end the string and drop the table. It must come
  // back unchanged from both Insert and Update.
  const std::string quoted = "it's \"quoted\"'); DROP TABLE notes; --";
  TStringList pairs;
  pairs.Add("title=" + quoted);
  // The pair is split at its first equals sign, so the value is a=b, and the column name may be in
  // any case.
  pairs.Add("BODY=a=b");
  const std::int64_t key = db.Insert("Notes", pairs);
  EXPECT_EQ(key, db.Database().LastInsertRowId());
  db.Insert("notes", 40, Lines("title=forty"));
  // An INTEGER primary key in SQLite is the row id, so a row without a given id gets the highest
  // one plus one: 40 gives 41.
  EXPECT_EQ(db.Insert("notes", Lines("title=next")), 41);
  EXPECT_EQ(Column(db.Database(), "SELECT title FROM notes ORDER BY id"),
            (std::vector<std::string>{quoted, "forty", "next"}));
  EXPECT_EQ(Column(db.Database(), "SELECT body FROM notes ORDER BY id"),
            (std::vector<std::string>{"a=b", "<null>", "<null>"}));

  db.Update("notes", 40, "Body", quoted);
  EXPECT_EQ(Column(db.Database(), "SELECT body FROM notes WHERE id = 40"),
            std::vector<std::string>{quoted});
  // An UPDATE that meets no row is no error to SQLite, so the missing id has to be turned into an
  // exception that names table, column and value.
  ExpectRaises<EConvertibleDatabase>(
      [&] { db.Update("notes", 99, "body", "x"); },
      "Failed to update table \"notes\" of id 99 with column \"body\" and value \"x\".");
  // A key used twice surfaces as the database's own ESQLite3, not as EConvertibleDatabase. The
  // empty prefix leaves the message text open.
  ExpectRaisesPrefix<ESQLite3>([&] { db.Insert("notes", 40, Lines("title=again")); },
                               "");
}

TEST_F(ConvertibleDatabaseTest, OnlyDefinedNamesReachTheStatements) {
  TTestDatabase db(File());
  struct Case {
    const char* Table;
    const char* Column;
    const char* Message;
  };
  // sqlite_master does exist in the file, and title does exist in notes but not in plain: a name
  // must be defined, and for the very table it is used with.
  const Case cases[] = {
      {"sqlite_master", "name", "Unknown table \"sqlite_master\""},
      {"notes; DROP TABLE plain", "title", "Unknown table \"notes; DROP TABLE plain\""},
      {"notes", "title\"; --", "Unknown column \"title\"; --\" in table \"notes\""},
      {"plain", "title", "Unknown column \"title\" in table \"plain\""},
  };
  // Each pair of names goes through all three ways of writing, and each must refuse it with the
  // same message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table + std::string("/") + c.Column);
    ExpectRaises<EConvertibleDatabase>(
        [&] { db.Insert(c.Table, Lines(std::string(c.Column) + "=v")); },
        c.Message);
    ExpectRaises<EConvertibleDatabase>([&] { db.Update(c.Table, 1, c.Column, "v"); }, c.Message);
    ExpectRaises<EConvertibleDatabase>(
        [&] { db.Insert(c.Table, std::vector<std::string>{c.Column}, {{std::string("v")}}); },
        c.Message);
  }
  TStringList tables;
  // Both tables are still there, so no part of the names was run as SQL.
  EXPECT_EQ(db.RetrieveAllTables(tables), 2);
}

TEST_F(ConvertibleDatabaseTest, RowBatchesAndTheirFailures) {
  TTestDatabase db(File());
  const std::vector<std::string> columns{"id", "title", "body"};
  // Rows give their values in the order of the column list, and std::monostate is written as NULL.
  EXPECT_EQ(db.Insert("notes", columns,
                      {{std::int64_t(1), std::string("a'b"), std::monostate()},
                       {std::int64_t(2), std::string("c"), std::string("d")}}),
            2);
  EXPECT_EQ(Column(db.Database(), "SELECT title || '/' || IFNULL(body, 'null') FROM notes"),
            (std::vector<std::string>{"a'b/null", "c/d"}));
  // No row at all: the failure names the table, columns and values.
  ExpectRaises<EConvertibleDatabase>(
      [&] { db.Insert("notes", columns, {}); },
      "Failed insertion on table \"notes\" with columns \"\"id\",\"title\",\"body\"\" and values "
      "\"\".");

  TRef<IDataList> dump = NewDataList();
  db.OutputTableData("NOTES", *dump);
  ASSERT_EQ(dump->GetCount(), 2);
  // NULL comes out as an empty text here, so the dump does not tell a missing body from an empty
  // one.
  EXPECT_EQ(dump->GetItem(0)->GetPropertyList().Text(), "id=1\r\ntitle=a'b\r\nbody=\r\n");
  // Clearing removes rows and keeps the tables, otherwise the next query would raise.
  db.ClearTables();
  EXPECT_TRUE(Column(db.Database(), "SELECT id FROM notes").empty());
}

TEST(ConvertibleDatabaseText, JoinsDataItems) {
  TRef<IData> data = NewData();
  data->Add(std::string("a"))->Add(std::string("b"))->Add(std::string("c"));
  // The second separator is used only before the last item, and each item gets its own prefix and
  // suffix.
  EXPECT_EQ(JoinDataItems(*data, ", ", " and ", "<", ">"), "<a>, <b> and <c>");
  EXPECT_EQ(JoinDataItemsSimple(*data, ",", "'"), "'a','b','c'");
  EXPECT_EQ(QuoteSQLIdentifier("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace halyard
