// The client dataset against the fake messaging server: the virtual-table query it sends, the
// table it fills from the reply, when it queries again, the master-file update of its change log
// and the MFA replies written back, and the replies it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/CollectionsExceptions.h"
#include "hl7client/datasets/HL7ClientDataSet.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7/types/HL7DateTime.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// The tests script the server's answers by message type, drive a client dataset through opening,
// editing and applying, and then check both the dataset and the request texts the server received.
// The fixture scripts a two-row table for VQQ, so a test that needs another table scripts its own
// reply before opening. A VQQ reply supplies columns and rows, while an MFN reply settles the
// change log with one MFA for each record.
constexpr const char* kTableReplyHeader =
    "MSH|^~\\&|SRV|FAC||C|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA\r";
// The tests address these columns by position: 0 is the key, 2 the creation date, 3 the update
// number. NOTE names no type but a size of 20, which must give a text field of that size.
constexpr const char* kColumns =
    "RDF|5|GUID_KEY^ftInteger~NAME^ST~Create_Date^ftTimeStamp~UPDNO^ftInteger~NOTE^^20\r";
constexpr const char* kUpdateReplyHeader =
    "MSH|^~\\&|SRV|FAC||C|20240601||MFK^Z02|R2|P|2.3.1\rMSA|AA\r";

std::string TableReply(const std::string& rows, const std::string& columns = kColumns) {
  // The columns go before the rows, because the dataset refuses rows that arrive before their
  // descriptions.
  return std::string(kTableReplyHeader) + columns + rows;
}

// The lines of an ER7 text that start with `segment`.
std::vector<std::string> SegmentLines(const std::string& message, const std::string& segment) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find('\r', start);
    // A last line without a carriage return runs to the end of the text. The start then moves past
    // the size and ends the loop.
    if (end == std::string::npos) end = message.size();
    const std::string line = message.substr(start, end - start);
    // The bar keeps a longer segment name with the same beginning from matching, and the second
    // test admits a segment that has no fields at all.
    if (line.rfind(segment + "|", 0) == 0 || line == segment) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Field `field` (MSH counted as the others) of an ER7 segment line.
std::string FieldOf(const std::string& line, int field) {
  // Each pass steps over one bar. For field 1 of "MFE|MUP||20240601" the position becomes 4, and
  // the text up to the next bar is MUP. A line with too few bars gives an empty string.
  std::size_t at = 0;
  for (int count = 0; count < field; ++count) {
    at = line.find('|', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  // For the last field the search finds no further bar, and the resulting huge length is cut by
  // substr to the rest of the line.
  return line.substr(at, line.find('|', at) - at);
}

class ClientDataSetTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    // The first row leaves the date and the note empty and the second fills all five columns, so
    // both nulls and values are at hand. Their update numbers, 3 and 1, come back in the MFE
    // segments of the later tests.
    Script("VQQ", TableReply("RDT|1|Alpha||3|\rRDT|2|Beta|20240102030405|1|x\r"));
    FData.SetTableName("HL7ZSC");
  }
  // The list grows over the whole test, so an expected count includes the requests of earlier
  // opens.
  std::vector<std::string> Requests(const std::string& type) {
    std::vector<std::string> requests;
    for (const std::string& body : Bodies())
      if (LoopbackFieldOf(body, "MSH", 9) == type) requests.push_back(body);
    return requests;
  }
  // Record numbers start at 0. Each call posts an edit, yet two calls on the same row still go to
  // the server as one record.
  void Modify(std::int32_t record, const std::string& field, const std::string& text) {
    FData.SetRecNo(record);
    FData.Edit();
    FData.SetAsString(FData.FieldIndex(field), text);
    FData.Post();
  }

  THL7ClientDataSet FData;
};

