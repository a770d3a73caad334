// Result letters turned into referrals: the Australian profile field by field on a letter with
// two orders, copies and a signature, the New Zealand differences, the edge cases of the
// referral segment and the providers, the refusals, and the send road's installed conversion.
#include "convert/HL7ORU2REF.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "convert/ReferralTestSupport.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7SegmentLine.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/HL7TestIdentifiers.h"
#include "hl7/model/Allergies.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7TypesBase.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/send/ORUToREFConversion.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const std::string kORU2REFConsultant = ProviderNumber("234567", '1');
const std::string kORU2REFCopy = ProviderNumber("345678", '2');
const std::string kORU2REFAuthor = ProviderNumber("456789", '3');

struct TORU2REFLetter {
  std::string priority = "S";
  std::string service = "LETTER^Clinical letter^L";
  std::string filler = "F1^LAB^1.2.3^ISO";
  std::string author;  // OBR-32, empty: the default author
  std::string copies;  // OBR-28, empty: consultant and one copy
  bool withORC = true;
  bool withPV1 = true;

  std::string Text() const {
    const std::string authorField =
        author.empty() ? kORU2REFAuthor + "&Author&Alan&B&&Dr" : author;
    const std::string copyField =
        copies.empty() ? kORU2REFConsultant + "^Consult^Carl~" + kORU2REFCopy + "^Copy^Cathy"
                       : copies;
    std::string text =
        "MSH|^~\\&|PMS|CLINIC^1.2.3^ISO|RECV|DEST|20240301101500||ORU^R01^ORU_R01|M1|P|"
        "2.3.1^AUS\r"
        "PID|1||123456^^^HOSP||Smith^Jane||19800101|F\r";
    if (withPV1) text += "PV1|1|O|||||||" + kORU2REFConsultant + "^Consult^Carl^^^Dr\r";
    if (withORC) text += "ORC|RE|PL1|F1^LAB\r";
    text += SegmentLine("OBR", {{1, "7"},
                                {2, "PL1"},
                                {3, filler},
                                {4, service},
                                {7, "20240301"},
                                {22, "20240302"},
                                {27, "^^^20240301^^" + priority},
                                {28, copyField},
                                {32, authorField}}) +
            "\r";
    text += "OBX|1|FT|TEXT^Body^L||Dear colleague||||||F\r";
    text += "OBR|3|PL2|F2|OTHER^Second^L|||20240303\r";
    text += "OBX|1|ST|NOTE^Note^L||Second order||||||F\r";
    text += "OBX|2|ST|SIGNATURE_HEADER^Signature^L||signed||||||F\r";
    text += "OBX|3|ED|QD_SIGNATURE_V1^Signature^L||^AP^^Base64^AAAA||||||F\r";
    return text;
  }
};

// Allergies of the clinical history: two AL1 segments, with the writes counted.
class TORU2REFAllergies : public TebAllergies {
 public:
  TORU2REFAllergies() {
    for (const char* code : {"PEN", "NUT"}) {
      const TRef<IAL1> al1 = Supports<IAL1>(THL7ComboBase::NewSegment("AL1"));
      al1->getAllergy_Code_Mnemonic_Description()->SetIdentifier(code);
      AddAL1(al1);
    }
  }
  void WriteToMessage(THL7Translator& translator) override {
    TebAllergies::WriteToMessage(translator);
    FWrites += AL1Count();
  }
  int FWrites = 0;
};

using ORU2REFTest = TReferralConversionTest;

std::string ORU2REFAustralian(const std::string& oru, bool strip = false,
                              const TRef<IQDAllergies>& allergies = nullptr) {
  return THL7ConvertORU_REF::ConvertMsg2Ref(oru, strip, allergies);
}

std::string ORU2REFNewZealand(const std::string& oru, bool strip = false) {
  THL7Combo combo;
  THL7ConvertNZORU_REF::ConvertMsg2Ref(oru, combo.HL7Decoder(), strip, nullptr);
  return combo.AsString();
}

