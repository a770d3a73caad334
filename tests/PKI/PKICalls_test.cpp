// The PKI calls with one recovery step: a PIN prompt and log-in to the token, or an import of the
// recipient's certificates from the directory, then exactly one more attempt; and the copy of the
// PKI's CA certificates into a TLS storage.
#include <gtest/gtest.h>

#include <functional>

#include "Ldap/FakeLdapApi.h"
#include "PKI/PKCS11Readers.h"
#include "PKI/PKICalls.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/PKIX509Certificate.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/RegisterPKI.h"
#include "PKIProcessFixture.h"
#include "ScriptedToken.h"
#include "SoftHSMCard.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Copies the characters one for one, so an embedded NUL or high byte survives; besides message
// text, it also carries a certificate's DER into a byte-taking call.
TPKIBytes TextBytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

using pkitest::TScriptedToken;

// The key-ring service whose enciphering and deciphering fail as a test tells them to, with the
// token and the recipient certificates they depend on.
class TRecoveringPKI : public TPKIService {
 public:
  TRef<TScriptedToken> Token;              // null: the key has no token
  std::string TokenKey;                    // the name TokenByName knows
  std::function<void()> OtherFailure;      // raised by every attempt when set
  bool NeedsRecipient = false;             // encipher needs the recipient's two certificates
  // Counts deciphering in both forms as well as enciphering, and goes up before anything can fail,
  // so a refused attempt counts too.
  int Attempts = 0;
  std::vector<std::string> Asked;          // names given to TokenByName
  std::vector<std::string> Imported;       // subjects imported

  // The signer is assigned after Attempt() returns, so a refused attempt leaves the caller's
  // reference as it was. The full name carries an organisation, while the tests expect just "Dr Jo
  // Bloggs", so the caller has to take the common name out of it.
  TPKIBytes DecryptString(const TPKIBytes& input, TRef<IPKIName>& signer, bool,
                          TPKI_Options) override {
    Attempt();
    signer = MakeRef<TPKINameManager>("CN=Dr Jo Bloggs,O=Clinic");
    return TextBytes("plain:" + std::string(input.begin(), input.end()));
  }
  std::string DecryptString(const std::string& input, TRef<IPKIName>& signer, bool,
                            TPKI_Options) override {
    Attempt();
    signer = MakeRef<TPKINameManager>("CN=Dr Jo Bloggs,O=Clinic");
    return "plain:" + input;
  }
  // The log-in check runs before the recipient check. A test of a missing recipient therefore
  // leaves Token null, and a test of the log-in leaves NeedsRecipient false. The second attempt
  // passes once two imports have been recorded.
  TPKIBytes EncryptString(const TPKIBytes& input, const std::string& recipient,
                          const std::string&) override {
    Attempt();
    if (NeedsRecipient && Imported.size() < 2)
      throw EPKIEncryptionCertificateNotFound("No encryption certificate for " + recipient);
    return TextBytes("sealed:" + std::string(input.begin(), input.end()));
  }
  // Records the name before matching it. Token and TokenKey are separate on purpose: with a Token
  // set under another name, Attempt() still refuses for want of a log-in while this lookup gives
  // null, which is how a key without a token is played.
  TRef<IPKIToken> TokenByName(const std::string& commonName) override {
    Asked.push_back(commonName);
    return Token && commonName == TokenKey ? TRef<IPKIToken>(Token) : nullptr;
  }
  // Keeps the subject alone and touches no key ring; EncryptString takes the number of subjects as
  // the sign that the recipient is now known.
  void ImportCertificateintoStore(X509* certificate, TPKI_KeyringSecurity_Options) override {
    char name[256] = {};
    X509_NAME_oneline(X509_get_subject_name(certificate), name, sizeof name);
    Imported.emplace_back(name);
  }

 private:
  // The order matters: OtherFailure sees a count that already includes the current attempt, so a
  // hook testing Attempts > 1 lets the first attempt through to the token check and raises from
  // the second one on.
  void Attempt() {
    ++Attempts;
    if (OtherFailure) OtherFailure();
    if (Token && !Token->LoggedIn) throw EPKITokenNotLoggedin("Token not logged in");
  }
};

// Answers at once with a preset pass phrase and keeps the names it was shown, so a test can check
// both how often the user was asked and what for. An empty Answer returns false, as a cancelled
// prompt does.
class TCountingPrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  std::string Answer;  // empty: cancelled
  std::vector<std::string> Asked;
  bool Prompt(const std::string& keyName, std::string& passPhrase) override {
    Asked.push_back(keyName);
    passPhrase = Answer;
    return !Answer.empty();
  }
};

