// Referral fix-ups: the structural repair as before/after segment lists, the field repairs on
// one malformed referral followed by a result, the developer-only identity replacement, and
// the two PRD role rearrangements as before/after role lists.
#include "convert/HL7REFMessage_Fixups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convert/HL7ORU2REF.h"
#include "convert/HL7REF2ORU.h"
#include "convert/ReferralTestSupport.h"
#include "core/Exception.h"
#include "hl7/HL7SegmentLine.h"
#include "hl7/HL7TestIdentifiers.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7/types/HL7Validators.h"
#include "platform/KeyStore.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using REFFixupsTest = TReferralConversionTest;

const std::string kREFFixupsHeader =
    "MSH|^~\\&|PMS|CLINIC|RECV|DEST|20240301101500||REF^I12|R1|P|2.3.1^AUS\r";

std::string REFFixupsStructure(const std::string& text) {
  THL7ComboBase combo;
  THL7REFMessageFixer().FixMsgSegmentStructure(text, combo);
  return combo.AsString();
}

TEST_F(REFFixupsTest, StructureGetsRF1AndAnORCAndRXRAroundEachMedication) {
  struct Case {
    const char* name;
    std::string text;
    const char* names;
    const char* messageType;
  };
  const Case cases[] = {
      {"I13 without RF1, two bare medications",
       "MSH|^~\\&|PMS|CLINIC|||20240301||REF^I13|R1|P|2.3.1\rPID|1\r"
       "RXO|ASP^Aspirin^L||||||^take with food\rRXO|PAR^Paracetamol^L\r",
       "MSH RF1 PID ORC RXO RXR ORC RXO RXR", "REF^I12"},
      {"complete referral", kREFFixupsHeader + "RF1|A\rPID|1\rORC|NW\rRXO|ASP\rRXR|PO\r",
       "MSH RF1 PID ORC RXO RXR", "REF^I12"},
      {"a result is no referral", "MSH|^~\\&|LAB||||||ORU^R01|M1|P|2.3.1\rPID|1\rRXO|ASP\r",
       "MSH PID RXO", "ORU^I12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fixed = REFFixupsStructure(c.text);
    EXPECT_EQ(ReferralTestNames(fixed), c.names);
    EXPECT_EQ(ReferralTestField(fixed, "MSH", 0, 9), c.messageType);
  }
  const std::string fixed = REFFixupsStructure(cases[0].text);
  EXPECT_EQ(ReferralTestField(fixed, "ORC", 0, 1), "OK");
  EXPECT_EQ(ReferralTestField(fixed, "ORC", 0, 7), "^^^^^^^take with food");
  EXPECT_EQ(ReferralTestField(fixed, "RXR", 0, 1), "^Not specified");
  EXPECT_EQ(ReferralTestField(fixed, "RXR", 1, 1), "^Not specified");
  EXPECT_EQ(ReferralTestField(fixed, "RF1", 0, 1), "");
}

class REFFixupsFieldTest : public REFFixupsTest {
 protected:
  TScopedTimeZone FZone{"Australia/Brisbane"};
};

TEST_F(REFFixupsFieldTest, RepairsFieldsOfTheReferralAndLeavesTheFollowingResultAlone) {
  const std::string provider = ProviderNumber("234567", '1');
  const std::string result =
      "MSH|^~\\&|LAB|LABFAC|||20240301||ORU^R01|M2|P|2.3.1^AUS\r"
      "PID|1||^999^^AUTH\r"
      "OBR|1||||||20240101\r";
  const std::string text =
      kREFFixupsHeader +
      "PRD|ZZ~RP|Name^Pat|||(07) 1234 5678^WPN^PH^^^^^^Office||XYZ^" + provider + "\r"
      "PID|1||^12345^^AUTH~777^^^AUTH||Smith^Jane|||||4^Aboriginal\r" +
      SegmentLine("OBR", {{1, "1"}, {4, "^ letter "}, {7, "20240101"}, {27, "^^^^^R"}}) + "\r" +
      result;
  const std::string fixed = THL7REFMessageFixer().FixREFMessage(text);
  EXPECT_EQ(ReferralTestNames(fixed), "MSH RF1 PRD PID OBR MSH PID OBR");
  const std::string rf16 = ReferralTestField(fixed, "RF1", 0, 6);
  EXPECT_TRUE(IsValidGUIDText(rf16.substr(0, 36))) << rf16;
  struct Row {
    const char* segment;
    int occurrence;
    int field;
    std::string expected;
  };
  const std::string zoned = "20240301101500+1000";
  const Row rows[] = {
      {"MSH", 0, 4, "HOMEAF"},
      {"MSH", 0, 12, "2.3.1^AUS&&ISO^AS4700.6&&L"},
      {"RF1", 0, 6, rf16.substr(0, 36) + "^HOMEAF"},
      {"RF1", 0, 7, zoned},
      {"RF1", 0, 9, zoned},
      {"PRD", 0, 1, "ZZ^^HL70286~RP^Referring Provider^HL70286"},
      {"PRD", 0, 5, "(07) 1234 5678^WPN^PH^^^^0712345678"},
      {"PRD", 0, 7, provider + "^" + provider},
      {"PID", 0, 3, "12345^^^AUTH^^HOMEAF~777^^^AUTH"},
      {"PID", 0, 10, "4^Aboriginal^NHDD-1"},
      {"OBR", 0, 3, rf16.substr(0, 36) + "^HOMEAF"},
      {"OBR", 0, 4, "Letter^Letter^L"},
      // A set observation date is replaced by the message date as well.
      {"OBR", 0, 7, zoned},
      {"OBR", 0, 22, zoned},
      {"OBR", 0, 27, "^^^" + zoned + "^^R"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.segment) + "[" + std::to_string(row.occurrence) + "]-" +
                 std::to_string(row.field));
    EXPECT_EQ(ReferralTestField(fixed, row.segment, row.occurrence, row.field), row.expected);
  }
  // From the result's header on nothing is repaired (its trigger event is the structural
  // repair's, which gives every message "I12").
  EXPECT_EQ(ReferralTestField(fixed, "MSH", 1, 4), "LABFAC");
  EXPECT_EQ(ReferralTestField(fixed, "MSH", 1, 9), "ORU^I12");
  EXPECT_EQ(ReferralTestField(fixed, "PID", 1, 3), "^999^^AUTH");
  EXPECT_EQ(ReferralTestField(fixed, "OBR", 1, 7), "20240101");
}

