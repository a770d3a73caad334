// The GELLO log frame's presenter against a fake "DEFAULT" server and the practice-server double:
// the rows follow the log and the server's log ("RETRIEVE_GELLO_LOG"), a run's data is asked for
// once with "RETRIEVE_GELLO_LOG_DATA" and read into a tuple, failures are logged and asked again,
// and the data tree's nodes and cell texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cds/ds_repository_fixture.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "gello/GelloExecutionLog.h"
#include "gello_ui/repository/GelloLogViewPresenter.h"
#include "json/RegisterJSON.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLImpl.h"
#include "support/TestHelpers.h"
#include "support/net/PracticeConnection.h"
#include "support/net/PracticeServer.h"

namespace halyard {
namespace {

class GelloLogView : public TDSRepositoryTest {
 protected:
  void SetUp() override {
    TDSRepositoryTest::SetUp();
    RegisterJSON();
    RegisterOCL();
    CreateOCLRegistry();
    Log().Clear();
  }
  void TearDown() override {
    ReleaseOCLRegistry();
    TDSRepositoryTest::TearDown();
  }
  // A log of three runs, ids 7 to 9.
  TRef<TGelloLog> ThreeRuns() {
    auto log = MakeRef<TGelloLog>(10);
    for (int id = 7; id <= 9; ++id)
      log->AddLog("run " + std::to_string(id), nullptr, EncodeDateTime(2026, 12, 31, 3, id, 0, 0), id);
    return log;
  }
  std::size_t Sent() const { return Main->Requests().size(); }
};

TEST_F(GelloLogView, TheRowsFollowTheLogWhenItIsPolled) {
  TGelloLogViewPresenter presenter;
  EXPECT_FALSE(presenter.PollGelloLog()) << "the placeholder log has no entries";
  EXPECT_EQ(presenter.RowCount(), 0);
  TRef<TGelloLog> log = ThreeRuns();
  presenter.SetGelloLog(TRef<IGelloLog>(log.get()));
  EXPECT_EQ(presenter.RowCount(), 0) << "until the next poll";
  EXPECT_TRUE(presenter.PollGelloLog());
  EXPECT_EQ(presenter.RowCount(), 3);
  EXPECT_FALSE(presenter.PollGelloLog());
  struct Case {
    int Row, Column;
    std::string Text;
  };
  const Case cases[] = {
      {0, 0, "run 7"},
      // The screen's one date form.
      {0, 1, "31/12/2026 03:07"},
      {0, 2, "7"},
      {2, 0, "run 9"},
      {2, 2, "9"},
      {3, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Row) + "/" + std::to_string(c.Column));
    EXPECT_EQ(presenter.RowText(c.Row, c.Column), c.Text);
  }
  log->AddLog("run 10", nullptr, 0, 10);
  EXPECT_TRUE(presenter.PollGelloLog());
  EXPECT_EQ(presenter.RowCount(), 4);
  EXPECT_EQ(presenter.RowText(3, 2), "10");
}

// Following the server's log: each poll asks "RETRIEVE_GELLO_LOG" for the entries after the last
// number held and adds those it gets, oldest first, each with its message, time stamp and number;
// an entry held already comes in once, a stamp that cannot be read is the time it was read, the
// list keeps the newest entries once full, and a server that cannot answer is logged once and
// not asked again.
TEST_F(GelloLogView, TheServersEntriesAreAskedForAfterTheLastOneHeld) {
  TGelloLogViewPresenter presenter;
  presenter.FollowServerLog(&RetrieveGelloLog);
  const std::string head = "RDF|3|Id^NM^10~Message^ST^200~Timestamp^TS^26\r";
  Main->QueueReply(DSReply(head +
                           "RDT|1|gello completed - returned null|20261231030700\r"
                           "RDT|2|gello completed - returned 3|20261231030800\r"));
  ASSERT_TRUE(presenter.PollGelloLog());
  ASSERT_EQ(Sent(), 1u);
  TER7Fields sent = LastSent(*Main);
  ASSERT_EQ(sent.Names(), (std::vector<std::string>{"MSH", "QRD", "QRF"}));
  EXPECT_EQ(sent.Field(0, 9), "MFQ^M06");
  EXPECT_EQ(sent.Field(1, 10), "RETRIEVE_GELLO_LOG");
  EXPECT_EQ(sent.Field(1, 11), "0");
  ASSERT_EQ(presenter.RowCount(), 2);
  const struct {
    int Row, Column;
    std::string Text;
  } rows[] = {
      {0, 0, "gello completed - returned null"}, {0, 1, "31/12/2026 03:07"}, {0, 2, "1"},
      {1, 0, "gello completed - returned 3"},    {1, 1, "31/12/2026 03:08"}, {1, 2, "2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.Row) + "/" + std::to_string(row.Column));
    EXPECT_EQ(presenter.RowText(row.Row, row.Column), row.Text);
  }

  // Asked after 2: the second entry again and a third whose stamp cannot be read.
  Main->QueueReply(DSReply(head + "RDT|2|gello completed - returned 3|20261231030800\r"
                                  "RDT|3|gello completed - returned true|soon\r"));
  const TDateTime before = Now();
  ASSERT_TRUE(presenter.PollGelloLog());
  EXPECT_EQ(LastSent(*Main).Field(1, 11), "2");
  ASSERT_EQ(presenter.RowCount(), 3);
  EXPECT_EQ(presenter.RowText(2, 2), "3");
  EXPECT_GE(presenter.GelloLog()->GetLogItems(2)->GetTimestamp(), before - 1.0 / 86400);
  // Nothing new: no change.
  Main->QueueReply(DSReply(head));
  EXPECT_FALSE(presenter.PollGelloLog());
  EXPECT_EQ(LastSent(*Main).Field(1, 11), "3");

  // More than the list keeps: the newest stay.
  std::string many = head;
  for (int id = 4; id < 4 + kServerGelloLogCapacity; ++id)
    many += "RDT|" + std::to_string(id) + "|run " + std::to_string(id) + "|20261231040000\r";
  Main->QueueReply(DSReply(many));
  presenter.PollGelloLog();
  ASSERT_EQ(presenter.RowCount(), kServerGelloLogCapacity);
  EXPECT_EQ(presenter.RowText(0, 2), "4");
  EXPECT_EQ(presenter.RowText(kServerGelloLogCapacity - 1, 2),
            std::to_string(3 + kServerGelloLogCapacity));

  // The server gone: logged once, the list kept, and not asked every second from then on.
  Main->QueueFailure([] { throw EQDException("server gone"); });
  const std::size_t asked = Sent();
  EXPECT_FALSE(presenter.PollGelloLog());
  EXPECT_FALSE(presenter.PollGelloLog());
  EXPECT_EQ(Sent(), asked + 1);
  EXPECT_EQ(presenter.RowCount(), kServerGelloLogCapacity);
  EXPECT_EQ(Log().LinesWith(kGelloLogPollLocation).size(), 1u);
}

// Against the practice-server double as the server "DEFAULT": the status window's log lists the
// double's runs, one per message it kept, and a run's data reads as the tuple of its variables.
TEST_F(GelloLogView, ThePracticeServersLogAndARunsDataReadAsTheWindowShowsThem) {
  testnet::TPracticeServer practice;
  Manager->Servers["Main"] = MakeRef<TPracticeConnection>(practice, "Main");
  practice.Exchange("/hl7/",
                    "MSH|^~\\&|Halyard|Clinic|Tolvane|Server|20261231030700||ORU^R01|H1|P|2.3.1\r"
                    "PID|1||||Citizen^Jane||19600201\r");
  TGelloLogViewPresenter presenter;
  presenter.FollowServerLog(&RetrieveGelloLog);
  ASSERT_TRUE(presenter.PollGelloLog());
  ASSERT_EQ(presenter.RowCount(), 1);
  EXPECT_EQ(presenter.RowText(0, 0), "gello completed - returned null");
  EXPECT_EQ(presenter.RowText(0, 1), "31/12/2026 03:07");
  EXPECT_EQ(presenter.RowText(0, 2), "1");
  ASSERT_TRUE(presenter.Click(0));
  TRef<IRTTIClassInstance> root = presenter.DataExplorerRoot();
  ASSERT_TRUE(root);
  ASSERT_EQ(presenter.TopLevelCount(), 3);
  const struct {
    int Index;
    std::string Name, Data;
  } properties[] = {
      {0, "messageType", "ORU^R01"}, {1, "controlID", "H1"}, {2, "patient", "Citizen^Jane"}};
  for (const auto& property : properties) {
    SCOPED_TRACE(property.Name);
    const TGelloDataNode node = GelloDataNode(root, property.Index);
    EXPECT_EQ(node.Name, property.Name);
    EXPECT_EQ(GelloDataCellText(&node, 2), property.Data);
  }
  EXPECT_EQ(practice.Calls(),
            (std::vector<std::string>{"MESSAGE ORU^R01", "GELLO LOG 0", "GELLO DATA 1"}));
}

TEST_F(GelloLogView, ARunsDataIsAskedForOnceAndBecomesTheTree) {
  TGelloLogViewPresenter presenter;
  presenter.SetGelloLog(TRef<IGelloLog>(ThreeRuns().get()));
  presenter.PollGelloLog();
  EXPECT_FALSE(presenter.Click(-1)) << "no row focused";
  EXPECT_EQ(Sent(), 0u);

  Main->QueueReply(DSReply("RDT|8|{\"patient\":\"P1\",\"score\":3,\"tags\":[\"a\",\"b\",\"c\"]}\r"
                           "RDT|8|{\"later\":true}\r"));
  ASSERT_TRUE(presenter.Click(1));
  ASSERT_EQ(Sent(), 1u);
  const TER7Fields sent = LastSent(*Main);
  ASSERT_EQ(sent.Names(), (std::vector<std::string>{"MSH", "QRD", "QRF"}));
  EXPECT_EQ(sent.Field(0, 9), "MFQ^M06");
  EXPECT_EQ(sent.Field(1, 10), "RETRIEVE_GELLO_LOG_DATA");
  EXPECT_EQ(sent.Field(1, 11), "8");
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtORU_R);

  TRef<IRTTIClassInstance> root = presenter.DataExplorerRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(presenter.TopLevelCount(), 3) << "the first RDT only";
  EXPECT_EQ(GelloDataNode(root, 0).Name, "patient");
  const TGelloDataNode tags = GelloDataNode(root, 2);
  EXPECT_EQ(tags.Name, "tags[3]") << "a collection property is named with its count";
  EXPECT_TRUE(tags.HasChildren);
  EXPECT_EQ(GelloDataChildCount(tags.Value), 3);
  EXPECT_EQ(GelloDataCellText(&tags, 2), GelloDataNode(root, 2).Value->GetasString());

  presenter.SetDataExplorerRoot(nullptr);
  ASSERT_TRUE(presenter.Click(1)) << "the entry keeps its data";
  EXPECT_EQ(Sent(), 1u) << "one query for two clicks";
  EXPECT_EQ(presenter.DataExplorerRoot().get(), root.get());
}

TEST_F(GelloLogView, RepliesWithoutDataAndFailuresAskAgainOnTheNextClick) {
  TGelloLogViewPresenter presenter;
  presenter.SetGelloLog(TRef<IGelloLog>(ThreeRuns().get()));
  presenter.PollGelloLog();
  struct Case {
    const char* Name;
    std::string Reply;
  };
  const Case empty[] = {{"no RDT", ""}, {"an empty value", "RDT|7|\r"}, {"one field", "RDT|7\r"}};
  for (const Case& c : empty) {
    SCOPED_TRACE(c.Name);
    const std::size_t before = Sent();
    Main->QueueReply(DSReply(c.Reply));
    EXPECT_FALSE(presenter.Click(0));
    EXPECT_EQ(Sent(), before + 1);
    EXPECT_FALSE(presenter.DataExplorerRoot()) << "the tree is not changed";
  }

  Main->QueueFailure([] { throw EQDException("server gone"); });
  ExpectRaises<Exception>([&] { presenter.Click(0); }, "server gone");
  Main->QueueReply(DSReply("RDT|7|{not json\r"));
  EXPECT_ANY_THROW(presenter.Click(0)) << "bad JSON reaches the caller";
  EXPECT_EQ(Log().LinesWith("TfraGelloLogView.RetrieveGelloLogData").size(), 2u);

  const std::size_t before = Sent();
  Main->QueueReply(DSReply("RDT|7|{\"ok\":1}\r"));
  EXPECT_TRUE(presenter.Click(0));
  EXPECT_EQ(Sent(), before + 1) << "the entry kept no data after the failures";
}

TEST_F(GelloLogView, TheDataTreesNodesAndCellTexts) {
  std::string elements;
  for (int index = 1; index <= 2500; ++index) elements += (index > 1 ? "," : "") + std::to_string(index);
  Main->QueueReply(DSReply("RDT|1|{\"many\":[" + elements + "],\"none\":null,\"name\":\"x\"}\r"));
  TRef<IRTTIClassInstance> root = RetrieveGelloLogData(1);
  ASSERT_TRUE(root);

  const TGelloDataNode many = GelloDataNode(root, 0);
  EXPECT_EQ(many.Name, "many[2500]");
  ASSERT_EQ(GelloDataChildCount(many.Value), 1001) << "1000 elements and one \"[....]\"";
  struct Case {
    int Index;
    const char* Name;
    const char* Data;
  };
  const Case children[] = {{0, "[1]", "1"}, {999, "[1000]", "1000"}, {1000, "[....]", "<null>"}};
  for (const Case& c : children) {
    SCOPED_TRACE(c.Name);
    const TGelloDataNode node = GelloDataNode(many.Value, c.Index);
    EXPECT_EQ(node.Name, c.Name);
    EXPECT_EQ(GelloDataCellText(&node, 2), c.Data);
    EXPECT_FALSE(node.HasChildren);
  }
  const TGelloDataNode more = GelloDataNode(many.Value, 1000);
  EXPECT_EQ(GelloDataCellText(&more, 1), "<null>") << "no value and no class";

  const TGelloDataNode none = GelloDataNode(root, 1);
  EXPECT_EQ(none.Name, "none");
  EXPECT_EQ(GelloDataCellText(&none, 2), "<null>");

  TGelloDataNode undefined;
  undefined.Name = "result";
  undefined.Value = TRef<IRTTIClassInstance>(TOCLAny::CreateNull("division by zero").get());
  EXPECT_EQ(GelloDataCellText(&undefined, 2), "<null: division by zero>");
  EXPECT_EQ(GelloDataCellText(&undefined, 1), "Any");

  EXPECT_EQ(GelloDataCellText(nullptr, 0), "?name");
  EXPECT_EQ(GelloDataCellText(nullptr, 1), "?class");
  EXPECT_EQ(GelloDataCellText(nullptr, 2), "?data");
  EXPECT_EQ(GelloDataNode(nullptr, 4).Name, "[4]");
  EXPECT_EQ(GelloDataChildCount(nullptr), 0);
}

}  // namespace
}  // namespace halyard
