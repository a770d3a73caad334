// Cumulative tables: the history from the (fake) server, the displayed window, the widths, test
// names wrapped to the row width, the builders' markers and the cache.
#include "pit/HL7SeriesFormatter.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "PITTestSupport.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "html/matrix/UOBXMatrix.h"
#include "html/matrix/UOBXMatrixRows.h"
#include "hl7/model/HL7ComboBase.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLString.h"
#include "pit/HL72PIT.h"
#include "support/FakeHL7Connection.h"

namespace halyard {
namespace {

// The current report and the history replies share this segment, so the reports in both belong to
// the same patient.
std::string PatientPID() {
  return "PID|1|E5^^^HOMEAA|||CITIZEN^JANE||19600101|F\r";
}

// The filler goes to OBR-3 and tells one report from another. The date fills both OBR-7 and
// OBR-22, and the flag goes to OBX-8, where an empty flag leaves the result unmarked.
std::string HistoryReport(const std::string& filler, const std::string& date,
                          const std::string& value, const std::string& flag = "") {
  return "OBR|1||" + filler + "|GLU^Glucose^L|||" + date + "|||||||||||||||" + date +
         "|||F\r"
         "OBX|1|NM|GLU^Glucose^L||" +
         value + "|mmol/L|3.0-7.7|" + flag + "|||F\r";
}

// Puts all reports under one header, acknowledgement and patient, as a single reply. An empty list
// still gives a well-formed reply that has a patient and no results, which differs from an empty
// text.
std::string History(const std::vector<std::string>& reports) {
  std::string reply = "MSH|^~\\&|S|F|C|F|20260304||ORU^R01|R1|P|2.3.1\rMSA|AA|Q1\r" + PatientPID();
  for (const std::string& report : reports) reply += report;
  return reply;
}

// The report has the filler L-3, so a history that contains L-3 with the same date repeats this
// very report and does not count as an earlier one.
std::string CurrentORU() {
  return "MSH|^~\\&|LAB|QUANDREL LAB|PMS|CLINIC|20260303101500||ORU^R01|CUR1|P|2.3.1\r" +
         PatientPID() + "PV1|1|O|||||||0123456A^JONES^MARY^^^DR\r" +
         HistoryReport("L-3", "20260303080000", "9.9", "H");
}

class HL7SeriesFormatterTest : public PITTest {
 protected:
  // A new specification for each call, which a test may change without touching another. The
  // ascending order puts the latest result in the last column, and the expected lines depend on
  // that.
  TRef<ICumulativeSpecification> Specification() {
    TRef<ICumulativeSpecification> specification = MakeRef<TCumulativeSpecification>();
    specification->SetCumulativeCodes(MakeRef<TCEDecoder>("GLU^Glucose^L"));
    specification->SetDisplayOrder(TDisplayOrder::doDateAscending);
    return specification;
  }
  // Replaces FConnection, so a test reads requests from, or queues failures on, the connection of
  // the formatter made last.
  TRef<THL7SeriesFormatter> Formatter(const std::string& reply) {
    FConnection = MakeRef<TFakeHL7Connection>();
    FConnection->DefaultReply = reply;
    TRef<THL7SeriesFormatter> formatter = MakeRef<THL7SeriesFormatter>();
    formatter->SetConnection(FConnection);
    return formatter;
  }
  // Loads the text and gives its first report. The handler is kept in FAccess so that it outlives
  // the call, and a second call replaces it.
  TRef<IMESSAGE_ORX> Current(const std::string& text = CurrentORU()) {
    FAccess = MakeRef<TdmORXHandler>();
    FAccess->ProcessMessage(text);
    return FAccess->ORX(0, 0, 0);
  }

