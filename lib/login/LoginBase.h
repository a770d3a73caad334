// What the two log-in services share: the security object they fill from the server's token,
// the rights answered from it, the credentials given in advance and the choice of identity.
#pragma once

#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "core/ebSecurityIntf.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {

class THL7Security;

inline constexpr const char* kNotLoggedInStatus = "Not logged in";
// Status event of log-ins and log-outs.
inline constexpr int kLoginStatusEvent = 3;
// A log-in under another name than the user chosen to act as: who logged in, who was chosen.
inline constexpr const char* kLoginOfAnotherUser =
    "Logged in as %s, but the user chosen in Select User is %s. Log in as that user, or log out "
    "and choose another.";

class TLoginBase : public TebInterfacedObject,
                   public virtual IebLogin,
                   public virtual IHL7Security {
 public:
  TLoginBase();
  ~TLoginBase() override;

  // ---- IebLogin (Login, Logout, CurrentUser and CurrentPassword are the kinds' own)
  bool GetActive() override { return FActive; }
  void SetActive(bool value) override;
  TUserLevel UserLevel() override;
  TRef<IHL7XCNList> AllValidusers() override;
  std::string GetCredentialsPassword() override { return FCredentialsPassword; }
  std::string GetCredentialsUsername() override { return FCredentialsUsername; }
  void Save() override {}
  void SetCredentialsPassword(const std::string& value) override { FCredentialsPassword = value; }
  void SetCredentialsUsername(const std::string& value) override { FCredentialsUsername = value; }
  std::string XCNUser() override;
  TRef<IHL7XCN> UserXCN() override;
  TRef<IHL7Security> UserRights() override;

  // ---- IHL7Security, answered by the security object at the time of the call
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  HL7_LOGIN_QUERY_##Wrapped(Query)
#define HL7_LOGIN_QUERY_yes(Query) bool Query() override;
#define HL7_LOGIN_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef HL7_LOGIN_QUERY_no
#undef HL7_LOGIN_QUERY_yes
#undef HL7_PERMISSION
  bool isNonMedicalUser() override;
  std::string UserName() override;
  bool HasPermissionToSendReportType(const TRef<IHL7CE>& universalServiceID) override;
  void ReadXCNValues(const std::string& userName) override;
  // The user's identity whatever the index.
  TRef<IHL7XCN> GetXCN(int index);

  THL7Security& Security() {
    return *FSecurity;
  }

  // The user chosen to act as (the main window's Select User). While one is held, a log-in is
  // taken only from a token that names that user (by ID number, trimmed, in any case), and that
  // identity is the one acted as; a log-in under another name is refused, so that what goes out
  // in the chosen user's name and the rights and records of the log-in are one person's. Null
  // takes any user again. A log-out keeps it: the next log-in is still the chosen user's.
  void HoldUserToActAs(const TRef<IHL7XCN>& chosen);
  const TRef<IHL7XCN>& UserToActAs() const { return FUserToActAs; }

 protected:
  // Asks the registrar for the user-list token (the server judges the credentials on the way)
  // and fills the security object from it.
  void AcceptRegistrarToken();
  // Chooses the user's identity among those of the token. A chosen identity is announced as the
  // log-in status event; a failed choice logs out, and so does an abort (raised again after).
  bool SelectIdentity();
  // Raises EHL7AuthenticationError kLoginOfAnotherUser when a user to act as is held and the
  // security object names nobody of that number.
  void RefuseAnotherUser();
  // The part of the log-out both kinds share: inactive, security cleared, identity forgotten,
  // the registrar told and the "Not logged in" status event.
  void ClearLogin();

  std::unique_ptr<THL7Security> FSecurity;
  bool FActive = false;
  std::string FCredentialsPassword;
  std::string FCredentialsUsername;
  bool FXCNSelected = false;

 private:
  void RequireIdentity();
  // Keeps only the identity of the user to act as, when one is held.
  void KeepUserToActAs();

  TRef<IHL7XCN> FUserToActAs;
};

// Sends a status event to the framework's status manager, when it has one.
void TriggerLoginStatus(const std::string& text);

// A provider chosen to act as (the main window's Select User): a log-in held for another
// identity ends, so that nothing goes on with the rights and the name of the user who logged in
// before; the next action that needs rights logs the chosen user in and asks the server for
// them. The same provider (by ID number, trimmed, in any case) keeps the log-in. Whether a
// log-in ended.
bool EndLoginOfAnotherUser(IebLogin& login, const TRef<IHL7XCN>& chosen);
// The main window's choice of who acts (null: nobody chosen, after a log-out or a cancelled
// choice): a log-in held for another ends, and the service takes only the chosen user's log-in
// from now on (HoldUserToActAs), so that no road acts for one user while another is logged in.
void ActAsChosenUser(IebLogin& login, const TRef<IHL7XCN>& chosen);
// The framework's log-in service; null where no kind is registered for its mode, so that there
// is nobody to log in or out.
TRef<IebLogin> RegisteredLoginService();

}  // namespace halyard
