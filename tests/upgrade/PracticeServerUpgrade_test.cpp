// The upgrade check against the practice-server double: its "no release" answer leaves the
// program as it is without a word of error, and its failure reaches the status as the check's
// error with the server's text.
#include <gtest/gtest.h>

#include <string>

#include "support/net/PracticeConnection.h"
#include "support/net/PracticeServer.h"
#include "upgrade/UpgradeFixture.h"
#include "upgrade/UpgradeVersionCheck.h"

namespace halyard {
namespace {

class PracticeUpgradeTest : public TUpgradeFixture {
 protected:
  void SetUp() override {
    TUpgradeFixture::SetUp();
    Manager->Servers["Main"] = MakeRef<TPracticeConnection>(Practice, "Main");
  }
  bool StatusSays(const std::string& text) const {
    for (const std::string& shown : Status->Texts())
      if (shown.find(text) != std::string::npos) return true;
    return false;
  }

  testnet::TPracticeServer Practice;
};

TEST_F(PracticeUpgradeTest, NoReleaseChangesNothingAndAFailureIsReported) {
  TSynchVersionCheckClient none("", Target, "");
  EXPECT_FALSE(none.CheckForUpdatesAndChangeover());
  EXPECT_EQ(Practice.Calls(), (std::vector<std::string>{"UPGRADE " + none.ClientName()}));
  EXPECT_FALSE(StatusSays("Error")) << "no release is not an error";
  EXPECT_TRUE(Spawned.empty());

  Practice.SetUpgradeAnswer(testnet::TUpgradeAnswer::Failure, "Upgrade store offline");
  TSynchVersionCheckClient failing("", Target, "");
  EXPECT_FALSE(failing.CheckForUpdatesAndChangeover());
  EXPECT_TRUE(StatusSays("Error Updating Client: ")) << "the check's failure is shown";
  EXPECT_TRUE(StatusSays("Upgrade store offline")) << "with the server's text";
  EXPECT_TRUE(Spawned.empty());
}

}  // namespace
}  // namespace halyard