class PKICallsTest : public pkitest::PKIProcessFixture {
 protected:
  PKICallsTest() : PKIProcessFixture("pki-calls") {}
  void SetUp() override {
    // The deciphering calls are given no key name, so this setting decides whose token they look
    // up.
    FStorage->Set("PKI", "DEFAULT KEY", "Practice Key");
    StartPKIFramework([this]() -> TRef<IPKI> { return FPKI; });
    SetPassPhrasePrompt(FPrompt);
  }
  // The prompt is installed through a free function rather than held by the fixture, so it is
  // taken out here and cannot answer in a later test.
  void TearDown() override {
    SetPassPhrasePrompt(nullptr);
    StopPKIFramework();
  }

  TRef<TRecoveringPKI> FPKI = MakeRef<TRecoveringPKI>();
  TRef<TCountingPrompt> FPrompt = MakeRef<TCountingPrompt>();
};

// Two attempts are expected just where the log-in succeeded. With the right PIN, attempt 1 is
// refused, the token of "Practice Key" is found, the prompt answers 1234, and attempt 2 deciphers.
// A wrong or empty PIN stops after attempt 1 with "PIN incorrect", while a second refusal is
// raised as it stands, with no second prompt.
TEST_F(PKICallsTest, DecipheringLogsInToTheDefaultKeysTokenOnceAndTriesOnceMore) {
  struct Case {
    const char* Name;
    bool HasToken;
    const char* PIN;
    bool StaysLoggedOut;  // the token refuses again after a good log-in
    const char* Raised;   // empty: deciphered
    int Prompts;
    int Attempts;
  } cases[] = {
      {"right PIN", true, "1234", false, "", 1, 2},
      {"wrong PIN", true, "9999", false, "PIN incorrect", 1, 1},
      {"cancelled prompt", true, "", false, "PIN incorrect", 1, 1},
      {"no token of the default key", false, "1234", false, "Token not logged in", 0, 1},
      {"second refusal", true, "1234", true, "Token not logged in", 1, 2},
  };
  for (const Case& c : cases) {
    for (bool text : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (text ? " (text)" : " (bytes)"));
      // A fresh token for each pass: one logged in by the previous pass would let the first
      // attempt succeed and leave nothing to recover from.
      FPKI->Token = MakeRef<TScriptedToken>();
      // Under "Another Key" the token still refuses the attempt, but the lookup by the default key
      // finds nothing, so no prompt may appear.
      FPKI->TokenKey = c.HasToken ? "Practice Key" : "Another Key";
      FPKI->Attempts = 0;
      FPrompt->Answer = c.PIN;
      FPrompt->Asked.clear();
      if (c.StaysLoggedOut) {
        // By the second attempt the token is logged in and would no longer refuse, so the repeated
        // refusal has to be raised from here.
        FPKI->OtherFailure = [&] {
          if (FPKI->Attempts > 1) throw EPKITokenNotLoggedin("Token not logged in");
        };
      } else {
        FPKI->OtherFailure = nullptr;
      }
      // Starts non-empty so that the check after a failure proves the call cleared it, rather than
      // that it was never written.
      std::string signer = "stale";
      std::string result;
      // Brings both forms to one string result, so the same expectations serve bytes and text.
      auto call = [&] {
        result = text ? PKIDecryptString("cipher", signer, true)
                      : [&] {
                          TPKIBytes plain = PKIDecryptBytes(TextBytes("cipher"), signer, true);
                          return std::string(plain.begin(), plain.end());
                        }();
      };
      if (*c.Raised) {
        ExpectRaises<EPKIException>(call, c.Raised);
        EXPECT_EQ(signer, "");
      } else {
        call();
        EXPECT_EQ(result, "plain:cipher");
        EXPECT_EQ(signer, "Dr Jo Bloggs");
      }
      EXPECT_EQ(FPrompt->Asked.size(), static_cast<std::size_t>(c.Prompts));
      // The cases without a prompt have no first entry to read. Deciphering shows the token's
      // label; enciphering, tested further down, shows the signing key's name instead.
      if (c.Prompts > 0) {
        EXPECT_EQ(FPrompt->Asked[0], "Token Label");
      }
      EXPECT_EQ(FPKI->Attempts, c.Attempts);
    }
  }
}

