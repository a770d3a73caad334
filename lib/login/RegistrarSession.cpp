#include "login/RegistrarSession.h"

#include "hl7/util/HL7RegistrarCallsIntf.h"

namespace halyard {

void FetchRegistrarToken(std::string& userList, std::string& encodedUserLevel) {
  const TSecurityToken token = HL7RegistrarCalls()->SecurityToken();
  userList = token.UserList;
  encodedUserLevel = token.EncodedUserLevel;
}

void TellRegistrarLoggedOut() {
  HL7RegistrarCalls()->UserHasLoggedOut();
}

}  // namespace halyard
