// Referrals handed on as result letters: a referral with two history groups, allergies,
// medication and referring, intended and consulting providers checked field by field, then the
// filler numbers, the service identifier, display segments, envelopes and bad input as tables.
#include "convert/HL7REF2ORU.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/ReferralTestSupport.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7client/handlers/DREFHandler.h"
#include "support/OrderedDoses.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

struct TREF2ORUReferral {
  std::string originating = "REF1^CLINIC";
  std::string firstFiller = "H1";
  std::string firstService = "^Letter^L";
  bool secondGroup = true;
  bool allergies = true;
  bool medication = true;
  bool visit = true;
  bool displayOnly = false;  // the first group holds only a display segment
  std::string extraPRDs;     // after the three providers
  std::string medicationRXO = "RXO|ASP^Aspirin^L|100||mg^milligram^L";

  std::string Text() const {
    std::string text =
        "MSH|^~\\&|PMS|CLINIC|RECV|DEST|20240301101500||REF^I12^REF_I12|R1|P|2.3.1^AUS\r"
        "RF1|A^Accepted^HL70283|R^Routine^HL70280|GRF^General^HL70281|||" +
        originating + "|20240301||20240302|REA^Reason^L|EXT1^EXTNS\r"
        "PRD|RP^Referring Provider^HL70286|Ref^Rita|||||RPID\r"
        "PRD|IR^Intended Recipient^HL70286|Rec^Ian|||||IRID\r"
        "PRD|CP^Consulting Provider^HL70286|Con^Cora|||||CPID\r" +
        extraPRDs + "PID|1||123456^^^HOSP||Smith^Jane||19800101|F\r";
    if (allergies)
      text +=
          "AL1|1|DA|PEN^Penicillin^L|SV^Severe^L|Rash|20200101\r"
          "AL1|2|DA|NUT^Peanut^L||Swelling|20210101\r";
    const std::string display =
        "OBX|2|ED|HTML^Display format in HTML^AUSPDI||^text^html^A^<p>x</p>||||||F\r";
    text += "OBR|1||" + firstFiller + "|" + firstService +
            "|||20240301|||||||||||||||||||||||||AUTH&Auth&Amy\r";
    if (displayOnly) {
      text += display;
    } else {
      text += "OBX|1|FT|NOTE^Note^L|1|History one||||||F\r" + display;
    }
    if (secondGroup)
      text +=
          "OBR|2||H2|CODE^Group two^L|||20240305\r"
          "OBX|1|ST|NOTE2^Note^L||History two||||||F\r";
    if (visit) text += "PV1|1|O\r";
    if (medication)
      text +=
          "ORC|NW||||||^BD^^20240101\r" +
          medicationRXO + "\rRXR|PO\r";
    return text;
  }
};

using REF2ORUTest = TReferralConversionTest;

// The letters of `ref`, without an envelope.
std::string REF2ORULetters(const std::string& ref) {
  THL7ComboBase combo;
  CreateREFToORUConverter()->ConvertREF2ORU(ref, combo, false);
  return combo.AsString();
}

// The segments of letter `index` (from 0) of the letters text.
std::string REF2ORULetter(const std::string& letters, int index) {
  std::string letter;
  int current = -1;
  for (const std::string& line : ReferralTestLines(letters)) {
    if (line.rfind("MSH", 0) == 0) ++current;
    if (current == index) letter += line + "\r";
  }
  return letter;
}

