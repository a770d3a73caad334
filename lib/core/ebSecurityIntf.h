// The security subsystem's services: login and the editor of the security settings.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

struct TUserLevel;
class IHL7XCN;
class IHL7XCNList;
class IHL7Security;

// The log-in service: who is logged in, with which rights and as which provider identity.
// Callers that use the level or the identities include their own headers (ebobj, hl7, security).
class IebLogin : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A6AC0580-FBB9-11D4-88D3-0010A497C634}";
  virtual bool GetActive() = 0;
  // Logs in (true) or out (false) when the state differs.
  virtual void SetActive(bool value) = 0;
  // A server call that needs credentials brings up the log-in when nobody is logged in.
  virtual std::string CurrentUser() = 0;
  virtual std::string CurrentPassword() = 0;
  virtual TUserLevel UserLevel() = 0;
  virtual TRef<IHL7XCNList> AllValidusers() = 0;
  virtual bool Login() = 0;
  virtual void Logout() = 0;
  // Credentials given in advance by the program (empty unless set).
  virtual std::string GetCredentialsPassword() = 0;
  virtual std::string GetCredentialsUsername() = 0;
  virtual void Save() = 0;
  virtual void SetCredentialsPassword(const std::string& value) = 0;
  virtual void SetCredentialsUsername(const std::string& value) = 0;
  // The token line of the user's identity.
  virtual std::string XCNUser() = 0;
  virtual TRef<IHL7XCN> UserXCN() = 0;
  // The object itself as the user's rights.
  virtual TRef<IHL7Security> UserRights() = 0;
};
// Editor of the security settings (security subsystem).
class IebEditor : public virtual IInterface {};

}  // namespace halyard
