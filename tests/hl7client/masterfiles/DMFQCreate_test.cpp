// The master-file query component: the message form, Execute with and without a custom
// executor, the facility that answered, the direct send, GetSTF and the continuation query.
#include <gtest/gtest.h>

#include "hl7/ISTFGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFQTestSupport.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace mfqtest;


using TMFQCreateTest = THL7ClientTest;

TEST_F(TMFQCreateTest, BuildOnlyQueriesHoldExactlyTheirSegmentsAfterAReply) {
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rSTF|PK1\rSTF|PK2\r");
  TMFQCreate query;
  EXPECT_EQ(query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "", -1, ""), 2);
  const std::string text =
      query.GetSTFByNameHL7("Smith", "Jo", "3000", "", THL7MessageType::mtMASTER, false, 5, "AUS",
                            false);
  EXPECT_EQ(text, query.AsString());
  EXPECT_EQ(MSH9(text), "MFQ^M02");
  EXPECT_EQ(AfterMSH(text), "QRD|||||||5|^Smith^Jo|||ACTIVE~LOCAL~AUS\rQRF|3000\r");
  EXPECT_EQ(text.substr(0, 23), "MSH|^~\\&|HALYARD|HOMEAF") << "the registrar's header defaults";
}

TEST_F(TMFQCreateTest, ExecuteSendsAndRecordsTheFacilityThatAnswered) {
  Other->QueueReply(std::string(kReplyMSH) + "MSA|AA\r");
  TMFQCreate query;
  query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "Other", -1, "");
  EXPECT_EQ(Other->Requests().back().Type, THL7MessageType::mtSTF);
  EXPECT_EQ(HDToText(query.SendingFacility()), "REMOTEFAC^1.2.3^ISO");
  // A reply without a header: the registrar's own facility.
  query.SetOnCustomExecute([](THL7Combo& combo, THL7MessageType, const std::string&) {
    combo.Clear();
  });
  query.GetSTFByPrimaryKey("PK1", THL7MessageType::mtSTF);
  EXPECT_EQ(HDToText(query.SendingFacility()), "HOMEAF");
  // The property's writer copies.
  auto hd = MakeRef<TDefaultHD>("A", "B", "C");
  query.SetSendingFacility(hd);
  EXPECT_NE(query.SendingFacility().get(), static_cast<IHL7HD*>(hd.get()));
  EXPECT_EQ(HDToText(query.SendingFacility()), "A^B^C");
}

TEST_F(TMFQCreateTest, ACustomExecutorTakesTheExchangeWithoutTheReplyCheck) {
  TMFQCreate query;
  query.SetServerName("Mine");
  std::vector<std::string> servers;
  query.SetOnCustomExecute(
      [&](THL7Combo& combo, THL7MessageType type, const std::string& serverName) {
        EXPECT_EQ(type, THL7MessageType::mtSTF);
        servers.push_back(serverName);
        combo.LoadFromString(std::string(kReplyMSH) + "MSA|AE|bad\rSTF|PK1\r");
      });
  EXPECT_EQ(query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "DEFAULT", -1, ""), 2);
  query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "Named", -1, "");
  query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "default", -1, "");
  EXPECT_EQ(servers, (std::vector<std::string>{"Mine", "Named", "default"}));
  EXPECT_TRUE(Main->Requests().empty());
  EXPECT_TRUE(Manager->Asked.empty());
}

TEST_F(TMFQCreateTest, ErrorRepliesPassThroughTheQueriesUnchanged) {
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AE|refused\r");
  TMFQCreate query;
  EXPECT_THROW(query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "", -1, ""),
               EHL7ResponseException);
  // With the check off an error reply is read like any other and finds nothing.
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AE|refused\r");
  query.SetException_on_Error(false);
  query.SetSegment_Index(7);
  EXPECT_EQ(query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "", -1, ""), -1);
  EXPECT_EQ(query.Segment_Index(), 7) << "a query that finds nothing leaves the index";
  ExpectRaises<EHL7ConnectException>(
      [&] { query.GetSTFByProviderNumber("1", THL7MessageType::mtSTF, "Nowhere", -1, ""); },
      "Invalid server or Group: Nowhere");
}