TEST_F(REF2ORUTest, LetterPerHistoryGroupWithAllergiesHistoryMedicationAndReferralDetails) {
  const std::string letters = REF2ORULetters(TREF2ORUReferral().Text());
  const std::string first = REF2ORULetter(letters, 0);
  const std::string second = REF2ORULetter(letters, 1);
  EXPECT_EQ(REF2ORULetter(letters, 2), "");
  EXPECT_EQ(ReferralTestNames(first),
            "MSH PID PV1 ORC OBR OBX OBX OBX OBX OBX OBX OBX OBX OBX OBX OBX OBX OBX OBX OBX");
  struct Row {
    const char* segment;
    int occurrence;
    int field;
    std::string expected;
  };
  const std::string lns = "^^LN^116680003^^SCT";
  const Row rows[] = {
      {"MSH", 0, 9, "ORU^R01^ORU_R01"},
      {"PID", 0, 3, "123456^^^HOSP"},
      {"PV1", 0, 9, "IRID^Rec^Ian"},
      {"ORC", 0, 1, "RE"},
      {"ORC", 0, 2, "EXT1^EXTNS"},
      {"ORC", 0, 3, "H1"},
      {"ORC", 0, 12, "IRID^Rec^Ian"},
      {"OBR", 0, 1, "1"},
      {"OBR", 0, 2, "EXT1^EXTNS"},
      {"OBR", 0, 3, "H1"},
      {"OBR", 0, 4, "REFCONVERSION^Letter^L"},
      {"OBR", 0, 7, "20240301"},
      {"OBR", 0, 16, "IRID^Rec^Ian"},
      {"OBR", 0, 22, "20240301"},
      {"OBR", 0, 24, "PHY"},
      {"OBR", 0, 27, "^^^20240301"},
      {"OBR", 0, 28, "IRID^Rec^Ian"},
      {"OBR", 0, 32, "CPID&Con&Cora"},
      // Allergies, group 2.
      {"OBX", 0, 1, "1"},
      {"OBX", 0, 2, "CE"},
      {"OBX", 0, 3, "15431-0" + lns},
      {"OBX", 0, 4, "2"},
      {"OBX", 0, 5, "370860007^Allergies^SCT"},
      {"OBX", 0, 11, "F"},
      {"OBX", 1, 2, "ST"},
      {"OBX", 1, 3, "PEN^Penicillin^L"},
      {"OBX", 1, 4, "2.1"},
      {"OBX", 1, 5, "Rash"},
      {"OBX", 1, 14, "20200101"},
      {"OBX", 2, 3, "272141005^Severity^SCT"},
      {"OBX", 2, 4, "2.1.1"},
      {"OBX", 2, 5, "SV^Severe^L"},
      {"OBX", 3, 1, "4"},
      {"OBX", 3, 4, "2.2"},
      {"OBX", 3, 5, "Swelling"},
      // Clinical history, group 3.
      {"OBX", 4, 3, "8251-1" + lns},
      {"OBX", 4, 4, "3"},
      {"OBX", 4, 5, "250171008^Clinical History and observation Findings^SCT"},
      {"OBX", 5, 2, "TS"},
      {"OBX", 5, 3, "^Letter^L"},
      {"OBX", 5, 4, "3.1"},
      {"OBX", 5, 5, "20240301"},
      {"OBX", 5, 16, "AUTH^Auth^Amy^^^^^^^^^^L"},
      {"OBX", 6, 1, "7"},
      {"OBX", 6, 3, "NOTE^Note^L"},
      {"OBX", 6, 4, "3.1.1"},
      // Medication, group 4.
      {"OBX", 7, 3, "8262-8" + lns},
      {"OBX", 7, 4, "4"},
      // The bold markers around the text are written as highlight escapes.
      {"OBX", 7, 5, "161656000^\\H\\Regular Medication\\N\\^SCT"},
      {"OBX", 8, 2, "NM"},
      {"OBX", 8, 3, "ASP^Aspirin^L"},
      {"OBX", 8, 4, "4.1"},
      {"OBX", 8, 5, "100"},
      {"OBX", 8, 6, "mg^milligram^L"},
      {"OBX", 8, 14, "20240101"},
      {"OBX", 9, 3, "SIG^Sig^L"},
      {"OBX", 9, 4, "4.1.1"},
      {"OBX", 9, 5, "BD"},
      // Referral information, under the medication's group number.
      {"OBX", 10, 3, "8264-4" + lns},
      {"OBX", 10, 4, "4"},
      {"OBX", 10, 5, "3457005^\\H\\Referral Info\\N\\^SCT"},
      {"OBX", 11, 3, "309012006^Referral Status^SCT"},
      {"OBX", 11, 4, "4.1"},
      {"OBX", 11, 5, "A^Accepted^HL70283"},
      {"OBX", 12, 3, "260870009^Priority^SCT"},
      {"OBX", 12, 5, "R^Routine^HL70280"},
      {"OBX", 13, 3, "40378004^Referral reason^SCT"},
      {"OBX", 13, 4, "4.3"},
      {"OBX", 13, 5, "REA^Reason^L"},
      // The display segment last, under the history's sub-ID.
      {"OBX", 14, 1, "15"},
      {"OBX", 14, 3, "HTML^Display format in HTML^AUSPDI"},
      {"OBX", 14, 4, "3.1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.segment) + "[" + std::to_string(row.occurrence) + "]-" +
                 std::to_string(row.field));
    EXPECT_EQ(ReferralTestField(first, row.segment, row.occurrence, row.field), row.expected);
  }
  EXPECT_EQ(ReferralTestField(second, "ORC", 0, 3), "H2");
  EXPECT_EQ(ReferralTestField(second, "OBR", 0, 4), "CODE^Group two^L");
  EXPECT_EQ(ReferralTestField(second, "OBR", 0, 7), "20240305");
  EXPECT_EQ(ReferralTestField(second, "OBX", 5, 4), "3.2");
  EXPECT_EQ(ReferralTestField(second, "OBX", 6, 4), "3.2");
}

