/*
 * Carries out user and role administration by sending each call to a remote server as a stored
 * procedure. A public method packs its arguments in the order of one row of the operation table
 * and hands them to Run with that row's number. Run turns them into named parameters, checks the
 * channel when a password is among them, executes the procedure and decodes the reply by the row's
 * reply kind. SetServerName must come before the first call, since Run raises without a server.
 * The table and the password-channel check are shared by the whole process, while the server name
 * belongs to each object.
 */
#include "security/UserSubsystemRemote.h"

#include <mutex>
#include <utility>

#include "connection/ConnectionManager.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

using K = TUserParamKind;
using R = TUserReplyKind;
using W = TUserRowRule;

// The parameters shared by twins and by several operations.
const std::vector<TUserParamSpec> kAdduserParams = {
    {"Username", K::Text},  {"Password", K::Text},       {"UserType", K::Text},
    {"Userlevel", K::Level}, {"UserFlags", K::Flags},    {"Roles", K::OptionalList},
    {"XCNList", K::XCNList}};
// Parameter names go out exactly as written here, and the spelling differs between operations:
// this one sends "Username", while operations 4, 11 and 27 spell it "UserName" in their own rows.
// Check the spelling before replacing a row's list with a shared one.
const std::vector<TUserParamSpec> kUsername = {{"Username", K::Text}};
const std::vector<TUserParamSpec> kRoleName = {{"RoleName", K::Text}};
const std::vector<TUserParamSpec> kUsernameXCN = {{"Username", K::Text}, {"XCNList", K::XCNList}};
const std::vector<TUserParamSpec> kUsernamesXCN = {{"Usernames", K::List},
                                                   {"XCNList", K::XCNList}};
// Spelled "UserNames" here but "Usernames" in the list above, so the two can't be merged without
// changing what is sent.
const std::vector<TUserParamSpec> kUserNamesRoles = {{"UserNames", K::List}, {"Roles", K::List}};
// Serves operations 10 and 41. The name is singular although the value is a list of type names.
const std::vector<TUserParamSpec> kRetrieveByTypes = {{"UserType", K::Types}};

