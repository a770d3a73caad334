// Enciphering and signing messages with the key ring service and reading them back: recipients,
// signers and their chains, the error codes callers act on, and messages that are not what they
// claim to be.
#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/x509.h>

#include "PKI/PKICms.h"
#include "PKI/PKIMime.h"
#include "PKIServiceFixture.h"
#include "core/StrCase.h"

namespace halyard::pkitest {
namespace {

// Root -> Intermediate -> Alice; Root -> Bob, the three strangers, an expired signer and two
// certificates fit for one use only.
struct TSMimeWorld {
  std::unique_ptr<TTestCert> Root = IssueKeyringCert(
      {.CommonName = "SMime Test Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Intermediate = IssueKeyringCert(
      {.CommonName = "SMime Test Intermediate", .NotAfterDays = 3000, .IsCA = true}, Root.get());
  std::unique_ptr<TTestCert> Alice =
      IssueKeyringCert({.CommonName = "Alice Smith:8003610000000001"}, Intermediate.get());
  std::unique_ptr<TTestCert> Bob = IssueKeyringCert({.CommonName = "Bob"}, Root.get());
  std::unique_ptr<TTestCert> Carol = IssueKeyringCert({.CommonName = "Carol"}, Root.get());
  std::unique_ptr<TTestCert> Dave = IssueKeyringCert({.CommonName = "Dave"}, Root.get());
  std::unique_ptr<TTestCert> Erin = IssueKeyringCert({.CommonName = "Erin"}, Root.get());
  std::unique_ptr<TTestCert> Expired = IssueKeyringCert(
      {.CommonName = "Old Signer", .NotBeforeDays = -60, .NotAfterDays = -1}, Root.get());
  std::unique_ptr<TTestCert> SignOnly =
      IssueKeyringCert({.CommonName = "Sign Only", .KeyUsage = "digitalSignature"}, Root.get());
  std::unique_ptr<TTestCert> EncipherOnly =
      IssueKeyringCert({.CommonName = "Encipher Only", .KeyUsage = "keyEncipherment"}, Root.get());

  static const TSMimeWorld& Get() {
    static const TSMimeWorld* world = new TSMimeWorld;
    return *world;
  }
};

constexpr TPKI_Options kAllowExpiredCerts = PKIOption(TPKI_OptionFlags::pkio_AllowExpiredCerts);
const std::string kHL7 = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|1|P|2.3.1\r";

class SMimeTest : public KeyRingFixture {
 protected:
  const TSMimeWorld& W() const { return TSMimeWorld::Get(); }

