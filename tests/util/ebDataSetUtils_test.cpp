// Data sets from settings (order, comma items, surplus items, failing records), SQL equality
// clauses with their field-name check, and SQLite date-time text both ways.
#include "util/ebDataSetUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebLogBase.h"
#include "util/ebMemDataSet.h"

namespace halyard {
namespace {

// Settings sections held in memory as name=value lines.
// Name=value lines of settings sections, as the global settings store hands them out.
class TFakeSettings {
 public:
  std::map<std::string, std::vector<std::string>> Sections;
  TStringList Lines(const std::string& section) {
    TStringList lines;
    for (const std::string& line : Sections[section]) lines.Add(line);
    return lines;
  }
};

// Collects the exceptions sent to the log.
class TRecordingLog : public TebConsoleLog {
 public:
  using TebConsoleLog::SendException;
  void SendException(const Exception& e, const std::string& location, bool) override {
    Entries.push_back(location + ": " + e.Message());
  }
  std::vector<std::string> Entries;
};

// A data set that refuses to post a record whose first field is "bad".
class TPickyDataSet : public TebMemDataSet {
 public:
  using TebMemDataSet::TebMemDataSet;
  void Post() override {
    if (!PendingRecord().empty() && PendingRecord()[0] == "bad")
      throw EebDataSetError("Field 'Code' has an invalid value");
    TebMemDataSet::Post();
  }
};

std::vector<std::string> Row(const TebMemDataSet& dataSet, int record) {
  std::vector<std::string> row;
  for (int field = 0; field < dataSet.FieldCount(); ++field)
    row.push_back(dataSet.Value(record, field));
  return row;
}

TEST(LoadDatasetFromINI, AddsOneRecordPerKeyInTheKeysOrder) {
  TFakeSettings settings;
  settings.Sections["CX_DEFAULTS"] = {"A=1,two,\"three four\"", "B=x y", "C=p,q,r,s,t", "D="};
  TebMemDataSet dataSet({"Code", "Name", "Extra"});
  LoadDatasetFromINI(dataSet, settings.Lines("CX_DEFAULTS"), nullptr);
  ASSERT_EQ(dataSet.RecordCount(), 4);
  EXPECT_EQ(Row(dataSet, 0), (std::vector<std::string>{"1", "two", "three four"}));
  EXPECT_EQ(Row(dataSet, 1), (std::vector<std::string>{"x", "y", ""}));
  // Items beyond the field count are dropped without an error.
  EXPECT_EQ(Row(dataSet, 2), (std::vector<std::string>{"p", "q", "r"}));
  EXPECT_EQ(Row(dataSet, 3), (std::vector<std::string>{"", "", ""}));
}

TEST(LoadDatasetFromINI, MissingSectionAddsNothing) {
  TFakeSettings settings;
  TebMemDataSet dataSet({"Code"});
  LoadDatasetFromINI(dataSet, settings.Lines("NONE"), nullptr);
  EXPECT_EQ(dataSet.RecordCount(), 0);
}

TEST(LoadDatasetFromINI, LogsAFailingRecordAndGoesOn) {
  TFakeSettings settings;
  settings.Sections["S"] = {"A=good1", "B=bad,x", "C=good2"};
  TPickyDataSet dataSet({"Code", "Name"});
  auto log = MakeRef<TRecordingLog>();
  EXPECT_NO_THROW(LoadDatasetFromINI(dataSet, settings.Lines("S"), log.get()));
  ASSERT_EQ(dataSet.RecordCount(), 2);
  EXPECT_EQ(dataSet.Value(0, "Code"), "good1");
  EXPECT_EQ(dataSet.Value(1, "Code"), "good2");
  EXPECT_FALSE(dataSet.Inserting());
  EXPECT_EQ(log->Entries,
            (std::vector<std::string>{"LoadDatasetFromINI: Field 'Code' has an invalid value"}));
}

TEST(SQLEqualsClause, QuotesTheValueAsALiteral) {
  EXPECT_EQ(SQLEqualsIntClause("ID", 5), "(ID = '5')");
  EXPECT_EQ(SQLEqualsIntClause("ID", -12), "(ID = '-12')");
  EXPECT_EQ(SQLEqualsClause("Name", "O'Brien"), "(Name = 'O''Brien')");
  EXPECT_EQ(SQLEqualsClause("T.Name", ""), "(T.Name = '')");
  EXPECT_EQ(SQLEqualsClause("_x1", "' OR '1'='1"), "(_x1 = ''' OR ''1''=''1')");
}

TEST(SQLEqualsClause, RejectsFieldNamesThatAreNotIdentifiers) {
  const char* fields[] = {"",    "ID = 1 OR 1", "ID) OR (1=1", "ID;DROP TABLE T", "1ID",
                          "a b", "ID--",        "T..ID",       "\"ID\"",          "ID."};
  for (const char* field : fields) {
    SCOPED_TRACE(field);
    EXPECT_THROW(SQLEqualsClause(field, "v"), EArgumentException);
    EXPECT_THROW(SQLEqualsIntClause(field, 1), EArgumentException);
  }
}

TEST(SQLiteText, FormatsDateTimes) {
  TDateTime value = EncodeDateTime(2024, 2, 29, 13, 45, 7, 600);
  EXPECT_EQ(DateTimeToSQLiteText(value, false), "2024-02-29 13:45:07");
  EXPECT_EQ(DateTimeToSQLiteText(value, true), "'2024-02-29 13:45:07'");
  EXPECT_EQ(DateTimeToSQLiteText(EncodeDateTime(2001, 1, 2, 3, 4, 5, 0), false),
            "2001-01-02 03:04:05");
}

TEST(SQLiteText, ReadsTheFixedPositions) {
  struct Case {
    const char* text;
    TDateTime expected;
  };
  const Case cases[] = {
      {"2024-02-29 13:45:07", EncodeDateTime(2024, 2, 29, 13, 45, 7, 0)},
      {"2024-02-29", EncodeDate(2024, 2, 29)},
      {"2024-02-29 13:45", EncodeDateTime(2024, 2, 29, 13, 45, 0, 0)},
      {"2024-02-29 13:45:07.123", EncodeDateTime(2024, 2, 29, 13, 45, 7, 123)},
      {"2024-02-29 13:45:07.5", EncodeDateTime(2024, 2, 29, 13, 45, 7, 500)},
      {"2024-02-29 13:45:07.123456", EncodeDateTime(2024, 2, 29, 13, 45, 7, 123)},
      {"1899-12-30 00:00:00", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CompareDateTime(SQLiteTextToDateTime(c.text), c.expected), 0);
  }
}

TEST(SQLiteText, RaisesConversionErrorsForBadText) {
  const char* texts[] = {"",
                         "2024",
                         "2024-02",
                         "2024-02-30",
                         "2024-0x-01",
                         "2024-02-29 25:00:00",
                         "2024-02-29 13:45:07Z",
                         "2024-02-29 13:45:07.",
                         "2024-02-29 13:45:07.1a"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_THROW(SQLiteTextToDateTime(text), EConvertError);
  }
}

TEST(SQLiteText, RoundTrips) {
  TDateTime value = EncodeDateTime(1987, 11, 3, 23, 59, 58, 0);
  EXPECT_EQ(CompareDateTime(SQLiteTextToDateTime(DateTimeToSQLiteText(value, false)), value), 0);
}

}  // namespace
}  // namespace halyard
