// DER, PEM and PKCS#12 bytes into a certificate store: a result code or an empty certificate,
// never a crash; whatever loads survives the store's look-ups and validation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/wltCertStorage.h"

// Feeds the bytes either to the store's own PFX loader or to a single certificate that is then
// added to the store. Both paths meet in one loop over whatever the store holds; a failed load has
// to leave it empty, and the loop then does nothing. The checks compare results with the store's
// contents, and a mismatch traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  // Values 0 and 1 share the single-certificate path; only 2 uses the password.
  const int kind = input.ConsumeIntegralInRange(0, 2);
  const std::string password = fuzz::TakeText(input, 32);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] {
    TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
    if (kind == 2) {
      const int result =
          store->LoadFromBufferPFX(bytes.data(), static_cast<int>(bytes.size()), password);
      // Success and a non-empty store must go together, so a PFX that loads with no certificate
      // traps too.
      if (result == 0 && store->Count() == 0) __builtin_trap();
      if (result != 0 && store->Count() != 0) __builtin_trap();
    } else {
      TX509Cert cert;
      if (cert.LoadFromBuffer(bytes)) {
        store->Add(cert, true);
        if (!store->HasCertificate(cert)) __builtin_trap();
      } else if (!cert.Empty()) {
        __builtin_trap();
      }
    }
    for (int i = 0; i < store->Count(); ++i) {
      TX509Cert& cert = *store->Certificates(i);
      store->GetIssuerCertificate(cert);
      int validity = 0;
      TSBCertificateValidityReasons reasons = 0;
      store->TLS_ValidateForSSL(cert, "localhost", "", hrServer, nullptr, true, false, 0, validity,
                                reasons);
      if (validity < 0 || validity > cvChainUnvalidated) __builtin_trap();
      TRef<IwltX509Certificate> copy = MakeRef<TwltX509Certificate>(&cert);
      if (!copy->Equals(copy->Clone())) __builtin_trap();
    }
  });
  return 0;
}
