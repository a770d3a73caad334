#include "security/HL7SecurityObj.h"

#include <algorithm>
#include <array>

#include "config/ConfigObjects.h"
#include "config/OrderConfig.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilCompare.h"
#include "security/SecurityExceptions.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kDefaultFamilyName = "user";
constexpr const char* kDefaultGivenName = "non medical";
constexpr const char* kDefaultNameType = "L";
constexpr const char* kLineBreak = "\r\n";
constexpr const char* kSendOutLocation = "THL7Security.HasPermissionToSendReportType";
constexpr std::array<TEncryptionType, 5> kEncryptionTypes = {etNone, etPKI, etGNUPG, etUnknown,
                                                             etPKICA};

// The provider fix-up every identity of the object goes through: names keep their case, a
// missing ID becomes the placeholder, nothing is looked up.
void FixIdentity(const TRef<IHL7XCN>& xcn) {
  FixXCN(xcn, kDefaultNameType, false, true, false);
}

TRef<IHL7XCN> DefaultIdentity(const std::string& userName) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(userName);
  xcn->SetFamilyName(kDefaultFamilyName);
  xcn->SetGivenName(kDefaultGivenName);
  FixIdentity(xcn);
  return xcn;
}

std::string TokenLine(const TRef<IHL7XCN>& xcn) {
  return xcn->GetIDNumber() + "=" + xcn->GetFamilyName() + "^" + xcn->GetGivenName();
}

TStringList LinesOf(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  return lines;
}

// One line of a user list: "<ID>=<family>^<given>^<legacy level>", any part missing.
struct TTokenLine {
  std::string ID, FamilyName, GivenName, LegacyLevel;
};

TTokenLine SplitTokenLine(const std::string& line) {
  TTokenLine parts;
  const std::size_t equals = line.find('=');
  parts.ID = line.substr(0, equals);
  if (equals == std::string::npos) return parts;
  const std::string rest = line.substr(equals + 1);
  const std::size_t first = rest.find('^');
  parts.FamilyName = rest.substr(0, first);
  if (first == std::string::npos) return parts;
  const std::size_t second = rest.find('^', first + 1);
  parts.GivenName = rest.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                        : second - first - 1);
  if (second != std::string::npos) parts.LegacyLevel = rest.substr(second + 1);
  return parts;
}

bool EncryptionTypeByValueName(const std::string& name, TEncryptionType& kind) {
  for (TEncryptionType candidate : kEncryptionTypes)
    if (SameText(EncryptionTypeValueName(candidate), name)) {
      kind = candidate;
      return true;
    }
  return false;
}

[[noreturn]] void RaiseInvalidMemento() {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7AuthenticationError>(),
                                    kInvalidHL7SecurityMemento);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

THL7Security::THL7Security() : FAllUsersonKey(MakeRef<TXCNDecoder>()) {}

THL7Security::~THL7Security() = default;

std::unique_ptr<THL7Security> THL7Security::CreateForUser(const std::string& userName,
                                                          const TUserLevel& userLevel,
                                                          TEncryptionType encryptionType,
                                                          const std::string& encryptedRequest) {
  auto security = std::make_unique<THL7Security>();
  security->InitForUser(userName, userLevel, encryptionType, encryptedRequest);
  return security;
}

std::unique_ptr<THL7Security> THL7Security::CreateForUserWithoutXCN(
    const std::string& userName, const TUserLevel& userLevel, TEncryptionType encryptionType,
    const std::string& encryptedRequest) {
  return CreateForUser(userName, userLevel, encryptionType, encryptedRequest);
}

std::unique_ptr<THL7Security> THL7Security::CreateForRootUser() {
  return CreateForUserWithoutXCN(kRootUserName, RootUserLevel(), etNone, "");
}

std::unique_ptr<THL7Security> THL7Security::CreateForRouting(const TRef<IZDL>& zdl) {
  auto security = std::make_unique<THL7Security>();
  security->InitForRouting(zdl);
  return security;
}

std::unique_ptr<THL7Security> THL7Security::CreateClone(const THL7Security* source) {
  auto security = std::make_unique<THL7Security>();
  security->InitClone(source);
  return security;
}

