// The cumulative result matrix: repeated observations across messages and after Clear, the
// lab number, AddResult's tests, empty dates and service filter, the code-list forms, the
// header-row shortcuts, dated observations and feed-clear-feed.
#include "html/matrix/UOBXMatrix.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "html/ObservationTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Each test joins Order with the inherited Result to build one message, feeds it to a matrix and
// reads rows and cells back by test code.
class OBXMatrixFeedTest : public ObservationTest {
 protected:
  // A specification gathering glucose and sodium (LOINC), with the given FT strategy.
  static TRef<ICumulativeSpecification> GlucoseAndSodium(
      TRenderFTStrategy strategy = TRenderFTStrategy::ftDefault) {
    TRef<ICumulativeSpecification> spec = MakeRef<TCumulativeSpecification>();
    spec->GetCumulativeCodes()->Add(
        TRef<IHL7CE>(MakeRef<TDefaultCE>("GLU", "Glucose", "LN", "", "", "")));
    spec->GetCumulativeCodes()->Add(
        TRef<IHL7CE>(MakeRef<TDefaultCE>("NA", "Sodium", "LN", "", "", "")));
    spec->SetRenderFTStrategy(strategy);
    return spec;
  }
  // OBR fields: filler order number, service and observation date.
  static std::string Order(const std::string& filler, const std::string& date,
                           const std::string& service = "CHEM^Chemistry^L") {
    // Puts the filler number in OBR-3, the service in OBR-4 and the date in OBR-7; dropping one of
    // the empty fields would shift the date.
    return "1||" + filler + "|" + service + "|||" + date;
  }
};

// Without an OBX-14 the observation takes the date of its order. The closing carriage return lets
// further segments be appended directly.
const char* const kGlucoseObservation = "OBX|1|NM|GLU^Glucose^LN||5.5|mmol/L|3-6\r";

TEST_F(OBXMatrixFeedTest, RepeatedObservationsAreDroppedUntilClear) {
  TOBXMatrix matrix;
  const TRef<ICumulativeSpecification> spec = GlucoseAndSodium();
  const std::string observations = std::string(kGlucoseObservation) +
                                   "OBX|2|NM|NA^Sodium^LN||140|mmol/L||||F|||20260301080000\r";
  matrix.AddResultFilteredByCE(Result(Order("F1", "20260301"), observations), 0, spec);
  // The same filler number (so the same lab number) and values in a second message.
  matrix.AddResultFilteredByCE(Result(Order("F1", "20260301"), observations), 1, spec);
  // The second message still opens a column, although its observations are dropped as repeats.
  EXPECT_EQ(matrix.OBR_Count(), 2);
  TDisplayRow& glucose = matrix.LOINCRow("GLU");
  matrix.SetDisplayOrder(TDisplayOrder::doDateAscending);
  // The second column (opened second, so first among equal dates) stays empty.
  EXPECT_EQ(glucose.Result(0), "");
  EXPECT_EQ(glucose.Result(1), "5.5");
  // A cell's key is the number passed with the message that filled it, as text, so 0 shows that
  // the value came from the first message.
  EXPECT_EQ(glucose.KeyID(1), "0");
  // Six header rows plus one row each for glucose and sodium.
  EXPECT_EQ(matrix.LOINC_Count(), 8);

  matrix.Clear();
  EXPECT_EQ(matrix.OBR_Count(), 0);
  EXPECT_EQ(matrix.LOINC_Count(), 0);
  // The first message once more. Its value appears because Clear also forgets the recorded
  // repeats; otherwise the glucose cell would stay empty.
  matrix.AddResultFilteredByCE(Result(Order("F1", "20260301"), observations), 2, spec);
  EXPECT_EQ(matrix.LOINCRow("GLU").Result(0), "5.5");
  EXPECT_EQ(matrix.LOINCRow("GLU").KeyID(0), "2");
}

