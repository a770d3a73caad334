// TLS endpoint settings: legacy keys behind the current ones, the standard ports, the default
// client authorities and protocols, and the JSON form of the stored and the in-memory settings.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ServerParameters.h"
#include "config/ServerTransportTLS.h"
#include "core/StringList.h"
#include "json/JSONExceptions.h"
#include "json/JSONValueIntf.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Reads and writes TLS endpoint settings for one server instance at a time, over fake storages
// whose raw text the tests can set and inspect. The usual path is raw section and key text into
// "global", then the typed getter; for setters it runs the other way, from the setter to the raw
// text. Storage is shared by the interfaces obtained within a test, so what one step stores is
// seen by the next until the storage is cleared. The JSON tests set the stored form beside
// TServerTransportTLS_JSON, which keeps its values in memory and reports changes through a
// callback.
class ServerTransportTLSTest : public ConfigTest {
 protected:
  // Some tests keep the returned reference while they change the storage underneath it. They rely
  // on the getters reading the storage at each call instead of a copy made when the object was
  // obtained.
  TRef<IServerTransportTLS> TLS(TTLSServerInstance instance) {
    return Config()->GetServerTransportTLS(instance);
  }
  // Gives the fake itself, so a test can plant legacy keys that no setter writes. Settings that
  // live in other stores, "state" and "shared", are looked up with StoreNamed where they are
  // needed.
  TFakeStorage& Global() { return StoreNamed("global"); }
};

// Puts the separator between items only, so two names give "Mine A|Mine B" with nothing at either
// end. An empty list gives an empty text, which is how the cases without default authorities are
// compared.
std::string Joined(const TStringList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? "|" : "") + list[i];
  return text;
}

