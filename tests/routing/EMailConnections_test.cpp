// The e-mail routing connection against an SMTP sink on 127.0.0.1: the subject and layout of each
// mail, the "S/MIME No Batch" split, the PIT conversion, the acknowledgement made here (with the
// reply date ten days ahead for "Y") and the key mail; the S/MIME connection's posts against a
// fake HTTP server, with its recipient certificate fetched from a private slapd when missing.
#include "routing/EMailConnections.h"

#include <gtest/gtest.h>

#include <chrono>

#include "encrypt/ebEncrypt.h"
#include "hl7/IZDLGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "core/DateUtils.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DateTime.h"
#include "routing/RoutingFixture.h"
#include "routing/ZDLConnection.h"
#include "support/FakeModifierFactory.h"
#include "support/Slapd.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/DirectoryLdif.h"
#include "support/net/TestPKIKeyring.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/PKIX509Certificate.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/FakeSmtpSink.h"
#include "support/net/TestPKI.h"
#include "tcp/HL7RoutingEmail.h"

namespace halyard {
namespace {

using testnet::TFakeSmtpSink;

// Seals a mail part as "MAILSEALED[<file name>]" and the text.
class TMailScriptEngine : public TScriptEngine {
 public:
  std::string EncryptHL7Message(const std::string& hl7Message, const TRef<IZDL>&,
                                const std::string& filename) override {
    return "MAILSEALED[" + filename + "]" + hl7Message;
  }
  std::string ContentType() override { return "application/x-mail-script"; }
  std::string PublicKeyArmoured() override { return "ARMOURED TEST KEY"; }
};

class TUpperPIT : public TebInterfacedObject, public virtual IHL72PIT {
 public:
  std::string Convert(const std::string& message, std::string& fileName,
                      const std::string& namespaceID) override {
    fileName = "converted.pit";
    return "PIT for " + namespaceID + ": " + message.substr(0, 3);
  }
};

std::string MailMsh(const std::string& type, const std::string& control) {
  return "MSH|^~\\&|LABAPP|LABFAC|DOCAPP|DOCFAC|20240102||" + type + "|" + control +
         "|P|2.4\rPID|1||P1\r";
}

class EMailConnectionTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    GetEncryptionManager()->RegisterEngine(etGNUPG, "MailScript",
                                           EncryptionEngineClass<TMailScriptEngine>());
    FGlobal->WriteString("EMAIL", "SMTPHOST", "127.0.0.1");
    FGlobal->WriteString("EMAIL", "REGISTRATION", "register@quandrel.test");
    ReleaseFrameworkConfig();
    Options.SmtpPort = Sink.Port();
    Options.SmtpReceiveTimeout = std::chrono::milliseconds(3000);
  }
  void TearDown() override {
    SetHL72PITMaker(nullptr);
    RoutingTest::TearDown();
  }
  TRef<IZDL> Record(const std::string& envelope = "", const std::string& replyACKs = "N",
                    const std::string& format = "") {
    TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
    zdl->SetKey_name("Far Key");
    zdl->GetPractice_ID()->SetNameSpaceID("FAR");
    zdl->GetServer_Type()->SetIdentifier("EMAIL");
    TRef<IHL7EMD> email = zdl->GetEmail_Config();
    email->SetEmail_Address("far@far.test");
    email->SetEncryption_Type("MailScript");
    email->SetPublic_Key_Name("Far Key");
    email->SetSend_Reply_ACKs(replyACKs);
    zdl->GetEMAIL_Enveloping_Format()->SetText(envelope);
    zdl->GetData_Format()->SetText(format);
    return zdl;
  }
  TRef<TEMailConnection> Connection(const TRef<IZDL>& zdl) {
    return MakeRef<TEMailConnection>(zdl, "own@near.test", &Options);
  }
  std::vector<testnet::TSmtpMessage> Mails(std::size_t count) {
    EXPECT_TRUE(Sink.WaitForMessages(count, std::chrono::seconds(5)));
    return Sink.Messages();
  }

  TFakeSmtpSink Sink;
  TRoutingEmailOptions Options;
};

