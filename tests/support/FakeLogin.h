// A log-in service for tests: who is logged in, with which level and rights, is what the test
// sets; Login counts its calls and logs the user in, Logout logs them out.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "core/ebSecurityIntf.h"
#include "ebobj/ebUserLevel.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {

class TFakeLogin : public TebInterfacedObject, public virtual IebLogin {
 public:
  TFakeLogin() = default;
  explicit TFakeLogin(TRef<IHL7Security> rights) : Rights(std::move(rights)) {}

  bool Active = true;
  int Logins = 0;
  std::string User;      // CurrentUser
  std::string Password;  // CurrentPassword
  std::string XCN;       // XCNUser
  TUserLevel Level = EmptyUserLevel();
  TRef<IHL7Security> Rights;

  bool GetActive() override { return Active; }
  void SetActive(bool value) override { Active = value; }
  std::string CurrentUser() override { return User; }
  std::string CurrentPassword() override { return Password; }
  TUserLevel UserLevel() override { return Level; }
  TRef<IHL7XCNList> AllValidusers() override { return nullptr; }
  bool Login() override {
    ++Logins;
    Active = true;
    return true;
  }
  void Logout() override { Active = false; }
  std::string GetCredentialsPassword() override { return {}; }
  std::string GetCredentialsUsername() override { return {}; }
  void Save() override {}
  void SetCredentialsPassword(const std::string&) override {}
  void SetCredentialsUsername(const std::string&) override {}
  std::string XCNUser() override { return XCN; }
  TRef<IHL7XCN> UserXCN() override { return nullptr; }
  TRef<IHL7Security> UserRights() override { return Rights; }
};

}  // namespace halyard
