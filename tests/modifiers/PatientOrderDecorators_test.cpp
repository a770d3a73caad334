// The patient and order fix-ups: each case a message before and after, whole and single-message.
#include "modifiers/PatientOrderDecorators.h"

#include <gtest/gtest.h>

#include <vector>

#include "ModifierTestSupport.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/segments/HL7ZMEMessageObjects.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The control ID M1 and facility LabFac are plain values that a decorator under test should carry
// through. The referral header below differs in type and control ID only.
const std::string kPatientOrderMSH =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r";
const std::string kPatientOrderREF =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||REF^I12|R1|P|2.3.1\r";
// A valid IHI (Luhn check digit) and a valid Medicare number.
const std::string kPatientOrderIHI = "8003601234567894";
// The ninth digit is a check digit over the first eight, weighted 1, 3, 7, 9 and again 1, 3, 7, 9.
// Here the sum is 2+3+14+27+4+15+42+63 = 170, whose last digit is 0. Changing a single one of the
// first nine digits makes the number invalid and breaks the case that expects it in PID-19.
const std::string kPatientOrderMedicare = "2123456701";

// The batch trailer states a count of 2, so this takes exactly two messages. Each argument must be
// complete, down to its closing carriage return.
std::string PatientOrderBatch(const std::string& first, const std::string& second) {
  return "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + first + second + "BTS|2\rFTS|1\r";
}

class PatientOrderDecoratorsTest : public TModifierFrameworkTest {
 protected:
  PatientOrderDecoratorsTest() { FRegistrar = MakeRef<TFakeHL7Registrar>(); }
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
  // The message source rules are reached through a free function and not through the fixture, so a
  // rule added by one test could still be there in the next. They are released before the base
  // class tears down.
  void TearDown() override {
    ReleaseMsgSrcExceptions();
    TModifierFrameworkTest::TearDown();
  }
};

TEST_F(PatientOrderDecoratorsTest, PatientIdentificationAndPhoneNumbers) {
  const std::string m = kPatientOrderMSH;
  // Fills PID-2 and stops at the start of PID-3, so each case adds only the identifiers it wants
  // to compare with 123^^^LAB^MR.
  const std::string pid2 = "PID|1|123^^^LAB^MR|";
  // Each row gives label, decorator, input, whether only a single message is wanted, and the
  // result. PID-2 counts as present only if ID, authority and type all agree, with case mattering
  // in the authority, so "lab" does not match "LAB". Asking for a single message from a batch
  // returns the first one without its envelope. A missing Medicare number adds an identifier with
  // an empty ID but leaves PID-19 alone. The surgery reference replaces only the first component
  // of OBR-2, and phone cleaning keeps only the digits of component 7, so "12ab3" becomes "123".
  ExpectDecoratorCases({
      {"PID-2 appended to PID-3", "TPID2ToPID3", m + pid2 + "999^^^X^PI\r", false,
       m + pid2 + "999^^^X^PI~123^^^LAB^MR\r"},
      {"PID-2 already in PID-3", "TPID2ToPID3", m + pid2 + "123^^^LAB^MR\r", false,
       m + pid2 + "123^^^LAB^MR\r"},
      {"same ID, other type", "TPID2ToPID3", m + pid2 + "123^^^LAB^PI\r", false,
       m + pid2 + "123^^^LAB^PI~123^^^LAB^MR\r"},
      {"authority compared in case", "TPID2ToPID3", m + pid2 + "123^^^lab^MR\r", false,
       m + pid2 + "123^^^lab^MR~123^^^LAB^MR\r"},
      {"blank PID-2 adds nothing", "TPID2ToPID3", m + "PID|1| ^^^LAB|999\r", false,
       m + "PID|1| ^^^LAB|999\r"},
      {"single message: first PID only", "TPID2ToPID3",
       PatientOrderBatch(m + "PID|1|1||\r", m + "PID|1|2||\r"), true, m + "PID|1|1|1\r"},
      {"valid Medicare into PID-19", "TCopyMedicareNumberToOBRSSNfield",
       m + "PID|1||" + kPatientOrderMedicare + "^^^AUSHIC^MC\r", false,
       m + "PID|1||" + kPatientOrderMedicare + "^^^AUSHIC^MC||||||||||||||||" +
           kPatientOrderMedicare + "\r"},
      {"invalid Medicare keeps PID-19", "TCopyMedicareNumberToOBRSSNfield",
       m + "PID|1||1234^^^AUSHIC^MC||||||||||||||||OLD\r", false,
       m + "PID|1||1234^^^AUSHIC^MC||||||||||||||||OLD\r"},
      {"no Medicare number: an empty slot is prepared", "TCopyMedicareNumberToOBRSSNfield",
       m + "PID|1||999^^^X^PI||||||||||||||||OLD\r", false,
       m + "PID|1||999^^^X^PI~^^^AUSHIC^MC||||||||||||||||OLD\r"},
      {"surgery reference into OBR-2", "TCopyPIDSurgeryReferenceToOBRPlacerOrderID",
       m + "PID|1||S77^^^^SR\rOBR|1|P1^NS^UID|F1\rOBR|2||F2\r", false,
       m + "PID|1||S77^^^^SR\rOBR|1|S77^NS^UID|F1\rOBR|2|S77|F2\r"},
      {"single message: first OBR after the PID", "TCopyPIDSurgeryReferenceToOBRPlacerOrderID",
       m + "OBR|1\rPID|1||S77^^^^SR\rOBR|2\rOBR|3\r", true,
       m + "OBR|1\rPID|1||S77^^^^SR\rOBR|2|S77\rOBR|3\r"},
      {"names of spaces and of a middle name only", "TPopulateEmptyPatientName",
       m + "PID|1||||  ^ ~^^Mid~Smith\r", false,
       m + "PID|1||||NotSupplied^NotSupplied~NotSupplied^NotSupplied^Mid~Smith\r"},
      {"PID phone numbers", "TCleanPIDPhoneNumbers",
       m + "PID|1||||||||||||^PRN^PH^^^^(07) 3333-4444~^^^^^^12ab3|^^^^^^ 55 66\r", false,
       m + "PID|1||||||||||||^PRN^PH^^^^0733334444~^^^^^^123|^^^^^^5566\r"},
      {"other phone numbers, PID untouched", "TCleanNonPIDPhoneNumbers",
       m + "PID|1||||||||||||^^^^^^(07) 1\rORC|RE|||||||||||||^^^^^^1-2|||||||||^^^^^^3 4\r"
           "OBR|1||||||||||||||||^^^^^^(5)\rPRD|RP||||^^^^^^6 7\r",
       false,
       m + "PID|1||||||||||||^^^^^^(07) 1\rORC|RE|||||||||||||^^^^^^12|||||||||^^^^^^34\r"
           "OBR|1||||||||||||||||^^^^^^5\rPRD|RP||||^^^^^^67\r"},
  });
}