// Rows must stay in number order without gaps, because UserOperation finds a row by position and
// not by the number in it. Overloads have rows of their own but send the same procedure name: 2
// and 3, 6 and 53, 17 and 18, and 10, 40 and 41. The closing `true` on 6, 7 and 53 marks the
// operations that carry a password; a new operation with a password needs it too, or Run skips the
// channel check.
std::vector<TUserOperation> MakeOperations() {
  return {
      {1, "AddRole", {{"RoleName", K::Text}, {"UserLevel", K::Level}, {"CascadingRoles", K::OptionalList}}},
      {2, "AddRolesToRole", {{"RoleName", K::Text}, {"NewRoleParents", K::List}}},
      {3, "AddRolesToRole", {{"RoleName", K::Text}, {"NewRoleParents", K::List}}},
      {4, "AddRolesToUser", {{"UserName", K::Text}, {"Roles", K::List}}},
      {5, "AddRoleToUser", {{"Username", K::Text}, {"RoleName", K::Text}}},
      {6, "Adduser", kAdduserParams, R::None, "", "", W::AnyRows, true},
      {7, "Alterpassword", {{"Username", K::Text}, {"NewPassword", K::Text}}, R::None, "", "", W::AnyRows, true},
      {8, "AlterUserlevel", {{"Username", K::Text}, {"Userlevel", K::Level}}},
      {9, "DeleteUser", kUsername},
      {10, "RetrieveUsernames", kRetrieveByTypes, R::List, "Username"},
      {11, "RetrieveUserXCNList", {{"UserName", K::Text}}, R::XCNList, "XCNList", "ST", W::ExactlyOne},
      {12, "SearchUserNames",
       {{"SearchFilter", K::Text}, {"MaxMatches", K::Integer}, {"SearchType", K::Text},
        {"UserTypes", K::Types}, {"RoleFilter", K::OptionalList}, {"UserFlags", K::Flags},
        {"UserFlagMatchFilterLogic", K::Text}},
       R::List, "Username"},
      {13, "AddXCNListToUser", kUsernameXCN},
      {14, "AddXCNListToUsers", kUsernamesXCN},
      {15, "AlterRoleUserLevel", {{"RoleName", K::Text}, {"UserLevel", K::Level}}},
      {16, "CalculateEffectivePrivileges", {{"SpecificUserlevel", K::Level}, {"Roles", K::List}},
       R::Level, "Effective User Level", "ST"},
      {17, "IsValidUsername", kUsername, R::ValidUser, "Valid", "ST", W::ExactlyOne},
      {18, "IsValidUsername", kUsername, R::ValidUser, "Valid", "ST", W::ExactlyOne},
      {19, "RemoveRole", kRoleName},
      {20, "RemoveRoleFromUser", {{"Username", K::Text}, {"RoleName", K::Text}}},
      {21, "ReplaceUserXCNList", kUsernameXCN},
      {22, "RemoveXCNListFromUser", kUsernameXCN},
      {23, "RenameRole", {{"OldRolename", K::Text}, {"NewRolename", K::Text}}},
      {24, "RenameUser", {{"OldUsername", K::Text}, {"NewUsername", K::Text}}},
      {25, "ListRolesForUser", kUsername, R::List, "Roles"},
      {26, "RemoveRolesFromRole", {{"RoleName", K::Text}, {"RoleParentsToRemove", K::List}}},
      {27, "RemoveRolesFromUser", {{"UserName", K::Text}, {"Roles", K::List}}},
      {28, "RemoveXCNListFromUsers", kUsernamesXCN},
      {29, "RequiresPasswordChange", kUsername, R::LooseBoolean, "Requires Password Change", "ST"},
      {30, "RetrievePasswordLastChanged", kUsername, R::DateTime, "Password Last Changed", "TS"},
      {31, "RetrieveRoleNames", {}, R::List, "RoleNames"},
      {32, "RetrieveRoleSpecificPrivileges", kRoleName, R::Level, "Specific Privileges", "ST"},
      {33, "RetrieveRoleEffectivePrivileges", kRoleName, R::Level, "Effective Privileges", "ST"},
      {34, "RetrieveRoleParents", {{"RoleName", K::Text}, {"IncludeCascadingParents", K::Boolean}},
       R::ListReplaced, "Parent Roles"},
      {35, "RetrieveRolesWithParentRole",
       {{"ParentRoleName", K::Text}, {"InheritedRoles", K::Boolean}}, R::ListReplaced, "Roles"},
      {36, "RetrieveUserCategory", kUsername, R::Category, "User Category", "ST"},
      {37, "RetrieveUserLevel", kUsername, R::Level, "User Level", "ST"},
      {38, "RetrieveUserFlags", kUsername, R::Flags, "User Flags", "ST"},
      {39, "RetrieveUserLastAccessDate", kUsername, R::LastAccess, "EverAccessed", "ST", W::ExactlyOne},
      {40, "RetrieveUsernames", {}, R::List, "Username"},
      {41, "RetrieveUsernames", kRetrieveByTypes, R::List, "Username"},
      {42, "RetrieveUserNonInheritedPermissions", kUsername, R::Level, "NonInheritedPermissions", "ST"},
      {43, "RetrieveUserTypes", kUsername, R::Types, "User Types", "ST"},
      {44, "RoleHasParentRole",
       {{"RoleName", K::Text}, {"ParentRole", K::Text}, {"InheritedRoles", K::Boolean}},
       R::Boolean, "RoleHasParentRole", "ST", W::AtLeastOne},
      {45, "SearchRoleNames",
       {{"SearchFilter", K::Text}, {"MaxMatches", K::Integer}, {"SearchType", K::Text}},
       R::List, "RoleNames"},
      {46, "SetUserFlag",
       {{"Username", K::Text}, {"UserFlag", K::Text}, {"UserFlagValue", K::Boolean}}},
      {47, "UserExists", kUsername, R::Boolean, "User Exists", "ST", W::ExactlyOne},
      {48, "RoleExists", kRoleName, R::Boolean, "Role Exists", "ST", W::ExactlyOne},
      {49, "SearchRoleNamesByPermissions",
       {{"UserLevelFilter", K::Level}, {"MaxMatches", K::Integer}, {"SearchType", K::Text},
        {"InvertedSearch", K::Boolean}, {"SpecifiedPermissionsOnly", K::Boolean}},
       R::List, "RoleNames"},
      {50, "SearchUserNamesByPermissions",
       {{"UserLevelFilter", K::Level}, {"MaxMatches", K::Integer}, {"SearchType", K::Text},
        {"InvertedSearch", K::Boolean}, {"SpecifiedPermissionsOnly", K::Boolean},
        {"UserType", K::Types}, {"UserFlags", K::Flags}, {"UserFlagMatchFilterLogic", K::Text}},
       R::List, "UserNames"},
      {51, "SupportedUserTypes", {}, R::AllTypes, "Supported User Types", "ST", W::AtLeastOne},
      {52, "AddRolesToUsers", kUserNamesRoles},
      {53, "Adduser", kAdduserParams, R::None, "", "", W::AnyRows, true},
      {54, "GenerateRolesMatchingUserPermissionSets", {}, R::List, "NewRoles"},
      {55, "ClearRedundantNonInheritedUserPermissions", {{"UsersToAffect", K::List}}, R::List,
       "AffectedUsers"},
      {56, "RemoveRolesFromUsers", kUserNamesRoles},
  };
}

// ---------------------------------------------------------------------------------------------
// Wire forms

template <class E>
std::vector<std::string> SetToNames(TSmallSet<E> set, const std::vector<std::string>& texts) {
  // The loop runs over the texts, so a bit without a text is left out. Example: flags with Bits 5
  // have bits 0 and 2 set and give "RequirePasswordChange" and "Disabled".
  std::vector<std::string> names;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (set.Contains(static_cast<E>(i))) names.push_back(texts[i]);
  }
  return names;
}

// The inverse of SetToNames, for text in one string. Example: "pki, Password" is cut at position 3
// and again at its end; PKI has ordinal 2 and Password ordinal 0, so Bits becomes 4 | 1 = 5. A
// repeated name sets the same bit again and changes nothing.
template <class E>
TSmallSet<E> TextToSet(const std::string& text, const std::vector<std::string>& texts) {
  TSmallSet<E> set;
  std::size_t start = 0;
  // The `<=` lets empty text, or the end after a trailing comma, pass through once as an empty
  // name. That matches none of the texts and adds nothing.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    // Without a further comma the name runs to the end of the text; `start` then becomes size + 1,
    // which ends the loop.
    if (comma == std::string::npos) comma = text.size();
    const std::string name = Trim(std::string_view(text).substr(start, comma - start));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (SameText(name, texts[i])) set.Include(static_cast<E>(i));
    }
    start = comma + 1;
  }
  return set;
}

// The ordinal is the index into the texts. `at` throws std::out_of_range for a value cast from a
// number that has no text, so such a value stops the call before anything is sent.
template <class E>
const std::string& EnumText(E value, const std::vector<std::string>& texts) {
  return texts.at(static_cast<std::size_t>(value));
}

