// Tokens on a real PKCS#11 module: a SoftHSM token directory made by the test holds a card with
// two certificates and a key; the readers layer lists it, the token list finds and labels it and
// indexes the accepted certificate, and the PIN logs in. Also the module setting.
#include "PKI/PKCS11Readers.h"

#include <gtest/gtest.h>
#include <libp11.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "PKI/PKITokens.h"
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

constexpr const char* kSoftHSMModule = "/usr/lib/softhsm/libsofthsm2.so";
constexpr const char* kSOPin = "87654321";
constexpr const char* kUserPin = "2468";

TTestCert HolderCert(const std::string& commonName, const std::string& serialHex) {
  TFieldsCertRequest request;
  request.Subject = {{"O", "Halyard Cards"}, {"CN", commonName}};
  request.SerialHex = serialHex;
  request.Extensions = "keyUsage = digitalSignature";
  return MakeFieldsCert(request);
}

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("SoftHSM set-up: ") + what);
}

// Initialises SoftHSM's free token as a card with a user PIN and puts `certificates` on it (the
// first with its private key) through a context of its own, unloaded again before the test's
// readers load the module. Answers the card's serial number.
std::string MakeCard(const std::vector<const TTestCert*>& certificates) {
  PKCS11_CTX* context = PKCS11_CTX_new();
  Require(PKCS11_CTX_load(context, kSoftHSMModule) == 0, "load");
  PKCS11_SLOT* slots = nullptr;
  unsigned int count = 0;
  Require(PKCS11_enumerate_slots(context, &slots, &count) == 0, "slots");
  PKCS11_SLOT* blank = PKCS11_find_token(context, slots, count);
  Require(blank && !blank->token->initialized, "free token");
  Require(PKCS11_init_token(blank->token, kSOPin, "Halyard Card") == 0, "init token");
  PKCS11_release_all_slots(context, slots, count);
  Require(PKCS11_enumerate_slots(context, &slots, &count) == 0, "slots again");
  PKCS11_SLOT* card = nullptr;
  for (unsigned int index = 0; index < count; ++index) {
    if (slots[index].token && slots[index].token->initialized) card = &slots[index];
  }
  Require(card != nullptr, "initialised token");
  const std::string serial = card->token->serialnr;
  Require(PKCS11_open_session(card, 1) == 0, "session");
  Require(PKCS11_login(card, 1, kSOPin) == 0, "SO log-in");
  Require(PKCS11_init_pin(card->token, kUserPin) == 0, "user PIN");
  Require(PKCS11_logout(card) == 0, "SO log-out");
  Require(PKCS11_login(card, 0, kUserPin) == 0, "user log-in");
  unsigned char id = 1;
  Require(PKCS11_store_private_key(card->token, certificates.front()->Key.get(),
                                   const_cast<char*>("key"), &id, 1) == 0,
          "private key");
  for (const TTestCert* certificate : certificates) {
    Require(PKCS11_store_certificate(card->token, certificate->Cert.get(),
                                     const_cast<char*>("cert"), &id, 1, nullptr) == 0,
            "certificate");
    ++id;
  }
  PKCS11_logout(card);
  PKCS11_release_all_slots(context, slots, count);
  PKCS11_CTX_unload(context);
  PKCS11_CTX_free(context);
  return serial;
}

class TIndex : public IPKITokenCertificateSink {
 public:
  std::vector<X509*> indexed;
  void AddReference(X509* certificate) override { indexed.push_back(certificate); }
  void RemoveReference(X509* certificate) override {
    indexed.erase(std::remove(indexed.begin(), indexed.end(), certificate), indexed.end());
  }
};

class PKCS11ReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSoftHSMModule)) GTEST_SKIP() << "SoftHSM is not installed";
    std::filesystem::create_directory(FFolder.File("tokens"));
    FFolder.Write("softhsm2.conf", "directories.tokendir = " + FFolder.File("tokens") +
                                       "\nobjectstore.backend = file\nlog.level = ERROR\n");
  }

  ScopedFolder FFolder{"halyard-softhsm"};
  ScopedEnv FConf{"SOFTHSM2_CONF", FFolder.File("softhsm2.conf")};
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

TEST_F(PKCS11ReadersTest, AModuleThatDoesNotLoadRaisesOnFirstUse) {
  auto readers = MakeRef<TPKCS11Readers>(FFolder.File("missing-module.so"));
  ExpectRaises<EPKIException>(
      [&] { readers->Readers(); },
      "Unable to load the PKCS#11 module \"" + FFolder.File("missing-module.so") + "\"");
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