// The presence of Port_v2 decides, not its value: a stored "0" still hides a legacy 4443. The
// legacy key is looked at only when Port_v2 is absent, and a legacy port equal to the standard one
// counts as not configured and reads as 0.
TEST_F(ServerTransportTLSTest, PortFollowsTheCurrentKeyThenTheLegacyKeyAgainstTheStandardPort) {
  struct Case {
    const char* name;
    const char* legacy;  // nullptr: not stored
    const char* current;
    int expected;
  };
  // Base port 9999: QDS's standard port is 19999.
  const Case cases[] = {
      {"nothing stored", nullptr, nullptr, 0},
      {"legacy equal to the standard port", "19999", nullptr, 0},
      {"legacy another port", "4443", nullptr, 4443},
      {"current wins", "4443", "5000", 5000},
      {"current 0 wins", "4443", "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Null columns are not written, so a key is absent only because the storage was emptied here.
    // Otherwise a case placed after "current wins" would still find its Port_v2 of 5000.
    Global().Clear();
    if (c.legacy) Global().Set("SERVER_TRANSPORT_TLS_QDS", "Port", c.legacy);
    if (c.current) Global().Set("SERVER_TRANSPORT_TLS_QDS", "Port_v2", c.current);
    EXPECT_EQ(TLS(TTLSServerInstance::tsiQDS)->GetPort(), c.expected);
  }
  // Setting writes the current key only.
  Global().Clear();
  // A legacy port is planted first to show what writing 0 means: Port_v2 becomes "0" and from then
  // on hides the 4443, which stays in the storage untouched.
  Global().Set("SERVER_TRANSPORT_TLS_QDS", "Port", "4443");
  TLS(TTLSServerInstance::tsiQDS)->SetPort(0);
  // The fallback text is empty, so "0" proves that the key was really written and that zero is not
  // treated as a reason to leave it out.
  EXPECT_EQ(Global().ReadString("SERVER_TRANSPORT_TLS_QDS", "Port_v2", ""), "0");
  EXPECT_EQ(Global().ReadString("SERVER_TRANSPORT_TLS_QDS", "Port", ""), "4443");
}

// A standard port is the base port plus a fixed step for the instance: 9999 + 10000 gives 19999
// for QDS, 9999 + 20000 gives 29999 for QDC, and so on through the table.
TEST_F(ServerTransportTLSTest, EachInstanceHasItsStandardPortFromTheBasePort) {
  struct Case {
    TTLSServerInstance instance;
    const char* section;
    int standard;
  };
  const Case cases[] = {
      {TTLSServerInstance::tsiQDS, "SERVER_TRANSPORT_TLS_QDS", 19999},
      {TTLSServerInstance::tsiQDC, "SERVER_TRANSPORT_TLS_QDC", 29999},
      {TTLSServerInstance::tsiSMD, "SERVER_TRANSPORT_TLS_SMD", 39999},
      {TTLSServerInstance::tsiQDP, "SERVER_TRANSPORT_TLS_QDP", 49999},
      {TTLSServerInstance::tsiQDC2, "SERVER_TRANSPORT_TLS_QDC2", 59999},
      {TTLSServerInstance::tsiQDL, "SERVER_TRANSPORT_TLS_QDL", 69999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    Global().Clear();
    // The legacy key equal to the standard port reads as 0; one off reads as itself.
    Global().Set(c.section, "Port", std::to_string(c.standard));
    EXPECT_EQ(TLS(c.instance)->GetPort(), 0);
    // One above the standard port is enough to be read as itself: for QDS 19999 gives 0 but 20000
    // gives 20000. The comparison is exact, not a range.
    Global().Set(c.section, "Port", std::to_string(c.standard + 1));
    EXPECT_EQ(TLS(c.instance)->GetPort(), c.standard + 1);
    EXPECT_EQ(TLS(c.instance)->GetPortInstance(), c.instance);
  }
  // A moved base port moves the standard ports; SMD's comes from its own legacy keys first.
  Global().Clear();
  // With the base moved from 9999 to 7000, QDC's standard port becomes 7000 + 20000 = 27000, so
  // the legacy 27000 stored next reads as 0.
  Config()->ServerParameters()->SetPort(7000);
  Global().Set("SERVER_TRANSPORT_TLS_QDC", "Port", "27000");
  EXPECT_EQ(TLS(TTLSServerInstance::tsiQDC)->GetPort(), 0);
  // SMD compares two stored values: its legacy "Port" and the standard port taken from
  // "Port_SMD_Port". Both are 6000 here, so the port counts as the standard one and reads as 0.
  Global().Set("SERVER_TRANSPORT_TLS_SMD", "Port", "6000");
  Global().Set("SERVER_TRANSPORT_TLS", "Port_SMD_Port", "6000");
  EXPECT_EQ(TLS(TTLSServerInstance::tsiSMD)->GetPort(), 0);
  // Section "SMD" is asked before the shared section, so the standard port is now 6001. The legacy
  // 6000 no longer equals it and is returned as a port of its own.
  Global().Set("SMD", "Port_SMD_Port", "6001");
  EXPECT_EQ(TLS(TTLSServerInstance::tsiSMD)->GetPort(), 6000);
}

// The legacy key may hold a whole certificate subject, from which the CN part is taken wherever it
// stands; a text without "CN=" is returned whole. A value under the current key wins over any
// legacy subject.
TEST_F(ServerTransportTLSTest, CommonNameComesFromTheLegacySubjectUntilTheCurrentKeyIsWritten) {
  struct Case {
    const char* legacy;
    const char* current;
    const char* expected;
  };
  const Case cases[] = {
      {"CN=server1,O=Practice", nullptr, "server1"},
      {"O=Practice,CN=server2", nullptr, "server2"},
      {"server1", nullptr, "server1"},
      {"CN=server1,O=Practice", "other", "other"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legacy ? c.legacy : "(none)");
    Global().Clear();
    // The two keys differ only by the final "2". The legacy one is stored even when a current one
    // follows, so the "other" case proves precedence and not mere absence.
    if (c.legacy) Global().Set("SERVER_TRANSPORT_TLS_QDS", "ServerCertificateCommonName", c.legacy);
    if (c.current)
      Global().Set("SERVER_TRANSPORT_TLS_QDS", "ServerCertificateCommonName2", c.current);
    EXPECT_EQ(TLS(TTLSServerInstance::tsiQDS)->GetServerCertificateCommonName(), c.expected);
  }
  // SMD falls back to its own section, then to the shared one.
  Global().Clear();
  Global().Set("SERVER_TRANSPORT_TLS", "Port_SMD_ServerCertificateCommonName", "CN=shared,O=x");
  EXPECT_EQ(TLS(TTLSServerInstance::tsiSMD)->GetServerCertificateCommonName(), "shared");
  // The shared value stays stored while this one is added, so the change from "shared" to "smd"
  // shows the order in which the two sections are asked.
  Global().Set("SMD", "Port_SMD_ServerCertificateCommonName", "CN=smd");
  EXPECT_EQ(TLS(TTLSServerInstance::tsiSMD)->GetServerCertificateCommonName(), "smd");
  // Both SMD fallbacks hold a name at this point, yet QDS reads as empty: the fallback belongs to
  // the SMD instance alone.
  EXPECT_EQ(TLS(TTLSServerInstance::tsiQDS)->GetServerCertificateCommonName(), "");
  // The setter writes to the instance's own section under the current key, not back to the legacy
  // place the value was read from.
  TLS(TTLSServerInstance::tsiSMD)->SetServerCertificateCommonName("New");
  EXPECT_EQ(Global().ReadString("SERVER_TRANSPORT_TLS_SMD", "ServerCertificateCommonName2", ""),
            "New");
}

TEST_F(ServerTransportTLSTest, SMDLegacyKeysAndLowerCasedHostNames) {
  // Both interfaces are obtained before anything is stored, so the later checks also show that
  // values arriving afterwards are picked up.
  TRef<IServerTransportTLS> smd = TLS(TTLSServerInstance::tsiSMD);
  TRef<IServerTransportTLS> qds = TLS(TTLSServerInstance::tsiQDS);
  Global().Set("SMD", "Port_SMD_Hostname", "Legacy.Example");
  Global().Set("SMD", "Port_SMD_Bound_IP", "10.0.0.1");
  EXPECT_EQ(smd->GetHostname(), "legacy.example");
  EXPECT_EQ(smd->GetBound_IP(), "10.0.0.1");
  EXPECT_EQ(qds->GetHostname(), "");
  EXPECT_EQ(qds->GetBound_IP(), "");
  // Lower-casing happens on reading. The storage keeps "Server1.Example" as it was given, while
  // the getter answers "server1.example".
  qds->SetHostname("Server1.Example");
  EXPECT_EQ(Global().ReadString("SERVER_TRANSPORT_TLS_QDS", "Hostname", ""), "Server1.Example");
  EXPECT_EQ(qds->GetHostname(), "server1.example");

  // Enabled: SMD from its own legacy key, then the shared one; the others off.
  EXPECT_FALSE(smd->GetEnabled());
  Global().Set("SERVER_TRANSPORT_TLS", "Port_SMD_Enabled", "1");
  EXPECT_TRUE(smd->GetEnabled());
  // A stored "0" in section "SMD" beats the shared "1". The first section that has the key
  // decides; the two values are not combined, or the result would stay true.
  Global().Set("SMD", "Port_SMD_Enabled", "0");
  EXPECT_FALSE(smd->GetEnabled());
  // The shared "1" is still stored here, so this also shows that QDC does not take its state from
  // the SMD keys.
  EXPECT_FALSE(TLS(TTLSServerInstance::tsiQDC)->GetEnabled());
  qds->SetEnabled(true);
  EXPECT_TRUE(qds->GetEnabled());
}

// Reading ignores case ("high", "Insecure") and takes an empty or unknown name such as "maximum"
// as Normal, without raising. Writing uses the upper-case name.
TEST_F(ServerTransportTLSTest, LevelsAreKeptByNameAndUnknownNamesReadAsNormal) {
  struct Case {
    const char* stored;
    TTLSCipherSuiteSecurityLevel expected;
  };
  const Case cases[] = {
      {"", TTLSCipherSuiteSecurityLevel::tlsCSSL_Normal},
      {"high", TTLSCipherSuiteSecurityLevel::tlsCSSL_High},
      {"HIGHEST", TTLSCipherSuiteSecurityLevel::tlsCSSL_Highest},
      {"maximum", TTLSCipherSuiteSecurityLevel::tlsCSSL_Normal},
      {"Insecure", TTLSCipherSuiteSecurityLevel::tlsCSSL_Insecure},
  };
  TRef<IServerTransportTLS> qds = TLS(TTLSServerInstance::tsiQDS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case overwrites the same key, the empty text included, so no clearing is needed between
    // them.
    Global().Set("SERVER_TRANSPORT_TLS_QDS", "MinimumTLSCipherSuiteSecurityLevel", c.stored);
    EXPECT_EQ(qds->GetMinimumTLSCipherSuiteSecurityLevel(), c.expected);
  }
  qds->SetMinimumTLSCipherSuiteSecurityLevel(TTLSCipherSuiteSecurityLevel::tlsCSSL_Acceptable);
  EXPECT_EQ(
      Global().ReadString("SERVER_TRANSPORT_TLS_QDS", "MinimumTLSCipherSuiteSecurityLevel", ""),
      "ACCEPTABLE");
}

// The getter compares names with their case: "tls1_2" is off although "TLS1_2" is on. The
// in-memory form, tested further down, ignores case instead, so the two are not interchangeable
// here.
TEST_F(ServerTransportTLSTest, ProtocolsDefaultToTLS12And13ByExactName) {
  struct Case {
    const char* version;
    bool expected;
  };
  const Case cases[] = {
      {"TLS1_2", true}, {"TLS1_3", true}, {"TLS1_1", false}, {"SSL3", false}, {"tls1_2", false}};
  TRef<IServerTransportTLS> qds = TLS(TTLSServerInstance::tsiQDS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(qds->GetEnabledProtocols(c.version), c.expected);
  }
  // Each protocol has a key of its own, "Protocol_" plus the name. Once stored, its "0" replaces
  // the built-in default of on.
  qds->SetEnabledProtocols("TLS1_3", false);
  EXPECT_EQ(Global().ReadString("SERVER_TRANSPORT_TLS_QDS", "Protocol_TLS1_3", ""), "0");
  EXPECT_FALSE(qds->GetEnabledProtocols("TLS1_3"));
}

TEST_F(ServerTransportTLSTest, ClientAuthoritiesDefaultPerInstanceUntilAListIsStored) {
  struct Case {
    TTLSServerInstance instance;
    const char* expected;
  };
  const Case cases[] = {
      {TTLSServerInstance::tsiQDC,
       "Quandrel Client CA - G3|Quandrel Administrator CA|Quandrel Organisation CA"},
      {TTLSServerInstance::tsiQDC2,
       "Quandrel Client CA - G3|Quandrel Administrator CA|Quandrel Organisation CA"},
      {TTLSServerInstance::tsiSMD,
       "Quandrel Organisation CA|Quandrel Administrator CA|"
       "Medicare Australia Organisation Certification Authority"},
      {TTLSServerInstance::tsiQDS, ""},
      {TTLSServerInstance::tsiQDL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TLSServerInstanceName(c.instance));
    TStringList list;
    // The getter must replace what the caller's list holds. If it appended, "stale" would stand in
    // front of the expected names, and the instances without defaults would not give an empty
    // text.
    list.Add("stale");
    TLS(c.instance)->GetAllowedClientCAs(list);
    EXPECT_EQ(Joined(list), c.expected);
  }
  TRef<IServerTransportTLS> smd = TLS(TTLSServerInstance::tsiSMD);
  TStringList mine;
  mine.Add("Mine A");
  mine.Add("Mine B");
  smd->SetAllowedClientCAs(mine);
  // The names are stored one per key, numbered from 0, so the second is found under "1". The
  // section is the instance's own name with "_CLIENT_CA_LIST" added.
  EXPECT_EQ(Global().ReadString("SERVER_TRANSPORT_TLS_SMD_CLIENT_CA_LIST", "1", ""), "Mine B");
  TStringList read;
  smd->GetAllowedClientCAs(read);
  EXPECT_EQ(Joined(read), "Mine A|Mine B");
  // An empty list leaves no section: the three defaults again.
  smd->SetAllowedClientCAs(TStringList());
  EXPECT_FALSE(Global().SectionExists("SERVER_TRANSPORT_TLS_SMD_CLIENT_CA_LIST"));
  // The list still holds the two names read before; a count of 3 and not 5 shows again that
  // reading replaces the content.
  smd->GetAllowedClientCAs(read);
  EXPECT_EQ(read.Count(), 3);
}

TEST_F(ServerTransportTLSTest, JSONFormRoundTripsWithoutTheProxyName) {
  TRef<IServerTransportTLS> qds = TLS(TTLSServerInstance::tsiQDS);
  // The proxy name is given a value first, so its absence from the JSON text cannot come from its
  // being empty.
  qds->SetProxyServerName("proxy.example");
  TStringList overrides;
  overrides.Add("ECDHE=on");
  qds->SetCipherOverrides(overrides);
  // The members are looked for as exact pieces of text, which also fixes the writer's form: no
  // blanks after colons or commas, and lists as arrays.
  const std::string text = qds->GetasJSONString();
  EXPECT_EQ(text.find("ProxyServerName"), std::string::npos) << text;
  EXPECT_NE(text.find("\"EnabledProtocols\":[\"TLS1_2\",\"TLS1_3\"]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"MinimumTLSCipherSuiteSecurityLevel\":\"NORMAL\""), std::string::npos);
  EXPECT_NE(text.find("\"CipherOverrides\":[\"ECDHE=on\"]"), std::string::npos) << text;

  // Into another instance, then back out: the same members.
  TRef<IServerTransportTLS> qdc2 = TLS(TTLSServerInstance::tsiQDC2);
  // A second instance is filled, so the values read back come from this text and not from what was
  // set on QDS. "tls1_3" and "high" are in lower case on purpose: names inside the JSON are
  // matched without regard to case.
  qdc2->SetasJSONString(
      "{\"ACMEEnabled\":true,\"ACMERenewalWindowDays\":12,\"ACMEState\":\"s\","
      "\"AllowedClientCAs\":[\"CA1\"],\"CipherOverrides\":[\"A=1\",\"B=2\"],"
      "\"EnabledProtocols\":[\"tls1_3\"],\"Enabled\":false,\"Hostname\":\"H.Example\","
      "\"MinimumTLSCipherSuiteSecurityLevel\":\"high\",\"Port\":4443,"
      "\"ServerCertificateCommonName\":\"cn\",\"QDDHosts\":\"d\"}");
  EXPECT_TRUE(qdc2->GetACMEEnabled());
  EXPECT_EQ(qdc2->GetACMERenewalWindowDays(), 12);
  // One JSON object is spread over several stores: the ACME state goes to "state" and QDDHosts to
  // "shared", while the port and its neighbours go to "global".
  EXPECT_EQ(StoreNamed("state").ReadString("SERVER_TRANSPORT_TLS_QDC2", "ACME_State", ""), "s");
  EXPECT_EQ(StoreNamed("shared").ReadString("SERVER_TRANSPORT_TLS_QDC2", "QDDHosts", ""), "d");
  EXPECT_FALSE(qdc2->GetEnabled());
  EXPECT_EQ(qdc2->GetHostname(), "h.example");
  EXPECT_EQ(qdc2->GetPort(), 4443);
  EXPECT_EQ(qdc2->GetMinimumTLSCipherSuiteSecurityLevel(),
            TTLSCipherSuiteSecurityLevel::tlsCSSL_High);
  // The overrides and the protocol choice are kept too.
  EXPECT_FALSE(qdc2->GetEnabledProtocols("TLS1_2"));
  EXPECT_TRUE(qdc2->GetEnabledProtocols("TLS1_3"));
  TStringList read;
  qdc2->GetCipherOverrides(read);
  EXPECT_EQ(Joined(read), "A=1|B=2");
  EXPECT_EQ(qdc2->GetasJSON()->GetMemberString("ServerCertificateCommonName"), "cn");

  // Absent members take their defaults: port 4000, enabled, client CAs back to the defaults.
  qdc2->SetasJSONString("{}");
  // The raw key is read to show that the default is written over the earlier 4443, not merely
  // assumed when the key is missing.
  EXPECT_EQ(Global().ReadString("SERVER_TRANSPORT_TLS_QDC2", "Port_v2", ""), "4000");
  EXPECT_TRUE(qdc2->GetEnabled());
  qdc2->GetAllowedClientCAs(read);
  EXPECT_EQ(read.Count(), 3);
  // Absent overrides and protocols are left as they are.
  EXPECT_TRUE(qdc2->GetEnabledProtocols("TLS1_3"));
  // TLS1_2 is on by default, so its staying off shows that an absent list keeps the stored choice
  // and does not go back to the defaults.
  EXPECT_FALSE(qdc2->GetEnabledProtocols("TLS1_2"));
}

// The whole text has to be checked before the first member is written. The last three cases start
// with a valid ACMEEnabled, so a setter that wrote as it read would leave that change behind when
// a later member raised.
TEST_F(ServerTransportTLSTest, BadJSONRaisesAndChangesNothingInEitherForm) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"not JSON", "{\"Port\":"},
      {"root an array", "[1,2]"},
      {"port as text", "{\"ACMEEnabled\":true,\"Port\":\"abc\"}"},
      {"list not an array", "{\"ACMEEnabled\":true,\"AllowedClientCAs\":5}"},
      {"late member wrong", "{\"ACMEEnabled\":true,\"ServerCertificateCommonName\":[1]}"},
  };
  TRef<IServerTransportTLS> qds = TLS(TTLSServerInstance::tsiQDS);
  int notified = 0;
  TRef<IServerTransportTLS> memory = MakeRef<TServerTransportTLS_JSON>(
      TServerTransportTLS_JSON::TChangeEvent([&](IServerTransportTLS&) { ++notified; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This is a copy of the stored values, taken before the call, so the comparison afterwards
    // covers every key and not only the ones named in the text.
    const auto before = Global().Values();
    const std::string memoryBefore = memory->GetasJSONString();
    EXPECT_THROW(qds->SetasJSONString(c.text), EJSONError);
    EXPECT_THROW(memory->SetasJSONString(c.text), EJSONError);
    EXPECT_EQ(Global().Values(), before);
    EXPECT_EQ(memory->GetasJSONString(), memoryBefore);
    EXPECT_EQ(notified, 0);
  }
  // Empty text and a null object change nothing.
  qds->SetasJSONString("");
  qds->SetasJSON(nullptr);
  memory->SetasJSONString("");
  // Nothing in this test was ever stored successfully, so the storage must still be wholly empty.
  EXPECT_TRUE(Global().Values().empty());
  EXPECT_EQ(notified, 0);
}

TEST_F(ServerTransportTLSTest, InMemoryFormNotifiesPerSetterAndKeepsAbsentLists) {
  int notified = 0;
  TRef<TServerTransportTLS_JSON> tls = MakeRef<TServerTransportTLS_JSON>(
      TServerTransportTLS_JSON::TChangeEvent([&](IServerTransportTLS&) { ++notified; }));
  // The in-memory form is not tied to a server section; built without an instance, it answers with
  // tsiQDL.
  EXPECT_EQ(tls->GetPortInstance(), TTLSServerInstance::tsiQDL);
  EXPECT_EQ(tls->GetPort(), 0);
  EXPECT_TRUE(tls->GetEnabledProtocols("tls1_2"));  // the set ignores case
  EXPECT_FALSE(tls->GetEnabledProtocols("TLS1_1"));

  tls->SetHostname("A.Example");
  tls->SetPort(19999);  // kept as given, no standard-port logic
  EXPECT_EQ(notified, 2);
  // No lower-casing takes place in this form, unlike the stored one: the name comes back exactly
  // as set.
  EXPECT_EQ(tls->GetHostname(), "A.Example");
  EXPECT_EQ(tls->GetPort(), 19999);

  // Protocols and overrides change without a notification; enabling twice keeps one entry.
  tls->SetEnabledProtocols("TLS1_2", true);
  // Enabling a protocol that is already in the set must not add it again, or the JSON list checked
  // below would name TLS1_2 twice.
  tls->SetEnabledProtocols("TLS1_2", true);
  tls->SetEnabledProtocols("TLS1_3", false);
  TStringList overrides;
  overrides.Add("X=1");
  tls->SetCipherOverrides(overrides);
  EXPECT_EQ(notified, 2);
  EXPECT_NE(tls->GetasJSONString().find("\"EnabledProtocols\":[\"TLS1_2\"]"), std::string::npos);

  // The JSON form: one notification per member setter; absent lists kept.
  notified = 0;
  // Only Port is present, yet the other scalar members are also assigned, with their defaults, and
  // each assignment notifies. A listener must therefore expect several calls for one text.
  tls->SetasJSONString("{\"Port\":5}");
  EXPECT_EQ(notified, 14);  // the fourteen scalar members; the lists notify nothing
  EXPECT_EQ(tls->GetPort(), 5);
  EXPECT_TRUE(tls->GetEnabledProtocols("TLS1_2"));
  EXPECT_FALSE(tls->GetEnabledProtocols("TLS1_3"));
  TStringList read;
  tls->GetCipherOverrides(read);
  EXPECT_EQ(Joined(read), "X=1");
  // A list that is present replaces the old one, even when it is empty: the protocols become
  // TLS1_1 alone and the override "X=1" is gone.
  tls->SetasJSONString("{\"EnabledProtocols\":[\"TLS1_1\"],\"CipherOverrides\":[]}");
  EXPECT_TRUE(tls->GetEnabledProtocols("TLS1_1"));
  EXPECT_FALSE(tls->GetEnabledProtocols("TLS1_2"));
  tls->GetCipherOverrides(read);
  EXPECT_EQ(read.Count(), 0);

  // The text form builds the same settings.
  TRef<IServerTransportTLS> copy = MakeRef<TServerTransportTLS_JSON>(tls->GetasJSONString());
  EXPECT_EQ(copy->GetasJSONString(), tls->GetasJSONString());
}

}  // namespace
}  // namespace halyard
