// User codes: the value object and the counted pairs of the user-codes file.
#include "repository/UserCodesSQLite.h"

#include <gtest/gtest.h>

#include <thread>

#include "RepositoryFixture.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "repository/DataRepositoryRDT.h"
#include "repository/RepositoryExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using UserCodesTest = RepositoryTest;

// Only the table name, text and count are filled; dates and user names stay empty. AddUserCode
// adds the count to what is stored for the pair, so a count of 4 means four more uses, not a new
// total.
TRef<IDataRepositoryUserCode> Code(const std::string& table, const std::string& text,
                                   std::int32_t count) {
  TRef<IDataRepositoryUserCode> code = NewDataRepositoryUserCode();
  code->SetTableName(table);
  code->SetText(text);
  code->SetCount(count);
  return code;
}

// The setters and getters work on a repository row. The table name, text and count are values 0 to
// 2, the first date is value 3, the last date value 8 and the last universal ID type value 12.
TEST_F(UserCodesTest, CodeValuesMapToRowValues) {
  TRef<IDataRepositoryUserCode> code = Code("Titles", "Dr", 3);
  code->SetFirstDateTime(EncodeDateTime(2026, 1, 2, 3, 4, 0, 0));
  code->SetLastDateTime(EncodeDate(2026, 5, 6));
  code->SetLastUniversalIDType("L");
  // A date with a time part is written to the minute, a whole day as eight digits. The key is read
  // back from the row because the test does not choose it.
  EXPECT_EQ(code->GetRDT()->AsString(),
            "RDT|" + std::to_string(code->GetRDT()->Key()) + "||Titles|Dr|3|202601020304|||||"
            "20260506||||L");
  EXPECT_EQ(code->GetFirstDateTime(), EncodeDateTime(2026, 1, 2, 3, 4, 0, 0));
  EXPECT_EQ(code->GetFirstUsername(), "");
  // A zero date reads back as zero instead of raising the error for unknown data.
  code->SetFirstDateTime(0);
  EXPECT_EQ(code->GetFirstDateTime(), 0.0);
  // The bad texts go straight into the row, past the typed setters, so the getters are what has to
  // reject them. A bad date names its field number, while a bad count raises the integer
  // conversion's own message.
  code->GetRDT()->SetValue(3, "soon");
  ExpectRaises<EDataRepositoryRDT>([&] { code->GetFirstDateTime(); },
                                   "Unknown datetime data at field 3.");
  code->GetRDT()->SetValue(8, "later");
  ExpectRaises<EDataRepositoryRDT>([&] { code->GetLastDateTime(); },
                                   "Unknown datetime data at field 8.");
  code->GetRDT()->SetValue(2, "many");
  ExpectRaises<Exception>([&] { code->GetCount(); }, "'many' is not a valid integer value");
}

TEST_F(UserCodesTest, PairsAreCountedAndKeepTheirFirstDates) {
  TUserCodesSQLiteTable database;
  // The answer -1 means that the pair has no row, which differs from 0, a known pair with no uses
  // left to send.
  EXPECT_EQ(database.UserCodeExists("Titles", "Dr"), -1);
  TRef<IDataRepositoryUserCode> code = Code("Titles", "Dr", 1);
  database.AddUserCode(code);
  EXPECT_EQ(database.UserCodeExists("Titles", "Dr"), 1);
  // This text is taken before the clock moves on by a day. The second add raises the count to 2,
  // but both date columns keep the values of the first add.
  const std::string first = DateTimeToHL7TS(FNow, 5, true);
  FNow += 1;
  database.AddUserCode(Code("Titles", "Dr", 1));
  EXPECT_EQ(database.UserCodeExists("Titles", "Dr"), 2);
  EXPECT_EQ(Scalar(database, "SELECT create_date || ' ' || last_date_used FROM \"User Codes\""),
            first + " " + first);
  // The stored row carries the key of the first object added, so that object's key finds it.
  // Deleting resets the count to 0 and keeps the row.
  database.DeleteData(kUserCodesTable, code->GetRDT()->Key());
  EXPECT_EQ(database.UserCodeExists("Titles", "Dr"), 0) << "sent: the row stays at 0";
  THL7ComboBase sent;
  // Rows with a count of 0 are left out, so uses that were already sent are not returned again.
  EXPECT_EQ(database.RetrieveAllData(kUserCodesTable, sent.HL7Decoder()), 0);
  // Counting resumes from 0, so four new uses give 4 and not 6.
  database.AddUserCode(Code("Titles", "Dr", 4));
  EXPECT_EQ(database.UserCodeExists("Titles", "Dr"), 4);
  EXPECT_EQ(database.UserCodeExists("titles", "Dr"), -1) << "names match exactly";
}

TEST_F(UserCodesTest, AllDataComesBackAsRows) {
  TUserCodesSQLiteTable database;
  TRef<IDataRepositoryUserCode> code = Code("Titles", "Prof", 2);
  database.AddUserCode(code);
  THL7ComboBase rows;
  EXPECT_EQ(database.RetrieveAllData(kUserCodesTable, rows.HL7Decoder()), 1);
  // The test sets no dates, so adding the code supplied both of them. They stand at values 3 and
  // 8, with the four values between them empty.
  EXPECT_EQ(rows.AsString(), "RDT|" + std::to_string(code->GetRDT()->Key()) +
                                 "||Titles|Prof|2|202606151030|||||202606151030\r");
}

