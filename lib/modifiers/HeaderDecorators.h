// Decorators that rewrite message header fields: sequence and control numbers cleared, and the
// sending facility set to the network operator or to the organisation that produced the result.
#pragma once

#include <string>

#include "modifiers/DecoratorModifier.h"

namespace halyard {

inline constexpr const char* kNoMSHToAssignFacility = "No MSH to assign Facility to on message ";
inline constexpr const char* kQuandrelFacility = "Quandrel";
inline constexpr const char* kQuandrelFacilityType = "L";

// MSH-13 of each message (the first only, single-message), FHS-11 and BHS-11 emptied.
class TRemoveBatchNumbers : public TDecoratorOf<TRemoveBatchNumbers> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Remove batch Numbers"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// MSH-4 of each message (the first only, single-message) set to Quandrel^Quandrel^L.
class TSetMSHIDToQuandrel : public TDecoratorOf<TSetMSHIDToQuandrel> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Set MSH Sending facility to Quandrel"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// MSH-4 of each message set to the assigning authority of OBR-3 (the filler order number) of
// its OBR segments with a namespace ID, the last such OBR winning. An OBR before any MSH raises
// EAssertionFailed "No MSH to assign Facility to on message <position>".
class TSetMSHSendingFacilityToOBRValue : public TDecoratorOf<TSetMSHSendingFacilityToOBRValue> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Set MSH Sending facility to Producer of Result"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

inline constexpr const char* kNoMSHToAssignNonClinical = "No MSH to assign Facility to";

// A header fix-up: `Change` runs for each MSH or OBR the translator shows (as `Names` asks), and
// ends the walk when it answers true with the single-message flag set.
#define HALYARD_HEADER_FIXUP(Name, Text) HALYARD_INPLACE_DECORATOR(Name, Text)
// MSH-4 from OBR-3 where the OBR is no clinical document (OBR-3 without universal ID, or a
// pathology or imaging result); the last such OBR wins. One before any MSH raises
// EAssertionFailed "No MSH to assign Facility to".
HALYARD_HEADER_FIXUP(TSetMSHSendingFacilityToOBRValueNonClinical,
                     "Set Non Clinical MSH Sender to Producers ID")
// MSH-4 universal ID from its namespace ID, type "L"; a "NATA" namespace (any case) kept.
HALYARD_HEADER_FIXUP(TSetMSHIDUniversalIDToNameSpaceID,
                     "Copy MSH-Sending facility NameSpace ID to Universal ID")
// The last MSH's MSH-4 namespace from the last OBR's OBR-3 namespace (unless blank or exactly
// "NATA"), its universal ID and type emptied.
HALYARD_HEADER_FIXUP(TSetMSHIDSendingFacilityToOBRNameSpaceID,
                     "Copy OBR-Sending facility to MSH-NameSpace ID (leave Universal ID blank)")
// MSH-4 universal ID and type emptied for each OBR whose OBR-3 namespace is not exactly "NATA".
HALYARD_HEADER_FIXUP(TBlankMSHSendingFacilityUniversalID, "Blank MSH Sending Facility Universal ID")
HALYARD_HEADER_FIXUP(TUpperCaseMSH4, "Uppercase MSH Sending Facility")
HALYARD_HEADER_FIXUP(TSetMSHApplicationToQuandrel, "Set MSH Sending Application to Quandrel")
HALYARD_HEADER_FIXUP(TClearMSH5, "Clear MSH-5 Receiving Application")
// MSH-6 set to this installation's own assigning facility.
HALYARD_HEADER_FIXUP(TSetMSHReceivingFacility,
                     "Set MSH Receiving Facility dependent on addressing information")
HALYARD_HEADER_FIXUP(TSetSecurityFieldToQuandrel, "Set MSH Security field To Quandrel")
// MSH-12.1 other than exactly "2.3.1" or "2.4" becomes "2.3.1".
HALYARD_HEADER_FIXUP(TMSHVersionID, "Set MSH Version ID to 2.3.1 for XML conversion compatibility")
// MSH-12 "2.4" of a REF (ORU) message becomes "2.3.1" with components 2 and 3 emptied.
HALYARD_HEADER_FIXUP(TSetREF_MSH12_2_4To2_3_1, "Set REF MSH-12 2.4 to 2.3.1")
HALYARD_HEADER_FIXUP(TSetORU_MSH12_2_4To2_3_1, "Set ORU MSH-12 2.4 to 2.3.1")
// A blank MSH-15 (MSH-16) gets the code; a valued one is kept.
HALYARD_HEADER_FIXUP(TSetMSHAcceptAckTypeToNeverIfUnvalued,
                     "Set MSH Accept-Ack type to Never if unvalued")
HALYARD_HEADER_FIXUP(TSetMSHAcceptAckTypeToAlwaysIfUnvalued,
                     "Set MSH Accept-Ack type to Always if unvalued")
HALYARD_HEADER_FIXUP(TSetMSHApplicationAckTypeAlwaysIfUnvalued,
                     "Set MSH Application Ack Type to Always if unvalued")
// OBR-4.2 "Letter" for each clinical document (OBR-3 with universal ID, neither pathology nor
// imaging).
HALYARD_HEADER_FIXUP(TSetClinicalToLetter, "Direct Clinical Letters to MD Letters")
// OBR-4.2 "Letter" for "Letter" titles: "Buderim GE Letter" for OBR-3 namespace "Buderim GE
// Centre", else "Clinical Letter" (both compared ignoring case).
HALYARD_HEADER_FIXUP(TSetClinicalToResults, "Direct MD Clinical Documents to Results")
#undef HALYARD_HEADER_FIXUP

// With "GENIE OPTIONS"/"REPORT_TITLES_TO_LETTERS" on, OBR-4.2 "Letter" for every OBR that is
// neither pathology nor imaging; off, nothing.
class TSetGenieClinicalToLetter
    : public TDecoratorOf<TSetGenieClinicalToLetter, TSetClinicalToLetter> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Change Genie correspondence titles to Letter"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool single) override;
};

// Registers the header decorators by name.
void RegisterHeaderDecorators();

}  // namespace halyard