std::unique_ptr<THL7Security> THL7Security::CreateForDUnit(const std::string& userName,
                                                           const TUserLevel& userLevel,
                                                           const TStringList* users) {
  auto security = std::make_unique<THL7Security>();
  security->CopyFrameworkSecurityStrings();
  security->FUserLevel = userLevel;
  security->FEncryptionType = etNone;
  if (users)
    for (const std::string& line : *users)
      if (TRef<IHL7XCN> xcn = TextToXCN(line)) security->FXCNList.push_back(xcn);
  security->FUserName = userName;
  return security;
}

void THL7Security::InitForUser(const std::string& userName, const TUserLevel& userLevel,
                               TEncryptionType encryptionType,
                               const std::string& encryptedRequest) {
  FEncryptedRequest = encryptedRequest;
  FUserLevel = userLevel;
  FEncryptionType = encryptionType;
  if (FEncryptionType == etUnknown)
    FEncryptionType = GetEncryptionManager()->FindEncryptionTypeForKey(userName);
  ReadXCNValues(userName);
  FUserName = userName;
  CopyFrameworkSecurityStrings();
}

void THL7Security::InitForRouting(const TRef<IZDL>& zdl) {
  HALYARD_ASSERT(zdl, "Assertion failure");
  FUserLevel = TwoCapabilityUserLevel(hpPostORUMessages, hpMarkResultsAsReviewed);
  FUserName = zdl->GetKey_name();
  FEncryptionType = StrToEncryptionType(zdl->GetEncryption_Type());
  if (FUserName.empty())
    if (TRef<IHL7EMD> email = zdl->GetEmail_Config()) FUserName = email->GetPublic_Key_Name();
  FTargetHD = CloneHD(zdl->GetPractice_ID());
  if (FEncryptionType != etNone && FUserName.empty())
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ConfigError>(),
                                      kNoValidEncryptionKeyInZDL);
  for (int index = 0; index < zdl->Doctors_count(); ++index)
    FXCNList.push_back(TDefaultXCN::CloneXCN(zdl->GetDoctors(index)));
  CopyFrameworkSecurityStrings();
}

void THL7Security::InitClone(const THL7Security* source) {
  HALYARD_ASSERT(source, kUnassignedSecurityObject);
  FEncryptedRequest = source->FEncryptedRequest;
  FUserLevel = source->FUserLevel;
  FEncryptionType = source->FEncryptionType;
  FUserName = source->FUserName;
  FTargetHD = source->FTargetHD ? CloneHD(source->FTargetHD) : TRef<IHL7HD>();
  FAnonymousGuestUser = source->FAnonymousGuestUser;
  FPKICAUserCommonName = source->FPKICAUserCommonName;
  ReadXCNValues(FUserName);
  FSecurityList.Assign(source->FSecurityList);
}

void THL7Security::CopyFrameworkSecurityStrings() {
  FSecurityList.Assign(Framework()->SecurityStrings());
}

// ---------------------------------------------------------------------------------------------
// Identities

