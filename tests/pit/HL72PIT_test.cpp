// The converter: golden listings, the header and report fields, options, file names, run numbers
// and the errors that end a conversion.
#include "pit/HL72PIT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "PITTestSupport.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/handlers/DORUProcess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "pit/HL7SeriesFormatter.h"
#include "support/CalendarAges.h"
#include "support/FakeHL7Connection.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// The tests edit this message by searching for pieces of its text, such as "19800101", "DOE^JO",
// "PV1|" or the first "|||F\r". A change to its wording or field order must keep those pieces
// findable and in the same segments.
constexpr const char* kMinimalORU =
    "MSH|^~\\&|LAB|QUANDREL LAB|PMS|CLINIC|20260301101500||ORU^R01|MIN1|P|2.3.1\r"
    "PID|1||||DOE^JO||19800101|F\r"
    "PV1|1|O|||||||0123456A^JONES^MARY^^^DR\r"
    "OBR|1||L-1|GLU^Glucose^L|||20260301083000|||||||||||||||20260301101000|||F\r"
    "OBX|1|NM|GLU^Glucose^L||5.4|mmol/L|3.0-7.7||||F\r";

// Makes a new converter for each call, so no state passes between calls. The default run number of
// -1 lets the message decide: FHS-11 is used when it is a number, and 1 otherwise.
std::string Convert(const std::string& message, std::string& fileName,
                    const TRef<IHL7ToPITConfig>& config = nullptr, int runNumber = -1) {
  return MakeRef<THL72PIT>("Quandrel", runNumber)->ConvertHL72PIT(message, fileName, config);
}

std::string LineWithCode(const std::string& listing, const std::string& code) {
  for (const std::string& line : PITLines(listing))
    if (line.compare(0, 3, code) == 0) return line;
  return "<none>";
}

int CountOfCode(const std::string& listing, const std::string& code) {
  int count = 0;
  // The comparison is true or false and adds 1 or 0. A line shorter than three characters compares
  // unequal and is not counted.
  for (const std::string& line : PITLines(listing)) count += line.compare(0, 3, code) == 0;
  return count;
}

class HL72PITTest : public PITTest {};

TEST_F(HL72PITTest, ListingsMatchTheirGoldenFiles) {
  // BatchORU stands in the table twice on purpose: its second run follows three other messages
  // through the same converter and must still give the same listing and file name.
  struct Case {
    const char* Message;
    const char* FileName;
  } cases[] = {
      {"NormalORU", "MSG0001.PIT"}, {"BatchORU", "RESULTS.PIT"},   {"AbnormalORU", "MSG0002.PIT"},
      {"ORFNoPV1", "ORF0001.PIT"},  {"PITTextORU", "AUS0001.PIT"}, {"BatchORU", "RESULTS.PIT"},
  };
  // One converter for all of them: nothing of one conversion stays in the next.
  TRef<THL72PIT> converter = MakeRef<THL72PIT>("Quandrel", -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    std::string fileName;
    // A cumulative specification without codes changes nothing of these listings; for the batch
    // it must not add a table either.
    const std::string listing = converter->ConvertHL72PIT(
        ReadHL7Fixture(std::string(c.Message) + ".hl7"), fileName,
        CreateCumulativeHL7ToPITConfig(MakeRef<TCumulativeSpecification>()));
    EXPECT_EQ(listing, ReadFixture(std::string(c.Message) + ".PIT"));
    EXPECT_EQ(fileName, c.FileName);
  }
}

