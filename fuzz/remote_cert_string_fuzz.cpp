// Transport strings of the server's key ring into certificates: raw text, or flags with the
// base64 of raw bytes so the certificate reader sees the bytes themselves. A certificate that
// loads writes a transport string that reads back to the same flag and bytes; anything else is an
// exception, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKI/RemotePKIKeys.h"
#include "util/ebBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const bool encode = input.ConsumeBool();
  std::string transport;
  if (encode) {
    transport = fuzz::TakeText(input, 32) + ";";
    transport += Base64EncodeAnsi(input.ConsumeRemainingBytesAsString());
  } else {
    transport = input.ConsumeRemainingBytesAsString();
  }
  fuzz::Guarded([&] {
    TRef<IPKICertificate> certificate = TransportStringToCertificate(transport);
    const std::string written = CertificateToTransportString(certificate);
    TRef<IPKICertificate> again = TransportStringToCertificate(written);
    if (again->IsPrivateKeyAvailable() != certificate->IsPrivateKeyAvailable()) __builtin_trap();
    if (again->EncodedBytes() != certificate->EncodedBytes()) __builtin_trap();
    if (CertificateToTransportString(again) != written) __builtin_trap();
    (void)certificate->CommonName();
    (void)certificate->Subject();
  });
  return 0;
}
