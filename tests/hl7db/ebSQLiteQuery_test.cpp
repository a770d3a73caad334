// The SQLite query: statement life (prepared state, fields and parameters across SQL edits),
// binding and reading values, field types, rows affected, transactions.
#include "hl7db/ebSQLiteQuery.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SQLFixture.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "store/SQLiteDB.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Runs real statements through one query object against a small table and checks what it keeps or
// drops between runs. A typical pass sets the text, binds parameters, opens and reads fields;
// preparing happens on demand, so few tests call Prepare. Query is shared by the steps of a test,
// while a second query on the same connection looks at the results of writes. The table's declared
// types and its two rows are what the field type and row count tests rely on.
class SQLiteQueryTest : public SQLTest {
 protected:
  void SetUp() override {
    SQLTest::SetUp();
    FDb.Execute(
        "CREATE TABLE t(id INTEGER, name TEXT, amount real, label varchar(20), stamp TEXT, "
        "data BLOB)");
    FDb.Execute("INSERT INTO t(id, name, amount) VALUES(1, 'one', 1.5), (2, 'two', 2.25)");
    Query.SetDatabase(&FDb);
  }
  void SetText(const std::string& sql) {
    Query.SQL().Clear();
    Query.SQL().Add(sql);
  }
  TebSQLiteQuery Query;
};

TEST_F(SQLiteQueryTest, AnEditOfTheTextDropsThePreparedStatement) {
  SetText("SELECT id, name FROM t WHERE id = :id OR id = :id");
  Query.Prepare();
  EXPECT_TRUE(Query.Prepared());
  // One parameter object for a name used twice; listed with its colon.
  ASSERT_EQ(Query.ParamCount(), 1);
  // The listed name includes the colon, but the lookup is made without it, and both lead to the
  // same object.
  EXPECT_EQ(Query.GetParams(0).Name(), ":id");
  EXPECT_EQ(Query.ParamByName("id"), &Query.GetParams(0));
  // Parameter names are case-sensitive and a miss raises. Fields differ on both points, as shown
  // further down: NAME finds the column name, and an unknown field gives a null pointer.
  ExpectRaises<EQDException>([&] { Query.ParamByName("ID"); },
                             "Parameter \"ID\" not found in SQL statement");
  ExpectRaises<EQDException>([&] { Query.ParamByName("nope"); },
                             "Parameter \"nope\" not found in SQL statement");

  // The same text assigned again keeps the statement.
  TStringList same;
  same.Add("SELECT id, name FROM t WHERE id = :id OR id = :id");
  // Text is compared on assignment, so callers may set the same SQL again without losing the
  // compiled statement or its parameters.
  Query.SetSQL(same);
  EXPECT_TRUE(Query.Prepared());

  Query.ParamByName("id")->SetAsInteger(2);
  Query.Open();
  EXPECT_EQ(Query.FieldCount(), 2);
  EXPECT_EQ(Query.FieldByName("NAME")->AsString(), "two");
  EXPECT_EQ(Query.FieldByName("missing"), nullptr);

  // A new line unprepares and empties fields and parameters.
  Query.SQL().Add("ORDER BY id");
  EXPECT_FALSE(Query.Prepared());
  // Asking for the field count does not prepare the statement, unlike asking for the parameter
  // count on the next line.
  EXPECT_EQ(Query.FieldCount(), 0);
  EXPECT_EQ(Query.ParamCount(), 1);  // listing the parameters prepares again
  EXPECT_TRUE(Query.Prepared());
}

