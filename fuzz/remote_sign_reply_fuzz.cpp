// Any bytes as a reply of the signing service, read as a sign reply and as an import reply: a
// signed message or an exception of the program's family, never a crash. A sign reply that is
// accepted is one the import reader accepts too (both need "response" "OK").
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKI/RemotePKISigner.h"
#include "XML/RegisterXML.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static bool registered = (RegisterXML(), true);
  (void)registered;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  bool signAccepted = false;
  fuzz::Guarded([&] {
    (void)ReadRemoteSignReply(reply);
    signAccepted = true;
  });
  bool importAccepted = false;
  fuzz::Guarded([&] {
    ReadRemoteImportReply(reply);
    importAccepted = true;
  });
  if (signAccepted && !importAccepted) __builtin_trap();
  return 0;
}
