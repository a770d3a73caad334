// The remote signing log-in against the fake messaging server's signing service over TLS on
// 127.0.0.1: the record's armoured pass phrase and its wiping, the log-in made once and reused,
// a refused log-in, remote signing off, and the signing of a message with the remote token.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "PKI/PassPhrasePrompt.h"
#include "PKI/RadixArmour.h"
#include "PKI/RemotePKISigner.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/RegisterConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/calls/HL7Combo.h"
#include "shell_ui/RemotePKIService.h"
#include "support/FakePopup.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestPKI.h"
#include "util/ebBase64.h"
#include "wlt/FakePKISource.h"

namespace halyard {
namespace {

namespace net = testnet;

TEST(RemotePKIRecord, HoldsThePassPhraseArmouredAndGivesItsTextBack) {
  struct Case {
    const char* passPhrase;
  };
  const Case cases[] = {{"4321"}, {"pässwört €"}, {""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passPhrase);
    TRemotePKIService record;
    record.SetPassphrase(c.passPhrase);
    EXPECT_EQ(record.Passphrase(), c.passPhrase);
    if (*c.passPhrase == '\0') {
      EXPECT_TRUE(record.ArmouredPassphrase().empty());
    } else {
      EXPECT_EQ(record.ArmouredPassphrase().find(c.passPhrase), std::string::npos);
      EXPECT_EQ(record.ArmouredPassphrase().rfind(kRadixBeginLine, 0), 0u);
    }
  }
}

TEST(RemotePKIRecord, IsSetUpOnlyWhenActiveWithPassPhraseSerialAndLabel) {
  struct Case {
    bool active;
    const char* passPhrase;
    const char* serial;
    const char* label;
    bool setUp;
  };
  const Case cases[] = {
      {true, "pin", "S1", "LA", true},  {false, "pin", "S1", "LA", false},
      {true, "", "S1", "LA", false},    {true, "pin", "", "LA", false},
      {true, "pin", "S1", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.passPhrase) + "/" + c.serial + "/" + c.label);
    TRemotePKIService record;
    record.SetActive(c.active);
    record.SetPassphrase(c.passPhrase);
    record.SetSerialNumber(c.serial);
    record.SetTokenLabel(c.label);
    EXPECT_EQ(record.IsSetup(), c.setUp);
  }
}

// Keeps what each wipe left behind.
class WipeWatch {
 public:
  WipeWatch() {
    TRemotePKIService::SetWipeObserver([this](std::string_view buffer) {
      ++Wipes;
      if (std::any_of(buffer.begin(), buffer.end(), [](char byte) { return byte != 0; }))
        ++Dirty;
    });
  }
  ~WipeWatch() { TRemotePKIService::SetWipeObserver(nullptr); }
  int Wipes = 0;
  int Dirty = 0;
};

TEST(RemotePKIRecord, ThePassPhraseIsWipedWhenReplacedClearedAndDropped) {
  WipeWatch watch;
  {
    TRemotePKIService record;
    record.SetPassphrase("first-secret");
    record.SetPassphrase("second-secret");
    EXPECT_EQ(watch.Wipes, 1);
    record.SetActive(true);
    record.SetDisplayName("Dr B");
    record.Clear();
    EXPECT_EQ(watch.Wipes, 2);
    EXPECT_FALSE(record.Active());
    EXPECT_TRUE(record.DisplayName().empty());
    EXPECT_TRUE(record.Passphrase().empty());
    record.SetPassphrase("third-secret");
  }
  EXPECT_EQ(watch.Wipes, 3);
  EXPECT_EQ(watch.Dirty, 0);
}

class TRemoteLoginPrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  bool Prompt(const std::string& keyName, std::string& passPhrase) override {
    Asked.push_back(keyName);
    passPhrase = "4321";
    return true;
  }
  std::vector<std::string> Asked;
};

constexpr const char* kRemoteTokens =
    "<tokens><token displayName=\"Dr A (card 1)\" serialNumber=\"S1\" label=\"LA\"/>"
    "<token displayName=\"Dr B (card 2)\" serialNumber=\"S2\" label=\"LB\"/></tokens>";

class RemotePKILoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    RegisterXML();
    RegisterHL7();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
    FSource->Add(net::TTestPKI::Shared().Root(), false, true);
    SetPKICertificateSourceAccessor([source = FSource] {
      return TRef<IPKICertificateSource>(source);
    });
    SetPassPhrasePrompt(FPrompt);
    FServer.On("GET", "/rest/medicare/pki/tokenlist",
               {net::THttpReply::Text(200, "OK", kRemoteTokens, "text/xml")});
    FrameworkConfig()->GeneralConfig()->SetHalyardRemotePKISigning(true);
  }
  void TearDown() override {
    SetPassPhrasePrompt(nullptr);
    FreeHTTPSClientPool();
    SetPKICertificateSourceAccessor(nullptr);
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // The signers of the test's server, with the test's pick list.
  TRemoteSignerFactory Signers() {
    return [this](const std::string& host, int port) {
      ++FSignersMade;
      EXPECT_EQ(host, "127.0.0.1");
      EXPECT_EQ(port, FServer.Port());
      auto signer = MakeRef<TRemotePKISigner>(host, port);
      signer->SetPopup(FPopup);
      return TRef<IRemotePKISigner>(signer);
    };
  }
  TRemoteSigningTarget Target() const { return {"127.0.0.1", FServer.Port()}; }

  TRef<TFakePKISource> FSource = MakeRef<TFakePKISource>();
  net::TTlsOptions FTls;
  net::TFakeHttpServer FServer{net::TFamily::IPv4, &FTls};
  TRef<TFakePopup> FPopup = MakeRef<TFakePopup>();
  TRef<TRemoteLoginPrompt> FPrompt = MakeRef<TRemoteLoginPrompt>();
  int FSignersMade = 0;
};

TEST_F(RemotePKILoginTest, TheLogInIsMadeOnceAndReusedUntilCleared) {
  TRemotePKIService record;
  FPopup->Answer = 1;
  ASSERT_TRUE(EnsureRemotePKILogin(record, Target(), Signers()));
  EXPECT_TRUE(record.IsSetup());
  EXPECT_EQ(record.DisplayName(), "Dr B (card 2)");
  EXPECT_EQ(record.TokenLabel(), "LB");
  EXPECT_EQ(record.SerialNumber(), "S2");
  EXPECT_EQ(record.Passphrase(), "4321");
  EXPECT_EQ(FPrompt->Asked.size(), 1u);
  const std::size_t requests = FServer.Requests().size();

  // A second send asks neither the service nor the user.
  EXPECT_TRUE(EnsureRemotePKILogin(record, Target(), Signers()));
  EXPECT_EQ(FServer.Requests().size(), requests);
  EXPECT_EQ(FPrompt->Asked.size(), 1u);
  EXPECT_EQ(FPopup->Calls, 1);
  EXPECT_EQ(FSignersMade, 1);

  record.Clear();
  EXPECT_TRUE(EnsureRemotePKILogin(record, Target(), Signers()));
  EXPECT_EQ(FPopup->Calls, 2);
}

TEST_F(RemotePKILoginTest, ACancelledLogInOrRemoteSigningOffLeavesTheRecordInactive) {
  TRemotePKIService record;
  FPopup->Answer = -1;
  EXPECT_FALSE(EnsureRemotePKILogin(record, Target(), Signers()));
  EXPECT_FALSE(record.Active());
  EXPECT_TRUE(record.ArmouredPassphrase().empty());

  FrameworkConfig()->GeneralConfig()->SetHalyardRemotePKISigning(false);
  const std::size_t requests = FServer.Requests().size();
  FPopup->Answer = 0;
  EXPECT_FALSE(EnsureRemotePKILogin(record, Target(), Signers()));
  EXPECT_EQ(FServer.Requests().size(), requests);
  EXPECT_FALSE(record.Active());
}

TEST_F(RemotePKILoginTest, SigningSendsTheMessageWithTheRemoteTokenAndAnswersTheSignedText) {
  TRemotePKIService record;
  THL7Combo combo;
  combo.LoadFromString("MSH|^~\\&|HALYARD|CLINIC||DEST|20260102||ORU^R01|7|P|2.3.1\r"
                       "OBX|1|FT|||Zoë\r");
  try {
    SignMessageRemotely(record, Target(), combo, Signers());
    ADD_FAILURE() << "signed without a log-in";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(std::string(e.what()).rfind(kRemoteLoginNotDone, 0), 0u) << e.what();
  }
  EXPECT_EQ(FSignersMade, 0);

  FPopup->Answer = 0;
  ASSERT_TRUE(EnsureRemotePKILogin(record, Target(), Signers()));
  FServer.On("POST", "/rest/medicare/pki/signmessage",
             {net::THttpReply::Text(200, "OK",
                                    "<reply><response>OK</response><hl7message>" +
                                        Base64EncodeString("signed text") +
                                        "</hl7message></reply>",
                                    "text/xml")});
  EXPECT_EQ(SignMessageRemotely(record, Target(), combo, Signers()), "signed text");

  const auto request = FServer.Requests().back();
  EXPECT_TRUE(request.Tls);
  TXMLDoc sent;
  sent.ReadFromString(request.Body);
  TXMLNode* root = sent.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Base64DecodeString(root->NodeByName("hl7message")->ValueAsString()),
            combo.AsString());
  EXPECT_EQ(root->NodeByName("hl7message")->GetAttributeByName("messageType"), "ORU");
  EXPECT_EQ(root->NodeByName("token")->GetAttributeByName("label"), "LA");
  EXPECT_EQ(root->NodeByName("token")->GetAttributeByName("serialNumber"), "S1");
  EXPECT_EQ(RadixDecode(root->NodeByName("password")->ValueAsString()), "4321");
}

}  // namespace
}  // namespace halyard
