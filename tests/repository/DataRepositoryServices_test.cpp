// The repository's front door: switched off and master instances, the user-codes table's name,
// tables read as segments, search texts, when the periodic update is due, subscriptions and the
// subscribed update.
#include <gtest/gtest.h>

#include "RepositorySyncFixture.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "core/StringList.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryServices.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/RepositoryExceptions.h"
#include "repository/UserCodesSQLite.h"

namespace halyard {
namespace {

// Replies put in the Server queue are handed out in order, so a test queues them before the call
// that fetches. Requests() keeps what was sent, which lets a test prove that nothing went out.
class ServicesTest : public RepositorySyncTest {
 protected:
  TRef<IDataRepositoryConfig> Config() { return FrameworkConfig()->DataRepositoryConfig(); }
  // Read back through the configuration, so the result shows what was stored. An empty string
  // means no subscription.
  std::string Subscribed() {
    TStringList tables;
    Config()->LoadSubscribedTables(tables);
    return tables.CommaText();
  }
  // The metadata reply naming `table` with the upstream pointer `pointer`.
  static std::string MetaData(const std::string& table, const std::string& pointer) {
    // The last field is the table's identifier. G0 matches the tables HoldTable makes, so such a
    // reply describes the same table with newer data, not a replacement.
    return SyncReply("RDT|" + table + "|" + pointer + "|2|true|G0\r");
  }
  static std::string Batch(const std::string& rows, const std::string& pointer) {
    // The pointer in DSC becomes the local table's new pointer and the first part of TableState,
    // as in "P1|RDT|1||one|".
    return SyncReply("QAK|R1$true$G0|OK\r" + std::string(kSyncRDF) + rows + "DSC|" + pointer +
                     "\r");
  }
  std::vector<std::string> Procedures() {
    std::vector<std::string> names;
    for (const TFakeHL7Request& request : Server->Requests()) {
      const std::string spr = SPRLine(request.Body);
      // The procedure name stands between the first "||" and the next "^". In
      // "SPR|DATA_REPOSITORY||DATA_UPDATE^^L|" the "||" is at 19, so start is 21 and the 11
      // characters up to the "^" at 32 are DATA_UPDATE. Each request must hold an SPR line of this
      // shape.
      const std::size_t start = spr.find("||") + 2;
      names.push_back(spr.substr(start, spr.find('^', start) - start));
    }
    return names;
  }
};

TEST_F(ServicesTest, SwitchedOffEverythingIsInert) {
  { HoldTable(*DataRepositoryWriter(), "Codes"); }
  // Switched off after Codes is held, so the negative answers below come from the switch and not
  // from an absent table.
  Config()->SetEnabled(false);
  THL7ComboBase holder;
  holder.LoadFromString("MSH|^~\\&|A|B\r");
  EXPECT_FALSE(DataRepositoryTableToRDT("Codes", holder.HL7Decoder(), ""));
  // Not even the RDF segment is added, unlike a search without hits, which appends it.
  EXPECT_EQ(holder.AsString(), "MSH|^~\\&|A|B\r");
  EXPECT_FALSE(DataRepositoryTableExists("Codes"));
  EXPECT_TRUE(DataRepositoryRDTList("Codes", "").empty());
  EXPECT_EQ(UpdateAllDataRepositoryTables(), 0);
  EXPECT_EQ(UpdateSubscribedDataRepositoryTables(), 0);
  EXPECT_FALSE(CheckSubscribedDataRepositoryUpdate());
  // These three return nothing and must not raise. That they had no effect is checked below
  // through the user-codes file, the subscriptions and the request list.
  SubscribeDataRepositoryTable("Titles");
  RequestDataRepositoryTableUpdate("Codes");
  AddDataRepositoryUserCode("Codes", "anna", "text");
  EXPECT_EQ(SendDataRepositoryUserCodesToMaster(), 0);
  EXPECT_FALSE(UserCodesDatabaseExists());
  EXPECT_EQ(Subscribed(), "");
  EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(ServicesTest, TheMasterAsksNoServer) {
  FrameworkConfig()->ServerParameters()->SetMasterServer(true);
  EXPECT_EQ(UpdateAllDataRepositoryTables(), 0);
  // The update stamps the time although it fetched nothing.
  EXPECT_EQ(DataRepositoryReader()->Database().LastUpdated(), FNow);
  EXPECT_EQ(UpdateSubscribedDataRepositoryTables(), 0);
  // A master is not due even when it has never run a subscribed update. In WhenTheUpdateIsDue the
  // same first call returns true on an instance that is not a master.
  EXPECT_FALSE(CheckSubscribedDataRepositoryUpdate());
  SubscribeDataRepositoryTable("Titles");
  RequestDataRepositoryTableUpdate("Titles");
  AddDataRepositoryUserCode("Titles", "anna", "text");
  EXPECT_EQ(SendDataRepositoryUserCodesToMaster(), 0);
  EXPECT_EQ(Subscribed(), "");
  EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(ServicesTest, TheUserCodesTableByName) {
  EXPECT_FALSE(DataRepositoryTableExists("User Codes")) << "no user-codes file yet";
  // The first code added creates the user-codes file, which is what makes the table name exist on
  // the next line.
  AddDataRepositoryUserCode("Titles", "anna", "Report A");
  EXPECT_TRUE(DataRepositoryTableExists("User Codes"));
  EXPECT_FALSE(DataRepositoryTableExists("user codes")) << "other case: a repository table";
  // The code is already stored, but it is reported only while its table is held. The same question
  // gives true once Titles is there.
  EXPECT_FALSE(DataRepositoryUserCodeExists("Titles", "Report A")) << "Titles is not held";
  { HoldTable(*DataRepositoryWriter(), "Titles"); }
  EXPECT_TRUE(DataRepositoryUserCodeExists("Titles", "Report A"));
  EXPECT_FALSE(DataRepositoryUserCodeExists("Titles", "  "));
  // Neither a subscription nor an update request ever goes to the server for it.
  SubscribeDataRepositoryTable("USER CODES");
  // Unlike the existence check above, subscriptions and update requests recognise this name in any
  // case.
  RequestDataRepositoryTableUpdate("user codes");
  EXPECT_EQ(Subscribed(), "");
  EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(ServicesTest, TablesReadAsSegments) {
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    // The flag turns the full-text index on. Both kinds of table must give the same rows for an
    // empty search, while a search takes a different path: Plain finds "tw" inside "two".
    HoldTable(*writer, "Indexed", true);
    HoldTable(*writer, "Plain", false);
  }
  // Found is the expected return value, and Rows is what must follow the RDF segment in the
  // message.
  struct Case {
    const char* Table;
    const char* Search;
    bool Found;
    const char* Rows;
  };
  const Case cases[] = {
      {"Indexed", "", true, "RDT|1||one\rRDT|2||two\r"},
      {"Plain", "", true, "RDT|1||one\rRDT|2||two\r"},
      {"Indexed", "two", true, "RDT|2||two\r"},
      {"Plain", "tw", true, "RDT|2||two\r"},
      {"Indexed", "nothing", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Table) + " " + c.Search);
    THL7ComboBase holder;
    holder.LoadFromString("MSH|^~\\&|A|B\r");
    EXPECT_EQ(DataRepositoryTableToRDT(c.Table, holder.HL7Decoder(), c.Search), c.Found);
    // The RDF segment is appended even when no row matches, so "nothing" returns false and still
    // leaves a header behind the MSH.
    EXPECT_EQ(holder.AsString(),
              "MSH|^~\\&|A|B\rRDF|3|Key^ST~DeleteDate^TS~Name^ST\r" + std::string(c.Rows));
  }
  // This list holds rows without the RDF segment, hence 2 and not 3.
  EXPECT_EQ(DataRepositoryRDTList("Plain", "").size(), 2u) << "through the installed seam";
  EXPECT_TRUE(DataRepositoryTableExists("plain"));

  THL7ComboBase holder;
  // Caught by hand and not with EXPECT_THROW, because the message text is part of what is checked.
  try {
    DataRepositoryTableToRDT("bad/name", holder.HL7Decoder(), "");
    ADD_FAILURE() << "a bad name is refused";
  } catch (const EDataRepository& e) {
    EXPECT_STREQ(e.what(), "Data repository table name \"bad/name\" is invalid: Table name "
                           "cannot contain the character \"/\".");
  }
  try {
    DataRepositoryTableToRDT("Missing", holder.HL7Decoder(), "");
    ADD_FAILURE() << "a missing table is refused";
  } catch (const EDataRepository& e) {
    EXPECT_STREQ(e.what(), "Data repository table \"Missing\" does not exist.");
  }
  // Asking whether a badly named table exists gives false, where reading it raises.
  EXPECT_FALSE(DataRepositoryTableExists("bad/name"));
}

TEST_F(ServicesTest, SearchTextsForTheIndex) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  // Each term ends up in double quotes, so words such as OR lose their meaning as operators.
  // Spaces, "|" and ":" separate terms, while a hyphen becomes a space inside one term: "a  b-c"
  // gives "a" and the phrase "b c". Typed quotes keep words together, a star survives only at the
  // end of a word, with repeats reduced to one, and text without any word gives an empty string.
  const Case cases[] = {
      {"x-ray chest", "\"x ray\" \"chest\""},
      {"\"x-ray\" chest", "\"x ray\" \"chest\""},
      {"a\"b\"c\"", "\"abc\""},
      {"plain words  \"kept\"", "\"plain\" \"words\" \"kept\""},
      {"\"heart fail*\" lung*", "\"heart fail*\" \"lung*\""},
      {"a  b-c", "\"a\" \"b c\""},
      {"glu*|PATH", "\"glu*\" \"PATH\""},
      {"a (b**|PATH", "\"a\" \"b*\" \"PATH\""},
      {"OR AND NEAR(", "\"OR\" \"AND\" \"NEAR\""},
      {"caf\xC3\xA9:x", "\"caf\xC3\xA9\" \"x\""},
      {"( ) * \"\"", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrepareDataRepositorySearchString(c.Text), c.Expected) << c.Text;
}

// Text typed into a search box is never query syntax: whatever it holds, the search gives rows
// or none, as typed, with the prefix star the report titles add, and with the star and request
// type the order codes add.
TEST_F(ServicesTest, HostileSearchTextsGiveRowsOrNoneAndNeverRaise) {
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    HoldTable(*writer, "Indexed", true);
    // This row holds the operator words as ordinary text, so a search for OR has something to find
    // if it is treated as a word.
    writer->Database().AddData("Indexed", 3, "RDT|3||near or and|PATH");
  }
  const char* hostile[] = {"(", ")", "\"", "OR", "AND x", "NEAR(", "*", "a:b", "-x",
                           "a (b*", "\"a\" OR", "^one", "one -two", "NOT", "x\"\"y"};
  for (const char* text : hostile) {
    for (const std::string& search :
         {std::string(text), std::string(text) + "*", std::string(text) + "*|PATH"}) {
      SCOPED_TRACE(search);
      THL7ComboBase holder;
      holder.LoadFromString("MSH|^~\\&|A|B\r");
      // The return value is ignored on purpose: either answer is fine here as long as nothing is
      // raised.
      EXPECT_NO_THROW(DataRepositoryTableToRDT("Indexed", holder.HL7Decoder(), search));
    }
  }
  struct Case {
    const char* Search;
    std::size_t Rows;
  };
  // The rows hold "one", "two" and "near or and" with PATH. All terms must match, so "one -two"
  // finds none; as an exclusion it would have found the first row. "o*" finds "one" and "or". "("
  // contains no word and finds nothing, although a truly empty search returns all rows.
  const Case found[] = {
      {"OR", 1}, {"near*|PATH", 1}, {"(", 0}, {"t*", 1}, {"o*", 2}, {"one -two", 0}, {"a:b", 0}};
  for (const Case& c : found) {
    SCOPED_TRACE(c.Search);
    EXPECT_EQ(DataRepositoryRDTList("Indexed", c.Search).size(), c.Rows);
  }
  // A page of text pasted into a search box: the index would refuse thousands of words.
  std::string pasted;
  for (int word = 0; word < 5000; ++word) pasted += "o* ";
  // The terms are all the same, so cutting the list short does not change the result: "one" and
  // "or" still match.
  EXPECT_EQ(DataRepositoryRDTList("Indexed", pasted).size(), 2u);
  std::size_t strings = 0;
  for (char c : PrepareDataRepositorySearchString(pasted)) strings += c == '"';
  // Two quote characters for each term, so 5000 words are cut to 64 terms. Equal terms are not
  // merged.
  EXPECT_EQ(strings, 2u * 64);
}

TEST_F(ServicesTest, WhenTheUpdateIsDue) {
  Config()->SetUpdateIntervalMinutes(30);
  // TDateTime counts in days, so a minute is 1/1440.
  const TDateTime minute = 1.0 / (24 * 60);
  EXPECT_FALSE(IsDataRepositoryUpdateDue(FNow - 29.9 * minute));
  EXPECT_TRUE(IsDataRepositoryUpdateDue(FNow - 30 * minute));
  // A last update further ahead than the interval counts as due. Otherwise a clock set back would
  // block updates until it caught up again.
  EXPECT_TRUE(IsDataRepositoryUpdateDue(FNow + 31 * minute)) << "a clock set back";
  // An interval of 0 acts as 1 minute: half a minute ago is not due, a full minute ago is.
  Config()->SetUpdateIntervalMinutes(0);
  EXPECT_FALSE(IsDataRepositoryUpdateDue(FNow - 0.5 * minute));
  EXPECT_TRUE(IsDataRepositoryUpdateDue(FNow - minute)) << "below 1 is 1";

  // Never updated: due at once. Nothing subscribed or held asks no server.
  EXPECT_TRUE(CheckSubscribedDataRepositoryUpdate());
  EXPECT_TRUE(Server->Requests().empty());
  // The time is stamped even though there was nothing to fetch, which is why the second check
  // returns false.
  EXPECT_EQ(DataRepositoryReader()->Database().SubscribedLastUpdated(), FNow);
  EXPECT_FALSE(CheckSubscribedDataRepositoryUpdate()) << "just updated";
}

TEST_F(ServicesTest, SubscribingFillsTheTableOnce) {
  // One reply is enough: subscribing asks for the table's data straight away, without a metadata
  // request first.
  Server->QueueReply(Batch("RDT|1||one\r", "P1"));
  SubscribeDataRepositoryTable("Titles");
  EXPECT_EQ(Subscribed(), "Titles");
  EXPECT_EQ(TableState(DataRepositoryReader()->Database(), "Titles"), "P1|RDT|1||one|");
  // Names are compared without regard to case, and the first spelling stays in the list.
  SubscribeDataRepositoryTable("TITLES");
  EXPECT_EQ(Subscribed(), "Titles");
  EXPECT_EQ(Server->Requests().size(), 1u) << "a held table is not fetched again";
  // A bad name is dropped without an exception, and the list stays as it was.
  SubscribeDataRepositoryTable("bad/name");
  EXPECT_EQ(Subscribed(), "Titles");
}

TEST_F(ServicesTest, TheSubscribedUpdateFetchesOutOfDateTables) {
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    HoldTable(*writer, "Held");     // held locally, not subscribed: takes part
    HoldTable(*writer, "Current");  // up to date
    HoldTable(*writer, "Replaced");
  }
  TStringList subscribed;
  // Lower case on purpose: it must match the server's "Wanted", and the local table then takes the
  // server's spelling.
  subscribed.Add("wanted");
  Config()->SaveSubscribedTables(subscribed);
  // Three tables need data: Held because its pointer went from 10 to 11, Wanted because it is
  // subscribed but not held, and Replaced because its identifier changed. Current has the same
  // pointer and identifier, Other is neither held nor subscribed, and User Codes is left out. The
  // batches below must be queued in the order the tables are fetched.
  Server->QueueReply(SyncReply("RDT|Held|11|3|true|G0\rRDT|Wanted|5|1|true|GW\r"
                               "RDT|Current|10|2|true|G0\rRDT|Other|7|1|true|GO\r"
                               "RDT|User Codes|9|1|true|GU\rRDT|Replaced|3|1|true|G-NEW\r"));
  Server->QueueReply(Batch("RDT|3||three\r", "11"));
  Server->QueueReply(Batch("RDT|9||nine\r", "5"));
  Server->QueueReply(Batch("RDT|1||uno\r", "3"));
  EXPECT_EQ(UpdateSubscribedDataRepositoryTables(), 3);
  // One metadata request covers all tables, followed by one data request for each table to be
  // fetched.
  EXPECT_EQ(Procedures(), (std::vector<std::string>{"RETRIEVE_TABLE_META_DATA", "DATA_UPDATE",
                                                    "DATA_UPDATE", "DATA_UPDATE"}));
  TRef<IDataRepositoryReader> reader = DataRepositoryReader();
  EXPECT_EQ(reader->Database().SubscribedLastUpdated(), FNow);
  // Same identifier, so the new row joins the two already held.
  EXPECT_EQ(TableState(reader->Database(), "Held"), "11|RDT|1||one|RDT|2||two|RDT|3||three|");
  EXPECT_EQ(TableState(reader->Database(), "Wanted"), "5|RDT|9||nine|");
  EXPECT_FALSE(reader->Database().TableExists("Other"));
}

TEST_F(ServicesTest, AReplacedServerTableIsRebuilt) {
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    HoldTable(*writer, "Held");
    HoldTable(*writer, "Current");
    HoldTable(*writer, "Replaced");
  }
  Server->QueueReply(SyncReply("RDT|Held|11|3|true|G0\rRDT|Current|10|2|true|G0\r"
                               "RDT|Replaced|3|1|true|G-NEW\r"));
  Server->QueueReply(Batch("RDT|3||three\r", "11"));
  Server->QueueReply(Batch("RDT|1||uno\r", "3"));
  EXPECT_EQ(UpdateSubscribedDataRepositoryTables(), 2);
  TRef<IDataRepositoryReader> reader = DataRepositoryReader();
  EXPECT_EQ(TableState(reader->Database(), "Held"), "11|RDT|1||one|RDT|2||two|RDT|3||three|");
  EXPECT_EQ(TableState(reader->Database(), "Current"), "10|RDT|1||one|RDT|2||two|");
  // The old row 2 is gone and row 1 has its new text, so the table was emptied first and not
  // merged into.
  EXPECT_EQ(TableState(reader->Database(), "Replaced"), "3|RDT|1||uno|");
  // The identifier comes from the metadata reply; the batch itself still carries G0.
  EXPECT_EQ(reader->Database().RetrieveTableUniqueIdentifier("Replaced"), "G-NEW");
  // The rebuild asks from pointer 0. Continuing from the old local pointer 10 would be meaningless
  // for a new table whose own pointer is 3.
  EXPECT_EQ(SPRLine(Server->Requests().back().Body),
            "SPR|DATA_REPOSITORY||DATA_UPDATE^^L|TableName^Replaced~DSC^0");
}

