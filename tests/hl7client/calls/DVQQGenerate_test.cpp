// Virtual-table queries: the request of every builder, the reply markers, the queries that
// execute, the text table of a tabular reply and the report menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/VQQTestSupport.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Splits at \r. A closing \r adds no empty line at the end, so "A\rB\r" gives A and B, and a last
// line without \r is still kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class TdmVQQTest : public THL7ClientTest {
 protected:
  // Sends an administration query that the default server answers with `reply`.
  void AskAndReceive(TdmVQQ& query, const std::string& reply) {
    // The reply has to be waiting before Execute sends the request. The query name does not matter
    // here, since the fake server answers with whatever was queued.
    Main->QueueReply(reply);
    query.BuildAdminQuery("Q");
    query.Execute(THL7MessageType::mtORU_R, "");
  }
};

TEST_F(TdmVQQTest, EveryBuilderWritesItsQueryNameAndCriteria) {
  struct Case {
    const char* Name;
    std::function<void(TdmVQQ&)> Build;
    const char* Expected;
  };
  // FIRSTNAME has no value on purpose: the criterion is still written, but as the bare name
  // without the trailing separators.
  TStringList params = StringListOf({"SURNAME=Smith", "FIRSTNAME="});
  auto ce = MakeRef<TDefaultCE>();
  ce->SetIdentifier("123");
  ce->SetText("Glucose");
  ce->SetNameOfCodingSystem("LN");
  // Named criteria read NAME^^value and unnamed ones ^^value. The section query cuts a code at its
  // dot, so "A01.1" is sent as A01 and "B2" stays whole. Numbers are written even when they are 0
  // or negative, and the active-only flag becomes Y or N.
  const Case cases[] = {
      {"providers, null params", [](TdmVQQ& q) { q.BuildProvidersQuery(nullptr); },
       "VTQ|||PROVIDERS"},
      {"providers, empty first name", [&](TdmVQQ& q) { q.BuildProvidersQuery(&params); },
       "VTQ|||PROVIDERS||SURNAME^^Smith~FIRSTNAME"},
      {"admin", [](TdmVQQ& q) { q.BuildAdminQuery("SERVER_STATUS"); }, "VTQ|||SERVER_STATUS"},
      {"master table", [](TdmVQQ& q) { q.BuildMasterTableQuery(411); },
       "VTQ|||HL7_MASTER_TABLE|411"},
      {"LOINC", [](TdmVQQ& q) { q.BuildLOINCQuery(); }, "VTQ|||LOINC_CODES"},
      {"service IDs", [](TdmVQQ& q) { q.BuildSERVICEIDQuery(); }, "VTQ|||SERVICE_ID_CODES"},
      {"LOINC search", [](TdmVQQ& q) { q.BuildLOINCSearch("gluc", 500); },
       "VTQ|||LOINC_SEARCH||^^gluc~^^500"},
      {"ICD-10 search", [](TdmVQQ& q) { q.BuildICD10Search("fever", 7); },
       "VTQ|||ICD10_SEARCH||^^fever~^^7"},
      {"ICD-10 sections",
       [](TdmVQQ& q) { q.BuildICD10SectionRetrieve(StringListOf({"A01.1", "B2"})); },
       "VTQ|||ICD10_SECTION||^^A01~^^B2"},
      {"CE search", [&](TdmVQQ& q) { q.BuildCESearch(ce, 500); },
       "VTQ|||CE_SEARCH||^^123~^^Glucose~^^LN~^^500"},
      {"replication", [](TdmVQQ& q) { q.BuildReplicationUpdate("D42"); },
       "VTQ|||REPLICATION||DSC^^D42"},
      {"intent result codes", [](TdmVQQ& q) { q.Build_Intent_ResultCodes(); },
       "VTQ|||INTENT_RESULT_CODES"},
      {"intent user types", [](TdmVQQ& q) { q.Build_Intent_UserTypes(); },
       "VTQ|||INTENT_USER_TYPES"},
      {"intent categories", [](TdmVQQ& q) { q.Build_Intent_Categories(); },
       "VTQ|||INTENT_CATEGORIES"},
      {"intent exec tasks", [](TdmVQQ& q) { q.Build_Intent_Exec_Tasks(); },
       "VTQ|||INTENT_EXEC_TASKS"},
      {"intent tasks", [](TdmVQQ& q) { q.Build_Intent_Tasks(7); },
       "VTQ|||INTENT_TASKS||CategoryKey^^7"},
      {"due intents",
       [](TdmVQQ& q) { q.Build_Due_Intents_Manual("20240101", "20240201", "P1", "U2", 3, 4, 5); },
       "VTQ|||INTENT_DUE_MANUAL||StartDate^^20240101~EndDate^^20240201~ClassKey^^3~"
       "AssignedToID^^U2~CategoryKey^^4~ProviderID^^P1~PatientKey^^5"},
      {"due patients",
       [](TdmVQQ& q) { q.Build_Due_Patients("20240101", "20240201", "P1", "U2", 3, 4); },
       "VTQ|||INTENT_DUE_PATIENTS||StartDate^^20240101~EndDate^^20240201~ClassKey^^3~"
       "AssignedToID^^U2~CategoryKey^^4~ProviderID^^P1"},
      {"intents for patient, all", [](TdmVQQ& q) { q.Build_Intents_For_Patient(42, 0, false); },
       "VTQ|||INTENT_PATIENT||PatientPIDKey^^42~CategoryKey^^0~ActiveOnly^^N"},
      {"intents for patient, active", [](TdmVQQ& q) { q.Build_Intents_For_Patient(-1, 2, true); },
       "VTQ|||INTENT_PATIENT||PatientPIDKey^^-1~CategoryKey^^2~ActiveOnly^^Y"},
  };
  // Reused for every case, which also shows that each builder drops the criteria of the one
  // before.
  TdmVQQ query;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Build(query);
    EXPECT_EQ(VTQWithoutTag(query.AsString()), c.Expected);
  }
}

