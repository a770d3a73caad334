// The PKI encryption engines: their registration and fixed answers, messages enciphered and
// signed for a server that opens them with OpenSSL alone and answers the same way, key
// properties, key look-ups that go to the directory, the e-mail envelopes chosen from a
// destination's server details, and the configuration editor.
#include "PKI/PKIEncryptionEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PKIProcessFixture.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/RadixArmour.h"
#include "core/ebEditConfigIntf.h"
#include "encrypt/AdminIntf.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/IZDLGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "support/TestFramework.h"
#include "support/PKISendWorld.h"
#include "support/TestHelpers.h"
#include "support/net/TestCms.h"
#include "support/net/TestPKIKeyring.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using testnet::IssueKeyringCert;
using testnet::TTestCert;

// Root -> the practice's key and the messaging server's key.
struct TEngineWorld {
  std::unique_ptr<TTestCert> Root = IssueKeyringCert(
      {.CommonName = "Engine Test Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Practice =
      IssueKeyringCert({.CommonName = "Practice Key"}, Root.get());
  std::unique_ptr<TTestCert> Server = IssueKeyringCert({.CommonName = "Server Key"}, Root.get());
  static const TEngineWorld& Get() {
    static const TEngineWorld* world = new TEngineWorld;
    return *world;
  }
};

TPKIBytes EngineBytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

const std::string kHL7 = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|1|P|2.3.1\r";

// The ZDL of a parsed message; `fields` from ZDL-1 on.
TRef<IZDL> ZDL(const std::vector<std::string>& fields) {
  std::string segment = "ZDL";
  for (const std::string& field : fields) segment += "|" + field;
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(std::string("MSH|^~\\&|A\r") + segment + "\r");
  TRef<THL7MessageSegment> object = CreateHL7Segment("THL7ZDL", TRef<IHL7Message>(message));
  object->SetSegmentIndex(1);
  return Supports<IZDL>(object);
}

// An e-mail destination: recipient key, attachment switch, data format, enveloping format.
TRef<IZDL> MailDestination(const std::string& key, const std::string& asAttachment,
                           const std::string& format, const std::string& envelope) {
  std::vector<std::string> fields(31);
  fields[3] = "Server Key";
  fields[10] = "EMAIL";
  fields[13] = "doc@example.org^" + key + "^" + asAttachment;
  fields[27] = "^" + format;
  fields[30] = "^" + envelope;
  return ZDL(fields);
}

// A key ring made by the test, which the process PKI's own open and create leave as it is.
using TTestRing = TPKISendRing;

class TRecordingEditor : public TebInterfacedObject, public virtual IEditConfig {
 public:
  std::vector<std::string> Frames;
  int Shown = 0;
  bool Edit() override { return false; }
  void AddEditor(const std::string& frameClassName, const std::string& caption,
                 const TRef<IInterface>&) override {
    Frames.push_back(frameClassName + " / " + caption);
  }
  bool EditSpecific(const std::string&) override { return false; }
  bool EditTabbed(std::optional<TPosition>) override {
    ++Shown;
    return true;
  }
};

class TFixedAdmin : public TebInterfacedObject, public virtual IAdminInterface {
 public:
  std::string KeyName;
  std::string RegisterGNUPGKey(const std::string&, const std::string&, const std::string&,
                               const std::string&) override {
    return "";
  }
  bool Active() override { return true; }
  std::string PublicKeyName_GNUPG() override { return ""; }
  std::string PublicKeyName_PGP() override { return ""; }
  std::string PublicKeyName_PKI() override { return KeyName; }
  std::string PublicKey_GNUPG() override { return ""; }
  std::string PublicKey_GNUPG_FingerPrint() override { return ""; }
  std::string PublicKey_PGP() override { return ""; }
  std::string PublicKey_PGP_FingerPrint() override { return ""; }
  std::string RegisterPGPKey(const std::string&, const std::string&, const std::string&,
                             const std::string&) override {
    return "";
  }
  std::string RegisterPKIKey(const std::string&, const std::string&, const std::string&) override {
    return "";
  }
  bool SetupConnectionForPractice(const std::string&, const std::string&, const std::string&,
                                  std::int32_t, const TRef<IHL7HD>&) override {
    return false;
  }
  std::string TLS_Hostname(bool) override { return ""; }
};

class PKIEngineTest : public pkitest::PKIProcessFixture {
 protected:
  static constexpr const char* kPassword = "engine-ring-Pass-1";
  static constexpr TPKI_KeyringSecurity_Options kLeaf =
      PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);
  PKIEngineTest() : PKIProcessFixture("pki-engine") {}
  void SetUp() override {
    FStorage->Set("PKI", "DEFAULT KEY", "Practice Key");
    StartPKIFramework([this]() -> TRef<IPKI> { return FRing; }, FStatus, FRegistrar);
    StartEncryptionManager();
    RegisterPKIEnginesWithManager();
    FRing = MakeRef<TTestRing>();
    FRing->CreateKeyRing(FFolder.File("ring.pfx"), kPassword);
    FRing->ImportCertificateintoStore(
        EngineBytes(W().Root->Der()),
        PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
    FRing->ImportP12IntoStore(
        EngineBytes(testnet::KeyringPkcs12({W().Practice.get()}, "p12", false)), "p12", kLeaf);
    FRing->ImportCertificateintoStore(EngineBytes(W().Server->Der()), kLeaf);
    FRing->SetDefaultKeyName("Practice Key");
    FRing->Ready = true;
    SetPKIDirectoryLoader([this](const std::string& name) {
      FLoaded.push_back(name);
      return FDirectoryAnswers;
    });
    FEngine = GetEncryptionManager()->GetEncryptionEngine(etPKI);
  }
  void TearDown() override {
    FEngine = nullptr;
    SetPKIDirectoryLoader(nullptr);
    ShutdownEncryptionManager();
    StopPKIFramework();
  }
  static const TEngineWorld& W() { return TEngineWorld::Get(); }

  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
  TRef<TFakeHL7Registrar> FRegistrar = MakeRef<TFakeHL7Registrar>();
  TRef<TTestRing> FRing;
  TRef<IEncryptionEngine> FEngine;
  std::vector<std::string> FLoaded;
  bool FDirectoryAnswers = false;
};

TEST_F(PKIEngineTest, BothKindsAreRegisteredWithTheirFixedAnswers) {
  TRef<IEncryptionEngine> ca = GetEncryptionManager()->EncryptionEnginebyName("pkica");
  EXPECT_EQ(ca->EncryptionType(), etPKICA);
  EXPECT_EQ(FEngine->EncryptionType(), etPKI);
  for (const TRef<IEncryptionEngine>& engine : {FEngine, ca}) {
    EXPECT_EQ(engine->EncryptionName(), "PKI");
    EXPECT_EQ(engine->Accept(), "application/pki-encrypted");
    EXPECT_EQ(engine->AcceptEncoding(), "application/pki-encrypted");
    EXPECT_EQ(engine->ContentEncoding(), "mime-pki-encoded");
    EXPECT_EQ(engine->ContentType(), "application/x-pki");
    EXPECT_EQ(engine->Password(), "");
    EXPECT_EQ(engine->GetArmouredPublicKey("Any Key"), "Any Key");
    EXPECT_TRUE(engine->SignKey("Any Key"));
  }
  EXPECT_EQ(FEngine->DefaultKeyName(), "Practice Key");
  EXPECT_EQ(FEngine->PublicKeyArmoured(), "Practice Key");
  std::string signer = "x";
  ExpectRaises<Exception>([&] { FEngine->XSP_Decrypt("", signer); },
                          "Method XSP_Decrypt not implemented on TPKIEncryptionEngine");
  EXPECT_EQ(signer, "");
  ExpectRaises<Exception>([&] { FEngine->XSP_EncryptAndSign("", "", ""); },
                          "Method XSP_EncryptAndSign not implemented on TPKIEncryptionEngine");
}

TEST_F(PKIEngineTest, ServerOpensWhatTheEngineSealsAndTheEngineOpensTheSignedReply) {
  const std::string sent = FEngine->EncryptString(kHL7, "Server Key", "Practice Key");
  std::string sender;
  EXPECT_EQ(testnet::CmsOpen(sent, *W().Server, sender), kHL7);
  EXPECT_EQ(sender, "Practice Key");

  const std::string reply = testnet::CmsSeal("MSA|AA|1\r", *W().Practice, *W().Server);
  std::string signer;
  std::string key = "stale";
  EXPECT_EQ(FEngine->DecryptToRawByteString(reply, signer, key, true), "MSA|AA|1\r");
  EXPECT_EQ(signer, "Server Key");
  EXPECT_EQ(key, "");
  signer.clear();
  EXPECT_EQ(FEngine->DecryptString(reply, signer, key, true), "MSA|AA|1\r");
  EXPECT_EQ(signer, "Server Key");
}

// A reply verifies with any certificate valid on the ring; the server's key is held by its own
// certificate, or by another over the same key pair.
TEST_F(PKIEngineTest, TheSignerHoldsTheServersKeyByNameOrByItsPublicKey) {
  auto sameKey = IssueKeyringCert({.CommonName = "Server Signing", .SameKeyAs = W().Server.get()},
                                  W().Root.get());
  auto other = IssueKeyringCert({.CommonName = "Other Lab"}, W().Root.get());
  struct Case {
    const char* Name;
    const TTestCert& Signer;
    bool Holds;
  } cases[] = {
      {"the server's certificate", *W().Server, true},
      {"another certificate over the server's key pair", *sameKey, true},
      {"another correspondent", *other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string reply = testnet::CmsSeal("MSA|AA|1\r", *W().Practice, c.Signer);
    std::string signer;
    std::string key;
    EXPECT_EQ(FEngine->DecryptToRawByteString(reply, signer, key, true), "MSA|AA|1\r");
    EXPECT_EQ(FEngine->SignerHoldsKey(signer, "Server Key"), c.Holds) << signer;
  }
}

TEST_F(PKIEngineTest, KeyPropertiesAddTheFingerprintOfAKnownKeyOnly) {
  TStringList properties;
  FEngine->KeyProperties("Nobody", properties);
  EXPECT_EQ(properties.Count(), 0);
  FEngine->KeyProperties("Server Key", properties);
  ASSERT_EQ(properties.Count(), 1);
  const std::string fingerprint = properties.Values("FINGERPRINT");
  EXPECT_EQ(fingerprint.size(), 47u) << fingerprint;
  for (char ch : fingerprint) EXPECT_TRUE(ch == ':' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'));
}

TEST_F(PKIEngineTest, ServerKeyFromTheAdministrationInterfaceIsLoadedWhateverTheDirectorySays) {
  auto admin = MakeRef<TFixedAdmin>();
  std::string keyName = "stale";
  EXPECT_FALSE(FEngine->ObtainHTTPServerKey(admin, keyName));
  EXPECT_EQ(keyName, "");
  EXPECT_TRUE(FLoaded.empty());
  admin->KeyName = "Lab Server:8003610000000009";
  EXPECT_TRUE(FEngine->ObtainHTTPServerKey(admin, keyName));
  EXPECT_EQ(keyName, "Lab Server:8003610000000009");
  EXPECT_EQ(FLoaded, std::vector<std::string>{"Lab Server:8003610000000009"});
}

TEST_F(PKIEngineTest, MissingDestinationKeyIsShownAndLoggedButNeverRaised) {
  struct Case {
    const char* Name;
    TRef<IZDL> Destination;
    std::vector<std::string> Loaded;
  } cases[] = {
      {"server key known", ZDL({"", "", "", "Server Key"}), {}},
      {"server key unknown", ZDL({"", "", "", "Lab Server"}), {"Lab Server"}},
      {"mail key unknown", MailDestination("Mail Key", "Y", "", ""), {"Mail Key"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FLoaded.clear();
    FEngine->CheckEncryptionKeyExists(c.Destination);
    EXPECT_EQ(FLoaded, c.Loaded);
  }
  const std::vector<std::string> texts = FStatus->Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "0: Failed to get Encryption key for: \"Mail Key\""),
            texts.end());
}

TEST_F(PKIEngineTest, AcceptUserListsKeysWithoutCaseBeforeAskingTheDirectory) {
  EXPECT_TRUE(FEngine->AcceptUser("server key", ""));
  EXPECT_TRUE(FLoaded.empty());
  ExpectRaises<EHL7EncryptionError>([&] { FEngine->AcceptUser("Stranger", ""); },
                                    "Failed to obtain certificates from HIC LDAP server");
  FDirectoryAnswers = true;
  EXPECT_TRUE(FEngine->AcceptUser("Stranger", ""));
  EXPECT_EQ(FLoaded, (std::vector<std::string>{"Stranger", "Stranger"}));
}

TEST_F(PKIEngineTest, MailEnvelopeIsPKITextArmouredOnlyWhenNotAnAttachment) {
  struct Case {
    const char* Name;
    const char* AsAttachment;
    const char* Envelope;
    bool Armoured;
  } cases[] = {
      {"attachment", "Y", "", false},
      {"empty switch", "", "", false},
      {"not an attachment", "N", "", true},
      {"S/MIME in another letter case", "N", "S/MIME batch", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string sent = FEngine->EncryptHL7Message(
        kHL7, MailDestination("Server Key", c.AsAttachment, "", c.Envelope), "query.hl7");
    EXPECT_EQ(sent.find(kRadixBeginLine) != std::string::npos, c.Armoured) << sent.substr(0, 80);
    EXPECT_EQ(sent.find("PKI Encrypted Data") != std::string::npos, c.Armoured);
  }
}

TEST_F(PKIEngineTest, SMimeEnvelopeNeedsBothCertificates) {
  ExpectRaises<EHL7EncryptionError>(
      [&] { FEngine->EncryptHL7Message(kHL7, MailDestination("Nobody", "Y", "", "S/MIME Batch"), "a"); },
      "No Encryption Certificate");
  {
    TPKILockBracket lock;
    FRing->SetDefaultKeyName(" \t ");
  }
  ExpectRaises<EHL7EncryptionError>(
      [&] {
        FEngine->EncryptHL7Message(kHL7, MailDestination("Server Key", "Y", "", "S/MIME No Batch"),
                                   "a");
      },
      "No Signing Certificate");
  const std::vector<std::string> texts = FStatus->Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "0: Could not find Encryption Certificate \"Nobody\""),
            texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "0: Could not find Signing Certificate \" \t \""),
            texts.end());
  ExpectRaises<EHL7EncryptionError>(
      [&] { FEngine->SMIME_EncryptAndSign(kHL7, "Server Key", "Default", "a@b", "c@d", "f", "HL7"); },
      "No Signing Certificate");
}

TEST_F(PKIEngineTest, SMimeEnvelopesOpenToTheirHL7Part) {
  struct Case {
    const char* Name;
    const char* AsAttachment;
    const char* Format;
    const char* Subject;
  } cases[] = {
      {"attached, default format", "Y", "", "Quandrel PKI Secured HL7"},
      {"in the body, own format", "N", "HL7v2", "Quandrel PKI Secured HL7v2"},
  };
  FRegistrar->FServerZDL = MailDestination("Practice Key", "Y", "", "");  // doc@example.org
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Addressed to the practice's own key, so this key ring can open it.
    const std::string mail = FEngine->EncryptHL7Message(
        kHL7, MailDestination("Practice Key", c.AsAttachment, c.Format, "S/MIME Batch"),
        "report.hl7");
    EXPECT_NE(mail.find(c.Subject), std::string::npos) << mail.substr(0, 400);
    EXPECT_NE(mail.find("doc@example.org"), std::string::npos);
    std::string signer;
    EXPECT_EQ(FEngine->SMIME_Decrypt(mail, signer), kHL7);
    EXPECT_EQ(signer, "Practice Key");
  }
  const std::string wrapped = FEngine->SMIME_EncryptAndSign(
      kHL7, "Practice Key", "Practice Key", "a@clinic.example", "b@lab.example", "query.hl7", "HL7");
  EXPECT_NE(wrapped.find("Quandrel PKI Secured HL7"), std::string::npos);
  std::string signer;
  EXPECT_EQ(FEngine->SMIME_Decrypt(wrapped, signer), kHL7);
  EXPECT_EQ(signer, "Practice Key");
}

TEST_F(PKIEngineTest, ImplausibleOwnAddressGivesTheConfiguredSender) {
  FRegistrar->FServerZDL = MailDestination("Practice Key", "Y", "", "");
  FRegistrar->FServerZDL->GetEmail_Config()->SetEmail_Address("no at sign");
  const std::string mail = FEngine->EncryptHL7Message(
      kHL7, MailDestination("Practice Key", "N", "", "S/MIME No Batch"), "a.hl7");
  EXPECT_FALSE(mail.empty());
  const std::vector<std::string> texts = FStatus->Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "0: This servers ZDL Email Address is invalid: \"no at sign\""),
            texts.end());
}

