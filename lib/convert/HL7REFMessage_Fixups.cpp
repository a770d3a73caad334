// Repairs and PRD role rearrangements of referrals.
#include "convert/HL7REFMessage_Fixups.h"

#include <cstdint>
#include <optional>

#include "convert/ReferralConversionSupport.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// Repairs referral texts and rearranges the roles of their PRD segments, working on a decoded copy
// and never on the caller's text. The repair runs in two passes: the first copies the segments
// while inserting missing RF1, ORC and RXR ones, the second walks the result and fixes fields,
// carrying the current MSH and RF1 along because later segments borrow facility, identifier and
// dates from them. The role routines load a work copy, change its PRDs in place and then append
// all segments to the output container. Roles are addressed by position, and role 0 is the one
// that leads.
constexpr const char* kMSHIsNil = "MSH is nil";
constexpr const char* kRoleTable = "HL70286";
constexpr const char* kRouteNotSpecified = "Not specified";

// Stand-in identities of the developer routine: none of them is a valid Medicare, IHI or
// provider number.
constexpr const char* kTestProviderNumber = "TESTPRV0";
// These fixed values replace the patient's details in HackPIDPRDdetails and are used nowhere else
// here.
constexpr const char* kTestPatientID = "0000000000";
constexpr const char* kTestPatientAuthority = "HALYARDTEST";
constexpr const char* kTestBirthDate = "19700101";
constexpr const char* kTestFamilyName = "TESTPATIENT";
constexpr const char* kTestGivenName = "HALYARD";

// HL7 table 0286: the texts given to roles that carry none.
struct TRoleText {
  const char* code;
  const char* text;
};
constexpr TRoleText kRoleTexts[] = {
    {"RP", "Referring Provider"},
    {"PP", "General provider/Primary provider"},
    {"CP", "Discharged to / Referred to provider"},
    {"RT", "Referred to Provider"},
    {"AP", "Authoring Provider"},
    {"IR", "Intended Recipient"},
};

// The header check comes first, so a text it refuses is never loaded into the container.
void LoadWorkCopy(THL7ComboBase& combo, const std::string& text) {
  CheckConvertedHeaders(text);
  combo.LoadFromString(text);
  combo.HL7Decoder().SetIndividualMessages(false);
}

// Appends behind whatever the target already holds; it does not clear it.
void CopyAllSegments(THL7MsgTranslator& from, THL7ComboBase& to) {
  for (std::int32_t index = 0; index < from.GetCount(); ++index)
    WriteConvertedSegment(to.HL7Decoder(), from.GetSegmentName(index), from.GetSegment(index));
}

void AssignOwnFacility(const TRef<IHL7HD>& hd) {
  const TRef<IHL7HD> own = HL7RegistrarServices()->MyAssigningFacility();
  AssignHD(own, hd, THL7Version::hl7v_unknown);
}

// Dates without a zone get the local one; an empty date stays empty rather than becoming a
// bare zone.
std::string WithLocalZone(const std::string& ts) {
  return ts.empty() ? ts : AddLocalTimeZone(ts);
}

// ---------------------------------------------------------------------------------------------
// Field fixes

void FixMSH(const TRef<IMSH>& msh) {
  TRef<IHL7VID> version = msh->GetVersionID();
  const TRef<IHL7MSG> type = msh->GetMessage_Type();
  // Applies only to version 2.3.1 with country "AUS". Inside, each value is filled only where it
  // is empty, so a profile named by the sender survives.
  if (version->GetVersionID() == "2.3.1" &&
      version->GetInternationalization_Code()->GetIdentifier() == "AUS") {
    TRef<IHL7CE> country = version->GetInternationalization_Code();
    if (country->GetNameOfCodingSystem().empty()) country->SetNameOfCodingSystem("ISO");
    TRef<IHL7CE> profile = version->GetInternational_VersionID();
    if (profile->GetIdentifier().empty() && SameText(type->GetMessageType(), "REF") &&
        SameText(type->GetTriggerEvent(), "I12")) {
      profile->SetIdentifier("AS4700.6");
      profile->SetNameOfCodingSystem("L");
    }
  }
  // Replaces the sender's facility in any case. FixPID and FixOBR later copy it from here, so MSH
  // has to be fixed before them.
  AssignOwnFacility(msh->GetSending_Facility());
}

