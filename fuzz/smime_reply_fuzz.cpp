// S/MIME replies as the PKI engine reads them: random text, and real mail (signed, and signed
// then enciphered) with bytes flipped and cut, decoded by the key ring service and then reduced
// to the one HL7 message the engine returns. Only the program's exceptions; what is returned
// under a trusted signature is the message that was sent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKI/PKIEncryptionEngine.h"
#include "PKIFuzzInput.h"
#include "SMimeFuzzRing.h"
#include "core/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static fuzz::TSMimeFuzzRing* ring = new fuzz::TSMimeFuzzRing;
  FuzzedDataProvider input(data, size);
  const std::string bytes = fuzz::RawOrMutatedSample(input, ring->Mail, ring->SignedMail);
  fuzz::Guarded([&] {
    TRef<IPKIMimeResult> result;
    ring->Service->MimeDecode(DecodeText(bytes, teANSI), result);
    std::string signer;
    const std::string message = HL7PartOfMimeResult(result.get(), signer);
    if (!signer.empty() && result->SignatureCount() == 0) __builtin_trap();
    if (result->SignatureCount() > 0 &&
        message != DecodeText(ring->Content, teWindows1252) && message.rfind("MSH", 0) == 0)
      __builtin_trap();
  });
  return 0;
}