TEST_F(TMFQCreateTest, TheDirectSendPassesTheNameUnchangedAndAlwaysChecks) {
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rZDL|Practice\r");
  TMFQCreate query;
  query.SetException_on_Error(false);
  bool called = false;
  query.SetOnCustomExecute([&](THL7Combo&, THL7MessageType, const std::string&) { called = true; });
  TStringList providers;
  providers.Add("1234W");
  EXPECT_TRUE(query.GetNewServers(providers, "DEFAULT"));
  EXPECT_EQ(Manager->Asked, (std::vector<std::string>{"DEFAULT"}));
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtORU_W);
  EXPECT_EQ(query.Segment_Index(), 2);
  EXPECT_FALSE(called);
  EXPECT_EQ(HDToText(query.SendingFacility()), "") << "no facility update on this path";
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AE|refused\r");
  EXPECT_THROW(query.GetNewServers(providers, "DEFAULT"), EHL7ResponseException);
}

TEST_F(TMFQCreateTest, GetSTFHandsOutProviderSegmentsOnly) {
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rSTF|PK1|^^^^^|Family^Given\r");
  TMFQCreate query;
  const std::int32_t index =
      query.GetSTFByProviderNumber("1234W", THL7MessageType::mtSTF, "", -1, "");
  ASSERT_EQ(index, 2);
  EXPECT_EQ(query.GetSTF(index)->GetStaff_Name()->GetFamilyName(), "Family");
  ExpectRaises<EInvalidCast>([&] { query.GetSTF(0); }, "Interface not supported");
}

TEST_F(TMFQCreateTest, TheContinuationQueryFollowsTheLastPointer) {
  struct Case {
    const char* reply;
    std::int32_t stfs;
    std::int32_t segmentIndex;
    const char* dscAfter;
  } cases[] = {
      {"MSA|AA\rSTF|A\rDSC|P1\rSTF|B\rDSC|P2\r", 2, 2, "P2"},
      {"MSA|AA\rSTF|A\rSTF|B\r", 2, 2, "IN"},
      {"MSA|AA\rDSC|P3\r", 0, -1, "P3"},
      {"MSA|AA\r", 0, -1, "IN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Other->QueueReply(std::string(kReplyMSH) + c.reply);
    TMFQCreate query;
    query.SetSegment_Index(5);
    std::string dsc = "IN";
    EXPECT_EQ(query.DoDSCQuery(dsc, "Other"), c.stfs);
    EXPECT_EQ(query.Segment_Index(), c.segmentIndex);
    EXPECT_EQ(dsc, c.dscAfter);
    const TFakeHL7Request sent = Other->Requests().back();
    EXPECT_EQ(sent.Type, THL7MessageType::mtORU_W);
    EXPECT_EQ(MSH9(sent.Body), "MFQ^M02");
    EXPECT_EQ(AfterMSH(sent.Body), "QRD||||DSC_UPDATE||||||DSC_UPDATE\rDSC|IN\r");
  }
}

TEST_F(TMFQCreateTest, STFForProviderNumberKeepsOneQueryObjectForTheCaller) {
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rSTF|PK1\r");
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rSTF|PK2\r");
  std::unique_ptr<TMFQCreate> query;
  TRef<ISTF> first = STFForProviderNumber("1234W", query, THL7MessageType::mtORU_R);
  ASSERT_TRUE(query);
  TMFQCreate* made = query.get();
  TRef<ISTF> second = STFForProviderNumber("2540617F", query, THL7MessageType::mtORU_R);
  EXPECT_EQ(query.get(), made);
  EXPECT_EQ(first->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK1");
  EXPECT_EQ(second->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK2");
  EXPECT_EQ(query->GetSTF(2)->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK2");
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtORU_R);
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\r");
  EXPECT_FALSE(STFForProviderNumber("1234W", query, THL7MessageType::mtORU_R));
}

}  // namespace
}  // namespace halyard