// Runs the converter with a series formatter whose server is a fake, so the history in the tables
// is a fixture and the listings can be compared whole.
TEST_F(HL72PITTest, CumulativeListingsMatchTheirGoldenFiles) {
  struct Case {
    const char* Message;
    const char* ServiceIDs;  // universal service IDs for cumulative display, "" for none
    bool Table;
  } cases[] = {
      {"CumulativeORU", "", true},
      {"CumulativeREF", "", true},
      // Another universal service: no table for the ORU, a table for the referral all the same.
      {"CumulativeORU", "FBC^Full Blood Count^L", false},
      {"CumulativeREF", "FBC^Full Blood Count^L", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Message) + " " + c.ServiceIDs);
    TRef<TFakeHL7Connection> server = MakeRef<TFakeHL7Connection>();
    // Whatever is asked, the server gives this same history, so the cases differ just in the
    // message and in the service filter.
    server->DefaultReply = ReadHL7Fixture("CumulativeHistory.hl7");
    TRef<THL7SeriesFormatter> formatter = MakeRef<THL7SeriesFormatter>();
    formatter->SetConnection(server);
    TRef<ICumulativeSpecification> specification = MakeRef<TCumulativeSpecification>();
    // The code of the observation for which a table is wanted. Without it the specification would
    // be the empty one of the test above, which adds no table.
    specification->SetCumulativeCodes(MakeRef<TCEDecoder>("GLU^Glucose^L"));
    if (*c.ServiceIDs)
      specification->SetUniversalServiceIDsForCumulative(MakeRef<TCEDecoder>(c.ServiceIDs));
    TRef<THL72PIT> converter = MakeRef<THL72PIT>("Quandrel", -1);
    converter->SetSeriesFormatter(formatter);
    std::string fileName;
    const std::string listing =
        converter->ConvertHL72PIT(ReadHL7Fixture(std::string(c.Message) + ".hl7"), fileName,
                                  CreateCumulativeHL7ToPITConfig(specification));
    if (c.Table) {
      // Both referral cases compare with the same file, so setting the service filter must not
      // change a single character of that listing.
      EXPECT_EQ(listing, ReadFixture(std::string(c.Message) + ".PIT"));
    } else {
      EXPECT_EQ(listing.find("Cumulative results"), std::string::npos);
      // The filter has to be applied before the history is fetched: a report of another service
      // causes no query at all, not merely a table that is thrown away.
      EXPECT_TRUE(server->Requests().empty());
    }
  }
}

TEST_F(HL72PITTest, ALoadedMessageConvertsAsItsText) {
  // The first report of the loaded message is handed over as an object instead of text. The
  // listing must equal the golden file that the text form is compared with.
  const TRef<IORXAccess> loaded = MakeRef<TdmORXHandler>();
  loaded->ProcessMessage(ReadHL7Fixture("NormalORU.hl7"));
  std::string fileName;
  EXPECT_EQ(
      MakeRef<THL72PIT>("Quandrel", -1)->ConvertHL72PIT(loaded->ORX(0, 0, 0), fileName, nullptr),
      ReadFixture("NormalORU.PIT"));
  EXPECT_EQ(fileName, "MSG0001.PIT");
  // A result view that is no result reader cannot be converted.
  TRef<TdmORUProcess> view = MakeRef<TdmORUProcess>();
  // This object holds the same message, but the converter needs more than the IMESSAGE_ORX
  // interface it is reached through. The failed cast must surface as EInvalidCast and not as an
  // empty listing.
  view->LoadMessage(ReadHL7Fixture("NormalORU.hl7"));
  EXPECT_THROW(MakeRef<THL72PIT>("Quandrel", -1)
                   ->ConvertHL72PIT(Supports<IMESSAGE_ORX>(view), fileName, nullptr),
               EInvalidCast);
}

TEST_F(HL72PITTest, BadInputEndsTheConversionWithItsError) {
  // A value other than empty shows that the converter clears the file name before it raises. A
  // caller that catches the error therefore does not go on with the name of an earlier conversion.
  std::string fileName = "kept";
  ExpectRaises<Exception>([&] { Convert("PID|1||X\rOBR|1\r", fileName); },
                          "The message to be converted does not contain an MSH");
  EXPECT_EQ(fileName, "");
  const std::string adt = "MSH|^~\\&|A|B|C|D|20260301||ADT^A08|ADT1|P|2.3.1\rPID|1\r";
  ExpectRaises<EQDException>([&] { Convert(adt, fileName); },
                             "PIT conversion is not available for ADT messages.");
  std::string noPV1 = kMinimalORU;
  // Cuts from the start of PV1 up to the start of OBR, which removes the whole segment with its
  // line end and leaves the rest of the message as it was.
  noPV1.erase(noPV1.find("PV1|"), noPV1.find("OBR|") - noPV1.find("PV1|"));
  ExpectRaises<EAssertionFailed>([&] { Convert(noPV1, fileName); },
                                 "No PV1 segment to address message");
  std::string badBirth = kMinimalORU;
  // The replacement has the same eight characters' length, with an X in the month. The date error
  // must pass through the converter with its own type, not be swallowed or turned into an empty
  // age.
  badBirth.replace(badBirth.find("19800101"), 8, "19X00101");
  EXPECT_THROW(Convert(badBirth, fileName), EHL7DateTimeConversion);
}