  // A key ring holding the CAs, `withKeys` with their private keys and `publicOnly` without.
  TRef<TPKIService> Ring(const std::string& name, const std::vector<const TTestCert*>& withKeys,
                         const std::vector<const TTestCert*>& publicOnly = {}) {
    auto service = MakeRef<TPKIService>();
    service->SetLog(FLog);
    service->CreateKeyRing(FFolder.File(name + ".pfx"), kPassword);
    service->ImportCertificateintoStore(Bytes(W().Root->Der()), kRootCA);
    service->ImportCertificateintoStore(Bytes(W().Intermediate->Der()), 0);
    for (const TTestCert* cert : withKeys)
      service->ImportP12IntoStore(Bytes(testnet::KeyringPkcs12({cert}, "p12", false)), "p12",
                                  kExpired);
    for (const TTestCert* cert : publicOnly)
      service->ImportCertificateintoStore(Bytes(cert->Der()), kExpired);
    return service;
  }
  static TRef<IPKICertificate> Cert(TPKIService& service, const std::string& name,
                                    TCertificateType type) {
    TRef<IPKICertificate> certificate;
    EXPECT_TRUE(service.FindCertificate(name, type, certificate)) << name;
    return certificate;
  }
  static TRef<IPKICertificates> List(const std::vector<TRef<IPKICertificate>>& items) {
    auto list = MakeRef<TPKIFreeCertificates>();
    for (const auto& item : items) list->AddCertificate(item);
    return list;
  }
};

TEST_F(SMimeTest, EachOfTwoRecipientsDeciphersAndNamesTheSigner) {
  auto alice = Ring("alice", {W().Alice.get()}, {W().Bob.get()});
  auto bob = Ring("bob", {W().Bob.get()});
  TPKIBytes sent = alice->EncryptMessage(
      Bytes(kHL7),
      List({Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctEncryption),
            Cert(*alice, "Bob", TCertificateType::ctEncryption)}),
      Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctSigning));
  for (TPKIService* reader : {alice.get(), bob.get()}) {
    TRef<IPKIName> signer;
    EXPECT_EQ(reader->DecryptString(sent, signer, true, 0), Bytes(kHL7));
    ASSERT_TRUE(signer);
    EXPECT_EQ(signer->CommonName(), "Alice Smith:8003610000000001");
    EXPECT_EQ(signer->PKI_Identifier(), "8003610000000001");
    EXPECT_EQ(dynamic_cast<TPKINameManager&>(*signer).derCertificateBytes, Bytes(W().Alice->Der()));
  }
  // The signer's chain (intermediate, root) travels with the message and was recorded.
  auto added = FLog->CallsWith(1, "PKI Keyring Add Trusted CA");
  ASSERT_EQ(added.size(), 2u);
  EXPECT_NE(added[0].Value.find("SMime Test Intermediate"), std::string::npos);
  EXPECT_EQ(FTrace->CountWith("adding CAs for Alice Smith:8003610000000001"), 1);
}

TEST_F(SMimeTest, TextFormsRoundTripAnsiTextAndDefaultSigningKey) {
  auto alice = Ring("alice", {W().Alice.get()}, {W().Bob.get()});
  auto bob = Ring("bob", {W().Bob.get()});
  alice->SetDefaultKeyName("Alice Smith:8003610000000001");
  const std::string text = "OBX|1|FT|||Caf\xC3\xA9 \xE2\x82\xAC 5\r";  // UTF-8: é and €
  std::string sent = alice->EncryptString(text, "Bob", "Default");
  TRef<IPKIName> signer;
  EXPECT_EQ(bob->DecryptString(sent, signer, true, 0), text);
  ASSERT_TRUE(signer);
  EXPECT_EQ(signer->CommonName(), "Alice Smith:8003610000000001");
  EXPECT_EQ(FTrace->CountWith("key size 256"), 1);  // P-256

  TStringList attributes;
  bob->DecryptMessage(sent, attributes, 0);
  ASSERT_GE(attributes.Count(), 3);
  EXPECT_EQ(attributes[0], "Encoding:Signed");
  EXPECT_EQ(attributes[1].rfind("SUBJECT:", 0), 0u);
  EXPECT_NE(attributes[1].find("CN=Alice Smith:8003610000000001"), std::string::npos);
  EXPECT_EQ(attributes[2].rfind("CERTIFICATE:", 0), 0u);
}

TEST_F(SMimeTest, UnsignedEnvelopeIsAcceptedOnlyWithoutRequiredSignature) {
  auto alice = Ring("alice", {W().Alice.get()});
  TPKIBytes sent = alice->EncryptString(Bytes(kHL7), "Alice Smith:8003610000000001", "");
  TRef<IPKIName> signer = MakeRef<TPKINameManager>("CN=untouched");
  EXPECT_EQ(alice->DecryptString(sent, signer, false, 0), Bytes(kHL7));
  ASSERT_TRUE(signer);
  EXPECT_EQ(signer->CommonName(), "untouched");
  ExpectPKIError([&] { alice->DecryptString(sent, signer, true, 0); }, kPKICodeNotEnciphered,
                 "Message is unsigned and signature is required");
}

TEST_F(SMimeTest, MessageForOthersNamesEveryRecipientInOrder) {
  auto sender = Ring("sender", {W().Bob.get()}, {W().Carol.get(), W().Dave.get(), W().Erin.get()});
  auto alice = Ring("alice", {W().Alice.get()});
  TStringList names;
  for (const char* name : {"Carol", "Dave", "Erin"}) names.Add(name);
  TPKIBytes sent = sender->EncryptString(Bytes(kHL7), names, "Bob");

  // The signature verifies; the envelope inside has no key here. The recipients are named in
  // the order the message holds them (DER sorts its set of recipients), serial numbers in
  // lower-case hexadecimal.
  TRef<IPKIName> signer;
  try {
    alice->DecryptString(sent, signer, true, 0);
    ADD_FAILURE() << "nothing raised";
  } catch (const EPKIException& e) {
    EXPECT_EQ(e.Errorcode(), kPKICodeNoCertificate);
    const std::string prefix = "Decryption certificate found. Receipients: (SN: ";
    EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
    std::string rest = e.Message();
    for (const TTestCert* cert : {W().Carol.get(), W().Dave.get(), W().Erin.get()}) {
      const std::string entry = "(SN: " + LowerCase(cert->SerialHex()) +
                                " Issuer: \"O=Halyard Key Ring Tests,CN=SMime Test Root\")";
      EXPECT_NE(rest.find(entry), std::string::npos) << entry;
    }
    int entries = 0;
    for (std::size_t at = rest.find("(SN: "); at != std::string::npos;
         at = rest.find("(SN: ", at + 1))
      ++entries;
    EXPECT_EQ(entries, 3);
  }
  EXPECT_FALSE(signer);

  // The text form reports both codes instead.
  TStringList attributes;
  std::string inner = sender->EncryptMessage(
      std::string(kHL7), Cert(*sender, "Carol", TCertificateType::ctEncryption), nullptr);
  ExpectRaises<EPKISBBException>(
      [&] { alice->DecryptMessage(inner, attributes, 0); },
      "Unable to verify or decrypt message, Verification result code: \"$200B\", Decrypt Result "
      "Code: \"$2002\"");
}

TEST_F(SMimeTest, RefusedKeysAndNamesRaiseTheirCodes) {
  auto ring = Ring("ring", {W().Alice.get(), W().SignOnly.get(), W().EncipherOnly.get()});
  ring->SetDefaultKeyName("Nobody Default");
  auto enc = [&](const std::string& name) { return Cert(*ring, name, TCertificateType::ctAll); };
  TStringList two;
  two.Add("Alice Smith:8003610000000001");
  two.Add("Nobody");
  struct Case {
    const char* Name;
    std::function<void()> Call;
    std::int32_t Code;
    std::string Message;
  } cases[] = {
      {"null recipient",
       [&] {
         ring->EncryptMessage(Bytes(kHL7), List({enc("Alice Smith:8003610000000001"), nullptr}),
                              nullptr);
       },
       kPKICodeKeyUnusable, "null recipient certificate"},
      {"recipient unfit", [&] { ring->EncryptMessage(Bytes(kHL7), enc("Sign Only"), nullptr); },
       kPKICodeKeyUnusable, "key can't be used for encryption"},
      {"signer unfit",
       [&] { ring->EncryptMessage(Bytes(kHL7), enc("Encipher Only"), enc("Encipher Only")); },
       kPKICodeKeyUnusable, "key can't be used for signing"},
      {"sign only unfit", [&] { ring->SignMessage(Bytes(kHL7), enc("Encipher Only")); },
       kPKICodeKeyUnusable, "key can't be used for signing"},
      {"unknown recipient", [&] { ring->EncryptString(Bytes(kHL7), "Nobody", ""); },
       kPKICodeEncryptionKeyNotFound, "Encryption key not found:Nobody"},
      {"second name unknown", [&] { ring->EncryptString(std::string("x"), two, ""); },
       kPKICodeEncryptionKeyNotFound, "Encryption key not found:Nobody"},
      {"unknown signer", [&] { ring->EncryptString(Bytes(kHL7), "Encipher Only", "Default"); },
       kPKICodeSigningKeyNotFound, "Signing key not found:Default"},
      {"mandatory signer", [&] { ring->EncryptString(Bytes(kHL7), TStringList(), "Default"); },
       kPKICodeMandatorySignerNotFound, "Signing key not found:Nobody Default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectPKIError(c.Call, c.Code, c.Message);
  }
  // A missing recipient is told apart by its class, so callers can fetch it from the directory.
  EXPECT_THROW(ring->EncryptString(std::string("x"), "Nobody", ""),
               EPKIEncryptionCertificateNotFound);
}

// What OpenSSL refuses while enciphering or signing raises code 100 with the step that failed
// and OpenSSL's reasons; nothing half made is returned.
TEST_F(SMimeTest, RefusalsOfTheCryptoLibraryRaiseFailedToEncryptOrSign) {
  auto ring = Ring("ring", {W().Alice.get()}, {W().Bob.get()});
  TRef<IPKICertificate> alice =
      Cert(*ring, "Alice Smith:8003610000000001", TCertificateType::ctAll);
  TRef<IPKICertificate> bob = Cert(*ring, "Bob", TCertificateType::ctAll);
  // A damaged entry: Alice's certificate held with another's key.
  const int aliceIndex = ring->KeyIndex().FindFirst("Alice Smith:8003610000000001");
  ASSERT_GE(aliceIndex, 0);
  TKeyRingCertRef damaged = ring->KeyIndex().Certificates(aliceIndex);
  struct Case {
    const char* Name;
    std::function<void()> Call;
    std::string Message;  // exact, or the start before OpenSSL's reasons when ending in ": "
  } cases[] = {
      {"no recipient", [&] { ring->EncryptMessage(Bytes(kHL7), List({}), nullptr); },
       "Failed to encrypt message"},
      {"signer without its key", [&] { ring->SignMessage(Bytes(kHL7), bob); },
       "Failed to sign message: no private key"},
      {"detached, signer without its key", [&] { ring->SignDetached(Bytes(kHL7), bob); },
       "Failed to sign message: no private key"},
      {"key of another certificate",
       [&] {
         damaged->SetPrivateKey(W().Carol->Key.get());
         ring->SignMessage(Bytes(kHL7), alice);
       },
       "Failed to sign message: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      c.Call();
      ADD_FAILURE() << "nothing raised";
    } catch (const EPKIException& e) {
      EXPECT_EQ(e.Errorcode(), kPKICodeNotEnciphered);
      if (c.Message.ends_with(": "))
        EXPECT_TRUE(e.Message().starts_with(c.Message) && e.Message().size() > c.Message.size())
            << e.Message();
      else
        EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST_F(SMimeTest, DamagedOrWrongShapedMessagesGiveNothing) {
  auto alice = Ring("alice", {W().Alice.get()});
  auto aliceCert = Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctSigning);
  TPKIBytes good = alice->EncryptMessage(Bytes(kHL7), aliceCert, aliceCert);
  TPKIBytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  TPKIBytes trailing = good;
  trailing.push_back(0);
  TPKIBytes tampered = good;
  tampered[good.size() - 40] ^= 0x01;
  TPKIBytes signedOnly = alice->SignMessage(Bytes(kHL7), aliceCert);
  struct Case {
    const char* Name;
    TPKIBytes Input;
  } cases[] = {{"empty", {}},
               {"plain text", Bytes(kHL7)},
               {"truncated", truncated},
               {"trailing garbage", trailing},
               {"tampered", tampered},
               {"signed only", signedOnly}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IPKIName> signer;
    try {
      TPKIBytes result = alice->DecryptString(c.Input, signer, false, 0);
      ADD_FAILURE() << "returned " << result.size() << " bytes";
    } catch (const EPKIException& e) {
      EXPECT_EQ(e.Errorcode(), kPKICodeNotEnciphered) << e.Message();
      EXPECT_EQ(e.Message(), "Message is not encrypted");
    }
    EXPECT_FALSE(signer);
  }
}

TEST_F(SMimeTest, ExpiredSignerNeedsTheAllowanceInBothForms) {
  auto old = Ring("old", {W().Expired.get()}, {W().Alice.get()});
  auto alice = Ring("alice", {W().Alice.get()});
  auto signer = Cert(*old, "Old Signer", TCertificateType::ctSigning);
  auto recipient = Cert(*old, "Alice Smith:8003610000000001", TCertificateType::ctEncryption);
  TPKIBytes bytes = old->EncryptMessage(Bytes(kHL7), recipient, signer);
  std::string text = old->EncryptMessage(kHL7, recipient, signer);

  TRef<IPKIName> name;
  ExpectRaisesPrefix<EPKISBBValidation>([&] { alice->DecryptString(bytes, name, true, 0); },
                                        "X509 Cert Validation Failed.");
  ExpectRaisesPrefix<EPKISBBValidation>([&] { alice->DecryptString(text, name, true, 0); },
                                        "X509 Cert Validation Failed.");
  EXPECT_FALSE(name);
  EXPECT_TRUE(FLog->CallsWith(1, "Expired signer accepted").empty());

  EXPECT_EQ(alice->DecryptString(bytes, name, true, kAllowExpiredCerts), Bytes(kHL7));
  EXPECT_EQ(alice->DecryptString(text, name, true, kAllowExpiredCerts), kHL7);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->CommonName(), "Old Signer");
  auto accepted = FLog->CallsWith(1, "Expired signer accepted");
  ASSERT_EQ(accepted.size(), 2u);
  EXPECT_NE(accepted[0].Value.find("CN=Old Signer"), std::string::npos);
}

TEST_F(SMimeTest, PassphraseNeverReachesTraceOrAudit) {
  auto alice = Ring("alice", {W().Alice.get()});
  auto cert = Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctSigning);
  TRef<IPKIName> signer;
  alice->DecryptString(alice->EncryptMessage(Bytes(kHL7), cert, cert), signer, true, 0);
  for (const std::string& line : FTrace->Lines)
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
  EXPECT_TRUE(FLog->CallsWith(1, kPassword).empty());
}

// ---- detached signatures

TEST_F(SMimeTest, SignatureOKNamesSignerAndTimeOrTheFault) {
  auto alice = Ring("alice", {W().Alice.get(), W().Expired.get()});
  auto cert = Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctSigning);
  auto old = Cert(*alice, "Old Signer", TCertificateType::ctSigning);
  TPKIBytes signature = alice->SignDetached(Bytes(kHL7), cert);
  std::string signer, time;
  EXPECT_TRUE(alice->SignatureOK(Bytes(kHL7), signature, signer, time));
  EXPECT_EQ(signer, "Alice Smith:8003610000000001");
  ASSERT_EQ(time.size(), 15u);
  EXPECT_EQ(time.back(), 'Z');
  EXPECT_EQ(time.substr(0, 4), FormatDateTime("yyyy", Now()));

  EXPECT_FALSE(alice->SignatureOK(Bytes(kHL7 + "x"), signature, signer, time));
  EXPECT_EQ(signer, "Alice Smith:8003610000000001 (INVALID_DIGEST)");

  // An expired signer is still accepted here.
  TPKIBytes oldSignature = alice->SignDetached(Bytes(kHL7), old);
  EXPECT_TRUE(alice->SignatureOK(Bytes(kHL7), oldSignature, signer, time));
  EXPECT_EQ(signer, "Old Signer");

  TRef<IPKICertificate> signerCert;
  double moment = 0;
  EXPECT_TRUE(alice->SignatureOK(Bytes(kHL7), signature, signerCert, moment));
  ASSERT_TRUE(signerCert);
  EXPECT_EQ(signerCert->CommonName(), "Alice Smith:8003610000000001");
  EXPECT_NEAR(moment, Now(), 1.0);
}

TEST_F(SMimeTest, SignatureCheckListsCarriedCertificatesOrRefuses) {
  auto alice = Ring("alice", {W().Alice.get()});
  auto cert = Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctSigning);
  TPKIBytes signature = alice->SignDetached(Bytes(kHL7), cert);
  TStringList attributes;
  alice->SignatureCheck(Bytes(kHL7), signature, attributes);
  ASSERT_GE(attributes.Count(), 3);
  EXPECT_EQ(attributes[0], "Encoding:Signed");
  int subjects = 0;
  for (int i = 0; i < attributes.Count(); ++i) subjects += attributes[i].rfind("SUBJECT:", 0) == 0;
  EXPECT_EQ(subjects, 3);  // the signer and the two CAs of the key ring
  ExpectPKIError([&] { alice->SignatureCheck(Bytes("other"), signature, attributes); },
                 kPKICodeValidation, "Verification Failed.");
}

