// The key ring's CRL file read from random text: every CRL it gives encodes as PEM again, and the
// concatenated encodings read back to as many CRLs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKI/PKIKeyRingFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<TX509CRLRef> crls = ReadCRLFileText(text);
  std::string written;
  for (const TX509CRLRef& crl : crls) {
    std::string pem = CRLToPEM(crl.get());
    if (pem.empty()) __builtin_trap();
    written += pem;
  }
  if (ReadCRLFileText(written).size() != crls.size()) __builtin_trap();
  return 0;
}