// Copies the entries in list order, giving the vector that BuildUserParams expects for a list
// parameter.
std::vector<std::string> StringListValues(const TStringList& list) {
  std::vector<std::string> values;
  values.reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) values.push_back(list[i]);
  return values;
}

// A null list gives no texts rather than an error, so the caller sends the parameter with an empty
// list.
std::vector<std::string> XCNListTexts(const TRef<IHL7XCNList>& list) {
  std::vector<std::string> texts;
  if (!list) return texts;
  const std::int32_t count = list->GetCount();
  for (std::int32_t i = 0; i < count; ++i) texts.push_back(XCNToText(list->GetItem(i)));
  return texts;
}

// Reads one entry per line and accepts CR, LF or CR LF as the line end. Lines for which TextToXCN
// gives null are skipped, and empty text gives an empty list, not null.
TRef<IHL7XCNList> LinesToXCNList(const std::string& text) {
  TRef<TXCNDecoder> list = MakeRef<TXCNDecoder>();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    TRef<IHL7XCN> xcn = TextToXCN(text.substr(start, end - start));
    if (xcn) list->Add(xcn);
    start = end + 1;
    // Steps over the LF of a CR LF pair, which would otherwise count as an empty line. In "a\r\nb"
    // the line ends at 1, `start` becomes 2 and then 3, where "b" begins. The size test comes
    // first so that a CR at the very end doesn't lead to a read beyond the text.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  return TRef<IHL7XCNList>(list.get());
}

// Raises kNotValidBoolean with the offending text instead of taking unknown text as false, so a
// garbled answer can't pass for a "no".
bool StrictBoolean(const std::string& text) {
  bool value = false;
  if (!TryStrToBool(text, value)) throw EHL7ResponseException(kNotValidBoolean, {text});
  return value;
}

// The column named `name` (without regard to case) of type `dataType` (exactly), or -1.
int FindColumn(const TStoredProcedureResult& result, const std::string& name,
               const std::string& dataType) {
  // Name and type must match in the same column: one with the right name but another type counts
  // as missing. Of several matches the first wins.
  for (std::size_t i = 0; i < result.Columns.size(); ++i) {
    if (SameText(result.Columns[i].Name, name) && result.Columns[i].DataType == dataType)
      return static_cast<int>(i);
  }
  return -1;
}

// The text of a single-value column in the first row, checked against the operation's rules.
std::string ReadField(const TUserOperation& operation, const TStoredProcedureResult& result,
                      const std::string& name, const std::string& dataType) {
  // The row rule also picks the error message: operations that accept any number of rows report
  // kUnexpectedReplyUpgrade, the stricter ones kUnexpectedResponse.
  const bool strict = operation.Rows != W::AnyRows;
  const char* message = strict ? kUnexpectedResponse : kUnexpectedReplyUpgrade;
  const int column = FindColumn(result, name, dataType);
  // The column is required under every row rule, even when the result has no rows.
  if (column < 0) throw EHL7ResponseException(message);
  if (operation.Rows == W::ExactlyOne && result.Rows.size() != 1)
    throw EHL7ResponseException(message);
  if (operation.Rows == W::AtLeastOne && result.Rows.empty()) throw EHL7ResponseException(message);
  // Under AnyRows an empty result is valid and reads as empty text, which the decoders turn into
  // the empty level, the empty set or ucUnknown. A null first row reads as empty text too,
  // whatever the row rule.
  if (result.Rows.empty() || !result.Rows.front()) return "";
  return result.Rows.front()->GetField_Value(column);
}

// Looks at the first column only, which must have the expected name and the type "ST". If it
// doesn't match, the list stays as it is and no exception is raised, unlike in ReadField.
// Otherwise the values are added after what the list already holds.
void ReadList(const TStoredProcedureResult& result, const std::string& name, TStringList& list) {
  if (result.Columns.empty() || !SameText(result.Columns.front().Name, name) ||
      result.Columns.front().DataType != "ST")
    return;
  // The update bracket makes the additions one change to the list. A null row still adds an entry,
  // an empty one, so entries keep step with the rows.
  list.BeginUpdate();
  for (const auto& row : result.Rows) list.Add(row ? row->GetField_Value(0) : std::string());
  list.EndUpdate();
}