std::string MailHeader(const std::string& data, const std::string& name) {
  const std::size_t at = data.find("\r\n" + name + ": ");
  if (at == std::string::npos) return data.rfind(name + ": ", 0) == 0 ? data.substr(name.size() + 2, data.find("\r\n") - name.size() - 2) : "";
  const std::size_t start = at + name.size() + 4;
  return data.substr(start, data.find("\r\n", start) - start);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// MSH-7 of the first MSH of an acknowledgement.
std::string MailAckDate(const std::string& ack) {
  const std::size_t msh = ack.find("MSH|");
  std::size_t field = msh;
  for (int i = 0; i < 6; ++i) field = ack.find('|', field + 1);
  return ack.substr(field + 1, ack.find('|', field + 1) - field - 1);
}

TEST_F(EMailConnectionTest, MailsOneMessageAndAcknowledgesItHere) {
  TRef<TEMailConnection> connection = Connection(Record());
  EXPECT_EQ(connection->URL(), "");
  EXPECT_TRUE(connection->ServerAlive());
  EXPECT_TRUE(connection->BatchesAllowed());
  EXPECT_EQ(connection->DestinationKeyName(), "Far Key");
  const std::string ack = connection->SendHL7Message(MailMsh("ORU^R01", "C1"));
  const auto mails = Mails(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(Trim(mails[0].From), "own@near.test");
  ASSERT_EQ(mails[0].Recipients.size(), 1u);
  EXPECT_EQ(Trim(mails[0].Recipients[0]), "far@far.test");
  EXPECT_NE(MailHeader(mails[0].Data, "Subject").find("MailScript Encrypted File: "),
            std::string::npos);
  EXPECT_NE(MailHeader(mails[0].Data, "Subject").find(" Type: ORU^R01 Batch: "), std::string::npos);
  EXPECT_NE(mails[0].Data.find("application/x-mail-script"), std::string::npos);
  EXPECT_NE(ack.find("MSA|AA|C1"), std::string::npos) << ack;
  EXPECT_NE(ack.find("ACK^R01"), std::string::npos) << ack;
}

TEST_F(EMailConnectionTest, ReplyACKsYDatesTheAcknowledgementTenDaysAhead) {
  struct TCase {
    std::string Flag;
    bool Ahead;
  };
  const std::string today = DateTimeToHL7TS(Now(), 4, false);
  const std::string ahead = DateTimeToHL7TS(Now() + 10.0, 4, false);
  for (const TCase& c : {TCase{"Y", true}, TCase{"y", false}, TCase{"", false}}) {
    SCOPED_TRACE(c.Flag);
    const std::string date =
        MailAckDate(Connection(Record("", c.Flag))->SendHL7Message(MailMsh("ORU^R01", "C2")));
    if (c.Ahead) {
      ASSERT_EQ(date.substr(0, 1), "#");
      EXPECT_EQ(date.substr(1, 8), ahead.substr(0, 8));
    } else {
      EXPECT_EQ(date.substr(0, 8), today.substr(0, 8));
    }
    EXPECT_EQ(date.size(), c.Ahead ? 13u : 12u);
  }
}

TEST_F(EMailConnectionTest, SMimeNoBatchMailsEachMessageOfABatchByItself) {
  const std::string batch = "FHS|^~\\&|LABAPP\rBHS|^~\\&|LABAPP\r" + MailMsh("ORU^R01", "A") +
                            MailMsh("ORU^R01", "B") + MailMsh("ORU^R01", "C") + "BTS|3\rFTS|1\r";
  const std::string ack = Connection(Record("S/MIME No Batch"))->SendHL7Message(batch);
  const auto mails = Mails(3);
  ASSERT_EQ(mails.size(), 3u);
  const char* controls[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The enciphered text is the whole mail: the sealed message begins the data after the
    // SMTP envelope headers the sender adds, if any.
    const std::string mark = "_" + std::to_string(i);
    const std::size_t sealed = mails[i].Data.find("MAILSEALED[");
    ASSERT_NE(sealed, std::string::npos);
    const std::string fileName =
        mails[i].Data.substr(sealed + 11, mails[i].Data.find(']', sealed) - sealed - 11);
    ASSERT_GT(fileName.size(), mark.size());
    EXPECT_EQ(fileName.substr(fileName.size() - mark.size()), mark) << "no extension here";
    EXPECT_NE(mails[i].Data.find(std::string("|ORU^R01|") + controls[i] + "|"), std::string::npos);
    EXPECT_EQ(mails[i].Data.find("FHS|"), std::string::npos);
  }
  EXPECT_EQ(ack.rfind("FHS|", 0), 0u) << "one acknowledgement of the whole batch";
  EXPECT_NE(ack.find("MSA|AA|C"), std::string::npos);
}

TEST_F(EMailConnectionTest, APITFormatIsConvertedAndMailedOnceWithThePITSubject) {
  ExpectRaises<EHL7RoutingInsufficientConfiguration>(
      [&] { Connection(Record("S/MIME No Batch", "N", "PIT"))->SendHL7Message(MailMsh("ORU^R01", "P")); },
      "HL7 to PIT conversion is not available");
  std::string laboratory;
  int run = 0;
  SetHL72PITMaker([&](const std::string& name, int number) -> TRef<IHL72PIT> {
    laboratory = name;
    run = number;
    return MakeRef<TUpperPIT>();
  });
  const std::string batch = "FHS|^~\\&|LABAPP\rBHS|^~\\&|LABAPP\r" + MailMsh("ORU^R01", "A") +
                            MailMsh("ORU^R01", "B") + "BTS|2\rFTS|1\r";
  // An S/MIME envelope is the whole mail (its subject is the engine's); a plain one shows the
  // PIT subject.
  Connection(Record("S/MIME No Batch", "N", "PIT"))->SendHL7Message(batch);
  Connection(Record("", "N", "PIT"))->SendHL7Message(batch);
  const auto mails = Mails(2);
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(laboratory, "Quandrel");
  EXPECT_EQ(run, -1);
  const std::string subject = MailHeader(mails[1].Data, "Subject");
  EXPECT_EQ(subject.rfind("MailScript Encrypted File: converted.pit Type: PIT Batch: ", 0), 0u)
      << subject;
  EXPECT_NE(mails[0].Data.find("MAILSEALED[converted.pit]PIT for FAR: FHS"), std::string::npos);
}

TEST_F(EMailConnectionTest, AnOrderIsAcknowledgedAsORR) {
  const std::string ack = Connection(Record())->SendHL7Message(MailMsh("ORM^O01", "O1"));
  EXPECT_NE(ack.find("|ORR^O02|"), std::string::npos) << ack;
}

TEST_F(EMailConnectionTest, AsAttachmentNPutsTheTextInTheBody) {
  TRef<IZDL> zdl = Record();
  zdl->GetEmail_Config()->SetAsAttachment("N");
  Connection(zdl)->SendHL7Message(MailMsh("ORU^R01", "B1"));
  Connection(Record())->SendHL7Message(MailMsh("ORU^R01", "B2"));
  const auto mails = Mails(2);
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].Data.find(kRoutingEmailBoundary), std::string::npos);
  EXPECT_NE(mails[1].Data.find(kRoutingEmailBoundary), std::string::npos);
}

