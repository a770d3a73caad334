/*
 * Holds the log-in state shared by the kinds of log-in service and answers rights and identity
 * questions from one security object. AcceptRegistrarToken fills that object, SelectIdentity
 * narrows its identities to one and ClearLogin empties it. Asking for the identity can itself
 * start a log-in, because XCNUser and UserXCN go through RequireIdentity. A user held to act as
 * outlives a log-out and restricts which identities the next token may supply.
 */
#include "login/LoginBase.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "login/LoginDialogs.h"
#include "security/HL7SecurityObj.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kNoUserSelected = "No user selected and should be - code error";
constexpr const char* kLoginCancelled = "Log-in cancelled";

// The same provider by ID number, trimmed, in any case; a provider without a number is nobody's.
bool SameProvider(const TRef<IHL7XCN>& one, const TRef<IHL7XCN>& other) {
  if (!one || !other) return false;
  const std::string number = Trim(one->GetIDNumber());
  return !number.empty() && SameText(number, Trim(other->GetIDNumber()));
}

}  // namespace

void TriggerLoginStatus(const std::string& text) {
  TRef<IStatusManager> manager = Framework()->StatusManager();
  if (manager) manager->TriggerStatusEvent(kLoginStatusEvent, text, 0, nullptr);
}

bool EndLoginOfAnotherUser(IebLogin& login, const TRef<IHL7XCN>& chosen) {
  if (!login.GetActive()) return false;
  // UserXCN would log in if nobody were active, so GetActive has to be tested before this line.
  if (SameProvider(chosen, login.UserXCN())) return false;
  login.Logout();
  return true;
}

void ActAsChosenUser(IebLogin& login, const TRef<IHL7XCN>& chosen) {
  // A null choice matches no provider, so without this test EndLoginOfAnotherUser would log the
  // current user out.
  if (chosen) EndLoginOfAnotherUser(login, chosen);
  // Services not derived from TLoginBase have no place for the held user, and nothing is stored
  // for them.
  if (auto* base = dynamic_cast<TLoginBase*>(&login)) base->HoldUserToActAs(chosen);
}

TRef<IebLogin> RegisteredLoginService() {
  const TRef<IFramework> framework = Framework();
  if (!framework) return nullptr;
  try {
    return framework->Security();
  } catch (const Exception&) {
    return nullptr;  // "Nothing to implement Security with"
  }
}

TLoginBase::TLoginBase() : FSecurity(std::make_unique<THL7Security>()) {}

TLoginBase::~TLoginBase() = default;

void TLoginBase::SetActive(bool value) {
  if (value == FActive) return;
  if (value) {
    Login();
  } else {
    Logout();
  }
}

// Each row of the permission table ends in yes or no, and token pasting picks the macro of that
// name: yes defines a query that forwards to the security object, no expands to nothing. The
// header expands the same table for the declarations, so both follow one list.
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  HL7_LOGIN_QUERY_##Wrapped(Query)
#define HL7_LOGIN_QUERY_yes(Query) \
  bool TLoginBase::Query() {       \
    return FSecurity->Query();     \
  }
#define HL7_LOGIN_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef HL7_LOGIN_QUERY_no
#undef HL7_LOGIN_QUERY_yes
#undef HL7_PERMISSION

bool TLoginBase::isNonMedicalUser() {
  return FSecurity->IsNonMedicalUser();
}

std::string TLoginBase::UserName() {
  return FSecurity->UserName();
}

void TLoginBase::ReadXCNValues(const std::string& userName) {
  FSecurity->ReadXCNValues(userName);
}

void TLoginBase::AcceptRegistrarToken() {
  FSecurity->AcceptSecurityToken(HL7RegistrarCalls()->SecurityToken());
}

TUserLevel TLoginBase::UserLevel() {
  return FSecurity->UserLevel();
}

TRef<IHL7XCNList> TLoginBase::AllValidusers() {
  return FSecurity->AllValidUsers();
}