TEST_F(OBXMatrixFeedTest, DuplicateKeys) {
  struct Case {
    const char* name;
    const char* obx;
    const char* obrDate;
    const char* labNumber;
    bool duplicate;
  };
  // Each case after the first observation "GLU|NM||L1" + "20260301" + "5.5".
  const Case cases[] = {
      {"same everything", "1|NM|GLU^Glucose^LN||5.5", "20260301", "L1", true},
      {"letter case ignored", "1|NM|glu^Glucose^LN||5.5", "20260301", "l1", true},
      {"no OBX-14: another OBR date", "1|NM|GLU^Glucose^LN||5.5", "20260302", "L1", false},
      {"another lab number", "1|NM|GLU^Glucose^LN||5.5", "20260301", "L2", false},
      {"another value", "1|NM|GLU^Glucose^LN||5.6", "20260301", "L1", false},
      {"own date", "1|NM|GLU^Glucose^LN||5.5||||||F|||20260301", "20260301", "L1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OBXisDuplicate also records what it is asked about: the first call answers false and leaves
    // the key that the second is compared with. A shared matrix would carry keys over from earlier
    // cases.
    TOBXMatrix matrix;
    EXPECT_FALSE(matrix.OBXisDuplicate(Observation("1|NM|GLU^Glucose^LN||5.5"), "20260301", "L1"));
    EXPECT_EQ(matrix.OBXisDuplicate(Observation(c.obx), c.obrDate, c.labNumber), c.duplicate);
  }
}

TEST_F(OBXMatrixFeedTest, LabNumber) {
  TOBXMatrix matrix;
  // The last order field holds comma-separated name=value pairs. Its LN entry, L42, wins over the
  // filler number F7, which serves when there is no such entry.
  TRef<IMESSAGE_ORX> withQLD =
      Result("1||F7|CHEM^Chemistry^L|||20260301|||||||||||||XX=1,LN=L42", kGlucoseObservation);
  EXPECT_EQ(matrix.GetLabNumber(withQLD->GetOBR()), "L42");
  EXPECT_EQ(matrix.GetLabNumber(Result(Order("F7", "20260301"), "")->GetOBR()), "F7");
}

TEST_F(OBXMatrixFeedTest, AddResultTakesOnlyPlainValues) {
  TOBXMatrix matrix;
  // Of the six observations only glucose (NM) and the note (ST) become rows, which with six header
  // rows makes 8. The two signature codes are refused although they are ST values.
  const std::string observations =
      std::string(kGlucoseObservation) +
      "OBX|2|ST|QD_SIGNATURE_V1^Signature^L||signed\r"
      "OBX|3|ST|AUSETAV1^Signature^L||signed\r"
      "OBX|4|FT|COM^Comment^L||free text\r"
      "OBX|5|CE|ORG^Organism^L||E^E. coli^L\r"
      "OBX|6|ST|NOTE^Note^L||noted\r";
  EXPECT_TRUE(matrix.AddResult(Result(Order("F1", "20260301"), observations), 3, nullptr, false));
  EXPECT_EQ(matrix.LOINC_Count(), 8);
  EXPECT_EQ(matrix.RowIndexForLOINC("QD_SIGNATURE_V1"), -1);
  EXPECT_EQ(matrix.RowIndexForLOINC("COM"), -1);
  EXPECT_EQ(matrix.LOINCRow("NOTE").Result(0), "noted");
  EXPECT_EQ(matrix.LOINCRow("glu").KeyID(0), "3");
}

TEST_F(OBXMatrixFeedTest, AddResultColumnsAndFilters) {
  const std::string freeTextOnly = "OBX|1|FT|COM^Comment^L||free text\r";
  struct Case {
    const char* name;
    std::string obr;
    std::string observations;
    bool skipEmptyDates;
    const char* filter;  // "" for none
    bool answer;
    std::int32_t columns;
  };
  // With skipEmptyDates, a message of free text alone opens no column and AddResult answers false;
  // without it, the column opens and the answer is true. The filter joins service code and coding
  // system with a hyphen, so GLU-LN accepts GLU^Glucose^LN but refuses GLU^Glucose^L.
  const Case cases[] = {
      {"free text only, empty dates skipped", Order("F1", "20260301"), freeTextOnly, true, "",
       false, 0},
      {"free text only", Order("F1", "20260301"), freeTextOnly, false, "", true, 1},
      {"a value, empty dates skipped", Order("F1", "20260301"), kGlucoseObservation, true, "",
       true, 1},
      {"service accepted", Order("F1", "20260301", "GLU^Glucose^LN"), kGlucoseObservation,
       false, "GLU-LN", true, 1},
      {"service of another coding system", Order("F1", "20260301", "GLU^Glucose^L"),
       kGlucoseObservation, false, "GLU-LN", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOBXMatrix matrix;
    TStringList filter;
    // Cases without a filter pass an empty list, which lets the CHEM service through.
    if (*c.filter) filter.Add(c.filter);
    matrix.SetServiceIDFilter(&filter);
    EXPECT_EQ(matrix.AddResult(Result(c.obr, c.observations), 0, nullptr, c.skipEmptyDates),
              c.answer);
    EXPECT_EQ(matrix.OBR_Count(), c.columns);
    // A refused message leaves no header rows behind either.
    EXPECT_EQ(matrix.LOINC_Count() > 0, c.columns > 0);
  }
}

TEST_F(OBXMatrixFeedTest, AddResultWithIncludedCodes) {
  TOBXMatrix matrix;
  TStringList codes;
  codes.Add("GLU");
  const std::string observations =
      std::string(kGlucoseObservation) +
      "OBX|2|NM|GLU2^Glucose^L||6.1|mmol/L|3-6\r"  // named like the one before: passes
      "OBX|3|NM|NA^Sodium^LN||140|mmol/L\r";
  EXPECT_TRUE(matrix.AddResult(Result(Order("F1", "20260301"), observations), 0, &codes, false));
  EXPECT_GE(matrix.RowIndexForLOINC("GLU"), 0);
  EXPECT_EQ(matrix.RowIndexForLOINC("NA"), -1);
  // GLU2 reaches the glucose row through its name; another code overwrites the cell.
  EXPECT_EQ(matrix.LOINCRow("GLU").Result(0), "6.1");
}

TEST_F(OBXMatrixFeedTest, CodeListForms) {
  const std::string observations =
      std::string(kGlucoseObservation) +
      "OBX|2|FT|NA^Sodium^LN||see comment\r"
      "OBX|3|NM|K^Potassium^LN||4.1|mmol/L\r";
  {
    // A specification without codes gathers nothing and opens no column; an empty list does not
    // mean that all tests are wanted.
    SCOPED_TRACE("empty code list");
    TOBXMatrix matrix;
    TRef<ICumulativeSpecification> spec = MakeRef<TCumulativeSpecification>();
    matrix.AddResultFilteredByCE(Result(Order("F1", "20260301"), observations), 0, spec);
    EXPECT_EQ(matrix.OBR_Count(), 0);
    EXPECT_EQ(matrix.LOINC_Count(), 0);
  }
  for (TRenderFTStrategy strategy : {TRenderFTStrategy::ftDefault, TRenderFTStrategy::ftAsST}) {
    SCOPED_TRACE(strategy == TRenderFTStrategy::ftAsST ? "FT as ST" : "FT default");
    TOBXMatrix matrix;
    matrix.AddResultFilteredByCE(Result(Order("F1", "20260301"), observations), 0,
                                 GlucoseAndSodium(strategy));
    EXPECT_EQ(matrix.RowIndexForLOINC("K"), -1);
    // Sodium has a row under both strategies, since LOINCRow would raise without one. By default
    // its free text leaves the cell empty; under ftAsST the text is shown like an ST value.
    EXPECT_EQ(matrix.LOINCRow("NA").Result(0),
              strategy == TRenderFTStrategy::ftAsST ? "see comment" : "");
    EXPECT_EQ(matrix.LOINCRow("LABNUM").Result(0), "F1");
  }
  {
    SCOPED_TRACE("codes as text");
    TOBXMatrix matrix;
    TStringList codes;
    codes.Add("K");
    matrix.AddResultFiltered(Result(Order("F1", "20260301"), observations), 0, codes);
    EXPECT_EQ(matrix.OBR_Count(), 1);
    EXPECT_EQ(matrix.LOINC_Count(), 7);
    EXPECT_EQ(matrix.LOINCRow("K").Result(0), "4.1");
    codes.Clear();
    codes.Add("NONE");
    // No observation has the code NONE, so even a new order with a new date opens no column and
    // the count stays at 1.
    matrix.AddResultFiltered(Result(Order("F2", "20260302"), observations), 1, codes);
    EXPECT_EQ(matrix.OBR_Count(), 1);
  }
}

TEST_F(OBXMatrixFeedTest, HeaderRowShortcuts) {
  TOBXMatrix matrix;
  // The shortcuts answer null while their row is missing, so callers must test them before use.
  EXPECT_EQ(matrix.YearRow(), nullptr);
  EXPECT_EQ(matrix.MonthDayRow(), nullptr);
  EXPECT_EQ(matrix.TimeRow(), nullptr);
  // A row pushed straight into the list brings no header rows with it. YearRow then returns this
  // glucose row, because it goes by position, index 0, and not by the row's code.
  matrix.OBXList().LOINCList().push_back(
      TDisplayRow::CreateForTestName(&matrix.OBXList(), "GLU", "Glucose", true, false));
  EXPECT_EQ(matrix.YearRow(), &matrix.Items(0));
  EXPECT_EQ(matrix.MonthDayRow(), nullptr);
  // Removes the hand-made row, so that AddDatedOBX starts from an empty matrix and builds the
  // header rows itself. The time comes from OBX-14, where 083000 becomes 08:30.
  matrix.Clear();
  matrix.AddDatedOBX(Observation("1|NM|GLU^Glucose^LN||5.5||||||F|||20260305083000"));
  ASSERT_NE(matrix.TimeRow(), nullptr);
  EXPECT_EQ(matrix.YearRow()->GetLOINCID(), "YEAR");
  EXPECT_EQ(matrix.TimeRow()->Result(0), "08:30");
  // With seven rows the last valid index is 6. For an unknown code, LOINCRow reports the -1 of the
  // failed lookup as the index.
  ExpectRaises<EListError>([&] { matrix.Items(matrix.LOINC_Count()); },
                           "List index out of bounds (7)");
  ExpectRaises<EListError>([&] { matrix.LOINCRow("NA"); }, "List index out of bounds (-1)");
}

TEST_F(OBXMatrixFeedTest, FeedClearFeed) {
  TOBXMatrix matrix;
  // The mode survives Clear: orders F3 and F4 share one column at the end. In
  // RepeatedObservationsAreDroppedUntilClear, which sets no mode, two messages of the same date
  // get separate columns.
  matrix.SetAggregationMode(TAggregationMode::amResultsOnOrAboutTheSameTime);
  const TRef<ICumulativeSpecification> spec = GlucoseAndSodium();
  matrix.AddResultFilteredByCE(Result(Order("F1", "20260301"), kGlucoseObservation), 0, spec);
  matrix.AddResultFilteredByCE(
      Result(Order("F2", "20260302"), "OBX|1|NM|GLU^Glucose^LN||6|mmol/L|3-6\r"), 1, spec);
  EXPECT_EQ(matrix.OBR_Count(), 2);
  matrix.Clear();
  matrix.AddResultFilteredByCE(
      Result(Order("F3", "20260303"), "OBX|1|NM|GLU^Glucose^LN||7|mmol/L|3-6\r"), 2, spec);
  // The same date-time merges into the column of the third message.
  matrix.AddResultFilteredByCE(
      Result(Order("F4", "20260303"), "OBX|1|NM|NA^Sodium^LN||140|mmol/L\r"), 3, spec);
  EXPECT_EQ(matrix.OBR_Count(), 1);
  EXPECT_EQ(matrix.OBXList().ColumnCount(), 1);
  EXPECT_EQ(matrix.LOINCRow("GLU").Result(0), "7");
  // The sodium cell carries the key of its own message, although message 2 opened the column.
  EXPECT_EQ(matrix.LOINCRow("NA").KeyID(0), "3");
  EXPECT_EQ(matrix.LOINCRow("TESTNAME").GetValue_Type(), "TITLES");
}

TEST_F(OBXMatrixFeedTest, AnUnreadableResultDateChangesNothing) {
  TOBXMatrix matrix;
  const TRef<ICumulativeSpecification> spec = GlucoseAndSodium();
  // Month 20.
  EXPECT_THROW(matrix.AddResultFilteredByCE(Result(Order("F1", "66722070"), kGlucoseObservation),
                                            0, spec),
               Exception);
  // The failed message leaves neither column nor row, so a caller can catch the error and go on
  // feeding the same matrix, as the next message does.
  EXPECT_EQ(matrix.OBR_Count(), 0);
  EXPECT_EQ(matrix.OBXList().ColumnCount(), 0);
  EXPECT_EQ(matrix.LOINC_Count(), 0);
  matrix.AddResultFilteredByCE(Result(Order("F2", "20260301"), kGlucoseObservation), 1, spec);
  EXPECT_EQ(matrix.OBR_Count(), 1);
  EXPECT_EQ(matrix.LOINCRow("GLU").Result(0), "5.5");
}

TEST_F(OBXMatrixFeedTest, MessagesAreRequired) {
  TOBXMatrix matrix;
  // The null code list is allowed and means no code filter; the null message is what fails, before
  // a row is created.
  EXPECT_THROW(matrix.AddResult(nullptr, 0, nullptr, false), EAssertionFailed);
  EXPECT_THROW(matrix.AddResultFilteredByCE(nullptr, 0, GlucoseAndSodium()), EAssertionFailed);
  EXPECT_EQ(matrix.LOINC_Count(), 0);
}

}  // namespace
}  // namespace halyard
