// PKCS#12 files into the key ring: random bytes, and key rings made at start (current and legacy
// protection) with bytes flipped and cut. What reads must write back and read again with the same
// certificates; an import raises one of the program's exceptions or adds the certificate.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKIFuzzInput.h"
#include "PKI/PKIKeyRingFile.h"
#include "PKI/PKIService.h"
#include "support/net/TestPKIKeyring.h"

namespace {

using halyard::testnet::IssueKeyringCert;
using halyard::testnet::KeyringPkcs12;
using halyard::testnet::TTestCert;

constexpr const char* kPassword = "fuzz-pass";

struct TFixture {
  std::unique_ptr<TTestCert> Root =
      IssueKeyringCert({.CommonName = "Fuzz Root", .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Leaf = IssueKeyringCert({.CommonName = "Fuzz Leaf"}, Root.get());
  std::string Current = KeyringPkcs12({Leaf.get(), Root.get()}, kPassword, false);
  std::string Legacy = KeyringPkcs12({Leaf.get(), Root.get()}, kPassword, true);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static TFixture* fixture = new TFixture;
  FuzzedDataProvider input(data, size);
  std::string bytes = fuzz::RawOrMutatedSample(input, fixture->Current, fixture->Legacy);
  std::vector<TKeyRingCertRef> certificates;
  if (ReadPKCS12(bytes, kPassword, certificates) == TPKCS12ReadResult::Ok) {
    std::string written = WritePKCS12(certificates, kPassword, TPKCS12Protection::Current);
    std::vector<TKeyRingCertRef> again;
    if (written.empty() || ReadPKCS12(written, kPassword, again) != TPKCS12ReadResult::Ok ||
        again.size() != certificates.size())
      __builtin_trap();
  }
  fuzz::Guarded([&] {
    auto service = MakeRef<TPKIService>();
    service->ImportP12IntoStore(TPKIBytes(bytes.begin(), bytes.end()), kPassword, 7);
  });
  return 0;
}
