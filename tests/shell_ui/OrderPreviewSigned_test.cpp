// The order preview's Send with signing on, real components only: the order is signed once with
// the practice's key on its card after the consent and contact edits were written, enciphered and
// sent by the shell's sending thread to the loopback peer, and the text the peer opens carries a
// signature that the signer's own check verifies.
#include <gtest/gtest.h>

#include <string>

#include "OrderPreviewWorld.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKISignORU.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "shell_ui/SendRoadWorld.h"

namespace halyard {
namespace {

class OrderPreviewSignedTest : public TSendRoadWorldTest {
 protected:
  void SetUp() override {
    TSendRoadWorldTest::SetUp();
    if (!FStarted) return;
    RegisterORMAccess();
    SetOrderHubConsent(MakeRef<TPreviewWorldConsent>());
    RegisterShellUI();
    FResponder.ExpectPatient("Citizen");
  }
  void TearDown() override {
    if (FStarted) {
      UnregisterShellUI();
      SetOrderHubConsent(nullptr);
      UnregisterORMAccess();
    }
    TSendRoadWorldTest::TearDown();
  }
};

TEST_F(OrderPreviewSignedTest, TheServerReceivesTheEditedOrderSignedOnce) {
  UseServer(kSendRoadMllpServer);
  const TOrderPreviewRequest request = PreviewWorldRequest();
  auto printer = std::make_shared<TPreviewWorldPrinter>();
  TOrderPreviewServices services;
  services.Printer = printer;
  services.StoreOrdersPrinter = [](const std::string&) {};
  services.ReadSettings = [] {
    TOrderPreviewSettings settings;
    settings.SignMessages = true;
    settings.MaySendMedicalReports = true;
    settings.SignatureType = GetPKIConfig()->GetPKI_SignatureType();
    return settings;
  };
  TOrderPreviewPresenter p(request, std::move(services));
  TPreviewWorldView view;
  p.SetView(&view);
  p.Show();
  p.EmailChoiceClicked(TConsentChoice::Yes);
  p.SMSChoiceClicked(TConsentChoice::Yes);
  p.EmailKeyUp("jo@new.example");
  p.MobileKeyUp("0433334444", '4');
  p.OK();
  ASSERT_TRUE(PumpUntil([&] { return !p.Sending(); }));
  ASSERT_TRUE(view.Errors.empty()) << view.Errors.front();
  EXPECT_TRUE(p.SendComplete());
  ASSERT_EQ(FResponder.Requests().size(), 1u);
  const std::string plain = FResponder.Requests().back().Plain;
  EXPECT_EQ(FResponder.Requests().back().Signer, "Practice Key");
  EXPECT_NE(plain.find("^NET^Internet^jo@new.example"), std::string::npos) << plain;
  EXPECT_NE(plain.find("^PRN^CP^^^04^33334444"), std::string::npos) << plain;
  EXPECT_NE(plain.find("consent 0:yes,yes,jo@new.example,0433334444"), std::string::npos);

  // Each order group carries its signature, made over the text as sent.
  const TRef<IORMAccess> access = CreateORMAccess(plain);
  const TRef<IMESSAGE_ORM> orm = access->ORM();
  ASSERT_EQ(orm->ORCCount(), 2);
  for (int group = 0; group < 2; ++group) {
    std::string signer;
    EXPECT_TRUE(GetPKISigner()->CheckORMPKISignature(orm, group, signer)) << group;
    EXPECT_EQ(signer.rfind("Practice Key", 0), 0u) << signer;
  }
  EXPECT_EQ(p.SentMessage(), plain);
  EXPECT_EQ(p.OrderHL7String().find("SIGNATURE_HEADER"), std::string::npos)
      << "the preview keeps the unsigned order";
  EXPECT_EQ(printer->Printed.size(), 1u);
}

}  // namespace
}  // namespace halyard