TEST_F(SQLiteQueryTest, NewParameterValuesRewindWithoutCompilingAgain) {
  SetText("SELECT name FROM t WHERE id = :id");
  // Looking up a parameter needs the compiled statement, so this call prepares the query without
  // an explicit Prepare.
  Query.ParamByName("id")->SetAsInteger(1);
  Query.Open();
  EXPECT_EQ(Query.GetFields(0).AsString(), "one");
  // The raw handle is kept for comparison: if the second Open compiled the text again, the
  // statement would no longer be the one noted here.
  sqlite3_stmt* compiled = Query.Statement().Handle();
  Query.ParamByName("id")->SetAsInteger(2);
  // There is no Close in between; Open alone has to rewind the statement and bind the new value.
  Query.Open();
  EXPECT_EQ(Query.GetFields(0).AsString(), "two");
  EXPECT_EQ(Query.Statement().Handle(), compiled);
  // The id matches a single row, so one step reaches the end, and with that there is no current
  // row any more.
  Query.Next();
  EXPECT_TRUE(Query.GetEOF());
  EXPECT_FALSE(Query.HaveResult());
}

TEST_F(SQLiteQueryTest, FindsNamedParametersAfterNamelessOnes) {
  // Nameless slots are listed once, so the list is shorter than the slots.
  SetText("SELECT ?, ?, :x");
  Query.ParamByName("x")->SetAsString("third");
  Query.Open();
  EXPECT_EQ(Query.GetFields(2).AsString(), "third");
  // Index is the zero-based slot in the statement, not the place in the parameter list. The third
  // slot is 2, although :x comes second in the list.
  EXPECT_EQ(Query.ParamByName("x")->Index(), 2);
}