void FixRF1(const TRef<IRF1>& rf1, const TRef<IMSH>& msh) {
  TRef<IHL7EI> originating = rf1->getOriginating_Referral_Identifier();
  // An identifier the sender gave is kept, but its namespace and universal ID are replaced below
  // by this site's own, or emptied when there is none.
  if (originating->GetEntityIdentifier().empty())
    originating->SetEntityIdentifier(NewGUIDText());
  const TRef<IHL7HD> own = HL7RegistrarServices()->MyAssigningFacility();
  originating->SetNameSpaceID(own ? own->GetNameSpaceID() : "");
  originating->SetUniversalID(own ? own->GetUniversalID() : "");
  originating->SetUniversalIDType(own ? own->GetUniversalIDType() : "");
  const std::string messageDate = msh->GetDate_of_Message();
  if (rf1->getProcess_Date().empty()) rf1->setProcess_Date(messageDate);
  if (rf1->getEffective_Date().empty()) rf1->setEffective_Date(messageDate);
  // Zones are added after the gaps are filled, so a date borrowed from the message header gets one
  // too. FixOBR reads the effective date in this form.
  rf1->setEffective_Date(WithLocalZone(rf1->getEffective_Date()));
  rf1->setProcess_Date(WithLocalZone(rf1->getProcess_Date()));
}

void FixPID(const TRef<IPID>& pid, const TRef<IMSH>& msh) {
  for (std::int32_t index = 0; index < pid->GetInternal_ID_Count(); ++index) {
    TRef<IHL7CX> cx = pid->GetInternal_ID(index);
    // Only an identifier with a blank number and a filled check digit is repaired: the value moves
    // one component forward, so "^12345" becomes "12345". One with a number keeps its check digit.
    if (!Trim(cx->GetIDNumber()).empty() || cx->GetCheckDigit().empty()) continue;
    cx->SetIDNumber(cx->GetCheckDigit());
    cx->SetCheckDigit("");
    // The sending facility stands in only when the identifier names no namespace of its own.
    if (cx->GetAssigningFacility()->GetNameSpaceID().empty())
      AssignHD(msh->GetSending_Facility(), cx->GetAssigningFacility(),
               THL7Version::hl7v_unknown);
  }
  // The race coding system below is supplied for Australian messages only, and only where a code
  // is present without one.
  const bool australian =
      msh->GetVersionID()->GetInternationalization_Code()->GetIdentifier() == "AUS";
  for (std::int32_t index = 0; index < pid->Race_count(); ++index) {
    TRef<IHL7CE> race = pid->GetRace(index);
    if (!race->GetIdentifier().empty() && Trim(race->GetNameOfCodingSystem()).empty() &&
        australian)
      race->SetNameOfCodingSystem("NHDD-1");
  }
}

// Copies all three parts together, so that a namespace is not paired with the universal ID of
// another facility.
void SetOwnFacilityOn(const TRef<IHL7EI>& ei, const TRef<IMSH>& msh) {
  const TRef<IHL7HD> facility = msh->GetSending_Facility();
  ei->SetNameSpaceID(facility->GetNameSpaceID());
  ei->SetUniversalID(facility->GetUniversalID());
  ei->SetUniversalIDType(facility->GetUniversalIDType());
}