// ---------------------------------------------------------------------------------------------
// S/MIME mail

TRef<IPKIMimeResult> DecodedMail(TPKIService& reader, const std::string& mail) {
  TRef<IPKIMimeResult> result;
  reader.MimeDecode(mail, result);
  return result;
}

TEST_F(SMimeTest, MailIsSignedThenEncipheredAndDecodesIntoItsPartsAndSigner) {
  auto alice = Ring("alice", {W().Alice.get()}, {W().Bob.get()});
  auto bob = Ring("bob", {W().Bob.get()});
  TRef<IPKIMimeMessage> mail = alice->NewMimeMessage();
  mail->AddAttachment("Referral letter \xC3\xA9t\xC3\xA9", "letter.txt", "");
  const std::string binary("\x00\x01\xFF\r\n.\r\nend", 10);
  mail->AddAttachmentBytes(binary, "scan.bin", "application/octet-stream");
  mail->AddRecipient(Cert(*alice, "Bob", TCertificateType::ctEncryption));
  mail->SetSigningKey(Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctSigning));
  mail->SetFrom("clinic@example.org");
  mail->SetAddressedTo("lab@example.org");
  mail->SetSubject("Referral");
  EXPECT_EQ(mail->PartCount(), 2);
  EXPECT_EQ(mail->Parts(0), "Referral letter \xE9t\xE9");  // ANSI bytes
  const std::string sent = alice->MimeEncode(mail);
  EXPECT_EQ(sent.rfind("From: clinic@example.org\r\nTo: lab@example.org\r\nSubject: Referral\r\n", 0),
            0u);
  EXPECT_NE(sent.find("application/pkcs7-mime"), std::string::npos);
  EXPECT_EQ(sent.find("Referral letter"), std::string::npos);

  TRef<IPKIMimeResult> result = DecodedMail(*bob, sent);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->PartCount(), 2);
  EXPECT_EQ(result->GetPart(0).Part, "Referral letter \xE9t\xE9");
  EXPECT_EQ(result->GetPart(0).FileName, "letter.txt");
  EXPECT_EQ(result->GetPart(0).ContentType, "text/plain");
  EXPECT_EQ(result->GetPart(1).Part, binary);
  EXPECT_EQ(result->GetPart(1).ContentType, "application/octet-stream");
  ASSERT_EQ(result->SignatureCount(), 1);
  EXPECT_EQ(result->GetSignature(0)->CommonName(), "Alice Smith:8003610000000001");
  EXPECT_EQ(dynamic_cast<TPKINameManager&>(*result->GetSignature(0)).derCertificateBytes,
            Bytes(W().Alice->Der()));
  ASSERT_GE(result->CertificateCount(), 1);
  EXPECT_EQ(result->GetCertificate(0)->CommonName(), "Alice Smith:8003610000000001");
}