TEST_F(REFFixupsFieldTest, OrderDatesFollowTheReferralsEffectiveDate) {
  const std::string text = kREFFixupsHeader + "RF1||||||ID1^FAC|20240229|||\rPID|1\rOBR|1\r";
  const std::string fixed = THL7REFMessageFixer().FixREFMessage(text);
  EXPECT_EQ(ReferralTestField(fixed, "OBR", 0, 7), "20240229+1000");
  EXPECT_EQ(ReferralTestField(fixed, "OBR", 0, 3), "ID1^HOMEAF");
  EXPECT_EQ(ReferralTestField(fixed, "RF1", 0, 9), "20240301101500+1000");
}

TEST_F(REFFixupsTest, SegmentsBeforeAnyHeaderFailMSHIsNil) {
  // Inside a batch envelope, before the first message's header.
  for (const char* segment : {"RF1|A\r", "PID|1\r", "OBR|1\r"}) {
    SCOPED_TRACE(segment);
    ExpectRaisesPrefix<Exception>(
        [&] {
          THL7REFMessageFixer().FixREFMessage(
              "FHS|^~\\&|PMS|CLINIC|||20240301||||F1\rBHS|^~\\&|PMS|CLINIC|||20240301||||B1\r" +
              std::string(segment) + kREFFixupsHeader + "BTS|1\rFTS|1\r");
        },
        "MSH is nil");
  }
}