void FixOBR(const TRef<IOBR>& obr, const TRef<IMSH>& msh, const TRef<IRF1>& rf1) {
  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  if (Trim(filler->GetEntityIdentifier()).empty()) {
    // FixRF1 leaves no originating identifier empty, so the GUID branch serves an OBR that has no
    // RF1 before it in its message.
    if (rf1 && !rf1->getOriginating_Referral_Identifier()->GetEntityIdentifier().empty()) {
      AssignEI(rf1->getOriginating_Referral_Identifier(), filler, THL7Version::hl7v_unknown);
    } else {
      filler->SetEntityIdentifier(NewGUIDText());
      SetOwnFacilityOn(filler, msh);
    }
  }
  // Covers a filler number that arrived without a namespace, as well as one just taken from RF1
  // with an empty namespace.
  if (Trim(filler->GetNameSpaceID()).empty()) SetOwnFacilityOn(filler, msh);

  TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  // The text is compared trimmed and ignoring case, so " letter " qualifies; a service that
  // already has an identifier is left alone.
  if (Trim(service->GetIdentifier()).empty() && SameText(Trim(service->GetText()), "LETTER"))
    SetConvertedCode(service, "Letter", "Letter", "L");

  // Every date follows the referral's effective date when it has none, else the message date.
  const std::string effective = rf1 ? rf1->getEffective_Date() : std::string();
  auto fixDate = [&](const std::string& date) {
    const std::string fixed = date.empty() && !effective.empty() ? effective
                                                                 : msh->GetDate_of_Message();
    return WithLocalZone(fixed);
  };
  obr->SetObservation_Date(fixDate(obr->GetObservation_Date()));
  TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
  timing->SetStartDate(fixDate(timing->GetStartDate()));
  obr->SetResult_Status_Date(fixDate(obr->GetResult_Status_Date()));
}

void FixPRD(const TRef<IPRD>& prd) {
  if (prd->Provider_Identifiers_count() > 0) {
    TRef<IHL7PRD_ID> identifier = prd->GetProvider_Identifiers(0);
    // Repairs a provider number sent in the type component. Both tests are needed: a valid number
    // is not overwritten, and an invalid one is replaced only by a valid one. The type component
    // keeps its value.
    if (!IsValidProviderIdentifier(identifier->GetIDNumber()) &&
        IsValidProviderIdentifier(identifier->GetTypeOfIDNumber()))
      identifier->SetIDNumber(identifier->GetTypeOfIDNumber());
  }
  for (std::int32_t index = 0; index < prd->Role_count(); ++index) {
    TRef<IHL7CE> role = prd->getRole(index);
    if (Trim(role->GetNameOfCodingSystem()).empty()) role->SetNameOfCodingSystem(kRoleTable);
    // A text sent with the role is kept; a code outside the list stays without one.
    if (!Trim(role->GetText()).empty()) continue;
    for (const TRoleText& known : kRoleTexts)
      if (role->GetIdentifier() == known.code) role->SetText(known.text);
  }
  for (std::int32_t index = 0; index < prd->Provider_Communication_Information_count();
       ++index) {
    TRef<IHL7XTN> xtn = prd->getProvider_Communication_Information(index);
    // Only an entry without a phone number but with free text is changed.
    if (!xtn->GetPhoneNumber().empty() || xtn->GetAnyText().empty()) continue;
    // The full number is read while the free text is still there; clearing the text comes second.
    xtn->SetPhoneNumber(xtn->GetFullNumber());
    xtn->SetAnyText("");
  }
}

// ---------------------------------------------------------------------------------------------
// PRD searches

struct TRolePlace {
  // Zero-based positions in the translator and in that PRD's role list. They hold only until
  // segments are moved or roles deleted or swapped.
  std::int32_t segment = -1;
  std::int32_t role = -1;
};

bool HasRoleIgnoringCase(const TRef<IPRD>& prd, const char* code) {
  for (std::int32_t index = 0; index < prd->Role_count(); ++index)
    if (SameText(prd->getRole(index)->GetIdentifier(), code)) return true;
  return false;
}

// The first role from `from` on whose identifier is `code` ignoring case; -1 when none.
std::int32_t FirstRoleIgnoringCase(const TRef<IPRD>& prd, const char* code, std::int32_t from) {
  for (std::int32_t index = from; index < prd->Role_count(); ++index)
    if (SameText(prd->getRole(index)->GetIdentifier(), code)) return index;
  return -1;
}

TRef<IPRD> PRDAt(THL7MsgTranslator& translator, std::int32_t index) {
  return Supports<IPRD>(translator.GetSegment(index));
}

// Compares the code exactly, unlike the two searches above: a role sent as "rt" is not found here.
std::optional<TRolePlace> FindFirstPRDWithRole(THL7MsgTranslator& translator, const char* code) {
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "PRD") continue;
    const TRef<IPRD> prd = PRDAt(translator, index);
    for (std::int32_t role = 0; role < prd->Role_count(); ++role)
      if (prd->getRole(role)->GetIdentifier() == code) return TRolePlace{index, role};
  }
  return std::nullopt;
}