TRef<IHL7XCN> THL7Security::GetXCN(int index) const {
  if (index < 0 || index >= XCNCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FXCNList[static_cast<std::size_t>(index)];
}

void THL7Security::DeleteXCN(int index) {
  DropCachedWrapper();
  GetXCN(index);  // checks the index
  FXCNList.erase(FXCNList.begin() + index);
}

bool THL7Security::ValidateXCN(const TRef<IHL7XCN>& xcn) const {
  return std::any_of(FXCNList.begin(), FXCNList.end(),
                     [&xcn](const TRef<IHL7XCN>& identity) { return SameXCN(identity, xcn, false); });
}

void THL7Security::ReadXCNValues(const std::string& userName) {
  DropCachedWrapper();
  FXCNList.clear();
  // Emptied in place: a caller may hold the list.
  for (int index = FAllUsersonKey->GetCount() - 1; index >= 0; --index)
    FAllUsersonKey->Delete(index);
  FXCNList.push_back(DefaultIdentity(userName));
}

TRef<IHL7XCNList> THL7Security::LoadXCNUserList(const std::string& userName) {
  THL7Security security;
  security.ReadXCNValues(userName);
  return security.AllValidUsers();
}

void THL7Security::SetupWithXCNIDs(const TStringList* xcnIDs) {
  HALYARD_ASSERT(xcnIDs, "Assertion failure");
  DropCachedWrapper();
  for (const std::string& line : *xcnIDs) {
    bool valid = false;
    const std::string number = FixProviderNumber(line, valid, false);
    if (!valid) continue;
    TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
    xcn->SetIDNumber(number);
    FXCNList.push_back(xcn);
  }
}

bool THL7Security::IsNonMedicalUser() const {
  return FXCNList.size() == 1 && SameText(Trim(FXCNList[0]->GetFamilyName()), kDefaultFamilyName) &&
         SameText(Trim(FXCNList[0]->GetGivenName()), kDefaultGivenName);
}

// ---------------------------------------------------------------------------------------------
// Rights

void THL7Security::SetCapabilityBit(int capabilityBit) {
  FUserLevel = IncludeCapability(FUserLevel, capabilityBit);
}

void THL7Security::UnSetCapabilityBit(int capabilityBit) {
  DropCachedWrapper();
  FUserLevel = ExcludeCapability(FUserLevel, capabilityBit);
}

bool THL7Security::IsOnlyAllowedToViewOwnResults() const {
  if (CanView_All_Results() || CanView_All_Unrestricted_Results()) return false;
  return CanView_Own_Results() || CanView_Own_Restricted_Results();
}

bool THL7Security::HasPermissionToSendReportType(const TRef<IHL7CE>& universalServiceID) const {
  if (CanSend_Medical_Reports()) return true;
  try {
    const std::string reports =
        FrameworkConfig()->OrderConfig()->UserSendOutCEListString(kLoggedInSendOutKey);
    if (reports.empty()) return false;
    TRef<IHL7CEList> list(MakeRef<TCEDecoder>(reports).get());
    return CEInList(universalServiceID, list);
  } catch (...) {
    PassOnOutOfMemory();
    const std::shared_ptr<const Exception> failure = CurrentException();
    // The answer stays false when even the log cannot be had.
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = Framework()->Log()) {
        log->SendString(2, kSendOutConfigError, failure->Message());
        log->SendException(*failure, kSendOutLocation, false);
      }
    });
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// The token

std::string THL7Security::SecurityToken() const {
  std::string token;
  for (const TRef<IHL7XCN>& xcn : FXCNList) token += TokenLine(xcn) + kLineBreak;
  return token;
}

void THL7Security::GetValidUsersList(TStringList* list) const {
  HALYARD_ASSERT(list, "Assertion failure");
  for (const TRef<IHL7XCN>& xcn : FXCNList) list->Add(TokenLine(xcn));
}

void THL7Security::AcceptSecurityToken(const TSecurityToken& serverToken) {
  // Read whole before anything changes, so a line that cannot be read leaves the object as it
  // was.
  const TStringList lines = LinesOf(serverToken.UserList);
  std::vector<TRef<IHL7XCN>> identities;
  TRef<TXCNDecoder> allUsers = MakeRef<TXCNDecoder>();
  // The rights are the token's: one that names nobody gives none, never those held before.
  TUserLevel level = EmptyUserLevel();
  for (int lineNumber = 0; lineNumber < lines.Count(); ++lineNumber) {
    const std::string line = Trim(lines[lineNumber]);
    if (line.empty()) continue;
    const TTokenLine parts = SplitTokenLine(line);
    TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
    xcn->SetFamilyName(parts.FamilyName);
    xcn->SetGivenName(parts.GivenName);
    xcn->SetIDNumber(parts.ID);
    FixIdentity(xcn);
    identities.push_back(xcn);
    AssignXCN(xcn, allUsers->GetItem(lineNumber), THL7Version::hl7v2_3_1);
    level = StrToUserLevel(serverToken.EncodedUserLevel, udInvalid);
    if (!UserLevelIsValid(level)) level = LegacyStrToUserLevel(parts.LegacyLevel, udEmpty);
  }
  Clear();
  FXCNList = std::move(identities);
  FAllUsersonKey = TRef<IHL7XCNList>(allUsers.get());
  FUserLevel = level;
}

