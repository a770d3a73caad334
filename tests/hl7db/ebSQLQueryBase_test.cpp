// The logged forms of the query layer: the XML log document, the records each switch writes,
// failures re-raised unchanged, result logging that never repeats a write, the slow-statement
// thresholds and the start-up switches.
#include "hl7db/ebSQLQueryBase.h"

#include <gtest/gtest.h>

#include "SQLFixture.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7db/ebSQLPerformanceLog.h"
#include "hl7db/ebSQLiteQuery.h"
#include "store/SQLiteDB.h"

namespace halyard {
namespace {

// Keeps each slow statement instead of writing a file.
class TRecordingPerformanceLog : public TebInterfacedObject, public virtual ISQLPerformanceLog {
 public:
  // Keeps the method name and time only, as "TTest.Slow:4001"; the statement and its document are
  // dropped because the threshold test just counts entries.
  void LogSQL(const std::string& methodName, std::int64_t ms, const TStringList&,
              const std::string&) override {
    Records.push_back(methodName + ":" + std::to_string(ms));
  }
  void Reload() override {}
  std::vector<std::string> Records;
};

// Its class name is what the log writes as the owner, so the expected texts contain TOwner.
class TOwner : public TComponent {};

class SQLLoggingTest : public SQLTest {
 protected:
  // The base fixture comes first because the table is made through its FDb. The two rows give the
  // counts that later tests rely on.
  void SetUp() override {
    SQLTest::SetUp();
    FDb.Execute("CREATE TABLE t(id INTEGER, password TEXT)");
    FDb.Execute("INSERT INTO t VALUES(1, 'p1'), (2, 'p2')");
    Query = std::make_unique<TebSQLiteQuery>(&Owner);
    Query->SetDatabase(&FDb);
  }
  // The query points at FDb and may still hold a compiled statement, so it is destroyed before the
  // base fixture is taken down.
  void TearDown() override {
    Query.reset();
    SQLTest::TearDown();
  }
  void SetText(const std::string& sql) {
    Query->SQL().Clear();
    Query->SQL().Add(sql);
  }
  // Builds the document directly, without any log switch, and returns only its XML. A test that
  // also needs the Error flag calls BuildXMLLogMessage itself.
  std::string Doc(const std::string& logType = "T", bool dataSet = false) {
    return Query->BuildXMLLogMessage("TTest.Run", logType, dataSet, 0, 0, nullptr).XML;
  }
  // Uses a statement of its own on the same connection, so it sees changes that are not yet
  // committed and leaves Query's state alone.
  std::int64_t Count() {
    TSQLiteStatement count = FDb.Prepare("SELECT count(*) FROM t");
    count.Step();
    return count.ColumnInt64(0);
  }
  TOwner Owner;
  std::unique_ptr<TebSQLiteQuery> Query;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(SQLLoggingTest, OutsideATransactionTheDocumentSaysSo) {
  SetText("SELECT id FROM t");
  const std::string xml = Doc("SQL Pre-Execution");
  EXPECT_TRUE(Has(xml, "<QD_SQL_Log><Owner>TOwner</Owner><Method>TTest.Run</Method>"
                       "<LogType>SQL Pre-Execution</LogType><SQL>SELECT id FROM t"))
      << xml;
  // The match runs unbroken from the end of the SQL to the end of the document, so it also proves
  // that no plan, parameters or rows were written in between.
  EXPECT_TRUE(Has(xml, "</SQL><NoTransaction /></QD_SQL_Log>"))
      << xml;
}

TEST_F(SQLLoggingTest, InsideATransactionTheDocumentCarriesPlanParametersAndRows) {
  // The details appear only inside a transaction; without this line each document would end in
  // NoTransaction as in the test above.
  Query->Transaction().StartTransaction();
  struct Case {
    const char* Sql;
    bool Plan;
    bool DataSet;
  };
  // Plan follows the first word, whatever its case or leading blanks: SELECT and WITH get one,
  // INSERT does not. DataSet also needs a statement that only reads, which is why the last case
  // has true and false.
  const Case cases[] = {
      {"INSERT INTO t(id) VALUES(:id)", false, false},
      {"  insert INTO t(id) VALUES(:id)", false, false},
      {"SELECT id FROM t WHERE id > :id", true, true},
      {"with x AS (SELECT id FROM t WHERE id > :id) SELECT * FROM x", true, true},
      // Counted as returning rows by its first word, but it writes: never walked or run twice.
      {"WITH x AS (SELECT :id) DELETE FROM t WHERE id IN (SELECT * FROM x)", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sql);
    SetText(c.Sql);
    // Zero keeps both original rows in the "id > :id" cases, and it is the value that the
    // parameter check below expects in the XML.
    Query->ParamByName("id")->SetAsInteger(0);
    Query->Open();
    // Rows are asked for in every case, so a missing Dataset element is the query layer's own
    // choice and not the caller's.
    const std::string xml = Doc("T", true);
    EXPECT_EQ(Has(xml, "<Plan"), c.Plan) << xml;
    EXPECT_EQ(Has(xml, "<Dataset>"), c.DataSet) << xml;
    EXPECT_TRUE(Has(xml, "<Params><Param Index=\"0\" Name=\":id\">0</Param></Params>")) << xml;
    EXPECT_TRUE(Has(xml, "<TransactionID />")) << xml;
    Query->Close();
  }
  Query->Transaction().Rollback();
}

TEST_F(SQLLoggingTest, ParameterFailuresAndSecretsAreRecordedNotRaised) {
  Query->Transaction().StartTransaction();
  // Each of the three parameters takes a different way through the document: one without a type,
  // one masked for its name, one null.
  SetText("SELECT id, password FROM t WHERE id = :id OR password = :password OR :note IS NULL");
  // Clear leaves the parameter without a known type, so its value cannot be written as text. The
  // document then carries an Exception element in place of the value and sets Error, and the call
  // itself does not raise.
  Query->ParamByName("id")->Clear();
  Query->ParamByName("password")->SetAsString("hunter2");
  Query->ParamByName("note")->SetIsNull(true);
  Query->ParamByName("note")->SetSensitive(false);
  TSQLLogDocument doc = Query->BuildXMLLogMessage("M", "T", false, 0, 0, nullptr);
  EXPECT_TRUE(doc.Error);
  EXPECT_TRUE(Has(doc.XML, "<Param Index=\"0\" Name=\":id\" /><Exception ParamIndex=\"0\">"
                           "<ParamIndex>0</ParamIndex><ClassName>Exception</ClassName>"
                           "<Message>ParamDataType unknown</Message></Exception>"))
      << doc.XML;
  // The mask is <<masked>>, and it shows up here with its angle brackets escaped for XML. The
  // secret is hidden because of the parameter's name; the test never marks it as sensitive.
  EXPECT_TRUE(Has(doc.XML, "<Param Index=\"1\" Name=\":password\">&lt;&lt;masked&gt;&gt;</Param>"))
      << doc.XML;
  EXPECT_FALSE(Has(doc.XML, "hunter2"));
  EXPECT_TRUE(Has(doc.XML, "Name=\":note\">&lt;null&gt;</Param>")) << doc.XML;
  // Result columns of such names are masked too.
  SetText("SELECT id, password FROM t");
  Query->Open();
  doc = Query->BuildXMLLogMessage("M", "T", true, 0, 0, nullptr);
  // The count shows that the rows really were walked, so the missing "p1" below means it was
  // masked and not that the data set was left out.
  EXPECT_TRUE(Has(doc.XML, "<RecordCount>2</RecordCount>")) << doc.XML;
  EXPECT_FALSE(Has(doc.XML, "p1"));
  Query->Close();
  Query->Transaction().Rollback();
}

TEST_F(SQLLoggingTest, EachSwitchWritesItsOwnRecords) {
  // The ORDER BY makes the first row certain, which the check for id 1 further down depends on.
  SetText("SELECT id FROM t ORDER BY id");
  Query->OpenQueryLogged("TTest.Open");
  EXPECT_TRUE(FLog->Lines().empty());

  EnableSQLLogging();
  Query->OpenQueryLogged("TTest.Open");
  // Only the first switch is on at this point, so there is a record from before the execution but
  // none with rows.
  EXPECT_EQ(FLog->LinesWith("SQL Pre-Execution Log: ->TOwner:TTest.Open").size(), 1u);
  EXPECT_TRUE(FLog->LinesWith("Data Set Log").empty());

  // With both switches the rows are logged and the statement opened again: the caller still
  // finds the first row.
  FLog->Clear();
  EnableSQLResultLogging();
  Query->Transaction().StartTransaction();
  Query->OpenQueryLogged("TTest.Open");
  auto dataSet = FLog->LinesWith("SQL Execution Data Set Log: ->TOwner : TTest.Open");
  ASSERT_EQ(dataSet.size(), 1u);
  EXPECT_EQ(dataSet[0].Level, 3);
  EXPECT_TRUE(Has(dataSet[0].Text, "<RecordCount>2</RecordCount>"));
  // Logging walked the query to its end. Reading 1 here shows that it stands on the first row
  // again; a caller that loops until the end would otherwise find nothing.
  EXPECT_EQ(Query->GetFields(0).AsInteger(), 1);

  // A writing statement is never run twice, whatever its first word.
  SetText("WITH x AS (SELECT 1) DELETE FROM t WHERE id = (SELECT min(id) FROM t)");
  // The method name is a format with arguments, giving TTest.Delete. Both switches are still on,
  // so this is where a second run could happen.
  Query->ExecQueryLogged("TTest.%s", {std::string("Delete")});
  // Each run deletes the lowest id: one run leaves 1 of the 2 rows, a second run would leave 0.
  EXPECT_EQ(Count(), 1);
  Query->Transaction().Commit();
}

TEST_F(SQLLoggingTest, AFailedExecuteIsLoggedAndTheSameExceptionRaised) {
  SetText("INSERT INTO missing VALUES(1)");
  Query->Transaction().StartTransaction();
  // A hand-written try is used because the test goes on to compare the message and then the log;
  // reaching FAIL means that the error was swallowed.
  try {
    Query->ExecQueryLogged("TTest.Insert");
    FAIL() << "nothing raised";
  } catch (const ESQLite3& e) {
    EXPECT_EQ(std::string(e.what()), "no such table: missing");
  }
  auto failure = FLog->LinesWith("SQL Execution Failed Execution Log: ->TOwner : TTest.Insert");
  ASSERT_EQ(failure.size(), 1u);
  EXPECT_EQ(failure[0].Level, 2);
  EXPECT_TRUE(Has(failure[0].Text, "<Exception ClassName=\"ESQLite3\">no such table: missing"))
      << failure[0].Text;
  // A second Exception element, marked with the action Prepare, stands in the same document beside
  // the error that stopped the execution.
  EXPECT_TRUE(Has(failure[0].Text, "<Exception Action=\"Prepare\">")) << failure[0].Text;
  Query->Transaction().Rollback();

  // A failing prepare: the exception and the statement, then the same exception.
  SetText("SELEKT");
  EXPECT_THROW(Query->PrepareLogged("TTest.Prepare"), ESQLite3);
  EXPECT_EQ(FLog->LinesWith("Error Preparing SQL Query").size(), 1u);
}

TEST_F(SQLLoggingTest, SlowStatementsPassTheirThresholdsStrictly) {
  auto performance = MakeRef<TRecordingPerformanceLog>();
  SetSQLPerformanceLog(performance);
  // A TDateTime counts days, so the fraction .5 is noon. The clock stands still, which makes every
  // elapsed time below exact and independent of the machine's speed.
  TDateTime now = 45000.5;
  SetSQLClock([&] { return now; });
  SetText("SELECT 1");
  struct Case {
    int Ms;
    bool Logged;
    bool Recorded;
  };
  // The limits themselves do not count: 2000 ms writes nothing and 2001 writes the log line; 4000
  // is still only a line, while 4001 also goes to the performance log.
  const Case cases[] = {{2000, false, false}, {2001, true, false}, {4000, true, false},
                        {4001, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ms);
    FLog->Clear();
    performance->Records.clear();
    // There are 86,400,000 ms in a day, so the start lies c.Ms before the fixed clock. Near 45000
    // a double resolves about 0.0006 ms, so the difference may be a hair off the whole number that
    // the log line must show.
    const TDateTime start = now - c.Ms / 86400000.0;
    Query->LogSQLPost("TTest.Slow", start);
    EXPECT_EQ(FLog->LinesWith("SQL Execution Time(ms): " + std::to_string(c.Ms)).size(),
              c.Logged ? 1u : 0u);
    EXPECT_EQ(performance->Records.size(), c.Recorded ? 1u : 0u);
    // LogSQL obeys the same upper limit and adds to the same records: at 4001 ms the count goes
    // from 1 to 2, below that it stays 0.
    Query->LogSQL("TTest.Slow", start);
    EXPECT_EQ(performance->Records.size(), c.Recorded ? 2u : 0u);
  }
}

TEST(SQLLoggingSwitches, ComeFromTheCommandLineOrTheSettings) {
  struct Case {
    std::vector<std::string> Args;
    bool FromSettings;
    bool Logging;
    bool Results;
  };
  // The dash is required, case does not matter and the switch may stand after other arguments. The
  // two switches are independent: asking for results does not turn on the statement log. The last
  // row has no arguments and takes both from the settings.
  const Case cases[] = {
      {{}, false, false, false},
      {{"-EnableSQLLogging"}, false, true, false},
      {{"x", "-enablesqlresultlogging"}, false, false, true},
      {{"enablesqllogging"}, false, false, false},
      {{}, true, true, true},
  };
  for (const Case& c : cases) {
    // The switches are shared by the whole process, so each case starts from a reset; otherwise
    // one turned on by an earlier row would still be on in the next. The reset after the loop does
    // the same for later tests.
    ResetSQLLoggingSwitches();
    ApplySQLLoggingSwitches(c.Args, c.FromSettings, c.FromSettings);
    EXPECT_EQ(SQLLoggingEnabled(), c.Logging);
    EXPECT_EQ(SQLResultLoggingEnabled(), c.Results);
  }
  ResetSQLLoggingSwitches();
}

}  // namespace
}  // namespace halyard
