#include "login/LoginPGP.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "security/HL7SecurityObj.h"

namespace halyard {

std::string TLoginPGP::CurrentUser() {
  if (!FActive) return kNotLoggedInStatus;
  return Trim(FSecurity->SecurityToken());
}

bool TLoginPGP::Login() {
  if (FActive) return true;
  AcceptRegistrarToken();
  FActive = SelectIdentity();
  return FActive;
}

void TLoginPGP::AcceptServerToken(const TSecurityToken& serverToken) {
  FSecurity->AcceptSecurityToken(serverToken);
}

void TLoginPGP::AddKeyBasedUser(const std::string&, TEncryptionType, const TUserLevel&) {
  throw Exception("Forbidden");
}

}  // namespace halyard
