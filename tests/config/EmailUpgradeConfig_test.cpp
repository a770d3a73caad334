// Mail addresses that fall back to their defaults, and the upgrade switch read from the shared
// store over the global one.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ConfigTextRoutines.h"
#include "config/EmailUpgradeConfig.h"
#include "core/ebFrame.h"

namespace halyard {
namespace {

using EmailUpgradeConfigTest = ConfigTest;
using EmailConfigStoreTest = ConfigStoreTest;

TEST_F(EmailConfigStoreTest, InvalidStoredAddressesReadAsTheirDefaultsAndStayStored) {
  Start();
  TRef<IEmailConfig> email = FrameworkConfig()->EmailConfig();
  TRef<IebStorage> global = Framework()->GlobalStorage();
  // Nothing is stored yet. The admin address falls back to a fixed text, the sender address to
  // whatever DefaultEmailAddress() returns.
  EXPECT_EQ(email->GetAdminAddress(), "support@quandrel.example");
  EXPECT_EQ(email->GetFromAddress(), DefaultEmailAddress());
  struct Case {
    const char* stored;
    bool valid;
  };
  // An empty stored value counts as invalid just as "word" does, so storing "" brings back the
  // default.
  const Case cases[] = {{"word", false}, {"", false}, {"ops@site.example", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    global->WriteString("EMAIL", "ADMIN", c.stored);
    global->WriteString("EMAIL", "FROM", c.stored);
    EXPECT_EQ(email->GetAdminAddress(), c.valid ? c.stored : "support@quandrel.example");
    EXPECT_EQ(email->GetFromAddress(), c.valid ? c.stored : DefaultEmailAddress());
    // Validity is judged on reading only. The rejected text stays in the store, where it can still
    // be seen and corrected.
    EXPECT_EQ(global->ReadString("EMAIL", "ADMIN", "?"), c.stored);
  }
}

TEST_F(EmailUpgradeConfigTest, EnabledPrefersTheSharedStoreAndIsWrittenThereOnly) {
  TRef<IUpgradeConfig> upgrade = Config()->UpgradeConfig();
  struct Case {
    const char* what;
    const char* global;  // null: absent
    const char* shared;
    bool expected;
  };
  // A value in the shared store wins in both directions, and the global one counts only when the
  // shared store has none. With neither present the switch is on.
  const Case cases[] = {
      {"nothing stored", nullptr, nullptr, true},
      {"shared false over global true", "1", "0", false},
      {"global false alone", "0", nullptr, false},
      {"shared true over global false", "0", "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both stores must be emptied for each case: the shared "0" of the second case would otherwise
    // answer for the third, which is meant to test the global value alone.
    StoreNamed("global").Clear();
    StoreNamed("shared").Clear();
    if (c.global) StoreNamed("global").Set("UPGRADE_CONFIG", "ENABLED", c.global);
    if (c.shared) StoreNamed("shared").Set("UPGRADE_CONFIG", "ENABLED", c.shared);
    EXPECT_EQ(upgrade->GetEnabled(), c.expected);
  }
  // The global store says off and the setter writes on to the shared store. The switch then reads
  // as on while the global value remains "0", so changing the global value no longer has an
  // effect.
  StoreNamed("global").Set("UPGRADE_CONFIG", "ENABLED", "0");
  upgrade->SetEnabled(true);
  EXPECT_TRUE(upgrade->GetEnabled());
  EXPECT_EQ(StoreNamed("global").ReadString("UPGRADE_CONFIG", "ENABLED", ""), "0");
}

}  // namespace
}  // namespace halyard
