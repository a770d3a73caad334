// S/MIME mail decoding: random text, and real mail (signed, and signed then enciphered) with bytes
// flipped and cut; also the MIME entity reader alone. Decoding answers with a result or the
// program's exception; a decoded part of damaged mail must be one that was sent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKI/PKIMime.h"
#include "PKIFuzzInput.h"
#include "SMimeFuzzRing.h"
#include "core/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static fuzz::TSMimeFuzzRing* ring = new fuzz::TSMimeFuzzRing;
  FuzzedDataProvider input(data, size);
  std::string bytes = fuzz::RawOrMutatedSample(input, ring->Mail, ring->SignedMail);
  fuzz::Guarded([&] {
    TRef<IPKIMimeResult> result;
    ring->Service->MimeDecode(DecodeText(bytes, teANSI), result);
    if (!result) __builtin_trap();
    // A trusted signature vouches for every part: only what was sent reads back.
    for (int i = 0; i < result->PartCount() && result->SignatureCount() > 0; ++i) {
      const std::string& part = result->GetPart(i).Part;
      if (part != ring->Content && part != std::string("\0\1\xFF", 3)) __builtin_trap();
    }
  });
  const std::vector<TMimePart> parts = MimeLeafParts(bytes);
  if (parts.size() > 1000) __builtin_trap();
  return 0;
}