// The recovery on a real card: the key ring service of GetPKI over a SoftHSM card holding the
// default key, "Card Holder", which both signs and deciphers.
class PKICallsOnACardTest : public pkitest::PKIProcessFixture {
 protected:
  PKICallsOnACardTest() : PKIProcessFixture("pki-calls-card") {}
  // The order is needed: the card must exist before the readers are set, and the readers before
  // the poll that finds it. The flag is set straight after the framework starts, so a failure in a
  // later step still gets it stopped.
  void SetUp() override {
    if (!pkitest::TSoftHSMTokens::Available()) GTEST_SKIP() << "SoftHSM is not installed";
    pkitest::MakeCard({FHolder.get()});
    FStorage->Set("PKI", "DEFAULT KEY", "Card Holder");
    StartPKIFramework([this]() -> TRef<IPKI> { return FService; });
    FStarted = true;
    SetPassPhrasePrompt(FPrompt);
    // The holder's certificate on the card is issued by this root, so the root goes into the key
    // ring before the card is read.
    pkitest::LockedPKI()->ImportCertificateintoStore(
        TextBytes(FRoot->Der()), PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
    FService->SetCardReaders(MakeRef<TPKCS11Readers>(pkitest::kSoftHSMModule));
    // Exactly one token must be found, or index 0 below would not be known to be the card made
    // here.
    ASSERT_EQ(pkitest::LockedPKI()->PollTokens(), 1);
    FToken = pkitest::LockedPKI()->Tokens()->GetToken(0);
  }
  // Runs even when SetUp skipped the test, and then there is nothing to undo. The token reference
  // is dropped before the framework behind it is stopped.
  void TearDown() override {
    if (!FStarted) return;
    FToken = nullptr;
    SetPassPhrasePrompt(nullptr);
    StopPKIFramework();
  }
  // Logs the card out and makes `pin` the prompt's answer, forgetting earlier prompts.
  void LoggedOut(const char* pin) {
    // Disconnecting makes the next use of the card's key need a log-in, and clearing the names
    // makes each later check count from this point.
    FToken->Disconnect();
    FPrompt->Answer = pin;
    FPrompt->Asked.clear();
  }
  // Searches each logged line for the real PIN at any position, so a PIN embedded in a longer
  // message is found as well.
  void ExpectNoPinLogged() {
    for (const std::string& line : FLog->Lines())
      EXPECT_EQ(line.find(pkitest::kUserPin), std::string::npos) << line;
  }

  // Declared first and so destroyed last, after the service and the token reference that use the
  // card.
  pkitest::TSoftHSMTokens FSoftHSM;
  // Must stay above FHolder: members are initialised in order of declaration, and FHolder is
  // issued by this certificate.
  std::unique_ptr<testnet::TTestCert> FRoot = pkitest::CardCert("Calls Card Root", "0301", nullptr);
  std::unique_ptr<testnet::TTestCert> FHolder =
      pkitest::CardCert("Card Holder", "0302", FRoot.get());
  TRef<TPKIService> FService = MakeRef<TPKIService>();
  TRef<TCountingPrompt> FPrompt = MakeRef<TCountingPrompt>();
  TRef<IPKIToken> FToken;
  bool FStarted = false;
};

TEST_F(PKICallsOnACardTest, DecipheringAsksOnceForThePinOfTheTokenLabelThenDeciphers) {
  const TPKIBytes message = TextBytes("MSH|^~\\&|for the card");
  // Sealing signs with the card's key, and this direct call to the service has no recovery step,
  // so the card is logged in by hand first.
  FToken->Connect(pkitest::kUserPin);
  const TPKIBytes sealed =
      pkitest::LockedPKI()->EncryptString(message, "Card Holder", "Card Holder");
  std::string signer;

  // A wrong PIN: the card's refusal, and no second prompt.
  LoggedOut("0000");
  ExpectRaises<EPKIException>([&] { PKIDecryptBytes(sealed, signer, true); },
                              "The card refused the PIN");
  // The whole list is compared, so one entry proves both the name shown and that there was no
  // second prompt.
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{FToken->ALabel()});
  EXPECT_FALSE(FToken->Connected());

  LoggedOut(pkitest::kUserPin);
  EXPECT_EQ(PKIDecryptBytes(sealed, signer, true), message);
  EXPECT_EQ(signer, "Card Holder");
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{FToken->ALabel()});
  EXPECT_TRUE(FToken->Connected());
  ExpectNoPinLogged();
}

