// The update exchange with the server: requests as sent, a table made and filled from an empty
// file in batches, replies refused whole, the full-text flag and identifier of QAK-1, the switch
// to the server's database file, the table list, user codes sent to the master and the new file
// name.
#include <gtest/gtest.h>

#include <filesystem>

#include "RepositoryFixture.h"
#include "RepositorySyncFixture.h"
#include "core/Exception.h"
#include "repository/DataRepositoryHL7Producer.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RepositoryExceptions.h"
#include "repository/UserCodesSQLite.h"

namespace halyard {
namespace {

using ProducerTest = RepositorySyncTest;

TEST_F(ProducerTest, FillsANewTableBatchByBatch) {
  // QAK carries the request tag with the full-text flag and the table's identifier, RDF makes the
  // new table, and the RDT rows and the DSC pointer fill it. Replies are queued first because the
  // request takes the next one.
  Server->QueueReply(SyncReply("QAK|R1$true$GUID-1|OK\r" + std::string(kSyncRDF) +
                               "RDT|1||one\rRDT|2||two\rDSC|P1\r"));
  TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
  NewDataRepositoryHL7Producer()->UpdateData(*writer, "Codes");
  EXPECT_EQ(SPRLine(Server->Requests().back().Body),
            "SPR|DATA_REPOSITORY||DATA_UPDATE^^L|TableName^Codes~DSC")
      << "a new table sends an empty pointer";
  EXPECT_NE(Server->Requests().back().Body.find("MSH|^~\\&|"), std::string::npos);
  EXPECT_NE(Server->Requests().back().Body.find("|SPQ^Z22|"), std::string::npos);
  TDataRepositorySQLiteTable& database = writer->Database();
  EXPECT_TRUE(database.RetrieveFullTextSearchConfig("Codes"));
  EXPECT_EQ(database.RetrieveTableUniqueIdentifier("Codes"), "GUID-1");
  // TableState puts the stored pointer first and the rows after it, so one comparison covers both:
  // the pointer has moved to P1 together with the rows.
  EXPECT_EQ(TableState(database, "Codes"), "P1|RDT|1||one|RDT|2||two|");

  // The next batch sends the stored pointer; a known key replaces its row, a new one is added.
  Server->QueueReply(SyncReply("QAK|R1$true$GUID-1|OK\r" + std::string(kSyncRDF) +
                               "RDT|2||deux\rRDT|3||three\rDSC|P2\r"));
  NewDataRepositoryHL7Producer()->UpdateData(*writer, "Codes");
  EXPECT_EQ(SPRLine(Server->Requests().back().Body),
            "SPR|DATA_REPOSITORY||DATA_UPDATE^^L|TableName^Codes~DSC^P1");
  EXPECT_EQ(TableState(database, "Codes"), "P2|RDT|1||one|RDT|2||deux|RDT|3||three|");
}

TEST_F(ProducerTest, ARefusedReplyStoresNothing) {
  TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
  HoldTable(*writer, "Codes");
  const std::string before = TableState(writer->Database(), "Codes");
  struct Case {
    const char* Name;
    std::string Table;
    std::string Body;
  };
  // The good row before the bad one is the point: 2||changed could be stored by the time key x is
  // met, and the comparison with the state before shows it was undone or never written. The Fresh
  // cases do the same for the table itself.
  const Case cases[] = {
      {"key not an integer", "Codes", "RDT|2||changed\rRDT|x||bad\rDSC|P9\r"},
      {"empty key", "Codes", "RDT|||bad\rDSC|P9\r"},
      {"no DSC", "Codes", "RDT|2||changed\rRDT|5||five\r"},
      {"new table without QAK", "Fresh", std::string(kSyncRDF) + "RDT|1||one\rDSC|P9\r"},
      {"rows of a new table without RDF", "Fresh", "QAK|R1$true$G|OK\rRDT|1||one\rDSC|P9\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // One writer serves the whole list, so a refused reply must also leave it fit for the next
    // update.
    Server->QueueReply(SyncReply(c.Body));
    EXPECT_THROW(NewDataRepositoryHL7Producer()->UpdateData(*writer, c.Table), Exception);
    EXPECT_EQ(TableState(writer->Database(), "Codes"), before);
    EXPECT_FALSE(writer->Database().TableExists("Fresh"));
  }
  // An error reply raises before anything is stored.
  Server->QueueReply("MSH|^~\\&|SRV|FAC||C|20260101||ACK|R1|P|2.3.1\rMSA|AE|R1|refused\r"
                     "ERR|^^^207&Application internal error&HL70357\r");
  EXPECT_THROW(NewDataRepositoryHL7Producer()->UpdateData(*writer, "Codes"), Exception);
  EXPECT_EQ(TableState(writer->Database(), "Codes"), before);
}

TEST_F(ProducerTest, TheQueryTagGivesFullTextAndIdentifier) {
  struct Case {
    const char* Tag;
    bool FullText;
    const char* Identifier;
  };
  // The tag is split at $: part two is the flag, part three the identifier, and later parts are
  // ignored. R1$0$G-2 gives false and G-2; a missing or unreadable flag, as in R1 and R1$junk$G-3,
  // counts as true.
  const Case cases[] = {
      {"R1", true, ""},         {"R1$false", false, ""},   {"R1$0$G-2", false, "G-2"},
      {"R1$junk$G-3", true, "G-3"}, {"$true$G-4$extra", true, "G-4"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tag);
    // Flag and identifier are kept per table, so each case gets a new one, T1 to T5. No rows and
    // an empty pointer are enough to create it.
    const std::string table = "T" + std::to_string(++n);
    Server->QueueReply(SyncReply("QAK|" + std::string(c.Tag) + "|OK\r" + kSyncRDF + "DSC|\r"));
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    NewDataRepositoryHL7Producer()->UpdateData(*writer, table);
    EXPECT_EQ(writer->Database().RetrieveFullTextSearchConfig(table), c.FullText);
    EXPECT_EQ(writer->Database().RetrieveTableUniqueIdentifier(table), c.Identifier);
  }
}

TEST_F(ProducerTest, TheServersDatabaseIdentifierPicksTheFile) {
  Server->QueueReply(SyncReply("QAK|R1$true$G|OK\r" + std::string(kSyncRDF) +
                                   "RDT|1||one\rDSC|P1\r",
                               "UPSTREAM-7"));
  {
    // The writer is released at the end of the block, before the pool is asked and a reader opened
    // on the file it switched to.
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    NewDataRepositoryHL7Producer()->UpdateData(*writer, "Codes");
  }
  EXPECT_TRUE(std::filesystem::exists(Base() + "data_repository/UPSTREAM-7.db3"));
  EXPECT_EQ(DataRepositoryPool().DatabaseIdentifier(), "UPSTREAM-7");
  TRef<IDataRepositoryReader> reader = DataRepositoryReader();
  EXPECT_EQ(TableState(reader->Database(), "Codes"), "P1|RDT|1||one|");
  // The identifier names a file inside the repository folder only; one with nothing usable is
  // refused before anything is stored.
  Server->QueueReply(SyncReply("QAK|R1$true$G|OK\r" + std::string(kSyncRDF) + "DSC|P2\r",
                               "../../up"));
  TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
  // Path characters are dropped and the rest is put in upper case, so ../../up becomes UP.db3 in
  // the repository folder.
  NewDataRepositoryHL7Producer()->UpdateData(*writer, "Codes");
  EXPECT_TRUE(std::filesystem::exists(Base() + "data_repository/UP.db3"));
  Server->QueueReply(SyncReply("QAK|R1$true$G|OK\rDSC|P3\r", "../.."));
  EXPECT_THROW(NewDataRepositoryHL7Producer()->UpdateData(*writer, "Codes"), EDataRepository);
  // The writer now works on UP.db3, hence P2 with no rows instead of the row one in UPSTREAM-7;
  // the refused reply did not move the pointer to P3.
  EXPECT_EQ(TableState(writer->Database(), "Codes"), "P2|");
}

TEST_F(ProducerTest, TheTableListOfTheServer) {
  // Segment names match in any case, so rdt counts as a row, and the RDF segment is not listed.
  // Unreadable fields fall back: many becomes 0 records and maybe becomes full text on.
  Server->QueueReply(SyncReply("RDT|Codes|P5|12|false|G1\rrdt|Titles|P6|many|maybe|G2\r"
                               "RDF|1|x^ST\r",
                               "DB-1"));
  TRef<IDataRepositoryTableMetaData> list = NewDataRepositoryHL7Producer()->RetrieveTableMetaData();
  EXPECT_EQ(SPRLine(Server->Requests().back().Body),
            "SPR|DATA_REPOSITORY||RETRIEVE_TABLE_META_DATA^^L|Version^V2");
  EXPECT_EQ(list->DatabaseIdentifier(), "DB-1");
  ASSERT_EQ(list->Count(), 2);
  struct Row {
    const char* Name;
    const char* Upstream;
    std::int32_t Records;
    bool FullText;
    const char* Identifier;
  };
  const Row rows[] = {{"Codes", "P5", 12, false, "G1"}, {"Titles", "P6", 0, true, "G2"}};
  for (std::int32_t i = 0; i < 2; ++i) {
    TRef<IDataRepositoryTableMetaDataItem> item = list->GetItem(i);
    EXPECT_EQ(item->TableName(), rows[i].Name);
    // The server sends just its own pointer; this side holds neither table, and UNKNOWN stands for
    // that.
    EXPECT_EQ(item->OurContinuationPointer(), "UNKNOWN");
    EXPECT_EQ(item->UpstreamContinuationPointer(), rows[i].Upstream);
    EXPECT_EQ(item->RecordCount(), rows[i].Records);
    EXPECT_EQ(item->FullTextSearch(), rows[i].FullText);
    EXPECT_EQ(item->UniqueIdentifier(), rows[i].Identifier);
  }
}

TEST_F(ProducerTest, UserCodesTheMasterAcceptsAreDeleted) {
  EXPECT_EQ(NewDataRepositoryHL7Producer()->SendUserCodesToMaster(), 0);
  EXPECT_TRUE(Server->Requests().empty()) << "nothing to send, nothing sent";

  std::vector<std::int32_t> keys;
  for (const char* text : {"alpha", "beta"}) {
    TRef<IDataRepositoryUserCode> code = NewDataRepositoryUserCode();
    code->SetTableName("Titles");
    code->SetText(text);
    code->SetCount(1);
    DataRepositoryUserCodes()->Database().AddUserCode(code);
    // The key is read after AddUserCode has stored the code; the reply below names the accepted
    // code by that key.
    keys.push_back(code->GetRDT()->Key());
  }
  // An accepted code comes back as an RDT with its key. The rows with nokey and with an empty key
  // match nothing and are passed over, so the result is 1, the number of codes accepted.
  Server->QueueReply(SyncReply("RDT|" + std::to_string(keys[0]) + "\rRDT|nokey\rRDT|\r"));
  EXPECT_EQ(NewDataRepositoryHL7Producer()->SendUserCodesToMaster(), 1);
  const std::string sent = Server->Requests().back().Body;
  EXPECT_EQ(SPRLine(sent), "SPR|DATA_REPOSITORY||SendUserCodesToMaster^^L");
  EXPECT_NE(sent.find("alpha"), std::string::npos);
  EXPECT_NE(sent.find("beta"), std::string::npos);
  // An accepted code is spent (count 0); the other stays for the next attempt.
  EXPECT_EQ(DataRepositoryUserCodes()->Database().UserCodeExists("Titles", "alpha"), 0);
  EXPECT_EQ(DataRepositoryUserCodes()->Database().UserCodeExists("Titles", "beta"), 1);
  // A reply without rows accepts nothing, so beta is sent and the result is 0; alpha is missing
  // from the request because its count is 0.
  Server->QueueReply(SyncReply(""));
  EXPECT_EQ(NewDataRepositoryHL7Producer()->SendUserCodesToMaster(), 0);
  EXPECT_EQ(Server->Requests().back().Body.find("alpha"), std::string::npos);
  EXPECT_NE(Server->Requests().back().Body.find("beta"), std::string::npos);
}

TEST_F(ProducerTest, TheNewDatabaseName) {
  struct Case {
    const char* Name;
    std::string Reply;
    const char* Expected;
  };
  // The last row with a name wins, so first is passed over for second, and .db3 is added. No row
  // gives an empty name. An error reply gives the default name, where UpdateData throws on the
  // same kind of reply.
  const Case cases[] = {
      {"rows", SyncReply("RDT|first\rRDT|\rRDT|second\r"), "second.db3"},
      {"no row", SyncReply(""), ""},
      {"error reply",
       "MSH|^~\\&|SRV|FAC||C|20260101||ACK|R1|P|2.3.1\rMSA|AE|R1|no\r"
       "ERR|^^^207&Application internal error&HL70357\r",
       "DataRepository.db3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Server->QueueReply(c.Reply);
    EXPECT_EQ(NewDataRepositoryHL7Producer()->RetrieveNewDataRepositoryName(), c.Expected);
  }
  EXPECT_EQ(SPRLine(Server->Requests().back().Body),
            "SPR|DATA_REPOSITORY||RETRIEVE_NEW_DATAREPOSITORY_NAME^^L");
}

}  // namespace
}  // namespace halyard
