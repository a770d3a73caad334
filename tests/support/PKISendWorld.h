// The keys of an enciphered send, made at test time: a root the practice's key ring trusts, the
// practice's key (with its private key on the ring), the messaging server's certificate, a key
// the practice does not hold, and a TLS certificate for 127.0.0.1 under the same root; and the
// key ring that holds them. Header only, for executables that link lib/PKI.
#pragma once

#include <memory>
#include <string>

#include "PKI/PKIService.h"
#include "support/net/TestPKI.h"
#include "support/net/TestPKIKeyring.h"

namespace halyard {

// A key ring made by the test or bench: the process PKI's own open and create of the settings'
// ring leave it as it is.
class TPKISendRing : public TPKIService {
 public:
  bool Ready = false;
  void OpenKeyRing(const std::string& fileName, const std::string& password) override {
    if (!Ready) TPKIService::OpenKeyRing(fileName, password);
  }
  void CreateKeyRing(const std::string& fileName, const std::string& password) override {
    if (!Ready) TPKIService::CreateKeyRing(fileName, password);
  }
};

inline TPKIBytes PKISendBytes(const std::string& text) {
  return TPKIBytes(text.begin(), text.end());
}

struct TPKISendKeys {
  // `practiceRsaBits`: the practice's key as RSA of that size (a smart card holds only RSA keys);
  // 0: P-256.
  explicit TPKISendKeys(int practiceRsaBits = 0)
      : Practice(testnet::IssueKeyringCert(
            {.CommonName = "Practice Key", .RsaBits = practiceRsaBits}, Root.get())) {}

  std::unique_ptr<testnet::TTestCert> Root = testnet::IssueKeyringCert(
      {.CommonName = "Send Road Root", .NotAfterDays = 3650, .IsCA = true}, nullptr);
  std::unique_ptr<testnet::TTestCert> Practice;
  std::unique_ptr<testnet::TTestCert> Server =
      testnet::IssueKeyringCert({.CommonName = "Server Key"}, Root.get());
  std::unique_ptr<testnet::TTestCert> Stranger =
      testnet::IssueKeyringCert({.CommonName = "Stranger Key"}, Root.get());
  std::unique_ptr<testnet::TTestCert> Tls = testnet::TTestPKI::IssueVariant(
      {.CommonName = "localhost",
       .ExtendedKeyUsage = "serverAuth",
       .SubjectAltName = "DNS:localhost,IP:127.0.0.1"},
      Root.get());

  // Creates `ring` at `file`: the root trusted, the practice's key with its certificate, the
  // server's certificate, "Practice Key" the default key.
  void Load(TPKISendRing& ring, const std::string& file) const {
    ring.CreateKeyRing(file, "send-ring-pass");
    ring.ImportCertificateintoStore(
        PKISendBytes(Root->Der()),
        PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
    const auto leaf = PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);
    ring.ImportP12IntoStore(
        PKISendBytes(testnet::KeyringPkcs12({Practice.get()}, "p12", false)), "p12", leaf);
    ring.ImportCertificateintoStore(PKISendBytes(Server->Der()), leaf);
    ring.SetDefaultKeyName("Practice Key");
    ring.Ready = true;
  }
};

}  // namespace halyard