// The card counterpart of the scripted test: the prompt names "Card Holder", the signing key,
// where deciphering would show the token's label.
TEST_F(PKICallsOnACardTest, EncipheringAsksOnceForThePinNamingTheSigningKeyThenSigns) {
  const TPKIBytes message = TextBytes("MSH|^~\\&|signed on the card");
  LoggedOut("0000");
  ExpectRaises<EPKIException>([&] { PKIEncryptBytes(message, "Card Holder", "Card Holder"); },
                              "The card refused the PIN");
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{"Card Holder"});

  LoggedOut(pkitest::kUserPin);
  const TPKIBytes sealed = PKIEncryptBytes(message, "Card Holder", "Card Holder");
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{"Card Holder"});
  TRef<IPKIName> signer;
  // Reads the message back straight from the service, with no recovery, which works because the
  // log-in made by the enciphering is still in force.
  EXPECT_EQ(pkitest::LockedPKI()->DecryptString(sealed, signer, true, 0), message);
  ASSERT_TRUE(signer);
  EXPECT_EQ(signer->CommonName(), "Card Holder");
  ExpectNoPinLogged();
}

TEST_F(PKICallsTest, OtherFailuresReachTheCallerWithoutRecovery) {
  FPKI->OtherFailure = [] { throw EPKISBBException("Message is not encrypted"); };
  std::string signer;
  ExpectRaises<EPKISBBException>([&] { PKIDecryptBytes(TextBytes("x"), signer, false); },
                                 "Message is not encrypted");
  ExpectRaises<EPKISBBException>([&] { PKIEncryptBytes(TextBytes("x"), "Lab", "Practice Key"); },
                                 "Message is not encrypted");
  // Two calls with one attempt each, so the 2 here means that neither was repeated.
  EXPECT_EQ(FPKI->Attempts, 2);
  EXPECT_TRUE(FPrompt->Asked.empty());
}

TEST_F(PKICallsTest, EncipheringPromptsNamingTheSigningKeyNotTheTokenLabel) {
  FPKI->Token = MakeRef<TScriptedToken>();
  FPKI->TokenKey = "Signing Key";
  FPrompt->Answer = "1234";
  EXPECT_EQ(PKIEncryptBytes(TextBytes("msg"), "Lab", "Signing Key"), TextBytes("sealed:msg"));
  ASSERT_EQ(FPrompt->Asked.size(), 1u);
  EXPECT_EQ(FPrompt->Asked[0], "Signing Key");
  // The token saw a single log-in, with the PIN from the prompt.
  EXPECT_EQ(FPKI->Token->PINs, std::vector<std::string>{"1234"});
  EXPECT_EQ(FPKI->Attempts, 2);

  // A signing key without a token: the first refusal reaches the caller.
  FPKI->Token = MakeRef<TScriptedToken>();
  // The token still refuses, but it is not found under "Signing Key", so the refusal is raised
  // unchanged and nobody is asked for a PIN.
  FPKI->TokenKey = "Someone Else";
  FPrompt->Asked.clear();
  EXPECT_THROW(PKIEncryptBytes(TextBytes("msg"), "Lab", "Signing Key"), EPKITokenNotLoggedin);
  EXPECT_TRUE(FPrompt->Asked.empty());
}

