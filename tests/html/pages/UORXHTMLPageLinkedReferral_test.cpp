// The linked referral of a result page: fetched once from the default server over the loopback
// messaging server, shown in place of the result, and the failures that give the error document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/generators/ebHTMLORXAdapter.h"
#include "html/pages/UORXHTMLPage.h"

namespace halyard {
namespace {

constexpr const char* kLinkedResultHead =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
    "OBR|1||F11^HOMEAF|REF_MESSAGE_LINK^Referral^L|||20260101||||||||||||||||||F\r";
constexpr const char* kLinkedReferralReply =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
    "PRD|RP^Referrer|REFERRING^DOCTOR|||||2540617F\r"
    "PID|1||P1^^^AUTH||LINKEDPATIENT^ANNE||19800101|F\r"
    "OBR|1||F77^LAB|ELEC^Electrolytes^L|||20260101\r"
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";

class LinkedReferralTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RegisterPKI();
  }
  void TearDown() override {
    Holders.clear();
    FreeORXReportAdapter();
    THL7LoopbackTest::TearDown();
  }
  TRef<IDisplayData> Holder(const std::string& observations) {
    TRef<IORXAccess> holder = MakeRef<TdmORXHandler>();
    holder->ProcessMessage(kLinkedResultHead + observations);
    Holders.push_back(holder);
    holder->ORX(0, 0, 0);
    return Supports<IDisplayData>(holder);
  }
  // The QRD line of the n-th request.
  std::string QRDOf(std::size_t request) {
    const std::string body = Bodies().at(request);
    const std::size_t start = body.find("QRD|");
    return body.substr(start, body.find('\r', start) - start);
  }
  std::vector<TRef<IORXAccess>> Holders;
};

TEST_F(LinkedReferralTest, TheReferralIsFetchedOnceAndShownInPlaceOfTheResult) {
  Script("QRY", kLinkedReferralReply);
  TQueryHTMLPage page(Holder("OBX|1|EI|REF^Referral||RID1^GPFAC^1.2.36^ISO||||||F\r"), 12);
  EXPECT_FALSE(page.GetREFProxy());
  const std::string html = page.GetHTML(800, 600);
  EXPECT_EQ(html.find("Error - "), std::string::npos) << html;
  EXPECT_NE(html.find("LINKEDPATIENT"), std::string::npos) << html;
  ASSERT_TRUE(page.GetREFProxy());
  ASSERT_EQ(Called(), std::vector<std::string>{"QRY"});
  EXPECT_NE(QRDOf(0).find("SINGLE_REF"), std::string::npos) << QRDOf(0);
  EXPECT_NE(QRDOf(0).find("RID1~GPFAC~1.2.36~ISO"), std::string::npos) << QRDOf(0);
  // The referral stays with the page: later renderings, printing among them, ask no more.
  page.GetHTML(800, 600);
  EXPECT_NE(page.GetPrintHTML("").find("LINKEDPATIENT"), std::string::npos);
  EXPECT_EQ(Called().size(), 1u);
}

TEST_F(LinkedReferralTest, AFailedFetchGivesTheErrorDocument) {
  struct Case {
    const char* name;
    const char* observations;
    const char* reply;  // null: the server knows no such call
    const char* expected;
    std::size_t requests;
  } cases[] = {
      {"the server holds no such referral", "OBX|1|EI|REF^Referral||RID9^GPFAC||||||F\r",
       "", "Error - EHL7FailedMethod: Failed to Retrieve REF Message", 1},
      {"the server refuses the call", "OBX|1|EI|REF^Referral||RID9^GPFAC||||||F\r", nullptr,
       "Error - ", 1},
      {"no observation names the referral", "", nullptr, "Error - EAssertionFailed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FScript.clear();
    FCalled.clear();
    if (c.reply) Script("QRY", c.reply);
    TAdminHTMLPage page(Holder(c.observations), 12);
    const std::string html = page.GetHTML(800, 600);
    EXPECT_NE(html.find(c.expected), std::string::npos) << html;
    EXPECT_FALSE(page.GetREFProxy());
    EXPECT_EQ(Called().size(), c.requests);
    // Printing passes the failure on.
    EXPECT_ANY_THROW(page.GetPrintHTML(""));
  }
}

}  // namespace
}  // namespace halyard
