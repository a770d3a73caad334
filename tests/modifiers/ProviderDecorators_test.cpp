// The provider fix-ups: each case a message before and after.
#include "modifiers/ProviderDecorators.h"

#include <gtest/gtest.h>

#include <vector>

#include "ModifierTestSupport.h"
#include "hl7/HL7RegistrarFake.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const std::string kProviderORU = "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r";
// Used where a decorator must tell referrals from results, since several here act on one of the
// two types only.
const std::string kProviderREF = "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||REF^I12|R1|P|2.3.1\r";

// The count is written to the batch trailer as given and not worked out from the text, so the
// caller has to pass the number of MSH segments in messages.
std::string ProviderBatch(const std::string& messages, int count) {
  return "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + messages + "BTS|" + std::to_string(count) + "\rFTS|1\r";
}

class ProviderDecoratorsTest : public TModifierFrameworkTest {
 protected:
  ProviderDecoratorsTest() { FRegistrar = MakeRef<TFakeHL7Registrar>(); }
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
};

// One input goes through four settings of the same decorator. PV1-7 repeats, so both of its names
// must be handled, and the name in the PRD has no ID in front, so its parts sit one component
// earlier than in the other fields.
TEST_F(ProviderDecoratorsTest, FormatXCNFollowsTheConfiguredFormatInEveryProviderField) {
  // The provider fields of the walk: PV1-7, ORC-12, OBR-28 and OBR-16, and the PRD's name.
  const std::string before = kProviderORU +
                             "PV1|1|O||||||1^Smith^John^Paul^^Dr.~2^Lee^Ann^^^Dr..\r"
                             "ORC|RE|||||||||||3^Roe^Bob^Ted^^Prof.\r"
                             "OBR|1|||||||||||||||4^Doe^Jane^Kay^^Dr.||||||||||||5^Ng^Al^Bo^^Ms.\r"
                             "PRD|RP|Kim^Eve^Fay^^Dr.\r";
  // Format 0 removes one trailing dot from the prefix: "Dr." becomes "Dr" but "Dr.." becomes
  // "Dr.". Format 3 also cuts given and middle names to initials, so John^Paul becomes J^P, and
  // Ann without a middle name becomes just A. Format 8 keeps the ID, family name and given initial
  // and drops the rest.
  struct Case {
    int Format;
    std::string After;
  } cases[] = {
      {0, kProviderORU + "PV1|1|O||||||1^Smith^John^Paul^^Dr~2^Lee^Ann^^^Dr.\r"
                         "ORC|RE|||||||||||3^Roe^Bob^Ted^^Prof\r"
                         "OBR|1|||||||||||||||4^Doe^Jane^Kay^^Dr||||||||||||5^Ng^Al^Bo^^Ms\r"
                         "PRD|RP|Kim^Eve^Fay^^Dr\r"},
      {3, kProviderORU + "PV1|1|O||||||1^Smith^J^P^^Dr~2^Lee^A^^^Dr.\r"
                         "ORC|RE|||||||||||3^Roe^B^T^^Prof\r"
                         "OBR|1|||||||||||||||4^Doe^J^K^^Dr||||||||||||5^Ng^A^B^^Ms\r"
                         "PRD|RP|Kim^E^F^^Dr\r"},
      {8, kProviderORU + "PV1|1|O||||||1^Smith^J~2^Lee^A\r"
                         "ORC|RE|||||||||||3^Roe^B\r"
                         "OBR|1|||||||||||||||4^Doe^J||||||||||||5^Ng^A\r"
                         "PRD|RP|Kim^E\r"},
      // A format not in the table only loses the dot.
      {42, kProviderORU + "PV1|1|O||||||1^Smith^John^Paul^^Dr~2^Lee^Ann^^^Dr.\r"
                          "ORC|RE|||||||||||3^Roe^Bob^Ted^^Prof\r"
                          "OBR|1|||||||||||||||4^Doe^Jane^Kay^^Dr||||||||||||5^Ng^Al^Bo^^Ms\r"
                          "PRD|RP|Kim^Eve^Fay^^Dr\r"},
  };
  for (const Case& c : cases) {
    // The rows all carry the label "format", so the trace is what tells which setting failed.
    SCOPED_TRACE(c.Format);
    // Each pass overwrites the previous format, so nothing has to be cleared between passes.
    FGlobal->Set("SERVER", "XCN_DRNAME_DISPLAYFORMAT", std::to_string(c.Format));
    ExpectDecoratorCases({{"format", "TFormatXCN", before, false, c.After}});
  }
}

