// The hand-written behaviour of the configuration classes: identity HDs, derived and guarded
// properties, list operations, order names from the server and report areas.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/EditingModelConfig.h"
#include "config/GeneralConfig.h"
#include "config/HL7Identity.h"
#include "config/ConfigTextRoutines.h"
#include "config/ImageHandling.h"
#include "config/OrderConfig.h"
#include "config/PmsApplications.h"
#include "config/SpecificServerConfig.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "ebobj/ebRemoteableStringList.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

// Joins the three parts with bars, so that one comparison covers them all and an empty part stays
// visible: an HD with no parts set gives "||".
std::string HDText(const TRef<IHL7HD>& hd) {
  return hd->GetNameSpaceID() + "|" + hd->GetUniversalID() + "|" + hd->GetUniversalIDType();
}

// Tells whether the call raised an assertion whose message starts with "Assertion failure". Ending
// normally gives false, and an exception of another type passes through and fails the test.
bool RaisesAssertion(const std::function<void()>& call) {
  try {
    call();
  } catch (const EAssertionFailed& e) {
    return e.Message().rfind("Assertion failure", 0) == 0;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Identity and servers

using IdentityTest = ConfigTest;

TEST_F(IdentityTest, WithoutTheNamespaceKeyTheHDStaysEmptyAndTheCallersHDUntouched) {
  // A universal ID without the namespace key is not enough: the getter gives an empty HD, and the
  // read into the caller's HD changes none of its parts.
  FStore->Global()->Set("MASTER IDENTIFIERS", "AF_UNIVERSALID", "1.2.3");
  TRef<IHL7Identity> identity = Config()->Identity();
  EXPECT_EQ(HDText(identity->GetMyAssigningFacility()), "||");
  TRef<IHL7HD> mine = MakeRef<TDefaultHD>("keep", "this", "HD");
  identity->ReadMyAssigningFacility(mine);
  EXPECT_EQ(HDText(mine), "keep|this|HD");

  // Once the namespace key exists, all three parts are replaced. The old type "HD" must not
  // survive beside the new universal ID, although no type is stored.
  FStore->Global()->Set("MASTER IDENTIFIERS", "AF_NAMESPACEID", "Clinic");
  identity->ReadMyAssigningFacility(mine);
  EXPECT_EQ(HDText(mine), "Clinic|1.2.3|") << "an absent type reads as empty";
}

TEST_F(IdentityTest, SettingAnHDWritesThreeKeysAndFlushesOnce) {
  TRef<IHL7Identity> identity = Config()->Identity();
  identity->SetMyAssigningAuthority(MakeRef<TDefaultHD>("Auth", "1.2", "ISO"));
  EXPECT_EQ(FStore->Global()->Values(),
            (std::map<std::string, std::string>{{"MASTER IDENTIFIERS/AA_NAMESPACEID", "Auth"},
                                                {"MASTER IDENTIFIERS/AA_UNIVERSALID", "1.2"},
                                                {"MASTER IDENTIFIERS/AA_UNIVERSALID_TYPE", "ISO"}}));
  // The three keys are written as one change with a single flush at the end, not one flush per
  // key.
  EXPECT_EQ(FStore->Global()->UpdateCount, 1);
  EXPECT_EQ(HDText(identity->GetMyAssigningAuthority()), "Auth|1.2|ISO");
  // The authority uses the AA_ keys and the facility the AF_ keys, so setting one leaves the other
  // empty.
  EXPECT_EQ(HDText(identity->GetMyAssigningFacility()), "||");
}

TEST_F(IdentityTest, MasterServerHDDefaultsToTheMasterRepositoryService) {
  TRef<ISpecificServerConfig> servers = Config()->SpecificServerConfig();
  EXPECT_EQ(HDText(servers->GetMasterServerHD()),
            "Master Repository Service|F7DCADA8-AB2F-4058-BC5A-9A13ECDB594F|GUID");
  // The setting may hold a list of HDs, and the first one is taken as the master.
  servers->SetMaster("MASTER^2.16.1^ISO~OTHER");
  EXPECT_EQ(HDText(servers->GetMasterServerHD()), "MASTER|2.16.1|ISO");
  // A lone separator is a stored value, so the built-in default does not apply. The first HD of
  // that text has no parts.
  servers->SetMaster("~");
  EXPECT_EQ(HDText(servers->GetMasterServerHD()), "||");
}

// ---------------------------------------------------------------------------------------------
// General settings

using GeneralConfigTest = ConfigTest;

TEST_F(GeneralConfigTest, HttpClientTypeFallsBackToTheOlderKey) {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  EXPECT_EQ(general->GetHttpClientType(), "INDY");
  // The older key is consulted while the current one is absent. After the setter has run, the
  // current key wins and the older one keeps its text.
  FStore->Global()->Set("GENERAL", "HTTP_CLIENT_IMPLEMENTATION", "X");
  EXPECT_EQ(general->GetHttpClientType(), "X");
  general->SetHttpClientType("Y");
  EXPECT_EQ(general->GetHttpClientType(), "Y");
  EXPECT_EQ(FStore->Global()->ReadString("GENERAL", "HTTP_CLIENT_IMPLEMENTATION", ""), "X");
}

TEST_F(GeneralConfigTest, FileExtensionsLoseDotsAndBlanksOnWrite) {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  EXPECT_EQ(general->GetFileExtension_ORM(), "HL7");
  general->SetFileExtension_ORM(" .hl7");
  EXPECT_EQ(FStore->Global()->ReadString("GENERAL", "FILE_ORM", "?"), "hl7");
  // Dots and blanks are removed until nothing is left. The "?" default in the check tells a key
  // stored with nothing in it from a key that was not written.
  general->SetFileExtension_ORU(". . ");
  EXPECT_EQ(FStore->Global()->ReadString("GENERAL", "FILE_ORU", "?"), "");
  // This value bypasses the setter, so it keeps its dot and blank. The cleaning is done on write,
  // and callers of the getter can still meet such text.
  FStore->Global()->Set("GENERAL", "FILE_MDM", ".mdm ");
  EXPECT_EQ(general->GetFileExtension_MDM(), ".mdm ") << "the read returns the text unchanged";
  EXPECT_EQ(general->GetFileExtension_JPEG(), "JPG");
  EXPECT_EQ(general->GetFileExtension_REF(), "HL7");
}

TEST_F(GeneralConfigTest, NegativeLimitsAreNotWritten) {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  struct Case {
    const char* name;
    std::function<void(int)> set;
    std::function<int()> get;
    int defaultValue;
  } cases[] = {
      {"FileSizeLimit", [&](int v) { general->SetFileSizeLimit(v); },
       [&] { return general->GetFileSizeLimit(); }, 5},
      {"RevisedMD3FileSizeLimit", [&](int v) { general->SetRevisedMD3FileSizeLimit(v); },
       [&] { return general->GetRevisedMD3FileSizeLimit(); }, 4},
      {"RoutingFileSizeLimit", [&](int v) { general->SetRoutingFileSizeLimit(v); },
       [&] { return general->GetRoutingFileSizeLimit(); }, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.get(), c.defaultValue);
    // A valid value is stored first so that the rejected -1 shows its effect: the limit must stay
    // 9 and not fall back to the default.
    c.set(9);
    c.set(-1);
    EXPECT_EQ(c.get(), 9);
    // Zero is the lowest value accepted, and it is stored as zero, not treated as a request for
    // the default.
    c.set(0);
    EXPECT_EQ(c.get(), 0);
  }
  // The loop left this limit at 0. Storing 9 first gives the reset something other than the
  // default 4 to remove.
  general->SetRevisedMD3FileSizeLimit(9);
  general->Reset_RevisedMD3FileSizeLimit();
  EXPECT_EQ(general->GetRevisedMD3FileSizeLimit(), 4);
}

TEST_F(GeneralConfigTest, RTFDisplayIsOffWhileItIsStripped) {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  EXPECT_TRUE(general->GetUseRTFDisplaySegments());
  general->SetUseRTFDisplaySegments(true);
  // Stripping overrides the display switch when it is read, even though the switch itself was just
  // stored as true. Once the strip setting is reset, display is on again.
  general->SetStripRTFDisplaySegments(true);
  EXPECT_FALSE(general->GetUseRTFDisplaySegments());
  general->Reset_StripRTFDisplaySegments();
  EXPECT_TRUE(general->GetUseRTFDisplaySegments());
  // Storing false first makes the reset visible, since the default is true.
  general->SetUseRTFDisplaySegments(false);
  general->Reset_UseRTFDisplaySegments();
  EXPECT_TRUE(general->GetUseRTFDisplaySegments());
}

TEST_F(GeneralConfigTest, ReferralHDDefaultsToTheIdentitysAssigningFacility) {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  EXPECT_EQ(HDText(general->GetHalyardPID_EnitityIdentifierHD()), "||");
  // The identity is changed after the first read, and the next read follows it. The default is
  // looked up on each read and not kept from an earlier one.
  Config()->Identity()->SetMyAssigningFacility(MakeRef<TDefaultHD>("Fac", "9.9", "ISO"));
  EXPECT_EQ(HDText(general->GetHalyardPID_EnitityIdentifierHD()), "Fac|9.9|ISO");
  general->SetHalyardPID_EnitityIdentifierHD(MakeRef<TDefaultHD>("Own", "", ""));
  // Empty parts at the end leave no separators behind, so the stored text is Own and not Own^^.
  EXPECT_EQ(FStore->Global()->ReadString("HALYARD", "PID_EntityIdentifierHD", ""), "Own");
  EXPECT_EQ(HDText(general->GetHalyardPID_EnitityIdentifierHD()), "Own||");
}

TEST_F(GeneralConfigTest, PreferredRecipientsAreKeyNames) {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  // Each HD's text becomes a key name with no value, so the repeated LAB entry ends up as one key.
  TRef<IHL7HDList> recipients = ConfigTextToHDList("LAB^1.1^ISO~LAB^1.1^ISO~RAD");
  general->SaveListOfRecipients(recipients);
  EXPECT_EQ(FStore->Global()->Values(),
            (std::map<std::string, std::string>{{"PREFERRED_RECIPIENTS/LAB^1.1^ISO", ""},
                                                {"PREFERRED_RECIPIENTS/RAD", ""}}));
  // The recipients are added after the entries the caller already has, so KEPT stays first and the
  // list grows from one to three.
  TRef<IHL7HDList> back = ConfigTextToHDList("KEPT");
  general->RetrieveListOfRecipients(back);
  EXPECT_EQ(ConfigHDListToText(back), "KEPT~LAB^1.1^ISO~RAD");
  // Passing no list is a caller's error and raises an assertion; it is not quietly ignored.
  EXPECT_TRUE(RaisesAssertion([&] { general->RetrieveListOfRecipients(nullptr); }));
}

TEST_F(GeneralConfigTest, MDMCompatibleSystemsFromDefaultsPartialAndCompleteLists) {
  TRef<IGeneralConfig> general = Config()->GeneralConfig();
  TStringList list;
  general->GetMDMCompatiblePMS(list);
  // With nothing stored, the list has one Name=0 or Name=1 line for each of 37 systems. The count
  // is fatal because the checks below index up to 36.
  ASSERT_EQ(list.Count(), 37);
  EXPECT_EQ(list[0], "Tolvane=0");
  EXPECT_EQ(list[1], "Medical Director=1");
  EXPECT_EQ(list[36], "Halaxy=0");
  // Collects the names whose value is 1 in list order, so the comparison checks both the set of
  // enabled systems and their sequence.
  std::vector<std::string> enabled;
  for (int index = 0; index < list.Count(); ++index)
    if (list.ValueFromIndex(index) == "1") enabled.push_back(list.Names(index));
  EXPECT_EQ(enabled, (std::vector<std::string>{"Medical Director", "Best Practice", "Genie",
                                               "Zedmed v29 Up", "CareRight", "DirectCONTROL"}));
  // Unknown and None are not offered as systems, and a stored value for Unknown, as set below,
  // does not bring it in.
  EXPECT_EQ(list.IndexOfName("Unknown"), -1);
  EXPECT_EQ(list.IndexOfName("None"), -1);

  // The lower-case key still changes the entry Genie from 1 to 0, so names match regardless of
  // case. Systems without a stored key keep their default.
  FStore->Global()->Set("MDM_COMPATIBLE_PMS", "genie", "0");
  FStore->Global()->Set("MDM_COMPATIBLE_PMS", "Unknown", "1");
  TStringList partial;
  partial.Add("kept line");
  general->GetMDMCompatiblePMS(partial);
  // The caller's one line plus the 37 systems make 38.
  ASSERT_EQ(partial.Count(), 38) << "appended, not cleared";
  EXPECT_EQ(partial.Values("Genie"), "0");
  EXPECT_EQ(partial.Values("Best Practice"), "1");
  EXPECT_EQ(partial.IndexOfName("Unknown"), -1);

  TStringList stored;
  // A section with 37 entries, as many as there are systems, counts as complete and is taken as it
  // stands. Its names are not matched against the known systems, and the caller's list is
  // replaced, unlike the partial case above, where it was appended to.
  for (int index = 0; index < 37; ++index) stored.Add("Name" + std::to_string(index) + "=x");
  general->SetMDMCompatiblePMS(stored);
  TStringList complete;
  complete.Add("replaced");
  general->GetMDMCompatiblePMS(complete);
  EXPECT_EQ(complete.Text(), stored.Text());
  general->Reset_MDMCompatiblePMS();
  EXPECT_FALSE(FStore->Global()->SectionExists("MDM_COMPATIBLE_PMS"));
}

// ---------------------------------------------------------------------------------------------
// Order entry

class OrderConfigTest : public ConfigTest {
 protected:
  void TearDown() override {
    // The callbacks set by a test capture its local variables by reference. They must be dropped
    // here, since those variables are gone once the test body has ended.
    SetConfigSectionCalls({});
    ConfigTest::TearDown();
  }
};

TEST_F(OrderConfigTest, OrderGroupsAndSendOutListsAreNameValueSections) {
  TRef<IOrderConfig> order = Config()->OrderConfig();
  TStringList groups;
  // The part after the equals sign is comma text. The quotes keep "U and E" together as one
  // member, so Bloods has two members and not four.
  groups.Add("Bloods=FBE,\"U and E\"");
  groups.Add("Swabs=MCS");
  order->SetOrderGroups(&groups);
  TStringList members;
  order->GetOrderSection("Bloods", members);
  EXPECT_EQ(members.Count(), 2);
  EXPECT_EQ(members[1], "U and E");
  TStringList back;
  order->GetOrderGroups(back);
  EXPECT_EQ(back.Text(), groups.Text());
  // A null pointer removes the section.
  order->SetOrderGroups(nullptr);
  EXPECT_FALSE(FStore->Global()->SectionExists("ORDER_GROUPS"));
}

TEST_F(OrderConfigTest, UserCanSendOutReportsOfTheirCEList) {
  TRef<IOrderConfig> order = Config()->OrderConfig();
  TStringList reports;
  // The value is a list of coded entries separated by ~. The second one carries two codes, X1 in
  // system L and the alternate 36643-5 in system LN.
  reports.Add("jsmith=11488-4^Consultation Note^LN~X1^X-ray^L^36643-5^XR^LN");
  order->StoreSendoutReportList(&reports);
  // The user name is found regardless of case: it is stored as jsmith and asked for as JSMITH.
  EXPECT_EQ(order->UserSendOutCEListString("JSMITH"),
            "11488-4^Consultation Note^LN~X1^X-ray^L^36643-5^XR^LN");
  EXPECT_EQ(order->UserSendOutCEListString("nobody"), "");
  // Builds a coded entry with just an identifier and a coding system. The explicit TRef<IHL7CE>
  // gives the lambda the interface type that the checks pass on.
  auto ce = [](const char* id, const char* system) {
    return TRef<IHL7CE>(MakeRef<TDefaultCE>(id, "", system, "", "", ""));
  };
  EXPECT_TRUE(order->UserCanSendOutReport("jsmith", ce("11488-4", "LN")));
  // This code is the alternate one of the second entry, so a match on either code of an entry is
  // enough.
  EXPECT_TRUE(order->UserCanSendOutReport("jsmith", ce("36643-5", "LN")));
  // The identifier is in the list but under LN. The coding system has to match as well, so the
  // same code under SCT is refused.
  EXPECT_FALSE(order->UserCanSendOutReport("jsmith", ce("11488-4", "SCT")));
  EXPECT_FALSE(order->UserCanSendOutReport("nobody", ce("11488-4", "LN")));
}

TEST_F(OrderConfigTest, StoredOrdinalsOutOfRangeReadAsTheDefault) {
  TRef<IOrderConfig> order = Config()->OrderConfig();
  order->SetOrderHubSendSMSDefault(TConsentDefault::cdNo);
  // The choice is stored as its ordinal, and cdNo is 2. Reordering the enumeration would change
  // the meaning of settings already stored.
  EXPECT_EQ(FStore->Global()->ReadString("ORDER_SETUP", "DEFAULT_SEND_SMS", ""), "2");
  EXPECT_EQ(order->GetOrderHubSendSMSDefault(), TConsentDefault::cdNo);
  // The samples are an ordinal one above cdNo, a negative one and text that is no number. Each
  // must give the default and not be cast to an enumeration value that does not exist.
  for (const char* stored : {"3", "-1", "abc"}) {
    SCOPED_TRACE(stored);
    FStore->Global()->Set("ORDER_SETUP", "DEFAULT_SEND_SMS", stored);
    EXPECT_EQ(order->GetOrderHubSendSMSDefault(), TConsentDefault::cdUndefined);
    FStore->Global()->Set("ORDER_SETUP", "DEFAULT_ORDER_TEST_FONTSIZE", stored);
    EXPECT_EQ(order->GetOrderTestFontSizeDefault(), TFontSizeDefault::fsdLarge);
  }
}

TEST_F(OrderConfigTest, OrderNamesLoadOutsideTheCreationLock) {
  int fetches = 0;
  // The first callback stands in for the server and returns one Name=members line per section. It
  // checks that it is asked for ORDER_NAMES and counts its calls; the second callback does
  // nothing.
  SetConfigSectionCalls({[&](const std::string& section) {
                           ++fetches;
                           EXPECT_EQ(section, "ORDER_NAMES");
                           // The server call reaches the configuration, a member made under
                           // the creation lock included.
                           ReleaseFrameworkConfig();
                           // Creating a member here needs the creation lock. If the order names
                           // were fetched while that lock was held, this nested call could block
                           // or fail, so the test guards the order of locking and fetching.
                           FrameworkConfig()->EditingConfig();
                           return std::string("Pathology=FBE,LFT\r\nRadiology=CXR\r\n");
                         },
                         [](const std::string&, const std::string&) {}});
  // This reference is taken before the callback releases the framework's configuration, and the
  // object behind it must go on working afterwards.
  TRef<IOrderConfig> order = Config()->OrderConfig();
  TStringList names;
  order->GetOrderNames(names);
  EXPECT_EQ(names.Count(), 2);
  TStringList section;
  order->GetOrderNamesForSection("Pathology", section);
  EXPECT_EQ(section.CommaText(), "FBE,LFT");
  // The names for Pathology come from what the first call loaded, so two reads cost one server
  // call.
  EXPECT_EQ(fetches, 1);
}

// ---------------------------------------------------------------------------------------------
// Editing and backup

using EditingConfigTest = ConfigTest;

TEST_F(EditingConfigTest, ReportAreasAsText) {
  TRef<IHL7EditingConfig> editing = Config()->EditingConfig();
  EXPECT_TRUE(editing->GetReportAreas() ==
              TReportAreas({TReportArea::raPhysician, TReportArea::raSurgical}));
  // The areas are given in reverse and still stored with raPhysician first, so the text does not
  // depend on the order in which a caller names them.
  editing->SetReportAreas({TReportArea::raSurgical, TReportArea::raPhysician});
  EXPECT_EQ(FStore->Global()->ReadString("COMSERVER", "AREAS_OF_INTEREST", ""),
            "raPhysician,raSurgical");
  // The name raNone is dropped, the blank after the comma and the difference in case are
  // tolerated, and the repeated area counts once, which leaves raOncology alone.
  FStore->Global()->Set("COMSERVER", "AREAS_OF_INTEREST", "raNone, RAONCOLOGY,raOncology");
  EXPECT_TRUE(editing->GetReportAreas() == TReportAreas({TReportArea::raOncology}));
  // Choosing no areas is a setting of its own. The key is written, and the later read gives an
  // empty set, not the two default areas.
  editing->SetReportAreas({});
  EXPECT_EQ(FStore->Global()->ReadString("COMSERVER", "AREAS_OF_INTEREST", "?"), "");
  EXPECT_TRUE(editing->GetReportAreas().Empty());
}

TEST_F(EditingConfigTest, AddReportAreasAppendsSixteenWithTheirOrdinals) {
  TRef<IHL7EditingConfig> editing = Config()->EditingConfig();
  TStringList list;
  list.Add("existing");
  editing->AddReportAreas(&list);
  // Sixteen areas are appended after the caller's one item, which makes 17.
  ASSERT_EQ(list.Count(), 17);
  EXPECT_EQ(list[0], "existing");
  EXPECT_EQ(list[14], "Gynaecology");
  // The object slot holds the area's ordinal cast to a pointer, so it must not be dereferenced.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(list.Objects(14)), 14);
  EXPECT_EQ(list[15], "Allied Health");
  // Allied Health comes after Gynaecology in the list but has the lower ordinal, 13 against 14.
  // Callers must take the area from the object slot and not work it out from the position.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(list.Objects(15)), 13);
  EXPECT_EQ(list[9], "Nuclear Medicine");
  EXPECT_TRUE(RaisesAssertion([&] { editing->AddReportAreas(nullptr); }));
}

TEST_F(EditingConfigTest, ReportsForEditingAreCommaText) {
  TRef<IHL7EditingConfig> editing = Config()->EditingConfig();
  // The quotes keep the two words of the second name together, so the text gives two names.
  editing->UpdateReportsForEditing("Letter,\"Discharge summary\"");
  TStringList names;
  editing->ReportsForEditingNames(names);
  EXPECT_EQ(names.Count(), 2);
  EXPECT_EQ(names[1], "Discharge summary");
}

TEST_F(EditingConfigTest, BackupSettingsLiveInTheServersSection) {
  // The section name is the server's name followed by /DBBACKUP. An empty name therefore has a
  // section of its own, /DBBACKUP, which is not a fallback for servers without settings: DB2 reads
  // nothing.
  FStore->Global()->Set("DB1/DBBACKUP", "TargetServerName", "backup-host");
  FStore->Global()->Set("/DBBACKUP", "TargetServerName", "no server");
  EXPECT_EQ(Config()->GetDBBackupConfig("DB1")->GetTargetServerName(), "backup-host");
  EXPECT_EQ(Config()->GetDBBackupConfig("DB2")->GetTargetServerName(), "");
  EXPECT_EQ(Config()->GetDBBackupConfig("")->GetTargetServerName(), "no server");
}

TEST_F(EditingConfigTest, ImagesAreSavedUnderTheBaseDirectoryByDefault) {
  // No path is stored, so the getter builds one from the base directory, which is the test's
  // scratch folder here.
  EXPECT_EQ(Config()->ImageHandling()->GetSavePath(), FRoot.string() + "/IMAGES");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

using DisplayFormatTest = ConfigTest;

TEST_F(DisplayFormatTest, DatesAndTimesUseTheHTMLDisplayFormats) {
  // The time is 5 March 2024, 14:07:09. Day and month differ, so 05/03/2024 shows that the day
  // comes first, and 14:07 shows a 24-hour clock without seconds.
  const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  EXPECT_EQ(FormatDisplayDate(value), "05/03/2024");
  EXPECT_EQ(FormatDisplayTime(value), "14:07");
  // The format is read from the store on each call, so the change takes effect on the next one.
  FStore->Global()->Set("HTML", "DateFormat", "yyyy-mm-dd");
  EXPECT_EQ(FormatDisplayDate(value), "2024-03-05");
}

}  // namespace
}  // namespace halyard