TEST_F(ServicesTest, AFailedTableStopsTheUpdateAndKeepsItDue) {
  { HoldTable(*DataRepositoryWriter(), "Held"); }
  const TDateTime before = DataRepositoryReader()->Database().SubscribedLastUpdated();
  Server->QueueReply(MetaData("Held", "11"));
  Server->QueueReply(SyncReply("RDT|3||three\r"));  // no DSC
  EXPECT_THROW(UpdateSubscribedDataRepositoryTables(), EDataRepository);
  TRef<IDataRepositoryReader> reader = DataRepositoryReader();
  // Row 3 did arrive, but without a DSC pointer the batch is not kept: rows and pointer stay as
  // they were.
  EXPECT_EQ(TableState(reader->Database(), "Held"), "10|RDT|1||one|RDT|2||two|");
  EXPECT_EQ(reader->Database().SubscribedLastUpdated(), before) << "still due";
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TEST_F(ServicesTest, TheConfigurationPagesAdministration) {
  TRef<IDataRepositoryAdmin> admin = DataRepositoryAdmin();
  ASSERT_TRUE(admin) << "installed by the registration";
  admin->AddTable("Plain", "RDF|3|Key^ST~DeleteDate^TS~Name^ST", false, "G0");
  // SQLite reserves names beginning with "sqlite_" for itself, so such a table must be refused.
  EXPECT_THROW(admin->AddTable("sqlite_x", "RDF|1|Key^ST", false, ""), EDataRepository);
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().AddData("Plain", 1, "RDT|1||one");
  }
  const std::vector<std::string> expected = {"RDF|3|Key^ST~DeleteDate^TS~Name^ST", "RDT|1||one"};
  EXPECT_EQ(admin->TableToRDT("Plain", "RDT*"), expected) << "the default selects every row";
  EXPECT_EQ(admin->TableToRDT("Plain", ""), expected);
  const std::vector<TDataRepositoryTableMetaData> items = admin->TableMetaData(true);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Name, "Plain");
  EXPECT_EQ(items[0].RecordCount, 1);
  EXPECT_FALSE(items[0].FullTextSearch);
  // Problems come back as a list, here one for the leading space, where AddTable raises.
  EXPECT_EQ(admin->TableNameProblems(" x").size(), 1u);
  std::string cleaned;
  EXPECT_TRUE(admin->CleanTableName(" a/b ", cleaned));
  EXPECT_EQ(cleaned, "ab");
}