// The mutex and the check below are function-local statics, created on first use, so a check can
// be installed even while other files' statics are still being initialised.
std::mutex& CheckLock() {
  static std::mutex lock;
  return lock;
}
// Returns a reference to the shared check. Read or assign it only while holding CheckLock.
TPasswordChannelCheck& PasswordChannelCheck() {
  static TPasswordChannelCheck check;
  return check;
}
// Asks the installed check, or ServerConnectionIsConfidential when none is installed, whether a
// password may go to this server.
bool PasswordChannelIsConfidential(const std::string& serverName) {
  TPasswordChannelCheck check;
  {
    // Only the copy is made under the lock and the check runs after its release. A slow check
    // therefore doesn't hold up other threads, and a check that itself calls
    // SetPasswordChannelCheck doesn't deadlock.
    std::lock_guard<std::mutex> guard(CheckLock());
    check = PasswordChannelCheck();
  }
  return check ? check(serverName) : ServerConnectionIsConfidential(serverName);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Enumerations

const std::vector<std::string>& UserFlagTexts() {
  // The position of each text is the ordinal of its TUserFlag, both for sending and for reading. A
  // flag added to the enumeration needs its text at the same position; swapping two texts would
  // silently swap the flags' meaning on the wire. The same holds for the lists that follow.
  static const std::vector<std::string> texts = {"RequirePasswordChange", "AddQDRoutingIDs",
                                                 "Disabled", "Expired", "NeverExpires"};
  return texts;
}
const std::vector<std::string>& UserTypeTexts() {
  static const std::vector<std::string> texts = {"Password", "PGP", "PKI", "PKICA", "GNUPG"};
  return texts;
}
// "Unknown" is a text like the others, so a server that sends it and one that sends something
// unrecognised both lead to ucUnknown.
const std::vector<std::string>& UserCategoryTexts() {
  static const std::vector<std::string> texts = {"Unknown", "PasswordBased", "KeyBased"};
  return texts;
}
const std::vector<std::string>& UserSearchTypeTexts() {
  static const std::vector<std::string> texts = {"Username_Exact", "Username_StartsWith",
                                                 "Username_Contains", "ProviderXCN_ID"};
  return texts;
}
const std::vector<std::string>& RoleSearchTypeTexts() {
  static const std::vector<std::string> texts = {"RoleName_Exact", "RoleName_StartsWith",
                                                 "RoleName_Contains"};
  return texts;
}
const std::vector<std::string>& PermissionSearchTypeTexts() {
  static const std::vector<std::string> texts = {"Permissions_Exact", "Permissions_All",
                                                 "Permissions_Any"};
  return texts;
}
// These texts carry the prefix "UserFlagMatchFilterLogic_", while flags, user types and categories
// go out as bare names.
const std::vector<std::string>& UserFlagMatchFilterLogicTexts() {
  static const std::vector<std::string> texts = {
      "UserFlagMatchFilterLogic_NoFilter", "UserFlagMatchFilterLogic_Exact",
      "UserFlagMatchFilterLogic_All", "UserFlagMatchFilterLogic_Any"};
  return texts;
}

std::vector<std::string> UserFlagsToNames(TUserFlags flags) {
  return SetToNames(flags, UserFlagTexts());
}
std::vector<std::string> UserTypesToNames(TUserTypes types) {
  return SetToNames(types, UserTypeTexts());
}
TUserFlags TextToUserFlags(const std::string& text) {
  return TextToSet<TUserFlag>(text, UserFlagTexts());
}
TUserTypes TextToUserTypes(const std::string& text) {
  return TextToSet<TUserType>(text, UserTypeTexts());
}
// Unlike the set readers, this doesn't trim: " KeyBased" with its leading blank gives ucUnknown.
TUserCategory TextToUserCategory(const std::string& text) {
  const auto& texts = UserCategoryTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (SameText(text, texts[i])) return static_cast<TUserCategory>(i);
  }
  return TUserCategory::ucUnknown;
}

// The legacy text must not contain a comma, since WireTextToUserLevel takes the first comma as the
// border between the two forms. The assertion runs while the parameters are being built, so before
// anything is sent.
std::string UserLevelToWireText(const TUserLevel& level) {
  HALYARD_ASSERT(UserLevelIsValid(level), "a level sent to the server must be valid");
  return UserLevelToLegacyText(level) + "," + UserLevelToText(level);
}

// Only the second form is used; the legacy text before the comma is dropped without a look. The
// stored text may contain commas itself: "a,b,c" is read from "b,c".
TUserLevel WireTextToUserLevel(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return EmptyUserLevel();
  return StrToUserLevel(text.substr(comma + 1), udEmpty);
}

// ---------------------------------------------------------------------------------------------
// The table

const std::vector<TUserOperation>& UserOperations() {
  // Built on the first call and kept until the program ends, so references to its rows stay valid.
  // The rows copy the parameter vectors at the top, so the first call must not come from another
  // file's static initialiser, which might run before those vectors exist.
  static const std::vector<TUserOperation> operations = MakeOperations();
  return operations;
}

// Numbers start at 1 and positions at 0: operation 12 is found at position 11. The valid range is
// 1 to 56; operations 57 and 58, the server name, are answered locally and have no row.
const TUserOperation& UserOperation(int number) {
  HALYARD_ASSERT(number >= 1 && number <= static_cast<int>(UserOperations().size()),
                 "no such user subsystem operation");
  return UserOperations()[static_cast<std::size_t>(number - 1)];
}

// Pairs arguments and parameter specs by position: args[i] supplies the value for Params[i]. The
// result can be shorter than `args`, because an absent optional list yields no parameter. The
// order of a method's braces in its call of Run must therefore follow the table row.
std::vector<TStoredProcedureParam> BuildUserParams(const TUserOperation& operation,
                                                   const std::vector<TUserArg>& args) {
  HALYARD_ASSERT(args.size() == operation.Params.size(), "argument count of a user operation");
  std::vector<TStoredProcedureParam> params;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const TUserParamSpec& spec = operation.Params[i];
    const TUserArg& arg = args[i];
    // Tests the variant before std::get reads it, so an argument in the wrong position is reported
    // as a mismatch with the table instead of as std::bad_variant_access.
    auto expect = [&](bool matches) {
      HALYARD_ASSERT(matches, "argument kind of a user operation");
    };
    switch (spec.Kind) {
      case K::Text:
        expect(std::holds_alternative<std::string>(arg));
        params.push_back(TStoredProcedureParam::Text(spec.Name, std::get<std::string>(arg)));
        break;
      case K::Integer:
        expect(std::holds_alternative<std::int32_t>(arg));
        // Numbers travel as decimal text, so 25 is sent as "25" and -1 as "-1". No range is
        // checked here.
        params.push_back(
            TStoredProcedureParam::Text(spec.Name, std::to_string(std::get<std::int32_t>(arg))));
        break;
      case K::Boolean:
        expect(std::holds_alternative<bool>(arg));
        // The words are fixed here and don't depend on any locale.
        params.push_back(
            TStoredProcedureParam::Text(spec.Name, std::get<bool>(arg) ? "True" : "False"));
        break;
      case K::Level:
        expect(std::holds_alternative<TUserLevel>(arg));
        params.push_back(
            TStoredProcedureParam::Text(spec.Name, UserLevelToWireText(std::get<TUserLevel>(arg))));
        break;
      // Absent and empty differ: std::monostate leaves the parameter out altogether, while an
      // empty vector falls through and is sent as a parameter without values. AddRole without
      // cascading roles thus sends two parameters, with an empty list three.
      case K::OptionalList:
        if (std::holds_alternative<std::monostate>(arg)) break;
        [[fallthrough]];
      case K::List:
        expect(std::holds_alternative<std::vector<std::string>>(arg));
        params.push_back(
            TStoredProcedureParam::List(spec.Name, std::get<std::vector<std::string>>(arg)));
        break;
      // An empty set is still sent, as a list without names.
      case K::Flags:
        expect(std::holds_alternative<TUserFlags>(arg));
        params.push_back(
            TStoredProcedureParam::List(spec.Name, UserFlagsToNames(std::get<TUserFlags>(arg))));
        break;
      case K::Types:
        expect(std::holds_alternative<TUserTypes>(arg));
        params.push_back(
            TStoredProcedureParam::List(spec.Name, UserTypesToNames(std::get<TUserTypes>(arg))));
        break;
      // The argument must hold a TRef, but that may be null: XCNListTexts turns it into an empty
      // list and the parameter is still sent.
      case K::XCNList:
        expect(std::holds_alternative<TRef<IHL7XCNList>>(arg));
        params.push_back(
            TStoredProcedureParam::List(spec.Name, XCNListTexts(std::get<TRef<IHL7XCNList>>(arg))));
        break;
    }
  }
  return params;
}

