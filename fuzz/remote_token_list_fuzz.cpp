// Any bytes as the signing service's token list: the tokens in document order or the XML reader's
// error, never a crash. Every token the list gives is a child element of the root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKI/RemotePKISigner.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static bool registered = (RegisterXML(), true);
  (void)registered;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    const auto tokens = ReadRemoteTokenList(reply);
    TXMLDoc document;
    document.ReadFromString(reply);
    const int children = document.HasRoot() && document.Root()->Nodes()
                             ? document.Root()->Nodes()->ElementCount()
                             : 0;
    if (static_cast<int>(tokens.size()) != children) __builtin_trap();
  });
  return 0;
}
