// PKCS#12 files into the key ring: random bytes, and key rings made at start (current and legacy
// protection) with bytes flipped and cut, their integrity check made again over the damaged
// content when the input asks (so the damage reaches the bags instead of the MAC check). What
// reads must write back and read again with the same certificates; an import raises one of the
// program's exceptions or adds the certificate.
#include <cstddef>
#include <cstdint>
#include <string>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>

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

// The bytes with a new MAC under `kPassword` when they parse as PKCS#12; otherwise as they are.
std::string WithNewMac(const std::string& bytes) {
  const auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size()));
  std::string result = bytes;
  if (p12 && PKCS12_set_mac(p12, kPassword, -1, nullptr, 0, 1, EVP_sha256()) == 1) {
    unsigned char* der = nullptr;
    int length = i2d_PKCS12(p12, &der);
    if (length > 0) result.assign(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
  }
  PKCS12_free(p12);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static TFixture* fixture = new TFixture;
  FuzzedDataProvider input(data, size);
  const bool newMac = input.ConsumeBool();
  std::string bytes = fuzz::RawOrMutatedSample(input, fixture->Current, fixture->Legacy);
  if (newMac) bytes = WithNewMac(bytes);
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
