// The permission catalogue, the queries over a user level, the set rules and the security
// strings handed to the framework at start-up.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "security/HL7Permissions.h"
#include "security/RegisterSecurity.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using TQuery = bool (THL7SecurityPermissions::*)() const;

// Each query with the capability bit it must test, written out apart from the catalogue so that
// a query wired to the wrong bit shows.
const struct QueryCase {
  const char* name;
  TQuery query;
  int bit;
} kQueries[] = {
    {"CanPost_ORU_Messages", &THL7SecurityPermissions::CanPost_ORU_Messages, 0},
    {"CanView_Own_Results", &THL7SecurityPermissions::CanView_Own_Results, 1},
    {"CanView_Own_Restricted_Results", &THL7SecurityPermissions::CanView_Own_Restricted_Results, 2},
    {"CanView_All_Unrestricted_Results", &THL7SecurityPermissions::CanView_All_Unrestricted_Results,
     3},
    {"CanView_All_Results", &THL7SecurityPermissions::CanView_All_Results, 4},
    {"CanMark_Results_as_Reviewed", &THL7SecurityPermissions::CanMark_Results_as_Reviewed, 5},
    {"CanEdit_Client_Configuration", &THL7SecurityPermissions::CanEdit_Client_Configuration, 6},
    {"CanEdit_Server_Configuration", &THL7SecurityPermissions::CanEdit_Server_Configuration, 7},
    {"CanCreate_Provisional_Reports", &THL7SecurityPermissions::CanCreate_Provisional_Reports, 8},
    {"CanSend_Medical_Reports", &THL7SecurityPermissions::CanSend_Medical_Reports, 9},
    {"CanAdd_Default_User", &THL7SecurityPermissions::CanAdd_Default_User, 10},
    {"CanEdit_STF_Records", &THL7SecurityPermissions::CanEdit_STF_Records, 11},
    {"CanLookup_STF_Records", &THL7SecurityPermissions::CanLookup_STF_Records, 12},
    {"CanDo_Bulk_STF_Retrieve", &THL7SecurityPermissions::CanDo_Bulk_STF_Retrieve, 13},
    {"CanRead_Routing_Config", &THL7SecurityPermissions::CanRead_Routing_Config, 14},
    {"CanRun_Backup_Server", &THL7SecurityPermissions::CanRun_Backup_Server, 15},
    {"CanRun_File_Based_Backup", &THL7SecurityPermissions::CanRun_File_Based_Backup, 16},
    {"CanViewMIMS", &THL7SecurityPermissions::CanViewMIMS, 17},
    {"CanPrescribe", &THL7SecurityPermissions::CanPrescribe, 18},
    {"CanEdit_Practice_Configuration", &THL7SecurityPermissions::CanEdit_Practice_Configuration, 19},
    {"Can_Alter_Future_Schedules", &THL7SecurityPermissions::Can_Alter_Future_Schedules, 20},
    {"Can_View_Appointments", &THL7SecurityPermissions::Can_View_Appointments, 21},
    {"Can_Make_Appointments", &THL7SecurityPermissions::Can_Make_Appointments, 22},
    {"Can_Insert_Delete_Slots", &THL7SecurityPermissions::Can_Insert_Delete_Slots, 23},
    {"Can_Alter_Slot_Resources", &THL7SecurityPermissions::Can_Alter_Slot_Resources, 24},
    {"Can_Send_Specific_Reports", &THL7SecurityPermissions::Can_Send_Specific_Reports, 25},
    {"Can_Manage_Orders", &THL7SecurityPermissions::Can_Manage_Orders, 26},
    {"Can_Modify_Templates", &THL7SecurityPermissions::Can_Modify_Templates, 27},
    {"Can_Create_Install_Token", &THL7SecurityPermissions::Can_Create_Install_Token, 28},
    {"CanInternalUser", &THL7SecurityPermissions::CanInternalUser, 29},
    {"Can_Allow_User_Access_To_BreakGlass",
     &THL7SecurityPermissions::Can_Allow_User_Access_To_BreakGlass, 30},
    {"Can_View_Outgoing_Activity_Report",
     &THL7SecurityPermissions::Can_View_Outgoing_Activity_Report, 31},
    {"Can_View_Incoming_Activity_Report",
     &THL7SecurityPermissions::Can_View_Incoming_Activity_Report, 32},
    {"Can_Upload_NASH_Certificates", &THL7SecurityPermissions::Can_Upload_NASH_Certificates, 33},
    {"Can_Commission_SMD", &THL7SecurityPermissions::Can_Commission_SMD, 34},
    {"Can_Manage_Users", &THL7SecurityPermissions::Can_Manage_Users, 35},
    {"Can_Manage_Roles", &THL7SecurityPermissions::Can_Manage_Roles, 36},
    {"Can_Assign_Reserved_Operator_Permissions",
     &THL7SecurityPermissions::Can_Assign_Reserved_Operator_Permissions, 37},
    {"Can_Manage_All_Online_User_Settings",
     &THL7SecurityPermissions::Can_Manage_All_Online_User_Settings, 38},
    {"Can_Manage_All_Online_User_Document_Notification",
     &THL7SecurityPermissions::Can_Manage_All_Online_User_Document_Notification, 39},
    {"Can_View_All_Non_Sensitive_Delivery_Information",
     &THL7SecurityPermissions::Can_View_All_Non_Sensitive_Delivery_Information, 40},
};