TEST_F(PKIEngineTest, SMimeRepliesThatAreNotOneHL7MessageAreRefused) {
  std::string signer = "stale";
  ExpectRaises<EHL7EncryptionError>(
      [&] { FEngine->SMIME_Decrypt("From: a@b\r\nSubject: plain\r\n\r\nhello\r\n", signer); },
      "Failed to extract single message from MIME Message");
  EXPECT_EQ(signer, "");
  const std::string notHL7 = FEngine->SMIME_EncryptAndSign(
      "PID|1\r", "Practice Key", "Practice Key", "a@clinic.example", "b@lab.example", "x.txt", "HL7");
  ExpectRaises<EHL7EncryptionError>([&] { FEngine->SMIME_Decrypt(notHL7, signer); },
                                    "Failed to extract HL7 payload message from MIME Message");
}

TEST_F(PKIEngineTest, EditKeysNeedsTheConfigurationEditor) {
  ExpectRaises<EHL7MethodNotImplemented>([&] { FEngine->EditKeys(); },
                                         "Configuration editor not available");
  auto editor = MakeRef<TRecordingEditor>();
  SetEditConfigListFactory([&](const TRef<IFramework>&) -> TRef<IEditConfig> { return editor; });
  FEngine->EditKeys();
  SetEditConfigListFactory(nullptr);
  EXPECT_EQ(editor->Frames, std::vector<std::string>{"TFrPKISetup / PKI Setup"});
  EXPECT_EQ(editor->Shown, 1);
}

}  // namespace
}  // namespace halyard
