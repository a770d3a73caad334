// Table-name rules: the messages a name collects, the first one, the rules text and clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repository/DataRepositoryTableNameUtilities.h"

namespace halyard {
namespace {

TEST(TableNameRulesTest, TheMessagesANameCollects) {
  const std::string maxLength = "Length of table name was 101, but maximum length is 100.";
  struct Case {
    const char* Name;
    std::string Table;
    std::vector<std::string> Messages;
  };
  const Case cases[] = {
      {"100 characters", std::string(100, 'a'), {}},
      {"101 characters", std::string(101, 'a'), {maxLength}},
      {"empty",
       "",
       {"Table name cannot be blank.", "Length of table name was 0, but minimum length is 1."}},
      {"three spaces",
       "   ",
       {"Table name cannot be blank.", "Table name cannot start with a space character.",
        "Table name cannot end with a space character."}},
      {"reserved name in capitals",
       "TABLE_METADATA",
       {"Table name cannot be the same as the reserved table \"table_metadata\"."}},
      {"reserved prefix", "sqlite_x",
       {"Table name cannot start with \"sqlite_\", as it is reserved internally."}},
      {"reserved prefix in capitals", "SQLITE_x", {}},
      {"tab", "a\tb", {"Table name cannot contain the character \"\t\"."}},
      {"accented letter", "caf\xC3\xA9", {"Table name cannot contain the character \"\xC3\xA9\"."}},
      {"every allowed character", "Az09 _.-()[]", {}},
      {"first bad character only", "a/b\\c", {"Table name cannot contain the character \"/\"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> messages;
    EXPECT_EQ(CheckDataRepositoryTableName(c.Table, messages), c.Messages.empty());
    EXPECT_EQ(messages, c.Messages);
    std::string first;
    EXPECT_EQ(IsValidDataRepositoryTableName(c.Table, first), c.Messages.empty());
    EXPECT_EQ(first, c.Messages.empty() ? "" : c.Messages.front());
  }
}

TEST(TableNameRulesTest, CleaningAName) {
  struct Case {
    const char* Name;
    bool Cleaned;
    const char* Clean;
  };
  const Case cases[] = {
      {"  sqlite_my/table  ", true, "mytable"},
      {"Report Titles", true, "Report Titles"},
      {"///", false, ""},
      {"/ name", false, ""},
      {"caf\xC3\xA9 menu", true, "caf menu"},
      {"table_metadata", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string clean = "stale";
    EXPECT_EQ(CleanDataRepositoryTableName(c.Name, clean), c.Cleaned);
    EXPECT_EQ(clean, c.Clean);
  }
}

TEST(TableNameRulesTest, TheRulesText) {
  const std::string rules = DataRepositoryTableNameRules();
  EXPECT_EQ(rules.substr(0, 57), "Table names cannot start or end with one or more spaces.\n");
  EXPECT_NE(rules.find("\nMinimum table name length is 1 character.\n"), std::string::npos);
  EXPECT_NE(rules.find("\nMaximum table name length is 100 characters.\n"), std::string::npos);
  EXPECT_NE(rules.find("\nTables cannot be named \"table_metadata\" (this is a reserved table "
                       "name).\n"),
            std::string::npos);
  const std::string last = "\n  square brackets (\"[\" and \"]\")\n";
  EXPECT_EQ(rules.substr(rules.size() - last.size()), last);
}

}  // namespace
}  // namespace halyard
