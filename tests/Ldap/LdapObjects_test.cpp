// The LDAP objects over the in-memory directory: searches, result codes, byte values, writes by
// difference, LDIF, display names and the reads that must not fail.
#include "Ldap/LdapObjects.h"

#include <gtest/gtest.h>

#include "FakeLdapApi.h"
#include "LdapDirectory.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Runs the connection, entry and list classes against TFakeLdapApi, which answers searches from
// Entries, returns the result codes a test sets and records calls in Searches, Binds and Writes.
// Conn is never handed the fake, so a fake has to exist before Open is called. Api is declared
// before Conn and therefore outlives it, which lets the closing in Conn's destructor still reach
// the fake. Tests set the fake's fields, call the class under test, then compare the records;
// Live() at 0 shows that nothing the fake gave out is still held.
class LdapObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { Conn.Open("directory.test", "", "", 389); }
  TFakeLdapApi Api;
  ldapConnection Conn;
};

TEST_F(LdapObjectsTest, ScopeTextsAndTheLimitsOfEverySearch) {
  struct Case {
    const char* Scope;
    int Number;
  } cases[] = {{"base", 0}, {"BASE", 0}, {"one", 1}, {"One", 1}, {"sub", 2}, {"SUB", 2}};
  // Scope texts are matched without case. The limits of 500 entries and 30 seconds reach the API
  // although the caller passes neither.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Scope);
    ldapentryList results;
    Conn.Search(results, "o=Test", "(cn=x)", c.Scope);
    ASSERT_FALSE(Api.Searches.empty());
    EXPECT_EQ(Api.Searches.back().Scope, c.Number);
    EXPECT_EQ(Api.Searches.back().SizeLimit, 500);
    EXPECT_EQ(Api.Searches.back().TimeoutSeconds, 30);
    EXPECT_EQ(Api.Searches.back().Base, "o=Test");
  }
  // "sub " shows that the text is not trimmed before it is compared. The refusal is a plain
  // Exception, so a handler for ELDAP alone does not see it.
  for (const char* scope : {"subtree", "onelevel", "", "sub "}) {
    SCOPED_TRACE(scope);
    ldapentryList results;
    ExpectRaisesClass([&] { Conn.Search(results, "", "(cn=x)", scope); }, "Exception",
                      "ldapConnection.Search: iAScope is not defined");
  }
}

TEST_F(LdapObjectsTest, EntriesComeBackWithEveryValueAsBytesAndNothingLeftAllocated) {
  Api.Entries = {{"cn=One,o=Test",
                  {{"cn", {"One"}},
                   {"userCertificate;binary", {AllBytes(), std::string("\0\0", 2)}},
                   {"description", {"Zoë", "zoë"}}}},
                 {"cn=Two,o=Test", {}}};
  ldapentryList results;
  // An entry already in the list shows that Search appends: it keeps index 0 and the two found
  // entries take 1 and 2.
  results.NewEntry("cn=Earlier,o=Test");
  Conn.Search(results, "o=Test", "(objectclass=*)", "sub");
  ASSERT_EQ(results.Count(), 3);
  EXPECT_EQ(results.GetDN(1), "cn=One,o=Test");
  const ldapEntry& one = *results.GetEntry(1);
  EXPECT_EQ(one.DN(), "cn=One,o=Test");
  // Attribute names match without case, the ";binary" option included. The value holds a NUL, so
  // its length must travel with it; a read up to the terminator would return an empty string here.
  EXPECT_EQ(one.GetAttributeValue("USERCERTIFICATE;BINARY", 0), AllBytes());
  EXPECT_EQ(one.GetAttributeValue("userCertificate;binary", 1), std::string("\0\0", 2));
  EXPECT_EQ(one.GetAttribute("description")->Count(), 2);  // duplicates without case kept
  EXPECT_EQ(results.GetEntry(2)->AttributeCount(), 0);
  EXPECT_EQ(Api.Live(), 0);
}