// Decodes the result by the row's reply kind and fills only the matching members of the reply; the
// others keep their initial values. List replies go to the caller's `list` instead, which must
// then not be null.
TUserReply ReadUserReply(const TUserOperation& operation, const TStoredProcedureResult& result,
                         TStringList* list) {
  TUserReply reply;
  // A lambda, so that the column and row checks run only for the kinds that read a single field.
  // List replies must not go through them.
  auto field = [&] { return ReadField(operation, result, operation.Column, operation.DataType); };
  switch (operation.Reply) {
    // Nothing in the result is looked at. For these operations success means that Execute returned
    // without an exception.
    case R::None:
      break;
    // Cleared before reading, so a reply without the expected column leaves the list empty and no
    // old entries survive.
    case R::ListReplaced:
      HALYARD_ASSERT(list != nullptr, "a list reply needs a list");
      list->Clear();
      ReadList(result, operation.Column, *list);
      break;
    // Adds to the caller's entries. A caller that reuses a list has to clear it first.
    case R::List:
      HALYARD_ASSERT(list != nullptr, "a list reply needs a list");
      ReadList(result, operation.Column, *list);
      break;
    case R::Boolean:
      reply.Boolean = StrictBoolean(field());
      break;
    // Goes through IsTrueText, not StrictBoolean, so unrecognised text doesn't raise
    // kNotValidBoolean here.
    case R::LooseBoolean:
      reply.Boolean = IsTrueText(field());
      break;
    case R::Level:
      reply.Level = WireTextToUserLevel(field());
      break;
    case R::Flags:
      reply.Flags = TextToUserFlags(field());
      break;
    case R::Types:
      reply.Types = TextToUserTypes(field());
      break;
    case R::Category:
      reply.Category = TextToUserCategory(field());
      break;
    case R::DateTime:
      reply.DateTime = HL7TSToDateTime(field(), 0);
      break;
    case R::XCNList:
      reply.XCNList = LinesToXCNList(field());
      break;
    // Both columns are required whatever the answer is: a reply with a false "Valid" but no "User
    // Level" column still raises. This also applies to operation 17, whose caller doesn't use the
    // level.
    case R::ValidUser:
      reply.Boolean = StrictBoolean(field());
      reply.Level = WireTextToUserLevel(ReadField(operation, result, "User Level", "ST"));
      break;
    // The date column is needed only when "EverAccessed" is true. Otherwise it isn't read at all
    // and DateTime keeps its initial value.
    case R::LastAccess:
      reply.Boolean = StrictBoolean(field());
      if (reply.Boolean)
        reply.DateTime = HL7DTToDateTime(ReadField(operation, result, "LastAccessDate", "DT"));
      break;
    case R::AllTypes: {
      // The text is thrown away; the call is made for its exceptions. Once it returns, the column
      // is known to exist, so FindColumn below can't give -1.
      field();  // checks the column and the rows
      const int column = FindColumn(result, operation.Column, operation.DataType);
      // Unites the types of all rows, each of which may itself be a comma-separated list. Rows
      // "Password" (1) and "PGP,PKI" (2 | 4 = 6) give Bits 7.
      for (const auto& row : result.Rows) {
        if (row) reply.Types.Bits |= TextToUserTypes(row->GetField_Value(column)).Bits;
      }
      break;
    }
  }
  return reply;
}

// Applies to the calls that fetch the check from now on; one that has already copied the old check
// finishes with it. An empty check brings back ServerConnectionIsConfidential.
void SetPasswordChannelCheck(TPasswordChannelCheck check) {
  std::lock_guard<std::mutex> guard(CheckLock());
  PasswordChannelCheck() = std::move(check);
}

// ---------------------------------------------------------------------------------------------
// TUserSubsystem_Remote

