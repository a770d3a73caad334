// Password rules never read or store below their floors, and have no upper limit.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/PasswordPolicyConfig.h"

namespace halyard {
namespace {

using PasswordPolicyTest = ConfigTest;

struct Rule {
  const char* key;
  int (*get)(IPasswordPolicyConfig&);
  void (*set)(IPasswordPolicyConfig&, int);
  int (*getDefault)(IPasswordPolicyConfig&);
  int floor;
};

const Rule kRules[] = {
    {"Minimum_Length", [](IPasswordPolicyConfig& p) { return p.GetMinimumLength(); },
     [](IPasswordPolicyConfig& p, int v) { p.SetMinimumLength(v); },
     [](IPasswordPolicyConfig& p) { return p.GetMinimumLengthDefault(); }, 8},
    {"Minimum_Numerical_Characters",
     [](IPasswordPolicyConfig& p) { return p.GetMinimumNumericalCharacters(); },
     [](IPasswordPolicyConfig& p, int v) { p.SetMinimumNumericalCharacters(v); },
     [](IPasswordPolicyConfig& p) { return p.GetMinimumNumericalCharactersDefault(); }, 1},
    {"Minimum_Capital_Letters",
     [](IPasswordPolicyConfig& p) { return p.GetMinimumCapitalLetters(); },
     [](IPasswordPolicyConfig& p, int v) { p.SetMinimumCapitalLetters(v); },
     [](IPasswordPolicyConfig& p) { return p.GetMinimumCapitalLettersDefault(); }, 0},
    {"Minimum_Letters", [](IPasswordPolicyConfig& p) { return p.GetMinimumLetters(); },
     [](IPasswordPolicyConfig& p, int v) { p.SetMinimumLetters(v); },
     [](IPasswordPolicyConfig& p) { return p.GetMinimumLettersDefault(); }, 1},
    {"Minimum_Special_Characters",
     [](IPasswordPolicyConfig& p) { return p.GetMinimumSpecialCharacters(); },
     [](IPasswordPolicyConfig& p, int v) { p.SetMinimumSpecialCharacters(v); },
     [](IPasswordPolicyConfig& p) { return p.GetMinimumSpecialCharactersDefault(); }, 1},
};

TEST_F(PasswordPolicyTest, EveryRuleDefaultsToItsFloorAndNeverGoesBelowIt) {
  TRef<IPasswordPolicyConfig> policy = Config()->PasswordPolicyConfig();
  for (const Rule& rule : kRules) {
    SCOPED_TRACE(rule.key);
    TFakeStorage& global = StoreNamed("global");
    global.Clear();
    EXPECT_EQ(rule.get(*policy), rule.floor);
    EXPECT_EQ(rule.getDefault(*policy), rule.floor);
    // Stored below, at and far above the floor.
    struct Stored {
      int stored;
      int read;
    };
    for (const Stored s : {Stored{rule.floor - 3, rule.floor}, Stored{-1, rule.floor},
                           Stored{rule.floor, rule.floor}, Stored{200, 200}}) {
      global.Set("PASSWORD_POLICY", rule.key, std::to_string(s.stored));
      EXPECT_EQ(rule.get(*policy), s.read) << "stored " << s.stored;
    }
    // Written below the floor (and below 0): stored at the floor.
    struct Written {
      int value;
      const char* stored;
    };
    for (const Written w :
         {Written{rule.floor - 1, nullptr}, Written{-2, nullptr}, Written{200, "200"}}) {
      rule.set(*policy, w.value);
      const std::string expected = w.stored ? w.stored : std::to_string(rule.floor);
      EXPECT_EQ(global.ReadString("PASSWORD_POLICY", rule.key, ""), expected)
          << "written " << w.value;
    }
  }
}

TEST_F(PasswordPolicyTest, ExamplesOfTheRules) {
  TRef<IPasswordPolicyConfig> policy = Config()->PasswordPolicyConfig();
  TFakeStorage& global = StoreNamed("global");
  global.Set("PASSWORD_POLICY", "Minimum_Length", "5");
  EXPECT_EQ(policy->GetMinimumLength(), 8);
  global.Set("PASSWORD_POLICY", "Minimum_Length", "12");
  EXPECT_EQ(policy->GetMinimumLength(), 12);
  policy->SetMinimumLength(3);
  EXPECT_EQ(global.ReadString("PASSWORD_POLICY", "Minimum_Length", ""), "8");
  policy->SetMinimumSpecialCharacters(0);
  EXPECT_EQ(global.ReadString("PASSWORD_POLICY", "Minimum_Special_Characters", ""), "1");
  policy->SetMinimumCapitalLetters(-2);
  EXPECT_EQ(global.ReadString("PASSWORD_POLICY", "Minimum_Capital_Letters", ""), "0");
}

}  // namespace
}  // namespace halyard
