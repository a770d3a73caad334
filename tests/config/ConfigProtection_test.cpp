// Which settings the configuration protects, and that a second registration adds nothing.
#include "config/ConfigProtection.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ConfigValues.h"
#include "store/ebStorageProtection.h"

namespace halyard {
namespace {

// A protection that counts what is added to it.
class TCountingProtection : public TebStorageProtection {
 public:
  // Counts the call and passes it on, so that the rules still take effect. Fixed pairs and rule
  // functions go into the same counter.
  void AddProtectedSectionKey(const std::string& section, const std::string& key) override {
    ++Added;
    TebStorageProtection::AddProtectedSectionKey(section, key);
  }
  void AddSectionKeyProtectionFunc(TIsSectionKeyProtected func) override {
    ++Added;
    TebStorageProtection::AddSectionKeyProtectionFunc(func);
  }
  int Added = 0;
};

class ProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FStorage = MakeRef<TFakeStorage>();
    FProtection = MakeRef<TCountingProtection>();
    FStorage->SetProtection(FProtection);
    // One registration has already happened when a test body begins, so the counter then shows
    // what a single registration adds.
    ProtectConfigurationSecrets(*FStorage);
  }
  bool Protected(const std::string& section, const std::string& key) {
    return FProtection->IsSectionKeyProtected(section, key, FStorage.get());
  }
  TRef<TFakeStorage> FStorage;
  TRef<TCountingProtection> FProtection;
};

// Section and key are compared without regard to case, and spaces before a section name do not
// matter. Names made from a pattern must fit it fully: "SERVER_TRANSPORT_TLSmain" lacks the
// underscore after TLS, "ACME_State2" has a character too many, and "online_settings_42" lacks the
// "user_" part, so none of these is protected.
TEST_F(ProtectionTest, PairsRulesAndSecretRowsAreProtected) {
  struct Case {
    const char* section;
    const char* key;
    bool isProtected;
  } cases[] = {
      {"COMPLIANCE", "AHML_Password", true},
      {"compliance", "ahml_password", true},
      {"DATABASE", "password", true},
      {"PKI", "PASSWORD", true},
      {"VMRCACHE", "CouchDbPassword", true},
      {"SERVER_ONLINE", "MFA_EmailGateway_SMTP_Password", true},
      {"SERVER_ONLINE_SMS_TELSTRA", "OAuth2_Secret", true},
      {"APPOINTMENTS", "SMSPASSWORD", true},
      {"ELECTRONIC_PRESCRIBING", "AUTHORISATION_KEY", true},
      {"IMAGE_HANDLING", "ENCRYPTION_KEY", true},
      {"IMAGE_HANDLING", "ENCRYPTION_TYPE", false},
      {"server_transport_tls_main", "acme_state", true},
      {"SERVER_TRANSPORT_TLSmain", "ACME_State", false},
      {"SERVER_TRANSPORT_TLS_main", "ACME_State2", false},
      {"DocumentNotification", "salt_jsmith", true},
      {"documentnotification", "SALT_JSMITH", true},
      {"DocumentNotification", "user_jsmith", false},
      {"Online_Settings_USER_42", "RecentPatients", true},
      {"  online_settings_user_42", "recentPatients", true},
      {"online_settings_42", "recentPatients", false},
      {"online_settings_user_42", "recentPatientsOld", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Protected(c.section, c.key), c.isProtected);
  }
}

TEST_F(ProtectionTest, ASecondRegistrationAddsNothing) {
  const int first = FProtection->Added;
  // Fixed pairs, one per secret row of the tables, rules (LLP listener TLS settings included).
  EXPECT_EQ(first, 8 + static_cast<int>(ConfigSecretKeys().size()) + 4);
  ProtectConfigurationSecrets(*FStorage);
  // Registering again on the same storage must leave the counter alone; otherwise rules would pile
  // up with each repeated start.
  EXPECT_EQ(FProtection->Added, first);
}

using StartupProtectionTest = ConfigTest;

TEST_F(StartupProtectionTest, TheStartUpProtectsTheGlobalAndTheStateStoreOnly) {
  Framework();  // runs the start-up procedures
  for (TFakeStorage* storage : {FStore->Global().get(), FStore->State().get()})
    EXPECT_TRUE(storage->GetProtection()->IsSectionKeyProtected("DATABASE", "password", storage));
  // The fixture gave this storage a protection object too, so a false answer means that no rule
  // was added to it, not that there was nothing to ask.
  TFakeStorage& user = *FStore->User();
  EXPECT_FALSE(user.GetProtection()->IsSectionKeyProtected("DATABASE", "password", &user));
  EXPECT_FALSE(FShared->GetProtection()->IsSectionKeyProtected("DATABASE", "password",
                                                               FShared.get()));
}

}  // namespace
}  // namespace halyard
