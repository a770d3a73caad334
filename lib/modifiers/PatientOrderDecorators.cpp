// The patient and order fix-ups: in place over the segments the translator shows, except the
// IHI qualification and the referral report title, which rebuild each message.
#include "modifiers/PatientOrderDecorators.h"

#include <functional>

#include "convert/QualifyAusIHI.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IZMEGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "modifiers/DecoratorClasses.h"
#include "util/ebString.h"

namespace halyard {

namespace {

bool PatientOrderBlank(const std::string& text) {
  return Trim(text).empty();
}

// Calls `visit` with the index of each segment named `name` the translator shows; a visit that
// answers true ends the walk.
void PatientOrderForEach(THL7MsgTranslator& translator, const char* name,
                         const std::function<bool(std::int32_t)>& visit) {
  // The count is taken once, so a visit may change a segment's fields but must not add or remove
  // segments.
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (translator.GetSegmentName(index) == name && visit(index)) return;
}

// Each repetition's phone number (XTN component 7) reduced to its digits, through the field's
// own repetition accessors: `get` and `set` take the repetition index.
void PatientOrderCleanPhones(std::int32_t count,
                             const std::function<TRef<IHL7XTN>(std::int32_t)>& get,
                             const std::function<void(std::int32_t, const TRef<IHL7XTN>&)>& set) {
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7XTN> xtn = get(index);
    if (!xtn) continue;
    // The XTN answers its number as digits already, but the text it holds may still carry the
    // brackets, spaces and dashes, so the number is always written back.
    const std::string number = xtn->GetPhoneNumber();
    // A repetition without a number is left as it stands, so its other components are not
    // disturbed.
    if (number.empty()) continue;
    // For example "(07) 5550-1234" ends up as "0755501234"; the other components of the repetition
    // are not set here.
    xtn->SetPhoneNumber(DigitsOnly(number));
    set(index, xtn);
  }
}

// Cleans the repeating XTN field of `segment` that the count, get and set members name.
#define HALYARD_PHONES(segment, Count, Get, Set)                         \
  PatientOrderCleanPhones(                                               \
      segment->Count(), [&](std::int32_t i) { return segment->Get(i); }, \
      [&](std::int32_t i, const TRef<IHL7XTN>& value) { segment->Set(i, value); })

void PatientOrderCopyHD(const TRef<IHL7HD>& source, const TRef<IHL7HD>& dest) {
  // Nothing is copied when either side is null, so callers can hand over fields without testing
  // them. An order number can be given as an HD as well: the copy then concerns its assigning
  // authority, not the number itself.
  if (source && dest) AssignHD(source, dest, THL7Version::hl7v_unknown);
}

}  // namespace

// Visits answer the single flag, so with it on the walk ends at the first PID, even one that could
// not be retrieved; otherwise every PID is treated.
std::string TPID2ToPID3::ModifyMessage(THL7MsgTranslator*& translator, bool single) {
  PatientOrderForEach(*translator, "PID", [&](std::int32_t index) {
    TRef<IPID> pid;
    if (!translator->RetrieveSegment<IPID>(index, pid)) return single;
    const TRef<IHL7CX> external = pid->GetExternal_PID();
    // The ID is appended only when it has a number and the list lacks it, so a second run adds
    // nothing. Repetitions count from 0, so writing at the current count, say 2 after two IDs,
    // adds a new one and leaves the others.
    if (!PatientOrderBlank(external->GetIDNumber()) &&
        !CXInList(external, pid->GetInternal_ID_List()))
      pid->SetInternal_ID(pid->GetInternal_ID_Count(), external);
    return single;
  });
  return {};
}

// Both ends of the copy are in the PID: the Medicare number comes from its internal ID list and
// goes to its own SSN field. No OBR is read or written.
std::string TCopyMedicareNumberToOBRSSNfield::ModifyMessage(THL7MsgTranslator*& translator,
                                                            bool single) {
  PatientOrderForEach(*translator, "PID", [&](std::int32_t index) {
    TRef<IPID> pid;
    if (!translator->RetrieveSegment<IPID>(index, pid)) return single;
    const TRef<IHL7CX> medicare = pid->GetInternal_ID_List()->GetSpecificItem(TCXType::cxMedicare);
    const std::string number = medicare ? medicare->GetIDNumber() : std::string();
    // A PID without a Medicare ID gives an empty number, which has to pass the same test. A number
    // that fails leaves the SSN field alone; one that passes replaces what was there.
    if (IsValidMedicareNumber(number)) pid->SetSSN_Number(number);
    return single;
  });
  return {};
}

