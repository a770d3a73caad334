// Certificate import of random bytes (PEM or DER, as the key ring takes them) and every display
// text of what loads, the field list included.
#include <string>

#include "FuzzSupport.h"
#include "PKI/PKIX509Certificate.h"
#include "core/StringList.h"
#include "wlt/wltX509.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TX509Cert loaded;
    if (!loaded.LoadFromBuffer(bytes)) return;
    auto certificate = MakeRef<TPKIX509Certificate>(loaded.Handle(), false, size % 2 == 0);
    TStringList lines;
    certificate->ValueList(lines);
    for (const std::string& line : lines) {
      if (line.find('=') == std::string::npos) __builtin_trap();
    }
    const std::string serial = certificate->SerialNumber();
    if (serial.size() % 2 != 0) __builtin_trap();
    const std::string hex = certificate->Key_Usage_Hex();
    if (hex.size() != 2 && hex.size() != 4) __builtin_trap();
    certificate->Policy();
    certificate->PersonName();
    certificate->PKIKeyID();
    certificate->State();
    certificate->Organisation();
    certificate->EMail_Address();
    certificate->IssuerName();
    certificate->NotBefore();
    certificate->NotAfter();
    certificate->EncodedBytes();
    for (int type = 0; type <= static_cast<int>(TCertificateType::ctRoot); ++type)
      CertificateMatchesType(loaded.Handle(), static_cast<TCertificateType>(type));
  });
  return 0;
}
