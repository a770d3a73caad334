// The extraction engines over letters written for these tests: names, aliases, dates of birth,
// references, provider numbers and addresses, with the year of birth read in 2026.
#include "editing/ExtractionEngines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

// Pins the year to 2026 while a test runs, because two-digit years of birth are expanded against
// the current year and the expected dates would otherwise shift with the calendar. The clock is
// set through a free function, so it outlives the fixture object and TearDown has to clear it.
class ExtractionEnginesTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    SetExtractionYearClock([] { return 2026; });
  }
  void TearDown() override {
    SetExtractionYearClock(nullptr);
    TEditingTest::TearDown();
  }
};

// "street|city|state|postcode|phone" of every address the engine found.
std::vector<std::string> ExtractionEnginesAddresses(const std::string& letter) {
  TRef<TXADExtract> engine = MakeRef<TXADExtract>();
  engine->Execute(letter);
  std::vector<std::string> found;
  for (std::int32_t index = 0; index < engine->GetXAD_Count(); ++index) {
    TRef<IHL7XAD> address = engine->GetXAD(index);
    std::string phone;
    // Phones sit in a list of their own on the engine's PID and are paired with addresses by
    // index. That list can be shorter, so an address past its end gets an empty phone instead of a
    // read out of range.
    if (index < engine->PID()->GetPhone_Number_Home_Count())
      phone = engine->PID()->GetPhone_Number_Home(index)->GetFullNumber();
    found.push_back(address->GetStreetAddress() + "|" + address->GetCity() + "|" +
                    address->GetState() + "|" + address->GetPostCode() + "|" + phone);
  }
  return found;
}

std::vector<std::string> ExtractionEnginesList(const TStringList& list) {
  std::vector<std::string> items;
  for (int index = 0; index < list.Count(); ++index) items.push_back(list[index]);
  return items;
}

}  // namespace