// The addressee's PRD: the last with IR, else the last with RT, else the last with CP.
std::optional<std::int32_t> FindRecipientPRD(THL7MsgTranslator& translator, bool& intended) {
  intended = false;
  std::optional<std::int32_t> lastIR, lastRT, lastCP;
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "PRD") continue;
    const TRef<IPRD> prd = PRDAt(translator, index);
    for (std::int32_t role = 0; role < prd->Role_count(); ++role) {
      const std::string code = prd->getRole(role)->GetIdentifier();
      if (code == "RT") lastRT = index;
      if (code == "CP") lastCP = index;
      if (code == "IR") {
        // An IR settles this PRD, so its remaining roles are not read. The outer loop goes on, so
        // that a later PRD with IR replaces this one.
        lastIR = index;
        break;
      }
    }
  }
  if (lastIR) {
    intended = true;
    return lastIR;
  }
  // Here `intended` stays false, which makes MakeAddresseeLead leave the message alone.
  return lastRT ? lastRT : lastCP;
}

TRef<IHL7CE> CopyOfRole(const TRef<IPRD>& prd, std::int32_t role) {
  // A separate object is needed because LeadWithRole overwrites role 0 before it appends the
  // former one.
  TRef<IHL7CE> copy = MakeRef<TDefaultCE>();
  AssignCE(prd->getRole(role), copy, THL7Version::hl7v_unknown);
  return copy;
}

void AppendRole(const TRef<IPRD>& prd, const TRef<IHL7CE>& role) {
  // Asking for the role at the present count addresses a new entry behind the last.
  AssignCE(role, prd->getRole(prd->Role_count()), THL7Version::hl7v_unknown);
}

void SwapRoles(const TRef<IPRD>& prd, std::int32_t first, std::int32_t second) {
  if (first != second) prd->GetRole_List()->Swap(first, second);
}

void SetRole(const TRef<IPRD>& prd, std::int32_t role, const char* code, const char* text) {
  SetConvertedCode(prd->getRole(role), code, text, kRoleTable);
}

// Role 0 := `code`, the former role 0 appended after the others.
void LeadWithRole(const TRef<IPRD>& prd, const char* code, const char* text) {
  // Taken before SetRole destroys it. Roles AP, PP led by RP become RP, PP, AP.
  const TRef<IHL7CE> former = CopyOfRole(prd, 0);
  SetRole(prd, 0, code, text);
  AppendRole(prd, former);
}

void MakeReferringProviderLead(THL7MsgTranslator& translator) {
  const std::optional<TRolePlace> author = FindFirstPRDWithRole(translator, "AP");
  // Acts only when the first AP found leads its PRD; an author role further back changes nothing.
  if (!author || author->role != 0) return;
  if (const std::optional<TRolePlace> referring = FindFirstPRDWithRole(translator, "RP")) {
    // An existing referring provider is brought to the front of its own PRD, and the author's PRD
    // is left as it is. Only when no RP exists does the author's PRD take that role as well.
    SwapRoles(PRDAt(translator, referring->segment), 0, referring->role);
    return;
  }
  LeadWithRole(PRDAt(translator, author->segment), "RP", "Referring Provider");
}

// The last PID of the message that holds segment `within`; -1 when it has none.
std::int32_t LastPIDIndex(THL7MsgTranslator& translator, std::int32_t within) {
  std::int32_t lastPID = -1;
  // Going backwards, the first PID met is the last one up to `within`; the walk stops at the
  // message's MSH.
  for (std::int32_t index = within; index >= 0; --index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "PID" && lastPID < 0) lastPID = index;
    if (name == "MSH") break;
  }
  // A PID behind `within` overrides the earlier result, and the next MSH ends the message.
  for (std::int32_t index = within + 1; index < translator.GetCount(); ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "MSH") break;
    if (name == "PID") lastPID = index;
  }
  return lastPID;
}

// Moves the PRD at `place` to stand immediately before the last PID of its message (from
// either side of it, and never out of its message); it stays where it is without a PID.
void MoveBeforeLastPID(THL7MsgTranslator& translator, std::int32_t place) {
  const std::int32_t lastPID = LastPIDIndex(translator, place);
  if (lastPID < 0) return;
  // Taking the PRD out from before the PID shifts the PID down by one. From 2 with the PID at 5,
  // the PRD goes to 4 and the PID ends at 5; from 7 it goes to 5 and the PID moves to 6.
  translator.MoveSegment(place, place < lastPID ? lastPID - 1 : lastPID);
}