// A pooled reader that was lent before a reset must not keep reading (or a writer keep writing)
// the deleted file: the new database is the one every later handle and a fresh process sees.
TEST_F(ServicesTest, AResetOrDeletionLeavesNoConnectionOnTheOldFile) {
  TRef<IDataRepositoryAdmin> admin = DataRepositoryAdmin();
  for (const bool fullReset : {true, false}) {
    SCOPED_TRACE(fullReset ? "full reset" : "delete, then create");
    admin->AddTable("Old", "RDF|3|Key^ST~DeleteDate^TS~Name^ST", true, "G0");
    {
      // Two connections of the pool that have read the old file.
      TRef<IDataRepositoryReader> first = DataRepositoryReader();
      // The first handle is still lent out, so the pool has to supply a second connection. Both go
      // back at the end of the block, before the file is replaced.
      TRef<IDataRepositoryReader> second = DataRepositoryReader();
      EXPECT_TRUE(first->Database().TableExists("Old"));
      EXPECT_TRUE(second->Database().TableExists("Old"));
    }
    if (fullReset) {
      admin->FullReset();
    } else {
      admin->DeleteDatabase();
      EXPECT_FALSE(admin->DatabaseExists());
      admin->CreateDatabase();
    }
    EXPECT_TRUE(admin->DatabaseExists());
    admin->AddTable("New", "RDF|3|Key^ST~DeleteDate^TS~Name^ST", true, "G1");
    {
      // The writer has its own block so that it is returned before the readers look for the row's
      // table.
      TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
      writer->Database().AddData("New", 1, "RDT|1||one");
    }
    {
      TRef<IDataRepositoryReader> first = DataRepositoryReader();
      TRef<IDataRepositoryReader> second = DataRepositoryReader();
      for (IDataRepositoryReader* reader : {first.get(), second.get()}) {
        EXPECT_FALSE(reader->Database().TableExists("Old"));
        EXPECT_TRUE(reader->Database().TableExists("New"));
      }
    }
    // Every connection closed: what was written is in the file itself.
    FreeDataRepositoryPools();
    EXPECT_TRUE(admin->TableExists("New"));
    // The RDF segment and one row, read after the pools were freed.
    EXPECT_EQ(admin->TableToRDT("New", "").size(), 2u);
    admin->DeleteTable("New");
  }
}