TEST_F(ClientDataSetTest, OpeningQueriesTheTableAndFillsItFromTheReply) {
  FData.AddSelectionCriteria("Delete_Date", "EQ", "", "");
  FData.AddSelectionCriteria("Identifier", "NE", "a^b", "AND");
  FData.Open();
  const std::vector<std::string> queries = Requests("VQQ");
  ASSERT_EQ(queries.size(), 1u);
  const std::string& query = queries[0];
  EXPECT_EQ(query.rfind("FHS|", 0), 0u) << query;
  const std::vector<std::string> vtq = SegmentLines(query, "VTQ");
  // Empty components at the end are dropped, so the first criterion is just Delete_Date^EQ. The
  // value a^b must be escaped as a\S\b, since a bare ^ would split it into two components.
  ASSERT_EQ(vtq.size(), 1u);
  EXPECT_EQ(vtq[0],
            "VTQ|HL7ZSC||VIRTUAL_TABLE_QUERY||Delete_Date^EQ~Identifier^NE^a\\S\\b^AND");
  EXPECT_EQ(SegmentLines(query, "BHS").size(), 1u);
  EXPECT_EQ(SegmentLines(query, "BTS").size(), 1u);
  EXPECT_EQ(SegmentLines(query, "FTS").size(), 1u);

  ASSERT_EQ(FData.FieldCount(), 5);
  const TFieldType types[] = {TFieldType::ftInteger, TFieldType::ftWideString,
                              TFieldType::ftTimeStamp, TFieldType::ftInteger,
                              TFieldType::ftWideString};
  for (int field = 0; field < 5; ++field) EXPECT_EQ(FData.FieldDefs()[field].DataType, types[field]);
  EXPECT_EQ(FData.FieldDefs()[4].Size, 20);
  EXPECT_EQ(FData.RecordCount(), 2);
  // Rows from the reply are the starting state and not edits. If they were counted, the next apply
  // would send them back to the server.
  EXPECT_EQ(FData.ChangeCount(), 0);
  FData.SetRecNo(0);
  EXPECT_EQ(FData.AsString(1), "Alpha");
  EXPECT_TRUE(FData.IsNull(2));
  EXPECT_TRUE(FData.IsNull(4));
  FData.SetRecNo(1);
  // The time stamp is held as a floating-point date, so it is formatted back to show that it
  // survives down to the second.
  EXPECT_EQ(DateTimeToHL7TS(FData.Value(2).Float, 5, false), "20240102030405");
}