  TRef<TFakeHL7Connection> FConnection;
  TRef<IORXAccess> FAccess;
};

std::vector<std::string> Lines(TSeriesFormatterLineBuilder& builder) {
  return PITLines(builder.Data());
}

TEST_F(HL7SeriesFormatterTest, TheTableOfTheReportAndItsHistory) {
  // The server's history already contains the current report L-3. The table must have three
  // columns and not four, with L-3 shown once.
  TRef<THL7SeriesFormatter> formatter = Formatter(History(
      {HistoryReport("L-1", "20260101080000", "5.4"), HistoryReport("L-2", "20260201080000", "6.1"),
       HistoryReport("L-3", "20260303080000", "9.9", "H")}));
  formatter->SetCumulativeSpecification(Specification());
  TPITLineBuilder builder;
  formatter->BuildSeriesLinesForORX(Current(), builder);
  // Name 7, three columns of 5 (the current report once, from the report itself), units 6 and
  // range 10, each with two blanks; the header rows' texts are the matrix's.
  const std::string blue = "~FG01~", plain = "~FG99~";
  // With the two blanks after each column, the name takes 9 characters, the three results 3 * 7 =
  // 21, the units 8 and the range 12. The colour codes count for nothing in these widths: "9.9 H"
  // is filled to 7 before the code that ends its colour.
  EXPECT_EQ(
      Lines(builder),
      (std::vector<std::string>{
          "301 ", "301 " + blue + "Cumulative results" + plain, "",
          "301 " + std::string(9, ' ') + blue + "2026   2026   2026   " + plain +
              std::string(8, ' ') + "Year        ",
          "301 " + std::string(9, ' ') + blue + "01.01  01.02  03.03  " + plain +
              std::string(8, ' ') + "Day/Month   ",
          "301 " + std::string(9, ' ') + blue + "08:00  08:00  08:00  " + plain +
              std::string(8, ' ') + "Time        ",
          "301 " + std::string(17, ' '),
          "301 " + std::string(9, ' ') + blue + std::string(21, ' ') + plain + std::string(20, ' '),
          "301 " + std::string(9, ' ') + blue + std::string(21, ' ') + plain +
              "Units   Ref Range   ",
          "301 Glucose  5.4    6.1    ~FG04~9.9 H  ~FG99~mmol/L  3.0-7.7     "}));
  // The widths are those of the contents, without the two blanks between columns.
  EXPECT_EQ(formatter->RowWidths(), (std::vector<std::int32_t>{7, 5, 5, 5, 6, 10}));
}

TEST_F(HL7SeriesFormatterTest, TheSameReportTwiceIsOneQuery) {
  TRef<THL7SeriesFormatter> formatter =
      Formatter(History({HistoryReport("L-1", "20260101080000", "5.4"),
                         HistoryReport("L-2", "20260201080000", "6.1")}));
  formatter->SetCumulativeSpecification(Specification());
  // Both calls get the same report object, so the second can be answered from what the first
  // fetched. The text must not change between them.
  const TRef<IMESSAGE_ORX> report = Current();
  TPITLineBuilder first, second;
  formatter->BuildSeriesLinesForORX(report, first);
  formatter->BuildSeriesLinesForORX(report, second);
  EXPECT_EQ(FConnection->Requests().size(), 1u);
  EXPECT_EQ(first.Data(), second.Data());
  // Without this check two empty tables would also be equal and the test would prove nothing.
  EXPECT_FALSE(first.Data().empty());
}

// A table is written when the history adds something to the report. Where it adds nothing, or
// nothing arrives, the builder stays empty, without even a heading.
TEST_F(HL7SeriesFormatterTest, NoTableWithoutAHistory) {
  struct Case {
    const char* Label;
    std::string Reply;
  } cases[] = {
      {"the report is its own only history",
       History({HistoryReport("L-3", "20260303080000", "9.9", "H")})},
      {"an empty reply", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    TRef<THL7SeriesFormatter> formatter = Formatter(c.Reply);
    formatter->SetCumulativeSpecification(Specification());
    TPITLineBuilder builder;
    formatter->BuildSeriesLinesForORX(Current(), builder);
    EXPECT_EQ(builder.Data(), "");
  }
  // A failed query writes nothing and raises nothing.
  TRef<THL7SeriesFormatter> formatter = Formatter("");
  // Queued after Formatter(), because that call has just replaced the connection. The next request
  // then throws, and the formatter has to absorb it so that a server that is down does not cost
  // the whole listing.
  FConnection->QueueFailure([] { throw EQDException("server down"); });
  formatter->SetCumulativeSpecification(Specification());
  TPITLineBuilder builder;
  formatter->BuildSeriesLinesForORX(Current(), builder);
  EXPECT_EQ(builder.Data(), "");
  EXPECT_EQ(formatter->Message(), "");
}

TEST_F(HL7SeriesFormatterTest, TheWindowShowsTheLastResultsAndTheMinimumWidthsHold) {
  std::vector<std::string> reports;
  // The month is a single digit set behind "20250", so month 3 gives 20250301080000. From 10 on
  // the stamp would be a digit too long.
  for (int month = 1; month <= 5; ++month)
    reports.push_back("OBR|1||H-" + std::to_string(month) + "|GLU^Glucose^L|||20250" +
                      std::to_string(month) + "01080000|||||||||||||||20250" +
                      std::to_string(month) +
                      "01080000|||F\r"
                      "OBX|1|NM|GLU^Glucose^L||" +
                      std::to_string(month) + ".0|mg|1-2||||F\r");
  TRef<THL7SeriesFormatter> formatter = Formatter(History(reports));
  TRef<ICumulativeSpecification> specification = Specification();
  // Five results are in the history and three may be shown. The months count up with the values,
  // so the window has to keep 3.0, 4.0 and 5.0.
  specification->SetNumberOfResults(3);
  formatter->SetCumulativeSpecification(specification);
  TTextLineBuilder builder;
  // The table is built for the patient alone, so all of its columns come from the history.
  formatter->BuildSeriesLinesForPID(Current()->GetPID(), builder);
  const std::vector<std::string> lines = Lines(builder);
  ASSERT_FALSE(lines.empty());
  // Plain text: no codes, no markers; the three latest of five columns.
  EXPECT_EQ(lines.back(), "Glucose  3.0    4.0    5.0    mg     1-2         ");
  EXPECT_EQ(builder.Data().find('~'), std::string::npos);
  // The window limits what is written, not what is measured: all five result columns are still in
  // the widths. The short texts are widened, with "mg" taking 5 characters and "1-2" taking 10.
  EXPECT_EQ(formatter->RowWidths(), (std::vector<std::int32_t>{7, 5, 5, 5, 5, 5, 5, 10}));
}

TEST_F(HL7SeriesFormatterTest, BlueHeadingsCanBeSwitchedOff) {
  TRef<THL7SeriesFormatter> formatter =
      Formatter(History({HistoryReport("L-1", "20260101080000", "5.4"),
                         HistoryReport("L-2", "20260201080000", "6.1")}));
  TRef<ICumulativeSpecification> specification = Specification();
  specification->SetUseBlueColourForCumulativeMatrixHeadings(false);
  formatter->SetCumulativeSpecification(specification);
  TPITLineBuilder builder;
  formatter->BuildSeriesLinesForORX(Current(), builder);
  // The heading must follow the line code directly and end its line, so neither the opening nor
  // the closing colour code is left over.
  EXPECT_NE(builder.Data().find("301 Cumulative results\r\n"), std::string::npos);
  EXPECT_EQ(builder.Data().find("~FG01~"), std::string::npos);
}

// Runs the wrapping step on its own and reads the names back from the matrix, so the splits can be
// checked without the layout of a written table.
class TestNameWrappingTest : public HL7SeriesFormatterTest {
 protected:
  // The names of the matrix's rows after wrapping a glucose row named `name`.
  std::vector<std::string> Wrapped(const std::string& name, std::int32_t width, bool& changed) {
    std::string history = History({HistoryReport("L-1", "20260101080000", "5.4"),
                                   HistoryReport("L-2", "20260201080000", "6.1")});
    // Skips the "^" in front and replaces the seven letters of "Glucose" in each report's OBR and
    // OBX. The search goes on one character later, so it moves forward even if the new name
    // contained the same text.
    for (std::size_t at = history.find("^Glucose^"); at != std::string::npos;
         at = history.find("^Glucose^", at + 1))
      history.replace(at + 1, 7, name);
    FFormatter = Formatter(history);
    FFormatter->SetCumulativeSpecification(Specification());
    // The order counts: the history must be fetched before the matrix can be filled from it, and
    // the wrapping works on the rows already in the matrix.
    FFormatter->RetrieveData(Current()->GetPID());
    FFormatter->LoadMatrix(nullptr);
    changed = FFormatter->CheckTestNameWrapping(width);
    std::vector<std::string> names;
    TOBXMatrix& matrix = FFormatter->Matrix();
    for (std::int32_t index = 0; index < matrix.LOINC_Count(); ++index)
      if (matrix.Items(index).GetLOINCID() == "GLU")
        names.push_back(matrix.Items(index).GetTestName());
    return names;
  }
  TRef<THL7SeriesFormatter> FFormatter;
};

TEST_F(TestNameWrappingTest, LongNamesContinueOnRowsOfTheirOwn) {
  struct Case {
    const char* Label;
    std::string Name;
    std::int32_t Width;
    // Each continuation starts with one more blank than the row before it, as in "Alpha", " Beta",
    // "  Gamma". A hyphen used as the break is dropped, while a name without any break gets one
    // added. The remainder of such a name stays in one piece: its 21 characters are more than the
    // 12 asked for.
    std::vector<std::string> Expected;
    bool Changed;
  } cases[] = {
      {"thirty characters, no separator",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
       12,
       {"ABCDEFGHIJ-", " KLMNOPQRSTUVWXYZ1234"},
       true},
      {"three words split twice", "Alpha Beta Gamma", 6, {"Alpha", " Beta", "  Gamma"}, true},
      {"a hyphen when there is no blank", "Gamma-glutamyl", 8, {"Gamma", " glutamyl"}, true},
      {"short enough", "Glucose", 12, {"Glucose"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    bool changed = false;
    EXPECT_EQ(Wrapped(c.Name, c.Width, changed), c.Expected);
    EXPECT_EQ(changed, c.Changed);
  }
}

TEST_F(TestNameWrappingTest, AnEleventhSplitIsLoggedAndTheTableStillWritten) {
  bool changed = false;
  const std::vector<std::string> names = Wrapped("a b c d e f g h i j k l", 2, changed);
  EXPECT_TRUE(changed);
  // Ten splits make eleven rows. There are twelve letters, so the first row still holds two of
  // them, "a b", and is wider than the 2 characters allowed. The loop gives up with a log entry,
  // not with an error.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names.front(), "a b");
  bool logged = false;
  for (const std::string& line : FLog->Lines())
    logged =
        logged || line.find("Unexpectedly large number of loop repetitions.") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(TestNameWrappingTest, NoMaximumRowWidthWrapsNothing) {
  TRef<THL7SeriesFormatter> formatter =
      Formatter(History({HistoryReport("L-1", "20260101080000", "5.4"),
                         HistoryReport("L-2", "20260201080000", "6.1")}));
  TRef<ICumulativeSpecification> specification = Specification();
  formatter->SetCumulativeSpecification(specification);
  TTextLineBuilder unlimited;
  formatter->BuildSeriesLinesForPID(Current()->GetPID(), unlimited);
  EXPECT_EQ(formatter->RowWidths()[0], 7);
  // A width that leaves nothing for the names leaves them alone.
  specification->SetMaxRowWidth(20);
  TTextLineBuilder narrow;
  formatter->BuildSeriesLinesForPID(Current()->GetPID(), narrow);
  EXPECT_EQ(formatter->RowWidths()[0], 7);
  EXPECT_EQ(narrow.Data(), unlimited.Data());
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TRef<IOBX> ResultOBX(const std::string& line) {
  return Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", line));
}

// A rule's collection: each element names the OBX its observation view gives ("-": none).
TEST_F(HL7SeriesFormatterTest, ARulesObservationsAndAPatientsCodesAsPlainTables) {
  // The results a and b are of one test with different dates, and c is another test with the same
  // date as b.
  const std::map<std::string, std::string> views = {
      {"a", "OBX|1|NM|GLU^Glucose^L||5.5|mmol/L|3.0-7.7|||F|||20250101080000"},
      {"b", "OBX|1|NM|GLU^Glucose^L||9.1|mmol/L|3.0-7.7|H||F|||20250201080000"},
      {"c", "OBX|1|NM|K^Potassium^L||4.1|mmol/L|3.5-5.2|||F|||20250201080000"},
  };
  // Stands for the lookup that turns an element of the collection into its result. A name that is
  // not in the map, here "-", gives a null reference.
  const TObservationOBXView view = [&](const TRef<IOCLAny>& element) {
    auto found = views.find(element->GetasString());
    return found == views.end() ? TRef<IOBX>() : ResultOBX(found->second);
  };
  auto collection = MakeRef<TSequence_String_>();
  for (const char* name : {"a", "-", "b"}) collection->Add(TRef<IOCLAny>(OCLNewString(name).get()));
  TRef<THL7SeriesFormatter> formatter = Formatter(History({}));
  formatter->SetCumulativeSpecification(Specification());
  const std::string first =
      formatter->ObservationCollectionToString(TRef<IOCLCollection>(collection.get()), view);
  // The element that is no observation is passed over.
  EXPECT_EQ(PITLines(first).back(), "Glucose  5.5  9.1 H  mmol/L  3.0-7.7     ");
  // The matrix is not cleared: a second collection adds to the table.
  auto more = MakeRef<TSequence_String_>();
  more->Add(TRef<IOCLAny>(OCLNewString("c").get()));
  const std::string second =
      formatter->ObservationCollectionToString(TRef<IOCLCollection>(more.get()), view);
  const std::vector<std::string> lines = PITLines(second);
  ASSERT_GE(lines.size(), 2u);
  // The result c gets a column of its own although its date is that of b, so the glucose row has
  // blanks there. Its longer name also widens the first column to 9. Potassium is shown although
  // the specification names just GLU.
  EXPECT_EQ(lines[lines.size() - 2], "Glucose    5.5  9.1 H       mmol/L  3.0-7.7     ");
  EXPECT_EQ(lines.back(), "Potassium              4.1  mmol/L  3.5-5.2     ");
  // A null collection adds nothing and gives back the table as it stands, not an empty text.
  EXPECT_EQ(formatter->ObservationCollectionToString(nullptr, view), second);

  // The patient's codes: the history table of the patient.
  TRef<THL7SeriesFormatter> history = Formatter(History({HistoryReport("H-1", "20250101080000", "6.2"), HistoryReport("H-2", "20250201080000", "6.8")}));
  history->SetCumulativeSpecification(Specification());
  TTextLineBuilder expected;
  history->BuildSeriesLinesForPID(Current()->GetPID(), expected);
  EXPECT_FALSE(expected.Data().empty());
  // A second formatter with the same history, so the text compared below cannot come from data
  // that the first one has already loaded.
  TRef<THL7SeriesFormatter> codes = Formatter(History({HistoryReport("H-1", "20250101080000", "6.2"), HistoryReport("H-2", "20250201080000", "6.8")}));
  codes->SetCumulativeSpecification(Specification());
  EXPECT_EQ(codes->CodelistToString(Current()->GetPID(), nullptr, "20260101"), expected.Data());
  // Without a patient there is nobody to ask the history for, and the result is an empty text and
  // no error.
  EXPECT_EQ(codes->CodelistToString(nullptr, nullptr, ""), "");
}

}  // namespace
}  // namespace halyard