TEST_F(PatientOrderDecoratorsTest, IHIsAreQualifiedInTheFirstPIDOfEachMessage) {
  // The IHI stands bare, without authority or type, next to an identifier that is already
  // complete. Only the first should gain ^^^AUSHIC^NI.
  const std::string pid = "PID|1||" + kPatientOrderIHI + "~999^^^X^PI\r";
  const std::string qualified = "PID|1||" + kPatientOrderIHI + "^^^AUSHIC^NI~999^^^X^PI\r";
  const std::string m2 = "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M2|P|2.3.1\r";
  // The first message of the batch has two identical PID segments, and only its first is
  // qualified. The second message has its own PID qualified, so the decorator must start afresh at
  // each MSH.
  ExpectDecoratorCases({
      {"batch keeps its envelope", "TQualifyAUSIHI",
       PatientOrderBatch(kPatientOrderMSH + pid + pid, m2 + pid), false,
       PatientOrderBatch(kPatientOrderMSH + qualified + pid, m2 + qualified)},
      {"single message", "TQualifyAUSIHI", kPatientOrderMSH + pid, true,
       kPatientOrderMSH + qualified},
  });
}

TEST_F(PatientOrderDecoratorsTest, FillerHDFollowsTheMessageSourceExceptionRules) {
  const TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  // The fourth ZME field is the filler to look for and the fifth its replacement: LAB^2184^NATA
  // gives way to NEW^99^L.
  rules->AddRule(Supports<IZME>(
      THL7ComboBase::SegmentFromString("ZME", "ZME|R1|1|LAB^2184^NATA|NEW^99^L|/in||")));
  // This target has neither a namespace nor a universal ID, just the type X, and counts as empty.
  // Such a rule replaces no filler but still lets the OBR's own value overwrite MSH-4.
  rules->AddRule(
      Supports<IZME>(THL7ComboBase::SegmentFromString("ZME", "ZME|R2|1|KEEP^1^L|^^X|/in||")));
  const std::string m = "MSH|^~\\&|Lab|LabFac^1^L|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r";
  const std::string n = "MSH|^~\\&|Lab|NEW^99^L|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r";
  // With a usable target, the replacement goes into OBR-3, ORC-3 and MSH-4, while the order number
  // F1 in front stays. The ORC is rewritten although its own value, OLD, matches no rule, so it is
  // the OBR that decides for the ORC before it. Lower-case "lab" finds no rule, which shows that
  // matching is case-sensitive. With the empty target only MSH-4 changes, from LabFac^1^L to
  // KEEP^1^L.
  ExpectDecoratorCases({
      {"rule with a target", "TOverrideOBRFillerOrderHDWithSourceExceptions",
       m + "ORC|RE||F1^OLD^1^L\rOBR|1||F1^LAB^2184^NATA\r", false,
       n + "ORC|RE||F1^NEW^99^L\rOBR|1||F1^NEW^99^L\r"},
      {"no rule: nothing changes", "TOverrideOBRFillerOrderHDWithSourceExceptions",
       m + "ORC|RE||F1^OLD\rOBR|1||F1^lab^2184^NATA\r", false,
       m + "ORC|RE||F1^OLD\rOBR|1||F1^lab^2184^NATA\r"},
      {"empty target: MSH-4 from OBR-3", "TOverrideOBRFillerOrderHDWithSourceExceptions",
       m + "ORC|RE||F1^OLD\rOBR|1||F1^KEEP^1^L\r", false,
       "MSH|^~\\&|Lab|KEEP^1^L|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
       "ORC|RE||F1^OLD\rOBR|1||F1^KEEP^1^L\r"},
      {"no ORC seen", "TOverrideOBRFillerOrderHDWithSourceExceptions",
       m + "OBR|1||F1^LAB^2184^NATA\r", false, n + "OBR|1||F1^NEW^99^L\r"},
  });
}