TEST_F(ProviderDecoratorsTest, HelixLimitsCountUTF16UnitsAndCutTheNameContextInOrder) {
  // Leaves room for exactly one more UTF-16 unit below the family name limit of 50. An e-acute
  // takes two bytes but one unit, so it fits and the x after it is cut. The emoji takes two units,
  // which would make 51, so it is dropped whole and 49 letters remain.
  const std::string a49(49, 'a');
  const std::string family51(51, 'F');
  // Identifier and text are sized to share the name context's limit of 100: after 60 for the
  // identifier 40 are left, so the 50 letters of text50 are cut to 40. The separator between them
  // is not counted, or the case of exactly 100 could not stay whole.
  const std::string id60(60, 'I');
  const std::string text50(50, 'T');
  const std::string m = kProviderORU;
  // The name context is filled from the left, so later subcomponents are lost first: once 100
  // units are used, the system and alternate parts are emptied. An identifier of 101 uses up the
  // whole limit by itself and leaves no room even for a text of one letter. Elsewhere the limit
  // goes by component: the family name is held to 50 and the prefix to 10, both in PID-5 and, for
  // the family name, in the provider field OBR-16.
  ExpectDecoratorCases({
      {"51 characters keep 50", "THelixXCNNameLengthLimit",
       m + "PID|1||||" + family51 + "^" + std::string(10, 'g') + "^^^DrDrDrDrDrX\r", false,
       m + "PID|1||||" + family51.substr(0, 50) + "^" + std::string(10, 'g') + "^^^DrDrDrDrDr\r"},
      {"a two-byte letter counts once", "THelixXCNNameLengthLimit",
       m + "PID|1||||" + a49 + "\xC3\xA9x\r", false, m + "PID|1||||" + a49 + "\xC3\xA9\r"},
      {"a character beyond the BMP is not split", "THelixXCNNameLengthLimit",
       m + "PID|1||||" + a49 + "\xF0\x9F\x98\x80\r", false, m + "PID|1||||" + a49 + "\r"},
      {"name context: identifier whole, text cut, the rest emptied", "THelixXCNNameLengthLimit",
       m + "PID|1||||Smith^^^^^^^^" + id60 + "&" + text50 + "&SYS&ALT&ALTTEXT&ALTSYS\r", false,
       m + "PID|1||||Smith^^^^^^^^" + id60 + "&" + text50.substr(0, 40) + "\r"},
      {"name context of 100 stays", "THelixXCNNameLengthLimit",
       m + "PID|1||||Smith^^^^^^^^" + id60 + "&" + std::string(40, 'T') + "\r", false,
       m + "PID|1||||Smith^^^^^^^^" + id60 + "&" + std::string(40, 'T') + "\r"},
      {"identifier over 100", "THelixXCNNameLengthLimit",
       m + "PID|1||||Smith^^^^^^^^" + std::string(101, 'I') + "&T\r", false,
       m + "PID|1||||Smith^^^^^^^^" + std::string(100, 'I') + "\r"},
      {"provider fields too", "THelixXCNNameLengthLimit",
       m + "OBR|1|||||||||||||||1^" + family51 + "\r", false,
       m + "OBR|1|||||||||||||||1^" + family51.substr(0, 50) + "\r"},
  });
}

