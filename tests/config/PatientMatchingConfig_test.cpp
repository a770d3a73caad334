// Patient matching, archetype style, imported settings and the SNOMED folder: the stored texts
// that are compared with case, and a default that follows the base directory until written.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/PatientMatchingConfig.h"
#include "config/ServerEventsConfig.h"
#include "core/ebFrame.h"

namespace halyard {
namespace {

using PatientMatchingTest = ConfigTest;

TEST_F(PatientMatchingTest, SearchStrategyIsKeptAsAnExactWord) {
  TRef<IPIDConfig> pid = Config()->PIDConfig();
  EXPECT_EQ(pid->GetSearchValidationStrategy(), TSearchValStrategy::vsLowValdidationStrategy);
  struct Case {
    const char* stored;
    TSearchValStrategy read;
  };
  const Case cases[] = {
      {"HIGH", TSearchValStrategy::vsHighValdidationStrategy},
      {"high", TSearchValStrategy::vsLowValdidationStrategy},
      {"NONE", TSearchValStrategy::vsNoValdidationStrategy},
      {"vsHighValdidationStrategy", TSearchValStrategy::vsLowValdidationStrategy},
      {"", TSearchValStrategy::vsLowValdidationStrategy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StoreNamed("global").Set("PID_CONFIG", "SEARCH_VALIDATION_STRATEGY", c.stored);
    EXPECT_EQ(pid->GetSearchValidationStrategy(), c.read);
  }
  struct Written {
    TSearchValStrategy value;
    const char* stored;
  };
  for (const Written w : {Written{TSearchValStrategy::vsNoValdidationStrategy, "NONE"},
                          Written{TSearchValStrategy::vsHighValdidationStrategy, "HIGH"},
                          Written{TSearchValStrategy::vsLowValdidationStrategy, "LOW"}}) {
    SCOPED_TRACE(w.stored);
    pid->SetSearchValidationStrategy(w.value);
    EXPECT_EQ(StoreNamed("global").ReadString("PID_CONFIG", "SEARCH_VALIDATION_STRATEGY", ""),
              w.stored);
    EXPECT_EQ(pid->GetSearchValidationStrategy(), w.value);
  }
}

TEST_F(PatientMatchingTest, ArchetypeStyleIsKeptByName) {
  TRef<IArchetypeConfig> archetypes = Config()->ArchetypeConfig();
  EXPECT_EQ(archetypes->GetHL7Style(), THl7Style::hsQD);
  archetypes->SetHL7Style(THl7Style::hsOpenEHR);
  EXPECT_EQ(StoreNamed("global").ReadString("ARCHETYPE_SETUP", "HL7_STYLE", ""), "hsOpenEHR");
  EXPECT_EQ(archetypes->GetHL7Style(), THl7Style::hsOpenEHR);
}

TEST_F(PatientMatchingTest, SnomedFolderFollowsTheBaseDirectoryUntilWritten) {
  TRef<ISnomedConfig> snomed = Config()->SnomedConfig();
  auto* framework = dynamic_cast<TTestFramework*>(Framework().get());
  ASSERT_NE(framework, nullptr);
  const std::string base = framework->Base_Directory();
  EXPECT_EQ(snomed->GetTablePath(), base + "SMLOCAL/");
  framework->SetBaseDirectory(base + "moved/");
  EXPECT_EQ(snomed->GetTablePath(), base + "moved/SMLOCAL/");
  snomed->SetTablePath("/data/snomed/");
  framework->SetBaseDirectory(base);
  EXPECT_EQ(snomed->GetTablePath(), "/data/snomed/");
}

TEST_F(PatientMatchingTest, ImportedSettingsReadBackAsStoredText) {
  TRef<IePITConfig> epit = Config()->EPITConfig();
  EXPECT_EQ(epit->ReadConfigParam("never set"), "");
  epit->SetConfigString("Name", "value");
  epit->SetConfigBool("Flag", true);
  epit->SetConfigFloat("Ratio", 2.5);
  TFakeStorage& global = StoreNamed("global");
  for (const char* key : {"Name", "Flag", "Ratio"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(epit->ReadConfigParam(key), global.ReadString("EPIT_IMPORTED_SETTINGS", key, "?"));
  }
  EXPECT_EQ(epit->ReadConfigParam("Name"), "value");
}

TEST_F(PatientMatchingTest, RegisterDateKeepsItsTimeInTheStateView) {
  TRef<IGynaeRegisterReporting> gynae = Config()->GynaeRegisterConfig();
  EXPECT_EQ(gynae->GetLastDate(), 0.0);
  const TDateTime when = 46000.75;  // 18:00
  gynae->SetLastDate(when);
  EXPECT_TRUE(StoreNamed("state").ValueExists("GYNAE_REGISTER", "LAST_DATE_TIME"));
  EXPECT_FALSE(StoreNamed("global").ValueExists("GYNAE_REGISTER", "LAST_DATE_TIME"));
  EXPECT_NEAR(gynae->GetLastDate(), when, 1e-6);
  // The network console is made once, on first use.
  EXPECT_EQ(Config()->NetworkConsole().get(), Config()->NetworkConsole().get());
}

}  // namespace
}  // namespace halyard