TEST_F(TdmVQQTest, RequestIsABatchOfOneVQQMessageWithAFreshTagEachTime) {
  TdmVQQ query;
  query.BuildLOINCQuery();
  const std::string first = query.AsString();
  std::vector<std::string> names;
  for (const std::string& line : Lines(first)) names.push_back(line.substr(0, 3));
  // On the wire the message sits inside file and batch envelopes, whereas the decoder's indexes
  // below count only the message's own segments, with MSH at 0.
  EXPECT_EQ(names, (std::vector<std::string>{"FHS", "BHS", "MSH", "VTQ", "BTS", "FTS"}));
  EXPECT_NE(SegmentLine(first, "MSH").find("|VQQ^Q01|"), std::string::npos) << first;
  EXPECT_EQ(query.HL7Decoder().GetSegmentName(0), "MSH");
  EXPECT_EQ(query.HL7Decoder().GetSegmentName(1), "VTQ");
  query.BuildLOINCQuery();
  // Ten characters reach two past "CTRL", and the tags of two requests in a row must already
  // differ within them.
  const std::string firstTag = SegmentLine(first, "VTQ").substr(0, 10);
  const std::string secondTag = SegmentLine(query.AsString(), "VTQ").substr(0, 10);
  EXPECT_EQ(firstTag.substr(0, 8), "VTQ|CTRL");
  EXPECT_EQ(secondTag.substr(0, 8), "VTQ|CTRL");
  EXPECT_NE(firstTag, secondTag);
}

