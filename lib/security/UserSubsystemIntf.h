// The administration of the server's users and roles: accounts with a password or key, flags and
// provider identities; roles with their own rights and parent roles from which rights cascade;
// searches; and the effective rights that result. The family of interfaces rooted in
// IUserSubsystem, the enumerations and their wire texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "ebobj/ebUserLevel.h"

namespace halyard {

class IHL7XCNList;

enum class TUserFlag : std::uint8_t {
  ufRequirePasswordChange,
  ufAddQDRoutingIDs,
  ufDisabled,
  ufExpired,
  ufNeverExpires
};
enum class TUserType : std::uint8_t { utPassword, utPGP, utPKI, utPKICA, utGNUPG };
enum class TUserCategory : std::uint8_t { ucUnknown, ucPasswordBased, ucKeyBased };
enum class TUserSearchType : std::uint8_t {
  ustUsername_Exact,
  ustUsername_StartsWith,
  ustUsername_Contains,
  ustProviderXCN_ID
};
enum class TRoleSearchType : std::uint8_t {
  rstRoleName_Exact,
  rstRoleName_StartsWith,
  rstRoleName_Contains
};
enum class TPermissionSearchType : std::uint8_t {
  pstPermissions_Exact,
  pstPermissions_All,
  pstPermissions_Any
};
enum class TUserFlagMatchFilterLogic : std::uint8_t {
  ufmNoFilter,
  ufmExact,
  ufmAll,
  ufmAny
};

// An 8-bit set of an enumeration: bit n holds the value of ordinal n.
template <class E>
struct TSmallSet {
  std::uint8_t Bits = 0;

  TSmallSet() = default;
  TSmallSet(std::initializer_list<E> members) {
    for (E member : members) Include(member);
  }
  void Include(E member) { Bits |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(member)); }
  bool Contains(E member) const { return (Bits >> static_cast<unsigned>(member)) & 1u; }
  bool operator==(const TSmallSet&) const = default;
};
using TUserFlags = TSmallSet<TUserFlag>;
using TUserTypes = TSmallSet<TUserType>;

// Wire texts, in ordinal order.
const std::vector<std::string>& UserFlagTexts();
const std::vector<std::string>& UserTypeTexts();
const std::vector<std::string>& UserCategoryTexts();
const std::vector<std::string>& UserSearchTypeTexts();
const std::vector<std::string>& RoleSearchTypeTexts();
const std::vector<std::string>& PermissionSearchTypeTexts();
const std::vector<std::string>& UserFlagMatchFilterLogicTexts();

// A set as sent: the names of its members in ordinal order.
std::vector<std::string> UserFlagsToNames(TUserFlags flags);
std::vector<std::string> UserTypesToNames(TUserTypes types);
// A set read back from comma-separated text: each known name, compared without regard to case
// and to surrounding blanks, adds its member; other names are ignored.
TUserFlags TextToUserFlags(const std::string& text);
TUserTypes TextToUserTypes(const std::string& text);
// The category whose text equals `text` without regard to case; ucUnknown otherwise.
TUserCategory TextToUserCategory(const std::string& text);

// A level as sent: the legacy text, a comma and the stored text. The level must be valid.
std::string UserLevelToWireText(const TUserLevel& level);
// A level read back: the text after the first comma, the empty level for bad text; a text
// without a comma gives the empty level.
TUserLevel WireTextToUserLevel(const std::string& text);