TEST_F(HL72PITTest, AnEmptyTextGivesNothing) {
  std::string fileName = "kept";
  // The handler has processed no message, so there is no text to convert. That is no error, unlike
  // a text without an MSH: the listing is empty and the file name is cleared.
  const TRef<IORXAccess> empty = MakeRef<TdmORXHandler>();
  fileName = "kept";
  EXPECT_EQ(MakeRef<THL72PIT>("Quandrel", -1)
                ->ConvertHL72PIT(Supports<IMESSAGE_ORX>(empty), fileName, nullptr),
            "");
  EXPECT_EQ(fileName, "");
}

TEST_F(HL72PITTest, LineBreaksInFieldsStayOnTheirLine) {
  // FT escapes decode to line breaks in any text a field gives; each must stay on its line.
  std::string message = kMinimalORU;
  // Including "||5.4" in the search finds the name in OBX and not the same name earlier in OBR.
  // The 13 characters replaced are just "GLU^Glucose^L", so the value after it stays.
  message.replace(message.find("GLU^Glucose^L||5.4"), 13, "GLU^Glu\\.br\\cose^L");
  message.replace(message.find("DOE^JO"), 6, "DOE\\.br\\^JO");
  std::string fileName;
  const std::string listing = Convert(message, fileName);
  for (const std::string& line : PITLines(listing)) {
    SCOPED_TRACE(line);
    ASSERT_GE(line.size(), 3u);
    // Checks the first and third characters of the line code. A break that got through from a
    // field would start a line with the rest of the name, such as "cose", and fail here or at the
    // length check.
    EXPECT_TRUE(line[0] >= '0' && line[0] <= '9' && line[2] >= '0' && line[2] <= '9');
  }
  // The break decoded from the family name appears as two blanks before the comma, and the rest of
  // the fixed-width line follows as usual.
  EXPECT_EQ(LineWithCode(listing, "100"),
            "100 Start Patient  :      DOE  ,JO                        ");
}

// The 004 line is 80 characters long, with the surgery in the five characters from offset 13 and
// the rerun mark in the last five, from offset 75. Shorter values are filled with blanks and
// longer ones cut, so "ABCDEFG" becomes "ABCDE".
TEST_F(HL72PITTest, OptionsFillTheSurgeryAndRerunFields) {
  struct Case {
    const char* Label;
    // A null configuration and one with an empty surgery are different cases: the first writes the
    // placeholder "xxx", the second writes blanks.
    TRef<IHL7ToPITConfig> Config;
    const char* Surgery;
    const char* Rerun;
  };
  TRef<IHL7ToPITConfig> rerun = CreateHL7ToPITConfig("AB123");
  rerun->SetRerun(true);
  const Case cases[] = {
      {"no options", nullptr, "xxx  ", "     "},
      {"empty surgery", CreateHL7ToPITConfig(""), "     ", "     "},
      {"rerun", rerun, "AB123", "Rerun"},
      {"long surgery cut", CreateHL7ToPITConfig("ABCDEFG"), "ABCDE", "     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::string fileName;
    const std::string line = LineWithCode(Convert(kMinimalORU, fileName, c.Config), "004");
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(13, 5), c.Surgery);
    EXPECT_EQ(line.substr(75, 5), c.Rerun);
  }
}

