// The order preview's Send over the shell's sending thread to the loopback messaging server: the
// order arrives with the consent and contact edits, a refusal allows another send, and an order
// that cannot be signed reaches neither the server nor the printer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "OrderPreviewWorld.h"
#include "ui/UiTestSupport.h"
#include "ui/ebMainThreadDispatcher.h"

namespace halyard {
namespace {

class OrderPreviewSendTest : public TOrderPreviewWorldTest {
 protected:
  bool AwaitOutcome(TOrderPreviewPresenter& presenter) {
    return FMainThread.PumpUntil([&] { return !presenter.Sending(); }, std::chrono::seconds(10));
  }
  TPreviewWorldView View;
};

TEST_F(OrderPreviewSendTest, TheServerReceivesTheOrderWithTheEdits) {
  Script("ORM", kPreviewWorldAck);
  TOrderPreviewPresenter p(Request(), Services());
  p.SetView(&View);
  p.Show();
  p.EmailChoiceClicked(TConsentChoice::Yes);
  p.SMSChoiceClicked(TConsentChoice::Yes);
  p.EmailKeyUp("jo@new.example");
  p.MobileKeyUp("0433334444", '4');
  EXPECT_FALSE(p.OK());
  ASSERT_TRUE(AwaitOutcome(p));
  EXPECT_TRUE(View.Errors.empty()) << View.Errors.front();
  EXPECT_TRUE(p.SendComplete());
  EXPECT_EQ(p.OKCaption(), "Reprint");
  ASSERT_EQ(Bodies().size(), 1u);
  const std::string sent = Bodies()[0];
  EXPECT_NE(sent.find("^NET^Internet^jo@new.example"), std::string::npos) << sent;
  EXPECT_NE(sent.find("^PRN^CP^^^04^33334444"), std::string::npos) << sent;
  EXPECT_NE(sent.find("consent 0:yes,yes,jo@new.example,0433334444"), std::string::npos);
  EXPECT_NE(sent.find("consent 1:yes,yes,jo@new.example,0433334444"), std::string::npos);
  EXPECT_EQ(FThreads->Registered(), std::vector<std::string>{"Send Referral"});
  EXPECT_EQ(Printer->Printed.size(), 1u);
}

TEST_F(OrderPreviewSendTest, ARefusedOrderCanBeSentAgain) {
  Script("ORM", kPreviewWorldRefusal);
  TOrderPreviewPresenter p(Request(), Services());
  p.SetView(&View);
  p.Show();
  p.EmailChoiceClicked(TConsentChoice::No);
  p.SMSChoiceClicked(TConsentChoice::No);
  p.OK();
  ASSERT_TRUE(AwaitOutcome(p));
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0].rfind("Unable to send message: ", 0), 0u) << View.Errors[0];
  EXPECT_NE(View.Errors[0].find("Lab closed"), std::string::npos) << View.Errors[0];
  EXPECT_EQ(p.OKCaption(), "Send");

  Script("ORM", kPreviewWorldAck);
  p.OK();
  ASSERT_TRUE(AwaitOutcome(p));
  EXPECT_TRUE(p.SendComplete());
  EXPECT_EQ(Bodies().size(), 2u);
  EXPECT_EQ(Printer->Printed.size(), 2u);
}

TEST_F(OrderPreviewSendTest, AnOrderThatCannotBeSignedGoesNowhere) {
  Script("ORM", kPreviewWorldAck);
  TOrderPreviewServices services =
      Services([](THL7ComboBase& combo, bool& wasSigned, TSignatureType) {
        wasSigned = false;
        return combo.AsString();
      });
  services.ReadSettings = [] {
    TOrderPreviewSettings settings;
    settings.EmailDefault = TConsentDefault::cdNo;
    settings.SMSDefault = TConsentDefault::cdNo;
    settings.SignMessages = true;
    settings.MaySendMedicalReports = true;
    return settings;
  };
  TOrderPreviewPresenter p(Request(), std::move(services));
  p.SetView(&View);
  p.Show();
  p.OK();
  EXPECT_FALSE(p.Sending());
  EXPECT_EQ(View.Errors,
            std::vector<std::string>{"The order could not be signed: PKI Signing Failed"});
  EXPECT_TRUE(Bodies().empty());
  EXPECT_TRUE(Printer->Printed.empty());
  EXPECT_EQ(p.OKCaption(), "Send");
}

// The running program's dispatcher is Qt's: work queued through a port whose dispatcher is
// gone is dropped, and the sending thread lets go of its port as soon as it has posted. The
// outcome must still arrive, or the preview would wait on "Sending..." for good.
TEST_F(OrderPreviewSendTest, TheOutcomeArrivesThroughTheQtEventLoop) {
  EnsureApplication();
  InstallQtMainThreadDispatcher();
  Script("ORM", kPreviewWorldAck);
  TOrderPreviewPresenter p(Request(), Services());
  p.SetView(&View);
  p.Show();
  p.EmailChoiceClicked(TConsentChoice::No);
  p.SMSChoiceClicked(TConsentChoice::No);
  p.OK();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (p.Sending() && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(p.Sending());
  EXPECT_TRUE(p.SendComplete()) << (View.Errors.empty() ? "" : View.Errors.front());
  EXPECT_EQ(Bodies().size(), 1u);
  // The port is let go of on a later turn of the loop, without touching the finished send.
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace halyard