void THL7Security::ValidateSecurityToken(const TSecurityToken& serverToken) {
  if (serverToken.UserList == kAllUsersToken) return;
  const TStringList lines = LinesOf(UpperCase(serverToken.UserList));
  if (lines.Count() == 0) throw Exception(kNoUserSpecified);
  for (int index = XCNCount() - 1; index >= 0; --index) {
    const std::string line = TokenLine(FXCNList[static_cast<std::size_t>(index)]);
    const bool listed = std::any_of(lines.begin(), lines.end(), [&line](const std::string& entry) {
      return SameText(entry, line);
    });
    if (!listed) FXCNList.erase(FXCNList.begin() + index);
  }
  if (FXCNList.empty()) throw ESecurityError(kMustPassAllOrValidUsers);
}

void THL7Security::Clear() {
  DropCachedWrapper();
  // A cleared object acts for nobody, so it holds no rights: a level kept here would answer the
  // next user's queries with the last user's rights.
  FUserLevel = EmptyUserLevel();
  FAllUsersonKey = MakeRef<TXCNDecoder>();
  FXCNList.clear();
  FSecurityList.Clear();
  FPKICAUserCommonName.clear();
  FUserName.clear();
  FTargetHD = nullptr;
  FEncryptedRequest.clear();
  FAnonymousGuestUser = false;
  FEncryptionType = etNone;
}

// ---------------------------------------------------------------------------------------------
// State

std::string THL7Security::GetasMemento() const {
  return FUserName + kLineBreak + EncryptionTypeValueName(FEncryptionType) + kLineBreak +
         UserLevelToLegacyText(FUserLevel) + kLineBreak + UserLevelToText(FUserLevel);
}

void THL7Security::SetasMemento(const std::string& memento) {
  const TStringList lines = LinesOf(memento);
  if (lines.Count() < 3) RaiseInvalidMemento();
  TEncryptionType kind = etNone;
  if (!EncryptionTypeByValueName(lines[1], kind)) RaiseInvalidMemento();
  TUserLevel level = InvalidUserLevel();
  if (lines.Count() > 3) level = StrToUserLevel(lines[3], udInvalid);
  if (!UserLevelIsValid(level)) level = LegacyStrToUserLevel(lines[2], udInvalid);
  // A level readable in neither form would make every later permission query fail.
  if (!UserLevelIsValid(level)) RaiseInvalidMemento();
  DropCachedWrapper();
  FUserName = lines[0];
  FEncryptionType = kind;
  FUserLevel = level;
}

TRef<IHL7Security> THL7Security::HL7Security() {
  if (!FHL7Security) FHL7Security = TRef<IHL7Security>(MakeRef<THL7SecurityWrapper>(this).get());
  return FHL7Security;
}

// ---------------------------------------------------------------------------------------------
// THL7SecurityWrapper

THL7SecurityWrapper::THL7SecurityWrapper(const THL7Security* security)
    : FHL7Security(THL7Security::CreateClone(security)) {}

THL7SecurityWrapper::~THL7SecurityWrapper() = default;

TRef<IHL7XCNList> THL7SecurityWrapper::AllValidusers() { return FHL7Security->AllValidUsers(); }

bool THL7SecurityWrapper::isNonMedicalUser() { return FHL7Security->IsNonMedicalUser(); }

TUserLevel THL7SecurityWrapper::UserLevel() { return FHL7Security->UserLevel(); }

std::string THL7SecurityWrapper::UserName() { return FHL7Security->UserName(); }

bool THL7SecurityWrapper::HasPermissionToSendReportType(const TRef<IHL7CE>& universalServiceID) {
  return FHL7Security->HasPermissionToSendReportType(universalServiceID);
}

TRef<IHL7XCN> THL7SecurityWrapper::UserXCN() { return FHL7Security->UserXCN(); }

void THL7SecurityWrapper::ReadXCNValues(const std::string& userName) {
  FHL7Security->ReadXCNValues(userName);
}

std::string THL7SecurityWrapper::PKICAUserCommonName() {
  return FHL7Security->PKICAUserCommonName();
}

}  // namespace halyard