TEST_F(LdapObjectsTest, ANonZeroResultRaisesWithCodeAndTextAndAppendsNothing) {
  Api.Entries = {{"cn=One,o=Test", {{"cn", {"One"}}}}};
  struct Case {
    int Code;
    const char* Message;
  } cases[] = {{4, "ErrorCode #4\rSize limit exceeded"},
               {32, "ErrorCode #32\rNo such object"},
               {-5, "ErrorCode #-5\rTimed out"}};
  // The fake has an entry ready in each row, yet the list stays empty: even a size limit, where a
  // server may already have sent entries, yields no partial result. The negative code is one of
  // the client library's own and takes the same message format.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    Api.SearchCode = c.Code;
    ldapentryList results;
    ExpectRaises<ELDAP>([&] { Conn.Search(results, "o=Test", "(cn=*)", "sub"); }, c.Message);
    EXPECT_EQ(results.Count(), 0);
    EXPECT_EQ(Api.Live(), 0);
  }
}

TEST_F(LdapObjectsTest, AnEntryWithoutDNRaisesAndKeepsWhatWasRead) {
  Api.Entries = {{"cn=One,o=Test", {}}};
  // The search itself succeeds here and the failure comes while the entry is read, so Live()
  // checks that the result is released on this way out too.
  Api.NullDN = true;
  ldapentryList results;
  ExpectRaises<ELDAP>([&] { Conn.Search(results, "", "(cn=*)", "sub"); },
                      "Error Retrieving DN for entry");
  EXPECT_EQ(Api.Live(), 0);
}

TEST(LdapApi, NameErrorsAreTheCodes32To47) {
  for (int code : {32, 34, 40, 47}) EXPECT_TRUE(TLdapApi::NAME_ERROR(code)) << code;
  // 31 and 48 lie directly outside the range on either side.
  for (int code : {0, 4, 31, 48, 64, -1}) EXPECT_FALSE(TLdapApi::NAME_ERROR(code)) << code;
}