TEST_F(REF2ORUTest, FillerNumberComesFromTheGroupsOrTheReferralIdentifier) {
  struct Case {
    const char* name;
    std::string originating;
    std::string firstFiller;
    bool secondGroup;
    const char* first;   // ORC-3 of letter 1; empty: a GUID
    const char* second;  // ORC-3 of letter 2
  };
  const Case cases[] = {
      {"every group numbered", "REF1^CLINIC", "H1", true, "H1", "H2"},
      {"one group unnumbered", "REF1^CLINIC", "", true, "REF1-1^CLINIC", "REF1-2^CLINIC"},
      {"one group", "REF1^CLINIC", "H1", false, "REF1^CLINIC", "<none>"},
      {"one group, no referral identifier", "", "H1", false, "", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TREF2ORUReferral referral;
    referral.originating = c.originating;
    referral.firstFiller = c.firstFiller;
    referral.secondGroup = c.secondGroup;
    const std::string letters = REF2ORULetters(referral.Text());
    const std::string first = ReferralTestField(REF2ORULetter(letters, 0), "ORC", 0, 3);
    if (*c.first) {
      EXPECT_EQ(first, c.first);
    } else {
      EXPECT_EQ(first.size(), 36u) << first;
    }
    EXPECT_EQ(ReferralTestField(REF2ORULetter(letters, 1), "ORC", 0, 3), c.second);
    EXPECT_EQ(ReferralTestField(REF2ORULetter(letters, 0), "OBR", 0, 3), first);
  }
}

TEST_F(REF2ORUTest, ServiceIdentifierOfTheLetter) {
  const struct {
    const char* service;
    const char* expected;
  } cases[] = {
      {"^ letter ^L", "REFCONVERSION^Letter^L"},
      {"^LETTER", "REFCONVERSION^Letter^L"},
      {"^Referral to surgeon^L", "REFCONVERSION^Referral^L"},
      {"", "REFCONVERSION^Referral^L"},
      {"SURG^Letter^L", "SURG^Letter^L"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    TREF2ORUReferral referral;
    referral.firstService = c.service;
    EXPECT_EQ(ReferralTestField(REF2ORULetters(referral.Text()), "OBR", 0, 4), c.expected);
  }
}

TEST_F(REF2ORUTest, GroupWithOnlyADisplaySegmentEndsAfterIt) {
  TREF2ORUReferral referral;
  referral.displayOnly = true;
  const std::string first = REF2ORULetter(REF2ORULetters(referral.Text()), 0);
  EXPECT_EQ(ReferralTestNames(first), "MSH PID PV1 ORC OBR OBX OBX OBX OBX OBX");
  EXPECT_EQ(ReferralTestField(first, "OBX", 4, 3), "HTML^Display format in HTML^AUSPDI");
  // The set ID the next observation would take.
  EXPECT_EQ(ReferralTestField(first, "OBX", 4, 1), "5");
}

TEST_F(REF2ORUTest, GroupNumbersAndHeaderCodesWithoutAllergiesOrMedication) {
  TREF2ORUReferral referral;
  referral.allergies = false;
  referral.medication = false;
  referral.visit = false;
  referral.secondGroup = false;
  const std::string letter = REF2ORULetters(referral.Text());
  // No visit but an addressee: a PV1 with the addressee alone.
  EXPECT_EQ(ReferralTestField(letter, "PV1", 0, 9), "IRID^Rec^Ian");
  EXPECT_EQ(ReferralTestField(letter, "PV1", 0, 2), "");
  EXPECT_EQ(ReferralTestField(letter, "OBX", 0, 3), "15431-0^^LN^116680003^^SCT");
  EXPECT_EQ(ReferralTestField(letter, "OBX", 0, 4), "2");
  EXPECT_EQ(ReferralTestField(letter, "OBX", 2, 4), "2.1.1");
  EXPECT_EQ(ReferralTestField(letter, "OBX", 3, 3), "8251-1^^LN^116680003^^SCT");
  EXPECT_EQ(ReferralTestField(letter, "OBX", 3, 4), "3");
  EXPECT_EQ(ReferralTestField(letter, "OBX", 4, 4), "3.1");
}

TEST_F(REF2ORUTest, EnvelopesAroundTheLetters) {
  const std::string ref = TREF2ORUReferral().Text();
  const TRef<IConvertREF2ORU> converter = CreateREFToORUConverter();
  const std::string text = converter->ConvertREF2ORU(ref);
  EXPECT_EQ(ReferralTestNames(text).substr(0, 11), "FHS BHS MSH");
  EXPECT_EQ(ReferralTestNames(text).substr(ReferralTestNames(text).size() - 7), "BTS FTS");

  // A container that already has its file header gets no second envelope from the text form…
  THL7ComboBase combo;
  combo.LoadFromString(text);
  converter->ConvertREF2ORU(ref, combo, true);
  std::string names = ReferralTestNames(combo.AsString());
  EXPECT_EQ(names.find("FHS", 1), std::string::npos) << names;
  // …while the one-referral form always adds one.
  const TRef<IREFAccess> access = CreateREFAccess(ref);
  THL7ComboBase single;
  converter->ConvertREF2ORU(access->GetREF(), single, true);
  names = ReferralTestNames(single.AsString());
  EXPECT_EQ(names.substr(0, 7), "FHS BHS");
  EXPECT_EQ(names.substr(names.size() - 7), "BTS FTS");
}

TEST_F(REF2ORUTest, ProvidersWithoutRolesOrAlreadyCopiedReceiveOneCopy) {
  TREF2ORUReferral referral;
  referral.extraPRDs =
      "PRD||Plain^Pat|||||PLAINID\r"
      "PRD|PP^Primary^HL70286|Again^Ian|||||irid\r"
      "PRD|RP^Referring Provider^HL70286|Last^Rob|||||LASTRP\r";
  const std::string letter = REF2ORULetter(REF2ORULetters(referral.Text()), 0);
  // IRID once (irid is the same ID ignoring case), the role-less provider after it; the last
  // referring provider interprets.
  EXPECT_EQ(ReferralTestField(letter, "OBR", 0, 28), "IRID^Rec^Ian~PLAINID^Plain^Pat");
  EXPECT_EQ(ReferralTestField(letter, "OBR", 0, 32), "LASTRP&Last&Rob");
}

// The letter's dose observation is the dose every reader of the order shows: one number with its
// units, a range as a structured number, anything else as its text.
TEST_F(REF2ORUTest, TheDoseObservationCarriesTheDoseOrdered) {
  for (const TOrderedDose& dose : OrderedDoses()) {
    SCOPED_TRACE(dose.Name);
    TREF2ORUReferral referral;
    referral.secondGroup = false;
    referral.allergies = false;
    referral.medicationRXO = dose.RXO;
    std::string observation = "<none>";
    for (const std::string& line : ReferralTestLines(REF2ORULetters(referral.Text()))) {
      if (ReferralTestField(line, "OBX", 0, 3) != "D1^Drug one^L") continue;
      observation = ReferralTestField(line, "OBX", 0, 2) + "|" +
                    ReferralTestField(line, "OBX", 0, 5) + "|" +
                    ReferralTestField(line, "OBX", 0, 6);
    }
    EXPECT_EQ(observation, dose.Letter);
  }
}

TEST_F(REF2ORUTest, BadReferralsPassTheReadersErrorAndWriteNothing) {
  const std::string header = "MSH|^~\\&|PMS|CLINIC|||20240301||REF^I12|R1|P|2.3.1\r";
  const std::string cases[] = {
      header + "PID|1\r",
      // A history group without observations.
      header + "RF1|A\rPRD|IR\rPID|1\rOBR|1||H1\r",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    THL7ComboBase combo;
    ExpectRaisesPrefix<Exception>(
        [&] { CreateREFToORUConverter()->ConvertREF2ORU(text, combo, true); },
        "REF Message structure invalid:");
    EXPECT_EQ(combo.AsString(), "");
  }
}

}  // namespace
}  // namespace halyard