TEST_F(TdmVQQTest, ReplyMarkersSpanTheRowsOfTheFirstMessage) {
  struct Case {
    const char* Name;
    std::string Reply;
    std::int32_t RDF, Start, End;
  };
  // Indexes count from 0 at MSH, so the first rows of a batch reply stand at RDF 3 and RDT 4. The
  // end is the last row even when another segment lies between: with the NTE at 5 it is 6. Where
  // two RDF segments occur the later one wins, even behind the rows. A message without envelopes
  // is read the same way.
  const Case cases[] = {
      {"rows", TBRBatch("RDF|2|CODE^ST\rRDT|A\rRDT|B\r"), 3, 4, 5},
      {"a segment between rows", TBRBatch("RDF|1|CODE^ST\rRDT|A\rNTE|1\rRDT|B\r"), 3, 4, 6},
      {"RDF after rows, last RDF", TBRBatch("RDF|1|X^ST\rRDT|A\rRDF|1|Y^ST\r"), 5, 4, 4},
      {"no rows", TBRBatch("RDF|1|CODE^ST\r"), 3, -1, -1},
      {"lower-case names are no markers", TBRBatch("rdf|1\rrdt|A\r"), -1, -1, -1},
      {"plain message", "MSH|^~\\&|S|F||C|2024||TBR|R|P|2.3.1\rMSA|AA\rRDT|A\rRDT|B\r", -1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new query for each case, because markers outlive a request and could otherwise carry over.
    TdmVQQ query;
    AskAndReceive(query, c.Reply);
    EXPECT_EQ(query.RDFIndex(), c.RDF);
    EXPECT_EQ(query.RDTStart(), c.Start);
    EXPECT_EQ(query.RDTEnd(), c.End);
  }
}

TEST_F(TdmVQQTest, MarkersKeepTheirValuesUntilTheNextCheckedReply) {
  TdmVQQ query;
  AskAndReceive(query, TBRBatch("RDF|1|CODE^ST\rRDT|A\r"));
  // The rest of the test compares against this value, so it stops here if the first reply was not
  // read.
  ASSERT_EQ(query.RDTStart(), 4);
  // A builder leaves them; an error reply raises before the markers are read again.
  query.BuildAdminQuery("Q");
  EXPECT_EQ(query.RDTStart(), 4);
  Main->QueueReply(kErrorReply);
  EXPECT_THROW(query.Execute(THL7MessageType::mtORU_R, ""), Exception);
  EXPECT_EQ(query.RDTStart(), 4);
  // Clear is what resets the markers; -1 stands for not found.
  query.Clear();
  EXPECT_EQ(query.RDFIndex(), -1);
  EXPECT_EQ(query.RDTStart(), -1);
  EXPECT_EQ(query.RDTEnd(), -1);
}

TEST_F(TdmVQQTest, RowsAreReadByIndexAndOtherSegmentsFailTheCast) {
  Main->QueueReply(TBRBatch("RDF|2|CODE^ST~DESC^ST\rRDT|A|Alpha\r"));
  TdmVQQ query;
  query.BuildAdminQuery("Q");
  query.RetrieveLookup(THL7MessageType::mtORU_R);
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtORU_R);
  // Fields of a row count from 0, so 1 is the second column.
  EXPECT_EQ(query.GetRDT(query.RDTStart())->GetField_Value(1), "Alpha");
  // The index is valid, but the segment there is the column definition and not a row, so the cast
  // raises instead of giving null.
  EXPECT_THROW(query.GetRDT(query.RDFIndex()), EInvalidCast);
}