// The other providers that are referred to give up that role: dropped where they also
// consult, else turned into consulting providers (the first such one only).
void DemoteOtherReferredTo(THL7MsgTranslator& translator, std::int32_t addressee) {
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (index == addressee || translator.GetSegmentName(index) != "PRD") continue;
    const TRef<IPRD> prd = PRDAt(translator, index);
    const std::int32_t rt = FirstRoleIgnoringCase(prd, "RT", 0);
    if (rt < 0) continue;
    if (HasRoleIgnoringCase(prd, "CP")) {
      // Dropping a role does not end the search, whereas turning one into CP below does.
      prd->GetRole_List()->Delete(rt);
      continue;
    }
    SetRole(prd, rt, "CP", "Consulting Provider");
    return;
  }
}

// Only a PRD found through IR is changed. The outcome depends on which role leads it and on
// whether it also holds RT or CP; the branches run from the simplest case to the fallback that
// puts RT in front and keeps the old lead at the end.
void MakeAddresseeLead(THL7MsgTranslator& translator) {
  bool intended = false;
  const std::optional<std::int32_t> found = FindRecipientPRD(translator, intended);
  if (!found || !intended) return;
  const std::int32_t place = *found;
  const TRef<IPRD> prd = PRDAt(translator, place);
  // IR is the sole role here, so the PRD ends as RT, IR.
  if (prd->Role_count() == 1) {
    LeadWithRole(prd, "RT", "Referred to Provider");
    return;
  }
  const std::string lead = prd->getRole(0)->GetIdentifier();
  if (SameText(lead, "RT")) return;
  // Both searches start at 1 because role 0 has just been ruled out as RT and is judged separately
  // as the lead.
  const std::int32_t rt = FirstRoleIgnoringCase(prd, "RT", 1);
  const std::int32_t cp = FirstRoleIgnoringCase(prd, "CP", 1);
  if (!SameText(lead, "IR")) {
    if (rt >= 0) {
      // CP, IR, RT becomes RT, IR, CP; no role is lost and no other PRD is touched.
      SwapRoles(prd, 0, rt);
      return;
    }
    // Other providers give up RT before this one takes it. The leading role is then overwritten,
    // not kept at the end: CP, IR becomes RT, IR.
    DemoteOtherReferredTo(translator, place);
    SetRole(prd, 0, "RT", "Referred to Provider");
    return;
  }
  if (rt >= 0) {
    SwapRoles(prd, 0, rt);
    // Moving is the last step, since `place` no longer points at this PRD afterwards.
    MoveBeforeLastPID(translator, place);
    return;
  }
  if (cp >= 0) {
    // Searched before this PRD gets RT, as otherwise the search could return the addressee itself.
    if (const std::optional<TRolePlace> other = FindFirstPRDWithRole(translator, "RT")) {
      // IR, CP becomes CP, IR, and the next line turns the lead into RT, giving RT, IR. The other
      // provider then loses RT: RT, CP becomes CP, and a lone RT becomes CP.
      SwapRoles(prd, 0, cp);
      SetRole(prd, 0, "RT", "Referred to Provider");
      const TRef<IPRD> referred = PRDAt(translator, other->segment);
      bool consults = false;
      for (std::int32_t role = 0; role < referred->Role_count(); ++role)
        consults = consults || referred->getRole(role)->GetIdentifier() == "CP";
      if (consults)
        referred->GetRole_List()->Delete(other->role);
      else
        SetRole(referred, other->role, "CP", "Consulting Provider");
    } else {
      // Nobody else is referred to, so the consulting role simply leads: IR, CP becomes CP, IR and
      // no RT is added.
      SwapRoles(prd, 0, cp);
    }
    return;
  }
  // Reached when IR leads without RT or CP beside it: IR, AP becomes RT, AP, IR.
  LeadWithRole(prd, "RT", "Referred to Provider");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7REFMessageFixer

void THL7REFMessageFixer::FixMsgSegmentStructure(const std::string& hl7Message,
                                                 THL7ComboBase& newMessage) {
  THL7ComboBase source;
  LoadWorkCopy(source, hl7Message);
  THL7MsgTranslator& in = source.HL7Decoder();
  THL7Translator& out = newMessage.HL7Decoder();
  bool referral = false;
  bool rf1Added = false;
  // Name of the last segment read from the source. Inserted segments are not recorded here, so the
  // tests below judge the sender's order only.
  std::string previous;
  auto addRXR = [&] {
    TRef<IRXR> rxr = WriteConvertedSegment<IRXR>(out, "RXR", nullptr);
    rxr->getRoute()->SetText(kRouteNotSpecified);
  };
  for (std::int32_t index = 0; index < in.GetCount(); ++index) {
    const std::string name = in.GetSegmentName(index);
    const TRef<IInterface> segment = in.GetSegment(index);
    if (name == "MSH") {
      const TRef<IMSH> msh = Supports<IMSH>(segment);
      const TRef<IHL7MSG> type = msh->GetMessage_Type();
      referral = type->GetMessageType() == "REF" &&
                 (type->GetTriggerEvent() == "I12" || type->GetTriggerEvent() == "I13");
      // Starts afresh with each header, so that every referral in the text can get its own RF1.
      rf1Added = false;
    } else if (referral && previous == "MSH" && name != "RF1" && !rf1Added) {
      // Written ahead of the segment that followed MSH directly, which puts RF1 in second place.
      WriteConvertedSegment(out, "RF1", nullptr);
      rf1Added = true;
    }
    // A missing RXR can be noticed only at the segment after RXO, so it is written before that
    // one. This must precede the ORC insertion: RXO, RXO becomes ORC, RXO, RXR, ORC, RXO, RXR.
    if (referral && previous == "RXO" && name != "RXR") addRXR();
    if (referral && name == "RXO" && previous != "ORC") {
      const TRef<IRXO> rxo = Supports<IRXO>(segment);
      TRef<IORC> orc = WriteConvertedSegment<IORC>(out, "ORC", nullptr);
      orc->setOrder_Control("OK");
      // The new ORC takes the first administration instruction as its timing text, and stays
      // without one when RXO has none.
      if (rxo->Providers_Administration_Instructions_count() > 0)
        orc->getQuantity()->SetText(rxo->GetProviders_Administration_Instructions(0)->GetText());
    }
    const TRef<IInterface> copy = WriteConvertedSegment(out, name, segment);
    if (name == "MSH") Supports<IMSH>(copy)->GetMessage_Type()->SetTriggerEvent("I12");
    previous = name;
  }
  // An RXO that ends the text has no following segment to trigger its RXR.
  if (referral && previous == "RXO") addRXR();
  out.ReadData(THL7ChangeType::hl7AddSegment);
}

std::string THL7REFMessageFixer::FixREFMessage(const std::string& hl7Message) {
  THL7ComboBase combo;
  FixMsgSegmentStructure(hl7Message, combo);
  combo.HL7Message().SetRewritable(true);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  translator.SetIndividualMessages(false);
  TRef<IMSH> msh;
  TRef<IRF1> rf1;
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    const std::string name = translator.GetSegmentName(index);
    const TRef<IInterface> segment = translator.GetSegment(index);
    if (name == "MSH") {
      msh = Supports<IMSH>(segment);
      // Without this reset an OBR could take its identifier and dates from the RF1 of the
      // preceding message.
      rf1 = nullptr;
      // Only referrals are repaired: from the first other message on, its header included,
      // nothing changes here.
      if (msh->GetMessage_Type()->GetMessageType() != "REF") break;
      FixMSH(msh);
    } else if (name == "RF1") {
      // Segments that borrow from the header cannot be repaired without one, so such a text raises
      // an error here.
      HALYARD_ASSERT(msh, kMSHIsNil);
      rf1 = Supports<IRF1>(segment);
      FixRF1(rf1, msh);
    } else if (name == "PID") {
      HALYARD_ASSERT(msh, kMSHIsNil);
      FixPID(Supports<IPID>(segment), msh);
    } else if (name == "OBR") {
      HALYARD_ASSERT(msh, kMSHIsNil);
      FixOBR(Supports<IOBR>(segment), msh, rf1);
    } else if (name == "PRD") {
      FixPRD(Supports<IPRD>(segment));
    }
  }
  return combo.AsString();
}

