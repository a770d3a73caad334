// The remote user subsystem against a scripted stored-procedure client: what each operation
// sends, how each reply is read, and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "security/RegisterSecurity.h"
#include "security/UserSubsystemRemote.h"
#include "support/FakeStoredProcedureClient.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using TParams = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The empty level as the server receives it: legacy mask, comma, stored form.
constexpr const char* kEmptyLevelWire = "0,v1=0;v2=41,$00";

// Keeps the order given. An empty initializer gives an empty list, which the RemoveRolesFromUsers
// case uses to send a list parameter without values.
TStringList UserStrings(std::initializer_list<const char*> values) {
  TStringList list;
  for (const char* value : values) list.Add(value);
  return list;
}

// Copies the list into a vector so that a test can compare contents and order in one step and
// print both sides when they differ.
std::vector<std::string> UserValues(const TStringList& list) {
  std::vector<std::string> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(list[i]);
  return values;
}

// The texts parsed here are the same ones the request cases expect in XCNList, so those cases also
// prove that an identity survives the way from text to object and back.
TRef<IHL7XCNList> TwoDoctors() {
  TRef<TXCNDecoder> list = MakeRef<TXCNDecoder>();
  list->Add(TextToXCN("1234^Smith^John"));
  list->Add(TextToXCN("5678^Jones^Ann"));
  return TRef<IHL7XCNList>(list.get());
}

// Puts a scripted client and a password check behind the remote through two process-wide hooks.
// Both hooks read the fixture's members at the moment they are called, so a test can change FFake
// or FConfidential halfway and the next operation sees the change.
class UserSubsystemRemote : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterSecurity();
    // Hands out whatever FFake holds at the time of the call. The table tests rely on this when
    // they put in a new client for each case without setting the hook again.
    SetStoredProcedureClientAccessor([this] { return TRef<IStoredProcedureClient>(FFake); });
    // Notes the server it is asked about before answering, so a test can prove both that the check
    // ran and that it ran for the right server.
    SetPasswordChannelCheck([this](const std::string& server) {
      FCheckedServers.push_back(server);
      return FConfidential;
    });
    // Operations raise while no server name is set, so the fixture sets one for all tests that are
    // not about that failure.
    FRemote->SetServerName("Main");
  }
  void TearDown() override {
    // Both hooks hold a pointer to this fixture, which is destroyed after the test. Left in place,
    // they would reach into a dead object the next time they were called.
    SetStoredProcedureClientAccessor(nullptr);
    SetPasswordChannelCheck(nullptr);
  }

  // Reduces a recorded call to names and values in the order sent. A parameter sent with no values
  // appears with an empty vector, while one that was not sent does not appear at all. The IsList
  // mark is dropped, so it needs its own test. A call number that was not recorded throws through
  // at().
  TParams SentParams(std::size_t call = 0) const {
    TParams params;
    const auto calls = FFake->Calls();
    for (const auto& p : calls.at(call).Parameters) params.emplace_back(p.Name, p.Values);
    return params;
  }

  TRef<TFakeStoredProcedureClient> FFake = MakeRef<TFakeStoredProcedureClient>();
  TRef<TUserSubsystem_Remote> FRemote = MakeRef<TUserSubsystem_Remote>();
  // True by default so that the request tests can run Adduser and Alterpassword without preparing
  // the channel.
  bool FConfidential = true;
  std::vector<std::string> FCheckedServers;
};

// ---------------------------------------------------------------------------------------------
// Requests

