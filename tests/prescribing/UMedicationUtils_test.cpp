/*
 * Checks the conversions between prescribing enumerations and their texts, the label an authority
 * number gets in each state, and the reading of a script type from an RXO segment. The text tables
 * are indexed by enumerator value, so one loop covers writing and reading together. Readers come
 * in two kinds: some raise EQDException with the refused text quoted, others answer a default
 * value. RaisedMessage turns a raise into a string that can be compared, and RXOOf turns HL7 text
 * into a segment, which lets most cases be written as plain data.
 */
#include "prescribing/UMedicationUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ebException.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"

namespace halyard {
namespace {

// Runs the call and gives back the message of the EQDException it raises. The closing text matches
// no expected message, so a call that raises nothing fails the comparison visibly. An exception of
// another type is not caught here and fails the test.
template <class F>
std::string RaisedMessage(F&& call) {
  try {
    call();
  } catch (const EQDException& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

TEST(MedicationUtils, RestrictionTypeTexts) {
  const char* texts[] = {"Unrestricted", "Restricted", "AuthorityRequired", "Streamlined",
                         "Section100"};
  // The count comes from the code under test while the table has five texts, so a new restriction
  // type needs a new text here, or the loop reads past the array.
  for (int i = 0; i < kRestrictionTypeCount; ++i) {
    const auto value = static_cast<TRestrictionType>(i);
    EXPECT_EQ(RestrictionTypeToStr(value), texts[i]);
    EXPECT_EQ(StrToRestrictionType(texts[i]), value);
  }
  // Case is ignored but spacing is not: "authorityrequired" is read, "Authority Required" is
  // refused.
  EXPECT_EQ(StrToRestrictionType("authorityrequired"), TRestrictionType::rtAuthorityRequired);
  EXPECT_EQ(RaisedMessage([] { StrToRestrictionType("Authority Required"); }),
            "Unknown restriction type \"Authority Required\".");
  EXPECT_EQ(RaisedMessage([] { StrToRestrictionType(""); }), "Unknown restriction type \"\".");
}

TEST(MedicationUtils, AuthorityTypeTexts) {
  const char* texts[] = {"All",          "InWriting",    "Telephone",
                         "Emergency",    "Electronic",   "Streamlined",
                         "Restricted",   "None",         "NotSpecified",
                         "IncreaseMaximumQuantity", "IncreaseNumberRepeats", "Sec100"};
  // Values 0 to 11 have texts. The enumeration goes further: authRPBSUnlistedforRepat has none,
  // and writing it raises with the enumerator's own name in the message.
  for (int i = 0; i < 12; ++i) {
    const auto value = static_cast<TAuthorityType>(i);
    EXPECT_EQ(AuthorityTypeToStr(value), texts[i]);
    EXPECT_EQ(StrToAuthorityType(texts[i]), value);
  }
  EXPECT_EQ(StrToAuthorityType("SEC100"), TAuthorityType::authSec100);
  EXPECT_EQ(RaisedMessage([] { AuthorityTypeToStr(TAuthorityType::authRPBSUnlistedforRepat); }),
            "Unknown authority type \"authRPBSUnlistedforRepat\".");
  EXPECT_EQ(RaisedMessage([] { StrToAuthorityType("RPBSUnlisted"); }),
            "Unknown authority type \"RPBSUnlisted\".");
}

TEST(MedicationUtils, ReadersThatRaiseOrFallBack) {
  EXPECT_EQ(StrToPrescriberType("midwife"), TPrescriberType::prescriberMidwife);
  EXPECT_EQ(StrToPrescriberType("Other"), TPrescriberType::prescriberOther);
  // The leading space is not trimmed, so the text is refused, and the message quotes it with the
  // space.
  EXPECT_EQ(RaisedMessage([] { StrToPrescriberType(" Dentist"); }),
            "Unknown prescriber type \" Dentist\".");

  struct TypeCase {
    const char* text;
    TPrescriptionType type;
  };
  // An unrecognised text raises nothing here and becomes ptPBS. That includes "Private " with its
  // trailing space, so a caller cannot tell a misspelt type from a real "PBS".
  const TypeCase types[] = {{"rpbs", TPrescriptionType::ptRPBS},
                            {"Private", TPrescriptionType::ptPrivate},
                            {"Private ", TPrescriptionType::ptPBS},
                            {"", TPrescriptionType::ptPBS},
                            {"PBS", TPrescriptionType::ptPBS}};
  for (const TypeCase& c : types) {
    EXPECT_EQ(StrToPrescriptionType(c.text), c.type) << '"' << c.text << '"';
  }
  EXPECT_EQ(PrescriptionTypeToStr(0), "PBS");
  EXPECT_EQ(PrescriptionTypeToStr(1), "Private");
  EXPECT_EQ(PrescriptionTypeToStr(2), "RPBS");
  // The writer takes a plain number; values on either side of 0 to 2 give an empty text instead of
  // an error.
  EXPECT_EQ(PrescriptionTypeToStr(3), "");
  EXPECT_EQ(PrescriptionTypeToStr(-1), "");

  const char* statuses[] = {"NEW", "EDIT", "CANCEL", "CEASE", "REISSUE"};
  for (int i = 0; i < kPrescriptionStatusTypeCount; ++i) {
    EXPECT_EQ(PrescriptionStatusTypeToStr(i), statuses[i]);
    EXPECT_EQ(StrToPrescriptionStatusType(statuses[i]), static_cast<TPrescriptionStatusType>(i));
  }
  EXPECT_EQ(StrToPrescriptionStatusType("cease"), TPrescriptionStatusType::pstCease);
  // An unknown status reads as pstNew, the same answer as "NEW".
  EXPECT_EQ(StrToPrescriptionStatusType("STOP"), TPrescriptionStatusType::pstNew);
  EXPECT_EQ(PrescriptionStatusTypeToStr(5), "");

  EXPECT_EQ(StrToActiveIngredientPrescribingType("ingredientonly"),
            TActiveIngredientPrescribingType::aiptActiveIngredientOnly);
  // The accepted text is "IngredientOnly", not the longer wording of the enumerator, which falls
  // back to aiptBrandOnly.
  EXPECT_EQ(StrToActiveIngredientPrescribingType("ActiveIngredientOnly"),
            TActiveIngredientPrescribingType::aiptBrandOnly);
  EXPECT_EQ(StrToPrescribingItemState("ceased"), TPrescribingItemState::psCeased);
  EXPECT_EQ(StrToPrescribingItemState("gone"), TPrescribingItemState::psUnknown);
}

TEST(MedicationUtils, AuthorityNumberLabel) {
  struct Case {
    const char* state;
    const char* label;
  };
  // The state must match as a whole, in either case. "Victoria" and " VIC" are therefore not "vic"
  // and get "Approval Number", the label that QLD, ACT and an empty state also have.
  const Case cases[] = {{"NSW", "Authorisation Number"}, {"nt", "Authorisation Number"},
                        {"WA", "Authority Number"},      {"Tas", "Authority Number"},
                        {"QLD", "Approval Number"},      {"ACT", "Approval Number"},
                        {"sa", "Permit Number"},         {"vic", "Warrant Number"},
                        {"", "Approval Number"},         {"Victoria", "Approval Number"},
                        {" VIC", "Approval Number"}};
  for (const Case& c : cases) {
    EXPECT_EQ(AuthorityNumberLabel(c.state), c.label) << '"' << c.state << '"';
  }
}

TRef<IRXO> RXOOf(const std::string& rxoText) {
  RegisterHL7();
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString("MSH|^~\\&|A\r" + rxoText + "\r");
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7RXO", TRef<IHL7Message>(message));
  // Segments count from 0 and the MSH comes first, so the RXO is at index 1.
  segment->SetSegmentIndex(1);
  return Supports<IRXO>(segment);
}

TEST(MedicationUtils, ReadScriptTypeTakesTheFirstScriptTypeInstruction) {
  struct Case {
    const char* name;
    std::string rxo;
    bool found;
    TPrescriptionType type;
    const char* alt;
  };
  // The instructions are RXO-6, with repetitions split by "~". In "script_type^RPBS^L^^rp^" the
  // first component marks the script type, the second gives the type and the fifth the alternate
  // text, "rp".
  const Case cases[] = {
      {"second repetition, lower case", "RXO||||||S8^Schedule 8^L~script_type^RPBS^L^^rp^",
       true, TPrescriptionType::ptRPBS, "rp"},
      {"first of two", "RXO||||||SCRIPT_TYPE^Private^L~SCRIPT_TYPE^RPBS^L", true,
       TPrescriptionType::ptPrivate, ""},
      {"unknown text falls back", "RXO||||||SCRIPT_TYPE^Other^L", true,
       TPrescriptionType::ptPBS, ""},
      {"no instructions", "RXO|||||", false, TPrescriptionType::ptRPBS, ""},
      {"no script type", "RXO||||||S8^Schedule 8^L", false, TPrescriptionType::ptRPBS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IRXO> rxo = RXOOf(c.rxo);
    ASSERT_TRUE(rxo);
    // Both outputs start with values that show what was touched. When no script type is found the
    // type keeps ptRPBS, whereas the alternate text is emptied in that case too.
    TPrescriptionType type = TPrescriptionType::ptRPBS;
    std::string alt = "left over";
    EXPECT_EQ(ReadScriptType(rxo, type, alt), c.found);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(alt, c.alt);
  }
  TPrescriptionType type = TPrescriptionType::ptPrivate;
  std::string alt;
  EXPECT_FALSE(ReadScriptType(nullptr, type, alt));
  EXPECT_EQ(type, TPrescriptionType::ptPrivate);
}

}  // namespace
}  // namespace halyard
