// The messages we make read with OpenSSL's own cms command, and its messages read here: the same
// envelope (AES-256-CBC) inside the same signature (SHA-1, signer chain carried).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "PKIServiceFixture.h"

namespace halyard::pkitest {
namespace {

struct TInteropWorld {
  std::unique_ptr<TTestCert> Root =
      IssueKeyringCert({.CommonName = "Interop Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Issuer = IssueKeyringCert(
      {.CommonName = "Interop Issuer", .NotAfterDays = 3000, .IsCA = true}, Root.get());
  std::unique_ptr<TTestCert> Practice =
      IssueKeyringCert({.CommonName = "Practice:8003620000000002"}, Issuer.get());

  static const TInteropWorld& Get() {
    static const TInteropWorld* world = new TInteropWorld;
    return *world;
  }
};

const std::string kMessage = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|7|P|2.3.1\rPID|1\r";

class SMimeOpenSSLTest : public KeyRingFixture {
 protected:
  void SetUp() override {
    if (std::system("/usr/bin/openssl version >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "no openssl command";
    const TInteropWorld& w = TInteropWorld::Get();
    Write("root.pem", w.Root->Pem());
    Write("issuer.pem", w.Issuer->Pem());
    Write("practice.pem", w.Practice->Pem());
    Write("practice.key", w.Practice->KeyPem());
    Write("message.txt", kMessage);
    FService->CreateKeyRing(Ring(), kPassword);
    FService->ImportCertificateintoStore(Bytes(w.Root->Der()), kRootCA);
    FService->ImportCertificateintoStore(Bytes(w.Issuer->Der()), 0);
    FService->ImportP12IntoStore(Bytes(testnet::KeyringPkcs12({w.Practice.get()}, "p", false)), "p",
                                 0);
    ASSERT_TRUE(
        FService->FindCertificate("Practice:8003620000000002", TCertificateType::ctAll, FCert));
  }
  void Write(const std::string& name, const std::string& data) {
    std::ofstream(FFolder.File(name), std::ios::binary) << data;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(FFolder.File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the openssl command with the arguments, in the test folder; true when it succeeded.
  bool OpenSSL(const std::string& arguments) {
    return std::system(
               ("cd '" + FFolder.Path() + "' && /usr/bin/openssl " + arguments + " 2>openssl.err")
                   .c_str()) == 0;
  }

  TRef<IPKICertificate> FCert;
};

TEST_F(SMimeOpenSSLTest, OurMessageVerifiesAndDeciphersWithTheCmsCommand) {
  TPKIBytes sent = FService->EncryptMessage(Bytes(kMessage), FCert, FCert);
  Write("sent.der", std::string(sent.begin(), sent.end()));
  // The chain is checked up to the root the command is given: the issuer travelled inside.
  ASSERT_TRUE(
      OpenSSL("cms -verify -binary -inform DER -in sent.der -CAfile root.pem "
              "-purpose any -out envelope.der"))
      << Read("openssl.err");
  ASSERT_TRUE(
      OpenSSL("cms -decrypt -binary -inform DER -in envelope.der -recip practice.pem "
              "-inkey practice.key -out clear.txt"))
      << Read("openssl.err");
  EXPECT_EQ(Read("clear.txt"), kMessage);
  ASSERT_TRUE(OpenSSL("cms -cmsout -print -inform DER -in sent.der -out sent.txt"));
  EXPECT_NE(Read("sent.txt").find("sha1 (1.3.14.3.2.26)"), std::string::npos);
  ASSERT_TRUE(OpenSSL("cms -cmsout -print -inform DER -in envelope.der -out envelope.txt"));
  EXPECT_NE(Read("envelope.txt").find("aes-256-cbc"), std::string::npos);
}

TEST_F(SMimeOpenSSLTest, CmsCommandMessageDeciphersHere) {
  ASSERT_TRUE(
      OpenSSL("cms -encrypt -binary -aes256 -outform DER -in message.txt "
              "-out envelope.der practice.pem"))
      << Read("openssl.err");
  ASSERT_TRUE(
      OpenSSL("cms -sign -binary -nodetach -md sha1 -signer practice.pem -inkey "
              "practice.key -certfile issuer.pem -inform DER -outform DER "
              "-in envelope.der -out signed.der"))
      << Read("openssl.err");
  std::string received = Read("signed.der");
  TRef<IPKIName> signer;
  EXPECT_EQ(FService->DecryptString(Bytes(received), signer, true, 0), Bytes(kMessage));
  ASSERT_TRUE(signer);
  EXPECT_EQ(signer->CommonName(), "Practice:8003620000000002");

  // A detached signature of the command checks here too.
  ASSERT_TRUE(
      OpenSSL("cms -sign -binary -md sha1 -signer practice.pem -inkey practice.key "
              "-outform DER -in message.txt -out detached.der"))
      << Read("openssl.err");
  std::string signerName, time;
  std::string detached = Read("detached.der");
  EXPECT_TRUE(FService->SignatureOK(Bytes(kMessage), Bytes(detached), signerName, time));
  EXPECT_EQ(signerName, "Practice:8003620000000002");
}

TEST_F(SMimeOpenSSLTest, MailGoesBothWaysWithTheCmsCommand) {
  TRef<IPKIMimeMessage> mail = FService->NewMimeMessage();
  mail->AddAttachment(kMessage, "referral.hl7", "application/hl7");
  mail->AddRecipient(FCert);
  mail->SetSigningKey(FCert);
  mail->SetSubject("Referral");
  Write("ours.eml", FService->MimeEncode(mail));
  ASSERT_TRUE(OpenSSL("cms -decrypt -in ours.eml -recip practice.pem -inkey practice.key "
                      "-out signed.eml"))
      << Read("openssl.err");
  ASSERT_TRUE(OpenSSL("cms -verify -in signed.eml -CAfile root.pem -purpose any "
                      "-out content.eml"))
      << Read("openssl.err");
  EXPECT_NE(Read("content.eml").find("filename=\"referral.hl7\""), std::string::npos);

  Write("part.eml", "Content-Type: text/plain\r\n\r\nhello from the command\r\n");
  ASSERT_TRUE(OpenSSL("cms -sign -binary -md sha1 -in part.eml -signer practice.pem -inkey "
                      "practice.key -certfile issuer.pem -out theirs-signed.eml"))
      << Read("openssl.err");
  ASSERT_TRUE(OpenSSL("cms -encrypt -aes256 -in theirs-signed.eml -out theirs.eml practice.pem"))
      << Read("openssl.err");
  TRef<IPKIMimeResult> result;
  FService->MimeDecode(Read("theirs.eml"), result);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->PartCount(), 1);
  EXPECT_EQ(result->GetPart(0).Part, "hello from the command\r\n");
  ASSERT_EQ(result->SignatureCount(), 1);
  EXPECT_EQ(result->GetSignature(0)->CommonName(), "Practice:8003620000000002");
}

}  // namespace
}  // namespace halyard::pkitest