TEST_F(SMimeTest, PlainMailGivesAnEmptyResultAndRefusedMailRaisesWithTheParserStatus) {
  auto alice = Ring("alice", {W().Alice.get()}, {W().Bob.get()});
  auto bob = Ring("bob", {W().Bob.get()});
  auto carol = Ring("carol", {W().Carol.get()});
  auto bare = MakeRef<TPKIService>();  // no CA at all
  bare->CreateKeyRing(FFolder.File("bare.pfx"), kPassword);
  TRef<IPKIMimeResult> plain =
      DecodedMail(*bob, "From: a@b\r\nContent-Type: text/plain\r\n\r\nhello\r\n");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->PartCount(), 0);
  EXPECT_EQ(plain->SignatureCount(), 0);

  auto compose = [&](bool sign, bool encipher) {
    TRef<IPKIMimeMessage> mail = alice->NewMimeMessage();
    mail->AddAttachment("text", "a.txt", "");
    if (encipher) mail->AddRecipient(Cert(*alice, "Bob", TCertificateType::ctEncryption));
    if (sign)
      mail->SetSigningKey(
          Cert(*alice, "Alice Smith:8003610000000001", TCertificateType::ctSigning));
    return alice->MimeEncode(mail);
  };
  std::string tampered = compose(true, false);
  tampered[tampered.find("dGV4dA==")] = 'e';  // the base64 of the signed part's text
  struct Case {
    const char* Name;
    TPKIService* Reader;
    std::string Mail;
    std::string Message;  // after "MimeDecode failed. EL_status=8, Message="
  } cases[] = {
      {"for someone else", carol.get(), compose(true, true), "NO_CERTIFICATE"},
      {"not S/MIME inside", bob.get(), "Content-Type: application/pkcs7-mime\r\n\r\n!!!!\r\n",
       "Unable to read the S/MIME message"},
      {"enciphered only", bob.get(), compose(false, true), "No trusted signer certificate found"},
      {"signer outside the key ring", bare.get(), compose(true, false),
       "No trusted signer certificate found"},
      {"tampered", bob.get(), tampered, "INVALID_DIGEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      TRef<IPKIMimeResult> result = DecodedMail(*c.Reader, c.Mail);
      ADD_FAILURE() << "decoded " << (result ? result->PartCount() : -1) << " parts";
    } catch (const EQDException& e) {
      EXPECT_EQ(e.Message().rfind("MimeDecode failed. EL_status=8, Message=" + c.Message, 0), 0u)
          << e.Message();
    }
  }
  // A signed mail from a key-ring signer decodes without encipherment.
  EXPECT_EQ(DecodedMail(*bob, compose(true, false))->GetPart(0).Part, "text");
}

