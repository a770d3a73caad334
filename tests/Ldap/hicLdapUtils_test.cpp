// The certificate directory: look-ups against a private slapd, the choices between attribute
// names over the in-memory directory, the name search's filters and the CN split.
#include "Ldap/hicLdapUtils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "FakeLdapApi.h"
#include "LdapDirectory.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKI.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {
namespace {

// Looks up certificates and revocation lists by name, first in a private slapd, then in the fake
// directory or in entries built by hand, and ends with the parsing of names and addresses. A
// search goes through two stages, a filter the server evaluates and a check of the split cn on the
// client, and the tests look at both. Starting the directory is a macro because GTEST_SKIP returns
// from the function it stands in: from a helper function the test would go on with a null server.
#define START_DIRECTORY(name, ...)                                  \
  std::unique_ptr<TSlapd> name = StartTestDirectory(__VA_ARGS__); \
  if (!name) GTEST_SKIP() << "slapd not installed"

std::vector<std::string> DNs(const ldapentryList& list) {
  std::vector<std::string> dns;
  for (int i = 0; i < list.Count(); ++i) dns.push_back(list.GetDN(i));
  return dns;
}

TRef<IwltCertStorage> NewStore() { return MakeRef<TwltInternalMemoryCertStorage>(); }

// The directory is loaded from this same shared PKI, so certificates and lists can be compared
// byte for byte.
const testnet::TTestPKI& Pki() { return testnet::TTestPKI::Shared(); }

TEST(HicLdapDirectory, CertificatesForACNComeOnlyFromTheEntryWhoseCnEqualsIt) {
  START_DIRECTORY(slapd);
  THicLdap hic(slapd->Address(), "o=Test");
  // The cn must be equal as a whole, though not in case: "Jane Smith" begins two entries and finds
  // neither. An asterisk is an ordinary character, so "Odd (Name) * : 5" does not find "Odd (Name)
  // *x : 5".
  struct Case {
    const char* CN;
    std::string Der;  // empty: none found
  } cases[] = {
      {"Jane Smith : 4711", Pki().Client().Der()},  // not also "Jane Smith : 47110"
      {"JANE SMITH : 47110", Pki().Server().Der()},
      {"Jane Smith", ""},
      {"Odd (Name) *x : 5", Pki().Revoked().Der()},
      {"Odd (Name) * : 5", ""},
      {"*", ""},
      {"*)(cn=*", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CN);
    // A fresh store for each row keeps the count to what this look-up added.
    TRef<IwltCertStorage> store = NewStore();
    hic.GetCertificatesForCN(c.CN, store.get());
    if (c.Der.empty()) {
      EXPECT_EQ(store->Count(), 0);
    } else {
      ASSERT_EQ(store->Count(), 1);
      EXPECT_EQ(store->Certificates(0)->DER(), c.Der);
    }
  }
}

TEST(HicLdapDirectory, RevocationListsOfACNAuthorityListsFirst) {
  START_DIRECTORY(slapd);
  THicLdap hic(slapd->Address(), "o=Test");
  TCRLList crls;
  hic.GetCRLsForCN("test ca : 1", crls);
  // The entry holds the authority list second, yet it comes out at index 0: the order is by
  // attribute, not by position in the entry.
  ASSERT_EQ(crls.Count(), 2);
  EXPECT_EQ(crls.AsBytes(0), Pki().RootCrlDer());
  EXPECT_EQ(crls.AsBytes(1), Pki().IntermediateCrlDer());
  EXPECT_NE(crls.Items(1), nullptr);
  ExpectRaises<EListError>([&] { crls.Items(2); }, "List index out of bounds (2)");
  ExpectRaises<EListError>([&] { crls.AsBytes(-1); }, "List index out of bounds (-1)");
  TCRLList none;
  // This entry exists and has a certificate but no lists, which is not an error.
  hic.GetCRLsForCN("Jane Smith : 4711", none);
  EXPECT_EQ(none.Count(), 0);
}

TEST(HicLdapDirectory, NameSearchFiltersOnTheServerAndThenOnTheSplitName) {
  START_DIRECTORY(slapd);
  THicLdap hic(slapd->Address(), "o=Test");
  // The server matches the text anywhere in the cn, the client then checks the split parts. For
  // 4711 the server also returns p3 with 123471199, which the client drops because the number
  // neither begins nor ends with it. For "(Name)" and "Odd" the server can match p5, but its
  // surname after the split is "*x", so nothing remains.
  struct Case {
    const char* Name;
    std::string Surname, Firstname, PkiNumber;
    std::string Filter;
    std::vector<std::string> Found;
  } cases[] = {
      {"surname only", "Smith", "", "", "(&(cn=*Smith*))",
       {"uid=p1,o=Test", "uid=p2,o=Test", "uid=p6,o=Test"}},
      {"surname and first name", "smith", "JANE", "", "(&(cn=*smith*)(cn=*JANE*))",
       {"uid=p1,o=Test", "uid=p2,o=Test"}},
      {"PKI number begins or ends, not inside", "", "", "4711", "(&(cn=*4711*))",
       {"uid=p1,o=Test", "uid=p2,o=Test", "uid=p4,o=Test"}},
      {"two first names", "Smith", "Jane X", "", "(&(cn=*Smith*)(cn=*Jane X*))", {}},
      {"PKI number with a trailing blank", "", "", "4711 ", "(&(cn=*4711 *))", {}},
      {"special characters literally", "(Name)", "Odd", "", "(&(cn=*\\28Name\\29*)(cn=*Odd*))",
       {}},
      {"regular-expression characters literally", "Sm.th", "", "", "(&(cn=*Sm.th*))", {}},
      {"hostile text", "*)(cn=*", "", "", "(&(cn=*\\2a\\29\\28cn=\\2a*))", {}},
      {"backslash and NUL", std::string("Sm\\i\0th", 7), "", "", "(&(cn=*Sm\\5ci\\00th*))", {}},
      {"very long text", std::string(20000, 'S'), "", "", "(&(cn=*" + std::string(20000, 'S') + "*))",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Results pile up from one search to the next and have to be cleared, while the criteria of
    // the previous standard search are replaced by the new ones.
    hic.ClearResults();
    hic.SearchWithStandardCriteria(c.Surname, c.Firstname, "", c.PkiNumber);
    EXPECT_EQ(hic.SearchFilter(), c.Filter);
    EXPECT_EQ(DNs(hic.SearchResults()), c.Found);
  }
  hic.ClearResults();
  hic.SearchWithStandardCriteria("Smith", "", "", "");
  hic.SearchWithStandardCriteria("Ng", "", "", "");
  // Three for Smith, counting Smithers, and one for Ng. Had the criteria been added up as well,
  // the second search would have found nobody.
  EXPECT_EQ(hic.SearchResults().Count(), 4);  // appended to
  // A filter of the caller's own terms, unfiltered on the client.
  hic.ClearResults();
  // The terms of the last search are still set and would otherwise be joined with the two added
  // here.
  hic.ClearCriteria();
  hic.AddCriteria("sn", "SMITH");
  hic.AddCriteria("uid", "P");
  EXPECT_EQ(hic.SearchFilter(), "(&(sn=*SMITH*)(uid=*P*))");
  hic.SearchWithFilter();
  EXPECT_EQ(DNs(hic.SearchResults()),
            (std::vector<std::string>{"uid=p1,o=Test", "uid=p2,o=Test", "uid=p6,o=Test"}));
}

TEST(HicLdapDirectory, ASizeLimitTheServerSetsRaisesAndAppendsNothing) {
  // THicLdap searches without a login here, so the limit for anonymous users applies. The
  // directory holds more than two entries, and those sent before the limit was reached are not
  // kept.
  START_DIRECTORY(slapd, {"limits anonymous size=2"});
  THicLdap hic(slapd->Address(), "o=Test");
  ExpectRaises<ELDAP>([&] { hic.SearchWithStandardCriteria("", "", "", ""); },
                      "ErrorCode #4\rSize limit exceeded");
  EXPECT_EQ(hic.SearchResults().Count(), 0);
}

TEST(HicLdapDirectory, UnreachableAndSilentServersFailWithinTheTimeOut) {
  if (!TSlapd::Installed()) GTEST_SKIP() << "slapd not installed";
  // A listener that never accepts: the connection comes up, no answer ever does.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at 0, so the system picks a free one, and getsockname below reads back
  // which.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections to a listening socket on its own, so the client connects
  // although accept is never called.
  ASSERT_EQ(listen(fd, 4), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  const auto start = std::chrono::steady_clock::now();
  ExpectRaisesPrefix<ELDAP>(
      [&] { THicLdap hic("127.0.0.1:" + std::to_string(port), "o=Test", 300); }, "ErrorCode #");
  // The bound is kept wide for slow machines; it only has to show that the constructor does not
  // wait for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  close(fd);
  // Nobody listens there any more.
  ExpectRaises<ELDAP>([&] { THicLdap hic("127.0.0.1:" + std::to_string(port), "", 300); },
                      "Error Opening Connection to Server");
}

TEST(HicLdapEntries, CertificatesPreferTheBinaryNameAndRevocationListsThePlainOne) {
  const std::string client = Pki().Client().Der(), server = Pki().Server().Der();
  const std::string root = Pki().RootCrlDer(), intermediate = Pki().IntermediateCrlDer();
  // For certificates the plain name is ignored once the binary one is present: server stands under
  // both names but is expected once. For lists the plain name wins, so root under
  // "certificateRevocationList;binary" is passed over and comes only from the authority list,
  // which has no plain form in that row. A PEM list is stored as its DER bytes.
  struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::vector<std::string>>> Values;
    std::vector<std::string> Certificates;
    std::vector<std::string> Crls;
  } cases[] = {
      {"both certificate names",
       {{"userCertificate", {server}}, {"userCertificate;binary", {client, server}}},
       {client, server},
       {}},
      {"plain certificate name only", {{"usercertificate", {server}}}, {server}, {}},
      {"both names of each list",
       {{"certificateRevocationList;binary", {root}},
        {"certificateRevocationList", {intermediate}},
        {"authorityRevocationList;binary", {root}}},
       {},
       {root, intermediate}},
      {"PEM list under the plain name", {{"certificateRevocationList", {Pki().IntermediateCrlPem()}}},
       {},
       {intermediate}},
      {"nothing", {{"cn", {"x"}}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ldapEntry entry;
    entry.SetDN("uid=x,o=Test");
    for (const auto& [name, values] : c.Values) entry.Add(name, values);
    TRef<IwltCertStorage> store = NewStore();
    // Both calls are static and work on the entry alone, so no directory is needed.
    THicLdap::GetCertificatesForEntry(entry, store.get());
    // The assertion ends the test on a wrong count, before the loop could index past the expected
    // values.
    ASSERT_EQ(store->Count(), static_cast<int>(c.Certificates.size()));
    for (int i = 0; i < store->Count(); ++i) EXPECT_EQ(store->Certificates(i)->DER(), c.Certificates[i]);
    TCRLList crls;
    THicLdap::GetCRLsForEntry(entry, crls);
    ASSERT_EQ(crls.Count(), static_cast<int>(c.Crls.size()));
    for (int i = 0; i < crls.Count(); ++i) EXPECT_EQ(crls.AsBytes(i), c.Crls[i]);
  }
}

TEST(HicLdapEntries, UnreadableValuesAreRefusedNamingTheEntry) {
  ldapEntry entry;
  entry.SetDN("uid=bad,o=Test");
  // The good value stands before the bad one: the call raises at "junk", but what was added before
  // it stays in the store, as the count of 1 shows. The caller must not take a filled store for a
  // complete one.
  entry.Add("userCertificate;binary", std::vector<std::string>{Pki().Client().Der(), "junk"});
  entry.Add("certificateRevocationList", std::vector<std::string>{Pki().RootCrlDer(), "junk"});
  TRef<IwltCertStorage> store = NewStore();
  ExpectRaises<ELDAP>([&] { THicLdap::GetCertificatesForEntry(entry, store.get()); },
                      "Invalid certificate in entry uid=bad,o=Test");
  EXPECT_EQ(store->Count(), 1);
  TCRLList crls;
  ExpectRaises<ELDAP>([&] { THicLdap::GetCRLsForEntry(entry, crls); },
                      "Invalid certificate revocation list in entry uid=bad,o=Test");
  EXPECT_EQ(crls.Count(), 1);
  // The list does not know which entry its bytes come from, so its own message names none.
  ExpectRaises<ELDAP>([&] { crls.Add(""); }, "Invalid certificate revocation list");
  ExpectRaisesPrefix<EAssertionFailed>([&] { THicLdap::GetCertificatesForEntry(entry, nullptr); },
                                       "Certificate storage not assigned");
}

TEST(HicLdapEntries, ACNTheSplitRefusesEndsTheWholeNameSearch) {
  TFakeLdapApi api;
  // The second cn has a digit but no colon before it, which the split refuses. The first entry is
  // valid, yet it is not kept either: one such name in the directory makes the whole search fail.
  api.Entries = {{"uid=a,o=Test", {{"cn", {"Jane Smith : 1"}}}},
                 {"uid=b,o=Test", {{"cn", {"Jane Smith 2"}}}}};
  THicLdap hic("directory.test", "");
  ExpectRaisesClass([&] { hic.SearchWithStandardCriteria("Smith", "", "", ""); }, "Exception",
                    "Invalid CN string");
  EXPECT_EQ(hic.SearchResults().Count(), 0);
  ASSERT_EQ(api.Searches.size(), 1u);
  EXPECT_EQ(api.Searches[0].Base, "");
  EXPECT_EQ(api.Searches[0].Scope, 2);
  // The criteria outlive the failed search, so the new term is joined to the surname.
  hic.AddCriteria("mail", "x");
  EXPECT_EQ(hic.SearchFilter(), "(&(cn=*Smith*)(mail=*x*))");
  // Attribute names are checked rather than escaped, because escapes belong to the value. The
  // first name here would close the term and open another one. A numeric OID with a language
  // option is accepted further down.
  for (const char* name : {"cn)(uid=*", "", "1.", "cn;", "-x"}) {
    SCOPED_TRACE(name);
    ExpectRaises<ELDAP>([&] { hic.AddCriteria(name, "x"); }, std::string("Invalid attribute name: ") + name);
  }
  hic.AddCriteria("2.5.4.3;lang-en", "y");
  hic.ClearCriteria();
  EXPECT_EQ(hic.SearchFilter(), "");
  EXPECT_TRUE(hic.SearchCriteria().empty());
}

TEST(HicLdapNames, ExtractName) {
  // The last colon separates the number: "a:b : 12" gives "a:b" and "12". Before it the last word
  // is the surname, the first the first name, and what lies between the initials. Without a number
  // the text is not split, so "Given Family" is all surname; if it holds digits, as in "Family
  // 4711", it is refused. "Family :" keeps its colon, while "Family : " has an empty number.
  struct Case {
    std::string CN, Surname, Firstname, Initial, PkiNumber;
    bool Raises;
  } cases[] = {
      {"Given Middle1 Middle2 Family : 4711", "Family", "Given", "Middle1 Middle2", "4711", false},
      {"Given Family:4711", "Family", "Given", "", "4711", false},
      {"Family : 4711", "Family", "", "", "4711", false},
      {"Family :", "Family :", "", "", "", false},
      {"Family : ", "Family", "", "", "", false},
      {"Given Family : 4711  ", "Family", "Given", "", "4711", false},
      {"Given Family", "Given Family", "", "", "", false},
      {"a:b : 12", "a:b", "", "", "12", false},
      {"Family 4711", "", "", "", "", true},
      {"", "", "", "", "", true},
      {" ", "", "", "", "", true},
      {"12", "", "", "", "", true},
      {": 12", "", "", "", "12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.CN + "]");
    // The old contents show that all four results are written, the empty ones too.
    std::string s = "old", f = "old", i = "old", p = "old";
    if (c.Raises) {
      ExpectRaisesClass([&] { THicLdap::ExtractName(c.CN, s, f, i, p); }, "Exception",
                        "Invalid CN string");
      // What the four strings hold after a raise is not checked, so no caller should rely on it.
      continue;
    }
    THicLdap::ExtractName(c.CN, s, f, i, p);
    EXPECT_EQ(s, c.Surname);
    EXPECT_EQ(f, c.Firstname);
    EXPECT_EQ(i, c.Initial);
    EXPECT_EQ(p, c.PkiNumber);
  }
}

TEST(HicLdapNames, DirectoryAddresses) {
  // Without a port 389 is used. An IPv6 address needs brackets to carry a port, as the bare "::1"
  // is taken as a host with no port. Ports run from 1 to 65535; 99999999999 does not fit in 32
  // bits and must be refused, not wrapped into the range.
  struct Case {
    const char* Text;
    std::string Host;
    int Port;  // 0: refused
  } cases[] = {
      {"ldap.example.test", "ldap.example.test", 389},
      {" ldap.example.test:1389 ", "ldap.example.test", 1389},
      {"[::1]:636", "::1", 636},
      {"::1", "::1", 389},
      {"[::1]", "::1", 389},
      {"host:", "", 0},
      {"host:0", "", 0},
      {"host:65536", "", 0},
      {"host:99999999999", "", 0},
      {"host:12a", "", 0},
      {":389", "", 0},
      {"[::1", "", 0},
      {"[::1]x", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    if (c.Port == 0) {
      ExpectRaisesPrefix<ELDAP>([&] { ParseDirectoryAddress(c.Text); },
                                "Invalid directory address: ");
      continue;
    }
    const TDirectoryAddress address = ParseDirectoryAddress(c.Text);
    EXPECT_EQ(address.Host, c.Host);
    EXPECT_EQ(address.Port, c.Port);
  }
  // An address of blanks counts as not configured and gets that message, not the one for a
  // malformed address.
  ExpectRaises<ELDAP>([] { THicLdap hic(" ", ""); }, "No directory server configured");
}

}  // namespace
}  // namespace halyard