bool TLoginBase::HasPermissionToSendReportType(const TRef<IHL7CE>& universalServiceID) {
  return FSecurity->HasPermissionToSendReportType(universalServiceID);
}

void TLoginBase::RequireIdentity() {
  // A log-in the user cancelled (or whose choice of identity was left) ends the action that
  // needed the identity, silently.
  if (!Login()) throw EAbort(kLoginCancelled);
  // UserXCN reads index 0 after this, so a successful log-in must have left at least one identity.
  HALYARD_ASSERT(FSecurity->XCNCount() > 0, kNoUserSelected);
}

std::string TLoginBase::XCNUser() {
  RequireIdentity();
  return Trim(FSecurity->SecurityToken());
}

TRef<IHL7XCN> TLoginBase::UserXCN() {
  RequireIdentity();
  return FSecurity->GetXCN(0);
}

TRef<IHL7XCN> TLoginBase::GetXCN(int) {
  return UserXCN();
}

TRef<IHL7Security> TLoginBase::UserRights() {
  // The rights object is this service itself, so a reference kept by a caller reflects later
  // log-ins and log-outs.
  return TRef<IHL7Security>(static_cast<IHL7Security*>(this));
}

void TLoginBase::HoldUserToActAs(const TRef<IHL7XCN>& chosen) {
  FUserToActAs = chosen;
}

void TLoginBase::RefuseAnotherUser() {
  if (!FUserToActAs) return;
  // A token can name several identities; one match at any index is enough.
  for (int index = 0; index < FSecurity->XCNCount(); ++index)
    if (SameProvider(FUserToActAs, FSecurity->GetXCN(index))) return;
  // A token without identities has no provider to show, so the message falls back to the user
  // name.
  const std::string who =
      FSecurity->XCNCount() > 0 ? UserListLine(FSecurity->GetXCN(0)) : FSecurity->UserName();
  throw EHL7AuthenticationError(Format(kLoginOfAnotherUser, {who, UserListLine(FUserToActAs)}));
}

void TLoginBase::KeepUserToActAs() {
  RefuseAnotherUser();
  if (!FUserToActAs) return;
  // Runs from the end because a deletion moves later entries down: going forward, deleting index 0
  // would put the old index 1 there and the loop would skip it. RefuseAnotherUser has already
  // thrown if nothing would remain.
  for (int index = FSecurity->XCNCount() - 1; index >= 0; --index)
    if (!SameProvider(FUserToActAs, FSecurity->GetXCN(index))) FSecurity->DeleteXCN(index);
}

bool TLoginBase::SelectIdentity() {
  // The choice holds until ClearLogin resets the flag, so repeated calls do not ask again.
  if (FXCNSelected) return true;
  bool chosen = false;
  try {
    // The user chosen to act as is the identity taken; the choice among several is only asked
    // when nobody was chosen.
    KeepUserToActAs();
    // A single identity is taken without asking; none or several go to SelectUser. The code below
    // reads index 0, so the chosen identity must be first by then.
    chosen = FSecurity->XCNCount() == 1 || SelectUser(FSecurity.get());
  } catch (...) {
    // Nobody may stay active without an identity: the next UserXCN would fail.
    Logout();
    throw;
  }
  if (chosen) {
    FXCNSelected = true;
    TRef<IHL7XCN> xcn = FSecurity->GetXCN(0);
    TriggerLoginStatus(xcn->GetGivenName() + " " + xcn->GetFamilyName() + " (" +
                       xcn->GetIDNumber() + ")");
    return true;
  }
  Logout();
  return false;
}

// The state is cleared before the registrar and the status event are told, so a listener that asks
// GetActive during the event already gets false.
void TLoginBase::ClearLogin() {
  FActive = false;
  FSecurity->Clear();
  FXCNSelected = false;
  HL7RegistrarCalls()->UserHasLoggedOut();
  TriggerLoginStatus(kNotLoggedInStatus);
}

}  // namespace halyard