class REFFixupsDeveloperTest : public REFFixupsTest {
 protected:
  void SetUp() override {
    REFFixupsTest::SetUp();
    SetKeyStoreFiles(FFolder.File("user-registry"), FFolder.File("machine-registry"));
  }
  void TearDown() override {
    SetKeyStoreFiles("", "");
    REFFixupsTest::TearDown();
  }
  ScopedFolder FFolder{"refdevmode"};
};

TEST_F(REFFixupsDeveloperTest, IdentityReplacementAnswersOnlyInDeveloperMode) {
  const std::string provider = ProviderNumber("234567", '1');
  const std::string text = kREFFixupsHeader + "RF1|A\rPRD|RP|Doc^Dan|||||" + provider +
                           "\rPID|1||2950156481^^^AUSHIC~800360000000000^^^AUSHIC||Smith^Jane||"
                           "19800101|F\r";
  ExpectRaises<EHL7AccessException>([&] { THL7REFMessageFixer().HackPIDPRDdetails(text); },
                                    kHackPIDPRDDeveloperOnly);

  TKeyStore(krCurrentUser).WriteString("Software\\Quandrel", "developermode", "WQZ");
  const std::string hacked = THL7REFMessageFixer().HackPIDPRDdetails(text);
  const std::string providerID = ReferralTestField(hacked, "PRD", 0, 7);
  const std::string patientID = ReferralTestField(hacked, "PID", 0, 3);
  EXPECT_NE(providerID, provider);
  EXPECT_EQ(patientID.find('~'), std::string::npos) << patientID;
  const std::string patientNumber = patientID.substr(0, patientID.find('^'));
  EXPECT_EQ(patientNumber.size(), 10u);
  EXPECT_EQ(ReferralTestField(hacked, "PID", 0, 8), "M");
  EXPECT_NE(ReferralTestField(hacked, "PID", 0, 7), "19800101");
  EXPECT_NE(ReferralTestField(hacked, "PID", 0, 5), "Smith^Jane");
  // Test data only: none of the values is a real identifier.
  EXPECT_FALSE(IsProviderIdentifier(providerID));
  EXPECT_FALSE(IsValidMedicareNumber(patientNumber));
  EXPECT_FALSE(IsValidIHI(patientNumber));
}

// The roles of each PRD, "|" between PRDs.
std::string REFFixupsRoles(const std::string& text) {
  std::string roles;
  for (int index = 0;; ++index) {
    const std::string field = ReferralTestField(text, "PRD", index, 1);
    if (field == "<none>") return roles;
    std::string codes;
    std::size_t start = 0;
    while (start <= field.size()) {
      const std::size_t end = std::min(field.find('~', start), field.size());
      const std::string role = field.substr(start, end - start);
      if (!codes.empty()) codes += ",";
      codes += role.substr(0, role.find('^'));
      start = end + 1;
    }
    roles += (index == 0 ? "" : "|") + codes;
  }
}

std::string REFFixupsPRDs(const std::vector<std::string>& roles, bool pidFirst = false) {
  std::string text = kREFFixupsHeader + "RF1|A\r";
  if (pidFirst) text += "PID|1\r";
  for (std::size_t index = 0; index < roles.size(); ++index)
    text += "PRD|" + roles[index] + "|Name" + std::to_string(index + 1) +
            "|Street^^City|LOC|^WPN^PH^^^07^1234|EMAIL|ID" + std::to_string(index + 1) +
            "~ALT|20240101|20241231\r";
  if (!pidFirst) text += "PID|1\r";
  return text;
}