std::string THL7REFMessageFixer::HackPIDPRDdetails(const std::string& hl7Message) {
  // Refused outside developer mode before the text is read, because the routine replaces patient
  // and provider details.
  if (!IsDeveloperMode()) throw EHL7AccessException(kHackPIDPRDDeveloperOnly);
  THL7ComboBase combo;
  LoadWorkCopy(combo, hl7Message);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "PRD") {
      PRDAt(translator, index)->GetProvider_Identifiers(0)->SetIDNumber(kTestProviderNumber);
    } else if (name == "PID") {
      const TRef<IPID> pid = Supports<IPID>(translator.GetSegment(index));
      TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
      // All identifiers go, deleted from the end so that the indexes hold; the next line then
      // creates a single new one.
      for (std::int32_t id = identifiers->GetCount() - 1; id >= 0; --id) identifiers->Delete(id);
      TRef<IHL7CX> identifier = pid->GetInternal_ID(0);
      identifier->SetIDNumber(kTestPatientID);
      identifier->SetAssigningAuthority(MakeRef<TDefaultHD>(kTestPatientAuthority, "", ""));
      pid->SetSex("M");
      pid->SetDate_Of_Birth(kTestBirthDate);
      TRef<IHL7XPN> patientName = pid->GetPatient_Name(0);
      patientName->SetFamilyName(kTestFamilyName);
      patientName->SetGivenName(kTestGivenName);
    }
  }
  return combo.AsString();
}