// Operations 1 to 50.
class IUserSubsystem : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{0EAC4F80-C3A4-4CE1-A082-B9EF7330F582}";

  // `cascadingRoles` absent: no parent roles are sent.
  virtual void AddRole(const std::string& roleName, const TUserLevel& userLevel,
                       const std::optional<std::vector<std::string>>& cascadingRoles) = 0;
  virtual void AddRolesToRole(const std::string& roleName, const TStringList& newRoleParents) = 0;
  virtual void AddRolesToRole(const std::string& roleName,
                              const std::vector<std::string>& newRoleParents) = 0;
  virtual void AddRolesToUser(const std::string& userName, const TStringList& roles) = 0;
  virtual void AddRoleToUser(const std::string& userName, const std::string& roleName) = 0;
  // `roles` absent: no roles are sent. `xcnList` null: an empty list is sent.
  virtual void Adduser(const std::string& userName, const std::string& password,
                       TUserType userType, const TUserLevel& userLevel, TUserFlags userFlags,
                       const TStringList* roles, const TRef<IHL7XCNList>& xcnList) = 0;
  virtual void Alterpassword(const std::string& userName, const std::string& newPassword) = 0;
  virtual void AlterUserlevel(const std::string& userName, const TUserLevel& userLevel) = 0;
  virtual void DeleteUser(const std::string& userName) = 0;
  virtual void RetrieveUsernames(TUserType userType, TStringList& result) = 0;
  virtual TRef<IHL7XCNList> RetrieveUserXCNList(const std::string& userName) = 0;
  // `roleFilter` absent: no filter is sent.
  virtual void SearchUserNames(const std::string& searchFilter, std::int32_t maxMatches,
                               TUserSearchType searchType, TUserTypes userTypes,
                               const TStringList* roleFilter, TUserFlags userFlags,
                               TUserFlagMatchFilterLogic matchLogic, TStringList& result) = 0;
  virtual void AddXCNListToUser(const std::string& userName,
                                const TRef<IHL7XCNList>& xcnList) = 0;
  virtual void AddXCNListToUsers(const TStringList& userNames,
                                 const TRef<IHL7XCNList>& xcnList) = 0;
  virtual void AlterRoleUserLevel(const std::string& roleName, const TUserLevel& userLevel) = 0;
  virtual TUserLevel CalculateEffectivePrivileges(const TUserLevel& specificUserLevel,
                                                  const TStringList& roles) = 0;
  virtual bool IsValidUsername(const std::string& userName) = 0;
  virtual bool IsValidUsername(const std::string& userName, TUserLevel& userLevel) = 0;
  virtual void RemoveRole(const std::string& roleName) = 0;
  virtual void RemoveRoleFromUser(const std::string& userName, const std::string& roleName) = 0;
  virtual void ReplaceUserXCNList(const std::string& userName,
                                  const TRef<IHL7XCNList>& xcnList) = 0;
  virtual void RemoveXCNListFromUser(const std::string& userName,
                                     const TRef<IHL7XCNList>& xcnList) = 0;
  virtual void RenameRole(const std::string& oldRoleName, const std::string& newRoleName) = 0;
  virtual void RenameUser(const std::string& oldUserName, const std::string& newUserName) = 0;
  virtual void ListRolesForUser(const std::string& userName, TStringList& result) = 0;
  virtual void RemoveRolesFromRole(const std::string& roleName,
                                   const TStringList& roleParentsToRemove) = 0;
  virtual void RemoveRolesFromUser(const std::string& userName, const TStringList& roles) = 0;
  virtual void RemoveXCNListFromUsers(const TStringList& userNames,
                                      const TRef<IHL7XCNList>& xcnList) = 0;
  virtual bool RequiresPasswordChange(const std::string& userName) = 0;
  virtual TDateTime RetrievePasswordLastChanged(const std::string& userName) = 0;
  virtual void RetrieveRoleNames(TStringList& result) = 0;
  virtual TUserLevel RetrieveRoleSpecificPrivileges(const std::string& roleName) = 0;
  virtual TUserLevel RetrieveRoleEffectivePrivileges(const std::string& roleName) = 0;
  virtual void RetrieveRoleParents(const std::string& roleName, bool includeCascadingParents,
                                   TStringList& result) = 0;
  virtual void RetrieveRolesWithParentRole(const std::string& parentRoleName,
                                           bool inheritedRoles, TStringList& result) = 0;
  virtual TUserCategory RetrieveUserCategory(const std::string& userName) = 0;
  virtual TUserLevel RetrieveUserLevel(const std::string& userName) = 0;
  virtual TUserFlags RetrieveUserFlags(const std::string& userName) = 0;
  // 0 when the user never accessed the server.
  virtual TDateTime RetrieveUserLastAccessDate(const std::string& userName) = 0;
  virtual void RetrieveUsernames(TStringList& result) = 0;
  virtual void RetrieveUsernames(TUserTypes userTypes, TStringList& result) = 0;
  virtual TUserLevel RetrieveUserNonInheritedPermissions(const std::string& userName) = 0;
  virtual TUserTypes RetrieveUserTypes(const std::string& userName) = 0;
  virtual bool RoleHasParentRole(const std::string& roleName, const std::string& parentRole,
                                 bool inheritedRoles) = 0;
  virtual void SearchRoleNames(const std::string& searchFilter, std::int32_t maxMatches,
                               TRoleSearchType searchType, TStringList& result) = 0;
  virtual void SetUserFlag(const std::string& userName, TUserFlag userFlag, bool value) = 0;
  virtual bool UserExists(const std::string& userName) = 0;
  virtual bool RoleExists(const std::string& roleName) = 0;
  virtual void SearchRoleNamesByPermissions(const TUserLevel& userLevelFilter,
                                            std::int32_t maxMatches,
                                            TPermissionSearchType searchType, bool invertedSearch,
                                            bool specifiedPermissionsOnly,
                                            TStringList& result) = 0;
  virtual void SearchUserNamesByPermissions(const TUserLevel& userLevelFilter,
                                            std::int32_t maxMatches,
                                            TPermissionSearchType searchType, bool invertedSearch,
                                            bool specifiedPermissionsOnly, TUserTypes userTypes,
                                            TUserFlags userFlags,
                                            TUserFlagMatchFilterLogic matchLogic,
                                            TStringList& result) = 0;
};

