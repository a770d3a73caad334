// Detached signature checks over random and mutated signatures: an answer or one of the
// program's exceptions; a signature that passes over altered content is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKIFuzzInput.h"
#include "SMimeFuzzRing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static fuzz::TSMimeFuzzRing* ring = new fuzz::TSMimeFuzzRing;
  FuzzedDataProvider input(data, size);
  const bool alter = input.ConsumeBool();
  std::string signature = fuzz::RawOrMutatedSample(input, ring->Signature, ring->Signature);
  std::string content = ring->Content;
  if (alter) content += "x";
  const TPKIBytes message(content.begin(), content.end());
  const TPKIBytes signatureBytes(signature.begin(), signature.end());
  fuzz::Guarded([&] {
    std::string signer, time;
    if (ring->Service->SignatureOK(message, signatureBytes, signer, time) && alter)
      __builtin_trap();
  });
  fuzz::Guarded([&] {
    TStringList attributes;
    ring->Service->SignatureCheck(message, signatureBytes, attributes);
    if (alter) __builtin_trap();
  });
  return 0;
}
