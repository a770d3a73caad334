// The log-in service of installations whose messaging server checks a user name and password.
#pragma once

#include <string>

#include "login/LoginBackoff.h"
#include "login/LoginBase.h"

namespace halyard {

// Attempts the log-in dialog allows.
inline constexpr int kLoginAttempts = 3;

class TLoginTcp : public TLoginBase {
 public:
  std::string CurrentUser() override;
  std::string CurrentPassword() override;
  bool Login() override;
  void Logout() override;

  // The credential check the dialog calls for each attempt: takes the credentials as the
  // current ones and has the server judge them through the registrar's token call. Unchanged
  // credentials of an active log-in cost no server call. Returns the user's level or raises.
  TUserLevel CheckCredentials(const std::string& username, const std::string& password);

  TLoginBackoff& Backoff() { return FBackoff; }

 private:
  bool AcceptAndSelect();

  std::string FCurrentuser;
  std::string FPassword;
  TLoginBackoff FBackoff;
};

}  // namespace halyard
