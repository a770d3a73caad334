// Revocation lists into a key ring on disk: random bytes, and CRLs of the ring's CA (DER and PEM)
// with bytes flipped and cut, signed again by the CA when the input asks (so the damage reaches
// the issuer look-up, the replacement, the CRL file and the audit line instead of the signature
// check). An import raises one of its texts or stores the CRL; a refused CRL leaves the stored
// ones as they were.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "PKIFuzzInput.h"
#include "PKI/PKIService.h"
#include "support/net/TestPKIKeyring.h"

namespace {

using halyard::testnet::IssueKeyringCert;
using halyard::testnet::KeyringCrlDer;
using halyard::testnet::TTestCert;

constexpr const char* kCRLImportPassword = "fuzz-pass";

struct TCRLImportFixture {
  std::unique_ptr<TTestCert> Root =
      IssueKeyringCert({.CommonName = "Fuzz Root", .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Leaf = IssueKeyringCert({.CommonName = "Fuzz Leaf"}, Root.get());
  std::string Der = KeyringCrlDer(*Root, {Leaf.get()});
  std::string Pem = halyard::testnet::DerToPemCrl(Der);
  std::string Folder = halyard::fuzz::ScratchFolder("crl-fuzz");
  std::string Ring = Folder + "ring.pfx";
  halyard::TRef<halyard::TPKIService> Service = [this] {
    auto service = halyard::MakeRef<halyard::TPKIService>();
    service->CreateKeyRing(Ring, kCRLImportPassword);
    const std::string der = Root->Der();
    service->ImportCertificateintoStore(halyard::TPKIBytes(der.begin(), der.end()), 1);
    return service;
  }();

  static TCRLImportFixture& Fixture();
};

TCRLImportFixture& TCRLImportFixture::Fixture() {
  static TCRLImportFixture* fixture = new TCRLImportFixture;
  return *fixture;
}

// The CRL of `bytes` (DER, or PEM when they start with "--") signed again with the CA's key, in
// the same encoding; the bytes as they are when they do not parse.
std::string SignedAgain(const std::string& bytes, const TTestCert& ca) {
  const bool pem = bytes.starts_with("--");
  X509_CRL* crl = nullptr;
  if (pem) {
    BIO* in = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    crl = PEM_read_bio_X509_CRL(in, nullptr, nullptr, nullptr);
    BIO_free(in);
  } else {
    const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
    crl = d2i_X509_CRL(nullptr, &cursor, static_cast<long>(bytes.size()));
  }
  std::string result = bytes;
  if (crl && X509_CRL_sign(crl, ca.Key.get(), EVP_sha256()) > 0) {
    if (pem) {
      BIO* out = BIO_new(BIO_s_mem());
      if (PEM_write_bio_X509_CRL(out, crl) == 1) {
        char* data = nullptr;
        long length = BIO_get_mem_data(out, &data);
        result.assign(data, static_cast<std::size_t>(length));
      }
      BIO_free(out);
    } else {
      unsigned char* der = nullptr;
      int length = i2d_X509_CRL(crl, &der);
      if (length > 0) result.assign(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
      OPENSSL_free(der);
    }
  }
  X509_CRL_free(crl);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  TCRLImportFixture& fixture = TCRLImportFixture::Fixture();
  if (fixture.Service->x509CertCount() != 1) __builtin_trap();
  FuzzedDataProvider input(data, size);
  const bool signAgain = input.ConsumeBool();
  std::string bytes = fuzz::RawOrMutatedSample(input, fixture.Der, fixture.Pem);
  if (signAgain) bytes = SignedAgain(bytes, *fixture.Root);
  const std::vector<TX509CRLRef> before = fixture.Service->StoredCRLs();
  bool raised = false;
  fuzz::Guarded([&] {
    try {
      fixture.Service->ImportCRL(TPKIBytes(bytes.begin(), bytes.end()));
    } catch (...) {
      raised = true;
      throw;
    }
  });
  if (raised && fixture.Service->StoredCRLs() != before) __builtin_trap();
  if (fixture.Service->StoredCRLs().size() > 8) {
    // Older lists of the same issuer are kept beside newer ones: start again from the ring alone.
    std::filesystem::remove(fixture.Folder + "/ring.pem_crls");
    fixture.Service = MakeRef<TPKIService>();
    fixture.Service->OpenKeyRing(fixture.Ring, kCRLImportPassword);
  }
  return 0;
}