TEST_F(ORU2REFTest, AustralianReferralCarriesHeaderReferralProvidersOrdersAndVisit) {
  const auto allergies = MakeRef<TORU2REFAllergies>();
  const std::string ref = ORU2REFAustralian(TORU2REFLetter().Text(), true, allergies);
  EXPECT_EQ(ReferralTestNames(ref), "MSH RF1 PRD PRD PRD PID AL1 AL1 ORC OBR OBX OBR OBX PV1");
  struct Row {
    const char* segment;
    int occurrence;
    int field;
    std::string expected;
  };
  const Row rows[] = {
      {"MSH", 0, 9, "REF^I12^REF_I12"},
      {"MSH", 0, 12, "2.3.1^AUS^AS4700.6"},
      {"MSH", 0, 10, "M1"},
      {"RF1", 0, 1, "P^Pending^HL70283"},
      {"RF1", 0, 2, "S^Stat^HL70280"},
      {"RF1", 0, 3, "SEU^Shared EHR Update^HL70281"},
      {"RF1", 0, 4, "UHR^Update Health Record^HL70282"},
      {"RF1", 0, 6, "F1^HOMEAF"},
      {"RF1", 0, 7, "20240301"},
      {"RF1", 0, 9, "20240302"},
      {"RF1", 0, 10, "O^^HL70336"},
      {"PRD", 0, 1, "AP^Authoring Provider^HL71155~RP^Referring Provider^HL71155"},
      {"PRD", 0, 2, "Author^Alan^B^^Dr"},
      {"PRD", 0, 7, kORU2REFAuthor + "^AUSHICPR"},
      {"PRD", 1, 1, "IR^Intended Recipient^HL71155~CP^Consulting provider^HL71155"},
      {"PRD", 1, 2, "Consult^Carl^^^Dr"},
      {"PRD", 1, 7, kORU2REFConsultant + "^AUSHICPR"},
      {"PRD", 2, 1, "CP^Consulting Provider^HL71155"},
      {"PRD", 2, 2, "Copy^Cathy"},
      {"PRD", 2, 7, kORU2REFCopy + "^AUSHICPR"},
      {"PID", 0, 3, "123456^^^HOSP"},
      {"ORC", 0, 1, "LI"},
      {"ORC", 0, 3, "F1^LAB"},
      {"OBR", 0, 1, "1"},
      {"OBR", 0, 3, "F1^LAB^1.2.3^ISO"},
      {"OBR", 1, 1, "2"},
      {"OBR", 1, 3, "F2"},
      {"OBX", 0, 5, "Dear colleague"},
      {"OBX", 1, 3, "NOTE^Note^L"},
      {"PV1", 0, 2, "O"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.segment) + "[" + std::to_string(row.occurrence) + "]-" +
                 std::to_string(row.field));
    EXPECT_EQ(ReferralTestField(ref, row.segment, row.occurrence, row.field), row.expected);
  }
  EXPECT_EQ(allergies->FWrites, 2);
  EXPECT_EQ(ReferralTestField(ref, "AL1", 0, 3), "PEN");
  EXPECT_EQ(ReferralTestField(ref, "AL1", 1, 3), "NUT");
}

TEST_F(ORU2REFTest, ReferralSegmentFollowsTheFirstOrder) {
  struct Case {
    std::string service;
    std::string priority;
    const char* type;
    const char* dispositions;
    const char* priorityCE;
  };
  const Case cases[] = {
      {"^Specialist REFERRAL^L", "A", "GRF^General Referral^HL70281",
       "WR^Send written report^HL70282~RP^Return patient after evaluation^HL70282",
       "A^ASAP^HL70280"},
      {"^rEfErRaL letter^L", "s", "GRF^General Referral^HL70281",
       "WR^Send written report^HL70282~RP^Return patient after evaluation^HL70282",
       "R^Routine^HL70280"},
      {"^Discharge summary^L", "", "SEU^Shared EHR Update^HL70281",
       "UHR^Update Health Record^HL70282", "R^Routine^HL70280"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service + " / " + c.priority);
    TORU2REFLetter letter;
    letter.service = c.service;
    letter.priority = c.priority;
    const std::string ref = ORU2REFAustralian(letter.Text());
    EXPECT_EQ(ReferralTestField(ref, "RF1", 0, 3), c.type);
    EXPECT_EQ(ReferralTestField(ref, "RF1", 0, 4), c.dispositions);
    EXPECT_EQ(ReferralTestField(ref, "RF1", 0, 2), c.priorityCE);
  }
}

TEST_F(ORU2REFTest, EmptyFillerNumberGivesAGUIDOrA14CharacterBase64Identifier) {
  TORU2REFLetter letter;
  letter.filler = "";
  const std::string au = ReferralTestField(ORU2REFAustralian(letter.Text()), "RF1", 0, 6);
  EXPECT_EQ(au.size(), 36u + std::string("^HOMEAF").size()) << au;
  EXPECT_EQ(au.substr(8, 1), "-");
  const std::string nz = ReferralTestField(ORU2REFNewZealand(letter.Text()), "RF1", 0, 6);
  // 14 characters and the sending facility (14 + 6 <= 30).
  ASSERT_EQ(nz.size(), 14u + std::string("^CLINIC").size()) << nz;
  EXPECT_EQ(nz.substr(14), "^CLINIC");
  EXPECT_EQ(nz.find('='), std::string::npos);
  const std::string identifier = NewNZReferralIdentifier();
  EXPECT_EQ(identifier.size(), 14u);
  EXPECT_NE(identifier, NewNZReferralIdentifier());
}