TEST_F(ServicesTest, FullTextSearchSwitchedOffAndOnStillFindsTheRows) {
  TRef<IDataRepositoryAdmin> admin = DataRepositoryAdmin();
  admin->AddTable("Words", "RDF|3|Key^ST~DeleteDate^TS~Name^ST", false, "G0");
  {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    // Both rows are added while the index is off, so switching it on has to index rows that
    // already exist. The last step repeats this after the index was dropped.
    writer->Database().AddData("Words", 1, "RDT|1||apple pie");
    writer->Database().AddData("Words", 2, "RDT|2||banana");
  }
  struct Case {
    const char* Step;
    bool FullText;
  };
  for (const Case& c : {Case{"on", true}, Case{"off", false}, Case{"on again", true}}) {
    SCOPED_TRACE(c.Step);
    if (c.FullText)
      admin->EnableFullTextSearch("Words");
    else
      admin->DisableFullTextSearch("Words");
    const std::vector<TDataRepositoryTableMetaData> items = admin->TableMetaData(false);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].FullTextSearch, c.FullText);
    // The search must give the same result with and without the index, so a user does not notice
    // the switch.
    EXPECT_EQ(admin->TableToRDT("Words", "apple"),
              (std::vector<std::string>{"RDF|3|Key^ST~DeleteDate^TS~Name^ST", "RDT|1||apple pie"}));
    // The RDF segment plus two rows.
    EXPECT_EQ(admin->TableToRDT("Words", "").size(), 3u) << "an empty search reads every row";
  }
}

}  // namespace
}  // namespace halyard
