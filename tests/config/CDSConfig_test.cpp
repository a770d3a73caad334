// Decision support comment switches and the GELLO data sources.
#include "config/CDSConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/StringList.h"

namespace halyard {
namespace {

using CDSConfigTest = ConfigTest;

// The switches default to on, so a new comment kind shows up without any stored setting.
TEST_F(CDSConfigTest, EveryCommentSwitchIsOnUntilItsOwnKeyTurnsItOff) {
  TRef<ICDSConfig> cds = Config()->CDSConfig();
  EXPECT_TRUE(cds->GetCommentQueried());
  EXPECT_TRUE(cds->GetCommentUnreviewed());
  EXPECT_TRUE(cds->GetResultCommentEnabled());
  EXPECT_EQ(cds->GetCDSHooks(), "");
  for (const char* kind : {"Drug Interaction", "ALLERGY", "duplicate"})
    EXPECT_TRUE(cds->GetCommentKindEnabled(kind)) << kind;
  cds->SetCommentKindEnabled("ALLERGY", false);
  // The store holds this one key and nothing else, which also proves that the reads above did not
  // write their defaults back. The kind is used as the key just as it is given, and false is
  // stored as 0.
  EXPECT_EQ(FStore->Global()->Values(),
            (std::map<std::string, std::string>{{"CDS_Comments/ALLERGY", "0"}}));
  EXPECT_FALSE(cds->GetCommentKindEnabled("ALLERGY"));
  // Turning one kind off must leave the other kinds and the result comment switch alone.
  EXPECT_TRUE(cds->GetCommentKindEnabled("Drug Interaction"));
  EXPECT_TRUE(cds->GetCommentKindEnabled("duplicate"));
  EXPECT_TRUE(cds->GetResultCommentEnabled());
  TRef<IHL7LintConfig> lint = Config()->HL7LintConfig();
  EXPECT_FALSE(lint->GetGELLOStyleSheetEnabled());
  EXPECT_FALSE(lint->GetUserDefinedStyleSheetEnabled());
}

TEST_F(CDSConfigTest, DataSourcesAreAnIndexedListSection) {
  TRef<IGelloSQLConfig> gello = Config()->GelloSQLConfig();
  TStringList sources;
  sources.Add("DSN=results");
  sources.Add("DSN=orders");
  gello->SetDatasources(sources);
  // Each source is stored whole under a numbered key. The equals sign inside DSN=results stays
  // part of the value and does not split it into a name and a value.
  EXPECT_EQ(FStore->Global()->Values(),
            (std::map<std::string, std::string>{
                {"Gello_SQL_Datasources/Gello_SQL_Datasources_0", "DSN=results"},
                {"Gello_SQL_Datasources/Gello_SQL_Datasources_1", "DSN=orders"}}));
  TStringList read;
  // The getter replaces what the caller's list holds, so this item must be gone after the read.
  read.Add("stale");
  gello->GetDatasources(read);
  EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()),
            (std::vector<std::string>{"DSN=results", "DSN=orders"}));
  // An empty list deletes the section, and a later read then empties the caller's list.
  gello->SetDatasources(TStringList());
  EXPECT_FALSE(FStore->Global()->SectionExists("Gello_SQL_Datasources"));
  gello->GetDatasources(read);
  EXPECT_EQ(read.Count(), 0);
}

}  // namespace
}  // namespace halyard
