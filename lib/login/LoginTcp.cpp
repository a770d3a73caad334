#include "login/LoginTcp.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "login/LoginDialogs.h"
#include "login/LoginServer.h"
#include "security/HL7SecurityObj.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kServerNotReachable = "Cannot check credentials: the server is not reachable";
constexpr const char* kServerRefused = "The server refused the log-in: ";

}  // namespace

std::string TLoginTcp::CurrentUser() {
  if (!FActive) Login();
  return FCurrentuser;
}

std::string TLoginTcp::CurrentPassword() {
  if (!FActive) Login();
  return FPassword;
}

TUserLevel TLoginTcp::CheckCredentials(const std::string& username, const std::string& password) {
  if (!FActive || username != FCurrentuser || password != FPassword) {
    FBackoff.Check(username);
    TLoginServerAccess server = LoginServerAccess();
    server.DropConnections();
    FActive = true;
    FCurrentuser = username;
    FPassword = password;
    bool serverAsked = true;
    bool tokenTaken = false;
    TRef<IHL7RegistrarCalls> registrar;
    try {
      registrar = HL7RegistrarCalls();
      // A token kept from the credentials accepted before would answer without the server
      // judging these.
      registrar->ForgetSecurityToken();
      // The registrar asks whether the server is alive once, for this fetch; its answer says
      // whether the server took these credentials.
      const TSecurityToken token = registrar->SecurityToken();
      if (token.Source != TSecurityTokenSource::tsServer) {
        serverAsked = token.Source == TSecurityTokenSource::tsCallFailed;
        // "Not reachable" only when nothing answered: a server that answered and gave no token
        // refused, and says why.
        if (serverAsked && !token.Refusal.empty())
          throw EHL7AuthenticationError(kServerRefused + token.Refusal);
        throw EHL7AuthenticationError(kServerNotReachable);
      }
      FSecurity->AcceptSecurityToken(token);
      tokenTaken = true;
      RefuseAnotherUser();
    } catch (...) {
      FCurrentuser.clear();
      FPassword.clear();
      FActive = false;
      if (tokenTaken) {
        // The server took the credentials, but they are another user's than the one chosen to
        // act as: none of that user's rights, identity or token stays behind. Not a guess at a
        // password, so no back-off.
        FSecurity->Clear();
        if (registrar) registrar->ForgetSecurityToken();
      } else if (serverAsked) {
        FBackoff.Refused(username);
      }
      server.DropConnections();
      throw;
    }
    FBackoff.Accepted(username);
  }
  return FSecurity->UserLevel();
}

bool TLoginTcp::AcceptAndSelect() {
  try {
    AcceptRegistrarToken();
  } catch (...) {
    // Checked but without a chosen identity: nobody may stay active like that, or the next
    // Login would answer true at once.
    Logout();
    throw;
  }
  if (!SelectIdentity()) return false;
  FActive = true;
  return true;
}

bool TLoginTcp::Login() {
  if (FActive) return true;
  FCurrentuser.clear();
  if (!FCredentialsUsername.empty()) {
    CheckCredentials(FCredentialsUsername, FCredentialsPassword);
    return AcceptAndSelect();
  }
  std::string username = FCurrentuser;
  std::string password;
  const bool accepted = ExecuteLoginDialog(
      [this](const std::string& user, const std::string& pass) {
        CheckCredentials(user, pass);
        return true;
      },
      kLoginAttempts, username, password);
  if (!accepted) {
    FActive = false;
    return false;
  }
  CheckCredentials(username, password);
  return AcceptAndSelect();
}

void TLoginTcp::Logout() {
  const bool held = FActive || !FCurrentuser.empty() || !FPassword.empty();
  FCurrentuser.clear();
  FPassword.clear();
  ClearLogin();
  // A pooled connection still carries the credentials of the user who left.
  if (held) LoginServerAccess().DropConnections();
}

}  // namespace halyard
