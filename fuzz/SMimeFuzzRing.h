// The key ring the message fuzz targets read with: a root, a signer with its key, and two real
// messages to mutate (signed around an envelope for the signer, a detached signature, and S/MIME
// mail signed, and signed and enciphered).
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "PKI/PKIService.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard::fuzz {

struct TSMimeFuzzRing {
  std::unique_ptr<testnet::TTestCert> Root = testnet::IssueKeyringCert(
      {.CommonName = "Fuzz SMime Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  std::unique_ptr<testnet::TTestCert> Signer =
      testnet::IssueKeyringCert({.CommonName = "Fuzz Signer"}, Root.get());
  TRef<TPKIService> Service = MakeRef<TPKIService>();
  std::string Content = "MSH|^~\\&|Fuzz|Clinic|||20240102||ORU^R01|1|P|2.3.1\r";
  std::string Envelope;
  std::string Signature;
  std::string Mail;  // S/MIME mail: two attachments, signed and enciphered for the signer
  std::string SignedMail;  // the same signed only

  TSMimeFuzzRing() {
    Service->CreateKeyRing(ScratchFolder("smime-fuzz") + "ring.pfx", "fuzz-ring");
    const std::string root = Root->Der();
    Service->ImportCertificateintoStore(TPKIBytes(root.begin(), root.end()), 1);
    const std::string p12 = testnet::KeyringPkcs12({Signer.get()}, "p12", false);
    Service->ImportP12IntoStore(TPKIBytes(p12.begin(), p12.end()), "p12", 0);
    TRef<IPKICertificate> cert;
    Service->FindCertificate("Fuzz Signer", TCertificateType::ctSigning, cert);
    const TPKIBytes content(Content.begin(), Content.end());
    TPKIBytes envelope = Service->EncryptMessage(content, cert, cert);
    Envelope.assign(envelope.begin(), envelope.end());
    TPKIBytes signature = Service->SignDetached(content, cert);
    Signature.assign(signature.begin(), signature.end());
    TRef<IPKIMimeMessage> mail = Service->NewMimeMessage();
    mail->AddAttachment(Content, "message.hl7", "application/hl7");
    mail->AddAttachmentBytes(std::string("\0\1\xFF", 3), "scan.bin", "application/octet-stream");
    mail->SetSigningKey(cert);
    mail->SetSubject("Fuzz");
    SignedMail = Service->MimeEncode(mail);
    mail->AddRecipient(cert);
    Mail = Service->MimeEncode(mail);
  }
};

}  // namespace halyard::fuzz