TEST_F(ClientDataSetTest, TheColumnTypesOfTheReplyAreReadAsTheTableDescribes) {
  struct Case {
    const char* Type;
    TFieldType Expected;
  } cases[] = {{"ST", TFieldType::ftWideString},  {"", TFieldType::ftWideString},
               {"ftString", TFieldType::ftWideString}, {"ftInteger", TFieldType::ftInteger},
               {"ftBlob", TFieldType::ftBlob},    {"ftDate", TFieldType::ftDate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    // Each case needs a new dataset, because one that already holds rows opens again without a
    // query and would never see the next script. Column descriptions without any rows are a valid
    // reply.
    THL7ClientDataSet data;
    data.SetTableName("T");
    Script("VQQ", TableReply("", std::string("RDF|1|C^") + c.Type + "\r"));
    data.Open();
    ASSERT_EQ(data.FieldCount(), 1);
    EXPECT_EQ(data.FieldDefs()[0].DataType, c.Expected);
  }
}

TEST_F(ClientDataSetTest, NoCriteriaLeaveVTQ5EmptyAndTheFormatCodeAsksForBlobsOnDemand) {
  FData.SetLoadSegmentStringOnDemand(true);
  FData.Open();
  // The on-demand code goes in VTQ-2. Empty fields at the end are not written, so the line stops
  // at VTQ-3 and has no VTQ-5.
  EXPECT_EQ(SegmentLines(Requests("VQQ").at(0), "VTQ"),
            std::vector<std::string>{"VTQ|HL7ZSC|SSOD|VIRTUAL_TABLE_QUERY"});
}

TEST_F(ClientDataSetTest, OnlyNewCriteriaOrAnotherTableMakeTheNextOpenQueryAgain) {
  FData.AddSelectionCriteria("Identifier", "EQ", "1", "");
  FData.Open();
  FData.Close();
  FData.Open();
  EXPECT_EQ(Requests("VQQ").size(), 1u);
  // Clearing the criteria does not discard the rows, so the next open is served without a query.
  // Adding a criterion does discard them.
  FData.ClearSelectionCriterias();
  FData.Open();
  EXPECT_EQ(Requests("VQQ").size(), 1u);
  FData.AddSelectionCriteria("Identifier", "EQ", "2", "");
  // The dataset closes as soon as the criterion is added, so rows fetched under the old criteria
  // are not shown beside the new ones.
  EXPECT_FALSE(FData.Active());
  FData.Open();
  EXPECT_EQ(Requests("VQQ").size(), 2u);
  // The same table in other case keeps the criteria and the rows.
  FData.SetTableName("hl7zsc");
  EXPECT_EQ(FData.TableName(), "HL7ZSC");
  EXPECT_EQ(FData.SelectionCriteria().size(), 1u);
  EXPECT_TRUE(FData.Active());
  // Another table drops both.
  FData.SetTableName("HL7ScheduleKeyViaCE");
  EXPECT_TRUE(FData.SelectionCriteria().empty());
  EXPECT_FALSE(FData.Active());
  FData.Open();
  const std::vector<std::string> queries = Requests("VQQ");
  ASSERT_EQ(queries.size(), 3u);
  // The name travels in upper case, and VTQ-5 is gone because the change of table dropped the
  // criterion on Identifier.
  EXPECT_EQ(SegmentLines(queries[2], "VTQ"),
            std::vector<std::string>{"VTQ|HL7SCHEDULEKEYVIACE||VIRTUAL_TABLE_QUERY"});
}

TEST_F(ClientDataSetTest, WithoutChangesApplyingSendsNothing) {
  FData.Open();
  FData.ApplyUpdates(0);
  EXPECT_TRUE(Requests("MFN").empty());
}

TEST_F(ClientDataSetTest, AModifiedRowSendsItsOriginalKeyAndTheChangedColumns) {
  FData.Open();
  Modify(0, "NAME", "Alpha Prime");
  Modify(0, "GUID_KEY", "10");
  // MFA-5 reads 10^4^^1: the key the row has now, its new update number, and last the key sent in
  // MFE-4, by which the reply is matched to the row.
  Script("MFN", std::string(kUpdateReplyHeader) + "MFA|MUP||20240601|S|10^4^^1\r");
  FData.ApplyUpdates(0);

  const std::vector<std::string> updates = Requests("MFN");
  ASSERT_EQ(updates.size(), 1u);
  const std::string& update = updates[0];
  EXPECT_NE(update.find("|MFN^Z02|"), std::string::npos);
  const std::vector<std::string> mfi = SegmentLines(update, "MFI");
  ASSERT_EQ(mfi.size(), 1u);
  EXPECT_EQ(FieldOf(mfi[0], 1), "HL7ZSC^^TABLE_NAME");
  EXPECT_EQ(FieldOf(mfi[0], 2), "^0");
  EXPECT_EQ(FieldOf(mfi[0], 3), "UPD");
  EXPECT_EQ(FieldOf(mfi[0], 6), "AL");
  const std::vector<std::string> mfe = SegmentLines(update, "MFE");
  ASSERT_EQ(mfe.size(), 1u);
  EXPECT_EQ(FieldOf(mfe[0], 1), "MUP");
  // The server still knows the row by the key it was loaded with, so MFE-4 carries 1 and the
  // loaded update number 3, while the new key 10 travels in the RDT.
  EXPECT_EQ(FieldOf(mfe[0], 4), "1^3^^1");
  EXPECT_EQ(SegmentLines(update, "RDT"), std::vector<std::string>{"RDT|10|Alpha Prime||3"});
  // The reply's update number is written back and the log merged.
  EXPECT_EQ(FData.ChangeCount(), 0);
  FData.SetRecNo(FData.Locate(0, "10"));
  EXPECT_EQ(FData.AsString(3), "4");
}

TEST_F(ClientDataSetTest, AnInsertGetsTheServersKeyAndCreationDateAndADeleteChangesNothing) {
  FData.Open();
  FData.Append();
  // The new row has no server key yet. The provisional -1 is sent in MFE-4 and comes back in the
  // last component of MFA-5, which leads the server's 77 to this row.
  FData.SetAsString(0, "-1");
  FData.SetAsString(1, "Gamma");
  FData.Post();
  FData.SetRecNo(FData.Locate(1, "Beta"));
  FData.Delete();
  // The first MFA supplies key 77 and update number 1, and its MFA-3 becomes the creation date.
  // The second only confirms the delete.
  Script("MFN", std::string(kUpdateReplyHeader) +
                    "MFA|MAD||20240605060708|S|77^1^^-1\rMFA|MDL||20240605060708|S|2^^^2\r");
  FData.ApplyUpdates(0);

  const std::string update = Requests("MFN").at(0);
  const std::vector<std::string> mfe = SegmentLines(update, "MFE");
  ASSERT_EQ(mfe.size(), 2u);
  EXPECT_EQ(FieldOf(mfe[0], 1), "MAD");
  EXPECT_EQ(FieldOf(mfe[0], 4), "-1^^^-1");
  EXPECT_EQ(FieldOf(mfe[1], 1), "MDL");
  EXPECT_EQ(FieldOf(mfe[1], 4), "2^1^^2");
  // The insert sends the values it has, with nothing after the last one. The delete sends the
  // whole row as it was loaded.
  EXPECT_EQ(SegmentLines(update, "RDT"),
            (std::vector<std::string>{"RDT|-1|Gamma", "RDT|2|Beta|20240102030405|1|x"}));

  EXPECT_EQ(FData.ChangeCount(), 0);
  EXPECT_EQ(FData.RecordCount(), 2);
  const std::int32_t inserted = FData.Locate(1, "Gamma");
  ASSERT_GE(inserted, 0);
  FData.SetRecNo(inserted);
  EXPECT_EQ(FData.AsString(0), "77");
  EXPECT_EQ(DateTimeToHL7TS(FData.Value(2).Float, 5, false), "20240605060708");
  EXPECT_EQ(FData.AsString(3), "1");
}

TEST_F(ClientDataSetTest, AFailedApplyLeavesTheTableAndItsLogAsTheyWere) {
  FData.Open();
  Modify(0, "NAME", "A2");
  Modify(1, "NAME", "B2");
  // In both replies the first record succeeds with update number 9 and the second fails. Row 0
  // must still show 3 afterwards, so nothing may be written back until the whole reply has been
  // accepted.
  struct Case {
    const char* Name;
    std::string Reply;
    std::string Message;
  } cases[] = {
      {"refused record",
       std::string(kUpdateReplyHeader) + "MFA|MUP||20240601|S|1^9^^1\rMFA|MUP||20240601|F^Locked|2^^^2\r",
       "Database Update failed : Locked"},
      {"record not in the table",
       std::string(kUpdateReplyHeader) + "MFA|MUP||20240601|S|1^9^^1\rMFA|MUP||20240601|S|5^^^5\r",
       kCouldNotPropagate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Script("MFN", c.Reply);
    ExpectRaises<EHL7FailedMethod>([&] { FData.ApplyUpdates(0); }, c.Message);
    // Both changes stay in the log. The second case depends on this, since it applies the same
    // changes again.
    EXPECT_EQ(FData.ChangeCount(), 2);
    FData.SetRecNo(0);
    EXPECT_EQ(FData.AsString(1), "A2");
    EXPECT_EQ(FData.AsString(3), "3");
  }
}

TEST_F(ClientDataSetTest, RepliesOfAnUnexpectedShapeAreRefusedAndTheTableStaysClosed) {
  struct Case {
    const char* Name;
    std::string Reply;
    std::string Message;
  } cases[] = {
      {"unknown type", TableReply("", "RDF|1|A^ftNoSuchType\r"),
       "Unexpected table reply from HL7ZSC: column A has the unknown type ftNoSuchType"},
      {"type no value can take", TableReply("", "RDF|1|A^ftCursor\r"),
       "Unexpected table reply from HL7ZSC: column A has the unknown type ftCursor"},
      {"rows first", std::string(kTableReplyHeader) + "RDT|1\r" + kColumns,
       "Unexpected table reply from HL7ZSC: rows before the column descriptions"},
      {"no columns", std::string(kTableReplyHeader) + "RDT|1\r",
       "Unexpected table reply from HL7ZSC: rows before the column descriptions"},
      {"nothing", std::string(kTableReplyHeader),
       "Unexpected table reply from HL7ZSC: no column descriptions"},
      {"more values than columns", TableReply("RDT|1|a|||n|extra\r"),
       "Unexpected table reply from HL7ZSC: a row with more values than the 5 columns"},
  };
  // One dataset is opened again and again, so each refusal must leave no data behind. Otherwise
  // the next open would not query and its script would go unread.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Script("VQQ", c.Reply);
    ExpectRaises<EHL7ResponseException>([&] { FData.Open(); }, c.Message);
    EXPECT_FALSE(FData.Active());
    EXPECT_FALSE(FData.HasData());
  }
  // A value its field cannot take: logged where the rows are read, and raised.
  const std::size_t logged = FLog->LinesWith(kAddDataLocation).size();
  // The x stands in the integer key column, so the conversion fails after the columns have been
  // accepted.
  Script("VQQ", TableReply("RDT|x|a\r"));
  EXPECT_THROW(FData.Open(), EConvertError);
  EXPECT_FALSE(FData.Active());
  EXPECT_EQ(FLog->LinesWith(kAddDataLocation).size(), logged + 1);
  // A server error.
  Script("VQQ", std::string(kTableReplyHeader) + "ERR|^^^207&No such table&HL70357\r");
  EXPECT_THROW(FData.Open(), EQDException);
  EXPECT_FALSE(FData.Active());
}

TEST_F(ClientDataSetTest, BlobsOnDemandAreLoadedByKeyWithoutCountingAsAChange) {
  const std::string columns = "RDF|3|GUID_KEY^ftInteger~NAME^ST~SEGMENT^ftBlob\r";
  Script("VQQ", TableReply("RDT|1|Alpha\rRDT|2|Beta\r", columns));
  FData.SetLoadSegmentStringOnDemand(true);
  FData.Open();
  // The segment travels in base64 and is held decoded. This reply is scripted after the open, so
  // only the load by key can receive it.
  Script("VQQ", TableReply("RDT|2|Beta|" + Base64EncodeAnsi("OBX|1|ST") + "\r", columns));
  FData.SetRecNo(1);
  FData.LoadSegmentString();
  EXPECT_EQ(FData.Value(2).Text, "OBX|1|ST");
  EXPECT_EQ(FData.ChangeCount(), 0);
  const std::vector<std::string> queries = Requests("VQQ");
  ASSERT_EQ(queries.size(), 2u);
  // The load asks for one row by its key and leaves VTQ-2 empty, so this query does not ask for
  // the blob to be held back.
  EXPECT_EQ(SegmentLines(queries[1], "VTQ"),
            std::vector<std::string>{"VTQ|HL7ZSC||VIRTUAL_TABLE_QUERY||GUID_KEY^EQ^2"});

  // Turning the on-demand loading off fetches again, unless changes are pending.
  Modify(0, "NAME", "A2");
  try {
    FData.SetLoadSegmentStringOnDemand(false);
    ADD_FAILURE() << "nothing raised";
  } catch (const EDBClient& e) {
    EXPECT_EQ(e.Message(), "Can not refresh as there are changes pending.");
    EXPECT_EQ(e.ErrorCode(), 99);
  }
  // The refused switch must leave the old setting, or the dataset would claim to hold blobs it
  // never fetched.
  EXPECT_TRUE(FData.LoadSegmentStringOnDemand());
  FData.SetRecNo(0);
  FData.Edit();
  FData.SetAsString(1, "Alpha");
  FData.Post();
  // The switch is accepted only once the log is empty, and applying empties it. The switch then
  // queries at once, which makes the third VQQ after the open and the load by key.
  Script("MFN", std::string(kUpdateReplyHeader) + "MFA|MUP||20240601|S|1^^^1\r");
  FData.ApplyUpdates(0);
  FData.SetLoadSegmentStringOnDemand(false);
  EXPECT_EQ(Requests("VQQ").size(), 3u);
}

}  // namespace
}  // namespace halyard
