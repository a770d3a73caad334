#include "Halyard/HalyardInstallServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "platform/InstallServices.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// An upgrade service that records its calls and answers or raises as told.
class TRecordingUpgradeService : public IUpgradeService {
 public:
  void DiscoverAndTryUpgrade(bool networkDiscovery) override {
    Discovery = networkDiscovery;
    if (Raise) throw Exception("no server answered");
  }
  bool CheckUpgradeNow() override {
    ++Checks;
    if (Raise) throw Exception("no server answered");
    return TakesOver;
  }

  std::optional<bool> Discovery;  // the argument of the one try, unset when none was made
  int Checks = 0;
  bool TakesOver = false;
  bool Raise = false;
};

class InstallServicesTest : public ::testing::Test {
 protected:
  void TearDown() override { SetUpgradeService(nullptr); }

  std::shared_ptr<TRecordingUpgradeService> InstallService() {
    auto service = std::make_shared<TRecordingUpgradeService>();
    SetUpgradeService(service);
    return service;
  }

  TLinesLog FLog;
};

TEST_F(InstallServicesTest, UpgradeTaskAsksTheServiceOnlyWhenEnabledOrForced) {
  struct Case {
    const char* name;
    bool installed;
    bool enabled;
    bool settingRaises;
    bool serviceRaises;
    std::vector<std::string> params;
    std::optional<bool> discovery;  // the service's try, unset when it was not asked
    const char* infoLine;           // the one level 3 line, or nullptr
    const char* raisedAt;           // the logged exception's location, or nullptr
  };
  const Case cases[] = {
      {"disabled", true, false, false, false, {"upgrade_task"}, std::nullopt,
       kUpgradeCheckDisabledText, nullptr},
      {"disabled but forced", true, false, false, false, {"upgrade_task", "-force_upgrade_check"},
       true, nullptr, nullptr},
      {"enabled", true, true, false, false, {"upgrade_task"}, true, nullptr, nullptr},
      {"without network discovery", true, true, false, false,
       {"upgrade_task", "/disablenetworkdiscovery"}, false, nullptr, nullptr},
      {"no service installed", false, true, false, false, {"upgrade_task"}, std::nullopt,
       kNoUpgradeServiceText, nullptr},
      {"the setting cannot be read", true, true, true, false, {"upgrade_task"}, std::nullopt,
       nullptr, "DiscoverTolvanesAndTryUpgrade"},
      {"forced skips the setting", true, true, true, false, {"-force_upgrade_check=yes"}, true,
       nullptr, nullptr},
      {"the try raises", true, true, false, true, {"upgrade_task"}, true, nullptr,
       "DiscoverTolvanesAndTryUpgrade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FLog.Clear();
    SetUpgradeService(nullptr);
    std::shared_ptr<TRecordingUpgradeService> service;
    if (c.installed) {
      service = InstallService();
      service->Raise = c.serviceRaises;
    }
    auto enabled = [&c] {
      if (c.settingRaises) throw Exception("the configuration is not loaded");
      return c.enabled;
    };

    DiscoverTolvanesAndTryUpgrade(enabled, c.params, FLog);

    if (service) {
      EXPECT_EQ(service->Discovery, c.discovery);
    }
    const auto info = FLog.CallsWith(llInfo, "Upgrade check");
    ASSERT_EQ(info.size(), c.infoLine ? 1u : 0u);
    if (c.infoLine) {
      EXPECT_EQ(info[0].Message, c.infoLine);
    }
    const auto errors = FLog.CallsWith(llError, "");
    ASSERT_EQ(errors.size(), c.raisedAt ? 1u : 0u);
    if (c.raisedAt) {
      EXPECT_EQ(errors[0].Message, c.raisedAt);
    }
  }
}

TEST_F(InstallServicesTest, StartupCheckAnswersTheService) {
  EXPECT_FALSE(UpgradeTakesOverAtStartup(FLog)) << "no service";
  auto service = InstallService();
  EXPECT_FALSE(UpgradeTakesOverAtStartup(FLog));
  service->TakesOver = true;
  EXPECT_TRUE(UpgradeTakesOverAtStartup(FLog));
  service->Raise = true;
  EXPECT_FALSE(UpgradeTakesOverAtStartup(FLog));
  EXPECT_EQ(service->Checks, 3);
  EXPECT_EQ(FLog.CallsWith(llError, "CheckUpgradeNow").size(), 1u);
}

TEST_F(InstallServicesTest, UninstallLogsWhatStays) {
  ScopedFolder folder("uninstall-log");
  std::filesystem::create_directory(folder.File("plugins"));
  folder.Write("Halyard", "x");
  const std::string list = folder.Write(kUninstallListName, "Halyard\nplugins\n");

  CleanUpUninstalledFiles(list, FLog);

  const auto kept = FLog.CallsWith(llError, kUninstallKeptText);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Value, "plugins");
  EXPECT_FALSE(std::filesystem::exists(folder.File("Halyard")));

  FLog.Clear();
  CleanUpUninstalledFiles(folder.File("missing/.uninstall"), FLog);
  EXPECT_TRUE(FLog.Calls().empty()) << "no list: nothing to do";
}

}  // namespace
}  // namespace halyard
