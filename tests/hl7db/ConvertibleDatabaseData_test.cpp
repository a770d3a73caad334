// Ini text into the user configuration tables: key parsing, the direct mode's batches and its
// placing of values by column name, the data-model mode's rows and resolved references, and
// imports that write all rows or none.
#include "hl7db/ConvertibleDatabaseData.h"

#include <gtest/gtest.h>

#include "SQLFixture.h"
#include "hl7db/UserConfigurationDatabase.h"
#include "store/SQLiteDB.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebSecretCipher.h"

namespace halyard {
namespace {

// Imports go into settings.db3 under FRoot, and Column opens that file afresh for each query. The
// checks therefore read what an import left in the file, not the state of a connection that is
// still open.
class IniConversionTest : public SQLTest {
 protected:
  std::string File() const { return (FRoot / "settings.db3").string(); }
  std::vector<std::string> Column(const std::string& sql) {
    TSQLiteDatabase db(File());
    return QueryColumn(db, sql);
  }
};

// Both modes share one parser but differ in what a row key may be. Direct mode needs a number,
// while model mode also takes a name, kept in lower case as RowIdentifier with RowKey at -1.
TEST(IniConversionKeys, ParsesCellKeys) {
  struct Case {
    const char* Key;
    bool Direct;
    bool Valid;
    std::int64_t Row;
    const char* Identifier;
    bool Reference;
    const char* Column;
    TConvertibleDatabaseDataEncoding Encoding;
  };
  // Dots inside brackets do not split a key, empty segments are ignored, and the last row[...]
  // wins, so other.row[2].row[3].v is row 3. A row key is trimmed, so [ 12 ] gives 12, but an
  // encoding name is not: [ base64] counts as no encoding while [BASE64] is accepted. 99999999999
  // becomes an identifier although RowKey has 64 bits.
  const Case cases[] = {
      {"row[7].encoding[base64].value", true, true, 7, "", false, "value", enBase64},
      {"row[7].value", true, true, 7, "", false, "value", enNone},
      {"value", true, false, -1, "", false, "", enNone},
      {"ROW[Alice].UserName", false, true, -1, "alice", false, "username", enNone},
      {"row[99999999999].name", false, true, -1, "99999999999", false, "name", enNone},
      {"row[ 12 ].id.user_id", false, true, 12, "", true, "user_id", enNone},
      {"row[a.b].x", false, true, -1, "a.b", false, "x", enNone},
      {"row[].x", true, false, -1, "", false, "", enNone},
      {"row[].x", false, true, -1, "", false, "x", enNone},
      {"row[ ].x", false, true, -1, "", false, "x", enNone},
      {"row[1].encoding[ base64].v", true, true, 1, "", false, "v", enNone},
      {"row[1].encoding[BASE64].v", true, true, 1, "", false, "v", enBase64},
      {"other.row[2].row[3].v", true, true, 3, "", false, "v", enNone},
      {"..row[4]...v..", true, true, 4, "", false, "v", enNone},
      {"encoding[base64].v", true, false, -1, "", false, "", enNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + (c.Direct ? " direct" : " model"));
    const TConvertibleCellKey key = ParseConvertibleCellKey(c.Key, c.Direct);
    EXPECT_EQ(key.Valid, c.Valid);
    // For a refused key the other fields have no meaning, so their values in the table above are
    // not compared.
    if (!c.Valid) continue;
    EXPECT_EQ(key.RowKey, c.Row);
    EXPECT_EQ(key.RowIdentifier, c.Identifier);
    EXPECT_EQ(key.Identifier, c.Reference);
    EXPECT_EQ(key.ColumnName, c.Column);
    EXPECT_EQ(key.Encoding, c.Encoding);
  }
  // The prefix is compared without regard to case and must stand at the very start. A section with
  // nothing but blanks after the dot names no table.
  EXPECT_EQ(ConvertibleSectionTable("UserConfiguration.users", "userconfiguration"), "users");
  EXPECT_EQ(ConvertibleSectionTable("UserConfiguration", "UserConfiguration"), "");
  EXPECT_EQ(ConvertibleSectionTable("Other.users", "UserConfiguration"), "");
  EXPECT_EQ(ConvertibleSectionTable("X.UserConfiguration.users", "UserConfiguration"), "");
  EXPECT_EQ(ConvertibleSectionTable("UserConfiguration. ", "UserConfiguration"), "");
}

TEST_F(IniConversionTest, DirectModeWritesBatchesOf500) {
  std::string text = "[UserConfiguration.users]\n";
  for (int i = 1; i <= 1234; ++i) text += "row[" + std::to_string(i) + "].username=u" + std::to_string(i) + "\n";
  // The batches are counted from the statement log, so logging has to be on before the import
  // runs.
  EnableSQLLogging();
  ImportUserConfiguration(File(), text, 0);
  std::vector<std::size_t> batches;
  for (const auto& line : FLog->LinesWith("TUserConfigurationDatabase.Insert = ")) {
    // Groups of values are separated by "),(", so a statement with n separators holds n + 1 rows;
    // the count starts at 1 for that reason.
    std::size_t groups = 1;
    for (std::size_t at = line.Text.find("),("); at != std::string::npos;
         at = line.Text.find("),(", at + 1))
      ++groups;
    batches.push_back(groups);
  }
  // 1234 rows fill two batches of 500, and the remaining 234 still have to be written after the
  // last line of text.
  EXPECT_EQ(batches, (std::vector<std::size_t>{500, 500, 234}));
  // Count and highest id agree only if no row is lost or doubled where one batch ends and the next
  // begins.
  EXPECT_EQ(Column("SELECT COUNT(*) || '/' || MAX(id) FROM users"), std::vector<std::string>{"1234/1234"});
}

// Row 2 gives its columns in another order than row 1, row 3 has no value, and row 7 decodes its
// value from base64. The key without a row and the two sections that name no table of this prefix
// must leave nothing behind.
TEST_F(IniConversionTest, DirectModePlacesValuesByColumnName) {
  ImportUserConfiguration(File(),
                          "[UserConfiguration.user_settings]\n"
                          "row[1].user_id=5\nrow[1].name=first\nrow[1].value=one\n"
                          "row[2].value=two\nrow[2].name=second\nrow[2].user_id=5\n"
                          "row[3].name=third\nrow[3].user_id=6\n"
                          "row[7].encoding[base64].value=w4RyZ2Vy\nrow[7].name=seventh\n"
                          "row[7].user_id=5\nvalue=ignored\n"
                          "[UserConfiguration]\nrow[1].username=nobody\n"
                          "[Other.users]\nrow[1].username=nobody\n",
                          0);
  // IFNULL is needed because joining text with NULL in SQLite yields NULL for the whole line,
  // which would hide the name of row 3.
  EXPECT_EQ(Column("SELECT id || ':' || name || '=' || IFNULL(value, 'NULL') FROM user_settings "
                   "ORDER BY id"),
            (std::vector<std::string>{"1:first=one", "2:second=two", "3:third=NULL",
                                      "7:seventh=Ärger"}));
  EXPECT_TRUE(Column("SELECT id FROM users").empty());
}

TEST_F(IniConversionTest, ImportsAllRowsOrNone) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  // Each text puts a valid row before the faulty one. In the last case they stand in different
  // sections, so the undoing has to span tables and not just one section.
  const Case cases[] = {
      {"[UserConfiguration.users]\nrow[1].username=a\nrow[2].username=b\nrow[2].colour=red\n",
       "Unknown column \"colour\" in table \"users\""},
      {"[UserConfiguration.users]\nrow[1].username=a\nrow[bob].username=b\n",
       "Row \"bob\" of table \"users\" has no number"},
      {"[UserConfiguration.users]\nrow[1].username=a\n"
       "[UserConfiguration.user_settings]\nrow[1].encoding[base64].name=not*base64\n",
       "Invalid character in base64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ImportUserConfiguration(File(), c.Text, 0);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // The query itself needs the users table, so the tables outlast a failed import and only the
    // rows are undone. The file is kept between cases, and a leftover row 1 would show up here.
    EXPECT_TRUE(Column("SELECT id FROM users").empty());
  }
  // Two runs of one row number make two rows with one id: the key refuses the second.
  EXPECT_THROW(ImportUserConfiguration(File(),
                                       "[UserConfiguration.users]\nrow[1].username=a\n"
                                       "row[2].username=b\nrow[1].username=c\n",
                                       0),
               ESQLite3);
  // Rows a and b were acceptable by themselves, yet they go together with the refused c.
  EXPECT_TRUE(Column("SELECT id FROM users").empty());
}

TEST_F(IniConversionTest, UnknownTablesAreSkippedAndLogged) {
  ImportUserConfiguration(File(),
                          "[UserConfiguration.sqlite_master]\nrow[1].name=x\n"
                          "[UserConfiguration.Sections]\nrow[1].name=x\n"
                          "[UserConfiguration.USERS]\nrow[1].username=a\n",
                          0);
  // The USERS section comes after two skipped ones and is still imported, so skipping does not end
  // the import, and table names match without regard to case.
  EXPECT_EQ(Column("SELECT username FROM users"), std::vector<std::string>{"a"});
  const auto lines = FLog->LinesWith("Section of an unknown table skipped");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Level, 2);
}

// The lines of s1 are split by those of s2, yet its value still reaches s1: this mode gathers rows
// by identifier, unlike direct mode, where a second run of a row number starts a new row.
TEST_F(IniConversionTest, DataModelResolvesReferencesInEitherOrder) {
  const std::string users = "[UserConfiguration.users]\nrow[bob].username=bob\n"
                            "ROW[Alice].UserName=alice\n";
  const std::string settings =
      "[UserConfiguration.user_settings]\nrow[s1].id.user_id=alice\nrow[s1].name=example\n"
      "row[s2].id.user_id=bob\nrow[s2].name=other\nrow[s1].value=text\n";
  // With the settings first, user_id refers to users that the text has not yet named, so
  // references can be resolved only once the rows of both sections are known.
  for (const std::string& text : {users + settings, settings + users}) {
    SCOPED_TRACE(text);
    // Each order starts without a file; otherwise the second import would add to the rows of the
    // first.
    std::filesystem::remove(File());
    ImportUserConfiguration(File(), text, 1);
    // The join finds a pair only if user_id holds the id that the user's row really received, not
    // the name written in the text.
    EXPECT_EQ(Column("SELECT u.username || '/' || s.name || '/' || IFNULL(s.value, 'NULL') FROM "
                     "user_settings s JOIN users u ON u.id = s.user_id ORDER BY s.name"),
              (std::vector<std::string>{"alice/example/text", "bob/other/NULL"}));
  }
  // The rows are also checked before they reach a database: alice comes ahead of bob although the
  // text names bob first, and s1 carries three values, user_id, name and value.
  const std::vector<TConvertibleOutputRow> rows =
      ConvertibleDataOutput(kUserConfigurationSectionPrefix, users + settings);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].TableName, "users");
  EXPECT_EQ(rows[0].RowIdentifier, "alice");
  EXPECT_EQ(rows[2].TableName, "user_settings");
  EXPECT_EQ(rows[2].Values.size(), 3u);
}

// A numeric row key is used as the id itself, so carol gets id 3, and a plain user_id=3 is taken
// as it stands, without the id. prefix that marks a reference.
TEST_F(IniConversionTest, DataModelKeysAndClearKeysEnciphered) {
  ImportUserConfiguration(File(),
                          "[UserConfiguration.users]\nrow[3].username=carol\n"
                          "[UserConfiguration.user_settings]\nrow[1].user_id=3\n"
                          "row[1].name=sms_hotptotpAuthenticationKey\nrow[1].value=clear\n"
                          "row[2].user_id=3\nrow[2].name=colour\nrow[2].value=red\n",
                          1);
  EXPECT_EQ(Column("SELECT id FROM users"), std::vector<std::string>{"3"});
  const std::vector<std::string> values = Column("SELECT value FROM user_settings ORDER BY id");
  ASSERT_EQ(values.size(), 2u);
  // The name of the setting decides whether its value is enciphered on import, so the value must
  // be judged together with the name in the same row; colour stays readable.
  EXPECT_TRUE(IsEncipheredSecret(values[0])) << values[0];
  EXPECT_EQ(values[1], "red");
}

}  // namespace
}  // namespace halyard