// Every letter through the three engines, as the editing model runs them.
TEST_F(ExtractionEnginesTest, LettersGiveTheirPatientProvidersAndAddresses) {
  // The ignore list must be in place before a provider engine runs. Its entry 45678KY has no
  // leading zero, yet it catches both 045678KY and 45678KY in the letter, so the numbers are
  // compared in their padded form.
  Storage->Set("CAPTURE_MESSAGE", "IGNORED_PROV_IDs", "99999999,45678KY");
  struct Case {
    const char* name;
    const char* letter;
    // Passed to the patient engine's constructor; only when true does the word REPORT introduce a
    // patient name.
    bool detectReport;
    // prefix|given|middle|family, alias given name ("" none), PID-7, PID-3
    const char* patient;
    const char* alias;
    // Year, month, day without separators, read from a day-first date: 12/03/1975 gives 19750312.
    // The day is not checked against the month, so 31/02/1980 gives 19800231.
    const char* dob;
    const char* reference;
    // Numbers are padded with zeros on the left to eight characters, so 12345X in a letter is
    // expected as 0012345X.
    std::vector<std::string> providers;
    // Holds one entry for each occurrence, without removing duplicates: the two spellings of the
    // same number give 045678KY twice.
    std::vector<std::string> ignored;
    // When the letter names no state, it is worked out from the postcode: Canberra 2600 gives NSW,
    // and Darwin 0800 gives UNKNOWN.
    std::vector<std::string> addresses;
  };
  // The rows work at the edges of the rules. With the clock at 2026, 1/2/26 falls in 2026 while
  // 1/2/30 falls in 1930. In the last letter four filler lines push the street to the fifth line
  // after the Re: line and the suburb to the sixth, and no address comes back.
  const Case cases[] = {
      {"title, names and a labelled date", "RE: Mr John SMITH DOB: 12/03/1975", false,
       "Mr|John||SMITH", "", "19750312", "", {}, {}, {}},
      {"a date straight after the name", "Patient: Jane DOE 3rd March 1975", false,
       "|Jane||DOE", "", "19750303", "", {}, {}, {}},
      {"a multi-part family name after a middle name",
       "Dear Doctor,\r\nRE: John Paul VAN DER BERG DOB: 1/2/30\r\n", false,
       "|John|Paul|VAN DER BERG", "", "19300201", "", {}, {}, {}},
      {"a two-digit year of this year", "Name: Amy JONES DOB: 1/2/26", false, "|Amy||JONES", "",
       "20260201", "", {}, {}, {}},
      {"an alias in double quotes and a written month",
       "RE: John \"Jack\" SMITH dob 5 Sept 2001", false, "|John||SMITH", "Jack", "20010905", "",
       {}, {}, {}},
      {"glued words and a month name between slashes", "RE: JohnSmith DOB: 15/Feb/1980", false,
       "|John||Smith", "", "19800215", "", {}, {}, {}},
      {"no calendar check, the date on its own line",
       "RE: Peter DE SOUZA\r\nDOB: 31/02/1980\r\n", false, "|Peter||DE SOUZA", "", "19800231",
       "", {}, {}, {}},
      {"a label without a given name gives way to the next",
       "RE: DE SOUZA\r\nPatient: Maria LOPEZ\r\n", false, "|Maria||LOPEZ", "", "", "", {}, {},
       {}},
      {"REPORT as a label", "REPORT SMITH John\r\n", true, "|SMITH||John", "", "", "", {}, {},
       {}},
      {"REPORT is no label without the setting", "REPORT SMITH John\r\n", false, "|||", "", "",
       "", {}, {}, {}},
      {"medical assessment, a title and a reference",
       "MEDICAL ASSESSMENT Mrs Anne LEE\r\nOur Ref: 12345\r\n", false, "Mrs|Anne||LEE", "", "",
       "12345", {}, {}, {}},
      {"a reference needs its colon", "RE: Tom BROWN\r\nRef 12345\r\n", false, "|Tom||BROWN",
       "", "", "", {}, {}, {}},
      {"the patient-details section and a year of the last century",
       "Clinic letter\r\nDOB: 4/7/85\r\nPatient details\r\nName: Kim PARK\r\n", false,
       "|Kim||PARK", "", "19850704", "", {}, {}, {}},
      {"d.o.b with dots", "Re: Ann LEE d.o.b. 09/11/1999\r\n", false, "|Ann||LEE", "",
       "19991109", "", {}, {}, {}},
      {"providers a comma and a blank apart, and one with leading zeros left out",
       "Copy to: Dr A (123456AF), Dr B 234567BL, Dr C 12345X\r\n", false, "|||", "", "", "",
       {"123456AF", "234567BL", "0012345X"}, {}, {}},
      {"providers one character apart: the second is not found",
       "Doctors 123456AF/234567BL\r\n", false, "|||", "", "", "", {"123456AF"}, {}, {}},
      {"an ignored provider, written with and without its leading zero",
       "Seen by 045678KY and 45678KY, copy 123456AF\r\n", false, "|||", "", "", "",
       {"123456AF"}, {"045678KY", "045678KY"}, {}},
      {"an address over two lines with a state and a phone",
       "Re: John SMITH DOB: 12/03/1975\r\n12 High Street\r\nRichmond VIC 3121 Tel: 03 9999 "
       "1234\r\nDear Sir\r\n",
       false, "|John||SMITH", "", "19750312", "", {}, {},
       {"12 High Street|Richmond|VIC|3121|03 9999 1234"}},
      {"an address without a state: the postcode tells it",
       "Re: Mary CHAN DOB: 01/01/1960\r\n5 Smith St, Canberra 2600\r\n", false, "|Mary||CHAN",
       "", "19600101", "", {}, {}, {"5 Smith St|Canberra|NSW|2600|"}},
      {"a postcode of no state",
       "Re: Tim NGUYEN DOB: 02/02/1970\r\n7 Mitchell St, Darwin 0800\r\n", false,
       "|Tim||NGUYEN", "", "19700202", "", {}, {}, {"7 Mitchell St|Darwin|UNKNOWN|0800|"}},
      {"an address past the fifth line of its window",
       "Re: Tim NGUYEN DOB: 02/02/1970\r\na\r\nb\r\nc\r\nd\r\n12 High Street\r\nRichmond VIC "
       "3121\r\n",
       false, "|Tim||NGUYEN", "", "19700202", "", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets fresh engines, so nothing found in one letter can show up in the next.
    TRef<TPIDExtractGeneric> patient = MakeRef<TPIDExtractGeneric>(c.detectReport);
    patient->Execute(c.letter);
    // The first name can be read even when no label matched; its four parts are then empty, which
    // is why such rows expect "|||".
    TRef<IHL7XPN> name = patient->PID()->GetPatient_Name(0);
    EXPECT_EQ(name->GetPrefix() + "|" + name->GetGivenName() + "|" + name->GetMiddleName() +
                  "|" + name->GetFamilyName(),
              c.patient);
    EXPECT_EQ(patient->PID()->GetDate_Of_Birth(), c.dob);
    // The letter's reference is stored as the patient's first internal ID.
    EXPECT_EQ(patient->PID()->GetInternal_ID(0)->GetIDNumber(), c.reference);

    TRef<TXCNExtract> providers = MakeRef<TXCNExtract>();
    providers->Execute(c.letter);
    EXPECT_EQ(ExtractionEnginesList(providers->GetIDNumber_List()), c.providers);
    // An ignored number moves to this list and is absent from the list of found providers, so both
    // are compared.
    EXPECT_EQ(ExtractionEnginesList(providers->GetIgnoredProvderList()), c.ignored);

    EXPECT_EQ(ExtractionEnginesAddresses(c.letter), c.addresses);
  }
}

// The alias comes from the name splitter itself, which the capture form mapper calls alone.
TEST_F(ExtractionEnginesTest, NameSplitterSortsNamesAliasesAndMiddleNames) {
  struct Case {
    const char* names;
    // Decides where the words between the first and the family name go: "John Paul Smith" gives
    // John, Paul, Smith when true, and the given name "John Paul" with no middle name when false.
    bool middleNames;
    const char* expected;  // given|middle|family
    const char* alias;     // given|family|type, or "" for none
  };
  // A single word is taken as the family name, but DE SOUZA alone ends up as the given name with
  // no family name. Lower-case particles such as "van der" join the family name. Titles, a lone
  // hyphen and, by default, numbers are dropped.
  const Case cases[] = {
      {"John \"Jack\" SMITH", true, "John||SMITH", "Jack|SMITH|A"},
      {"John \"Big Jack\" SMITH", true, "John||SMITH", "Big Jack|SMITH|A"},
      {"John Paul Smith", true, "John|Paul|Smith", ""},
      {"John Paul Smith", false, "John Paul||Smith", ""},
      {"John van der Berg", true, "John||van der Berg", ""},
      {"DE SOUZA", true, "DE SOUZA||", ""},
      {"SMITH", true, "||SMITH", ""},
      {"Dr. Ann - LEE", true, "Ann||LEE", ""},
      {"12 34", true, "||", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    TRef<TPIDExtractGeneric> engine = MakeRef<TPIDExtractGeneric>(false);
    engine->SetMiddleNames(c.middleNames);
    TRef<IHL7XPN> name = engine->DoNames(c.names);
    EXPECT_EQ(name->GetGivenName() + "|" + name->GetMiddleName() + "|" + name->GetFamilyName(),
              c.expected);
    // Read after DoNames, which sets it as a side effect. It is a null reference when the names
    // hold no quoted part, so the comparison tests it before use. The alias borrows the family
    // name and has type A.
    TRef<IHL7XPN> alias = engine->Alias();
    EXPECT_EQ(alias ? alias->GetGivenName() + "|" + alias->GetFamilyName() + "|" +
                          alias->GetNameTypeCode()
                    : std::string(),
              c.alias);
  }
  TRef<TPIDExtractGeneric> engine = MakeRef<TPIDExtractGeneric>(false);
  // By default a name word consists of letters, quotes and hyphens.
  EXPECT_EQ(engine->NameRegEx(), "[A-Z\\'\\\"-]+");
  // The two settings widen the character class: the first adds the digits, the second the round,
  // square and curly brackets.
  engine->SetAllowNumbersInNames(true);
  engine->SetAllowBracketsInNames(true);
  EXPECT_EQ(engine->NameRegEx(), "[A-Z0-9\\(\\)\\[\\]{}\\'\\\"-]+");
  // Even with "4B" and "(rear)" now allowed as name words, the last word is still the family name.
  EXPECT_EQ(engine->DoNames("Unit 4B (rear) SMITH")->GetFamilyName(), "SMITH");
}

// Day and month are checked against their own ranges, day first, so 12/13/1980 fails on month 13.
// The failure leaves Execute as an exception-like error with a set message instead of skipping the
// date.
TEST_F(ExtractionEnginesTest, ImpossibleDatesEndTheExtraction) {
  struct Case {
    const char* letter;
    const char* error;
  };
  const Case cases[] = {
      {"RE: John SMITH DOB: 32/01/1980", kInvalidDayOfMonth},
      {"RE: John SMITH DOB: 00/01/1980", kInvalidDayOfMonth},
      {"RE: John SMITH DOB: 12/13/1980", kInvalidMonthNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    TRef<TPIDExtractGeneric> engine = MakeRef<TPIDExtractGeneric>(false);
    ExpectEditingFailure([&] { engine->Execute(c.letter); }, c.error);
    // The name in front of the bad date is valid, yet it has not reached the PID: a failing date
    // costs the whole result.
    EXPECT_EQ(engine->PID()->GetPatient_Name(0)->GetFamilyName(), "");
  }
}

TEST_F(ExtractionEnginesTest, LabelsStandOnlyWhereTheyMay) {
  struct Case {
    const char* letter;
    // Needed for REPORT only; MEDICAL ASSESSMENT introduces a name without it, as the last row
    // shows.
    bool detectReport;
    const char* family;
  };
  // The name is the same in each row, so an empty family name can only mean that the label was
  // refused.
  const Case cases[] = {
      // RE, Name and Patient need white space or a line start before and a colon or hyphen after.
      {"CARE: John SMITH", false, ""},
      {"RE - John SMITH", false, "SMITH"},
      {"RE John SMITH", false, ""},
      // REPORT starts a label anywhere, even inside a longer word.
      {"UNREPORTED John SMITH", true, "SMITH"},
      {"xMEDICAL ASSESSMENT John SMITH", false, "SMITH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    TRef<TPIDExtractGeneric> engine = MakeRef<TPIDExtractGeneric>(c.detectReport);
    engine->Execute(c.letter);
    EXPECT_EQ(engine->PID()->GetPatient_Name(0)->GetFamilyName(), c.family);
  }
}

TEST_F(ExtractionEnginesTest, SmallRules) {
  struct YearCase {
    const char* year;
    const char* expected;
  };
  // With the year at 2026, two digits up to 26 belong to this century and 27 to the last. Text
  // that is not two digits long comes back as it was, such as "5" and "1975".
  for (const YearCase& c : {YearCase{"30", "1930"}, YearCase{"26", "2026"},
                            YearCase{"27", "1927"}, YearCase{"00", "2000"},
                            YearCase{"5", "5"}, YearCase{"1975", "1975"}}) {
    EXPECT_EQ(ExpandTwoDigitYear(c.year), c.expected) << c.year;
  }
  EXPECT_EQ(StateFromPostcode("3000"), "VIC");
  EXPECT_EQ(StateFromPostcode("2600"), "NSW");
  EXPECT_EQ(StateFromPostcode("7000"), "TAS");
  EXPECT_EQ(StateFromPostcode("0800"), "UNKNOWN");
  EXPECT_EQ(StateFromPostcode(""), "UNKNOWN");

  // The ID list is built at its first read: read before Execute it stays empty.
  TRef<TXCNExtract> providers = MakeRef<TXCNExtract>();
  EXPECT_EQ(providers->GetIDNumber_List().Count(), 0);
  providers->Execute("123456AF");
  // The provider was found, so the empty ID list below comes from the earlier read, not from the
  // letter. Callers must run Execute before they first read the list.
  EXPECT_EQ(providers->GetXCN_Count(), 1);
  EXPECT_EQ(providers->GetIDNumber_List().Count(), 0);

  // A letter with no re: line has no address.
  EXPECT_TRUE(ExtractionEnginesAddresses("John SMITH DOB: 1/1/1970\r\n1 A St\r\nRichmond VIC "
                                         "3121\r\n")
                  .empty());
}

// Text built to make the name patterns backtrack: the bound turns it into no match in time.
TEST_F(ExtractionEnginesTest, HostileTextGivesNoFieldsRatherThanAStall) {
  // Builds about 80,000 characters: a long run of blanks and dots after the first label, then a
  // second label followed by a long run of one-letter words. Both runs can be divided up in very
  // many ways by a pattern with nested repeats.
  std::string letter = "RE: ";
  for (int index = 0; index < 20000; ++index) letter += " .";
  letter += "\r\nRe: a DOB: b\r\n";
  for (int index = 0; index < 20000; ++index) letter += "x ";
  // REPORT detection is switched on so that its label takes part in the search as well.
  TRef<TPIDExtractGeneric> patient = MakeRef<TPIDExtractGeneric>(true);
  patient->Execute(letter);
  EXPECT_EQ(patient->PID()->GetPatient_Name(0)->GetFamilyName(), "");
  // The address engine gets the same text, since it searches with patterns of its own.
  EXPECT_EQ(ExtractionEnginesAddresses(letter), std::vector<std::string>{});
}

}  // namespace halyard
