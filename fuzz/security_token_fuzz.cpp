// The server's user-list token read into a security object: any text gives identities and a
// usable level, the token text the object gives back settles after one more round, and checking
// a second list against the identities either keeps some or raises the documented errors.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "security/HL7SecurityObj.h"
#include "security/SecurityExceptions.h"

using namespace halyard;

namespace {

std::string TokenAfterAccepting(const std::string& userList) {
  THL7Security security;
  security.AcceptSecurityToken({userList, ""});
  return security.SecurityToken();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartSecurityFuzzFramework();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string encodedLevel = fuzz::TakeText(input, 64);
  const std::string validation = fuzz::TakeText(input, 512);
  const std::string userList = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] {
    THL7Security security;
    security.AcceptSecurityToken({userList, encodedLevel});
    // Whatever the token held, the level answers queries without an assertion.
    HL7PermissionsOfLevel(security.UserLevel());
    security.IsOnlyAllowedToViewOwnResults();
    security.IsNonMedicalUser();
    TRef<IHL7XCNList> users = security.AllValidUsers();
    for (int index = 0; index < users->GetCount() && index < 64; ++index)
      users->GetItem(index)->GetIDNumber();
    const std::string first = security.SecurityToken();
    const std::string second = TokenAfterAccepting(first);
    if (TokenAfterAccepting(second) != second) __builtin_trap();
    const int before = security.XCNCount();
    try {
      security.ValidateSecurityToken({validation, ""});
      const bool all = validation == kAllUsersToken;
      if (security.XCNCount() > before || (all && security.XCNCount() != before) ||
          (!all && security.XCNCount() == 0))
        __builtin_trap();
    } catch (const ESecurityError&) {
      if (security.XCNCount() != 0) __builtin_trap();
    }
    security.GetasMemento();
  });
  return 0;
}