TUserReply TUserSubsystem_Remote::Run(int number, const std::vector<TUserArg>& args,
                                      TStringList* list) {
  // Lookup, server name and parameters come before any traffic, so a bad number, an unset server
  // or a mismatched argument fails locally.
  const TUserOperation& operation = UserOperation(number);
  // A copy, so that the channel check and the transmission below are about the same server name.
  const std::string server = ServerName();
  std::vector<TStoredProcedureParam> params = BuildUserParams(operation, args);
  // Must stay ahead of Execute: once the call is made the password has left the program.
  // Operations without a password skip the check and run over any channel.
  if (operation.CarriesPassword && !PasswordChannelIsConfidential(server))
    throw EHL7ConfigError(kPasswordNeedsConfidentialChannel);
  TStoredProcedureResult result;
  try {
    result = StoredProcedureClient()->Execute(THL7MessageType::mtORU_W, server,
                                              kUserSubsystemEvent, kUserSubsystemQueryTag,
                                              operation.Procedure, params);
  } catch (const EHL7ResponseException& e) {
    // When the response carries the server's own exception, that one is raised here, so the caller
    // sees the actual cause and not just a failed response. Without one the original exception
    // passes on unchanged.
    if (e.RemoteException()) e.RemoteException()->Raise();
    throw;
  }
  // Stands outside the try block: an EHL7ResponseException raised for a badly shaped reply goes
  // straight to the caller.
  return ReadUserReply(operation, result, list);
}

// Run calls this for each operation, so the exception for an unset name comes from any
// administration call, not only from a direct query.
std::string TUserSubsystem_Remote::ServerName() {
  if (FServerName.empty()) throw EHL7RemoteServerNotSet(kRemoteServerNotSet);
  return FServerName;
}

// Accepts any text and contacts nobody. An empty name puts the object back in the unset state, and
// a new name counts from the next call of Run.
void TUserSubsystem_Remote::SetServerName(const std::string& serverName) {
  FServerName = serverName;
}

namespace {

// Keeps the difference between no list and an empty one: a null pointer becomes std::monostate and
// the parameter is omitted, while a list without entries is sent as such. Also used for the role
// filter of SearchUserNames.
TUserArg Roles(const TStringList* roles) {
  if (!roles) return std::monostate{};
  return StringListValues(*roles);
}
TUserArg Values(const TStringList& list) { return StringListValues(list); }

}  // namespace