TEST(LdapConnection, OpenBindAndTheirFailures) {
  TFakeLdapApi api;
  {
    ldapConnection conn;
    conn.Open("host", "cn=reader,o=Test", "pw", 389);
    // If either the name or the password is empty, both go out as null and the bind is anonymous.
    // A name sent with an empty password could be accepted by a server without proving anything,
    // and the caller would take it for a login.
    conn.ReBind("", "pw");
    conn.ReBind("cn=other,o=Test", "");
    ASSERT_EQ(api.Binds.size(), 3u);
    EXPECT_EQ(api.Binds[0], std::make_pair(std::string("cn=reader,o=Test"), std::string("pw")));
    EXPECT_EQ(api.Binds[1], std::make_pair(std::string("<null>"), std::string("<null>")));
    EXPECT_EQ(api.Binds[2], std::make_pair(std::string("<null>"), std::string("<null>")));
  }
  EXPECT_EQ(api.Unbinds, 1);  // the destructor closes

  struct Case {
    // The pointer to member lets each row choose which step of Open fails.
    int TFakeLdapApi::*Code;
    int Value;
    const char* Message;
  } cases[] = {
      {&TFakeLdapApi::InitializeCode, -1, "Error Opening Connection to Server"},
      {&TFakeLdapApi::ConnectCode, -1, "Error Opening Connection to Server"},
      {&TFakeLdapApi::BindCode, 49, "ErrorCode #49\rInvalid credentials"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // This fake is constructed while api is still alive, so the newest one has to answer;
    // otherwise the row's code would never be seen.
    TFakeLdapApi failing;
    failing.*c.Code = c.Value;
    ldapConnection conn;
    ExpectRaises<ELDAP>([&] { conn.Open("host", "", "", 389); }, c.Message);
  }
  ldapConnection closed;
  ExpectRaises<ELDAP>([&] { closed.ReBind("a", "b"); }, "No Exisiting Connection to Server");
  // ReBind stores the name before it raises, so BindDN names a user who was never bound.
  EXPECT_EQ(closed.BindDN, "a");
  // Without a connection UidToDN reports a failed open, where ReBind reports that there is no
  // connection.
  ExpectRaises<ELDAP>([&] { closed.UidToDN("u", "o=Test"); }, "Error Opening Connection to Server");
  ldapConnection noHost;
  ExpectRaises<ELDAP>([&] { noHost.Open(); }, "Error Opening Connection to Server");
}

TEST_F(LdapObjectsTest, UidToDNEscapesTheUidAndReportsAMiss) {
  // Unescaped, this uid would turn the filter into "(uid=*)(uid=*)", which no longer asks for one
  // person.
  ExpectRaises<ELDAP>([&] { Conn.UidToDN("*)(uid=*", "o=Test"); }, "UID not found");
  ASSERT_EQ(Api.Searches.size(), 1u);
  EXPECT_EQ(Api.Searches[0].Filter, "(uid=\\2a\\29\\28uid=\\2a)");
  // The look-up binds anonymously, so a caller that needs its rights afterwards has to call
  // ReBind.
  EXPECT_EQ(Api.Binds.back().first, "<null>");
  // Two entries match, and the DN of the first is returned without an error.
  Api.Entries = {{"uid=jo,o=Test", {}}, {"uid=jo,ou=B,o=Test", {}}};
  EXPECT_EQ(Conn.UidToDN("jo", "o=Test"), "uid=jo,o=Test");
}

TEST_F(LdapObjectsTest, ModifySendsTheDifferenceAndBringsTheEntryInLine) {
  // A is the entry as stored, B as wanted. If B only adds values, just the new ones are sent; if
  // it only drops some, just the dropped ones. In the rows where values both come and go, the
  // whole of B is sent as a replace: {x, y} to {x, z} sends {x, z}. {Y, X} against {x, y} sends
  // nothing, because case and order do not count.
  struct Case {
    const char* Name;
    std::vector<std::string> A, B;
    int Op;  // -1: nothing sent
    std::vector<std::string> Sent;
  } cases[] = {
      {"replace", {"x", "y"}, {"z"}, LDAP_MOD_REPLACE, {"z"}},
      {"add", {"x"}, {"x", "y"}, LDAP_MOD_ADD, {"y"}},
      {"delete", {"x", "y"}, {"x"}, LDAP_MOD_DELETE, {"y"}},
      {"nothing", {"x", "y"}, {"Y", "X"}, -1, {}},
      {"only in new", {}, {"p", "q"}, LDAP_MOD_ADD, {"p", "q"}},
      {"only in old", {"p"}, {}, LDAP_MOD_DELETE, {"p"}},
      {"same count, other value", {"x", "y"}, {"x", "z"}, LDAP_MOD_REPLACE, {"x", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Api.Writes.clear();
    ldapEntry a, b;
    a.SetDN("cn=E,o=Test");
    b.SetDN("cn=E,o=Test");
    // The cn differs only in the case of its name and value and must cause no change, so the
    // single modification expected below can come only from mail.
    a.Add("cn", "E");
    b.Add("CN", "e");
    a.Add("mail", c.A);
    b.Add("mail", c.B);
    Conn.Modify(a, b);
    if (c.Op < 0) {
      EXPECT_TRUE(Api.Writes.empty());
    } else {
      ASSERT_EQ(Api.Writes.size(), 1u);
      EXPECT_EQ(Api.Writes[0].What, "modify");
      EXPECT_EQ(Api.Writes[0].DN, "cn=E,o=Test");
      ASSERT_EQ(Api.Writes[0].Mods.size(), 1u);
      EXPECT_EQ(Api.Writes[0].Mods[0].Op, c.Op);
      EXPECT_EQ(Api.Writes[0].Mods[0].Name, "mail");
      EXPECT_EQ(Api.Writes[0].Mods[0].Values, c.Sent);
    }
    // After the call a has taken over the values of b. An attribute that lost its last value is
    // gone, not left behind empty.
    const ldapAttribute* mail = a.GetAttribute("mail");
    if (c.B.empty()) {
      EXPECT_EQ(mail, nullptr);
    } else {
      ASSERT_NE(mail, nullptr);
      EXPECT_EQ(mail->Count(), static_cast<int>(c.B.size()));
      for (const std::string& v : c.B) EXPECT_TRUE(mail->getExists(v)) << v;
    }
  }
}

TEST_F(LdapObjectsTest, ModifyLeavesOperationalAttributesAndARefusedChangeAlone) {
  ldapEntry a, b;
  a.SetDN("cn=E,o=Test");
  a.Add("cn", "E");
  b.Add("cn", "E");
  // The server maintains these attributes itself. They are recognised without case, not sent, and
  // not copied into a either, whose count stays at 1.
  b.Add("createTimestamp", "20261218000000Z");
  b.Add("MODIFIERSNAME", "cn=admin");
  Conn.Modify(a, b);
  EXPECT_TRUE(Api.Writes.empty());
  EXPECT_EQ(a.AttributeCount(), 1);

  b.Add("mail", "new@example.test");
  // The entry is brought in line only after the server has accepted the change. With code 50 a
  // must still describe what is stored, or the next difference would be worked out from a wrong
  // start.
  Api.WriteCode = 50;
  ExpectRaises<ELDAP>([&] { Conn.Modify(a, b); }, "ErrorCode #50\rInsufficient access");
  EXPECT_EQ(a.GetAttribute("mail"), nullptr);
}

TEST_F(LdapObjectsTest, AddSendsEveryAttributeWithItsBytesAndDeleteTheDN) {
  ldapEntry e;
  e.SetDN("cn=New,o=Test");
  e.Add("objectClass", std::vector<std::string>{"person", "pkiUser"});
  e.AddBytes("userCertificate;binary", AllBytes());
  // The same entry goes through both ways of adding; the fake tells them apart as "add" and "add
  // async".
  Conn.AddSync(e);
  Conn.Add(e);
  Conn.Delete(e);
  ASSERT_EQ(Api.Writes.size(), 3u);
  EXPECT_EQ(Api.Writes[0].What, "add");
  EXPECT_EQ(Api.Writes[1].What, "add async");
  ASSERT_EQ(Api.Writes[0].Mods.size(), 2u);
  EXPECT_EQ(Api.Writes[0].Mods[0].Values, (std::vector<std::string>{"person", "pkiUser"}));
  EXPECT_EQ(Api.Writes[0].Mods[1].Values, std::vector<std::string>{AllBytes()});
  EXPECT_EQ(Api.Writes[2].What, "delete");
  EXPECT_EQ(Api.Writes[2].DN, "cn=New,o=Test");
  Api.WriteCode = 68;
  ExpectRaises<ELDAP>([&] { Conn.AddSync(e); }, "ErrorCode #68\rAlready exists");
}

TEST(LdapEntry, TheDNIsNoAttribute) {
  ldapEntry e;
  // The DN is set through SetDN and kept apart from the attributes. An attribute of that name, in
  // whatever case, is refused by all three calls tried here, and none leaves an empty attribute
  // behind.
  for (const char* name : {"DN", "dn", "Dn"}) {
    SCOPED_TRACE(name);
    ExpectRaises<ELDAP>([&] { e.Add(name, "x"); }, "Cannot Modify DN of Entry");
    ExpectRaises<ELDAP>([&] { e.AddBytes(name, "x"); }, "Cannot Modify DN of Entry");
    ExpectRaises<ELDAP>([&] { e.Modify(name, "x"); }, "Cannot Modify DN of Entry");
  }
  EXPECT_EQ(e.AttributeCount(), 0);
}

TEST(LdapEntry, ReadsOutOfRangeGiveNothing) {
  ldapEntry e;
  e.Add("cn", "A");
  // Deleting a value or an attribute that is not there does nothing and does not raise.
  e.Delete("mail", "x");
  e.Delete("mail");
  EXPECT_EQ(e.AttributeCount(), 1);
  // A missing value reads as an empty string, so the caller cannot tell it from a value that is
  // stored empty. GetAttribute, which returns null for a missing attribute, can.
  EXPECT_EQ(e.GetAttributeValue("cn", 1), "");
  EXPECT_EQ(e.GetAttributeValue("cn", -1), "");
  EXPECT_EQ(e.GetAttributeValue("sn", 0), "");
  EXPECT_EQ(e.GetAttribute("cn")->GetValue(5), "");
  ldapentryList list;
  list.NewEntry("cn=A,o=Test")->Add("cn", "A");
  EXPECT_EQ(list.GetEntryValue(0, "cn", 0), "A");
  EXPECT_EQ(list.GetEntryValue(0, "cn", 1), "");
  EXPECT_EQ(list.GetEntryValue(1, "cn", 0), "");
  EXPECT_EQ(list.GetEntryValue(-1, "cn", 0), "");
  EXPECT_EQ(list.GetDN(1), "");
  EXPECT_EQ(list.GetEntry(1), nullptr);
  // DNs are compared without case.
  EXPECT_EQ(list.IndexOf("CN=a,O=test"), 0);
  e.Delete("CN", "a");  // the last value goes, and the attribute with it
  EXPECT_EQ(e.AttributeCount(), 0);
}

TEST(LdapEntry, CopiesAreDeepAndChildrenAreFreedByTheirParent) {
  ldapEntry parent;
  parent.SetDN("o=Test");
  parent.Add("o", "Test");
  ldapEntry* child = parent.Children().NewEntry("cn=C,o=Test");
  child->Add("cn", "C");
  ldapEntry copy(parent);
  // Both changes come after the copy was made; a shared attribute or child would show them in the
  // copy as a count of 2.
  parent.GetAttribute("o")->AddValue("changed");
  child->Add("cn", "D");
  EXPECT_EQ(copy.GetAttribute("o")->Count(), 1);
  ASSERT_EQ(copy.Children().Count(), 1);
  // The copied child must point to its new parent; a pointer to the old one would dangle once that
  // entry is destroyed.
  EXPECT_EQ(copy.Children().GetEntry(0)->Parent(), &copy);
  EXPECT_EQ(copy.Children().GetEntry(0)->GetAttribute("cn")->Count(), 1);
  EXPECT_FALSE(parent.FreeChild(nullptr));
  // A child of another entry is refused and left alone, as null is. Only an entry's own child is
  // freed, and the pointer to it must not be used afterwards.
  EXPECT_FALSE(parent.FreeChild(copy.Children().GetEntry(0)));
  EXPECT_TRUE(parent.FreeChild(child));
  EXPECT_EQ(parent.Children().Count(), 0);
}

TEST(LdapEntry, LdifForms) {
  ldapEntry e;
  e.SetDN("cn=A,o=Test");
  // Lines have no blank after the colon and end in CR LF, the last one included.
  EXPECT_EQ(e.AsLDIF(), "dn:cn=A,o=Test\r\n");
  e.Add("cn", "A");
  e.Add("mail", std::vector<std::string>{"a@x.test", "b@x.test"});
  EXPECT_EQ(e.AsLDIF(), "dn:cn=A,o=Test\r\ncn:A\r\nmail:a@x.test\r\nmail:b@x.test\r\n");

  // A line is split at its first colon, so "sn:x:y" gives the value "x:y". A line without a colon,
  // even a blank one in the middle, becomes a value under an empty attribute name, while the line
  // end after the last line adds nothing.
  struct Case {
    const char* Name;
    std::string Text;
    std::string DN;
    std::string Attributes;  // name=value;... in order
  } cases[] = {
      {"CR LF", "dn:cn=B\r\ncn:B\r\n", "cn=B", "cn=B;"},
      {"LF and CR", "DN:cn=B\ncn:B\rsn:x:y", "cn=B", "cn=B;sn=x:y;"},
      {"no colon", "dn:cn=B\r\nloose line\r\n", "cn=B", "=loose line;"},
      {"empty value", "Dn:cn=B\r\nmail:", "cn=B", "mail=;"},
      {"blank line", "dn:cn=B\r\n\r\ncn:B", "cn=B", "=;cn=B;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ldapEntry r;
    // This attribute must disappear: SetAsLDIF replaces what the entry held.
    r.Add("old", "gone");
    r.SetAsLDIF(c.Text);
    EXPECT_EQ(r.DN(), c.DN);
    std::string attributes;
    for (int i = 0; i < r.AttributeCount(); ++i) {
      for (const std::string& v : r.Attributes(i).ValueList()) {
        attributes += r.Attributes(i).Name() + "=" + v + ";";
      }
    }
    EXPECT_EQ(attributes, c.Attributes);
  }

  // Values are cut after 32000 characters, not bytes. 31999 letters and the "é" make 32000
  // characters in 32001 bytes of UTF-8, so the "é" stays whole and only the "€" is dropped.
  ldapEntry longValue;
  longValue.SetAsLDIF("description:" + std::string(32005, 'v') + "\r\nnote:" +
                      std::string(31999, 'v') + "é€");
  EXPECT_EQ(longValue.GetAttributeValue("description", 0), std::string(32000, 'v'));
  EXPECT_EQ(longValue.GetAttributeValue("note", 0), std::string(31999, 'v') + "é");

  ldapEntry round;
  round.SetAsLDIF(e.AsLDIF());
  EXPECT_EQ(round.AsLDIF(), e.AsLDIF());
}

TEST(LdapEntry, NiceNames) {
  // The rows show the order of choice: a group gives its cn in brackets, then sn with title and
  // given name wins over cn, then cn. Both ou values occur in "ou=Sales East" when case is
  // ignored, and the later one, "east", is taken. Without a usable value the first part of the DN
  // is used, trimmed; if that part is empty, the whole DN.
  struct Case {
    const char* Name;
    std::string DN;
    std::vector<std::pair<std::string, std::string>> Values;
    std::string Nice;
  } cases[] = {
      {"group", "cn=G,o=Test", {{"objectClass", "groupOfUniqueNames"}, {"cn", "Staff"}}, "[Staff]"},
      {"person", "cn=P,o=Test",
       {{"sn", "Family"}, {"personalTitle", "Dr"}, {"givenName", "Given"}, {"cn", "X"}},
       "Family, Dr Given"},
      {"no title", "cn=P,o=Test", {{"sn", "Family"}}, "Family,"},
      {"cn", "cn=P,o=Test", {{"cn", "Common"}}, "Common"},
      {"ou found", "ou=Sales East,o=Test", {{"ou", "Sales"}, {"ou", "east"}}, "east"},
      {"ou not found", "ou=Sales,o=Test", {{"ou", "Other"}}, "ou=Sales"},
      {"nothing", " uid=u , o=Test", {}, "uid=u"},
      {"comma first", ",o=Test", {}, ",o=Test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ldapEntry e;
    e.SetDN(c.DN);
    for (const auto& [name, value] : c.Values) e.Add(name, value);
    EXPECT_EQ(e.NiceName(), c.Nice);
  }
}

TEST_F(LdapObjectsTest, SearchByDNsSkipsWhatCannotBeReadAndFillReadsAgain) {
  Api.Entries = {{"cn=A,o=Test", {{"cn", {"A"}}}}};
  ldapAttribute dns("member");
  dns.AddValue("cn=A,o=Test");
  dns.AddValue("cn=B,o=Test");
  ldapentryList results;
  // A null attribute means no DNs and sends nothing; the two searches counted below both belong to
  // the next call.
  Conn.Search(results, nullptr);
  EXPECT_EQ(results.Count(), 0);
  Conn.Search(results, &dns);
  EXPECT_EQ(results.Count(), 2);  // the fake answers every DN with its one entry
  ASSERT_EQ(Api.Searches.size(), 2u);
  EXPECT_EQ(Api.Searches[1].Base, "cn=B,o=Test");
  EXPECT_EQ(Api.Searches[1].Filter, "(objectclass=*)");
  EXPECT_EQ(Api.Searches[1].Scope, 0);

  // Code 32 is a name error, so each DN is passed over and the call ends normally with an empty
  // list.
  Api.SearchCode = 32;
  ldapentryList none;
  Conn.Search(none, &dns);
  EXPECT_EQ(none.Count(), 0);

  ldapEntry e;
  e.SetDN("cn=A,o=Test");
  e.Add("stale", "x");
  Api.SearchCode = 0;
  // Fill replaces the attributes with those read, so "stale" must not survive.
  Conn.Fill(e);
  EXPECT_EQ(e.GetAttributeValue("cn", 0), "A");
  EXPECT_EQ(e.GetAttribute("stale"), nullptr);
  // With two entries in the answer Fill takes neither: the DN stays and the attributes are left
  // empty.
  Api.Entries.push_back({"cn=A2,o=Test", {}});
  e.Add("stale", "x");
  Conn.Fill(e);
  EXPECT_EQ(e.DN(), "cn=A,o=Test");
  EXPECT_EQ(e.AttributeCount(), 0);
  EXPECT_EQ(Api.Live(), 0);
}

}  // namespace
}  // namespace halyard
