// The cumulative matrix's rows and columns: header rows and their cells, column order and
// merging, which row an observation goes to, units, proportions against the reference range,
// formatted text, flag-only cells, and Clear.
#include "html/matrix/UOBXMatrixRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "html/ObservationTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using OBXListTest = ObservationTest;

// Every row key of the list, in order.
std::vector<std::string> RowKeys(const TOBXList& list) {
  std::vector<std::string> keys;
  for (std::int32_t index = 0; index < list.Count(); ++index)
    keys.push_back(list.LOINC_ID(index));
  return keys;
}

// A row's results at every display position.
std::vector<std::string> Results(TDisplayRow& row) {
  std::vector<std::string> results;
  for (std::int32_t position = 0; position < row.ColumnCount(); ++position)
    results.push_back(row.Result(position));
  return results;
}

// Ends just before the value field, so a test appends the value and, where it needs them, units
// and range: "5|mmol/L|3-6".
const char* const kGlucose = "1|NM|GLU^Glucose^LN||";

TEST_F(OBXListTest, HeaderRowsAndTheirCells) {
  struct Case {
    const char* name;
    // The format has no effect in APUTS style: the third case asks for two date rows and still
    // gets a single DATE row, with the month as a name.
    TDateLineFormat format;
    bool aputs;
    TAggregationMode mode;
    std::vector<std::string> keys;
    std::vector<std::string> cells;  // the first header rows' results of column 0
    // LINK goes with amNone, where every column stands for one report; the merging mode gives
    // TITLES.
    const char* testNameType;
    const char* titlesRange;
  };
  const Case cases[] = {
      {"two date rows", TDateLineFormat::dlfDoubleLine, false, TAggregationMode::amNone,
       {"YEAR", "DATE", "TIME", "LABNUM", "TESTNAME", "TITLES"},
       {"2026", "05.03", "08:30", "L77", ""}, "LINK", "Ref Range"},
      {"one date row", TDateLineFormat::dlfSingleLine, false,
       TAggregationMode::amResultsOnOrAboutTheSameTime,
       {"DATE", "TIME", "LABNUM", "TESTNAME", "TITLES"}, {"05.03.26", "08:30", "L77", ""},
       "TITLES", "Ref Range"},
      {"APUTS style", TDateLineFormat::dlfDoubleLine, true, TAggregationMode::amNone,
       {"DATE", "TIME", "LABNUM", "TESTNAME", "TITLES"}, {"05-Mar-26", "08:30", "L77", ""},
       "LINK", "Reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOBXList list;
    // Options come before the first Add_OBR, because that call puts the header rows into an empty
    // list, laid out by the options then in force.
    list.SetDateLineFormat(c.format);
    list.SetAPUTSDisplay(c.aputs);
    list.SetAggregationMode(c.mode);
    list.SetKeyID("4");
    EXPECT_TRUE(list.Add_OBR("20260305083000+1000", "Glucose", "L77"));
    EXPECT_EQ(RowKeys(list), c.keys);
    // The cells stop short of the TITLES row, which holds captions and no column data. Its key ID
    // is checked as empty further down.
    for (std::size_t index = 0; index < c.cells.size(); ++index) {
      TDisplayRow& row = list.DisplayRow(static_cast<std::int32_t>(index));
      EXPECT_EQ(row.Result(0), c.cells[index]) << c.keys[index];
      EXPECT_EQ(row.KeyID(0), "4") << c.keys[index];
      EXPECT_TRUE(row.IsHeader());
      EXPECT_EQ(row.GetTestName(), "");
    }
    // The lower-case key finds the TESTNAME row, so the lookup ignores case.
    EXPECT_EQ(list.LOINCDisplayRow("testname").GetValue_Type(), c.testNameType);
    TDisplayRow& titles = list.LOINCDisplayRow("TITLES");
    EXPECT_EQ(titles.GetRange(), c.titlesRange);
    EXPECT_EQ(titles.GetUnits(), "Units");
    EXPECT_EQ(titles.KeyID(0), "");
    // The zone is not part of the column key.
    EXPECT_EQ(list.ResultHL7DateTime(0), "20260305083000");
  }
}

TEST_F(OBXListTest, OnlyTheZAVIDTitleShowsInTheTestNameRow) {
  TOBXList list;
  list.Add_OBR("20260305", "ZAVID", "");
  list.Add_OBR("20260306", "Glucose", "");
  // Ascending order puts the column of 5 March at position 0, so its title is expected first. The
  // title of the other column, Glucose, gives an empty cell.
  list.SetDisplayOrder(TDisplayOrder::doDateAscending);
  EXPECT_EQ(Results(list.LOINCDisplayRow("TESTNAME")), (std::vector<std::string>{"ZAVID", ""}));
}

TEST_F(OBXListTest, ColumnsByDateAndMergeMode) {
  struct Column {
    const char* date;
    const char* lab;
    const char* value;
  };
  struct Case {
    const char* name;
    TAggregationMode mode;
    TDisplayOrder order;
    std::vector<Column> columns;
    // What Add_OBR returns for each column: true when it opened a new one, false when it went back
    // to an existing one.
    std::vector<bool> opened;
    std::vector<std::string> glucose;  // by display position
  };
  const TAggregationMode none = TAggregationMode::amNone;
  const TAggregationMode sameTime = TAggregationMode::amResultsOnOrAboutTheSameTime;
  const TAggregationMode sameTimeAndLab =
      TAggregationMode::amResultsOnOrAboutTheSameTimeAndLabNumber;
  // In the merged case 6 falls into the column that already holds 5 and does not replace it, so
  // the row reads 5, 7. With lab numbers compared as well, B opens its own column, and the third
  // entry returns to A's column even though B's was opened in between.
  const Case cases[] = {
      {"ascending", none, TDisplayOrder::doDateAscending,
       {{"20260302", "", "6"}, {"20260301", "", "5"}}, {true, true}, {"5", "6"}},
      {"descending", none, TDisplayOrder::doDateDescending,
       {{"20260302", "", "6"}, {"20260301", "", "5"}}, {true, true}, {"6", "5"}},
      // Among equal keys the column opened second stands first.
      {"same time, no merge", none, TDisplayOrder::doDateAscending,
       {{"20260301", "", "5"}, {"20260301", "", "6"}}, {true, true}, {"6", "5"}},
      {"same time merged", sameTime, TDisplayOrder::doDateAscending,
       {{"20260301", "A", "5"}, {"20260301", "B", "6"}, {"20260302", "", "7"}},
       {true, false, true}, {"5", "7"}},
      {"same time, two lab numbers", sameTimeAndLab, TDisplayOrder::doDateAscending,
       {{"20260301", "A", "5"}, {"20260301", "B", "6"}, {"20260301", "A", "8"}},
       {true, true, false}, {"5", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOBXList list;
    list.SetAggregationMode(c.mode);
    list.SetDisplayOrder(c.order);
    for (std::size_t index = 0; index < c.columns.size(); ++index) {
      const Column& column = c.columns[index];
      // Add_OBR chooses the column, new or merged, that the following Add_OBX writes to, so the
      // two calls have to stay in this order.
      EXPECT_EQ(list.Add_OBR(column.date, "", column.lab), c.opened[index]);
      list.Add_OBX(Observation(std::string(kGlucose) + column.value + "|mmol/L|3-6"),
                   TRenderFTStrategy::ftDefault);
    }
    EXPECT_EQ(Results(list.LOINCDisplayRow("GLU")), c.glucose);
  }
}

TEST_F(OBXListTest, MergedColumnTakesTheLaterResultsCells) {
  TOBXList list;
  list.SetAggregationMode(TAggregationMode::amResultsOnOrAboutTheSameTime);
  list.Add_OBR("20260301", "", "");
  list.Add_OBX(Observation(std::string(kGlucose) + "5|mmol/L"), TRenderFTStrategy::ftDefault);
  list.Add_OBR("20260301", "", "");
  list.Add_OBX(Observation("1|NM|NA^Sodium^LN||140|mmol/L"), TRenderFTStrategy::ftDefault);
  // The second Add_OBR finds the column of the same date. Sodium is added to it and the glucose
  // result from the first report stays.
  EXPECT_EQ(list.ColumnCount(), 1);
  EXPECT_EQ(list.LOINCDisplayRow("NA").Result(0), "140");
  EXPECT_EQ(list.LOINCDisplayRow("GLU").Result(0), "5");
}

TEST_F(OBXListTest, WhichRowAnObservationGoesTo) {
  struct Case {
    const char* name;
    std::vector<std::string> observations;  // all in one column unless a "|" date leads
    bool twoColumns;
    std::vector<std::string> keys;          // the rows after the header rows
    std::vector<bool> firstInGroup;
  };
  // An observation joins a row when test, units and range agree. X10*9/L and THOUSAND/UL count as
  // the same unit, mmol/L does not, and a range of 4-11 differs from none. Otherwise it gets a
  // further row, placed directly behind the test's rows and not marked as first: the second GLU
  // lands before NA, although NA came earlier.
  const Case cases[] = {
      {"a repeat in one column gets a row after the test's first",
       {"1|NM|GLU^Glucose^LN||5|mmol/L", "2|NM|NA^Sodium^LN||140|mmol/L",
        "3|NM|GLU^Glucose^LN||6|mmol/L"},
       false, {"GLU", "GLU", "NA"}, {true, false, true}},
      {"units that differ", {"1|NM|WBC^White cells^LN||5|mmol/L"}, true, {"WBC", "WBC"},
       {true, false}},
      {"units that agree", {"1|NM|WBC^White cells^LN||5|THOUSAND/UL"}, true, {"WBC"}, {true}},
      {"SN and NM agree", {"1|SN|WBC^White cells^LN||<^5|THOUSAND/UL"}, true, {"WBC"}, {true}},
      {"another range", {"1|NM|WBC^White cells^LN||5|X10*9/L|4-11"}, true, {"WBC", "WBC"},
       {true, false}},
      {"by test name under another code", {"1|NM|LEUC^White cells^L||5|X10*9/L"}, true,
       {"WBC"}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOBXList list;
    list.SetDisplayOrder(TDisplayOrder::doDateAscending);
    list.Add_OBR("20260301", "", "");
    if (c.twoColumns) {
      // The test first reported in X10*9/L, then the case's observation in a later column.
      list.Add_OBX(Observation("1|NM|WBC^White cells^LN||4|X10*9/L"),
                   TRenderFTStrategy::ftDefault);
      list.Add_OBR("20260302", "", "");
    }
    for (const std::string& fields : c.observations)
      list.Add_OBX(Observation(fields), TRenderFTStrategy::ftDefault);
    std::vector<std::string> keys;
    std::vector<bool> first;
    // The default layout has six header rows, YEAR to TITLES, so test rows start at index 6.
    for (std::int32_t index = 6; index < list.Count(); ++index) {
      keys.push_back(list.LOINC_ID(index));
      first.push_back(list.DisplayRow(index).GetIsFirstInLOINCGroup());
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(first, c.firstInGroup);
  }
}

TEST_F(OBXListTest, ProportionsAgainstTheReferenceRange) {
  struct Case {
    const char* value;
    const char* range;
    double proportion;
  };
  // From the lower limit up, the proportion is 0.1 + 0.9 * (value - low) / (high - low): 7 in 4-10
  // gives 0.1 + 0.9 * 3 / 6 = 0.55, and 13 gives 1.45, with no cap at 1. Below the limit it is
  // 0.01 + 0.09 * value / low, so 2 gives 0.055. A range of "<10" counts from 0, and 20 gives 1.9.
  // Equal limits give 0.5, which avoids a division by zero, and an unreadable range gives 0.
  const Case cases[] = {
      {"2", "4-10", 0.055},
      {"7", "4-10", 0.55},
      {"13", "4-10", 1.45},
      {"4", "4-10", 0.1},
      {"<3", "4-10", 0.01},
      {"7", "4 - 10 -", 0.55},
      {"4", "4-4", 0.5},
      {"-1", "0-5", 0},
      {"20", "<10", 1.9},
      {"7", "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " in " + c.range);
    TOBXList list;
    list.Add_OBR("20260301", "", "");
    // Sent as text type, so that a value such as "<3" can be used; plain numbers are still read
    // from the text.
    list.Add_OBX(Observation(std::string("1|ST|GLU^Glucose^LN||") + c.value + "|mmol/L|" +
                             c.range),
                 TRenderFTStrategy::ftDefault);
    EXPECT_NEAR(list.LOINCDisplayRow("GLU").ResultAsProportionOfReferenceRange(0), c.proportion,
                1e-9);
  }
}

TEST_F(OBXListTest, ProportionsWithoutARangeSpanTheRowsValues) {
  TOBXList list;
  list.SetDisplayOrder(TDisplayOrder::doDateAscending);
  for (const char* value : {"2", "6", "4"}) {
    // The value doubles as the day of the month, so ascending dates also sort the values. They are
    // added as 2, 6, 4 but stand at positions 0 to 2 as 2, 4, 6.
    list.Add_OBR(std::string("2026030") + value, "", "");
    list.Add_OBX(Observation(std::string(kGlucose) + value + "|mmol/L"),
                 TRenderFTStrategy::ftDefault);
  }
  TDisplayRow& row = list.LOINCDisplayRow("GLU");
  EXPECT_DOUBLE_EQ(row.ResultMin(), 2);
  EXPECT_DOUBLE_EQ(row.ResultMax(), 6);
  // Without a reference range, the row's smallest and largest values act as the limits: 2 gives
  // 0.1, 4 gives 0.1 + 0.9 * 2 / 4 = 0.55, and 6 gives 1.0.
  EXPECT_DOUBLE_EQ(row.ResultAsProportionOfReferenceRange(0), 0.1);
  EXPECT_DOUBLE_EQ(row.ResultAsProportionOfReferenceRange(1), 0.55);
  EXPECT_DOUBLE_EQ(row.ResultAsProportionOfReferenceRange(2), 1.0);

  // With a single value the smallest and largest are equal, which leaves no span to divide by. The
  // result is then the middle of the scale, 0.55, and not the 0.5 of a reference range with equal
  // limits.
  TOBXList same;
  same.Add_OBR("20260301", "", "");
  same.Add_OBX(Observation(std::string(kGlucose) + "5|mmol/L"), TRenderFTStrategy::ftDefault);
  EXPECT_DOUBLE_EQ(same.LOINCDisplayRow("GLU").ResultAsProportionOfReferenceRange(0), 0.55);
}

TEST_F(OBXListTest, FormattedTextAndFlagOnlyCells) {
  struct Case {
    TRenderFTStrategy strategy;
    const char* shown;
  };
  // By default the formatted text is left out of the cell and just the flag remains; ftAsST shows
  // the text as if it were a plain string. The flag carries its own leading space, which separates
  // it from the text.
  const Case cases[] = {
      {TRenderFTStrategy::ftDefault, " H"},
      {TRenderFTStrategy::ftAsST, "See report H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TOBXList list;
    list.SetKeyID("9");
    list.Add_OBR("20260301", "", "");
    list.Add_OBX(Observation("1|FT|COM^Comment^L||See report|||H"), c.strategy);
    TDisplayRow& row = list.LOINCDisplayRow("COM");
    EXPECT_EQ(row.Result(0), c.shown);
    EXPECT_EQ(row.AbnormalFlag(0), " H");
    EXPECT_TRUE(row.IsAbnormal(0));
    EXPECT_EQ(row.KeyID(0), "9");
    list.SetShowFlags(false);
    // The row was fetched before the flags were switched off, yet its result changes, so the
    // setting is applied on reading. The two characters cut are the space and the H, which leaves
    // an empty string in the default case.
    EXPECT_EQ(row.Result(0), std::string(c.shown).substr(0, std::string(c.shown).size() - 2));
  }
}

TEST_F(OBXListTest, DatesOfColumns) {
  TOBXList list;
  list.Add_OBR("20260305083000", "", "");
  TDisplayRow& year = list.DisplayRow(0);
  // The first 16 characters reach as far as the minutes, so seconds and anything after them do not
  // affect the test.
  EXPECT_EQ(year.JSONDateTime(0).substr(0, 16), "2026-03-05T08:30");
  EXPECT_GT(year.DateTime(0), 46000);

  TOBXList withLab;
  withLab.SetAggregationMode(TAggregationMode::amResultsOnOrAboutTheSameTimeAndLabNumber);
  withLab.Add_OBR("20260305083000", "", "L1");
  // In the mode that also compares lab numbers, the column gives no usable date. JSONDateTime
  // answers with an empty string while DateTime raises, so a caller of DateTime has to expect the
  // exception.
  EXPECT_EQ(withLab.DisplayRow(0).JSONDateTime(0), "");
  EXPECT_THROW(withLab.DisplayRow(0).DateTime(0), Exception);
}

TEST_F(OBXListTest, ClearAndBadIndexes) {
  TOBXList list;
  list.Add_OBR("20260301", "", "");
  list.Add_OBR("20260302", "", "");
  list.Add_OBX(Observation(std::string(kGlucose) + "5"), TRenderFTStrategy::ftDefault);
  list.Clear();
  // Clear removes the header rows along with the test rows and columns. The next Add_OBR puts them
  // back, hence 6 + 1 = 7 rows below.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ColumnCount(), 0);
  list.Add_OBR("20260303", "", "");
  list.Add_OBX(Observation(std::string(kGlucose) + "7"), TRenderFTStrategy::ftDefault);
  EXPECT_EQ(list.Count(), 7);
  // Result numbers start again at 0 after Clear, although one result had been added before it.
  EXPECT_EQ(list.ResultNumberAt(0), 0);
  EXPECT_EQ(list.LOINCDisplayRow("GLU").Result(0), "7");

  // Seven rows make 6 the last valid index. A key that is not found is looked up as index -1 and
  // raises as well, so LOINCDisplayRow cannot be used to ask whether a test is present.
  ExpectRaises<EListError>([&] { list.DisplayRow(7); }, "List index out of bounds (7)");
  ExpectRaises<EListError>([&] { list.LOINCDisplayRow("NA"); }, "List index out of bounds (-1)");
  ExpectRaises<EListError>([&] { list.DisplayRow(0).Result(1); }, "List index out of bounds (1)");
  // The setter takes a value outside the enumeration without complaint; the error comes when
  // Add_OBR has to decide whether to merge.
  list.SetAggregationMode(static_cast<TAggregationMode>(7));
  ExpectRaises<Exception>([&] { list.Add_OBR("20260304", "", ""); }, "Unhandled AggregationMode");
}

}  // namespace
}  // namespace halyard