std::string TCopyPIDSurgeryReferenceToOBRPlacerOrderID::ModifyMessage(
    THL7MsgTranslator*& translator, bool single) {
  // Carries the patient forward to the OBR that follow, as the reference is in one segment and its
  // target in another. An OBR before the first PID is skipped.
  TRef<IPID> lastPID;
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator->GetSegmentName(index);
    if (name == "PID") {
      translator->RetrieveSegment<IPID>(index, lastPID);
    } else if (name == "OBR" && lastPID) {
      TRef<IOBR> obr;
      if (!translator->RetrieveSegment<IOBR>(index, obr)) continue;
      const TRef<IHL7CX> reference =
          lastPID->GetInternal_ID_List()->GetSpecificItem(TCXType::cxOtherSurgeryReference);
      const std::string id = reference ? reference->GetIDNumber() : std::string();
      // Only the entity identifier of the placer order number is replaced, and only when the PID
      // has a surgery reference that is not blank.
      if (!PatientOrderBlank(id)) obr->GetPlacer_Order_No()->SetEntityIdentifier(id);
      // Single mode ends at the first OBR that could be retrieved after a PID, whether or not it
      // had anything to copy.
      if (single) break;
    }
  }
  return {};
}

std::string TPopulateEmptyPatientName::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  PatientOrderForEach(*translator, "PID", [&](std::int32_t index) {
    TRef<IPID> pid;
    if (!translator->RetrieveSegment<IPID>(index, pid)) return false;
    const std::int32_t names = pid->GetPatient_Name_Count();
    for (std::int32_t repetition = 0; repetition < names; ++repetition) {
      const TRef<IHL7XPN> name = pid->GetPatient_Name(repetition);
      // Both parts must be blank: a patient with only a family name or only a given name keeps the
      // name as sent. A PID with no name repetition gets none.
      if (PatientOrderBlank(name->GetFamilyName()) && PatientOrderBlank(name->GetGivenName())) {
        name->SetFamilyName(kNameNotSupplied);
        name->SetGivenName(kNameNotSupplied);
      }
    }
    return false;
  });
  return {};
}

// Home and business numbers are separate repeating fields, so each is cleaned on its own. The
// visit answers false, so all PID are cleaned even when a single message is asked for.
std::string TCleanPIDPhoneNumbers::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  PatientOrderForEach(*translator, "PID", [&](std::int32_t index) {
    TRef<IPID> pid;
    if (translator->RetrieveSegment<IPID>(index, pid)) {
      HALYARD_PHONES(pid, GetPhone_Number_Home_Count, GetPhone_Number_Home, SetPhone_Number_Home);
      HALYARD_PHONES(pid, GetPhone_Number_Business_Count, GetPhone_Number_Business,
                     SetPhone_Number_Business);
    }
    return false;
  });
  return {};
}

// The fields with phone numbers differ by segment, so one walk picks them by segment name. A
// segment that cannot be retrieved is passed over and the walk goes on.
std::string TCleanNonPIDPhoneNumbers::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator->GetSegmentName(index);
    if (name == "OBR") {
      if (TRef<IOBR> obr; translator->RetrieveSegment<IOBR>(index, obr))
        HALYARD_PHONES(obr, Order_Callback_Phone_No_Count, GetOrder_Callback_Phone_No,
                       SetOrder_Callback_Phone_No);
    } else if (name == "ORC") {
      // An ORC has two such fields, the call-back number and that of the ordering facility, hence
      // the block around both.
      if (TRef<IORC> orc; translator->RetrieveSegment<IORC>(index, orc)) {
        HALYARD_PHONES(orc, Call_Back_Phone_Number_count, getCall_Back_Phone_Number,
                       setCall_Back_Phone_Number);
        HALYARD_PHONES(orc, Ordering_Facility_Phone_Number_count, getOrdering_Facility_Phone_Number,
                       setOrdering_Facility_Phone_Number);
      }
    } else if (name == "PRD") {
      // Only the phone number component is rewritten, so a contact entry without a number is left
      // as it is.
      if (TRef<IPRD> prd; translator->RetrieveSegment<IPRD>(index, prd))
        HALYARD_PHONES(prd, Provider_Communication_Information_count,
                       getProvider_Communication_Information,
                       setProvider_Communication_Information);
    }
  }
  return {};
}

void TQualifyAUSIHI::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  // Must come before the copy: it changes the translator's current message, and the output takes
  // that message as it then stands.
  QualifyAusIHIInCurrentMessage(*translator);
  CopyCurrentMessage(*translator);
}