TEST_F(UserSubsystemRemote, EachOperationSendsItsProcedureAndParametersInOrder) {
  // The same two names serve as roles and, in the operations on several users, as user names. What
  // matters is under which parameter they arrive and in which order.
  const TStringList roles = UserStrings({"Nurses", "Admins"});
  const std::vector<std::string> roleArray = {"Nurses", "Admins"};
  // Written in the opposite order to the expected names. The set keeps bits, not an order, so
  // RequirePasswordChange with bit 0x01 goes out before NeverExpires with bit 0x10.
  const TUserFlags flags{TUserFlag::ufNeverExpires, TUserFlag::ufRequirePasswordChange};
  // Also written back to front: the expected parameters have PGP before GNUPG, because names
  // follow the order of the enumeration.
  const TUserTypes types{TUserType::utGNUPG, TUserType::utPGP};
  // Each call receives the remote and a scratch list. Operations that return no names ignore the
  // list, which lets one signature serve the whole table.
  const struct Case {
    const char* name;
    std::function<void(TUserSubsystem_Remote&, TStringList&)> call;
    const char* procedure;
    // The full set of parameters in sending order. The name spelling is part of the expectation
    // and differs between procedures, for example Username for DeleteUser but UserName for
    // AddRolesToUser.
    TParams params;
  } cases[] = {
      {"AddRole with parents",
       [&](auto& r, auto&) { r.AddRole("Nurses", EmptyUserLevel(), roleArray); }, "AddRole",
       {{"RoleName", {"Nurses"}}, {"UserLevel", {kEmptyLevelWire}},
        {"CascadingRoles", {"Nurses", "Admins"}}}},
      {"AddRole without parents sends no list",
       [&](auto& r, auto&) { r.AddRole("Nurses", EmptyUserLevel(), std::nullopt); }, "AddRole",
       {{"RoleName", {"Nurses"}}, {"UserLevel", {kEmptyLevelWire}}}},
      {"AddRolesToRole list", [&](auto& r, auto&) { r.AddRolesToRole("R", roles); },
       "AddRolesToRole", {{"RoleName", {"R"}}, {"NewRoleParents", {"Nurses", "Admins"}}}},
      {"AddRolesToRole array", [&](auto& r, auto&) { r.AddRolesToRole("R", roleArray); },
       "AddRolesToRole", {{"RoleName", {"R"}}, {"NewRoleParents", {"Nurses", "Admins"}}}},
      {"AddRolesToUser", [&](auto& r, auto&) { r.AddRolesToUser("joe", roles); },
       "AddRolesToUser", {{"UserName", {"joe"}}, {"Roles", {"Nurses", "Admins"}}}},
      {"AddRoleToUser", [&](auto& r, auto&) { r.AddRoleToUser("joe", "R"); }, "AddRoleToUser",
       {{"Username", {"joe"}}, {"RoleName", {"R"}}}},
      {"Adduser without roles or identities",
       [&](auto& r, auto&) {
         // The cast picks the overload that takes a string list, since a bare nullptr would fit
         // the array overload as well. Null roles leave the Roles parameter out, but null
         // identities still send XCNList with no values.
         r.Adduser("joe", "pw", TUserType::utPKICA, EmptyUserLevel(), flags,
                   static_cast<const TStringList*>(nullptr), nullptr);
       },
       "Adduser",
       {{"Username", {"joe"}},
        {"Password", {"pw"}},
        {"UserType", {"PKICA"}},
        {"Userlevel", {kEmptyLevelWire}},
        {"UserFlags", {"RequirePasswordChange", "NeverExpires"}},
        {"XCNList", {}}}},
      {"Adduser with roles as an array and identities",
       [&](auto& r, auto&) {
         // With roles present, Roles goes between UserFlags and XCNList. The empty flag set is
         // still sent, as a parameter without values.
         r.Adduser("joe", "pw", TUserType::utPassword, EmptyUserLevel(), TUserFlags{},
                   &roleArray, TwoDoctors());
       },
       "Adduser",
       {{"Username", {"joe"}},
        {"Password", {"pw"}},
        {"UserType", {"Password"}},
        {"Userlevel", {kEmptyLevelWire}},
        {"UserFlags", {}},
        {"Roles", {"Nurses", "Admins"}},
        {"XCNList", {"1234^Smith^John", "5678^Jones^Ann"}}}},
      {"Alterpassword", [&](auto& r, auto&) { r.Alterpassword("joe", "new"); }, "Alterpassword",
       {{"Username", {"joe"}}, {"NewPassword", {"new"}}}},
      {"AlterUserlevel", [&](auto& r, auto&) { r.AlterUserlevel("joe", EmptyUserLevel()); },
       "AlterUserlevel", {{"Username", {"joe"}}, {"Userlevel", {kEmptyLevelWire}}}},
      {"DeleteUser", [&](auto& r, auto&) { r.DeleteUser("joe"); }, "DeleteUser",
       {{"Username", {"joe"}}}},
      {"RetrieveUsernames of one type",
       [&](auto& r, auto& l) { r.RetrieveUsernames(TUserType::utPKI, l); }, "RetrieveUsernames",
       {{"UserType", {"PKI"}}}},
      {"RetrieveUsernames of all types", [&](auto& r, auto& l) { r.RetrieveUsernames(l); },
       "RetrieveUsernames", {}},
      {"RetrieveUsernames of a type set",
       [&](auto& r, auto& l) { r.RetrieveUsernames(types, l); }, "RetrieveUsernames",
       {{"UserType", {"PGP", "GNUPG"}}}},
      {"SearchUserNames without a role filter",
       [&](auto& r, auto& l) {
         // The null role filter leaves RoleFilter out of the call, while the type and flag sets
         // are sent even when empty, as the next case shows.
         r.SearchUserNames("jo", 25, TUserSearchType::ustProviderXCN_ID, types, nullptr, flags,
                           TUserFlagMatchFilterLogic::ufmAny, l);
       },
       "SearchUserNames",
       {{"SearchFilter", {"jo"}},
        {"MaxMatches", {"25"}},
        {"SearchType", {"ProviderXCN_ID"}},
        {"UserTypes", {"PGP", "GNUPG"}},
        {"UserFlags", {"RequirePasswordChange", "NeverExpires"}},
        {"UserFlagMatchFilterLogic", {"UserFlagMatchFilterLogic_Any"}}}},
      {"SearchUserNames with a role filter",
       [&](auto& r, auto& l) {
         // Nothing is dropped or adjusted on the way: the empty search text travels as one empty
         // value, the limit -1 as the text -1, and the empty sets as parameters with no values.
         r.SearchUserNames("", -1, TUserSearchType::ustUsername_Exact, TUserTypes{}, &roles,
                           TUserFlags{}, TUserFlagMatchFilterLogic::ufmNoFilter, l);
       },
       "SearchUserNames",
       {{"SearchFilter", {""}},
        {"MaxMatches", {"-1"}},
        {"SearchType", {"Username_Exact"}},
        {"UserTypes", {}},
        {"RoleFilter", {"Nurses", "Admins"}},
        {"UserFlags", {}},
        {"UserFlagMatchFilterLogic", {"UserFlagMatchFilterLogic_NoFilter"}}}},
      {"AddXCNListToUser without a list sends an empty one",
       [&](auto& r, auto&) { r.AddXCNListToUser("joe", nullptr); }, "AddXCNListToUser",
       {{"Username", {"joe"}}, {"XCNList", {}}}},
      {"AddXCNListToUsers", [&](auto& r, auto&) { r.AddXCNListToUsers(roles, TwoDoctors()); },
       "AddXCNListToUsers",
       {{"Usernames", {"Nurses", "Admins"}}, {"XCNList", {"1234^Smith^John", "5678^Jones^Ann"}}}},
      {"RemoveXCNListFromUsers",
       [&](auto& r, auto&) { r.RemoveXCNListFromUsers(roles, nullptr); },
       "RemoveXCNListFromUsers", {{"Usernames", {"Nurses", "Admins"}}, {"XCNList", {}}}},
      {"RenameRole", [&](auto& r, auto&) { r.RenameRole("a", "b"); }, "RenameRole",
       {{"OldRolename", {"a"}}, {"NewRolename", {"b"}}}},
      {"RenameUser", [&](auto& r, auto&) { r.RenameUser("a", "b"); }, "RenameUser",
       {{"OldUsername", {"a"}}, {"NewUsername", {"b"}}}},
      {"RemoveRolesFromRole", [&](auto& r, auto&) { r.RemoveRolesFromRole("R", roles); },
       "RemoveRolesFromRole", {{"RoleName", {"R"}}, {"RoleParentsToRemove", {"Nurses", "Admins"}}}},
      {"RemoveRolesFromUser", [&](auto& r, auto&) { r.RemoveRolesFromUser("joe", roles); },
       "RemoveRolesFromUser", {{"UserName", {"joe"}}, {"Roles", {"Nurses", "Admins"}}}},
      {"RetrieveRoleParents", [&](auto& r, auto& l) { r.RetrieveRoleParents("R", true, l); },
       "RetrieveRoleParents", {{"RoleName", {"R"}}, {"IncludeCascadingParents", {"True"}}}},
      {"RetrieveRolesWithParentRole",
       [&](auto& r, auto& l) { r.RetrieveRolesWithParentRole("R", false, l); },
       "RetrieveRolesWithParentRole", {{"ParentRoleName", {"R"}}, {"InheritedRoles", {"False"}}}},
      {"SearchRoleNames",
       [&](auto& r, auto& l) { r.SearchRoleNames("Nu", 5, TRoleSearchType::rstRoleName_StartsWith, l); },
       "SearchRoleNames",
       {{"SearchFilter", {"Nu"}}, {"MaxMatches", {"5"}}, {"SearchType", {"RoleName_StartsWith"}}}},
      {"SetUserFlag",
       [&](auto& r, auto&) { r.SetUserFlag("joe", TUserFlag::ufAddQDRoutingIDs, true); },
       "SetUserFlag",
       {{"Username", {"joe"}}, {"UserFlag", {"AddQDRoutingIDs"}}, {"UserFlagValue", {"True"}}}},
      {"SearchRoleNamesByPermissions",
       [&](auto& r, auto& l) {
         // The two Booleans differ on purpose of the check: if they were swapped on the way,
         // InvertedSearch would arrive as False and the comparison would fail.
         r.SearchRoleNamesByPermissions(EmptyUserLevel(), 9, TPermissionSearchType::pstPermissions_All,
                                        true, false, l);
       },
       "SearchRoleNamesByPermissions",
       {{"UserLevelFilter", {kEmptyLevelWire}},
        {"MaxMatches", {"9"}},
        {"SearchType", {"Permissions_All"}},
        {"InvertedSearch", {"True"}},
        {"SpecifiedPermissionsOnly", {"False"}}}},
      {"SearchUserNamesByPermissions",
       [&](auto& r, auto& l) {
         // The Booleans are the other way round from the role search above, and a limit of 0 is
         // sent as it is. The type set goes under UserType here, whereas SearchUserNames sends it
         // under UserTypes.
         r.SearchUserNamesByPermissions(EmptyUserLevel(), 0,
                                        TPermissionSearchType::pstPermissions_Exact, false, true,
                                        types, flags, TUserFlagMatchFilterLogic::ufmExact, l);
       },
       "SearchUserNamesByPermissions",
       {{"UserLevelFilter", {kEmptyLevelWire}},
        {"MaxMatches", {"0"}},
        {"SearchType", {"Permissions_Exact"}},
        {"InvertedSearch", {"False"}},
        {"SpecifiedPermissionsOnly", {"True"}},
        {"UserType", {"PGP", "GNUPG"}},
        {"UserFlags", {"RequirePasswordChange", "NeverExpires"}},
        {"UserFlagMatchFilterLogic", {"UserFlagMatchFilterLogic_Exact"}}}},
      {"AddRolesToUsers", [&](auto& r, auto&) { r.AddRolesToUsers(roles, UserStrings({"X"})); },
       "AddRolesToUsers", {{"UserNames", {"Nurses", "Admins"}}, {"Roles", {"X"}}}},
      {"ClearRedundantNonInheritedUserPermissions",
       [&](auto& r, auto& l) { r.ClearRedundantNonInheritedUserPermissions(roles, l); },
       "ClearRedundantNonInheritedUserPermissions", {{"UsersToAffect", {"Nurses", "Admins"}}}},
      {"RemoveRolesFromUsers", [&](auto& r, auto&) { r.RemoveRolesFromUsers(roles, UserStrings({})); },
       "RemoveRolesFromUsers", {{"UserNames", {"Nurses", "Admins"}}, {"Roles", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new client for each case means that the single call counted below belongs to this case and
    // that index 0 is the right one to look at.
    FFake = MakeRef<TFakeStoredProcedureClient>();
    TStringList list;
    c.call(*FRemote, list);
    const auto calls = FFake->Calls();
    // Stops the test when nothing was sent, because the lines below index the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ProcedureName, c.procedure);
    // The query tag, trigger event, message type and server are the same for every operation in
    // the table, so they are checked here and not repeated in each case.
    EXPECT_EQ(calls[0].QueryTag, "IUserSubsystem");
    EXPECT_EQ(calls[0].TriggerEvent, "Z01");
    EXPECT_EQ(calls[0].MessageType, THL7MessageType::mtORU_W);
    EXPECT_EQ(calls[0].ServerName, "Main");
    // Pairs are compared one by one in order, so a missing, additional or misplaced parameter
    // fails just as a wrong value does.
    EXPECT_EQ(SentParams(), c.params);
  }
}

// Covers the mark that SentParams leaves out. Without it, a list holding one value could not be
// told from a single text in the other request tests.
TEST_F(UserSubsystemRemote, ListParametersTravelAsListsAndSingleValuesAsTexts) {
  // Null roles leave six parameters: user name, password, type and level as texts, then UserFlags
  // and XCNList as lists. Both lists are empty here, so the mark has to come from the kind of
  // parameter and not from the number of its values.
  FRemote->Adduser("joe", "pw", TUserType::utPassword, EmptyUserLevel(), TUserFlags{},
                   static_cast<const TStringList*>(nullptr), nullptr);
  const auto params = FFake->Calls().at(0).Parameters;
  // The expectations below are indexed by parameter position, so a different count must end the
  // test before the loop.
  ASSERT_EQ(params.size(), 6u);
  const bool expectList[] = {false, false, false, false, true, true};
  for (std::size_t i = 0; i < params.size(); ++i) {
    SCOPED_TRACE(params[i].Name);
    EXPECT_EQ(params[i].IsList, expectList[i]);
  }
}

// The level is turned into text while the call is being prepared, so an invalid one raises an
// assertion before the client is reached and the server receives nothing.
TEST_F(UserSubsystemRemote, InvalidLevelIsNeverSent) {
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { FRemote->AlterUserlevel("joe", InvalidUserLevel()); }, "a level sent");
  EXPECT_TRUE(FFake->Calls().empty());
}

// ---------------------------------------------------------------------------------------------
// Password operations

TEST_F(UserSubsystemRemote, PasswordsGoOnlyOverAConfidentialConnection) {
  const std::vector<std::string> roles = {"R"};
  // The three ways in which a password can leave the client. Both overloads of Adduser are listed
  // because each is an entry point of its own and must not get past the check.
  const struct Case {
    const char* name;
    std::function<void(TUserSubsystem_Remote&)> call;
  } cases[] = {
      {"Adduser", [](auto& r) {
         r.Adduser("joe", "pw", TUserType::utPassword, EmptyUserLevel(), TUserFlags{},
                   static_cast<const TStringList*>(nullptr), nullptr);
       }},
      {"Adduser with an array", [&](auto& r) {
         r.Adduser("joe", "pw", TUserType::utPassword, EmptyUserLevel(), TUserFlags{}, &roles,
                   nullptr);
       }},
      {"Alterpassword", [](auto& r) { r.Alterpassword("joe", "pw"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFake = MakeRef<TFakeStoredProcedureClient>();
    FCheckedServers.clear();
    // First the refusal, then the same call again with the channel confidential. Since nothing
    // else changes between the two, the difference in outcome comes from the check alone.
    FConfidential = false;
    ExpectRaises<EHL7ConfigError>([&] { c.call(*FRemote); },
                                  "Passwords are not sent over an unencrypted connection");
    EXPECT_TRUE(FFake->Calls().empty());
    // The check was asked exactly once and with the remote's server name, even though the call was
    // then refused.
    EXPECT_EQ(FCheckedServers, std::vector<std::string>{"Main"});
    FConfidential = true;
    c.call(*FRemote);
    // The refused attempt left nothing behind in the client, so the one call counted here is the
    // second attempt.
    EXPECT_EQ(FFake->Calls().size(), 1u);
  }
  // Other operations are not checked.
  FCheckedServers.clear();
  // The channel is still marked confidential here. The proof lies in the empty list of checked
  // servers: the check was not even asked.
  FRemote->DeleteUser("joe");
  EXPECT_TRUE(FCheckedServers.empty());
}

// With no check installed the connection counts as unencrypted, so the password is refused with
// the same error as when a check says no. The default is to refuse, not to send.
TEST_F(UserSubsystemRemote, WithoutAConnectionManagerPasswordsAreRefused) {
  SetPasswordChannelCheck(nullptr);
  ExpectRaises<EHL7ConfigError>([&] { FRemote->Alterpassword("joe", "pw"); },
                                "Passwords are not sent over an unencrypted connection");
  EXPECT_TRUE(FFake->Calls().empty());
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(UserSubsystemRemote, NoServerNameRaisesBeforeAnythingIsSent) {
  // A remote of its own is needed because the fixture has already given a server name to FRemote.
  TRef<TUserSubsystem_Remote> remote = MakeRef<TUserSubsystem_Remote>();
  ExpectRaises<EHL7RemoteServerNotSet>([&] { remote->ServerName(); }, "Remote servername not set");
  // Operations fetch the name through the same rule as ServerName, so they fail with the same
  // error and before the client is used.
  ExpectRaises<EHL7RemoteServerNotSet>([&] { remote->DeleteUser("joe"); },
                                       "Remote servername not set");
  EXPECT_TRUE(FFake->Calls().empty());
  // The missing name is not a lasting failure: once it is set, the same object answers normally.
  remote->SetServerName("Backup");
  EXPECT_EQ(remote->ServerName(), "Backup");
}

// A minimal error source with a single error, code 207 with its text, from which CreateFromERR can
// build a response error. It ignores the index because the count is 1.
class TUserOneErr : public TebInterfacedObject, public virtual IErrSegmentSource {
 public:
  int GetError_Code_Count() override { return 1; }
  TErrCodeAndLocation GetError_Code(int) override { return {"", "", "", "207", "No such user"}; }
};

TEST_F(UserSubsystemRemote, ServerExceptionIsRaisedInPlaceOfTheResponseError) {
  // The response error carries an exception made from the server's answer. The remote must raise
  // that inner one, so that a caller can catch a failed authentication by its own type.
  FFake->Fail("DeleteUser", EHL7ResponseException::CreateFromERR(
                                MakeRef<TUserOneErr>(),
                                std::make_unique<EHL7AuthenticationError>("No such user")));
  ExpectRaises<EHL7AuthenticationError>([&] { FRemote->DeleteUser("joe"); }, "No such user");

  // Without a server exception, and for any other failure, the error passes unchanged.
  FFake->Fail("RenameUser", EHL7ResponseException::CreateFromERR(MakeRef<TUserOneErr>(), nullptr));
  // The text is the same as in the case above, so only the exception type shows that the response
  // error itself came through. With no inner exception its message comes from the error segment.
  ExpectRaises<EHL7ResponseException>([&] { FRemote->RenameUser("a", "b"); }, "No such user");
  // This failure is not a response error, so there is nothing to unpack, and both its type and its
  // text must reach the caller.
  FFake->Fail("RemoveRole", EHL7FailedMethod(kServerRejectedCall));
  ExpectRaises<EHL7FailedMethod>([&] { FRemote->RemoveRole("R"); }, kServerRejectedCall);
}

// ---------------------------------------------------------------------------------------------
// Replies

TEST_F(UserSubsystemRemote, SingleValueReplies) {
  TUserLevel twoRights = TwoCapabilityUserLevel(0, 2);
  // The wire text is produced by the code's own writer, so the level cases prove that reader and
  // writer agree without spelling out the stored form.
  const std::string twoRightsWire = UserLevelToWireText(twoRights);
  // One reply structure serves all operations, and each fills only some of its members. The check
  // therefore looks at the members that belong to its operation.
  const struct Case {
    const char* name;
    // The operation's number, handed to UserOperation to find how the reply is to be read.
    // Renumbering the operations means changing these cases and those of the next test.
    int operation;
    std::vector<TStoredProcedureColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::function<void(const TUserReply&)> check;
  } cases[] = {
      {"level after the comma", 37, {{"User Level", "ST"}}, {{twoRightsWire}},
       [&](const TUserReply& r) { EXPECT_TRUE(UserLevelsEqual(r.Level, twoRights)); }},
      {"level column name without regard to case", 32, {{"x", "ST"}, {"specific privileges", "ST"}},
       {{"", twoRightsWire}},
       [&](const TUserReply& r) { EXPECT_TRUE(UserLevelsEqual(r.Level, twoRights)); }},
      {"legacy number alone is the empty level", 33, {{"Effective Privileges", "ST"}}, {{"5"}},
       [](const TUserReply& r) { EXPECT_TRUE(UserLevelsEqual(r.Level, EmptyUserLevel())); }},
      {"bad level text is the empty level", 16, {{"Effective User Level", "ST"}}, {{"5,junk"}},
       [](const TUserReply& r) { EXPECT_TRUE(UserLevelsEqual(r.Level, EmptyUserLevel())); }},
      {"flags by name, unknown ignored", 38, {{"User Flags", "ST"}},
       {{"disabled, NeverExpires,Sleepy"}},
       [](const TUserReply& r) {
         // The reply has a lower-case name, a blank after a comma and an unknown name. The first
         // two are tolerated and Sleepy is skipped without an error, so two flags remain.
         EXPECT_EQ(r.Flags, (TUserFlags{TUserFlag::ufDisabled, TUserFlag::ufNeverExpires}));
       }},
      {"types", 43, {{"User Types", "ST"}}, {{"PKI,gnupg"}},
       [](const TUserReply& r) {
         EXPECT_EQ(r.Types, (TUserTypes{TUserType::utPKI, TUserType::utGNUPG}));
       }},
      {"category without regard to case", 36, {{"User Category", "ST"}}, {{"keybased"}},
       [](const TUserReply& r) { EXPECT_EQ(r.Category, TUserCategory::ucKeyBased); }},
      {"unknown category", 36, {{"User Category", "ST"}}, {{"Robot"}},
       [](const TUserReply& r) { EXPECT_EQ(r.Category, TUserCategory::ucUnknown); }},
      {"password change read loosely", 29, {{"Requires Password Change", "ST"}}, {{"yes"}},
       [](const TUserReply& r) { EXPECT_TRUE(r.Boolean); }},
      {"password change not needed", 29, {{"Requires Password Change", "ST"}}, {{"N"}},
       [](const TUserReply& r) { EXPECT_FALSE(r.Boolean); }},
      {"strict Boolean as a number", 47, {{"User Exists", "ST"}}, {{"1"}},
       [](const TUserReply& r) { EXPECT_TRUE(r.Boolean); }},
      {"strict Boolean as a word", 48, {{"Role Exists", "ST"}}, {{"false"}},
       [](const TUserReply& r) { EXPECT_FALSE(r.Boolean); }},
      {"first of several rows", 44, {{"RoleHasParentRole", "ST"}}, {{"True"}, {"False"}},
       [](const TUserReply& r) { EXPECT_TRUE(r.Boolean); }},
      {"valid user with its level", 18, {{"Valid", "ST"}, {"User Level", "ST"}},
       {{"True", twoRightsWire}},
       [&](const TUserReply& r) {
         // Operation 18 answers with two columns in one row, and both must be taken over: the
         // Boolean from Valid and the level from User Level.
         EXPECT_TRUE(r.Boolean);
         EXPECT_TRUE(UserLevelsEqual(r.Level, twoRights));
       }},
      {"never accessed is date 0 without the date column", 39, {{"EverAccessed", "ST"}},
       {{"False"}}, [](const TUserReply& r) { EXPECT_EQ(r.DateTime, 0.0); }},
      {"last access date", 39, {{"EverAccessed", "ST"}, {"LastAccessDate", "DT"}},
       {{"True", "20240131"}},
       [](const TUserReply& r) { EXPECT_EQ(r.DateTime, HL7DTToDateTime("20240131")); }},
      {"time stamp, zone ignored", 30, {{"Password Last Changed", "TS"}},
       {{"20240131101500+1100"}},
       [](const TUserReply& r) { EXPECT_EQ(r.DateTime, HL7TSToDateTime("20240131101500")); }},
      {"supported types of all rows", 51, {{"Supported User Types", "ST"}},
       {{"Password"}, {"PKI,PKICA"}},
       [](const TUserReply& r) {
         // Types are gathered over all rows and, within a row, over the comma-separated names. One
         // type from the first row and two from the second give a set of three.
         EXPECT_EQ(r.Types,
                   (TUserTypes{TUserType::utPassword, TUserType::utPKI, TUserType::utPKICA}));
       }},
      {"identities, one per line", 11, {{"XCNList", "ST"}},
       {{"1234^Smith^John\r\n5678^Jones^Ann"}},
       [](const TUserReply& r) {
         // Both checks stop the case before the items are read, so a missing or short list gives a
         // plain failure instead of a bad access.
         ASSERT_TRUE(r.XCNList);
         ASSERT_EQ(r.XCNList->GetCount(), 2);
         EXPECT_EQ(XCNToText(r.XCNList->GetItem(0)), "1234^Smith^John");
         EXPECT_EQ(XCNToText(r.XCNList->GetItem(1)), "5678^Jones^Ann");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStoredProcedureResult result;
    result.Columns = c.columns;
    for (const auto& row : c.rows) result.Rows.push_back(MakeRef<TFakeRDT>(row));
    // Reads a hand-made result directly, without the remote or the client, so these cases depend
    // only on the column and row rules.
    c.check(ReadUserReply(UserOperation(c.operation), result, nullptr));
  }
}

TEST_F(UserSubsystemRemote, RepliesOfTheWrongShapeRaise) {
  // The rules differ by operation. The two exists operations want exactly one row, whereas
  // operation 44 takes the first of several and refuses only an empty result. Operation 39 needs
  // its date column when the user has accessed, but does without it when the answer is False.
  // Column names ignore case, yet the data type ts does not pass for TS.
  const struct Case {
    const char* name;
    int operation;
    std::vector<TStoredProcedureColumn> columns;
    std::vector<std::vector<std::string>> rows;
    const char* message;
  } cases[] = {
      {"level column missing", 37, {{"Level", "ST"}}, {{"0,v1=0;v2=41,$00"}},
       "Unexpected reply. Consider upgrading client."},
      {"data type compared exactly", 30, {{"Password Last Changed", "ts"}}, {{"2024"}},
       "Unexpected reply. Consider upgrading client."},
      {"flags column missing", 38, {}, {}, "Unexpected reply. Consider upgrading client."},
      {"exists column missing", 47, {{"Exists", "ST"}}, {{"True"}}, "Unexpected response"},
      {"exists with two rows", 47, {{"User Exists", "ST"}}, {{"True"}, {"True"}},
       "Unexpected response"},
      {"exists with no row", 48, {{"Role Exists", "ST"}}, {}, "Unexpected response"},
      {"parent role with no row", 44, {{"RoleHasParentRole", "ST"}}, {}, "Unexpected response"},
      {"valid user without its level", 18, {{"Valid", "ST"}}, {{"True"}}, "Unexpected response"},
      {"accessed without a date", 39, {{"EverAccessed", "ST"}}, {{"True"}},
       "Unexpected response"},
      {"supported types with no row", 51, {{"Supported User Types", "ST"}}, {},
       "Unexpected response"},
      {"identities of the wrong type", 11, {{"XCNList", "TX"}}, {{"1^A"}}, "Unexpected response"},
      {"Boolean that is not", 47, {{"User Exists", "ST"}}, {{"yes"}},
       "'yes' is not a valid boolean value"},
      {"empty Boolean", 18, {{"Valid", "ST"}, {"User Level", "ST"}}, {{"", ""}},
       "'' is not a valid boolean value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStoredProcedureResult result;
    result.Columns = c.columns;
    for (const auto& row : c.rows) result.Rows.push_back(MakeRef<TFakeRDT>(row));
    // A text that is no Boolean also surfaces as a response exception, with the conversion's own
    // message, so callers have one type to catch for any unusable reply in this table.
    ExpectRaises<EHL7ResponseException>(
        [&] { ReadUserReply(UserOperation(c.operation), result, nullptr); }, c.message);
  }
}

// Each case starts with a list holding old and receives the rows A, x and B, y. Appending gives
// old, A, B and replacing gives A, B; x and y must not appear, as only the first column is read.
// Unlike the single-value replies, a list reply of the wrong shape raises nothing. A replacing
// operation has emptied the list by then, so it ends empty, while an appending one keeps old.
TEST_F(UserSubsystemRemote, ListRepliesAppendOrReplace) {
  const struct Case {
    const char* name;
    std::function<void(TUserSubsystem_Remote&, TStringList&)> call;
    const char* procedure;
    std::vector<TStoredProcedureColumn> columns;
    std::vector<std::string> expected;
  } cases[] = {
      {"roles of a user are appended",
       [](auto& r, auto& l) { r.ListRolesForUser("joe", l); }, "ListRolesForUser",
       {{"roles", "ST"}}, {"old", "A", "B"}},
      {"parents replace the list", [](auto& r, auto& l) { r.RetrieveRoleParents("R", true, l); },
       "RetrieveRoleParents", {{"Parent Roles", "ST"}}, {"A", "B"}},
      {"children replace the list",
       [](auto& r, auto& l) { r.RetrieveRolesWithParentRole("R", true, l); },
       "RetrieveRolesWithParentRole", {{"Roles", "ST"}}, {"A", "B"}},
      {"wrong type leaves the list", [](auto& r, auto& l) { r.RetrieveRoleNames(l); },
       "RetrieveRoleNames", {{"RoleNames", "TX"}}, {"old"}},
      {"wrong first column leaves the list", [](auto& r, auto& l) { r.RetrieveUsernames(l); },
       "RetrieveUsernames", {{"Id", "ST"}, {"Username", "ST"}}, {"old"}},
      {"no columns leaves the list",
       [](auto& r, auto& l) { r.GenerateRolesMatchingUserPermissionSets(l); },
       "GenerateRolesMatchingUserPermissionSets", {}, {"old"}},
      {"wrong shape still empties a replaced list",
       [](auto& r, auto& l) { r.RetrieveRoleParents("R", false, l); }, "RetrieveRoleParents",
       {{"Parents", "ST"}}, {}},
      {"affected users", [](auto& r, auto& l) {
         // The users to affect go in through the first list and the affected ones come back
         // through the second, which is appended to and not replaced.
         r.ClearRedundantNonInheritedUserPermissions(TStringList(), l);
       },
       "ClearRedundantNonInheritedUserPermissions", {{"AffectedUsers", "ST"}}, {"old", "A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The client is shared by all cases, so RetrieveRoleParents is given an answer twice and the
    // later one has to take the place of the earlier.
    FFake->Answer(c.procedure, c.columns, {{"A", "x"}, {"B", "y"}});
    TStringList list = UserStrings({"old"});
    c.call(*FRemote, list);
    EXPECT_EQ(UserValues(list), c.expected);
  }
}

TEST_F(UserSubsystemRemote, TypedOperationsReturnTheReply) {
  FFake->Answer("IsValidUsername", {{"Valid", "ST"}, {"User Level", "ST"}},
                {{"False", "0,v1=0;v2=41,$00"}});
  // Starts with two rights so that the change is visible: the level from the reply must overwrite
  // it even though the user name is reported as not valid.
  TUserLevel level = TwoCapabilityUserLevel(1, 2);
  EXPECT_FALSE(FRemote->IsValidUsername("joe", level));
  EXPECT_TRUE(UserLevelsEqual(level, EmptyUserLevel()));
  // The overload without a level reads the same two-column reply and leaves the level unused.
  EXPECT_FALSE(FRemote->IsValidUsername("joe"));
  FFake->Answer("RetrieveUserLastAccessDate", {{"EverAccessed", "ST"}}, {{"0"}});
  // EverAccessed is 0, which reads as False, so the missing date column is accepted and the result
  // is date 0.
  EXPECT_EQ(FRemote->RetrieveUserLastAccessDate("joe"), 0.0);
  FFake->Answer("RetrieveUserFlags", {{"User Flags", "ST"}}, {{"Expired"}});
  EXPECT_EQ(FRemote->RetrieveUserFlags("joe"), TUserFlags{TUserFlag::ufExpired});
  FFake->Answer("SupportedUserTypes", {{"Supported User Types", "ST"}}, {{"PGP"}});
  EXPECT_EQ(FRemote->SupportedUserTypes(), TUserTypes{TUserType::utPGP});
}

// ---------------------------------------------------------------------------------------------
// Wire forms and registration

TEST(UserSubsystemWire, FlagAndTypeSetsBothWays) {
  // Each text is read into bits and the bits are written back as names, so the names column shows
  // the normal form. Disabled is 0x04 and NeverExpires 0x10, together 0x14. A repeated name sets
  // its bit once, and empty or unknown pieces are skipped. A semicolon does not separate, so
  // Disabled;Expired is one unknown name and gives 0.
  const struct Case {
    const char* text;
    std::uint8_t flagBits;
    std::vector<std::string> names;
  } cases[] = {
      {"", 0, {}},
      {"Disabled,NeverExpires", 0x14, {"Disabled", "NeverExpires"}},
      {"NEVEREXPIRES , requirepasswordchange", 0x11, {"RequirePasswordChange", "NeverExpires"}},
      {"Disabled,Disabled,,Unknown", 0x04, {"Disabled"}},
      {"AddQDRoutingIDs,Expired", 0x0A, {"AddQDRoutingIDs", "Expired"}},
      {"Disabled;Expired", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TUserFlags flags = TextToUserFlags(c.text);
    EXPECT_EQ(flags.Bits, c.flagBits);
    // Names come out in bit order, not in the order read: the third case reads NEVEREXPIRES first
    // but writes RequirePasswordChange first, and in the standard spelling.
    EXPECT_EQ(UserFlagsToNames(flags), c.names);
  }
  TUserTypes all;
  // Walks the enumeration values 0 to 4. A type added after these would need a higher limit here
  // and its name in the list below.
  for (int i = 0; i < 5; ++i) all.Include(static_cast<TUserType>(i));
  EXPECT_EQ(UserTypesToNames(all),
            (std::vector<std::string>{"Password", "PGP", "PKI", "PKICA", "GNUPG"}));
  // The names are given in reverse and in lower case, and must still produce the same set.
  EXPECT_EQ(TextToUserTypes("gnupg,pkica,pki,pgp,password"), all);
}

TEST(UserSubsystemWire, LevelTextBothWays) {
  EXPECT_EQ(UserLevelToWireText(EmptyUserLevel()), kEmptyLevelWire);
  const TUserLevel level = TwoCapabilityUserLevel(3, 40);
  const std::string wire = UserLevelToWireText(level);
  // The part before the comma is the legacy mask. Capability 3 gives 2 to the power of 3, which is
  // 8, and capability 40 leaves no trace in it. The full level is therefore recovered only from
  // the part after the comma, as the next check shows.
  EXPECT_EQ(wire.substr(0, wire.find(',')), "8");
  EXPECT_TRUE(UserLevelsEqual(WireTextToUserLevel(wire), level));
  EXPECT_TRUE(UserLevelsEqual(WireTextToUserLevel(""), EmptyUserLevel()));
  // Without a comma there is no stored form to read. The mask is not turned back into rights, so 8
  // gives the empty level and not capability 3.
  EXPECT_TRUE(UserLevelsEqual(WireTextToUserLevel("8"), EmptyUserLevel()));
}

TEST(UserSubsystemRegistration, RemoteClassMadeByTheRegistrar) {
  RegisterHL7();
  RegisterSecurity();
  // Asks the registrar by interface name and then for the interface itself. This fails if the
  // class is not registered under that name or does not implement the interface.
  TRef<IUserSubsystemControllerRemote> remote = Supports<IUserSubsystemControllerRemote>(
      Registrar().CreateObject("IUserSubsystemControllerRemote", "RUNTIME", false));
  ASSERT_TRUE(remote);
  remote->SetServerName("Main");
  EXPECT_EQ(remote->ServerName(), "Main");
}

// ---------------------------------------------------------------------------------------------
// The process-wide controller

class TFakeUserStorage : public TebInterfacedObject, public virtual IUserSubsystemStorage {};
// The interface needs nothing overridden, so an empty class is enough to be accepted as a sink.
class TFakeUserEvents : public TebInterfacedObject, public virtual IUserSubsystemEvents {};
// Lacks the events interface although a test registers it as a sink, which shows that such an
// object is passed over without an error.
class TNotUserEvents : public TebInterfacedObject {};

// Takes the user operations from the remote class so that it can be created at all, and adds only
// a record of the sinks and the storage it was given during assembly.
class TFakeUserComposite : public TUserSubsystem_Remote,
                           public virtual IUserSubsystemControllerComposite {
 public:
  void AddEventsSink(const TRef<IUserSubsystemEvents>& sink) override { Sinks.push_back(sink); }
  void SetPrimaryStorage(const TRef<IUserSubsystemStorage>& storage) override {
    Storage = storage;
  }
  std::vector<TRef<IUserSubsystemEvents>> Sinks;
  TRef<IUserSubsystemStorage> Storage;
};

// The registrar and the controller belong to the whole process, so whatever a test registers must
// be taken back afterwards or it would change the outcome of the tests that follow.
class UserSubsystemController : public ::testing::Test {
 protected:
  void TearDown() override {
    // The controller is kept between calls, so it has to be dropped as well. Otherwise the next
    // test would get this one's controller instead of a new assembly.
    ReleaseUserSubsystem();
    // Undoes both halves of Register for each noted pair: the binding to the interface and the
    // class name that objects are created by.
    for (const auto& [interfaceName, className] : FRegistered) {
      Registrar().UnRegisterObject(interfaceName, className, "RUNTIME", TBaseClass::bcebObject);
      UnregisterCreatableClass(className);
    }
  }
  template <class T>
  void Register(const std::string& interfaceName, const std::string& className) {
    // The class name is made creatable before it is bound to the interface. The name is free to
    // choose, so one C++ class can be registered under several names, as the sink test does.
    RegisterCreatableObject<T>(className);
    Registrar().RegisterObject(interfaceName, className, "RUNTIME", TBaseClass::bcebObject);
    FRegistered.emplace_back(interfaceName, className);
  }
  std::vector<std::pair<std::string, std::string>> FRegistered;
};

TEST_F(UserSubsystemController, NothingRegisteredRaisesOnEveryCall) {
  // The second attempt shows that a failed assembly leaves nothing behind that a later call would
  // hand out as a controller.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ExpectRaises<Exception>([] { GetUserSubsystem(); },
                            "Nothing to implement User Subsystem with");
  }
}

TEST_F(UserSubsystemController, AssembledOnceWithStorageAndEverySink) {
  Register<TFakeUserComposite>("IUserSubsystemControllerComposite", "TFakeUserComposite");
  Register<TFakeUserStorage>("IUserSubsystemStorage", "TFakeUserStorage");
  Register<TFakeUserEvents>("IUserSubsystemEvents", "TFakeUserEventsA");
  // Registered between two proper sinks, so the count below also proves that the one after it is
  // still reached.
  Register<TNotUserEvents>("IUserSubsystemEvents", "TFakeUserEventsB");
  Register<TFakeUserEvents>("IUserSubsystemEvents", "TFakeUserEventsC");
  // This first call does the assembly: it creates the composite, gives it the storage and then
  // offers it the registered sinks.
  TRef<IUserSubsystemController> controller = GetUserSubsystem();
  auto* composite = dynamic_cast<TFakeUserComposite*>(controller.get());
  ASSERT_NE(composite, nullptr);
  EXPECT_TRUE(composite->Storage);
  // Three sinks are registered and two arrive, since the one without the events interface is left
  // out.
  EXPECT_EQ(composite->Sinks.size(), 2u);
  // The second call returns the same object, so storage and sinks are not set up again.
  EXPECT_EQ(GetUserSubsystem().get(), controller.get());
}

// A composite that finds no storage raises an assertion, a different type from the plain Exception
// raised when no controller is registered, so the two situations can be told apart.
TEST_F(UserSubsystemController, CompositeWithoutStorageIsAProgrammingError) {
  Register<TFakeUserComposite>("IUserSubsystemControllerComposite", "TFakeUserComposite");
  ExpectRaisesPrefix<EAssertionFailed>([] { GetUserSubsystem(); },
                                       "Primary Storage must be setup");
}

}  // namespace
}  // namespace halyard
