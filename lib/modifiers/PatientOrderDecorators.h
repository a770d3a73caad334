// Decorators that adapt the patient identification and the order details of a message to what a
// receiving practice system reads: identifiers copied between PID fields, phone numbers reduced
// to digits, fillers for missing names and titles, IHIs qualified, the filler HD rewritten by the
// message-source exception rules, and the report title copied into the referral segment.
#pragma once

#include <string>

#include "modifiers/DecoratorModifier.h"
#include "modifiers/DisplayDecorators.h"

namespace halyard {

inline constexpr const char* kUnnamedReport = "Unnamed Report";
inline constexpr const char* kNameNotSupplied = "NotSupplied";
inline constexpr const char* kNoCommunicareSource =
    "No data source for Communicare REF Report Title Customisation";

// PID-2 appended to PID-3 unless an item there has the same ID, authority and type.
HALYARD_INPLACE_DECORATOR(TPID2ToPID3, "Copy PID-2 to PID-3 if not already present")
// PID-19 set to the patient's Medicare number when it is a valid one; never cleared.
HALYARD_INPLACE_DECORATOR(TCopyMedicareNumberToOBRSSNfield, "Copy Medicare Number to PID SSN")
// OBR-2's entity identifier set to the surgery reference of the PID before the OBR.
HALYARD_INPLACE_DECORATOR(TCopyPIDSurgeryReferenceToOBRPlacerOrderID,
                          "Copy PID Surgery Reference To OBR Placer Order ID")
// A PID-5 with blank family and given names gets "NotSupplied" in both.
HALYARD_INPLACE_DECORATOR(TPopulateEmptyPatientName,
                          "Fill patient name when both given and family name are missing")
// PID-13 and PID-14 phone numbers reduced to their digits.
HALYARD_INPLACE_DECORATOR(TCleanPIDPhoneNumbers, "Clean PID phone numbers")
// OBR-17, ORC-14, ORC-23 and PRD-5 phone numbers reduced to their digits.
HALYARD_INPLACE_DECORATOR(TCleanNonPIDPhoneNumbers, "Clean non PID phone numbers")
// OBR-3, MSH-4 and ORC-3 rewritten by the message-source exception rule of OBR-3's HD.
HALYARD_INPLACE_DECORATOR(TOverrideOBRFillerOrderHDWithSourceExceptions,
                          "Replace Filler HD with Src Exceptions")
// A blank OBR-4.2 filled from the rest of OBR-4, else "Unnamed Report".
HALYARD_INPLACE_DECORATOR(TPopulateEmptyOBRUniversalServiceIdentifierText,
                          "Fill OBR-4.2 if unpopulated")

// Each message's IHIs in its first PID get the authority "AUSHIC" and type "NI".
class TQualifyAUSIHI : public TDecoratorOf<TQualifyAUSIHI, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Qualify PID-3 Australian IHI in each individual message";
  }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// The first RF1-4's text of each message set to its first OBR-4.2, when that is not blank.
class TCommunicareREFReportTitleCustomisation
    : public TDecoratorOf<TCommunicareREFReportTitleCustomisation, TIndividualMessageDecorator> {
 public:
  explicit TCommunicareREFReportTitleCustomisation(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated), kNoCommunicareSource) {}
  static std::string DisplayName() {
    return "Populate RF1-4.2 with OBR-4.2 for Communicare to show report titles";
  }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

void RegisterPatientOrderDecorators();

}  // namespace halyard