TEST_F(REFFixupsTest, MultiRolePRDsAreSplitOnePerRole) {
  const std::string text = REFFixupsPRDs({"RP~AP~CP", "IR"});
  THL7ComboBase combo;
  THL7REFMessageFixer().ConvertPRDRolesToSeparatePRDs(text, combo);
  const std::string split = combo.AsString();
  EXPECT_EQ(REFFixupsRoles(split), "RP|CP|AP|IR");
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    for (int field = 2; field <= 9; ++field)
      EXPECT_EQ(ReferralTestField(split, "PRD", index, field),
                ReferralTestField(text, "PRD", 0, field));
  }
  // Repeated roles give a PRD each; a PRD at the end of the text is split too.
  THL7ComboBase repeated;
  THL7REFMessageFixer().ConvertPRDRolesToSeparatePRDs(REFFixupsPRDs({"CP~CP", ""}), repeated);
  EXPECT_EQ(REFFixupsRoles(repeated.AsString()), "CP|CP|");
  THL7ComboBase tail;
  THL7REFMessageFixer().ConvertPRDRolesToSeparatePRDs(REFFixupsPRDs({"RP~AP", "IR~CP"}, true),
                                                      tail);
  EXPECT_EQ(REFFixupsRoles(tail.AsString()), "RP|AP|IR|CP");
}

