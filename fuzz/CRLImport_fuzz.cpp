// Revocation lists into the key ring: random bytes, and CRLs of the ring's CA (DER and PEM, with
// bytes flipped and cut). An import raises one of its texts or stores the CRL; a refused CRL leaves
// the stored ones as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKIFuzzInput.h"
#include "PKI/PKIService.h"
#include "support/net/TestPKIKeyring.h"

namespace {

using halyard::testnet::IssueKeyringCert;
using halyard::testnet::KeyringCrlDer;
using halyard::testnet::TTestCert;

struct TFixture {
  std::unique_ptr<TTestCert> Root =
      IssueKeyringCert({.CommonName = "Fuzz Root", .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Leaf = IssueKeyringCert({.CommonName = "Fuzz Leaf"}, Root.get());
  std::string Der = KeyringCrlDer(*Root, {Leaf.get()});
  std::string Pem = halyard::testnet::DerToPemCrl(Der);
  // No key ring file: the certificate stays in memory although its save fails.
  halyard::TRef<halyard::TPKIService> Service = [this] {
    auto service = halyard::MakeRef<halyard::TPKIService>();
    const std::string der = Root->Der();
    halyard::fuzz::Guarded([&] {
      service->ImportCertificateintoStore(halyard::TPKIBytes(der.begin(), der.end()), 1);
    });
    return service;
  }();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static TFixture* fixture = new TFixture;
  if (fixture->Service->x509CertCount() != 1) __builtin_trap();
  FuzzedDataProvider input(data, size);
  std::string bytes = fuzz::RawOrMutatedSample(input, fixture->Der, fixture->Pem);
  fuzz::Guarded([&] { fixture->Service->ImportCRL(TPKIBytes(bytes.begin(), bytes.end())); });
  // Without a CRL file every import fails on saving, so nothing is ever kept.
  if (!fixture->Service->StoredCRLs().empty()) __builtin_trap();
  return 0;
}
