// Message decoding, byte and text forms: random bytes, and a real signed-around-enveloped message
// with bytes flipped and cut. Decoding answers with the content or one of the program's
// exceptions; a content returned for a damaged message must be the one that was sent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKIFuzzInput.h"
#include "SMimeFuzzRing.h"
#include "core/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static fuzz::TSMimeFuzzRing* ring = new fuzz::TSMimeFuzzRing;
  FuzzedDataProvider input(data, size);
  const bool required = input.ConsumeBool();
  std::string bytes = fuzz::RawOrMutatedSample(input, ring->Envelope, ring->Envelope);
  fuzz::Guarded([&] {
    TRef<IPKIName> signer;
    TPKIBytes result =
        ring->Service->DecryptString(TPKIBytes(bytes.begin(), bytes.end()), signer, required, 0);
    // Whatever reads back is authentic: a signature and an envelope both checked.
    if (std::string(result.begin(), result.end()) != ring->Content && (required || signer))
      __builtin_trap();
  });
  fuzz::Guarded([&] {
    TRef<IPKIName> signer;
    ring->Service->DecryptString(DecodeText(bytes, teANSI), signer, required, 0);
  });
  fuzz::Guarded([&] {
    TStringList attributes;
    ring->Service->DecryptMessage(DecodeText(bytes, teANSI), attributes, 0);
  });
  return 0;
}