TEST_F(EMailConnectionTest, TheKeyMailGoesFromTheRegistrationMailbox) {
  EXPECT_EQ(Connection(Record())->SendAdminMessage("ignored", "ignored"), "OK");
  const auto mails = Mails(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(Trim(mails[0].From), "register@quandrel.test");
  EXPECT_EQ(MailHeader(mails[0].Data, "Subject"), "Quandrel Server Key");
  EXPECT_NE(mails[0].Data.find("ARMOURED TEST KEY"), std::string::npos);
  EXPECT_NE(mails[0].Data.find("application/x-pki-keys"), std::string::npos);

  {
    TFakeSmtpSink closed;
    Options.SmtpPort = closed.Port();
  }
  EXPECT_ANY_THROW(Connection(Record())->SendAdminMessage("", ""));
}

TEST_F(EMailConnectionTest, ConstructionChecks) {
  ExpectRaisesPrefix<EAssertionFailed>([&] { MakeRef<TEMailConnection>(Record(), "", &Options); },
               "Sender EMail Address is blank!");
}

TEST_F(EMailConnectionTest, DataVersionNamesTheModifierOfTheMailedText) {
  TRef<IZDL> zdl = Record("S/MIME No Batch");
  zdl->SetData_Version("V21");
  ExpectRaisesPrefix<Exception>([&] { Connection(zdl)->SendHL7Message(MailMsh("ORU^R01", "V")); },
                                "Message modifier factory is nil");
  EXPECT_TRUE(Sink.Messages().empty());

  TRef<TFakeModifierFactory> factory = MakeRef<TFakeModifierFactory>();
  std::vector<std::string> asked;
  factory->TextReply = [&asked](const std::string& text, const std::string& name, bool v21) {
    asked.push_back(name + (v21 ? "/v21" : "/plain"));
    std::string modified = text;
    return modified.replace(modified.find("LABAPP"), 6, "MODAPP");
  };
  TScopedModifierFactory registered(factory);
  const std::string ack = Connection(zdl)->SendHL7Message(MailMsh("ORU^R01", "V"));
  EXPECT_NE(ack.find("MSA|AA|V"), std::string::npos) << ack;
  Connection(Record("S/MIME No Batch"))->SendHL7Message(MailMsh("ORU^R01", "U"));
  const auto mails = Mails(2);
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(asked, std::vector<std::string>{"V21/plain"});
  EXPECT_NE(mails[0].Data.find("]MSH|^~\\&|MODAPP|LABFAC|"), std::string::npos) << mails[0].Data;
  EXPECT_NE(mails[1].Data.find("]MSH|^~\\&|LABAPP|LABFAC|"), std::string::npos) << mails[1].Data;
}

TEST_F(EMailConnectionTest, ARoutingRecordOfTypeEMAILGivesAnEMailConnection) {
  TRef<IZDL> own = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
  own->GetEmail_Config()->SetEmail_Address("own@near.test");
  Registrar->FServerZDL = own;
  TRoutingKinds kinds;
  kinds.KeyUsable = [](const std::string& key) { return key == "Far Key"; };
  SetRoutingKinds(kinds);
  TRef<IRoutingConnection> connection = CreateConnectionFromZDL(nullptr, Record());
  SetRoutingKinds({});
  EXPECT_NE(dynamic_cast<TEMailConnection*>(connection.get()), nullptr);
}

// The key ring's look-ups answered from two fixed certificates, and S/MIME encoding written out
// as a readable description of the mail.
class TMimeScriptPKI : public TPKIService {
 public:
  TRef<IPKICertificate> Recipient;
  TRef<IPKICertificate> Signer;
  std::string DefaultKey = "Own Key";
  std::string DefaultKeyName() override { return DefaultKey; }
  bool FindCertificate(const std::string& commonName, TCertificateType certType,
                       TRef<IPKICertificate>& certificate) override {
    certificate = nullptr;
    if (commonName == "Far Key" && certType == TCertificateType::ctEncryption)
      certificate = Recipient;
    if (commonName == "Own Key" && certType == TCertificateType::ctSigning) certificate = Signer;
    return certificate != nullptr;
  }
  std::string MimeEncode(const TRef<IPKIMimeMessage>& message) override {
    return "SMIME to=" + message->AddressedTo() + " from=" + message->From() +
           " subject=" + message->Subject() + " recipients=" +
           std::to_string(message->RecipientCount()) +
           " signed=" + (message->SigningKey() ? "yes" : "no") + "\n" + message->Parts(0);
  }
};

// A MIME routing record posting to the fake HTTP server, and the mail domain and administration
// mailbox of its addresses.
class MIMERecordTest : public EMailConnectionTest {
 protected:
  void SetUp() override {
    EMailConnectionTest::SetUp();
    FGlobal->WriteString("EMAIL", "MAIL_DOMAIN", "providers.test");
    FGlobal->WriteString("EMAIL", "ADMIN", "admin@quandrel.test");
    ReleaseFrameworkConfig();
  }
  TRef<IZDL> MimeRecord() {
    TRef<IZDL> zdl = Record();
    zdl->GetServer_Type()->SetIdentifier("");
    zdl->GetEmail_Config()->SetEncryption_Type("PKI");
    TRef<IHL7SCD> entry = zdl->GetServer_Config(0);
    entry->SetProtocol("SMIME");
    entry->SetHost("127.0.0.1");
    entry->SetPort(std::to_string(Http.Port()));
    entry->SetPath("/mime");
    return zdl;
  }

  testnet::TFakeHttpServer Http;
};

class MIMEConnectionTest : public MIMERecordTest {
 protected:
  void SetUp() override {
    MIMERecordTest::SetUp();
    const testnet::TTestPKI& certificates = testnet::TTestPKI::Shared();
    PKI->Recipient = MakeRef<TPKIX509Certificate>(certificates.Server().Cert.get(), false);
    PKI->Signer = MakeRef<TPKIX509Certificate>(certificates.Client().Cert.get(), true);
    SetPKIFactory([this] { return TRef<IPKI>(PKI); });
  }
  void TearDown() override {
    ReleasePKIGlobals();
    SetPKIFactory(nullptr);
    MIMERecordTest::TearDown();
  }

  TRef<TMimeScriptPKI> PKI = MakeRef<TMimeScriptPKI>();
};

std::string WithApplication(const std::string& message, const std::string& provider) {
  return message.substr(0, message.find("DOCAPP")) + "DOCAPP^" + provider + "^L" +
         message.substr(message.find("DOCAPP") + 6);
}

TEST_F(MIMEConnectionTest, EachMessageIsPostedByItselfAndAFailureBecomesAnAE) {
  Http.On("POST", "/mime/hl7/",
          {testnet::THttpReply::Text(200, "OK", ""),
           testnet::THttpReply::Text(503, "Busy", "busy")});
  TRef<TMIMEConnection> connection = MakeRef<TMIMEConnection>(MimeRecord());
  EXPECT_EQ(connection->URL(), "http://127.0.0.1:" + std::to_string(Http.Port()) + "/mime/hl7/");
  EXPECT_EQ(connection->SendAdminMessage("q", "m"), "OK");
  EXPECT_EQ(connection->SendHL7Message(""), "");
  const std::string batch = "FHS|^~\\&|LABAPP\rBHS|^~\\&|LABAPP\r" +
                            WithApplication(MailMsh("ORM^O01", "M1"), "PROV1") +
                            WithApplication(MailMsh("ORU^R01", "M2"), "PROV2") + "BTS|2\rFTS|1\r";
  const std::string reply = connection->SendHL7Message(batch);

  std::vector<std::string> names;
  for (const std::string& segment : SplitLines(reply)) names.push_back(segment.substr(0, 3));
  EXPECT_EQ(names, (std::vector<std::string>{"FHS", "BHS", "MSH", "MSA", "MSH", "MSA", "BTS", "FTS"}))
      << reply;
  EXPECT_NE(reply.find("|ORR^O02|"), std::string::npos) << reply;
  EXPECT_NE(reply.find("|ACK^R01|"), std::string::npos) << reply;
  EXPECT_NE(reply.find("MSA|AA|M1"), std::string::npos) << reply;
  EXPECT_NE(reply.find("MSA|AE|M2|Bad resonse code: 503"), std::string::npos) << reply;

  const auto requests = Http.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Content-Type").value_or(""), "application/x-qh-smime");
  EXPECT_EQ(requests[0].Body.rfind("SMIME to=PROV1@providers.test from=admin@quandrel.test "
                                   "subject=Quandrel MIME Encoded HL7 recipients=1 signed=yes\nMSH|",
                                   0),
            0u)
      << requests[0].Body;
  EXPECT_NE(requests[0].Body.find("|M1|"), std::string::npos);
  EXPECT_EQ(requests[0].Body.find("FHS|"), std::string::npos);
  EXPECT_NE(requests[1].Body.find("to=PROV2@providers.test"), std::string::npos);
}

TEST_F(MIMEConnectionTest, KeyAndConfigurationErrorsRaiseBeforeAnyPost) {
  TRef<IZDL> pgp = MimeRecord();
  pgp->GetEmail_Config()->SetEncryption_Type("PGP");
  ExpectRaises<EHL7RoutingInsufficientConfiguration>([&] { MakeRef<TMIMEConnection>(pgp); },
                                                     "MIME send requires PKI Encryption");
  PKI->DefaultKey.clear();
  ExpectRaises<EHL7RoutingException>(
      [&] { MakeRef<TMIMEConnection>(MimeRecord())->SendHL7Message(MailMsh("ORU^R01", "K")); },
      "No default PKI Key defined");
  EXPECT_TRUE(Http.Requests().empty());
}

TEST_F(MIMEConnectionTest, AnSMIMEEntryOfARoutingRecordGivesAMIMEConnection) {
  TRoutingKinds kinds;
  kinds.KeyUsable = [](const std::string&) { return true; };
  SetRoutingKinds(kinds);
  TRef<IZDL> zdl = MimeRecord();
  zdl->GetServer_Config(0)->SetHost("mime.host");  // the walk skips loopback entries
  TRef<IRoutingConnection> connection = CreateConnectionFromZDL(nullptr, zdl);
  SetRoutingKinds({});
  EXPECT_NE(dynamic_cast<TMIMEConnection*>(connection.get()), nullptr);
}

// The MIME connection over a real key ring (the configured one, in a folder of the test) whose
// default key signs, with the certificate directory a private slapd on 127.0.0.1. The far
// practice publishes two certificates of its name there, one to encipher for and one it signs
// with; the far side's own key ring holds the private key of the first and opens what is posted.
struct TMIMEDirectoryWorld {
  std::unique_ptr<testnet::TTestCert> Root = testnet::IssueKeyringCert(
      {.CommonName = "MIME Routing Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  std::unique_ptr<testnet::TTestCert> Own =
      testnet::IssueKeyringCert({.CommonName = "Own Key"}, Root.get());
  std::unique_ptr<testnet::TTestCert> FarEncipher = testnet::IssueKeyringCert(
      {.CommonName = "Far Key", .KeyUsage = "keyEncipherment"}, Root.get());
  std::unique_ptr<testnet::TTestCert> FarSign = testnet::IssueKeyringCert(
      {.CommonName = "Far Key", .KeyUsage = "digitalSignature"}, Root.get());

  static const TMIMEDirectoryWorld& Get() {
    static const TMIMEDirectoryWorld* world = new TMIMEDirectoryWorld;
    return *world;
  }
};

TPKIBytes DerBytes(const testnet::TTestCert& certificate) {
  const std::string der = certificate.Der();
  return TPKIBytes(der.begin(), der.end());
}

TPKIBytes P12Bytes(const testnet::TTestCert& certificate) {
  const std::string p12 = testnet::KeyringPkcs12({&certificate}, "p", false);
  return TPKIBytes(p12.begin(), p12.end());
}

class MIMEDirectoryTest : public MIMERecordTest {
 protected:
  static constexpr const char* kRingPassword = "ring-Pass-5120";
  static constexpr TPKI_KeyringSecurity_Options kRootCA =
      PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA);

  void SetUp() override {
    MIMERecordTest::SetUp();
    if (!TSlapd::Installed()) GTEST_SKIP() << "slapd not installed";
    const TMIMEDirectoryWorld& world = TMIMEDirectoryWorld::Get();
    FGlobal->WriteString(kPKISection, kPKIKeyRing2Key, FFolder.File("PKIKeyring.pfx"));
    FGlobal->WriteString(kPKISection, kPKIPasswordKey, kRingPassword);
    FGlobal->WriteString(kPKISection, kPKIDefaultKeyKey, "Own Key");
    FGlobal->WriteString("LDAP", "HIC_DIRECTORY_BASE_DN", TSlapd::kSuffix);
    ReleaseFrameworkConfig();
    TRef<IPKI> ring = GetPKI();
    TPKILockBracket lock;
    ring->ImportCertificateintoStore(DerBytes(*world.Root), kRootCA);
    ring->ImportP12IntoStore(P12Bytes(*world.Own), "p", 0);
    FreshStatus();
    Http.On("POST", "/mime/hl7/", {testnet::THttpReply::Text(200, "OK", "")});
  }
  void TearDown() override {
    ReleasePKIGlobals();
    MIMERecordTest::TearDown();
  }
  // The far practice's entry in the directory (or only someone else's), started now.
  std::unique_ptr<TSlapd> StartDirectory(bool farPublishes) {
    const TMIMEDirectoryWorld& world = TMIMEDirectoryWorld::Get();
    std::string ldif = testnet::LdifPerson("other", "Other Practice", "Other");
    if (farPublishes)
      ldif += testnet::LdifPerson("far", "Far Key", "Far",
                                  {world.FarEncipher->Der(), world.FarSign->Der()});
    auto directory = std::make_unique<TSlapd>(ldif);
    UseDirectory(directory->Address());
    return directory;
  }
  void UseDirectory(const std::string& address) {
    FGlobal->WriteString("LDAP", "HIC_DIRECTORY_ADDRESS", address);
    ReleaseFrameworkConfig();
  }
  // The record names the far practice's certificate apart from its routing key.
  TRef<IZDL> FarRecord() {
    TRef<IZDL> zdl = MimeRecord();
    zdl->SetKey_name("Far Route");
    return zdl;
  }
  bool RingHasFarKey() {
    TRef<IPKICertificate> found;
    TPKILockBracket lock;
    return GetPKI()->FindCertificate("Far Key", TCertificateType::ctEncryption, found) && found;
  }
  // What the far practice reads from a posted body with its own key ring.
  TRef<IPKIMimeResult> OpenAtFarSide(const std::string& body) {
    const TMIMEDirectoryWorld& world = TMIMEDirectoryWorld::Get();
    auto far = MakeRef<TPKIService>();
    far->CreateKeyRing(FFolder.File("far.pfx"), kRingPassword);
    far->ImportCertificateintoStore(DerBytes(*world.Root), kRootCA);
    far->ImportP12IntoStore(P12Bytes(*world.FarEncipher), "p", 0);
    TRef<IPKIMimeResult> result;
    far->MimeDecode(body, result);
    return result;
  }
  void FreshStatus() {
    FStatus = MakeRef<TStatusTexts>();
    RunningTestFramework().FStatusManager = FStatus;
  }
  bool StatusShown(const std::string& text) {
    const std::vector<std::string> texts = FStatus->Texts();
    return std::find(texts.begin(), texts.end(), "0: " + text) != texts.end();
  }

  ScopedFolder FFolder{"mime-directory"};
  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
};

TEST_F(MIMEDirectoryTest, AMissingRecipientIsFetchedFromTheDirectoryKeptAndEncipheredFor) {
  std::unique_ptr<TSlapd> directory = StartDirectory(true);
  ASSERT_FALSE(RingHasFarKey());
  const std::string message = WithApplication(MailMsh("ORU^R01", "D1"), "PROV1");
  EXPECT_NE(MakeRef<TMIMEConnection>(FarRecord())->SendHL7Message(message).find("MSA|AA|D1"),
            std::string::npos);
  EXPECT_TRUE(StatusShown("Error: Encryption Key absent: \"Far Key\""));
  EXPECT_FALSE(StatusShown("Error getting Encryption Key \"Far Key\""));
  EXPECT_TRUE(RingHasFarKey());

  auto requests = Http.Requests();
  ASSERT_EQ(requests.size(), 1u);
  TRef<IPKIMimeResult> opened = OpenAtFarSide(requests[0].Body);
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->PartCount(), 1);
  EXPECT_EQ(opened->GetPart(0).Part, message);
  ASSERT_EQ(opened->SignatureCount(), 1);
  EXPECT_EQ(opened->GetSignature(0)->CommonName(), "Own Key");

  // Kept in the key ring's file: with the directory gone and the ring opened afresh, the next
  // send needs no directory.
  directory.reset();
  ReleasePKIGlobals();
  FreshStatus();
  EXPECT_NE(MakeRef<TMIMEConnection>(FarRecord())->SendHL7Message(message).find("MSA|AA|D1"),
            std::string::npos);
  EXPECT_TRUE(FStatus->Texts().empty());
  EXPECT_EQ(Http.Requests().size(), 2u);
  EXPECT_TRUE(FLog->LinesWith("Error Obtaining Certificates for").empty());
}

TEST_F(MIMEDirectoryTest, NoCertificateFromTheDirectoryRaisesBeforeAnythingIsPosted) {
  std::unique_ptr<TSlapd> directory = StartDirectory(false);
  const std::string stopped = "127.0.0.1:" + std::to_string(StartDirectory(false)->Port());
  struct Case {
    const char* Name;
    std::string Address;
    const char* Reason;  // as logged
  } cases[] = {
      {"not in the directory", directory->Address(), "LoadCertificateFromLdap: Not Found"},
      {"directory unreachable", stopped, "Error Opening Connection to Server"},
      {"no directory configured", "", "No directory server configured"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    UseDirectory(c.Address);
    FLog->Clear();
    FreshStatus();
    ExpectRaises<EHL7RoutingEncryptionError>(
        [&] { MakeRef<TMIMEConnection>(FarRecord())->SendHL7Message(MailMsh("ORU^R01", "D2")); },
        "Could not load PKI Certificate: \"Far Route\"");
    EXPECT_TRUE(StatusShown("Error getting Encryption Key \"Far Key\""));
    // Why is in the log.
    EXPECT_EQ(FLog->LinesWith("Error Obtaining Certificates for = Far Key").size(), 1u);
    EXPECT_EQ(FLog->LinesWith(c.Reason).size(), 1u);
    EXPECT_FALSE(RingHasFarKey());
  }
  EXPECT_TRUE(Http.Requests().empty());
}

TEST(NumberedFileNameTest, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(NumberedFileName("abc.hl7", 0), "abc_0.hl7");
  EXPECT_EQ(NumberedFileName("dir.x/abc", 2), "dir.x/abc_2");
  EXPECT_EQ(NumberedFileName("a.b.hl7", 1), "a.b_1.hl7");
}

}  // namespace
}  // namespace halyard
