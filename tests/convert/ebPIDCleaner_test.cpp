// The PID cleaner and its address and phone cleaners over PIDs parsed from ER7: what each list
// keeps, how the kept entries are tidied, and the test record the decisions are written to.
#include "convert/ebPIDCleaner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/IPIDGen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A PID with the given names (PID-5), addresses (PID-11), home (PID-13) and business (PID-14)
// numbers, in a message of its own.
class TPIDFixture {
 public:
  TPIDFixture(const std::string& names, const std::string& addresses, const std::string& home,
              const std::string& work)
      : FMessage(MessageWithSegments("PID|1||||" + names + "||||||" + addresses + "||" + home +
                                     "|" + work)),
        FPID(LibrarySegment<IPID>(FMessage, "PID", 1)) {}

  const TRef<IPID>& PID() const { return FPID; }
  // Field `number` of the PID as ER7 text.
  std::string Field(int number) const {
    const std::string text = LibrarySegmentText(FMessage, 1);
    std::size_t start = 0;
    for (int field = 0; field < number; ++field) {
      start = text.find('|', start);
      if (start == std::string::npos) return "";
      ++start;
    }
    return text.substr(start, text.find('|', start) - start);
  }

 private:
  TRef<THL7_Message> FMessage;
  TRef<IPID> FPID;
};

