// The LDAP objects against a private slapd: writes as the directory's administrator, byte values
// of every value 0 to 255, reads by DN and uid, and the address from the configuration.
#include <gtest/gtest.h>

#include "Ldap/LdapObjects.h"
#include "Ldap/hicLdapUtils.h"
#include "LdapDirectory.h"
#include "config/ConfigObjects.h"
#include "config/DirectoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "config/RegisterConfig.h"
#include "hl7/RegisterHL7.h"
#include "json/RegisterJSON.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Repeats the main operations against a real slapd started for each test, to check what a server
// stores and which codes it returns. SetUp loads the test directory and binds Admin as its
// administrator; when slapd is missing, the skip there keeps the test body from running with a
// null Slapd. Slapd is declared before Admin, so the connection is closed before the server object
// is destroyed. The last test goes through the framework configuration instead, and has to set
// address and base DN before a search can succeed.
class LdapSlapdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Slapd = StartTestDirectory();
    if (!Slapd) GTEST_SKIP() << "slapd not installed";
    Admin.Open("127.0.0.1", TSlapd::kRootDN, TSlapd::kRootPassword, Slapd->Port());
  }
  // Only the DN is given and Fill reads the rest from the server, so the result owes nothing to an
  // entry the test already holds.
  ldapEntry Read(const std::string& dn) {
    ldapEntry e;
    e.SetDN(dn);
    Admin.Fill(e);
    return ldapEntry(e);
  }
  std::unique_ptr<TSlapd> Slapd;
  ldapConnection Admin;
};

TEST_F(LdapSlapdTest, AnEntryIsAddedModifiedByDifferenceAndDeleted) {
  ldapEntry e;
  e.SetDN("uid=new,o=Test");
  e.Add("objectClass", std::vector<std::string>{"inetOrgPerson"});
  e.Add("uid", "new");
  e.Add("cn", "New Person : 1");
  e.Add("sn", "Person");
  e.Add("mail", std::vector<std::string>{"a@x.test", "b@x.test"});
  e.AddBytes("audio", AllBytes());
  Admin.AddSync(e);
  ExpectRaises<ELDAP>([&] { Admin.AddSync(e); }, "ErrorCode #68\rAlready exists");

  ldapEntry stored = Read("uid=new,o=Test");
  EXPECT_EQ(stored.GetAttributeValue("audio", 0), AllBytes());
  EXPECT_EQ(stored.GetAttribute("mail")->Count(), 2);

  // Starting from a copy of the stored entry means that only the changes made below can appear in
  // the difference.
  ldapEntry wanted(stored);
  wanted.Delete("mail", "b@x.test");          // a delete
  wanted.Modify("sn", "Renamed");             // a replace
  wanted.Add("description", "added");         // an add
  wanted.Add("modifyTimestamp", "20000101000000Z");  // operational: left alone
  Admin.Modify(stored, wanted);
  EXPECT_EQ(stored.GetAttributeValue("sn", 0), "Renamed");
  // Modify updates stored by itself, so only a fresh read shows what the server really holds.
  ldapEntry reread = Read("uid=new,o=Test");
  EXPECT_EQ(reread.GetAttribute("mail")->ValueList(), std::vector<std::string>{"a@x.test"});
  EXPECT_EQ(reread.GetAttributeValue("sn", 0), "Renamed");
  EXPECT_EQ(reread.GetAttributeValue("description", 0), "added");

  // UidToDN leaves the session bound anonymously, and anonymous users may not write.
  EXPECT_EQ(Admin.UidToDN("new", "o=Test"), "uid=new,o=Test");
  ExpectRaises<ELDAP>([&] { Admin.Delete(e); }, "ErrorCode #8\rStrong(er) authentication required");
  Admin.ReBind(TSlapd::kRootDN, TSlapd::kRootPassword);
  Admin.Delete(e);
  ExpectRaises<ELDAP>([&] { Admin.Delete("uid=new,o=Test"); }, "ErrorCode #32\rNo such object");
  ExpectRaises<ELDAP>([&] { Admin.UidToDN("new", "o=Test"); }, "UID not found");
}

TEST_F(LdapSlapdTest, ReadsByDNSkipTheMissingOnesAndTheRootAnswersNoSuchObject) {
  ldapAttribute dns("seeAlso");
  // Two of the four exist. The unknown uid gives code 32 and the malformed DN code 34; both are
  // name errors, which the search by DNs passes over.
  for (const char* dn : {"uid=p1,o=Test", "uid=nobody,o=Test", "uid=p4,o=Test", "not a dn"}) {
    dns.AddValue(dn);
  }
  ldapentryList results;
  Admin.Search(results, &dns);
  ASSERT_EQ(results.Count(), 2);
  // Results follow the order of the DNs, so p4 comes second.
  EXPECT_EQ(results.GetEntryValue(1, "cn", 0), "Al Ng : 994711");
  EXPECT_EQ(results.GetEntry(0)->NiceName(), "Smith,");
  ldapentryList fromRoot;
  ExpectRaises<ELDAP>([&] { Admin.Search(fromRoot, "", "(cn=*)", "sub"); },
                      "ErrorCode #32\rNo such object");
  ldapentryList one;
  Admin.Search(one, "o=Test", "(objectclass=*)", "one");
  // Six people and the CA; the scope "one" leaves out o=Test itself.
  EXPECT_EQ(one.Count(), 7);
  Admin.Close();
  // A closed connection is not opened again by a search, which raises instead.
  EXPECT_FALSE(Admin.Active());
  ExpectRaises<ELDAP>([&] { Admin.Search(one, "o=Test", "(cn=*)", "sub"); },
                      "No Exisiting Connection to Server");
  ldapConnection wrong;
  ExpectRaises<ELDAP>(
      [&] { wrong.Open("127.0.0.1", TSlapd::kRootDN, "wrong password", Slapd->Port()); },
      "ErrorCode #49\rInvalid credentials");
}

// The configuration names the directory; an empty address is refused before any connection.
TEST_F(LdapSlapdTest, TheDirectoryOfTheConfiguration) {
  TRef<TFakeStorage> global = MakeRef<TFakeStorage>();
  TTestServices services;
  services.GlobalStorage = global;
  services.UserStorage = MakeRef<TFakeStorage>();
  RegisterJSON();
  RegisterHL7();
  RegisterConfig();
  StartTestFramework(services);
  ExpectRaises<ELDAP>([] { THicLdap hic; }, "No directory server configured");
  FrameworkConfig()->DirectoryConfig()->SetAddress(Slapd->Address());
  // The address is set but the base DN is not, so the search starts at the empty base, where this
  // server holds nothing.
  ExpectRaises<ELDAP>([] { THicLdap().SearchWithStandardCriteria("Smith", "", "", ""); },
                      "ErrorCode #32\rNo such object");
  FrameworkConfig()->DirectoryConfig()->SetBaseDN("o=Test");
  THicLdap hic;
  hic.SearchWithStandardCriteria("Smith", "", "", "4711");
  // p1 has the number 4711 and p2 has 47110, which begins with it. p4's number ends with 4711, but
  // Ng is not the surname asked for.
  EXPECT_EQ(hic.SearchResults().Count(), 2);
  EXPECT_EQ(global->ReadString("LDAP", "HIC_DIRECTORY_ADDRESS", ""), Slapd->Address());
  ReleaseAllFrameworkConfigs();
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
