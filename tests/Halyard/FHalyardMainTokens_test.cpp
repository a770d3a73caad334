// The main window's signing-service and logout side against a messaging server on the loopback:
// logout forgets the server, the provider, the remote log-in (wiped) and the current token, so
// the next send asks again; the site certificate's signer is made for the chosen server only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "FakeTolvane.h"
#include "Halyard/FHalyardMainPresenter.h"
#include "PKI/IPKIKeys.h"
#include "PKI/PKIComponent.h"
#include "core/ebFrame.h"
#include "shell_ui/RemotePKIService.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

// The tests run a presenter whose outside calls are replaced: discovery counts itself and returns
// FFound, the own-address check passes, and the signer factory notes host and port before making
// the signer. Server() starts a fake server and also lists it in FFound, so until a test calls it
// there is nothing to discover.
const char kLogoutDoctors[] = "0123456A^Citizen^Jane~0654321B^Smith^John";

class MainWindowLogoutTest : public TTolvaneTest {
 protected:
  void SetUp() override {
    TTolvaneTest::SetUp();
    SetCmdLineParams(std::vector<std::string>{});
    FPresenter.AttachServerChoiceSite(FSite);
    FPresenter.ServerChoice().SetDiscoverer([this] {
      ++FDiscoveries;
      return FFound;
    });
    FPresenter.ServerChoice().SetOwnAddressCheck([](IServerDiscovery&) { return true; });
    FPresenter.SetRemoteSignerFactory([this](const std::string& host, int port) {
      FSignerTargets.push_back(host + ":" + std::to_string(port));
      return CreateRemotePKISigner(host, port);
    });
  }
  void TearDown() override {
    // The observer is static and outlives the test, while the logout test's lambda refers to that
    // test's local variables; it must be cleared before anything else can wipe a buffer.
    TRemotePKIService::SetWipeObserver(nullptr);
    TTolvaneTest::TearDown();
  }
  TFakeTolvane& Server() {
    TFakeTolvane& server = AddServer({"Bay View", "BAYVIEW", kLogoutDoctors, "", ""});
    FFound.push_back(server.Discovered());
    return server;
  }

  TRecordingChoiceSite FSite;
  THalyardMainPresenter FPresenter{"/work/bin/Halyard", "/usr/local"};
  // Copied out at each discovery, so a server added midway through a test is found by the next
  // one.
  TServerDiscoveryList FFound;
  std::vector<std::string> FSignerTargets;
};

TEST_F(MainWindowLogoutTest, LogoutForgetsEverythingAndTheNextSendAsksForServerAndProvider) {
  Server();
  FPresenter.ChooseTolvaneServer(true);
  ASSERT_TRUE(FPresenter.TolvaneServer());
  ASSERT_TRUE(FPresenter.LoggedInUser());
  EXPECT_EQ(FChooserCalls, 1);
  TRemotePKIService& remote = FPresenter.RemotePKI();
  remote.SetPassphrase("remote-secret");
  remote.SetSerialNumber("S2");
  remote.SetTokenLabel("LB");
  remote.SetDisplayName("Dr B (card 2)");
  FPresenter.SetUseRemotePKIService(true);
  Framework()->SetCurrentPKITokenName("Dr B (card 2)");
  int wipes = 0;
  bool dirty = false;
  // Installed after the passphrase is set, so that the count covers the logout alone.
  TRemotePKIService::SetWipeObserver([&](std::string_view buffer) {
    ++wipes;
    // Accumulates over calls: one buffer with a nonzero byte left in it fails the test, even if a
    // later one is all zeros.
    dirty = dirty || std::any_of(buffer.begin(), buffer.end(), [](char byte) { return byte; });
  });

  FPresenter.Logout();
  EXPECT_FALSE(FPresenter.TolvaneServer());
  EXPECT_FALSE(FPresenter.LoggedInUser());
  EXPECT_FALSE(FPresenter.UseRemotePKIService());
  // Read through the reference taken before the logout, so Logout has to clear this object in
  // place.
  EXPECT_FALSE(remote.IsSetup());
  EXPECT_EQ(wipes, 1);
  EXPECT_FALSE(dirty);
  EXPECT_TRUE(Framework()->CurrentPKITokenName().empty());
  ASSERT_FALSE(FSite.Captions.empty());
  EXPECT_EQ(FSite.Captions.back(), "Halyard - Quandrel Referral Client");

  // The second discovery and chooser call show that nothing was remembered from the first choice.
  FPresenter.ChooseTolvaneServer(true);
  EXPECT_EQ(FDiscoveries, 2);
  EXPECT_EQ(FChooserCalls, 2);
  EXPECT_TRUE(FPresenter.LoggedInUser());
}

TEST_F(MainWindowLogoutTest, TheSiteCertificateGoesOnlyToAChosenServer) {
  EXPECT_FALSE(FPresenter.SiteCertificateSigner());
  EXPECT_EQ(FDiscoveries, 1) << "a server was looked for";
  EXPECT_TRUE(FSignerTargets.empty());

  TFakeTolvane& server = Server();
  EXPECT_TRUE(FPresenter.SiteCertificateSigner());
  // Exactly one target: the attempt without a server never reached the factory.
  EXPECT_EQ(FSignerTargets,
            std::vector<std::string>{"127.0.0.1:" + std::to_string(server.Port())});
  EXPECT_EQ(FPresenter.SigningTarget().Port, server.Port());
}

TEST_F(MainWindowLogoutTest, PreparingWithoutTokenOrServerAnswersFalse) {
  TRef<IPKIKeys> pki = MakeRef<TPKI>();
  // The lambda refers to the local pki, so the key ring can be asked only while this test's body
  // runs.
  FPresenter.AttachKeyRing([&pki] { return pki.get(); });
  // Server() is not called, so discovery returns an empty list each time.
  EXPECT_FALSE(FPresenter.PrepareServerAndToken(true));
  EXPECT_FALSE(FPresenter.TolvaneServer());
  // The token set-up asked for the server once more before it gave up.
  EXPECT_EQ(FDiscoveries, 2);
}

}  // namespace
}  // namespace halyard
