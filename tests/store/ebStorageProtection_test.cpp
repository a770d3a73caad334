// The protection object: listed sections and pairs, predicates and the access checks.
#include "store/ebStorageProtection.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/StringList.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Exercises the protection object on its own, passing a null storage because these checks need
// none. The two functions below serve as predicates: each notes its arguments in a shared vector
// before it answers, so a test can see in what form and order the names arrive. The Is methods
// answer with a bool, and the Check methods throw EHL7AccessException where access is protected.
// The vectors outlive a test, so they must be cleared before their contents are compared.
std::vector<std::string> gSectionCalls;
std::vector<std::string> gKeyCalls;

bool ProtectThirdSection(const std::string& section, IebStorage*) {
  gSectionCalls.push_back(section);
  return section == "Third";
}

bool ProtectSaltKeys(const std::string& section, const std::string& name, IebStorage*) {
  gKeyCalls.push_back(section + "|" + name);
  // Only a name that starts with salt_ matches. The untrimmed " salt_1 " would not, so a true
  // answer proves that the key was trimmed first.
  return name.rfind("salt_", 0) == 0;
}

TEST(StorageProtection, EmptyProtectsNothing) {
  auto protection = MakeRef<TebStorageProtection>();
  EXPECT_FALSE(protection->IsSectionProtected("PKI", nullptr));
  EXPECT_FALSE(protection->IsSectionKeyProtected("PKI", "PASSWORD", nullptr));
  EXPECT_NO_THROW(protection->CheckSectionKey("PKI", "PASSWORD", nullptr));
  TStringList none;
  EXPECT_NO_THROW(protection->CheckSections(none, nullptr));
}

TEST(StorageProtection, EntriesAreTrimmedAndIgnoreCase) {
  auto protection = MakeRef<TebStorageProtection>();
  protection->AddProtectedSection("  Secrets ");
  protection->AddProtectedSectionKey("DATABASE", "password");
  struct Case {
    const char* section;
    const char* key;
    bool sectionProtected;
    bool keyProtected;
  } cases[] = {
      {"secrets", "", true, false},
      {" SECRETS\t", "any", true, false},  // a protected section does not protect its keys
      {" database ", "  PASSWORD ", false, true},
      {"DATABASE", "user", false, false},
      {"Other", "password", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(protection->IsSectionProtected(c.section, nullptr), c.sectionProtected);
    EXPECT_EQ(protection->IsSectionKeyProtected(c.section, c.key, nullptr), c.keyProtected);
  }
  try {
    // The pair was added as DATABASE and password, so the access check must ignore case just as
    // the query does.
    protection->CheckSectionKey("Database", "Password", nullptr);
    FAIL() << "access granted";
  } catch (const EHL7AccessException& e) {
    EXPECT_EQ(std::string(e.what()), "Access Denied");
  }
  EXPECT_THROW(protection->CheckSection("SECRETS", nullptr), EHL7AccessException);
}

TEST(StorageProtection, PredicatesSeeTrimmedKeysAndUntrimmedSections) {
  gSectionCalls.clear();
  gKeyCalls.clear();
  auto protection = MakeRef<TebStorageProtection>();
  protection->AddSectionProtectionFunc(&ProtectThirdSection);
  protection->AddSectionKeyProtectionFunc(&ProtectSaltKeys);
  EXPECT_TRUE(protection->IsSectionKeyProtected(" DocumentNotification ", " salt_1 ", nullptr));
  EXPECT_EQ(gKeyCalls, std::vector<std::string>{"DocumentNotification|salt_1"});
  // The predicate receives the name with its blanks, and " Third " is not equal to "Third", so the
  // answer is false. Listed entries, in contrast, match a name with blanks around it.
  EXPECT_FALSE(protection->IsSectionProtected(" Third ", nullptr));
  EXPECT_EQ(gSectionCalls, std::vector<std::string>{" Third "});

  gSectionCalls.clear();
  TStringList sections;
  sections.SetCommaText("First,Second,Third,Fourth");
  // The check stops at the first protected section, so Fourth never reaches the predicate.
  EXPECT_THROW(protection->CheckSections(sections, nullptr), EHL7AccessException);
  EXPECT_EQ(gSectionCalls, (std::vector<std::string>{"First", "Second", "Third"}));

  // A null function is refused when it is added, so a later query has no null pointer to call.
  EXPECT_THROW(protection->AddSectionProtectionFunc(nullptr), EAssertionFailed);
  EXPECT_THROW(protection->AddSectionKeyProtectionFunc(nullptr), EAssertionFailed);
}

}  // namespace
}  // namespace halyard