// Operation 51.
class IUserSubsystemAbstractImpl : public virtual IUserSubsystem {
 public:
  static constexpr const char* kGuid = "{091A1F20-FFA2-44F6-AD81-3A6509118EDD}";
  virtual TUserTypes SupportedUserTypes() = 0;
};

// Operations 52 to 56.
class IUserSubsystemController : public virtual IUserSubsystemAbstractImpl {
 public:
  static constexpr const char* kGuid = "{71FFA34D-0DEA-492D-93F2-2F992A42F5F7}";
  virtual void AddRolesToUsers(const TStringList& userNames, const TStringList& roles) = 0;
  virtual void Adduser(const std::string& userName, const std::string& password,
                       TUserType userType, const TUserLevel& userLevel, TUserFlags userFlags,
                       const std::vector<std::string>* roles,
                       const TRef<IHL7XCNList>& xcnList) = 0;
  using IUserSubsystem::Adduser;
  virtual void GenerateRolesMatchingUserPermissionSets(TStringList& result) = 0;
  virtual void ClearRedundantNonInheritedUserPermissions(const TStringList& usersToAffect,
                                                         TStringList& result) = 0;
  virtual void RemoveRolesFromUsers(const TStringList& userNames, const TStringList& roles) = 0;
};

// Operations 57 and 58: the server the calls go to.
class IUserSubsystemControllerRemote : public virtual IUserSubsystemController {
 public:
  static constexpr const char* kGuid = "{1BE25969-8287-4E8F-9CFD-B668B1AA6467}";
  // Raises EHL7RemoteServerNotSet "Remote servername not set" while none is set.
  virtual std::string ServerName() = 0;
  virtual void SetServerName(const std::string& serverName) = 0;
};

// The parts from which the process-wide controller is assembled (made elsewhere).
class IUserSubsystemStorage : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B07C0363-047B-499F-B16A-BAB045D83D2D}";
};
class IUserSubsystemEvents : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F7D3A037-8C38-48E6-8258-B769EF8F6552}";
};
class IUserSubsystemControllerComposite : public virtual IUserSubsystemController {
 public:
  static constexpr const char* kGuid = "{96CC8930-7ECA-4B47-8E3B-2AED2E360BC8}";
  virtual void AddEventsSink(const TRef<IUserSubsystemEvents>& sink) = 0;
  virtual void SetPrimaryStorage(const TRef<IUserSubsystemStorage>& storage) = 0;
};

inline constexpr const char* kNoUserSubsystem = "Nothing to implement User Subsystem with";

// The process-wide controller: the composite registered as "IUserSubsystemControllerComposite"
// (mode "RUNTIME") with the storage and every events sink the registry knows. Raises Exception
// "Nothing to implement User Subsystem with" when no composite is registered (a later call tries
// again). Safe from any thread.
TRef<IUserSubsystemController> GetUserSubsystem();
// Releases the stored controller (module end; tests).
void ReleaseUserSubsystem();

}  // namespace halyard