// The first decorator fills OBR-4.2 from what the field already holds: FBC becomes FBC^FBC, an
// alternate text is copied forward from component 5, and an empty field gets "Unnamed Report". The
// second copies OBR-4.2 of the first OBR into the first repetition of RF1-4. It adds no RF1 where
// there is none, and a title of one space does not overwrite the existing text. In a batch each
// RF1 takes the title from its own message.
TEST_F(PatientOrderDecoratorsTest, ReportTitles) {
  const std::string m = kPatientOrderMSH;
  const std::string r = kPatientOrderREF;
  ExpectDecoratorCases({
      {"identifier only", "TPopulateEmptyOBRUniversalServiceIdentifierText", m + "OBR|1|||FBC\r",
       false, m + "OBR|1|||FBC^FBC\r"},
      {"alternate text", "TPopulateEmptyOBRUniversalServiceIdentifierText",
       m + "OBR|1|||^^^^Blood count\r", false, m + "OBR|1|||^Blood count^^^Blood count\r"},
      {"empty OBR-4", "TPopulateEmptyOBRUniversalServiceIdentifierText", m + "OBR|1\r", false,
       m + "OBR|1|||^Unnamed Report\r"},
      {"title present", "TPopulateEmptyOBRUniversalServiceIdentifierText", m + "OBR|1|||X^Title\r",
       false, m + "OBR|1|||X^Title\r"},
      {"referral title", "TCommunicareREFReportTitleCustomisation",
       r + "RF1||||LETTER^Old^L~2^Two\rOBR|1|||X^Discharge summary\rOBR|2|||Y^Other\r", false,
       r + "RF1||||LETTER^Discharge summary^L~2^Two\rOBR|1|||X^Discharge summary\r"
           "OBR|2|||Y^Other\r"},
      {"no OBR", "TCommunicareREFReportTitleCustomisation", r + "RF1||||A^B\r", false,
       r + "RF1||||A^B\r"},
      {"blank title", "TCommunicareREFReportTitleCustomisation", r + "RF1||||A^B\rOBR|1|||X^ \r",
       false, r + "RF1||||A^B\rOBR|1|||X^ \r"},
      {"no RF1", "TCommunicareREFReportTitleCustomisation", r + "OBR|1|||X^T\r", false,
       r + "OBR|1|||X^T\r"},
      {"batch envelope kept", "TCommunicareREFReportTitleCustomisation",
       PatientOrderBatch(r + "RF1||||A\rOBR|1|||X^T1\r", r + "RF1||||B\rOBR|1|||X^T2\r"), false,
       PatientOrderBatch(r + "RF1||||A^T1\rOBR|1|||X^T1\r", r + "RF1||||B^T2\rOBR|1|||X^T2\r")},
  });
}

}  // namespace
}  // namespace halyard