TEST_F(UserCodesTest, ListedCodesHonourBoundsOrderAndLimit) {
  TUserCodesSQLiteTable database;
  // Each value gets its day number as its count as well, so v7 is both the newest and the most
  // used. The expected order is therefore the same by date and by count.
  for (int day = 1; day <= 7; ++day) {
    FNow = EncodeDate(2026, 6, day);
    database.AddUserCode(Code("T", "v" + std::to_string(day), day));
  }
  // This row is created on the 7th and would pass the lower date bound, so its absence from the
  // results is due to its count of 0.
  database.AddUserCode(Code("T", "zero", 0));
  struct Case {
    const char* name;
    const char* createdFrom;
    const char* lastUsedTo;
    int maximum;
    std::vector<std::string> values;
  };
  // A maximum of 0 means no limit and an empty bound is not applied. The upper bound runs to the
  // last second of the 2nd, so v2 is included. The quote in the last case must not end the text
  // inside the query.
  const Case cases[] = {
      {"no bounds", "", "", 0, {"v7", "v6", "v5", "v4", "v3", "v2", "v1"}},
      {"at most 5", "", "", 5, {"v7", "v6", "v5", "v4", "v3"}},
      {"created from the 5th", "20260605", "", 0, {"v7", "v6", "v5"}},
      {"last used to the 2nd", "", "20260602235959", 0, {"v2", "v1"}},
      {"a quote in a bound", "2026'06", "", 0, {"v7", "v6", "v5", "v4", "v3", "v2", "v1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> values;
    for (const TDataRepositoryUserCodeSimple& row :
         database.RetrieveData(c.createdFrom, "", "", c.lastUsedTo, c.maximum))
      values.push_back(row.Value);
    EXPECT_EQ(values, c.values);
  }
  // With a limit of 1 the first row in order is v7. Using at() makes an empty result fail with an
  // exception instead of reading past the end.
  const TDataRepositoryUserCodeSimple first = database.RetrieveData("", "", "", "", 1).at(0);
  EXPECT_EQ(first.TableName, "T");
  EXPECT_EQ(first.Count, 7);
  EXPECT_EQ(first.CreateDate, DateTimeToHL7TS(EncodeDate(2026, 6, 7), 5, true));
  // Table names are matched with their case.
  EXPECT_TRUE(database.TableExists("User Codes"));
  EXPECT_FALSE(database.TableExists("user codes"));
}

TEST_F(UserCodesTest, TwoThreadsAddingOneNewPairStoreOneRow) {
  // The table is created just below, before the threads start, so they compete over the new pair
  // and not over creating the file's tables.
  constexpr int kAdds = 1000;
  { TUserCodesSQLiteTable{}.CheckDatabase(); }
  // Each thread works through its own table object on the same file.
  auto adder = [] {
    TUserCodesSQLiteTable database;
    for (int index = 0; index < kAdds; ++index) database.AddUserCode(Code("Titles", "New", 1));
  };
  std::thread first(adder);
  std::thread second(adder);
  first.join();
  second.join();
  TUserCodesSQLiteTable database;
  // One row shows that the pair was not inserted twice, and 2 times 1000 adds giving 2000 shows
  // that no add was lost.
  EXPECT_EQ(Scalar(database, "SELECT COUNT(*) || ' ' || SUM(count) FROM \"User Codes\""),
            "1 2000");
}

TEST_F(UserCodesTest, UpgradeMergesDuplicatePairsBeforeTheIndexBecomesUnique) {
  {
    // The inner block closes this connection before the table class opens the same file and
    // upgrades it.
    TSQLiteDatabase old(UserCodesFilename());
    old.Execute(
        "CREATE TABLE 'User Codes' (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, "
        "data_key INTEGER, create_date DATE, table_name TEXT NOT NULL, value TEXT, count "
        "INTEGER, last_date_used DATE)");
    // This index is not unique, which is what lets the duplicate pairs below be stored.
    old.Execute("CREATE INDEX User_Codes_IDX ON 'User Codes' (table_name, value)");
    // Pair T and a occurs three times with counts 2, 5 and 0, so the merged row must hold 7 and
    // keep data key 1. Pair T and b has one row and stays as it is.
    old.Execute(
        "INSERT INTO 'User Codes' (data_key, table_name, value, count) VALUES (1, 'T', 'a', 2), "
        "(2, 'T', 'b', 1), (3, 'T', 'a', 5), (4, 'T', 'a', 0)");
  }
  TUserCodesSQLiteTable database;
  EXPECT_EQ(database.UserCodeExists("T", "a"), 7);
  EXPECT_EQ(database.UserCodeExists("T", "b"), 1);
  EXPECT_EQ(Scalar(database, "SELECT COUNT(*) FROM \"User Codes\""), "2");
  EXPECT_EQ(Scalar(database, "SELECT data_key FROM \"User Codes\" WHERE value = 'a'"), "1");
  // Adding after the upgrade finds the merged row and raises it from 7 to 8.
  database.AddUserCode(Code("T", "a", 1));
  EXPECT_EQ(database.UserCodeExists("T", "a"), 8);
}

}  // namespace
}  // namespace halyard
