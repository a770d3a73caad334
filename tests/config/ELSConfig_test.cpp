// The endpoint location service's addresses and the secure-messaging agent.
#include "config/ELSConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"

namespace halyard {
namespace {

using ELSConfigTest = ConfigTest;

// Nothing is stored here, so each getter has to supply its own default. The addresses are compared
// with the shared constants, so a changed default needs no change in this test.
TEST_F(ELSConfigTest, DefaultsOfANewInstallation) {
  TRef<IELSConfig> els = Config()->ELSConfig();
  EXPECT_EQ(els->GetELS_Lookup_URL(), kDefaultELSLookupURL);
  EXPECT_EQ(els->GetELS_Publish_URL(), kDefaultELSPublishURL);
  EXPECT_EQ(els->GetExternalELS_Lookup_URL(), kDefaultExternalELSLookupURL);
  TRef<ISMDAgentConfig> agent = Config()->SMD_Agent();
  EXPECT_TRUE(agent->GetUseELSForRouting());
  EXPECT_TRUE(agent->GetShrink_DB_Disabled());
  EXPECT_EQ(agent->GetSMD_AgentCertificate(), "");
}

TEST_F(ELSConfigTest, TheProxyAddressesReadAsEmpty) {
  struct Case {
    const char* key;
    std::string stored;
    std::string read;
  };
  // A proxy address reads as empty only on an exact match under its own key. One added slash makes
  // it an ordinary address, and the lookup proxy stored under PUBLISH_URL, or the publish proxy
  // under LOOKUP_URL, is returned unchanged.
  const Case cases[] = {
      {"LOOKUP_URL", kProxyELSLookupURL, ""},
      {"LOOKUP_URL", "https://els.example.org/els-tls/lookup",
       "https://els.example.org/els-tls/lookup"},
      {"LOOKUP_URL", std::string(kProxyELSLookupURL) + "/", std::string(kProxyELSLookupURL) + "/"},
      {"LOOKUP_URL", kProxyELSPublishURL, kProxyELSPublishURL},
      {"LOOKUP_URL", "", ""},
      {"PUBLISH_URL", kProxyELSPublishURL, ""},
      {"PUBLISH_URL", kProxyELSLookupURL, kProxyELSLookupURL},
  };
  TRef<IELSConfig> els = Config()->ELSConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.stored);
    // Clearing the store leaves just the key of the current case, so no earlier address can answer
    // for it.
    FStore->Global()->Clear();
    FStore->Global()->Set("ELS", c.key, c.stored);
    // The key is a C string; wrapping it in std::string compares the text instead of the pointers.
    const std::string read =
        std::string(c.key) == "LOOKUP_URL" ? els->GetELS_Lookup_URL() : els->GetELS_Publish_URL();
    EXPECT_EQ(read, c.read);
  }
  // The proxy address is turned into empty text by the getter alone. The setter writes it out, so
  // code that reads the store directly still sees the full address.
  els->SetELS_Lookup_URL(kProxyELSLookupURL);
  EXPECT_EQ(FStore->Global()->ReadString("ELS", "LOOKUP_URL", ""), kProxyELSLookupURL)
      << "stored as given";
}

TEST_F(ELSConfigTest, LegacyAgentCertificateReadsAsItsCommonNameUntilTheNewKeyIsWritten) {
  TRef<ISMDAgentConfig> agent = Config()->SMD_Agent();
  // Only the legacy key exists at this point, and its value may be a whole subject or a plain
  // name. Both forms must yield a bare name.
  FStore->Global()->Set("SMD", "AgentCertificate", "CN=Agent One,O=Practice");
  EXPECT_EQ(agent->GetSMD_AgentCertificate(), "Agent One");
  FStore->Global()->Set("SMD", "AgentCertificate", "Plain Name");
  EXPECT_EQ(agent->GetSMD_AgentCertificate(), "Plain Name");
  // The setter writes AgentCertificate2 and leaves AgentCertificate as it was. From here on the
  // new key hides the old one.
  agent->SetSMD_AgentCertificate("Agent Two");
  EXPECT_EQ(agent->GetSMD_AgentCertificate(), "Agent Two");
  EXPECT_EQ(FStore->Global()->ReadString("SMD", "AgentCertificate2", ""), "Agent Two");
  EXPECT_EQ(FStore->Global()->ReadString("SMD", "AgentCertificate", ""), "Plain Name");
  // The presence of the new key decides, not its content. If an empty value fell through to the
  // legacy key, "Plain Name" would come back and the certificate could not be cleared.
  agent->SetSMD_AgentCertificate("");
  EXPECT_EQ(agent->GetSMD_AgentCertificate(), "") << "an empty new key wins too";
}

TEST_F(ELSConfigTest, BothPurgeSettingsShareOneKeyWithTheirOwnDefaults) {
  TRef<ISMDAgentConfig> agent = Config()->SMD_Agent();
  // With no key stored, the two getters disagree, 60 against 360, because each brings its own
  // default.
  EXPECT_EQ(agent->GetPurgeUnsucessfulSIMDTransactions_Period_Minutes(), 60);
  EXPECT_EQ(agent->GetPurgeUnsucessfulSIMDTransactions_Minutes_After_Expiry(), 360);
  // Once either setter has run, both getters return the same number: 15 set as the period is also
  // read as the minutes after expiry, and 45 set as the latter is read as the period. A caller
  // can't hold two different values.
  agent->SetPurgeUnsucessfulSIMDTransactions_Period_Minutes(15);
  EXPECT_EQ(agent->GetPurgeUnsucessfulSIMDTransactions_Minutes_After_Expiry(), 15);
  agent->SetPurgeUnsucessfulSIMDTransactions_Minutes_After_Expiry(45);
  EXPECT_EQ(agent->GetPurgeUnsucessfulSIMDTransactions_Period_Minutes(), 45);
}

TEST_F(ELSConfigTest, ShrinkTimesLiveInTheStateStore) {
  TRef<ISMDAgentConfig> agent = Config()->SMD_Agent();
  // A value planted in the global store must be ignored: the getter returns 0, not 45000.
  FStore->Global()->Set("SMD", "Last_Shrink_DateTime_Attempted", "45000");
  EXPECT_EQ(agent->GetLast_Shrink_DateTime_Attempted(), 0);
  agent->SetLast_Shrink_DateTime_Succeeded(45001.5);
  EXPECT_TRUE(FStore->State()->ValueExists("SMD", "Last_Shrink_DateTime_Succeeded"));
  // A half has an exact binary form, so the time can be compared for equality after its trip
  // through the store.
  EXPECT_EQ(agent->GetLast_Shrink_DateTime_Succeeded(), 45001.5);
}

}  // namespace
}  // namespace halyard
