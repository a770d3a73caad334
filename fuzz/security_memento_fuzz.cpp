// The security object's memento as stored beside saved messages: any text is either refused with
// the object unchanged or taken, and a taken memento leaves a level every query can use and
// reads back to itself.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "security/HL7SecurityObj.h"
#include "util/UtilExceptions.h"

using namespace halyard;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartSecurityFuzzFramework();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string memento(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    THL7Security security;
    security.SetasMemento("before\r\netPKI\r\n5");
    const std::string before = security.GetasMemento();
    try {
      security.SetasMemento(memento);
    } catch (const EHL7AuthenticationError&) {
      if (security.GetasMemento() != before) __builtin_trap();
      return;
    }
    HL7PermissionsOfLevel(security.UserLevel());
    security.UserHasNoHL7Permissions();
    const std::string written = security.GetasMemento();
    THL7Security again;
    again.SetasMemento(written);
    if (again.GetasMemento() != written) __builtin_trap();
    security.HL7Security()->CanSend_Medical_Reports();
  });
  return 0;
}
