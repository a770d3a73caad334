// The practice-server double's data repository read by the client's own update: the full update
// takes the table list and fills "Order Codes" from an empty file, its rows are the order codes
// the order set-up reads, and the next update finds the table current and fetches nothing; the
// order set-up's subscription fills the table in one exchange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RepositorySyncFixture.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/DataRepositoryServices.h"
#include "repository/DataRepositorySQLite.h"
#include "support/net/PracticeConnection.h"
#include "support/net/PracticeServer.h"

namespace halyard {
namespace {

class PracticeRepositoryTest : public RepositorySyncTest {
 protected:
  void SetUp() override {
    RepositorySyncTest::SetUp();
    Servers->Server = MakeRef<TPracticeConnection>(Practice);
  }
  std::vector<std::string> RepositoryCalls() const {
    std::vector<std::string> calls;
    for (const std::string& call : Practice.Calls())
      if (call.rfind("REPOSITORY ", 0) == 0) calls.push_back(call.substr(11));
    return calls;
  }

  testnet::TPracticeServer Practice;
};

// The double's two tables: the order codes and the capture printer's form-field definitions.
TEST_F(PracticeRepositoryTest, TheFullUpdateFillsTheOrderCodesTheOrderSetUpReads) {
  EXPECT_EQ(UpdateAllDataRepositoryTables(), 2);
  EXPECT_EQ(RepositoryCalls(),
            (std::vector<std::string>{"RETRIEVE_TABLE_META_DATA", "DATA_UPDATE Order Codes",
                                      "DATA_UPDATE PrintCaptureFFD"}));
  const testnet::TRepositoryTable served = testnet::TPracticeServer::DemoOrderCodes();
  {
    TRef<IDataRepositoryReader> reader = DataRepositoryReader();
    TDataRepositorySQLiteTable& database = reader->Database();
    ASSERT_TRUE(database.TableExists("Order Codes"));
    EXPECT_TRUE(database.RetrieveFullTextSearchConfig("Order Codes"));
    EXPECT_EQ(database.RetrieveContinuationPointerMetaData("Order Codes"), served.Pointer);
  }
  const std::vector<TRef<IRDT>> rows = DataRepositoryRDTList("Order Codes", "");
  ASSERT_EQ(rows.size(), served.Rows.size());
  TRef<IOrderCodeCE> orderCode;
  ASSERT_TRUE(OrderCodeCEFromRow(DataRepositoryRDTFromRDT(rows[0]), orderCode));
  TRef<IHL7CE> ce = orderCode->CE();
  EXPECT_EQ(ce->GetText(), "Full blood count");
  EXPECT_EQ(ce->GetIdentifier(), "FBE");
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "AUSPATH");
  EXPECT_EQ(ce->GetAlternateIdentifier(), "58410-2");
  EXPECT_EQ(ce->GetNameOfAlternateCodingSystem(), "LN");
  for (const TRef<IRDT>& row : rows)
    EXPECT_TRUE(RDTToOrderCodeCE(row)) << "every demo row is an order code";
  EXPECT_EQ(DataRepositoryRDTList("Order Codes", "haemoglobin").size(), 1u)
      << "the table is searched through its full-text index";

  EXPECT_EQ(UpdateAllDataRepositoryTables(), 0) << "the table is current";
  EXPECT_EQ(RepositoryCalls().size(), 4u) << "only the table list is asked again";
}

// The order set-up subscribes to the table when it opens: one exchange fills it.
TEST_F(PracticeRepositoryTest, TheOrderSetUpsSubscriptionFillsOrderCodes) {
  SubscribeDataRepositoryTable("Order Codes");
  EXPECT_EQ(RepositoryCalls(), (std::vector<std::string>{"DATA_UPDATE Order Codes"}));
  EXPECT_TRUE(DataRepositoryTableExists("Order Codes"));
  EXPECT_EQ(DataRepositoryRDTList("Order Codes", "").size(),
            testnet::TPracticeServer::DemoOrderCodes().Rows.size());
}

}  // namespace
}  // namespace halyard
