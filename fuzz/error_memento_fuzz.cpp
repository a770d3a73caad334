// Error replies of a messaging server: any text through the reading of an "application/error"
// reply. It always raises, and only as an exception of the HL7 family: the server's exception
// named by a memento, or EHL7ResponseException with the text itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "connection/HTTPServers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    RaiseServerErrorReply(text);
  } catch (const EHL7ResponseException& e) {
    if (e.Message() != text) __builtin_trap();
    return 0;
  } catch (const EHL7Exception&) {
    return 0;
  }
  __builtin_trap();  // it returned, or raised something else
}
