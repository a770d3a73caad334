// Which report types a user may send: every type with the right to send medical reports, else
// those the order configuration lists for logged-in users; a configuration that cannot be read
// is logged and refuses.
#include <gtest/gtest.h>

#include <string>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "json/RegisterJSON.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// The storage and the log are fixture members shared with the framework, so a test can fill the
// storage or make it fail after SetUp and then read what was logged.
class HL7SecuritySendOut : public ::testing::Test {
 protected:
  void SetUp() override {
    FGlobal->FileName = FFolder.File("Halyard.db3");
    TTestServices services;
    services.GlobalStorage = FGlobal;
    services.Log = FLog;
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    StartTestFramework(services);
  }
  void TearDown() override {
    // Configurations are let go while the framework still runs, and before the next test brings
    // its own storage.
    ReleaseAllFrameworkConfigs();
    StopTestFramework();
  }

  static TRef<IHL7CE> Report(const char* id, const char* system) {
    return MakeRef<TDefaultCE>(id, "", system, "", "", "");
  }

  ScopedFolder FFolder{"sendout"};
  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
};

TEST_F(HL7SecuritySendOut, ListedReportsOnlyWithoutTheRightToSendMedicalReports) {
  // Entries are parted by a tilde and read as identifier, text and coding system, so this lists
  // 11488-4 under LN and X1 under L.
  FGlobal->Set("SENDOUT_REPORTS", "LOGGED_IN", "11488-4^Consultation Note^LN~X1^X-ray^L");
  // Report 99 stands under the user's own name. It is still refused to JOE, which shows that only
  // the LOGGED_IN entry counts here.
  FGlobal->Set("SENDOUT_REPORTS", "JOE", "99^Other^L");
  const struct Case {
    const char* name;
    TUserLevel level;
    TRef<IHL7CE> report;
    bool allowed;
  } cases[] = {
      {"listed for logged-in users", EmptyUserLevel(), Report("11488-4", "LN"), true},
      {"second entry", EmptyUserLevel(), Report("X1", "L"), true},
      {"other coding system", EmptyUserLevel(), Report("11488-4", "SCT"), false},
      {"listed only for a named user", EmptyUserLevel(), Report("99", "L"), false},
      {"right to send medical reports", SingleCapabilityUserLevel(9), Report("99", "L"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto security = THL7Security::CreateForUser("JOE", c.level, etNone, "");
    EXPECT_EQ(security->HasPermissionToSendReportType(c.report), c.allowed);
    // The inner security object must give the same answer as the outer one, since callers may ask
    // either.
    EXPECT_EQ(security->HL7Security()->HasPermissionToSendReportType(c.report), c.allowed);
  }
}

TEST_F(HL7SecuritySendOut, NoListRefuses) {
  auto security = THL7Security::CreateForUser("JOE", EmptyUserLevel(), etNone, "");
  EXPECT_FALSE(security->HasPermissionToSendReportType(Report("11488-4", "LN")));
  // A missing list is an ordinary refusal, so unlike a failed read it leaves no error in the log.
  EXPECT_TRUE(FLog->LinesWith("Error getting send out config").empty());
}

TEST_F(HL7SecuritySendOut, UnreadableConfigurationIsLoggedAndRefuses) {
  FGlobal->Set("SENDOUT_REPORTS", "LOGGED_IN", "11488-4^Consultation Note^LN");
  // The entry set above would allow this report, so the refusal below can come only from the
  // failed read.
  FGlobal->FailSection = "SENDOUT_REPORTS";
  auto security = THL7Security::CreateForUser("JOE", EmptyUserLevel(), etNone, "");
  EXPECT_FALSE(security->HasPermissionToSendReportType(Report("11488-4", "LN")));
  // One failed question gives exactly one such line. The log must also name the method and carry
  // the storage's own message.
  EXPECT_EQ(FLog->LinesWith("Error getting send out config").size(), 1u);
  EXPECT_FALSE(FLog->LinesWith("THL7Security.HasPermissionToSendReportType").empty());
  EXPECT_FALSE(FLog->LinesWith("settings store failed").empty());
}

}  // namespace
}  // namespace halyard