// Each child of `tests` as "<ID>/<MATCHID>/<INDICATOR>/<VOTE>", with "/<MATCH>" for numbers
// and "/FILLED=<names>" where the address record has them.
std::vector<std::string> RecordOf(const TXMLNode* tests) {
  std::vector<std::string> lines;
  if (!tests || !tests->Nodes()) return lines;
  for (int index = 0; index < tests->Nodes()->ElementCount(); ++index) {
    const TXMLNode* node = tests->Nodes()->GetElement(index);
    std::string line = node->GetAttributeByName("ID") + "/" + node->GetAttributeByName("MATCHID") +
                       "/" + node->GetAttributeByName("INDICATOR") + "/" +
                       node->GetAttributeByName("VOTE");
    if (node->HasAttribute("MATCH")) line += "/" + node->GetAttributeByName("MATCH");
    if (node->HasAttribute("FILLED")) line += "/FILLED=" + node->GetAttributeByName("FILLED");
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ChildNames(const TXMLNode& node) {
  std::vector<std::string> names;
  for (int index = 0; index < node.Nodes()->ElementCount(); ++index) {
    const TXMLNode* child = node.Nodes()->GetElement(index);
    const std::string text = child->ValueAsString();
    names.push_back(child->Name() + (text.empty() ? "" : "=" + text));
  }
  return names;
}

// ---------------------------------------------------------------------------------------------
// Addresses

TEST(AddressCleaner, DeletesLaterRepeatsAndTidiesWhatStays) {
  struct Case {
    const char* name;
    std::string addresses;
    std::vector<std::string> record;
    std::string after;
  };
  const Case cases[] = {
      {"repeated digit and street type", "1 Smith St^^Kew^VIC^3101~11 Smith Street^^Kew^VIC^3101",
       {"0/-1/UNIQUE/0", "1/0/ALPHANUMERIC_CLONE|COUNTRY/100"}, "1 Smith Street^^KEW^VIC^3101"},
      {"unit prefix and slash",
       "Unit 5, 12 Smith Road^^Kew^VIC^3101^AUS~5/12 Smith Rd^^Kew^VIC^3101^AUS",
       {"0/-1/UNIQUE/0", "1/0/ALPHANUMERIC_CLONE|COUNTRY/100"},
       "Unit 5 12 Smith Road^^KEW^VIC^3101^AUS"},
      {"two empty addresses", "^^^^^^H~^^^^^^H",
       {"0/-1/UNIQUE/0", "1/0/ALPHANUMERIC_CLONE|COUNTRY/100"}, "^^^^^^H"},
      {"AU and AUS", "5 High St^^Kew^VIC^3101^AU~5 High St^^Kew^VIC^3101^AUS",
       {"0/-1/UNIQUE/0", "1/0/ALPHANUMERIC_CLONE|COUNTRY/100"},
       "5 High Street^^KEW^VIC^3101^AU"},
      {"Australia is another country",
       "5 High St^^Kew^VIC^3101^AUS~5 High St^^Kew^VIC^3101^Australia",
       {"0/-1/UNIQUE/0", "1/0/ALPHANUMERIC_CLONE|POSTCODE/90"},
       "5 High Street^^KEW^VIC^3101^AUS"},
      // The later address is the more complete; it goes, but its city, state and postcode move
      // into the blanks of the address kept.
      {"more complete later address", "10 High St~10 High St^^Kew^VIC^3101",
       {"0/-1/UNIQUE/0",
        "1/0/CLONE|STREET+POSTCODE = STREET+BLANKPOSTCODE/70/FILLED=CITY|STATE|POSTCODE"},
       "10 High Street^^KEW^VIC^3101"},
      {"filling never overwrites", "10 High St^^Kew^VIC~10 High St Kew^^^NSW^2000^^H",
       {"0/-1/UNIQUE/0", "1/0/ALPHANUMERIC_CLONE|CITY/70/FILLED=POSTCODE|TYPE"},
       "10 High Street^^KEW^VIC^2000^^H"},
      {"unit prefix stripped", "House 5 Smith St^^Kew^VIC^3101~5 Smith St^^Kew^VIC^3101",
       {"0/-1/UNIQUE/0", "1/0/ALPHANUMERIC_CLONE|COUNTRY/100"},
       "House 5 Smith Street^^KEW^VIC^3101"},
      // Letters beginning "PO" count as a post-office box: the text before the number stays in
      // the key, and nothing matches.
      {"PO street rule", "Portland House 5 Smith St^^kew^VIC^3101~5 Smith St^^kew^VIC^3101",
       {"0/-1/UNIQUE/0", "1/-1/UNIQUE/0"},
       "Portland House 5 Smith St^^kew^VIC^3101~5 Smith St^^kew^VIC^3101"},
      // Nothing repeats: nothing is tidied either.
      {"no match", "5 high st^^kew~PO Box 9^^sydney", {"0/-1/UNIQUE/0", "1/-1/UNIQUE/0"},
       "5 high st^^kew~PO Box 9^^sydney"},
      {"third repeats the first", "5 High St^^Kew~PO Box 9^^Sydney~5 High St^^Kew",
       {"0/-1/UNIQUE/0", "1/-1/UNIQUE/0", "2/0/ALPHANUMERIC_CLONE|COUNTRY/100"},
       "5 High Street^^KEW~P O Box 9^^SYDNEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPIDFixture fixture("Smith^John", c.addresses, "", "");
    TXMLNode root("CLEAN");
    CreateAddressCleaner()->CleanPID(fixture.PID(), &root);
    EXPECT_EQ(RecordOf(root.NodeByName("ADDRESS_TESTS")), c.record);
    EXPECT_EQ(fixture.Field(11), c.after);
  }
}

// Tidying the first round's survivors makes "1 Smith St" "1 Smith Street", which the clone rule
// on streets then finds repeated by "11 Smith Street" (no postcode): a second round takes it, so
// that cleaning again changes nothing.
TEST(AddressCleaner, RepeatsRoundsUntilNothingRepeats) {
  const std::string addresses =
      "1 Smith St^^Kew^VIC^3101~11 Smith Street^^Carlton~5 High St^^Kew~5 High Street^^Kew";
  TPIDFixture fixture("Smith^John", addresses, "", "");
  TXMLNode root("CLEAN");
  CreateAddressCleaner()->CleanPID(fixture.PID(), &root);
  ASSERT_EQ(ChildNames(root), (std::vector<std::string>{"ADDRESS_TESTS", "ADDRESS_TESTS"}));
  EXPECT_EQ(RecordOf(root.Nodes()->GetElement(0)),
            (std::vector<std::string>{"0/-1/UNIQUE/0", "1/-1/UNIQUE/0", "2/-1/UNIQUE/0",
                                      "3/2/ALPHANUMERIC_CLONE|COUNTRY/100"}));
  EXPECT_EQ(RecordOf(root.Nodes()->GetElement(1)),
            (std::vector<std::string>{"0/-1/UNIQUE/0",
                                      "1/0/CLONE|STREET+POSTCODE = STREET+BLANKPOSTCODE/70",
                                      "2/-1/UNIQUE/0"}));
  const std::string once = fixture.Field(11);
  EXPECT_EQ(once, "1 Smith Street^^KEW^VIC^3101~5 High Street^^KEW");
  TPIDFixture list("Smith^John", addresses, "", "");
  EXPECT_TRUE(CreateAddressCleaner()->CleanXADlist(list.PID()->GetPatient_Address_List()));
  EXPECT_EQ(list.Field(11), once);
  CreateAddressCleaner()->CleanPID(fixture.PID(), &root);
  EXPECT_EQ(fixture.Field(11), once);
}

TEST(AddressCleaner, RecordsTheLevelZeroKeyOfEachAddress) {
  TPIDFixture fixture("Smith^John", "^^^^^^H~1 Smith St^^Kew^VIC^3101^AU", "", "");
  TXMLNode root("CLEAN");
  EXPECT_FALSE(CreateAddressCleaner()->CleanRequired(fixture.PID(), &root));
  const TXMLNode* tests = root.NodeByName("ADDRESS_TESTS");
  ASSERT_EQ(tests->Nodes()->ElementCount(), 2);
  // Empty street and city both normalise to "ST"; "AU" is read as "AUS".
  EXPECT_EQ(tests->Nodes()->GetElement(0)->ValueAsString(), "STST");
  EXPECT_EQ(tests->Nodes()->GetElement(1)->ValueAsString(), "1SMTSTKSTVC3101S");
}

TEST(AddressCleaner, CleanRequiredAndCleanXADlistReportWithoutTouchingUniqueLists) {
  struct Case {
    const char* name;
    std::string addresses;
    bool required;
    std::string after;
  };
  const Case cases[] = {
      {"none", "", false, ""},
      {"one", "5 high st^^kew", false, "5 high st^^kew"},
      {"repeat", "5 High St^^Kew~5 High Street^^Kew", true, "5 High Street^^KEW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPIDFixture required("X^Y", c.addresses, "", "");
    TXMLNode root("CLEAN");
    EXPECT_EQ(CreateAddressCleaner()->CleanRequired(required.PID(), &root), c.required);
    EXPECT_EQ(required.Field(11), c.addresses);
    TPIDFixture cleaned("X^Y", c.addresses, "", "");
    EXPECT_EQ(CreateAddressCleaner()->CleanXADlist(cleaned.PID()->GetPatient_Address_List()),
              c.required);
    EXPECT_EQ(cleaned.Field(11), c.after);
  }
}

TEST(AddressCleaner, ComparesStringsByPhoneticKeyAndFormatsWords) {
  EXPECT_TRUE(TCleanAddressPID::CompareStrings("12 Smythe St.", "12 SMITH ST"));
  EXPECT_FALSE(TCleanAddressPID::CompareStrings("12 Smith St", "21 Smith St"));
  EXPECT_EQ(TCleanAddressPID::FormatString("  12 SMITH  st "), "12 Smith St");
  EXPECT_EQ(TCleanAddressPID::FormatString(""), "");
}



// ---------------------------------------------------------------------------------------------
// Numbers

constexpr const char* kNational = "^PRN^PH^^^^0298765432";
constexpr const char* kInternational = "^PRN^PH^^61^2^98765432";
constexpr const char* kOther = "^PRN^PH^^^^0399998888";

TEST(PhoneCleaner, DeletesRepeatedContainedAndEmptyNumbers) {
  struct Case {
    const char* name;
    std::string home;
    std::vector<std::string> record;
    std::string after;
  };
  const Case cases[] = {
      // The 61 form keys as its eight digits, contained in the national number.
      {"national then international", std::string(kNational) + "~" + kInternational,
       {"0/-1/UNIQUE/0/", "1/0/CONTAINED/100/0298765432"},
       "(02) 98765432^PRN^PH^^^02^98765432"},
      {"international then national", std::string(kInternational) + "~" + kNational,
       {"0/-1/CONTAINED/100/", "1/0/CONTAIN/-1/98765432"},
       "(02) 98765432^PRN^PH^^^02^98765432"},
      // The third is contained in the first, but its last comparison, with the second, finds
      // nothing: that is what its node records, and it stays.
      {"unrelated third",
       std::string(kNational) + "~" + kOther + "~" + kInternational,
       {"0/-1/UNIQUE/0/", "1/-1/UNIQUE/0/", "2/0/UNIQUE/0/"},
       "(02) 98765432^PRN^PH^^^02^98765432~(03) 99998888^PRN^PH^^^03^99998888~"
       "61 (2) 98765432^PRN^PH^^61^2^98765432"},
      {"blank later entry", std::string(kNational) + "~^PRN^PH",
       {"0/-1/UNIQUE/0/", "1/0/BLANK/100/"}, "(02) 98765432^PRN^PH^^^02^98765432"},
      {"empty first entry", std::string("^PRN^PH~") + kNational,
       {"0/-1/UNIQUE/0/", "1/-1/UNIQUE/0/"}, "(02) 98765432^PRN^PH^^^02^98765432"},
      // An area code alone is no number: the later entry is blank, and does not contain the
      // first.
      {"empty entry with an area code", std::string("^PRN^PH^^^^02~^PRN^PH^^^0261"),
       {"0/-1/UNIQUE/0/", "1/0/BLANK/100/"}, "02^PRN^PH^^^^02"},
      {"two e-mail entries", "^NET^Internet^a@x.org^^^^^home~^NET^Internet^a@x.org^^^^^home",
       {"0/-1/UNIQUE/0/", "1/0/CLONE/100/"}, "a@x.org home ^NET^Internet^a@x.org^^^^^home"},
      // One address inside another is a different address; only equal texts repeat.
      {"e-mail inside another", "^NET^Internet^a@x.org~^NET^Internet^ba@x.org",
       {"0/-1/UNIQUE/0/", "1/-1/UNIQUE/0/"},
       "a@x.org ^NET^Internet^a@x.org~ba@x.org ^NET^Internet^ba@x.org"},
      {"digits inside an e-mail address", "^PRN^PH^^^^98765432~^NET^Internet^98765432@x.org",
       {"0/-1/UNIQUE/0/", "1/-1/UNIQUE/0/"},
       "98765432^PRN^PH^^^^98765432~98765432@x.org ^NET^Internet^98765432@x.org"},
      // A number written in the full-number text only is a number, kept as written, and its
      // repeat in components goes.
      {"full number only", "(02) 9876 5432~" + std::string(kNational),
       {"0/-1/UNIQUE/0/", "1/0/CLONE/100/"}, "(02) 9876 5432"},
      // The earlier, shorter number goes; the later one, whose full-number text holds the
      // shorter form, is the one that contains it and stays.
      // An area code alone does not make a number: the full-number text still holds it.
      {"full number with an area code only", "(02) 9876 5432^PRN^PH^^^02", {"0/-1/UNIQUE/0/"},
       "(02) 9876 5432^PRN^PH^^^02"},
      {"full number without the area code", "98765432~98765432^PRN^PH^^^02^98765432",
       {"0/-1/CONTAINED/100/", "1/0/CONTAIN/-1/98765432"},
       "(02) 98765432^PRN^PH^^^02^98765432"},
      {"area code replaced", "^PRN^PH^^^07^0298765432", {"0/-1/UNIQUE/0/"},
       "(02) 98765432^PRN^PH^^^02^98765432"},
      {"eight digits not split", "^PRN^PH^^^^98765432^12", {"0/-1/UNIQUE/0/"},
       "98765432 12^PRN^PH^^^^98765432^12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPIDFixture fixture("Smith^John", "", c.home, "");
    TXMLNode root("CLEAN");
    CreatePhoneCleaner()->CleanPID(fixture.PID(), &root);
    EXPECT_EQ(RecordOf(root.NodeByName("HOME_PHONE_TESTS")), c.record);
    EXPECT_EQ(fixture.Field(13), c.after);
    EXPECT_EQ(root.NodeByName("WORK_PHONE_TESTS"), nullptr);
  }
}

// Each number's node carries that number's own digits, whatever the numbers compared before it.
TEST(PhoneCleaner, RecordsTheDigitsOfEachNumber) {
  TPIDFixture fixture("Smith^John", "",
                      "(02) 98765432^PRN^PH^^^02^98765432~(03) 99998888^PRN^PH^^^03^99998888~"
                      "(07) 33334444^PRN^PH^^^07^33334444",
                      "");
  TXMLNode root("CLEAN");
  CreatePhoneCleaner()->CleanPID(fixture.PID(), &root);
  const TXMLNode* tests = root.NodeByName("HOME_PHONE_TESTS");
  ASSERT_NE(tests, nullptr);
  std::vector<std::string> digits;
  for (int index = 0; index < tests->Nodes()->ElementCount(); ++index)
    digits.push_back(tests->Nodes()->GetElement(index)->ValueAsString());
  EXPECT_EQ(digits, (std::vector<std::string>{"0298765432", "0399998888", "0733334444"}));
}

TEST(PhoneCleaner, CleansBothListsAndReportsWhenNoneIsLeft) {
  struct Case {
    const char* name;
    std::string home;
    std::string work;
    std::vector<std::string> children;
    std::string homeAfter;
    std::string workAfter;
  };
  const Case cases[] = {
      {"none", "", "", {"RESULT=No Phones in list"}, "", ""},
      {"only an empty entry", "^PRN", "", {"HOME_PHONE_TESTS", "RESULT=No Phones in list"}, "",
       ""},
      {"both", kNational, std::string(kOther) + "~" + kOther,
       {"HOME_PHONE_TESTS", "WORK_PHONE_TESTS"}, "(02) 98765432^PRN^PH^^^02^98765432",
       "(03) 99998888^PRN^PH^^^03^99998888"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPIDFixture fixture("Smith^John", "", c.home, c.work);
    TXMLNode root("CLEAN");
    CreatePhoneCleaner()->CleanPID(fixture.PID(), &root);
    EXPECT_EQ(ChildNames(root), c.children);
    EXPECT_EQ(fixture.Field(13), c.homeAfter);
    EXPECT_EQ(fixture.Field(14), c.workAfter);
  }
}

TEST(PhoneCleaner, CleanRequiredEvaluatesOnly) {
  struct Case {
    const char* name;
    std::string home;
    std::string work;
    bool required;
    std::vector<std::string> children;
  };
  const Case cases[] = {
      {"home repeats", std::string(kNational) + "~" + kNational, kOther, true,
       {"HOME_PHONE_TESTS"}},
      {"work repeats", kNational, std::string(kOther) + "~" + kOther, true,
       {"HOME_PHONE_TESTS", "WORK_PHONE_TESTS"}},
      {"nothing", kNational, kOther, false, {"HOME_PHONE_TESTS", "WORK_PHONE_TESTS"}},
      {"empty", "", "", false, {"RESULT=No Phones in list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPIDFixture fixture("Smith^John", "", c.home, c.work);
    TXMLNode root("CLEAN");
    EXPECT_EQ(CreatePhoneCleaner()->CleanRequired(fixture.PID(), &root), c.required);
    EXPECT_EQ(ChildNames(root), c.children);
    EXPECT_EQ(fixture.Field(13), c.home);
    EXPECT_EQ(fixture.Field(14), c.work);
  }
}

TEST(PhoneCleaner, CleanXTNListAnswersTrueForEveryListWithAnEntry) {
  struct Case {
    const char* name;
    std::string home;
    bool result;
    std::string after;
  };
  const Case cases[] = {
      {"empty", "", false, ""},
      {"unchanged", "(02) 98765432^PRN^PH^^^02^98765432", true,
       "(02) 98765432^PRN^PH^^^02^98765432"},
      {"repeat", std::string(kNational) + "~" + kNational, true,
       "(02) 98765432^PRN^PH^^^02^98765432"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPIDFixture fixture("Smith^John", "", c.home, "");
    EXPECT_EQ(CreatePhoneCleaner()->CleanXTNList(fixture.PID()->GetPhone_Number_Home_List()),
              c.result);
    EXPECT_EQ(fixture.Field(13), c.after);
  }
}

TEST(PhoneCleaner, LengthCheckKeepsTheNationalDigits) {
  struct Case {
    const char* digits;
    const char* key;
  };
  const Case cases[] = {
      {"", ""},
      {"98765432", "98765432"},
      {"0298765432", "0298765432"},
      {"1298765432", "98765432"},
      {"61298765432", "98765432"},
      {"610298765432", "0298765432"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(TCleanPhonePID::LengthCheck(c.digits), c.key);
  }
}

// ---------------------------------------------------------------------------------------------
// The PID cleaner

TEST(PIDCleaner, CleansAddressesThenNumbersAndNamesTheFirstName) {
  TPIDFixture fixture("smith^John", "5 High St^^Kew~5 High Street^^Kew",
                      std::string(kNational) + "~" + kNational, "");
  TXMLNode root("CLEAN");
  CreatePIDCleaner()->CleanPID(fixture.PID(), &root);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"PATIENT=SMITH,John", "ADDRESS_TESTS",
                                                        "HOME_PHONE_TESTS"}));
  EXPECT_EQ(fixture.Field(5), "smith^John^^^^^L");
  EXPECT_EQ(fixture.Field(11), "5 High Street^^KEW");
  EXPECT_EQ(fixture.Field(13), "(02) 98765432^PRN^PH^^^02^98765432");
}

TEST(PIDCleaner, WithoutANodeMakesTheSameChanges) {
  TPIDFixture withNode("Smith^John", "5 High St^^Kew~5 High Street^^Kew", kNational, "");
  TPIDFixture withoutNode("Smith^John", "5 High St^^Kew~5 High Street^^Kew", kNational, "");
  TXMLNode root("CLEAN");
  CreatePIDCleaner()->CleanPID(withNode.PID(), &root);
  CreatePIDCleaner()->CleanPID(withoutNode.PID(), nullptr);
  for (int field : {5, 11, 13}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(withoutNode.Field(field), withNode.Field(field));
  }
  EXPECT_FALSE(CreatePIDCleaner()->CleanRequired(withoutNode.PID(), nullptr));
}

TEST(PIDCleaner, RecordsAPIDWithoutAddressesOrNumbers) {
  TPIDFixture fixture("Smith^John^^^^^D", "", "", "");
  TXMLNode root("CLEAN");
  EXPECT_FALSE(CreatePIDCleaner()->CleanRequired(fixture.PID(), &root));
  // No name has type "L": fetching the legal name appends an empty one.
  EXPECT_EQ(ChildNames(root),
            (std::vector<std::string>{"PATIENT=,", "ADDRESS_TESTS", "RESULT=No Addresses in list",
                                      "RESULT=No Phones in list"}));
  EXPECT_EQ(fixture.Field(5), "Smith^John^^^^^D~^^^^^^L");
}

TEST(PIDCleaner, CleanRequiredNamesTheFirstNameAndStopsAtTheAddresses) {
  TPIDFixture fixture("Smith^John", "5 High St^^Kew~5 High Street^^Kew",
                      std::string(kNational) + "~" + kNational, "");
  TXMLNode root("CLEAN");
  EXPECT_TRUE(CreatePIDCleaner()->CleanRequired(fixture.PID(), &root));
  EXPECT_EQ(ChildNames(root),
            (std::vector<std::string>{"PATIENT=SMITH,John", "ADDRESS_TESTS"}));
  EXPECT_EQ(fixture.Field(5), "Smith^John^^^^^L");
  EXPECT_EQ(fixture.Field(11), "5 High St^^Kew~5 High Street^^Kew");
  EXPECT_EQ(fixture.Field(13), std::string(kNational) + "~" + kNational);
}

TEST(PIDCleaner, RefusesNullArgumentsWithAnAssertion) {
  TPIDFixture fixture("X^Y", "5 High St", kNational, "");
  TXMLNode root("CLEAN");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {"address node", [&] { CreateAddressCleaner()->CleanPID(fixture.PID(), nullptr); },
       "aXMLNode must be assigned"},
      {"phone node", [&] { CreatePhoneCleaner()->CleanRequired(fixture.PID(), nullptr); },
       "aXMLNode must be assigned"},
      {"PID", [&] { CreatePIDCleaner()->CleanPID(nullptr, &root); }, "aPID must be assigned"},
      {"address PID", [&] { CreateAddressCleaner()->CleanRequired(nullptr, &root); },
       "aPID must be assigned"},
      {"phone PID", [&] { CreatePhoneCleaner()->CleanPID(nullptr, &root); },
       "aPID must be assigned"},
      {"address list", [&] { CreateAddressCleaner()->CleanXADlist(nullptr); },
       "The list to clean must be assigned"},
      {"phone list", [&] { CreatePhoneCleaner()->CleanXTNList(nullptr); },
       "The list to clean must be assigned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRaisesPrefix<EAssertionFailed>(c.call, c.message);
  }
}

}  // namespace
}  // namespace halyard