// The rule found for an OBR's filler order number decides which way the facility is copied. The
// last MSH and ORC are remembered because the segments to change stand before the OBR that selects
// the rule.
std::string TOverrideOBRFillerOrderHDWithSourceExceptions::ModifyMessage(
    THL7MsgTranslator*& translator, bool single) {
  // Set ahead of the changes so that components a copy empties are written back as empty.
  translator->GetHL7Message()->SetRewritable(true);
  TRef<IMSH> lastMSH;
  TRef<IORC> lastORC;
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator->GetSegmentName(index);
    if (name == "MSH") {
      translator->RetrieveSegment<IMSH>(index, lastMSH);
    } else if (name == "ORC") {
      translator->RetrieveSegment<IORC>(index, lastORC);
    } else if (name == "OBR" && lastMSH) {
      TRef<IOBR> obr;
      if (!translator->RetrieveSegment<IOBR>(index, obr)) continue;
      const TRef<IHL7EI> filler = obr->GetFiller_Order_No();
      // An order number without a rule leaves the OBR, ORC and MSH as they are.
      if (const TRef<IZME> rule = MsgSrcExceptions()->Rule(filler)) {
        const TRef<IHL7HD> target = rule->GetTarget_ID();
        // With no target in the rule, the filler's own facility becomes the sending facility. If
        // either part is filled, the target goes the other way, over the filler: a target "LAB"
        // then stands in the OBR, the MSH and the ORC alike.
        if (target->GetNameSpaceID().empty() && target->GetUniversalID().empty()) {
          PatientOrderCopyHD(filler, lastMSH->GetSending_Facility());
        } else {
          PatientOrderCopyHD(target, filler);
          // Several OBR under one MSH write to the same sending facility, so the last one with a
          // rule decides it.
          PatientOrderCopyHD(target, lastMSH->GetSending_Facility());
          // The ORC is optional; without one the OBR and MSH are still changed.
          if (lastORC) PatientOrderCopyHD(target, lastORC->getFiller_Order_Number());
        }
      }
      if (single) break;
    }
  }
  return {};
}

std::string TPopulateEmptyOBRUniversalServiceIdentifierText::ModifyMessage(
    THL7MsgTranslator*& translator, bool) {
  PatientOrderForEach(*translator, "OBR", [&](std::int32_t index) {
    TRef<IOBR> obr;
    if (!translator->RetrieveSegment<IOBR>(index, obr)) return false;
    const TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
    // A text already present is kept. Otherwise the display text of the same code is put in, with
    // kUnnamedReport handed over as the default.
    if (PatientOrderBlank(service->GetText()))
      service->SetText(CEToDisplayTextOrDefault(service, kUnnamedReport));
    return false;
  });
  return {};
}

void TCommunicareREFReportTitleCustomisation::DoProcessIndividualMessage(
    THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  std::string title;
  // The visit answers true at once, so the title is that of the first OBR; later OBR are not
  // looked at, even if the first has no title.
  PatientOrderForEach(source, "OBR", [&](std::int32_t index) {
    if (TRef<IOBR> obr; source.RetrieveSegment<IOBR>(index, obr))
      title = obr->GetUniversal_Service_ID()->GetText();
    return true;
  });
  // Without a title the RF1 keeps its own disposition text rather than being blanked.
  if (!PatientOrderBlank(title)) {
    // The source message is changed, not the output, so this has to happen before the copy below.
    // Only the first RF1 and its first disposition are touched.
    PatientOrderForEach(source, "RF1", [&](std::int32_t index) {
      if (TRef<IRF1> rf1; source.RetrieveSegment<IRF1>(index, rf1))
        rf1->getReferral_Disposition(0)->SetText(title);
      return true;
    });
  }
  // Copied whether or not a title was found, as the output is built only here; skipping it would
  // lose the message.
  CopyCurrentMessage(source);
}

#undef HALYARD_PHONES

// Each name is a string of its own beside the type, so a renamed class stays registered under the
// old name until the string is changed too.
void RegisterPatientOrderDecorators() {
  RegisterDecoratorClass<TPID2ToPID3>("TPID2ToPID3");
  RegisterDecoratorClass<TCopyMedicareNumberToOBRSSNfield>("TCopyMedicareNumberToOBRSSNfield");
  RegisterDecoratorClass<TCopyPIDSurgeryReferenceToOBRPlacerOrderID>(
      "TCopyPIDSurgeryReferenceToOBRPlacerOrderID");
  RegisterDecoratorClass<TPopulateEmptyPatientName>("TPopulateEmptyPatientName");
  RegisterDecoratorClass<TCleanPIDPhoneNumbers>("TCleanPIDPhoneNumbers");
  RegisterDecoratorClass<TCleanNonPIDPhoneNumbers>("TCleanNonPIDPhoneNumbers");
  RegisterDecoratorClass<TQualifyAUSIHI>("TQualifyAUSIHI");
  RegisterDecoratorClass<TOverrideOBRFillerOrderHDWithSourceExceptions>(
      "TOverrideOBRFillerOrderHDWithSourceExceptions");
  RegisterDecoratorClass<TPopulateEmptyOBRUniversalServiceIdentifierText>(
      "TPopulateEmptyOBRUniversalServiceIdentifierText");
  RegisterDecoratorClass<TCommunicareREFReportTitleCustomisation>(
      "TCommunicareREFReportTitleCustomisation");
}

}  // namespace halyard