TEST_F(HL72PITTest, RunNumbersOnTheHeaderAndTrailer) {
  // Counting the separator after FHS as the first field, 12 stands in FHS-11. BATCH1 in FHS-9
  // would name the file, which this test does not look at.
  const std::string withFHS =
      "FHS|^~\\&|LAB|F|PMS|C|20260302090000||BATCH1||12\r" + std::string(kMinimalORU);
  const std::string badFHS =
      "FHS|^~\\&|LAB|F|PMS|C|20260302090000||||X7\r" + std::string(kMinimalORU);
  struct Case {
    const char* Label;
    std::string Message;
    // The number is written modulo 10000, left-aligned in four characters: 12345 gives 2345, and
    // -5 gives 10000 - 5 = 9995. The value -1 is taken out of this arithmetic and means that the
    // message supplies the number.
    int RunNumber;
    const char* Written;
  } cases[] = {
      {"10000 wraps to 0", kMinimalORU, 10000, "0   "},
      {"12345 keeps its last four digits", kMinimalORU, 12345, "2345"},
      {"-5 counts back", kMinimalORU, -5, "9995"},
      {"-1 takes FHS-11", withFHS, -1, "12  "},
      {"-1 without a file header", kMinimalORU, -1, "1   "},
      {"-1 with a file control ID that is no number", badFHS, -1, "1   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::string fileName;
    const std::string listing = Convert(c.Message, fileName, nullptr, c.RunNumber);
    // The same number stands in two places, at offset 23 of the 003 line and at offset 32 of the
    // 999 line. Both are checked because the header and the trailer must agree.
    EXPECT_EQ(LineWithCode(listing, "003").substr(23, 4), c.Written);
    EXPECT_EQ(LineWithCode(listing, "999").substr(32, 4), c.Written);
  }
}

TEST_F(HL72PITTest, FileNamesComeFromTheFileHeaderOrTheControlID) {
  struct Case {
    // The name in FHS-9 comes first; without a file header the control ID in MSH-10 is used. Only
    // the last extension is exchanged for .PIT, and a name without one just gets it added. Slashes
    // are taken out while the dots stay, which turns "../../etc/cron.d/x.HL7" into
    // "....etccron.dx.PIT".
    const char* Header;
    const char* Expected;
  } cases[] = {
      {"", "MIN1.PIT"},
      {"FHS|^~\\&|LAB|F|PMS|C|20260302||RESULTS.HL7||1\r", "RESULTS.PIT"},
      {"FHS|^~\\&|LAB|F|PMS|C|20260302||BATCH1||1\r", "BATCH1.PIT"},
      // A name from the message never leaves the folder it is written to.
      {"FHS|^~\\&|LAB|F|PMS|C|20260302||../../etc/cron.d/x.HL7||1\r", "....etccron.dx.PIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Header);
    std::string fileName;
    Convert(c.Header + std::string(kMinimalORU), fileName);
    EXPECT_EQ(fileName, c.Expected);
  }
}

TEST_F(HL72PITTest, DoctorsAreListedOncePerIDAndCopiesSkipTheOrderingProvider) {
  // A second message with another control ID but the same doctor. Put behind the first it makes a
  // batch of two reports, whose listing must carry a single 010 line.
  const std::string second =
      std::string(kMinimalORU).replace(std::string(kMinimalORU).find("MIN1"), 4, "MIN2");
  std::string noIDs = std::string(kMinimalORU) + second;
  std::string fileName;
  EXPECT_EQ(CountOfCode(Convert(std::string(kMinimalORU) + second, fileName), "010"), 1);
  // Searches from the start again after each removal until no ID is left in either message. The
  // doctors keep their names, so the missing 010 line that follows is due to the ID alone.
  for (std::size_t at = noIDs.find("0123456A"); at != std::string::npos;
       at = noIDs.find("0123456A"))
    noIDs.erase(at, 8);
  EXPECT_EQ(CountOfCode(Convert(noIDs, fileName), "010"), 0);

  // The ordering provider stands in OBR-16 and the two copies in OBR-28, separated by "~". The
  // second copy repeats the ordering provider's ID and name, and the first shares just the ID.
  const std::string copies =
      "MSH|^~\\&|LAB|QUANDREL LAB|PMS|CLINIC|20260301101500||ORU^R01|C1|P|2.3.1\r"
      "PID|1||||DOE^JO||19800101|F\r"
      "PV1|1|O|||||||0123456A^JONES^MARY^^^DR\r"
      "OBR|1||L-1|GLU^Glucose^L|||20260301083000|||||||||0000000Y^ORDER^OLLIE^^^DR||||||"
      "20260301101000|||F|||0000000Y^COPY^CARL^^^DR~0000000Y^ORDER^OLLIE^^^DR\r"
      "OBX|1|NM|GLU^Glucose^L||5.4|mmol/L|3.0-7.7||||F\r";
  const std::string listing = Convert(copies, fileName);
  // "0000000Y" stands for no provider number: such copies are listed even with the same ID.
  EXPECT_EQ(CountOfCode(listing, "122"), 2);
  EXPECT_EQ(LineWithCode(listing, "121"),
            "121 Referred by    :      DR OLLIE ORDER                  ");
}

// The display form runs from the 100 line to the 390 line of the first report, without the header
// lines of the file and without the reports that follow.
TEST_F(HL72PITTest, DisplayPITIsTheFirstReportOnly) {
  const std::string batch = ReadHL7Fixture("BatchORU.hl7");
  const std::string display = MakeRef<THL72PIT>("Quandrel", -1)->HL7ToDisplayPIT(batch, nullptr);
  const std::vector<std::string> lines = PITLines(display);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "100 Start Patient  :      ALPHA,ANN                       ");
  EXPECT_EQ(lines.back(), "390 End of Report  :");
  // BETA belongs to a later report of the batch, so its absence shows that the output stopped
  // after the first.
  EXPECT_EQ(display.find("BETA"), std::string::npos);
  EXPECT_EQ(display.substr(display.size() - 2), "\r\n");
  std::string fileName;
  const std::string listing = Convert(batch, fileName);
  const std::size_t start = listing.find("100 Start Patient");
  // The display text must be a piece of the full listing, character for character, so the two
  // forms cannot drift apart in how they write a report.
  EXPECT_EQ(listing.substr(start, display.size()), display);
}

TEST_F(HL72PITTest, RoutingsFormUsesThePracticeAsSurgery) {
  std::string fileName;
  TRef<IHL72PIT> converter = CreateHL72PIT("Quandrel", -1);
  // This form takes the practice as a plain string in place of a configuration. An empty practice
  // counts as an empty surgery and gives blanks, not the "xxx" written when no configuration is
  // given.
  const std::string listing = converter->Convert(kMinimalORU, fileName, "PRAC1");
  EXPECT_EQ(LineWithCode(listing, "004").substr(13, 5), "PRAC1");
  EXPECT_EQ(LineWithCode(converter->Convert(kMinimalORU, fileName, ""), "004").substr(13, 5),
            "     ");
  // The object behind the simple interface must also answer to the converter interface, so callers
  // holding one can ask for the other.
  EXPECT_TRUE(Supports<IHL72PITConverter>(converter));
}

// ---------------------------------------------------------------------------------------------
// The field formatters

TRef<IHL7XCN> Doctor(const std::string& prefix, const std::string& given, const std::string& middle,
                     const std::string& family) {
  TRef<TDefaultXCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetPrefix(prefix);
  xcn->SetGivenName(given);
  xcn->SetMiddleName(middle);
  xcn->SetFamilyName(family);
  return xcn;
}

TEST_F(HL72PITTest, DoctorNamesInEveryForm) {
  struct Case {
    // The modes 0 to 7 combine three choices. Adding 1 leaves out the middle name, adding 2
    // shortens the given name to its initial, and adding 4 puts the family name first with a
    // comma. Mode 6 is 4 + 2 and gives "Smith, Dr J P". Mode 9 is outside the range and reads as
    // mode 0.
    int Mode;
    const char* Prefix;
    const char* Given;
    const char* Expected;
  } cases[] = {
      {0, "Dr", "John", "Dr John P Smith"},
      {1, "Dr", "John", "Dr John Smith"},
      {2, "Dr", "John", "Dr J P Smith"},
      {3, "Dr", "John", "Dr J Smith"},
      {4, "Dr", "John", "Smith, Dr John P"},
      {5, "Dr", "John", "Smith, Dr John"},
      {6, "Dr", "John", "Smith, Dr J P"},
      {7, "Dr", "John", "Smith, Dr J"},
      {9, "Dr", "John", "Dr John P Smith"},
      {4, "", "John", "Smith, John P"},
      {5, "Dr", "", "Smith, Dr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    // The last two cases leave a part empty. Its blank must go with it, so no double or trailing
    // blank remains: "Smith, Dr" without a given name.
    EXPECT_EQ(THL72PIT::DoctorNameForMode(Doctor(c.Prefix, c.Given, "Paul", "Smith"), c.Mode),
              c.Expected);
    // The setting is read on each use.
    FGlobal->Set("SERVER", "PIT_DR_NAME_DISPLAY_MODE", std::to_string(c.Mode));
    // The same name is formatted a second time with the mode taken from the setting, which ties
    // the public call to the form with an explicit mode.
    EXPECT_EQ(THL72PIT::Doctorname(Doctor(c.Prefix, c.Given, "Paul", "Smith")), c.Expected);
  }
  ExpectRaises<EAssertionFailed>([] { THL72PIT::Doctorname(nullptr); }, "THL72PIT.Doctorname");
}

// From a year on, the calendar age of the shared table; under a year months or days; a report
// before the birth (by its date, or by its hour when both give one) is an error.
TEST_F(HL72PITTest, TheAgeInYearsIsTheCalendarAge) {
  for (const TCalendarAge& age : CalendarAges()) {
    SCOPED_TRACE(age.Name);
    // The table marks a birth on a later day with negative years. Within one day the times decide,
    // and comparing the texts works because the stamps run from year to minute in digits of fixed
    // width.
    const bool beforeBirth =
        age.Years < 0 || (CalendarAgeHasTime(age.Birth) && CalendarAgeHasTime(age.At) &&
                          std::string(age.At) < age.Birth);
    if (beforeBirth) {
      EXPECT_THROW(THL72PIT::Age(age.Birth, age.At), EHL7DateTimeConversion);
      continue;
    }
    const std::string shown = THL72PIT::Age(age.Birth, age.At);
    if (age.Years >= 1) {
      EXPECT_EQ(shown, "Y" + std::to_string(age.Years));
    } else {
      // The shared table gives whole years, so below one year the test can check just the unit
      // letter. The numbers of months and days are checked in the tests below.
      EXPECT_TRUE(shown.rfind("M", 0) == 0 || shown.rfind("D", 0) == 0) << shown;
    }
  }
}

TEST_F(HL72PITTest, AgeInYearsMonthsOrDays) {
  const TDateTime birth = EncodeDate(2024, 1, 10);
  // Adding a number to a TDateTime moves it by that many days. From 10 January 2024, 366 days
  // reach 10 January 2025 because of 29 February, so 365 days stop one day short of the birthday
  // and still give eleven months.
  auto reportAfter = [&](int days) { return DateTimeToHL7TS(birth + days, 14, false); };
  struct Case {
    const char* Label;
    std::string Report;
    const char* Expected;
  } cases[] = {
      {"366 days", reportAfter(366), "Y1"},
      {"365 days, the day before the first birthday after 29 February", reportAfter(365), "M11"},
      {"40 days", reportAfter(40), "M1"},
      {"20 days", reportAfter(20), "D20"},
      {"the day of birth", "20240110", "D0"},
      {"no report date", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(THL72PIT::Age("20240110", c.Report), c.Expected);
  }
  // 36525 days, 25 of the years leap years: exactly a hundred years of 365.25 days.
  EXPECT_EQ(THL72PIT::Age("19200110", "20200110"), "Y100");
  EXPECT_EQ(THL72PIT::Age("  ", "20240110"), "");
  // A report dated the day of birth without its time of day reads as that day.
  EXPECT_EQ(THL72PIT::Age("202401101400", "20240110"), "D0");
  EXPECT_EQ(THL72PIT::Age("2024011023", "202401102359"), "D0");
  // A date that cannot be read, or that does not exist, has no age.
  const struct Bad {
    const char* Birth;
    const char* Report;
    const char* Message;  // nullptr: the reader's own message
  } bad[] = {
      {"2024A110", "20240110", nullptr},
      {"20241301", "20250110", "Invalid date \"20241301\""},
      {"20240230", "20250110", "Invalid date \"20240230\""},
      {"20240000", "20250110", "Invalid date \"20240000\""},
      {"20240110", "20251332", "Invalid date \"20251332\""},
      {"202", "20250110", "Invalid date \"202\""},
      // A time of day that does not exist, which the time stamp reader would leave out.
      {"2024011025", "20250110", "Invalid date \"2024011025\""},
      {"20240110", "202501102530", "Invalid date \"202501102530\""},
      {"20240110", "202501101260", "Invalid date \"202501101260\""},
      {"2024011012+1000", "2025011025+1000", "Invalid date \"2025011025+1000\""},
      // A birth after the report.
      {"20300101", "20250101", "Birth date \"20300101\" is after the report date \"20250101\""},
      {"202401101400", "202401101000",
       "Birth date \"202401101400\" is after the report date \"202401101000\""},
      {"20240111", "202401102359",
       "Birth date \"20240111\" is after the report date \"202401102359\""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.Birth);
    try {
      THL72PIT::Age(b.Birth, b.Report);
      // Reached just when no exception came, so a date that is quietly accepted counts as a
      // failure. An exception of another type is not caught here and also fails the test.
      ADD_FAILURE() << "no error";
    } catch (const EHL7DateTimeConversion& e) {
      if (b.Message) {
        EXPECT_STREQ(e.what(), b.Message);
      }
    }
  }
}

TEST_F(HL72PITTest, ReportFieldsFromTheirSegments) {
  // Address only a street, a VIP flag in lower case, priorities S, R and A, a long laboratory
  // name: each on its own line of one listing.
  struct Case {
    const char* Label;
    // An empty text means that the message is converted unchanged, as for the case without an
    // address.
    const char* Find;
    const char* Replace;
    // The code picks the line to compare. The edits fill PID-11 for 101, PV1-16 for 207 and the
    // sixth component of OBR-27 for 208. There S is written as U and R as R, while A writes no 208
    // line at all.
    const char* Code;
    const char* Expected;
  } cases[] = {
      {"address only a street", "PID|1||||DOE^JO||19800101|F",
       "PID|1||||DOE^JO||19800101|F|||9 LANE", "101",
       "101                       9 LANE,                                              "},
      {"no address", "", "", "101",
       "101                       Not supplied                                         "},
      {"VIP V1", "0123456A^JONES^MARY^^^DR", "0123456A^JONES^MARY^^^DR|||||||V1", "207",
       "207 Confidential   :      Y"},
      {"VIP v1 respects case", "0123456A^JONES^MARY^^^DR", "0123456A^JONES^MARY^^^DR|||||||v1",
       "207", "207 Confidential   :      N"},
      {"priority S", "|||F\r", "|||F||^^^^^S\r", "208", "208 Test Category  :      U"},
      {"priority R", "|||F\r", "|||F||^^^^^R\r", "208", "208 Test Category  :      R"},
      {"priority A", "|||F\r", "|||F||^^^^^A\r", "208", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::string message = kMinimalORU;
    // The first "|||F\r" is the end of OBR, which is why the priority lands there and not in OBX.
    // If a search text is no longer in the message, replace throws, so a case cannot pass without
    // its edit.
    if (*c.Find) message.replace(message.find(c.Find), std::string(c.Find).size(), c.Replace);
    std::string fileName;
    EXPECT_EQ(LineWithCode(Convert(message, fileName), c.Code), c.Expected);
  }
  std::string fileName;
  // Seventy characters are more than the 001 line has room for. The name is cut to 58, which keeps
  // the text after it at its fixed offset of 62.
  const std::string longName(70, 'L');
  const std::string first = LineWithCode(
      MakeRef<THL72PIT>(longName, 1)->ConvertHL72PIT(kMinimalORU, fileName, nullptr), "001");
  EXPECT_EQ(first, "001 " + std::string(58, 'L') + " 07 01/07/1996");
  TRef<TDefaultXTN> phone = TDefaultXTN::CreateSpecific(TXTNType::xtHomePhone);
  // An area code without a number is no telephone number and gives an empty text. Once the number
  // is set, the two are joined by a blank.
  phone->SetAreaCode("03");
  EXPECT_EQ(THL72PIT::HomeTelephone(phone), "");
  phone->SetPhoneNumber("98765432");
  EXPECT_EQ(THL72PIT::HomeTelephone(phone), "03 98765432");
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// The age by the calendar, written with the standard calendar's arithmetic: whole months from
// the birth while the same day of the month (or, in a month too short for it, the first of the
// month after) is not past the report; whole years of those; else the days between.
std::string CalendarAge(std::chrono::year_month_day birth, std::chrono::year_month_day report) {
  using namespace std::chrono;
  // Adding months to a year_month_day keeps the day even where the month has no such day. 31
  // January plus one month is 31 February, which is not ok() and becomes 1 March. In the same way
  // the first birthday of 29 February 2000 falls on 1 March 2001.
  const auto monthsOn = [&](int n) {
    const year_month_day same = birth + months{n};
    if (same.ok()) return sys_days{same};
    const year_month next = year_month{same.year(), same.month()} + months{1};
    return sys_days{next / day{1}};
  };
  // Two months short of the months between the two months, which is surely not past it.
  const int between = (static_cast<int>(report.year()) - static_cast<int>(birth.year())) * 12 +
                      static_cast<int>(unsigned(report.month())) -
                      static_cast<int>(unsigned(birth.month()));
  // The maximum keeps the start from going below zero for a young child. The loop then adds at
  // most two months, because one month more than between lies in a later month than the report.
  // From 31 January to 1 March 2000 it starts at 0 and stops at 1, since the second month ends on
  // 31 March.
  int whole = std::max(0, between - 2);
  while (monthsOn(whole + 1) <= sys_days{report}) ++whole;
  // The division drops the months left over, so 23 whole months are Y1.
  if (whole >= 12) return "Y" + std::to_string(whole / 12);
  if (whole >= 1) return "M" + std::to_string(whole);
  return "D" + std::to_string((sys_days{report} - sys_days{birth}).count());
}

std::string HL7Date(std::chrono::year_month_day date) {
  // Eight digits and the ending zero fit well within 16 characters for a year of four digits. The
  // parts need explicit casts because the chrono types do not turn into numbers by themselves.
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// Every report day of 2000 to 2030 against births of every kind: leap days, month ends, the
// first and last of a year, births in the span and before it.
TEST_F(HL72PITTest, TheAgeIsTheCalendarAgeOnEveryDay) {
  using namespace std::chrono;
  // Some births lie inside the span, so their first days, months and birthdays are covered; the
  // others lie before it and cover ages of many years.
  const year_month_day births[] = {
      1940y / May / 15,      1960y / February / 29, 1980y / December / 31, 1999y / January / 31,
      2000y / January / 1,   2000y / February / 29, 2000y / March / 1,     2001y / March / 31,
      2003y / August / 31,   2004y / February / 28, 2004y / February / 29, 2010y / October / 31,
      2012y / February / 29, 2015y / June / 30,     2019y / December / 31, 2020y / January / 30,
      2021y / January / 31,  2023y / January / 10,  2024y / February / 29, 2024y / May / 31,
      2028y / February / 29, 2029y / November / 30, 2030y / December / 31,
  };
  for (const year_month_day birth : births) {
    const std::string birthText = HL7Date(birth);
    // Keeps the first difference for each birth. The span has 11323 days, and one error could
    // otherwise fill the log with thousands of lines.
    std::string wrong;
    for (sys_days day = sys_days{2000y / January / 1}; day <= sys_days{2030y / December / 31};
         day += days{1}) {
      const year_month_day report{day};
      // A report before the birth makes Age raise, which would end the whole test here.
      if (day < sys_days{birth}) continue;
      const std::string age = THL72PIT::Age(birthText, HL7Date(report));
      if (age != CalendarAge(birth, report) && wrong.empty())
        wrong = HL7Date(report) + ": " + age + ", the calendar " + CalendarAge(birth, report);
    }
    EXPECT_EQ(wrong, "") << "born " << birthText;
  }
  // The cases that start it: a 45th birthday, a first birthday, a leap-day birthday.
  EXPECT_EQ(THL72PIT::Age("19800301", "20250301"), "Y45");
  EXPECT_EQ(THL72PIT::Age("20230110", "20240110"), "Y1");
  // The twelfth month after 29 February 2000 has no 29th and is reached on 1 March 2001. The 28th
  // is therefore still M11, and the next day is Y1. In 2004 the 29th exists again and is itself
  // the fourth birthday.
  EXPECT_EQ(THL72PIT::Age("20000229", "20010228"), "M11");
  EXPECT_EQ(THL72PIT::Age("20000229", "20010301"), "Y1");
  EXPECT_EQ(THL72PIT::Age("20000229", "20040229"), "Y4");
  // The time of day does not move the birthday.
  EXPECT_EQ(THL72PIT::Age("198003012330", "202503010001"), "Y45");
}

}  // namespace
}  // namespace halyard