TEST_F(SQLiteQueryTest, BindsAndReadsEachKindOfValue) {
  const TDateTime stamp = EncodeDateTime(2024, 1, 1, 14, 5, 9, 0);
  const TDateTime day = EncodeDate(2024, 1, 1);
  // One parameter feeds both columns: the first shows how the value reads back, the second which
  // storage class SQLite gave it.
  SetText("SELECT :v AS v, typeof(:v) AS kind");
  struct Case {
    const char* Name;
    std::function<void(TebParam&)> Bind;
    const char* Text;
    const char* Kind;
  };
  // The same parameter takes every row, so each setter must fully replace the value before it. A
  // date-time is stored as text with separators, a date as eight digits. The null date, -30000,
  // becomes an empty text and not NULL, and a blob read as a string gives nothing.
  const Case cases[] = {
      {"string", [](TebParam& p) { p.SetAsString("abc"); }, "abc", "text"},
      {"trimmed", [](TebParam& p) { p.SetAsTrimString("\t abc \r\n"); }, "abc", "text"},
      {"integer", [](TebParam& p) { p.SetAsInteger(-7); }, "-7", "integer"},
      {"small", [](TebParam& p) { p.SetAsSmallInt(-3); }, "-3", "integer"},
      {"int64", [](TebParam& p) { p.SetAsInt64(1LL << 40); }, "1099511627776", "integer"},
      {"double", [](TebParam& p) { p.SetAsDouble(0.1); }, "0.1", "real"},
      {"float", [](TebParam& p) { p.SetAsFloat(2.5); }, "2.5", "real"},
      {"date-time", [&](TebParam& p) { p.SetAsDateTime(stamp); }, "2024-01-01 14:05:09", "text"},
      {"date", [&](TebParam& p) { p.SetAsDate(day); }, "20240101", "text"},
      {"null date", [&](TebParam& p) { p.SetAsDate(-30000); }, "", "text"},
      {"blob", [](TebParam& p) { p.SetAsBlob("xyz"); }, "", "blob"},
      {"null", [](TebParam& p) { p.SetIsNull(true); }, "", "null"},
      {"cleared", [](TebParam& p) { p.Clear(); }, "", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Bind(*Query.ParamByName("v"));
    Query.Open();
    EXPECT_EQ(Query.GetFields(0).AsString(), c.Text);
    EXPECT_EQ(Query.FieldByName("kind")->AsString(), c.Kind);
    Query.Close();
  }
  // Both date texts read back as dates; an empty text is null like a true null.
  Query.ParamByName("v")->SetAsDateTime(stamp);
  Query.Open();
  // Reading has to recognise both layouts, because the column holds plain text and nothing in it
  // says which setter wrote it.
  EXPECT_DOUBLE_EQ(Query.GetFields(0).AsDateTime(), stamp);
  Query.ParamByName("v")->SetAsDate(day);
  Query.Open();
  EXPECT_DOUBLE_EQ(Query.GetFields(0).AsDate(), day);
  Query.ParamByName("v")->SetAsString("");
  Query.Open();
  EXPECT_TRUE(Query.GetFields(0).IsNull());
  // An empty text reads as 0 here, which is not the null date of -30000; code that tests for a
  // missing date should ask IsNull.
  EXPECT_DOUBLE_EQ(Query.GetFields(0).AsDateTime(), 0);
  // The blob's bytes, and a binary blob that keeps the recorded type.
  TebParam& v = *Query.ParamByName("v");
  // Gives the parameter a recorded type first, so that the next call can be seen to leave it
  // alone.
  v.SetAsString("before");
  v.SetAsBinaryBlob({0, 1, 255});
  EXPECT_EQ(v.DataType(), ftString);
  Query.Open();
  // The bytes begin with 0, so a value handled as a C string would come back empty.
  EXPECT_EQ(Query.GetFields(0).AsBinaryBlob(), (std::vector<std::uint8_t>{0, 1, 255}));
}

TEST_F(SQLiteQueryTest, ConvertsColumnsBetweenKinds) {
  // The columns cover a text that is no number, a numeric text, fractions of both signs, an
  // integer, a blob, NULL and two bad dates. The reads below use these positions.
  SetText("SELECT 'abc', '42', 3.9, -3.9, 7, x'00', NULL, '2024-13-01 00:00:00', '20240230'");
  Query.Open();
  EXPECT_EQ(Query.GetFields(0).AsInteger(), 0);
  EXPECT_EQ(Query.GetFields(1).AsInt64(), 42);
  EXPECT_EQ(Query.GetFields(2).AsInteger(), 3);
  // Fractions are cut towards zero: 3.9 gives 3 and -3.9 gives -3, where rounding down would give
  // -4.
  EXPECT_EQ(Query.GetFields(3).AsInt64(), -3);
  EXPECT_EQ(Query.GetFields(2).AsString(), "3.9");
  EXPECT_DOUBLE_EQ(Query.GetFields(4).AsDouble(), 7);
  EXPECT_DOUBLE_EQ(Query.GetFields(1).AsDouble(), 42);
  EXPECT_EQ(Query.GetFields(5).AsString(), "");
  EXPECT_TRUE(Query.GetFields(6).IsNull());
  // NULL reads as 0, the same as a stored zero or a text that is no number, so only IsNull tells
  // them apart.
  EXPECT_EQ(Query.GetFields(6).AsInteger(), 0);
  // A date text with "-" in the wrong layout raises; an impossible HL7 date is the null date.
  EXPECT_THROW(Query.GetFields(7).AsDateTime(), Exception);
  EXPECT_DOUBLE_EQ(Query.GetFields(8).AsDateTime(), -30000);
}

TEST_F(SQLiteQueryTest, FieldTypesFollowTheDeclaredType) {
  // The table declares "real" and "varchar(20)" in lower case, so matching must ignore case and
  // the length. The last column is an expression without a declared type and falls back to string,
  // although its value is a number.
  SetText("SELECT id, name, amount, label, id + 1 FROM t");
  Query.Open();
  EXPECT_EQ(Query.FieldType(0), ftInteger);
  EXPECT_EQ(Query.FieldType(1), ftString);
  EXPECT_EQ(Query.FieldType(2), ftFloat);
  EXPECT_EQ(Query.FieldType(3), ftString);
  EXPECT_EQ(Query.FieldType(4), ftString);
  EXPECT_EQ(Query.GetFields(2).FieldType(), ftFloat);
}

TEST_F(SQLiteQueryTest, RowsAffectedCountsOnlyOnceExecQueryRan) {
  SetText("SELECT * FROM t");
  Query.Open();
  // Open returned two rows but does not count as an execution, so the number stays 0.
  EXPECT_EQ(Query.RowsAffected(), 0);
  TebSQLiteQuery update;
  update.SetDatabase(&FDb);
  update.SQL().Add("UPDATE t SET name = 'x'");
  update.ExecQuery();
  EXPECT_EQ(update.RowsAffected(), 2);
}

TEST_F(SQLiteQueryTest, RunsOnlyTheFirstStatementAndRefusesAnEmptyText) {
  SetText("INSERT INTO t(id) VALUES(3); INSERT INTO t(id) VALUES(4)");
  Query.ExecQuery();
  TebSQLiteQuery count;
  count.SetDatabase(&FDb);
  count.SQL().Add("SELECT count(*) FROM t");
  count.Open();
  // The fixture's 2 rows plus the first INSERT make 3; 4 would mean that the text after the
  // semicolon ran too.
  EXPECT_EQ(count.GetFields(0).AsInteger(), 3);

  // Blanks alone count as an empty text and give a message of their own.
  SetText("   ");
  ExpectRaises<ESQLite3>([&] { Query.Prepare(); }, "Empty SQL Statement");
  SetText("SELEKT 1");
  EXPECT_THROW(Query.Prepare(), ESQLite3);
  // After a failed prepare the query stays unprepared, so reaching for its statement raises
  // instead of handing out an unusable one.
  EXPECT_FALSE(Query.Prepared());
  EXPECT_THROW(Query.Statement(), Exception);
}

TEST_F(SQLiteQueryTest, NestedTransactionsOpenOnceAndAnInnerRollbackWins) {
  TebTransaction& transaction = Query.Transaction();
  transaction.StartTransaction();
  transaction.StartTransaction();
  EXPECT_TRUE(transaction.InTransaction());
  SetText("INSERT INTO t(id) VALUES(9)");
  Query.ExecQuery();
  // Two starts need two commits. This one only closes the inner level, so the database is still in
  // its transaction on the next line.
  transaction.Commit();
  EXPECT_TRUE(FDb.InTransaction());
  transaction.Commit();
  EXPECT_FALSE(transaction.InTransaction());

  transaction.StartTransaction();
  transaction.StartTransaction();
  // Runs the INSERT again, this time inside a transaction that will be undone.
  Query.ExecQuery();
  transaction.Rollback();
  // The inner rollback already undid everything, so the outer level cannot commit. It raises, so
  // that the caller does not take the work for saved.
  ExpectRaises<ESQLite3>([&] { transaction.Commit(); },
                         "Transaction rolled back by an inner rollback");
  TebSQLiteQuery count;
  count.SetDatabase(&FDb);
  count.SQL().Add("SELECT count(*) FROM t WHERE id = 9");
  count.Open();
  // Only the row from the first, committed round is left; 2 would mean that the rollback had kept
  // the second.
  EXPECT_EQ(count.GetFields(0).AsInteger(), 1);
}

TEST_F(SQLiteQueryTest, MissingOrForeignConnectionsAreRefused) {
  TebSQLiteQuery query;
  query.SQL().Add("SELECT 1");
  ExpectRaisesPrefix<EAssertionFailed>([&] { query.Prepare(); }, "DatabaseSQLite is nil");
  TObject other;
  // Setting an object of the wrong class is accepted; the class is checked only when the
  // connection is needed, at Prepare.
  query.SetDatabase(&other);
  EXPECT_THROW(query.Prepare(), EInvalidCast);
  EXPECT_FALSE(query.IsDatabaseConnected(&other));
  // The answer concerns the connection passed in, not the query's own, which is still the foreign
  // object. The same holds for the table names below.
  EXPECT_TRUE(query.IsDatabaseConnected(&FDb));
  TStringList tables;
  query.GetTableNames(&FDb, tables);
  EXPECT_EQ(tables.Text(), "t\r\n");
}

}  // namespace
}  // namespace halyard
