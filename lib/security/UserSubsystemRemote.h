// The user subsystem as remote procedure calls: every operation is an "IUserSubsystem" stored
// procedure of a named messaging server. One table lists each operation's procedure, its
// parameters in order and the reply it reads; the typed operations of TUserSubsystem_Remote only
// hand their arguments to it.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "connection/RemoteProcedure.h"
#include "security/UserSubsystemIntf.h"

namespace halyard {

// How an argument travels.
enum class TUserParamKind : std::uint8_t {
  Text,          // unchanged
  Integer,       // decimal text
  Boolean,       // "True" or "False"
  Level,         // UserLevelToWireText
  List,          // one parameter, one value per entry
  OptionalList,  // as List; not sent at all when absent
  Flags,         // the member names, ordinal order, as a list
  Types,         // as Flags
  XCNList        // one XCN text per entry; an empty list when none is given
};

// What the reply gives.
enum class TUserReplyKind : std::uint8_t {
  None,
  List,          // column 0 of every row appended to the caller's list
  ListReplaced,  // as List after emptying the caller's list
  Boolean,       // strict Boolean text
  LooseBoolean,  // IsTrueText
  Level,
  Flags,
  Types,
  Category,
  DateTime,      // an HL7 time stamp, its zone ignored
  XCNList,       // the field's lines, each one XCN
  ValidUser,     // Boolean "Valid" and level "User Level"
  LastAccess,    // Boolean "EverAccessed"; when true the date "LastAccessDate", else 0
  AllTypes       // the type set of all rows
};

// The rows a single-value reply must have. A missing column raises "Unexpected reply. Consider
// upgrading client." for AnyRows, "Unexpected response" for the others, which also raise that
// when the row count differs.
enum class TUserRowRule : std::uint8_t { AnyRows, ExactlyOne, AtLeastOne };

struct TUserParamSpec {
  const char* Name;
  TUserParamKind Kind;
};

struct TUserOperation {
  int Number;
  const char* Procedure;
  std::vector<TUserParamSpec> Params;
  TUserReplyKind Reply = TUserReplyKind::None;
  const char* Column = "";    // reply column (the first one for ValidUser and LastAccess)
  const char* DataType = "";  // its HL7 data type, compared exactly
  TUserRowRule Rows = TUserRowRule::AnyRows;
  bool CarriesPassword = false;
};

// Operations 1 to 56 in slot order (operation n at index n - 1).
const std::vector<TUserOperation>& UserOperations();
const TUserOperation& UserOperation(int number);

inline constexpr const char* kUserSubsystemQueryTag = "IUserSubsystem";
inline constexpr const char* kUserSubsystemEvent = "Z01";
inline constexpr const char* kUnexpectedReplyUpgrade = "Unexpected reply. Consider upgrading client.";
inline constexpr const char* kUnexpectedResponse = "Unexpected response";
inline constexpr const char* kNotValidBoolean = "'%s' is not a valid boolean value";
inline constexpr const char* kRemoteServerNotSet = "Remote servername not set";
inline constexpr const char* kPasswordNeedsConfidentialChannel =
    "Passwords are not sent over an unencrypted connection";

// One argument: std::monostate is an absent optional list.
using TUserArg = std::variant<std::monostate, std::string, std::int32_t, bool, TUserLevel,
                              std::vector<std::string>, TUserFlags, TUserTypes,
                              TRef<IHL7XCNList>>;

// The parameters of `operation` from its arguments, in table order. Raises EAssertionFailed
// when an argument does not match its kind or the count differs.
std::vector<TStoredProcedureParam> BuildUserParams(const TUserOperation& operation,
                                                   const std::vector<TUserArg>& args);

// A reply's single values.
struct TUserReply {
  bool Boolean = false;
  TUserLevel Level;
  TUserFlags Flags;
  TUserTypes Types;
  TUserCategory Category = TUserCategory::ucUnknown;
  TDateTime DateTime = 0;
  TRef<IHL7XCNList> XCNList;
};

// Reads `result` as `operation` says; list replies go to `list` (which must be given for them).
// A list reply of the wrong shape leaves the list as it was (ListReplaced: emptied).
TUserReply ReadUserReply(const TUserOperation& operation, const TStoredProcedureResult& result,
                         TStringList* list);

// Whether a password may be sent to a server: by default ServerConnectionIsConfidential. Null
// restores the default (tests).
using TPasswordChannelCheck = std::function<bool(const std::string& serverName)>;
void SetPasswordChannelCheck(TPasswordChannelCheck check);

class TUserSubsystem_Remote : public TebInterfacedObject,
                              public virtual IUserSubsystemControllerRemote {
 public:
  static constexpr const char* kClassName = "TUserSubsystem_Remote";

  // Runs operation `number` on the server: builds and sends the request, raises a copy of the
  // exception the server reported, reads the reply. Operations carrying a password are refused
  // with EHL7ConfigError before anything is sent when the connection is not confidential.
  TUserReply Run(int number, const std::vector<TUserArg>& args, TStringList* list = nullptr);

  void AddRole(const std::string& roleName, const TUserLevel& userLevel,
               const std::optional<std::vector<std::string>>& cascadingRoles) override;
  void AddRolesToRole(const std::string& roleName, const TStringList& newRoleParents) override;
  void AddRolesToRole(const std::string& roleName,
                      const std::vector<std::string>& newRoleParents) override;
  void AddRolesToUser(const std::string& userName, const TStringList& roles) override;
  void AddRoleToUser(const std::string& userName, const std::string& roleName) override;
  void Adduser(const std::string& userName, const std::string& password, TUserType userType,
               const TUserLevel& userLevel, TUserFlags userFlags, const TStringList* roles,
               const TRef<IHL7XCNList>& xcnList) override;
  void Alterpassword(const std::string& userName, const std::string& newPassword) override;
  void AlterUserlevel(const std::string& userName, const TUserLevel& userLevel) override;
  void DeleteUser(const std::string& userName) override;
  void RetrieveUsernames(TUserType userType, TStringList& result) override;
  TRef<IHL7XCNList> RetrieveUserXCNList(const std::string& userName) override;
  void SearchUserNames(const std::string& searchFilter, std::int32_t maxMatches,
                       TUserSearchType searchType, TUserTypes userTypes,
                       const TStringList* roleFilter, TUserFlags userFlags,
                       TUserFlagMatchFilterLogic matchLogic, TStringList& result) override;
  void AddXCNListToUser(const std::string& userName, const TRef<IHL7XCNList>& xcnList) override;
  void AddXCNListToUsers(const TStringList& userNames, const TRef<IHL7XCNList>& xcnList) override;
  void AlterRoleUserLevel(const std::string& roleName, const TUserLevel& userLevel) override;
  TUserLevel CalculateEffectivePrivileges(const TUserLevel& specificUserLevel,
                                          const TStringList& roles) override;
  bool IsValidUsername(const std::string& userName) override;
  bool IsValidUsername(const std::string& userName, TUserLevel& userLevel) override;
  void RemoveRole(const std::string& roleName) override;
  void RemoveRoleFromUser(const std::string& userName, const std::string& roleName) override;
  void ReplaceUserXCNList(const std::string& userName, const TRef<IHL7XCNList>& xcnList) override;
  void RemoveXCNListFromUser(const std::string& userName,
                             const TRef<IHL7XCNList>& xcnList) override;
  void RenameRole(const std::string& oldRoleName, const std::string& newRoleName) override;
  void RenameUser(const std::string& oldUserName, const std::string& newUserName) override;
  void ListRolesForUser(const std::string& userName, TStringList& result) override;
  void RemoveRolesFromRole(const std::string& roleName,
                           const TStringList& roleParentsToRemove) override;
  void RemoveRolesFromUser(const std::string& userName, const TStringList& roles) override;
  void RemoveXCNListFromUsers(const TStringList& userNames,
                              const TRef<IHL7XCNList>& xcnList) override;
  bool RequiresPasswordChange(const std::string& userName) override;
  TDateTime RetrievePasswordLastChanged(const std::string& userName) override;
  void RetrieveRoleNames(TStringList& result) override;
  TUserLevel RetrieveRoleSpecificPrivileges(const std::string& roleName) override;
  TUserLevel RetrieveRoleEffectivePrivileges(const std::string& roleName) override;
  void RetrieveRoleParents(const std::string& roleName, bool includeCascadingParents,
                           TStringList& result) override;
  void RetrieveRolesWithParentRole(const std::string& parentRoleName, bool inheritedRoles,
                                   TStringList& result) override;
  TUserCategory RetrieveUserCategory(const std::string& userName) override;
  TUserLevel RetrieveUserLevel(const std::string& userName) override;
  TUserFlags RetrieveUserFlags(const std::string& userName) override;
  TDateTime RetrieveUserLastAccessDate(const std::string& userName) override;
  void RetrieveUsernames(TStringList& result) override;
  void RetrieveUsernames(TUserTypes userTypes, TStringList& result) override;
  TUserLevel RetrieveUserNonInheritedPermissions(const std::string& userName) override;
  TUserTypes RetrieveUserTypes(const std::string& userName) override;
  bool RoleHasParentRole(const std::string& roleName, const std::string& parentRole,
                         bool inheritedRoles) override;
  void SearchRoleNames(const std::string& searchFilter, std::int32_t maxMatches,
                       TRoleSearchType searchType, TStringList& result) override;
  void SetUserFlag(const std::string& userName, TUserFlag userFlag, bool value) override;
  bool UserExists(const std::string& userName) override;
  bool RoleExists(const std::string& roleName) override;
  void SearchRoleNamesByPermissions(const TUserLevel& userLevelFilter, std::int32_t maxMatches,
                                    TPermissionSearchType searchType, bool invertedSearch,
                                    bool specifiedPermissionsOnly, TStringList& result) override;
  void SearchUserNamesByPermissions(const TUserLevel& userLevelFilter, std::int32_t maxMatches,
                                    TPermissionSearchType searchType, bool invertedSearch,
                                    bool specifiedPermissionsOnly, TUserTypes userTypes,
                                    TUserFlags userFlags, TUserFlagMatchFilterLogic matchLogic,
                                    TStringList& result) override;
  TUserTypes SupportedUserTypes() override;
  void AddRolesToUsers(const TStringList& userNames, const TStringList& roles) override;
  void Adduser(const std::string& userName, const std::string& password, TUserType userType,
               const TUserLevel& userLevel, TUserFlags userFlags,
               const std::vector<std::string>* roles, const TRef<IHL7XCNList>& xcnList) override;
  void GenerateRolesMatchingUserPermissionSets(TStringList& result) override;
  void ClearRedundantNonInheritedUserPermissions(const TStringList& usersToAffect,
                                                 TStringList& result) override;
  void RemoveRolesFromUsers(const TStringList& userNames, const TStringList& roles) override;
  std::string ServerName() override;
  void SetServerName(const std::string& serverName) override;

 private:
  std::string FServerName;
};

// Registers TUserSubsystem_Remote as "IUserSubsystemControllerRemote", mode "RUNTIME"; the
// unregistration undoes it.
void RegisterUserSubsystemRemote();
void UnregisterUserSubsystemRemote();

}  // namespace halyard
