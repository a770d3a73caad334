// The online applications' settings.
#include "config/OnlineApplicationConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/StringList.h"

namespace halyard {
namespace {

using OnlineApplicationTest = ConfigTest;

// Tests the settings of online applications, each kept in a global section named "online_app_"
// plus the application's name, with a further section per serve method. The tests write through
// the interface and then look at the fake store directly, because section names and the existence
// check depend on each other: an application exists once its section does.
TEST_F(OnlineApplicationTest, EnabledAnswersTheCallersDefaultUntilWritten) {
  TRef<IOnlineApplicationConfig> apps = Config()->OnlineApplicationConfig();
  EXPECT_FALSE(apps->GetConfigExists("portal"));
  EXPECT_TRUE(apps->GetEnabled("portal", true));
  EXPECT_FALSE(apps->GetEnabled("portal", false));
  // The middle argument is the default and the last one the value, so "0" is stored; the next
  // read, with a default of true, still answers false.
  apps->SetEnabled("portal", true, false);
  EXPECT_EQ(FStore->Global()->ReadString("online_app_portal", "enabled", ""), "0");
  EXPECT_FALSE(apps->GetEnabled("portal", true));
  EXPECT_TRUE(apps->GetConfigExists("portal"));
  apps->SetActiveServeMethod("booking", "static");
  EXPECT_EQ(apps->GetActiveServeMethod("booking"), "static");
  // Any stored key is enough for an application to exist; "booking" never had its enabled key
  // written.
  EXPECT_TRUE(apps->GetConfigExists("booking"));
}

TEST_F(OnlineApplicationTest, TheRedirectFlagLivesInTheSectionOfAnApplicationNamedSettings) {
  TRef<IOnlineApplicationConfig> apps = Config()->OnlineApplicationConfig();
  EXPECT_FALSE(apps->GetConfigExists("settings"));
  // The flag shares its section with an application called "settings", so writing it makes that
  // application appear to exist.
  apps->SetForceQDOnlineRedirectToBrenlowOnline(true);
  EXPECT_TRUE(apps->GetConfigExists("settings"));
  EXPECT_TRUE(
      FStore->Global()->ValueExists("online_app_settings", "ForceQDOnlineRedirectToBrenlowOnline"));
}

TEST_F(OnlineApplicationTest, RootDirectoryIsTheHtmlFolderOfTheBaseDirectory) {
  const std::string root = Config()->OnlineApplicationConfig()->GetRootDirectory();
  EXPECT_EQ(root, FRoot.string() + "/html/");
}

TEST_F(OnlineApplicationTest, ServeMethodValuesAreANameValueSectionOfTheirOwn) {
  TRef<IOnlineApplicationConfig> apps = Config()->OnlineApplicationConfig();
  TStringList values;
  values.Add("port=8443");
  // Only the first equals sign divides name from value, so the value here is "/srv/a=b".
  values.Add("path=/srv/a=b");
  apps->SetServeMethodValues("portal", "proxy", values);
  EXPECT_EQ(FStore->Global()->Values(),
            (std::map<std::string, std::string>{{"online_app_portal_proxy/path", "/srv/a=b"},
                                                {"online_app_portal_proxy/port", "8443"}}));
  TStringList read;
  // The leftover entry shows that reading replaces the list's content instead of adding to it.
  read.Add("old=1");
  apps->GetServeMethodValues("portal", "proxy", read);
  EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()),
            (std::vector<std::string>{"port=8443", "path=/srv/a=b"}));
  // An empty list removes the section altogether, and reading it afterwards must empty the
  // caller's list too.
  apps->SetServeMethodValues("portal", "proxy", TStringList());
  EXPECT_FALSE(FStore->Global()->SectionExists("online_app_portal_proxy"));
  apps->GetServeMethodValues("portal", "proxy", read);
  EXPECT_EQ(read.Count(), 0);
}

}  // namespace
}  // namespace halyard