TEST_F(ProviderDecoratorsTest, CopyDoctorsOrderingProviderAndProviderNumbers) {
  const std::string m = kProviderORU;
  const std::string five = "1^A~2^B~3^C~4^D~5^E";
  // Ends where OBR-16, the ordering provider, begins. Twelve more bars lead from there to OBR-28,
  // the copy doctors, which the rows that count from "OBR|1" reach with 27 bars.
  const std::string copies = "OBR|1|||||||||||||||";
  // For a single message the limit of five applies to the first OBR, and a second OBR keeps its
  // six. The ordering provider row replaces only the first repetition of OBR-16, so 8^Kept stays.
  // The referral row leaves OBR-16 empty although a copy doctor is at hand. In the last row the
  // number is copied into the second component in place of X, but a provider number already there,
  // 0001234W, is kept, and so is an entry whose ID is no provider number.
  ExpectDecoratorCases({
      {"six copy doctors keep five", "TRestrictCopyDoctorsTo5",
       m + "OBR|1" + std::string(27, '|') + five + "~6^F\r", false,
       m + "OBR|1" + std::string(27, '|') + five + "\r"},
      {"exactly five stay", "TRestrictCopyDoctorsTo5",
       m + "OBR|1" + std::string(27, '|') + five + "\r", false,
       m + "OBR|1" + std::string(27, '|') + five + "\r"},
      {"single message: first OBR only", "TRestrictCopyDoctorsTo5",
       m + "OBR|1" + std::string(27, '|') + five + "~6^F\rOBR|2" + std::string(27, '|') + five +
           "~6^F\r",
       true,
       m + "OBR|1" + std::string(27, '|') + five + "\rOBR|2" + std::string(27, '|') + five +
           "~6^F\r"},
      {"ordering provider from the first copy doctor",
       "TPopulateNZORUOrderingProviderFromFirstCopyDoctor",
       m + copies + "9^Old~8^Kept" + std::string(12, '|') + "1^A~2^B\r", false,
       m + copies + "1^A~8^Kept" + std::string(12, '|') + "1^A~2^B\r"},
      {"already the first copy doctor", "TPopulateNZORUOrderingProviderFromFirstCopyDoctor",
       m + copies + "1^A" + std::string(12, '|') + "1^A~2^B\r", false,
       m + copies + "1^A" + std::string(12, '|') + "1^A~2^B\r"},
      {"not in a referral", "TPopulateNZORUOrderingProviderFromFirstCopyDoctor",
       kProviderREF + copies + std::string(12, '|') + "1^A\r", false,
       kProviderREF + copies + std::string(12, '|') + "1^A\r"},
      {"provider number into the type of ID", "TMedTechPutProviderIDinCheckDigitField",
       m + "PRD|RP||||||2540617F^X~2540617F^0001234W~NOTANUMBER^X\r", false,
       m + "PRD|RP||||||2540617F^2540617F~2540617F^0001234W~NOTANUMBER^X\r"},
  });
}

// Runs both role decorators through the same checks: a result alone, a referral alone, then the
// two in one batch.
TEST_F(ProviderDecoratorsTest, PRDRolesAreRebuiltInReferralsOnly) {
  const std::string oru = kProviderORU + "PRD|RT~RP|Smith^John\r";
  const std::string referral = kProviderREF + "RF1\rPRD|RT~RP|Smith^John||||1234W^PRN\r";
  for (const char* decorator : {"TReorderPRDRoles", "TPRDSegmentPerRole"}) {
    SCOPED_TRACE(decorator);
    ExpectDecoratorCases({{"a result passes unchanged", decorator, oru, false, oru}});
    // The referral's own output becomes the yardstick for the batch, so the loop needs no expected
    // text for each decorator. The check after it makes sure something changed, as otherwise the
    // batch comparison would also pass for a decorator that does nothing.
    const std::string one =
        MessageModifierFactory()->CreateSingleDecorator(referral, decorator)->HL7Response(false);
    EXPECT_NE(one, referral);
    const std::string batch =
        MessageModifierFactory()
            ->CreateSingleDecorator(ProviderBatch(oru + referral, 2), decorator)
            ->HL7Response(false);
    // The result must come through untouched beside a referral that is rewritten, which proves
    // that the type is judged for each message and not once for the batch.
    EXPECT_EQ(batch, ProviderBatch(oru + one, 2));
  }
  // Roles RT and RP become two segments in their original order, each with a full copy of the name
  // and the PRD-7 identifier. The bare RF1 comes back as "RF1|", so the message is written out
  // anew and not patched in place.
  EXPECT_EQ(
      MessageModifierFactory()
          ->CreateSingleDecorator(referral, "TPRDSegmentPerRole")
          ->HL7Response(false),
      kProviderREF + "RF1|\rPRD|RT|Smith^John||||1234W^PRN\rPRD|RP|Smith^John||||1234W^PRN\r");
  // Three matches the three referrals given to TPRDSegmentPerRole: alone in the loop, in the
  // batch, and in the check just above. Another referral run through it in this test would raise
  // the number.
  EXPECT_EQ(FLog->CallsWith(3, "About to generate a PRD segment per PRD role").size(), 3u);
}

}  // namespace
}  // namespace halyard