// A rights holder with a level of the test's choosing.
class TPermissionsWithLevel : public THL7SecurityPermissions {
 public:
  explicit TPermissionsWithLevel(const TUserLevel& level) { FUserLevel = level; }
};

THL7Permissions SetOf(std::initializer_list<THL7Permission> permissions) {
  THL7Permissions set;
  for (THL7Permission permission : permissions) set = IncludeHL7Permission(set, permission);
  return set;
}

THL7Permissions AllCatalogued() {
  THL7Permissions set;
  for (const THL7PermissionInfo& row : HL7PermissionCatalogue())
    set = IncludeHL7Permission(set, row.Permission);
  return set;
}

TEST(HL7PermissionCatalogue, RowsCarryTheServersKeysAndTheScreensCaptions) {
  const struct Case {
    THL7Permission permission;
    int bit;
    const char* key;
    const char* caption;
    const char* description;
  } cases[] = {
      {hpPostORUMessages, 0, "postORUMessages", "Post ORU Messages", ""},
      {hpSendMedicalReports, 9, "sendMedicalReports", "Send Medical Reports", ""},
      {hpRunFileBasedBackup, 16, "runFileBasedBackup", "Run File-based Backup", ""},
      {hpPrescribe, 18, "prescribe", "Prescribe", ""},
      {hpInsertDeleteSlots, 23, "insertDeleteSlots", "Insert and Delete Slots", ""},
      {hpUploadNASHCertificate, 33, "uploadNashCertificate", "Upload NASH Certificate", ""},
      {hpCommissionSMD, 34, "commissionSMD", "Commission SMD", ""},
      {hpManageUsers, 35, "hpManageUsers", "Manage Users", ""},
      {hpAssignReservedOperatorPermissions, 37, "hpAssignReservedOperatorPermissions",
       "Assign Reserved Operator Permissions", ""},
      {hpManageAllOnlineUserSettings, 38, "hpManageAllOnlineUserSettings",
       "Manage Online User Settings", "Manage Online application user settings for all users."},
      {hpManageAllOnlineUserDocumentNotification, 39, "hpManageAllOnlineUserDocumentNotification",
       "Manage Online User Document Notification Settings",
       "Manage Online Document Notification settings for all users."},
      {hpViewAllNonSensitiveDeliveryInformation, 40, "hpViewAllNonSensitiveDeliveryInformation",
       "View All, Non-Sensitive Delivery Information",
       "Sensitive information will not be returned for result history requests"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const THL7PermissionInfo& row = HL7PermissionCatalogue()[static_cast<std::size_t>(c.bit)];
    EXPECT_EQ(row.Permission, c.permission);
    EXPECT_EQ(HL7PermissionBit(c.permission), c.bit);
    EXPECT_STREQ(row.Key, c.key);
    EXPECT_STREQ(row.Caption, c.caption);
    EXPECT_STREQ(row.Description, c.description);
  }
}

TEST(HL7PermissionCatalogue, OnlyTheLastSixKeysKeepThePrefixAndOnlyTheLastThreeAreDescribed) {
  std::set<std::string> keys, captions;
  for (const THL7PermissionInfo& row : HL7PermissionCatalogue()) {
    SCOPED_TRACE(row.Key);
    const bool prefixed = std::string(row.Key).rfind("hp", 0) == 0;
    EXPECT_EQ(prefixed, row.Permission >= 35);
    EXPECT_EQ(std::string(row.Description).empty(), row.Permission < 38);
    keys.insert(row.Key);
    captions.insert(row.Caption);
  }
  EXPECT_EQ(keys.size(), HL7PermissionCatalogue().size());
  EXPECT_EQ(captions.size(), HL7PermissionCatalogue().size());
}

TEST(HL7SecurityPermissions, EachLoneCapabilityAnswersItsOwnQueryOnly) {
  for (int bit = 0; bit < kHL7PermissionCount; ++bit) {
    SCOPED_TRACE("bit " + std::to_string(bit));
    const TPermissionsWithLevel rights(SingleCapabilityUserLevel(bit));
    for (const QueryCase& q : kQueries) {
      SCOPED_TRACE(q.name);
      EXPECT_EQ((rights.*q.query)(), q.bit == bit);
    }
    for (const THL7PermissionInfo& row : HL7PermissionCatalogue())
      EXPECT_EQ(rights.UserHasHL7Permission(row.Permission), row.Permission == bit);
    EXPECT_EQ(HL7PermissionsOfLevel(rights.UserLevel()),
              SetOf({static_cast<THL7Permission>(bit)}));
  }
}

TEST(HL7SecurityPermissions, SendMedicalReportsAloneAllowsNothingElse) {
  const TPermissionsWithLevel rights(SingleCapabilityUserLevel(9));
  EXPECT_TRUE(rights.CanSend_Medical_Reports());
  EXPECT_TRUE(rights.UserHasHL7Permission(hpSendMedicalReports));
  EXPECT_FALSE(rights.CanPost_ORU_Messages());
  EXPECT_FALSE(rights.CanCreate_Provisional_Reports());
  EXPECT_FALSE(rights.UserHasNoHL7Permissions());
}

TEST(HL7SecurityPermissions, RootLevelAnswersEveryQueryAndHoldsEveryPermission) {
  const TPermissionsWithLevel root(RootUserLevel());
  EXPECT_TRUE(root.UserLevel().valid);
  EXPECT_EQ(root.UserLevel().BitsValid, 41u);
  for (const QueryCase& q : kQueries) {
    SCOPED_TRACE(q.name);
    EXPECT_TRUE((root.*q.query)());
  }
  EXPECT_TRUE(root.UserHasAllHL7Permissions(AllCatalogued()));
  EXPECT_EQ(HL7PermissionsOfLevel(root.UserLevel()), AllCatalogued());
  EXPECT_TRUE(root.HasCapability(63));
}

TEST(HL7SecurityPermissions, SetRules) {
  const TPermissionsWithLevel none(EmptyUserLevel());
  const TPermissionsWithLevel twoBits(TwoCapabilityUserLevel(0, 5));
  // Only a capability above the catalogue.
  const TPermissionsWithLevel highOnly(SingleCapabilityUserLevel(50));
  const struct Case {
    const char* name;
    const THL7SecurityPermissions& rights;
    THL7Permissions set;
    bool any, all;
  } cases[] = {
      {"empty set, no bits", none, {}, false, true},
      {"empty set, two bits", twoBits, {}, false, true},
      {"one held", twoBits, SetOf({hpPostORUMessages}), true, true},
      {"both held", twoBits, SetOf({hpPostORUMessages, hpMarkResultsAsReviewed}), true, true},
      {"one held, one not", twoBits, SetOf({hpPostORUMessages, hpPrescribe}), true, false},
      {"none held", twoBits, SetOf({hpPrescribe}), false, false},
      {"bit above the catalogue", highOnly, AllCatalogued(), false, false},
      {"bit above the catalogue, empty set", highOnly, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rights.UserHasAnyHL7Permissions(c.set), c.any);
    EXPECT_EQ(c.rights.UserHasAllHL7Permissions(c.set), c.all);
  }
  EXPECT_TRUE(none.UserHasNoHL7Permissions());
  EXPECT_FALSE(highOnly.UserHasNoHL7Permissions());
  EXPECT_EQ(HL7PermissionsOfLevel(highOnly.UserLevel()), THL7Permissions{});
}

TEST(HL7SecurityPermissions, SetsIgnoreMembersOutsideTheCatalogue) {
  // A mask as a newer server might send it: bit 45 has no permission here.
  const THL7Permissions withUnknown{(std::uint64_t{1} << 45) | (std::uint64_t{1} << 3)};
  EXPECT_TRUE(HL7PermissionInSet(withUnknown, 45));
  EXPECT_FALSE(HL7PermissionInSet(withUnknown, 64));
  EXPECT_FALSE(HL7PermissionInSet(withUnknown, -1));
  EXPECT_TRUE(HL7PermissionsContained(withUnknown, SetOf({hpViewAllUnrestrictedResults})));
  EXPECT_FALSE(HL7PermissionsIntersect(THL7Permissions{std::uint64_t{1} << 45},
                                       THL7Permissions{~std::uint64_t{0}}));
}

TEST(HL7SecurityPermissions, AnInvalidLevelIsAProgrammingError) {
  const TPermissionsWithLevel invalid(InvalidUserLevel());
  ExpectRaisesPrefix<EAssertionFailed>([&] { invalid.CanPost_ORU_Messages(); }, "");
  ExpectRaisesPrefix<EAssertionFailed>([&] { invalid.UserHasAnyHL7Permissions({}); }, "");
  ExpectRaisesPrefix<EAssertionFailed>([&] { invalid.UserHasNoHL7Permissions(); }, "");
}

TEST(HL7SecurityStrings, CaptionsThenEightUnsupportedRights) {
  const TStringList& strings = HL7SecurityStrings();
  ASSERT_EQ(strings.Count(), 49);
  for (const THL7PermissionInfo& row : HL7PermissionCatalogue())
    EXPECT_EQ(strings[row.Permission], row.Caption);
  EXPECT_EQ(strings[0], "Post ORU Messages");
  EXPECT_EQ(strings[40], "View All, Non-Sensitive Delivery Information");
  EXPECT_EQ(strings[41], "(Unsupported right #41)");
  EXPECT_EQ(strings[48], "(Unsupported right #48)");
}

TEST(HL7SecurityStrings, StartUpHandsThemToTheFramework) {
  RegisterSecurity();
  RegisterSecurity();  // a second registration adds nothing
  int procedures = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == "HL7SecurityObj") {
      ++procedures;
      EXPECT_EQ(proc.Priority, 1);
      EXPECT_FALSE(static_cast<bool>(proc.Shutdown));
    }
  EXPECT_EQ(procedures, 1);
  StartTestFramework();
  EXPECT_TRUE(Framework()->SecurityStrings().Equals(HL7SecurityStrings()));
  StopTestFramework();
}

TEST(HL7SecurityStrings, RegisteredLateTheyAreHandedOverAtOnce) {
  StartTestFramework();
  EXPECT_EQ(Framework()->SecurityStrings().Count(), 0);
  RegisterHL7SecurityObj();
  EXPECT_EQ(Framework()->SecurityStrings().Count(), 49);
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