// A certificate that names a key-ring CA as its issuer, and even carries that CA's key id, but
// whose signature the CA never made: the mail's own signature is sound, its signer is not.
TEST_F(SMimeTest, SignerCertificateNotSignedByTheKeyRingCAIsNotTrusted) {
  auto bob = Ring("bob", {W().Bob.get()});
  std::unique_ptr<TTestCert> forged = IssueKeyringCert({.CommonName = "Mallory"}, W().Root.get());
  std::unique_ptr<TTestCert> impostor = IssueKeyringCert(
      {.CommonName = "SMime Test Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  ASSERT_TRUE(X509_sign(forged->Cert.get(), impostor->Key.get(), EVP_sha256()));

  const std::string entity = "Content-Type: text/plain\r\n\r\nPay Mallory\r\n";
  auto smime = [&](const TTestCert& signer) {
    BIO* data = BIO_new_mem_buf(entity.data(), static_cast<int>(entity.size()));
    CMS_ContentInfo* cms =
        CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_DETACHED | CMS_BINARY | CMS_PARTIAL);
    EXPECT_TRUE(CMS_add1_signer(cms, signer.Cert.get(), signer.Key.get(), EVP_sha256(),
                                CMS_BINARY));
    EXPECT_EQ(CMS_final(cms, data, nullptr, CMS_DETACHED | CMS_BINARY), 1);
    BIO_free(data);
    data = BIO_new_mem_buf(entity.data(), static_cast<int>(entity.size()));
    BIO* out = BIO_new(BIO_s_mem());
    EXPECT_EQ(SMIME_write_CMS(out, cms, data,
                              CMS_DETACHED | CMS_BINARY | CMS_REUSE_DIGEST | SMIME_CRLFEOL), 1);
    char* text = nullptr;
    const long length = BIO_get_mem_data(out, &text);
    std::string mail(text, static_cast<std::size_t>(length));
    BIO_free(out);
    BIO_free(data);
    CMS_ContentInfo_free(cms);
    return mail;
  };
  // The same mail from a genuine key-ring signer is trusted.
  TRef<IPKIMimeResult> genuine = DecodedMail(*bob, smime(*W().Carol));
  ASSERT_TRUE(genuine);
  EXPECT_EQ(genuine->SignatureCount(), 1);
  try {
    TRef<IPKIMimeResult> result = DecodedMail(*bob, smime(*forged));
    ADD_FAILURE() << "trusted " << (result ? result->SignatureCount() : -1) << " signers";
  } catch (const EQDException& e) {
    EXPECT_EQ(e.Message(),
              "MimeDecode failed. EL_status=8, Message=No trusted signer certificate found");
  }
}

TEST_F(SMimeTest, MailHeadersRefuseLineBreaks) {
  auto alice = Ring("alice", {W().Alice.get()});
  TRef<IPKIMimeMessage> mail = alice->NewMimeMessage();
  mail->SetSubject("Referral\r\nBcc: everyone@example.org");
  ExpectRaises<EPKIException>([&] { alice->MimeEncode(mail); },
                              "Invalid e-mail header value: Referral\r\nBcc: everyone@example.org");
}

TEST(MessageErrorNameTest, NamesTheCodesAndSpellsOthersInHex) {
  struct Case {
    int Code;
    const char* Name;
  } cases[] = {{8193, "NO_ENCRYPTED_DATA"},
               {8194, "NO_CERTIFICATE"},
               {8205, "INVALID_DIGEST"},
               {8240, "SETUP_INCONSISTENT"},
               {8241, "SB_MESSAGE_ERROR Code = 2031"},
               {8192, "SB_MESSAGE_ERROR Code = 2000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(MessageErrorName(c.Code), c.Name);
  }
}

}  // namespace
}  // namespace halyard::pkitest