void THL7REFMessageFixer::ConvertPRDRolesToSeparatePRDs(const std::string& hl7Message,
                                                        THL7ComboBase& outCombo) {
  THL7ComboBase work;
  LoadWorkCopy(work, hl7Message);
  THL7MsgTranslator& translator = work.HL7Decoder();
  // The bound moves with the insertions, so that PRDs near the end of the text are split too;
  // the inserted PRDs carry one role each and are passed over.
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "PRD") continue;
    const TRef<IPRD> prd = PRDAt(translator, index);
    // Counted once, before splitting; the loops below rely on the original number while copies are
    // being added and trimmed.
    const std::int32_t roles = prd->Role_count();
    if (roles < 2) continue;
    for (std::int32_t role = 1; role < roles; ++role) {
      // A whole copy carries names, addresses, location, contacts, identifiers and dates; of
      // its roles only role `role` is kept.
      const TRef<IPRD> split = WriteConvertedSegment<IPRD>(translator, "PRD", prd);
      TRef<IHL7CEList> splitRoles = split->GetRole_List();
      // Later roles go first, then the earlier ones from the front. For RP, AP, IR and role 1, IR
      // is deleted, then RP, which leaves AP.
      for (std::int32_t later = roles - 1; later > role; --later) splitRoles->Delete(later);
      for (std::int32_t earlier = 0; earlier < role; ++earlier) splitRoles->Delete(0);
      // The copy was appended at the end and is brought directly behind its original. Each further
      // copy pushes the previous one back, so RP, AP, IR comes out as three PRDs in the order RP,
      // IR, AP.
      translator.MoveSegment(translator.GetCount() - 1, index + 1);
    }
    // The original is trimmed last, because every copy above is made from its full role list.
    TRef<IHL7CEList> kept = PRDAt(translator, index)->GetRole_List();
    for (std::int32_t role = roles - 1; role >= 1; --role) kept->Delete(role);
  }
  CopyAllSegments(translator, outCombo);
}

void THL7REFMessageFixer::PRDAddressingBackwardsCompatibility(const std::string& hl7Message,
                                                              THL7ComboBase& outCombo) {
  THL7ComboBase work;
  LoadWorkCopy(work, hl7Message);
  THL7MsgTranslator& translator = work.HL7Decoder();
  MakeReferringProviderLead(translator);
  // Runs on the PRDs as the referring step left them, so a role that step swapped or added counts
  // when the addressee's lead is judged.
  MakeAddresseeLead(translator);
  CopyAllSegments(translator, outCombo);
}

}  // namespace halyard
