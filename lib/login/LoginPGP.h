// The log-in service of installations where the practice's key, not a password, identifies the
// client to the server: no dialog and no password, only the choice of identity.
#pragma once

#include <string>

#include "login/LoginBase.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

struct TSecurityToken;

// What CurrentPassword answers: a key-based log-in carries no password.
inline constexpr const char* kKeyLoginPasswordPlaceholder = "***";

class TLoginPGP : public TLoginBase {
 public:
  // The chosen identity's token line while active, else "Not logged in"; starts no log-in.
  std::string CurrentUser() override;
  std::string CurrentPassword() override { return kKeyLoginPasswordPlaceholder; }
  bool Login() override;
  void Logout() override { ClearLogin(); }

  void AcceptServerToken(const TSecurityToken& serverToken);
  // Users are not added through this service: always raises Exception "Forbidden".
  [[noreturn]] void AddKeyBasedUser(const std::string& username, TEncryptionType encryptionType,
                                    const TUserLevel& userlevel);
};

}  // namespace halyard