TEST_F(TdmVQQTest, TotalFieldWidthCountsFifteenForAMissingWidth) {
  struct Case {
    const char* Name;
    std::string Reply;
    std::int32_t Width;
  };
  // A width of 10 and a missing one make 10 + 15 = 25. Text that is no number also counts as 15,
  // and without an RDF there are no columns to add up.
  const Case cases[] = {
      {"10 and empty", TBRBatch("RDF|2|CODE^ST^10~DESC^ST\r"), 25},
      {"not a number", TBRBatch("RDF|1|CODE^ST^wide\r"), 15},
      {"no RDF", TBRBatch("RDT|A\r"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TdmVQQ query;
    AskAndReceive(query, c.Reply);
    EXPECT_EQ(query.TotalFieldWidth(), c.Width);
  }
}

TEST_F(TdmVQQTest, LookupXCNSendsTheNamesGivenAndAnswersTheFirstRow) {
  struct Case {
    const char* Family;
    const char* Given;
    const char* Expected;
  };
  // An empty name is left out of the criteria, unlike in the providers query above, where an entry
  // with an empty value still sends its name.
  const Case cases[] = {
      {"Smith", "Jo", "VTQ|||PROVIDERS||SURNAME^^Smith~FIRSTNAME^^Jo"},
      {"", "Jo", "VTQ|||PROVIDERS||FIRSTNAME^^Jo"},
      {"", "", "VTQ|||PROVIDERS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    // Queued on the second server, so the call succeeds only if the server name passed in is
    // really used.
    Other->QueueReply(TBRBatch("RDF|1|NAME^ST\rRDT|Smith\r"));
    TdmVQQ query;
    // The return value is the segment index of the first row, not a count.
    EXPECT_EQ(query.LookupXCN(c.Family, c.Given, "Other"), 4);
    const TFakeHL7Request sent = Other->Requests().back();
    EXPECT_EQ(sent.Type, THL7MessageType::mtORU_R);
    EXPECT_EQ(VTQWithoutTag(sent.Body), c.Expected);
  }
  Other->QueueReply(TBRBatch("RDF|1|NAME^ST\r"));
  TdmVQQ query;
  // No rows gives -1, since 0 would be the index of MSH.
  EXPECT_EQ(query.LookupXCN("Smith", "", "Other"), -1);
}

TEST_F(TdmVQQTest, ServerPrintersAppendsTheFirstColumnOfEveryRow) {
  // The list is not empty beforehand, which shows that the call appends and does not clear.
  TStringList printers = StringListOf({"kept"});
  Main->QueueReply(TBRBatch("RDF|1|NAME^ST\rRDT|Front^x\rRDT|Back\r"));
  TdmVQQ query;
  // Returns the rows added by this call, 2, and not the size of the list, now 3. From "Front^x"
  // only the first component is taken.
  EXPECT_EQ(query.Serverprinters(printers, "Main"), 2);
  EXPECT_EQ(printers.CommaText(), "kept,Front,Back");
  EXPECT_EQ(VTQWithoutTag(Main->Requests().back().Body), "VTQ|||SERVER_PRINTERS");
  Main->QueueReply(TBRBatch("RDF|1|NAME^ST\r"));
  EXPECT_EQ(query.Serverprinters(printers, "Main"), 0);
  EXPECT_EQ(printers.Count(), 3);
}

TEST_F(TdmVQQTest, TextTablePadsColumnsAndKeepsLongNamesAndExtraFields) {
  TdmVQQ query;
  // Works on the text handed in, with no request sent. The column widths are 4, 5 and the default
  // 15, and the headings are put in capitals. Fields beyond the defined columns follow without
  // padding, as "extramore" shows. The first segment that is not a row ends the table, so "late"
  // is missing.
  const std::string text = query.TBRtoText(
      TBRBatch("RDF|3|code^ST^4~Description^ST^5~n^NM\rRDT|A|Alpha|1\rRDT|BB|B|2|extra|more\r"
            "NTE|1\rRDT|late\r"));
  // "DESCRIPTION" is longer than its width and shifts the rest; the dashes follow the line.
  EXPECT_EQ(text,
            "\r\n"
            "  CODEDESCRIPTIONN              \r\n"
            "  ------------------------------\r\n"
            "  A   Alpha1              \r\n"
            "  BB  B    2              extramore\r\n");
  // Rows without a column definition give no table at all, not even the leading line end.
  EXPECT_EQ(query.TBRtoText(TBRBatch("RDT|A\r")), "");
}

TEST_F(TdmVQQTest, ReportMenuAsksForDatabaseStatsAndWrapsTheTableInAResult) {
  TdmVQQ query;
  TReportMenuItem reports;
  reports.Caption = "&Reports";
  // Clicking the Reports item fills its submenu and sends nothing.
  query.MenuClickHandler(&reports);
  ASSERT_EQ(reports.Items.size(), 1u);
  TReportMenuItem& table = *reports.Items[0];
  EXPECT_EQ(table.Caption, "Table Report");
  EXPECT_EQ(table.Tag, 0);
  // A second click must not add the entry again.
  query.MenuClickHandler(&reports);
  EXPECT_EQ(reports.Items.size(), 1u);
  EXPECT_TRUE(Main->Requests().empty());

  // The "&" marks the shortcut key and is ignored when the handler compares captions and when it
  // writes the title into the result.
  table.Caption = "&Table Report";
  // A tag other than 0 makes the handler ask for a parameter editor, and it raises before anything
  // is sent.
  table.Tag = 3;
  ExpectRaises<Exception>([&] { query.MenuClickHandler(&table); }, "Need Parameter editor");
  EXPECT_TRUE(Main->Requests().empty());

  table.Tag = 0;
  Main->QueueReply(TBRBatch("RDF|1|TABLE^ST^6\rRDT|PID\r"));
  // Called through the item's own event, which shows that the handler connected it when it made
  // the entry.
  table.OnClick(&table);
  const TFakeHL7Request sent = Main->Requests().back();
  EXPECT_EQ(sent.Type, THL7MessageType::mtORU_W);
  EXPECT_EQ(VTQWithoutTag(sent.Body), "VTQ|||DATABASE_STATS");
  const std::string result = query.QueryResult();
  EXPECT_NE(SegmentLine(result, "MSH").find("|ORU^R01|"), std::string::npos) << result;
  // The 31 characters end with the title; what follows in the segment is left open. The report
  // travels as a result for a made-up patient named Statistics^Table Report.
  EXPECT_EQ(SegmentLine(result, "PID").substr(0, 31), "PID|||||Statistics^Table Report");
  EXPECT_EQ(SegmentLine(result, "PV1"), "PV1|1|O");
  EXPECT_EQ(SegmentLine(result, "OBR"), "OBR||||^Table Report");
  const std::string obx = SegmentLine(result, "OBX");
  // The table's line ends travel as the formatted-text line break.
  EXPECT_EQ(obx, "OBX|1|FT|^Table Report||\\.br\\  TABLE \\.br\\  ------\\.br\\  PID   \\.br\\");
}

}  // namespace
}  // namespace halyard