TEST_F(REFFixupsTest, RolesAreRewrittenForOlderReceivers) {
  struct Case {
    std::vector<std::string> roles;
    const char* expected;
  };
  const Case cases[] = {
      {{"AP"}, "RP,AP"},
      {{"AP", "CP~RP"}, "AP|RP,CP"},
      {{"RP~AP"}, "RP,AP"},
      {{"IR"}, "RT,IR"},
      {{"RP", "IR~CP"}, "RP|CP,IR"},
      {{"RP", "RT", "IR~CP"}, "RP|CP|RT,IR"},
      {{"RP", "RT~CP", "IR~CP"}, "RP|CP|RT,IR"},
      {{"RP", "IR~PP"}, "RP|RT,PP,IR"},
      {{"RP", "CP~IR"}, "RP|RT,IR"},
      {{"RP", "PP~IR~rt"}, "RP|rt,IR,PP"},
      {{"RP", "RT", "PP~IR"}, "RP|CP|RT,IR"},
      {{"RP", "rt~IR"}, "RP|rt,IR"},
      // No IR: only the referring provider is looked at.
      {{"AP", "RT~CP"}, "RP,AP|RT,CP"},
      {{"RP", "CP"}, "RP|CP"},
      // Role-less PRDs are passed over; repeated roles count once where they are looked for.
      {{"", "IR"}, "|RT,IR"},
      {{"IR~IR"}, "RT,IR,IR"},
      {{"RP", "RT~RT", "IR~CP"}, "RP|CP,RT|RT,IR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.roles));
    THL7ComboBase combo;
    THL7REFMessageFixer().PRDAddressingBackwardsCompatibility(REFFixupsPRDs(c.roles), combo);
    EXPECT_EQ(REFFixupsRoles(combo.AsString()), c.expected);
  }
  // IR then RT: the addressee leads with RT and moves to just before the PID.
  THL7ComboBase moved;
  THL7REFMessageFixer().PRDAddressingBackwardsCompatibility(
      REFFixupsPRDs({"IR~RT", "RP", "CP"}), moved);
  EXPECT_EQ(REFFixupsRoles(moved.AsString()), "RP|CP|RT,IR");
  EXPECT_EQ(ReferralTestNames(moved.AsString()), "MSH RF1 PRD PRD PRD PID");
  EXPECT_EQ(ReferralTestField(moved.AsString(), "PRD", 2, 2), "Name1");
  EXPECT_EQ(ReferralTestField(moved.AsString(), "PRD", 0, 1), "RP");

  // From after the PID it moves back to just before it, never before the header…
  THL7ComboBase after;
  THL7REFMessageFixer().PRDAddressingBackwardsCompatibility(
      REFFixupsPRDs({"RP", "IR~RT"}, true), after);
  EXPECT_EQ(ReferralTestNames(after.AsString()), "MSH RF1 PRD PID PRD");
  EXPECT_EQ(ReferralTestField(after.AsString(), "PRD", 0, 1).substr(0, 2), "RT");
  // …and never into the next message.
  THL7ComboBase batch;
  THL7REFMessageFixer().PRDAddressingBackwardsCompatibility(
      kREFFixupsHeader + "RF1|A\rPRD|IR~RT|Addressee\r" + REFFixupsPRDs({"RP"}), batch);
  EXPECT_EQ(ReferralTestNames(batch.AsString()), "MSH RF1 PRD MSH RF1 PRD PID");
  EXPECT_EQ(ReferralTestField(batch.AsString(), "PRD", 0, 2), "Addressee");
}

// Texts that read as HL7 but whose copies would not: a header whose repetition separator is the
// field separator or whose delimiters are letters or control bytes, and a segment named like a
// header in lower case, which a copy turns into a header. Every text operation of the
// conversions refuses them before writing.
TEST_F(REFFixupsTest, EveryTextConversionRefusesHeadersThatCannotBeWrittenBack) {
  const std::string body = "RF1|A\rPRD|IR~RT\rPID|1\rOBR|1||H1\rOBX|1|ST|N^N^L||x\r";
  const struct {
    std::string text;
    const char* message;
  } texts[] = {
      {"MSH|^|\\&|PMS|CLINIC|||20240301||REF^I12|R1|P|2.3.1\r" + body,
       "Invalid delimilters in MSH/FHS Segment"},
      // Letters as delimiters.
      {"MSH|^~SH|PMS|CLINIC|||20240301||REF^I12|R1|P|2.3.1\r" + body,
       "Invalid delimilters in MSH/FHS Segment"},
      // A control character (the bold marker) and a non-ASCII byte as delimiters.
      {"MSH|^~\xff\x02|PMS|CLINIC|||20240301||REF^I12|R1|P|2.3.1\r" + body,
       "Invalid delimilters in MSH/FHS Segment"},
      {kREFFixupsHeader + "mSH|^~\\&|PMS|CLINIC\r" + body, "Invalid header segment name mSH"},
      // A header with no field after its encoding characters is written back too short.
      {"MSH|^~\\&|\r" + body, "Invalid MSH - too short"},
  };
  THL7REFMessageFixer fixer;
  using TOperation = std::function<void(const std::string&, THL7ComboBase&)>;
  const TOperation operations[] = {
      [&](const std::string& text, THL7ComboBase&) { fixer.FixREFMessage(text); },
      [&](const std::string& text, THL7ComboBase& out) {
        fixer.FixMsgSegmentStructure(text, out);
      },
      [&](const std::string& text, THL7ComboBase& out) {
        fixer.ConvertPRDRolesToSeparatePRDs(text, out);
      },
      [&](const std::string& text, THL7ComboBase& out) {
        fixer.PRDAddressingBackwardsCompatibility(text, out);
      },
      [&](const std::string& text, THL7ComboBase& out) {
        CreateREFToORUConverter()->ConvertREF2ORU(text, out, true);
      },
      [&](const std::string& text, THL7ComboBase& out) {
        THL7ConvertORU_REF::ConvertMsg2Ref(text, out.HL7Decoder(), false, nullptr);
      },
      [&](const std::string& text, THL7ComboBase& out) {
        THL7ConvertNZORU_REF::ConvertMsg2Ref(text, out.HL7Decoder(), false, nullptr);
      },
  };
  for (const auto& bad : texts) {
    int index = 0;
    for (const TOperation& operation : operations) {
      SCOPED_TRACE(std::string(bad.message) + " / " + std::to_string(index++));
      THL7ComboBase out;
      ExpectRaises<EHL7ParserException>([&] { operation(bad.text, out); }, bad.message);
      EXPECT_EQ(out.AsString(), "");
    }
  }
}

}  // namespace
}  // namespace halyard