TEST_F(ORU2REFTest, ProvidersFromInterpreterConsultantAndCopies) {
  struct Case {
    const char* name;
    std::string author;
    std::string copies;
    bool withPV1;
    const char* names;
    const char* firstRoles;
    const char* firstIdentifier;  // PRD-7 of the first PRD
  };
  const Case cases[] = {
      // A prefix alone names nobody: no author PRD.
      {"prefix only", "&&&&&Dr", "", true, "MSH RF1 PRD PRD PID ORC OBR OBX OBR OBX OBX OBX PV1",
       "IR^Intended Recipient^HL71155~CP^Consulting provider^HL71155", nullptr},
      // The consultant again among the copies: one CP PRD, for the other copy.
      {"consultant among copies", "", "", true,
       "MSH RF1 PRD PRD PRD PID ORC OBR OBX OBR OBX OBX OBX PV1", nullptr, nullptr},
      // An unknown identifier: the author is kept under the PKI key namespace.
      {"unknown author identifier", "XYZ&Writer&Wendy", "", true, nullptr, nullptr,
       "XYZ^AUSPKIKEY"},
      // No visit: the addressee is empty, and both copies differ from it.
      {"no visit", "", "", false, "MSH RF1 PRD PRD PRD PRD PID ORC OBR OBX OBR OBX OBX OBX",
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TORU2REFLetter letter;
    letter.author = c.author;
    letter.copies = c.copies;
    letter.withPV1 = c.withPV1;
    const std::string ref = ORU2REFAustralian(letter.Text());
    if (c.names) {
      EXPECT_EQ(ReferralTestNames(ref), c.names);
    }
    if (c.firstRoles) {
      EXPECT_EQ(ReferralTestField(ref, "PRD", 0, 1), c.firstRoles);
    }
    if (c.firstIdentifier) {
      EXPECT_EQ(ReferralTestField(ref, "PRD", 0, 7), c.firstIdentifier);
    }
  }
  TORU2REFLetter noVisit;
  noVisit.withPV1 = false;
  EXPECT_EQ(ReferralTestField(ORU2REFAustralian(noVisit.Text()), "PRD", 1, 7), "^AUSPKIKEY");
  // The consultant is not repeated among the copies, the other copy is.
  const std::string ref = ORU2REFAustralian(TORU2REFLetter().Text());
  EXPECT_EQ(ReferralTestField(ref, "PRD", 2, 2), "Copy^Cathy");
}

TEST_F(ORU2REFTest, AuthorKnownOnlyByNumberIsCompletedFromTheProviderCache) {
  TORU2REFLetter letter;
  letter.author = kORU2REFAuthor;
  const std::string ref = ORU2REFAustralian(letter.Text());
  EXPECT_EQ(Registrar->FCompletedPRDs, std::vector<std::string>{kORU2REFAuthor});
  EXPECT_EQ(ReferralTestField(ref, "PRD", 0, 2), "FROMCACHE");
}

TEST_F(ORU2REFTest, SignatureIsLeftOutWhenAskedAndAlwaysInTheNewZealandProfile) {
  const std::string oru = TORU2REFLetter().Text();
  struct Case {
    const char* name;
    std::string ref;
    int observations;
  };
  const Case cases[] = {
      {"AU kept", ORU2REFAustralian(oru, false), 4},
      {"AU stripped", ORU2REFAustralian(oru, true), 2},
      {"NZ not asked", ORU2REFNewZealand(oru, false), 2},
      {"NZ asked", ORU2REFNewZealand(oru, true), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int count = 0;
    for (const std::string& line : ReferralTestLines(c.ref)) count += line.rfind("OBX", 0) == 0;
    EXPECT_EQ(count, c.observations);
  }
}

TEST_F(ORU2REFTest, NewZealandProfileDiffersInHeaderPriorityAndProviders) {
  TORU2REFLetter letter;
  letter.priority = "T";
  letter.withORC = false;
  const std::string ref = ORU2REFNewZealand(letter.Text());
  EXPECT_EQ(ReferralTestNames(ref), "MSH RF1 PRD PRD PID ORC OBR OBX OBR OBX PV1");
  EXPECT_EQ(ReferralTestField(ref, "MSH", 0, 12), "2.4^NZL^1.0");
  EXPECT_EQ(ReferralTestField(ref, "RF1", 0, 2), "U^Urgent^99NZPriority");
  EXPECT_EQ(ReferralTestField(ref, "RF1", 0, 3), "GRF^General Referral^HL70281");
  EXPECT_EQ(ReferralTestField(ref, "RF1", 0, 4), "UHR^Update Health Record^HL70282");
  EXPECT_EQ(ReferralTestField(ref, "RF1", 0, 6), "F1^CLINIC^1.2.3^ISO");
  EXPECT_EQ(ReferralTestField(ref, "PRD", 0, 1), "RP^Referring Provider^99NZPRRL");
  // The interpreter's name names a practitioner number's type "UPIN".
  EXPECT_EQ(ReferralTestField(ref, "PRD", 0, 7), kORU2REFAuthor + "^UPIN");
  EXPECT_EQ(ReferralTestField(ref, "PRD", 0, 2), "Author^Alan^B^^Dr");
  EXPECT_EQ(ReferralTestField(ref, "PRD", 1, 1), "RT^Referred to Provider^99NZPRRL");
  EXPECT_EQ(ReferralTestField(ref, "PRD", 1, 2), "Consult^Carl");
  EXPECT_EQ(ReferralTestField(ref, "ORC", 0, 1), "IN");
  EXPECT_EQ(ReferralTestField(ref, "ORC", 0, 3), "F1^LAB^1.2.3^ISO");

  letter.service = "^REFERRAL^L";
  letter.priority = "R";
  const std::string referral = ORU2REFNewZealand(letter.Text());
  EXPECT_EQ(ReferralTestField(referral, "RF1", 0, 2), "R^Routine^99NZPriority");
  EXPECT_EQ(ReferralTestField(referral, "RF1", 0, 4),
            "WR^Send Written Report^HL70282~RP^Return Patient after Evaluation^HL70282");
}

TEST_F(ORU2REFTest, ResultWithoutOrderIsRefusedBeforeAnythingIsWritten) {
  const std::string oru =
      "MSH|^~\\&|PMS|CLINIC|RECV|DEST|20240301||ORU^R01|M1|P|2.3.1\r"
      "PID|1||123456\r";
  for (bool nz : {false, true}) {
    SCOPED_TRACE(nz ? "NZ" : "AU");
    THL7Combo combo;
    combo.LoadFromString("MSH|^~\\&|KEEP|||||||ADT^A08|K1|P|2.3.1\r");
    const std::string before = combo.AsString();
    ExpectRaisesPrefix<Exception>(
        [&] {
          if (nz)
            THL7ConvertNZORU_REF::ConvertMsg2Ref(oru, combo.HL7Decoder(), false, nullptr);
          else
            THL7ConvertORU_REF::ConvertMsg2Ref(oru, combo.HL7Decoder(), false, nullptr);
        },
        "Assertion failure");
    EXPECT_EQ(combo.AsString(), before);
  }
}

TEST_F(ORU2REFTest, FileConversionNeedsExactlyOneMessage) {
  ScopedFolder folder;
  const std::string in = folder.Path() + "/in.hl7";
  const std::string out = folder.Path() + "/out.hl7";
  const std::string oru = TORU2REFLetter().Text();
  std::ofstream(in, std::ios::binary) << oru;
  THL7ConvertORU_REF::ConvertORUFile(in, out, true, nullptr);
  std::stringstream written;
  written << std::ifstream(out, std::ios::binary).rdbuf();
  EXPECT_EQ(ReferralTestField(written.str(), "MSH", 0, 9), "REF^I12^REF_I12");

  const std::string other = folder.Path() + "/other.hl7";
  std::ofstream(in, std::ios::binary) << oru << oru;
  ExpectRaisesPrefix<Exception>(
      [&] { THL7ConvertORU_REF::ConvertORUFile(in, other, true, nullptr); },
      "Message count should be 1");
  EXPECT_FALSE(std::ifstream(other).good());
}

TEST_F(ORU2REFTest, SendRoadSeamConvertsThroughTheInstalledProfile) {
  ASSERT_TRUE(ORUToREFConversionAvailable());
  const std::string oru = TORU2REFLetter().Text();
  TReferralConversionOptions options;
  options.StripSignature = true;
  EXPECT_EQ(ORUToREFConversion()->ConvertMsg2Ref(oru, options), ORU2REFAustralian(oru, true));
  options.NewZealand = true;
  EXPECT_EQ(ReferralTestField(ORUToREFConversion()->ConvertMsg2Ref(oru, options), "MSH", 0, 12),
            "2.4^NZL^1.0");
  // A composed letter in a container goes out as a referral.
  THL7Combo combo;
  combo.LoadFromString(oru);
  options.NewZealand = false;
  ConvertComboToREF(combo, options);
  EXPECT_EQ(ReferralTestField(combo.AsString(), "MSH", 0, 9), "REF^I12^REF_I12");
}

}  // namespace
}  // namespace halyard
