// A header-only result fetched from the messaging server on the loopback by the host's
// need-result handler, and filed into the row it was asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/calls/HL7Combo.h"
#include "html/RegisterHTML.h"
#include "html/ResultsInboxTestSupport.h"
#include "html/lists/UORXManager.h"

namespace halyard {
namespace {

// Used in both the header message and the scripted answer, so that the content comes back for the
// same patient.
const std::string kLoopbackPatient = InboxPID("ALPHA", "ANN", "19700101");

class ResultsStoreLoopbackTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RegisterHTML();
  }
};

TEST_F(ResultsStoreLoopbackTest, NeedResultFetchesTheContentFromTheServer) {
  // The scripted answer carries three OBX segments, while the message filed below has none. The
  // filler is the same in both, which ties the answer to the waiting row.
  Script("QRY",
         InboxORU(kLoopbackPatient + InboxOBR("F1^LAB^1.2.3^ISO", "GLU^Glucose^L", "20260101", 3)));
  TORXManager store;
  const std::int32_t key = store.AcceptHeaderMessage(
      InboxORU(kLoopbackPatient + InboxOBR("F1^LAB^1.2.3^ISO", "GLU^Glucose^L", "20260101", 0)),
      true, false);
  store.OnNeedResult = [](TORXManager* sender, const TRef<IHL7EI>& identifier) {
    THL7Combo query;
    std::string text = kInboxMSHHead;
    text += "QRY^R02|Q1|P|2.3.1\rQRD|20260101|R|I|Q1|||1^RD|";
    // With the identifier "F1" put in here, the query contains "|F1|RES", which is looked for in
    // the body sent.
    text += identifier->GetEntityIdentifier();
    text += "|RES\r";
    query.LoadFromString(text);
    // The answer is filed while ORXfromKey is still waiting for this handler, so the content is
    // there when it goes on.
    sender->AcceptMessage(query.Execute(THL7MessageType::mtORU_R, ""), "ORU", false, false);
  };
  TRef<IMESSAGE_ORX> view = Supports<IMESSAGE_ORX>(store.ORXfromKey(-key));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetOBXCount(), 3);
  EXPECT_EQ(Called(), std::vector<std::string>{"QRY"});
  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("|F1|RES"), std::string::npos) << bodies[0];
  // One row, now with its content, still unreviewed.
  EXPECT_EQ(store.ResultCount(), 1);
  // The fetched content was filed as not unreviewed, yet the key is still negative: filling a row
  // must not mark it reviewed.
  EXPECT_EQ(store.GetResults(0).at(0).Key, -key);
  EXPECT_FALSE(store.HasAnyResultsWithHeadersOnly(view->GetPID()));
}

}  // namespace
}  // namespace halyard