// Three certificates with the same common name let a case offer none, one, two or three under one
// entry. Two are imported and the second attempt succeeds; each other number ends the call after
// one attempt.
TEST_F(PKICallsTest, AMissingRecipientIsImportedFromTheDirectoryOnlyWithExactlyTwoCertificates) {
  auto first = testnet::IssueKeyringCert({.CommonName = "Pathology Lab"}, nullptr);
  auto second = testnet::IssueKeyringCert({.CommonName = "Pathology Lab"}, nullptr);
  auto third = testnet::IssueKeyringCert({.CommonName = "Pathology Lab"}, nullptr);
  struct Case {
    std::vector<std::string> Certificates;
    bool Enciphered;
  } cases[] = {
      {{first->Der(), second->Der()}, true},
      {{first->Der()}, false},
      {{first->Der(), second->Der(), third->Der()}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Certificates.size());
    TFakeLdapApi directory;
    directory.Entries.push_back(
        {"cn=Pathology Lab,o=Test",
         {{"cn", {"Pathology Lab"}}, {"userCertificate;binary", c.Certificates}}});
    FPKI->NeedsRecipient = true;
    // Two subjects left over from the first case would satisfy EncryptString, and the later cases
    // would never reach the directory.
    FPKI->Imported.clear();
    FPKI->Attempts = 0;
    FLog->Clear();
    if (c.Enciphered) {
      EXPECT_EQ(PKIEncryptBytes(TextBytes("msg"), "Pathology Lab", "Practice Key"),
                TextBytes("sealed:msg"));
      EXPECT_EQ(FPKI->Imported.size(), 2u);
      EXPECT_EQ(FPKI->Attempts, 2);
    } else {
      // The caller sees the failed directory import, not the missing-certificate exception that
      // set it off.
      ExpectRaises<EHL7FailedMethod>(
          [&] { PKIEncryptBytes(TextBytes("msg"), "Pathology Lab", "Practice Key"); },
          "Error obtaining certificate (Pathology Lab) from HIC LDAP server");
      // With one or three certificates nothing is imported at all, so a refused answer leaves no
      // part of itself in the key ring.
      EXPECT_TRUE(FPKI->Imported.empty());
      EXPECT_EQ(FPKI->Attempts, 1);
      EXPECT_FALSE(FLog->LinesWith("Error Obtaining Certificates for").empty());
    }
    EXPECT_FALSE(directory.Searches.empty());
  }
}

// A certificate source whose export of one named certificate gives bytes that are no
// certificate.
class TCASource : public TebInterfacedObject, public virtual IPKICertificatesAccess {
 public:
  TRef<TPKIFreeCertificates> List = MakeRef<TPKIFreeCertificates>();
  std::string Broken;
  std::vector<std::uint8_t> ExportCertificate(const TRef<IPKICertificate>& certificate) override {
    // Four bytes that cannot be parsed as a certificate, so the failure arises when the copy tries
    // to load them, not in this export.
    if (certificate->CommonName() == Broken) return {'j', 'u', 'n', 'k'};
    return certificate->EncodedBytes();
  }
  void ExportCertificate(const TRef<IPKICertificate>&, const std::string&) override {}
  std::vector<std::uint8_t> ExportP12(const TRef<IPKICertificate>&, const std::string&) override {
    return {};
  }
  // Gives the same mixed list whatever type is asked for, so leaving out a non-CA certificate is
  // up to the code under test.
  TRef<IPKICertificates> GetCertificates(TCertificateType) override { return List; }
};

// The list runs good root, broken root, leaf, good root. The last one shows that the copy goes on
// after a failure and after a skip, which leaves two certificates in list order.
TEST_F(PKICallsTest, CACopySkipsANonCASilentlyAndLogsOneThatCannotBeLoaded) {
  auto root = testnet::IssueKeyringCert(
      {.CommonName = "Root One", .IsCA = true, .KeyUsage = "keyCertSign,cRLSign"}, nullptr);
  auto broken = testnet::IssueKeyringCert(
      {.CommonName = "Root Broken", .IsCA = true, .KeyUsage = "keyCertSign,cRLSign"}, nullptr);
  auto leaf = testnet::IssueKeyringCert({.CommonName = "Leaf"}, root.get());
  auto other = testnet::IssueKeyringCert(
      {.CommonName = "Root Two", .IsCA = true, .KeyUsage = "keyCertSign,cRLSign"}, nullptr);
  auto source = MakeRef<TCASource>();
  source->Broken = "Root Broken";
  for (const auto* certificate : {root.get(), broken.get(), leaf.get(), other.get()})
    source->List->AddCertificate(MakeRef<TPKIX509Certificate>(certificate->Cert.get(), false));
  auto storage = MakeRef<TwltMemoryCertStorage>();
  AddPKICACertificatesToStorage(storage, source);
  // Stops the test on a wrong count, since the next lines read entries 0 and 1.
  ASSERT_EQ(storage->Count(), 2);
  EXPECT_NE(storage->Certificates(0)->SubjectName().find("Root One"), std::string::npos);
  EXPECT_NE(storage->Certificates(1)->SubjectName().find("Root Two"), std::string::npos);
  const std::vector<std::string> logged = FLog->LinesWith("Failed to load X.509 cert subject");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("Root Broken"), std::string::npos);
  // A certificate that is not a CA is an ordinary find in the source, so skipping it must leave no
  // line in the log.
  EXPECT_TRUE(FLog->LinesWith("Leaf").empty());
}

}  // namespace
}  // namespace halyard