void TUserSubsystem_Remote::AddRole(const std::string& roleName, const TUserLevel& userLevel,
                                    const std::optional<std::vector<std::string>>& cascadingRoles) {
  // Both branches are wrapped in TUserArg because a vector and std::monostate have no common type
  // for the conditional operator.
  Run(1, {roleName, userLevel,
          cascadingRoles ? TUserArg(*cascadingRoles) : TUserArg(std::monostate{})});
}
void TUserSubsystem_Remote::AddRolesToRole(const std::string& roleName,
                                           const TStringList& newRoleParents) {
  Run(2, {roleName, Values(newRoleParents)});
}
void TUserSubsystem_Remote::AddRolesToRole(const std::string& roleName,
                                           const std::vector<std::string>& newRoleParents) {
  // Sends the same procedure and parameters as the overload above; only the source of the values
  // differs.
  Run(3, {roleName, newRoleParents});
}
void TUserSubsystem_Remote::AddRolesToUser(const std::string& userName, const TStringList& roles) {
  Run(4, {userName, Values(roles)});
}
void TUserSubsystem_Remote::AddRoleToUser(const std::string& userName,
                                          const std::string& roleName) {
  Run(5, {userName, roleName});
}
void TUserSubsystem_Remote::Adduser(const std::string& userName, const std::string& password,
                                    TUserType userType, const TUserLevel& userLevel,
                                    TUserFlags userFlags, const TStringList* roles,
                                    const TRef<IHL7XCNList>& xcnList) {
  // The user type goes as text, so it is converted here and its table row says K::Text. A null
  // `roles` leaves out the sixth of the seven parameters, while a null `xcnList` is still sent as
  // an empty list.
  Run(6, {userName, password, EnumText(userType, UserTypeTexts()), userLevel, userFlags,
          Roles(roles), xcnList});
}
void TUserSubsystem_Remote::Alterpassword(const std::string& userName,
                                          const std::string& newPassword) {
  // Refused with kPasswordNeedsConfidentialChannel, before anything is sent, when the channel to
  // the server isn't confidential.
  Run(7, {userName, newPassword});
}
void TUserSubsystem_Remote::AlterUserlevel(const std::string& userName,
                                           const TUserLevel& userLevel) {
  Run(8, {userName, userLevel});
}
void TUserSubsystem_Remote::DeleteUser(const std::string& userName) { Run(9, {userName}); }
void TUserSubsystem_Remote::RetrieveUsernames(TUserType userType, TStringList& result) {
  // Wraps the single type in a set because the parameter is a list of types: utPKI is sent as a
  // list with the one name "PKI".
  Run(10, {TUserTypes{userType}}, &result);
}
// A user without entries gives an empty list, not null. A result that doesn't have exactly one row
// raises.
TRef<IHL7XCNList> TUserSubsystem_Remote::RetrieveUserXCNList(const std::string& userName) {
  return Run(11, {userName}).XCNList;
}
void TUserSubsystem_Remote::SearchUserNames(const std::string& searchFilter,
                                            std::int32_t maxMatches, TUserSearchType searchType,
                                            TUserTypes userTypes, const TStringList* roleFilter,
                                            TUserFlags userFlags,
                                            TUserFlagMatchFilterLogic matchLogic,
                                            TStringList& result) {
  // The matches are added to `result`, which isn't cleared. A null `roleFilter` sends no filter,
  // whereas an empty one is sent as an empty list.
  Run(12,
      {searchFilter, maxMatches, EnumText(searchType, UserSearchTypeTexts()), userTypes,
       Roles(roleFilter), userFlags, EnumText(matchLogic, UserFlagMatchFilterLogicTexts())},
      &result);
}
void TUserSubsystem_Remote::AddXCNListToUser(const std::string& userName,
                                             const TRef<IHL7XCNList>& xcnList) {
  Run(13, {userName, xcnList});
}
void TUserSubsystem_Remote::AddXCNListToUsers(const TStringList& userNames,
                                              const TRef<IHL7XCNList>& xcnList) {
  Run(14, {Values(userNames), xcnList});
}
void TUserSubsystem_Remote::AlterRoleUserLevel(const std::string& roleName,
                                               const TUserLevel& userLevel) {
  Run(15, {roleName, userLevel});
}
// The server does the combining; this only sends the specific level with the role names and
// decodes the level that comes back.
TUserLevel TUserSubsystem_Remote::CalculateEffectivePrivileges(const TUserLevel& specificUserLevel,
                                                               const TStringList& roles) {
  return Run(16, {specificUserLevel, Values(roles)}).Level;
}
bool TUserSubsystem_Remote::IsValidUsername(const std::string& userName) {
  return Run(17, {userName}).Boolean;
}
bool TUserSubsystem_Remote::IsValidUsername(const std::string& userName, TUserLevel& userLevel) {
  // `userLevel` is assigned only after Run has returned, so it keeps its value when the call
  // raises. It is overwritten even when the answer is false.
  TUserReply reply = Run(18, {userName});
  userLevel = reply.Level;
  return reply.Boolean;
}
void TUserSubsystem_Remote::RemoveRole(const std::string& roleName) { Run(19, {roleName}); }
void TUserSubsystem_Remote::RemoveRoleFromUser(const std::string& userName,
                                               const std::string& roleName) {
  Run(20, {userName, roleName});
}
void TUserSubsystem_Remote::ReplaceUserXCNList(const std::string& userName,
                                               const TRef<IHL7XCNList>& xcnList) {
  Run(21, {userName, xcnList});
}
void TUserSubsystem_Remote::RemoveXCNListFromUser(const std::string& userName,
                                                  const TRef<IHL7XCNList>& xcnList) {
  Run(22, {userName, xcnList});
}
void TUserSubsystem_Remote::RenameRole(const std::string& oldRoleName,
                                       const std::string& newRoleName) {
  Run(23, {oldRoleName, newRoleName});
}
void TUserSubsystem_Remote::RenameUser(const std::string& oldUserName,
                                       const std::string& newUserName) {
  Run(24, {oldUserName, newUserName});
}
void TUserSubsystem_Remote::ListRolesForUser(const std::string& userName, TStringList& result) {
  Run(25, {userName}, &result);
}
void TUserSubsystem_Remote::RemoveRolesFromRole(const std::string& roleName,
                                                const TStringList& roleParentsToRemove) {
  Run(26, {roleName, Values(roleParentsToRemove)});
}
void TUserSubsystem_Remote::RemoveRolesFromUser(const std::string& userName,
                                                const TStringList& roles) {
  Run(27, {userName, Values(roles)});
}
void TUserSubsystem_Remote::RemoveXCNListFromUsers(const TStringList& userNames,
                                                   const TRef<IHL7XCNList>& xcnList) {
  Run(28, {Values(userNames), xcnList});
}
bool TUserSubsystem_Remote::RequiresPasswordChange(const std::string& userName) {
  return Run(29, {userName}).Boolean;
}
TDateTime TUserSubsystem_Remote::RetrievePasswordLastChanged(const std::string& userName) {
  return Run(30, {userName}).DateTime;
}
void TUserSubsystem_Remote::RetrieveRoleNames(TStringList& result) { Run(31, {}, &result); }
TUserLevel TUserSubsystem_Remote::RetrieveRoleSpecificPrivileges(const std::string& roleName) {
  return Run(32, {roleName}).Level;
}
TUserLevel TUserSubsystem_Remote::RetrieveRoleEffectivePrivileges(const std::string& roleName) {
  return Run(33, {roleName}).Level;
}
void TUserSubsystem_Remote::RetrieveRoleParents(const std::string& roleName,
                                                bool includeCascadingParents,
                                                TStringList& result) {
  // Replaces the contents of `result`, as does the next method, while the other list queries add
  // to it. The clearing happens only after the reply has arrived, so a failed call leaves the list
  // as it was.
  Run(34, {roleName, includeCascadingParents}, &result);
}
void TUserSubsystem_Remote::RetrieveRolesWithParentRole(const std::string& parentRoleName,
                                                        bool inheritedRoles,
                                                        TStringList& result) {
  Run(35, {parentRoleName, inheritedRoles}, &result);
}
TUserCategory TUserSubsystem_Remote::RetrieveUserCategory(const std::string& userName) {
  return Run(36, {userName}).Category;
}
TUserLevel TUserSubsystem_Remote::RetrieveUserLevel(const std::string& userName) {
  return Run(37, {userName}).Level;
}
TUserFlags TUserSubsystem_Remote::RetrieveUserFlags(const std::string& userName) {
  return Run(38, {userName}).Flags;
}
TDateTime TUserSubsystem_Remote::RetrieveUserLastAccessDate(const std::string& userName) {
  // Drops the reply's Boolean, which says whether there was any access, so the caller recognises
  // "never" by the date alone.
  return Run(39, {userName}).DateTime;
}
// Sends no type parameter at all. That isn't the same request as the overload below with an empty
// set, which sends "UserType" as an empty list.
void TUserSubsystem_Remote::RetrieveUsernames(TStringList& result) { Run(40, {}, &result); }
void TUserSubsystem_Remote::RetrieveUsernames(TUserTypes userTypes, TStringList& result) {
  Run(41, {userTypes}, &result);
}
TUserLevel TUserSubsystem_Remote::RetrieveUserNonInheritedPermissions(const std::string& userName) {
  return Run(42, {userName}).Level;
}
TUserTypes TUserSubsystem_Remote::RetrieveUserTypes(const std::string& userName) {
  return Run(43, {userName}).Types;
}
bool TUserSubsystem_Remote::RoleHasParentRole(const std::string& roleName,
                                              const std::string& parentRole, bool inheritedRoles) {
  return Run(44, {roleName, parentRole, inheritedRoles}).Boolean;
}
void TUserSubsystem_Remote::SearchRoleNames(const std::string& searchFilter,
                                            std::int32_t maxMatches, TRoleSearchType searchType,
                                            TStringList& result) {
  Run(45, {searchFilter, maxMatches, EnumText(searchType, RoleSearchTypeTexts())}, &result);
}
void TUserSubsystem_Remote::SetUserFlag(const std::string& userName, TUserFlag userFlag,
                                        bool value) {
  // Names a single flag, so unlike the flag set of Adduser the request says nothing about the
  // user's other flags.
  Run(46, {userName, EnumText(userFlag, UserFlagTexts()), value});
}
bool TUserSubsystem_Remote::UserExists(const std::string& userName) {
  return Run(47, {userName}).Boolean;
}
bool TUserSubsystem_Remote::RoleExists(const std::string& roleName) {
  return Run(48, {roleName}).Boolean;
}
void TUserSubsystem_Remote::SearchRoleNamesByPermissions(const TUserLevel& userLevelFilter,
                                                         std::int32_t maxMatches,
                                                         TPermissionSearchType searchType,
                                                         bool invertedSearch,
                                                         bool specifiedPermissionsOnly,
                                                         TStringList& result) {
  // The level filter must be valid, as UserLevelToWireText asserts it. The order of the two
  // booleans matters: both have the same type, so BuildUserParams couldn't detect a swap.
  Run(49,
      {userLevelFilter, maxMatches, EnumText(searchType, PermissionSearchTypeTexts()),
       invertedSearch, specifiedPermissionsOnly},
      &result);
}
void TUserSubsystem_Remote::SearchUserNamesByPermissions(
    const TUserLevel& userLevelFilter, std::int32_t maxMatches, TPermissionSearchType searchType,
    bool invertedSearch, bool specifiedPermissionsOnly, TUserTypes userTypes, TUserFlags userFlags,
    TUserFlagMatchFilterLogic matchLogic, TStringList& result) {
  // Takes the first five arguments in the same order as the role search, then the user types, the
  // flags and the logic for matching them. The types travel under the name "UserType" here, but as
  // "UserTypes" in SearchUserNames.
  Run(50,
      {userLevelFilter, maxMatches, EnumText(searchType, PermissionSearchTypeTexts()),
       invertedSearch, specifiedPermissionsOnly, userTypes, userFlags,
       EnumText(matchLogic, UserFlagMatchFilterLogicTexts())},
      &result);
}
// Raises when the server answers without a row, so an empty set means that its rows named no known
// type.
TUserTypes TUserSubsystem_Remote::SupportedUserTypes() { return Run(51, {}).Types; }
void TUserSubsystem_Remote::AddRolesToUsers(const TStringList& userNames,
                                            const TStringList& roles) {
  Run(52, {Values(userNames), Values(roles)});
}
void TUserSubsystem_Remote::Adduser(const std::string& userName, const std::string& password,
                                    TUserType userType, const TUserLevel& userLevel,
                                    TUserFlags userFlags, const std::vector<std::string>* roles,
                                    const TRef<IHL7XCNList>& xcnList) {
  // Same wire form as operation 6, with the roles taken from a vector. A null pointer again omits
  // the parameter, and the password check applies here as well.
  Run(53, {userName, password, EnumText(userType, UserTypeTexts()), userLevel, userFlags,
           roles ? TUserArg(*roles) : TUserArg(std::monostate{}), xcnList});
}
void TUserSubsystem_Remote::GenerateRolesMatchingUserPermissionSets(TStringList& result) {
  Run(54, {}, &result);
}
void TUserSubsystem_Remote::ClearRedundantNonInheritedUserPermissions(
    const TStringList& usersToAffect, TStringList& result) {
  // `result` receives the names from the "AffectedUsers" column, added after any entries it
  // already has.
  Run(55, {Values(usersToAffect)}, &result);
}
void TUserSubsystem_Remote::RemoveRolesFromUsers(const TStringList& userNames,
                                                 const TStringList& roles) {
  Run(56, {Values(userNames), Values(roles)});
}

// ---------------------------------------------------------------------------------------------
// Registration

namespace {
// Registering and unregistering must use the same interface name, class name and mode, so both
// take them from these constants.
constexpr const char* kRemoteInterface = "IUserSubsystemControllerRemote";
constexpr const char* kRemoteRuntimeMode = "RUNTIME";
}  // namespace

// The class is made creatable first and only then bound to the interface, so the binding doesn't
// refer to a class that can't be created yet.
void RegisterUserSubsystemRemote() {
  RegisterCreatableObject<TUserSubsystem_Remote>(TUserSubsystem_Remote::kClassName);
  Registrar().RegisterObject(kRemoteInterface, TUserSubsystem_Remote::kClassName, kRemoteRuntimeMode,
                             TBaseClass::bcebObject);
}

// Undoes the registration in reverse order: the binding goes first, so that it doesn't outlive the
// class it names.
void UnregisterUserSubsystemRemote() {
  Registrar().UnRegisterObject(kRemoteInterface, TUserSubsystem_Remote::kClassName, kRemoteRuntimeMode,
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(TUserSubsystem_Remote::kClassName);
}

}  // namespace halyard
