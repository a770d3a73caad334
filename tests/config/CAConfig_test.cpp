// Certificate authority settings and the upgrade history.
#include "config/CAConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/StringList.h"

namespace halyard {
namespace {

using CAConfigTest = ConfigTest;

// Copies the list into a vector, which the test macros can compare item by item, order included.
std::vector<std::string> Items(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// The fallback applies to one exact instance name. A different case or a longer name that starts
// the same way must not pick up the common name stored in section CA.
TEST_F(CAConfigTest, OnlyTheServerAuthorityFallsBackToSectionCA) {
  FStore->Global()->Set("CA", "CommonName", "Legacy Server CA");
  struct Case {
    const char* instance;
    const char* expected;
  };
  const Case cases[] = {
      {"QD_SERVER_CA", "Legacy Server CA"},
      {"qd_server_ca", ""},
      {"QD_SERVER_CA2", ""},
      {"ORG_CA", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instance);
    EXPECT_EQ(Config()->GetCAConfig(c.instance)->GetCommonName(), c.expected);
  }
  TRef<ICAConfig> server = Config()->GetCAConfig("QD_SERVER_CA");
  // Writing goes to the instance's own section, which then wins over the fallback. Section CA
  // keeps its old text, so the older setting is read but not updated.
  server->SetCommonName("Own Server CA");
  EXPECT_EQ(server->GetCommonName(), "Own Server CA");
  EXPECT_EQ(FStore->Global()->ReadString("CA", "CommonName", ""), "Legacy Server CA");
  EXPECT_EQ(Config()->GetCAConfig("ORG_CA")->GetValidityPeriodOverride(), 0);
}

TEST_F(CAConfigTest, InstalledAdminCAUserKeysFollowTheIndex) {
  struct Case {
    int index;
    const char* key;
  };
  // An index of zero or below uses the key without a number, and a positive index is appended as
  // it is: 12 gives InstalledAdminCAUser12. Zero and -1 therefore share one flag.
  const Case cases[] = {{0, "InstalledAdminCAUser"},
                        {-1, "InstalledAdminCAUser"},
                        {1, "InstalledAdminCAUser1"},
                        {12, "InstalledAdminCAUser12"}};
  TRef<IUpgradeHistory> history = Config()->UpgradeHistory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Emptying the store for each case lets the comparison of all values below prove that exactly
    // one key was written, and keeps index 0 from setting the flag that index -1 reads.
    FStore->Global()->Clear();
    EXPECT_FALSE(history->GetInstalledAdminCAUser(c.index));
    history->SetInstalledAdminCAUser(c.index, true);
    EXPECT_EQ(FStore->Global()->Values(),
              (std::map<std::string, std::string>{{std::string("Upgrade_History/") + c.key, "1"}}));
    EXPECT_TRUE(history->GetInstalledAdminCAUser(c.index));
  }
}

TEST_F(CAConfigTest, AuthorisedHDsAreKeyedByTheCommonNameAsGiven) {
  TRef<IQDServerCAConfig> server = Config()->QDServerCAConfig();
  TStringList map;
  // The stale line shows that the getter clears the caller's list even when it has nothing to put
  // in it.
  map.Add("stale=entry");
  server->GetHDsAuthorisedForCommonNamesMap(map);
  EXPECT_EQ(map.Count(), 0);

  // The name becomes the key with its outer blanks and its case unchanged. A lookup with the
  // trimmed name therefore finds nothing, and a delete is given the same untrimmed name.
  server->SetHDAuthorisedForCommonName(" Clinic One.Example ", "CLINIC^1.2.36.1^ISO");
  EXPECT_EQ(FStore->Global()->Values(),
            (std::map<std::string, std::string>{
                {"HDsAuthorisedForCommonNamesMap2/ Clinic One.Example ", "CLINIC^1.2.36.1^ISO"}}));
  EXPECT_EQ(server->GetHDAuthorisedForCommonName(" Clinic One.Example "), "CLINIC^1.2.36.1^ISO");
  EXPECT_EQ(server->GetHDAuthorisedForCommonName("Clinic One.Example"), "");
  server->SetHDAuthorisedForCommonName("b.example", "B^2^L");
  server->GetHDsAuthorisedForCommonNamesMap(map);
  // Each line is the common name, an equals sign and the HD text, so the trailing blank of the
  // first name stands just before the equals sign.
  EXPECT_EQ(Items(map), (std::vector<std::string>{" Clinic One.Example =CLINIC^1.2.36.1^ISO",
                                                  "b.example=B^2^L"}));
  server->DeleteHDAuthorisedForCommonName(" Clinic One.Example ");
  server->GetHDsAuthorisedForCommonNamesMap(map);
  EXPECT_EQ(Items(map), (std::vector<std::string>{"b.example=B^2^L"}));
}

TEST_F(CAConfigTest, ListsReplaceTheCallersItemsAndTheirSections) {
  TStringList hds;
  hds.Add("A^1^L");
  hds.Add("B^2^L");
  Config()->QDOrgCAConfig()->SetHDsAllowedToObtainCSPSubentityCerts(hds);
  // Items are stored under the section name plus an underscore and an index from 0, so the two HDs
  // become the keys ending in _0 and _1.
  EXPECT_EQ(
      FStore->Global()->Values(),
      (std::map<std::string, std::string>{
          {"HDsAllowedToObtainCSPSubentityCerts/HDsAllowedToObtainCSPSubentityCerts_0", "A^1^L"},
          {"HDsAllowedToObtainCSPSubentityCerts/HDsAllowedToObtainCSPSubentityCerts_1", "B^2^L"}}));
  TStringList read;
  read.Add("old");
  Config()->QDOrgCAConfig()->GetHDsAllowedToObtainCSPSubentityCerts(read);
  EXPECT_EQ(Items(read), Items(hds));

  TRef<IQDServerCAConfig> server = Config()->QDServerCAConfig();
  // This key does not follow the numbered pattern, yet its value is read. The getter must
  // therefore go through the keys present in the section and not count up from _0.
  FStore->Global()->Set("QDServerCA_AutoRenewableCNExceptions", "by hand", "cn.example");
  server->GetQDServersCAAutoRenewableCNs(read);
  EXPECT_EQ(Items(read), (std::vector<std::string>{"cn.example"}));
  // Storing an empty list removes the whole section, including the key with the name that does not
  // fit the pattern.
  server->SetQDServersCAAutoRenewableCNs(TStringList());
  EXPECT_FALSE(FStore->Global()->SectionExists("QDServerCA_AutoRenewableCNExceptions"));
  server->GetQDServersCAAutoRenewableCNs(read);
  EXPECT_EQ(read.Count(), 0);
}

}  // namespace
}  // namespace halyard
