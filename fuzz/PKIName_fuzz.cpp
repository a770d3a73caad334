// The distinguished-name reader on random text: every part it answers is a piece of the text.
#include <string>

#include "FuzzSupport.h"
#include "PKI/PKIObjects.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TPKINameManager name;
    name.ReadPKIName(text);
    if (name.Subject() != text) __builtin_trap();
    for (const std::string& part : {name.CommonName(), name.PersonName(), name.PKI_Identifier(),
                                    name.Organization(), name.State()}) {
      if (part.size() > text.size() || text.find(part) == std::string::npos) __builtin_trap();
    }
  });
  return 0;
}
