// The names, dates, serial, key identifier and validity line of any certificate the engine reads,
// and the TLS name tables for any value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/ssl/wltTLSNames.h"
#include "wlt/wltX509.h"

// Takes three integers from the input and leaves the remaining bytes as a candidate certificate.
// The integers go through the name tables on every run, whether or not the bytes load. Only a
// certificate that loads reaches the validity line, the serial and the other field readers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const int validity = input.ConsumeIntegral<int>();
  const auto reasons = input.ConsumeIntegral<std::uint32_t>();
  const int value = input.ConsumeIntegral<int>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  // The cipher suite code is the low 16 bits of the value: 0x1301 is passed as 0x13 and 0x01.
  if (CipherSuiteCodeToStr(static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value))
          .empty() ||
      CipherSuiteToStr(value).empty() || SSLErrorCodeToStr(value).empty() ||
      SSLClientStateToStr(value).empty() || SSLClientStateToShortStr(value).empty() ||
      CloseReasonToStr(value).empty() || CertValidityToStr(validity).empty() ||
      SSLVersionToStr(value).empty()) {
    __builtin_trap();
  }
  // Empty text is accepted for 0 only.
  if (reasons != 0 && CertValidityReasonToStr(reasons).empty()) __builtin_trap();
  fuzz::Guarded([&] {
    TX509Cert cert;
    if (!cert.LoadFromBuffer(bytes)) return;
    const std::string line = X509ValidityLogParams(validity, reasons, cert.Handle()).Text();
    if (line.rfind("X509 Validity \"", 0) != 0) __builtin_trap();
    const std::string serial = X509SerialToHex(cert.Handle());
    // Whole bytes take two digits each, so 0x0A has to be written 0A.
    if (serial.size() % 2 != 0) __builtin_trap();
    cert.SubjectName();
    cert.IssuerName();
    cert.SKI();
    cert.ValidFrom();
    cert.ValidTo();
    cert.SelfSigned();
  });
  return 0;
}
