// Tokens on a real PKCS#11 module: a SoftHSM token directory made by the test holds a card with
// two certificates and a key; the readers layer lists it, the token list finds and labels it and
// indexes the accepted certificate, and the PIN logs in. Also the module setting.
#include "PKI/PKCS11Readers.h"

#include <gtest/gtest.h>
#include <libp11.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "PKI/PKITokens.h"
#include "SoftHSMCard.h"
#include "core/ebFrame.h"
#include "support/FakeStorage.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKICertFields.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using testnet::MakeFieldsCert;
using testnet::TFieldsCertRequest;
using testnet::TTestCert;
using pkitest::kSoftHSMModule;
using pkitest::kUserPin;
using pkitest::MakeCard;

TTestCert HolderCert(const std::string& commonName, const std::string& serialHex) {
  TFieldsCertRequest request;
  request.Subject = {{"O", "Halyard Cards"}, {"CN", commonName}};
  request.SerialHex = serialHex;
  request.Extensions = "keyUsage = digitalSignature";
  return MakeFieldsCert(request);
}

class TIndex : public IPKITokenCertificateSink {
 public:
  std::vector<X509*> indexed;
  void AddReference(X509* certificate) override { indexed.push_back(certificate); }
  void RemoveReference(X509* certificate) override {
    indexed.erase(std::remove(indexed.begin(), indexed.end(), certificate), indexed.end());
  }
};

class PKCS11ReadersTest : public pkitest::SoftHSMTest {
 protected:
  TTestCert FHolder = HolderCert("Card Holder", "0101");
  TTestCert FRefused = HolderCert("Refused Holder", "0102");
  TIndex FIndex;
};

TEST_F(PKCS11ReadersTest, PollFindsTheCardLabelsItAndIndexesTheAcceptedCertificate) {
  const std::string serial = MakeCard({&FHolder, &FRefused});
  auto readers = MakeRef<TPKCS11Readers>(kSoftHSMModule);
  std::vector<TPKICardReader> found = readers->Readers();
  auto card = std::find_if(found.begin(), found.end(),
                           [](const TPKICardReader& reader) { return reader.HasCard; });
  ASSERT_NE(card, found.end());
  EXPECT_EQ(card->CardSerial, serial);
  // SoftHSM always offers one more reader holding a blank token: no card.
  EXPECT_EQ(std::count_if(found.begin(), found.end(), [](auto& r) { return r.HasCard; }), 1);

  auto tokens = MakeRef<TPKITokens>(readers, FIndex, [&](X509* certificate) {
    return X509_cmp(certificate, FRefused.Cert.get()) != 0;
  });
  EXPECT_EQ(tokens->PollTokens(), 1);
  ASSERT_EQ(tokens->Count(), 1);
  TRef<IPKIToken> token = tokens->GetToken(0);
  EXPECT_EQ(token->ALabel(), "Card Holder (Reader=" + card->Name + ")");
  EXPECT_EQ(token->SlotID(), card->Name);
  EXPECT_EQ(token->SerialNumber(), serial);
  ASSERT_EQ(FIndex.indexed.size(), 1u);
  EXPECT_EQ(X509_cmp(FIndex.indexed[0], FHolder.Cert.get()), 0);
  EXPECT_EQ(tokens->TokenByName("card holder (reader=" + card->Name + ")"), token);

  std::vector<TRef<TPKIX509Certificate>> onCard = readers->CardCertificates(serial);
  ASSERT_EQ(onCard.size(), 2u);
  EXPECT_EQ(onCard[0]->Cert_Location(), "Token");
  EXPECT_TRUE(readers->CardCertificates("no such card").empty());
}

TEST_F(PKCS11ReadersTest, ConnectLogsInWithTheUserPin) {
  const std::string serial = MakeCard({&FHolder});
  auto readers = MakeRef<TPKCS11Readers>(kSoftHSMModule);
  auto tokens = MakeRef<TPKITokens>(readers, FIndex, [](X509*) { return true; });
  ASSERT_EQ(tokens->PollTokens(), 1);
  TRef<IPKIToken> token = tokens->GetToken(0);
  ExpectRaises<EPKIException>([&] { token->Connect("0000"); }, "The card refused the PIN");
  EXPECT_FALSE(token->Connected());
  token->Connect(kUserPin);
  EXPECT_TRUE(token->Connected());
  token->Disconnect();
  EXPECT_FALSE(token->Connected());
  ExpectRaises<EPKIException>([&] { readers->Login("no such card", kUserPin); },
                              "The card is not in a reader");
}

// A slot list cannot be released while a card is logged in through another (releasing it ends
// the log-in), so polls must not leave one behind each: a thousand polls with a card logged in
// see the same readers, keep what is held flat and keep the log-in.
TEST_F(PKCS11ReadersTest, PollsWhileACardIsLoggedInLeaveNothingBehind) {
  const std::string serial = MakeCard({&FHolder});
  auto readers = MakeRef<TPKCS11Readers>(kSoftHSMModule);
  const std::vector<TPKICardReader> before = readers->Readers();
  readers->Login(serial, kUserPin);
  const std::size_t held = readers->KeptSlotLists();
  for (int poll = 0; poll < 1000; ++poll) {
    std::vector<TPKICardReader> now = readers->Readers();
    if (now != before) {
      ADD_FAILURE() << "poll " << poll << " saw other readers";
      break;
    }
  }
  EXPECT_EQ(readers->KeptSlotLists(), held);
  EVP_PKEY* key = readers->CardPrivateKey(serial, FHolder.Cert.get());
  EXPECT_NE(key, nullptr) << "the log-in lasted";
  EVP_PKEY_free(key);
  readers->Logout(serial);
  readers->Readers();
  EXPECT_EQ(readers->KeptSlotLists(), 0u);
}

// A machine without the module has no reader and so no token: the count is none, while a card
// asked for by name still names the module that is missing. A file that is no module raises at
// the first use.
TEST_F(PKCS11ReadersTest, AMissingModuleCountsNoTokensAndAModuleThatDoesNotLoadRaises) {
  const std::string missing = FFolder.File("missing-module.so");
  auto readers = MakeRef<TPKCS11Readers>(missing);
  EXPECT_TRUE(readers->Readers().empty());
  auto tokens = MakeRef<TPKITokens>(readers, FIndex, [](X509*) { return true; });
  EXPECT_EQ(tokens->PollTokens(), 0);
  EXPECT_EQ(tokens->Count(), 0);
  ExpectRaises<EPKIException>([&] { readers->Login("any card", kUserPin); },
                              "Unable to load the PKCS#11 module \"" + missing + "\"");

  const std::string broken = FFolder.Write("not-a-module.so", "not a shared object");
  auto brokenReaders = MakeRef<TPKCS11Readers>(broken);
  ExpectRaises<EPKIException>([&] { brokenReaders->Readers(); },
                              "Unable to load the PKCS#11 module \"" + broken + "\"");
}

class PKCS11SettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FGlobal->FileName = FFolder.File("Halyard.db3");
    TTestServices services;
    services.GlobalStorage = FGlobal;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  ScopedFolder FFolder{"halyard-pkcs11-setting"};
  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();
};

TEST_F(PKCS11SettingTest, ModulePathDefaultsToOpenSCAndFollowsTheSetting) {
  EXPECT_EQ(PKCS11ModulePath(Framework()), "/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so");
  FGlobal->WriteString("PKI", "PKCS11_MODULE", "/opt/card/module.so");
  EXPECT_EQ(PKCS11ModulePath(Framework()), "/opt/card/module.so");
}

}  // namespace
}  // namespace halyard
