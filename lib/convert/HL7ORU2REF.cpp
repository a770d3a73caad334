// Result letters turned into referrals.
#include "convert/HL7ORU2REF.h"

#include <cstdint>

#include "convert/ReferralConversionSupport.h"
#include "core/Exception.h"
#include "core/Guid.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/send/ORUToREFConversion.h"
#include "util/ebBase64.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// Builds a REF^I12 referral from the first result of an ORU message, in an Australian or a New
// Zealand form. The public converters and the TORUToREFConversion adapter all end in
// ConvertToReferral, which takes the result apart and calls one writer per group of segments. The
// writers append to the same output translator, so the order of the calls is the order of the
// segments. The result's OBR and OBX indexes act as a shared cursor: the first OBR is selected for
// the header segments, and WriteOrders moves the cursor afterwards.
constexpr const char* kMessageCountShouldBe1 = "Message count should be 1";
constexpr const char* kSignatureHeader = "SIGNATURE_HEADER";
constexpr const char* kAustralianProfile = "AS4700.6";
constexpr const char* kRoleSystem = "HL71155";
constexpr const char* kNZRoleSystem = "99NZPRRL";
constexpr const char* kMakerIdentifierType = "Quandrel";
constexpr std::size_t kNZReferralIdentifierLength = 14;
constexpr std::size_t kNZIdentifierWithFacilityLimit = 30;

// Chosen by the public converter class and passed down to the writers, which branch on it where
// the two forms differ.
enum class TReferralProfile { Australian, NewZealand };

// Provider identifier kinds of ClassifyProviderIdentifier.
constexpr std::uint8_t kMedicareProviderKind = 1;
constexpr std::uint8_t kMakerIdentifierKind = 2;

// How an identifier that is no provider identifier is written.
enum class TUnrecognisedID { WhenNotEmpty, Always, Never };

// A recognised identifier is written whatever the mode; the mode decides only about the rest. For
// an unrecognised blank ID, Always still writes the field, while WhenNotEmpty and Never leave it
// out.
void SetProviderIdentifier(const TRef<IPRD>& prd, const std::string& id, TUnrecognisedID mode) {
  std::uint8_t kind = 0;
  if (ClassifyProviderIdentifier(id, kind)) {
    TRef<IHL7PRD_ID> identifier = prd->GetProvider_Identifiers(0);
    identifier->SetIDNumber(id);
    // A recognised kind other than these two gets its ID number but no type.
    if (kind == kMedicareProviderKind) identifier->SetTypeOfIDNumber(kAuthorityAUSHICPR);
    if (kind == kMakerIdentifierKind) identifier->SetTypeOfIDNumber(kMakerIdentifierType);
    return;
  }
  if (mode == TUnrecognisedID::Never) return;
  if (mode == TUnrecognisedID::WhenNotEmpty && Trim(id).empty()) return;
  TRef<IHL7PRD_ID> identifier = prd->GetProvider_Identifiers(0);
  identifier->SetIDNumber(id);
  identifier->SetTypeOfIDNumber(kAuthorityAUSPKIKEY);
}

// A null source leaves the name untouched, so callers can pass an absent doctor straight through.
void SetProviderName(const TRef<IPRD>& prd, const TRef<IHL7XCN>& xcn) {
  if (!xcn) return;
  TRef<IHL7XPN> name = prd->getProvider_Name(0);
  name->SetFamilyName(xcn->GetFamilyName());
  name->SetGivenName(xcn->GetGivenName());
  name->SetMiddleName(xcn->GetMiddleName());
  name->SetPrefix(xcn->GetPrefix());
}

TRef<IPRD> AddPRD(THL7Translator& out) { return WriteConvertedSegment<IPRD>(out, "PRD", nullptr); }

// Uses the current count as the index, which appends: two calls on a new PRD fill roles 0 and 1,
// in call order.
void AddRole(const TRef<IPRD>& prd, const std::string& identifier, const std::string& text,
             const std::string& system) {
  SetConvertedCode(prd->getRole(prd->Role_count()), identifier, text, system);
}

std::string FirstPriority(const TRef<IOBR>& obr) {
  return obr->QuantityTiming_Count() > 0 ? obr->GetQuantityTiming(0)->GetPriority() : "";
}

// This helper and the two below turn a null name into an empty string, so a non-empty answer also
// proves that the XCN exists. The provider writers rely on that before they dereference it.
std::string TrimmedID(const TRef<IHL7XCN>& xcn) {
  return xcn ? Trim(xcn->GetIDNumber()) : std::string();
}
std::string TrimmedFamily(const TRef<IHL7XCN>& xcn) {
  return xcn ? Trim(xcn->GetFamilyName()) : std::string();
}
std::string TrimmedGiven(const TRef<IHL7XCN>& xcn) {
  return xcn ? Trim(xcn->GetGivenName()) : std::string();
}

void WriteMSH(const TRef<IMESSAGE_ORX>& oru, THL7Translator& out, TReferralProfile profile) {
  TRef<IMSH> msh = WriteConvertedSegment<IMSH>(out, "MSH", oru->GetMSH());
  TRef<IHL7MSG> type = msh->GetMessage_Type();
  type->SetMessageType("REF");
  type->SetTriggerEvent("I12");
  // The structure ID is optional: it is replaced when the source had one, since the old value
  // would contradict the new type, and is not added otherwise.
  if (!type->GetMessageStructureID().empty()) type->SetMessageStructureID("REF_I12");
  TRef<IHL7VID> version = msh->GetVersionID();
  if (profile == TReferralProfile::NewZealand) {
    // Only this form fixes the version number; the Australian one keeps the version copied from
    // the source and sets just the profile.
    version->SetVersionID("2.4");
    version->GetInternationalization_Code()->SetIdentifier("NZL");
    version->GetInternational_VersionID()->SetIdentifier("1.0");
  } else {
    version->GetInternational_VersionID()->SetIdentifier(kAustralianProfile);
  }
}

// Derives the referral header from the first OBR, since an ORU has no RF1 to copy. Priority, type
// and disposition are mapped from OBR fields, and the identifier falls back to a generated one.
void WriteRF1(const TRef<IMESSAGE_ORX>& oru, const TRef<IOBR>& obr, THL7Translator& out,
              TReferralProfile profile) {
  const bool nz = profile == TReferralProfile::NewZealand;
  TRef<IRF1> rf1 = WriteConvertedSegment<IRF1>(out, "RF1", nullptr);
  SetConvertedCode(rf1->getReferral_Status(), "P", "Pending", "HL70283");

  const std::string priority = FirstPriority(obr);
  TRef<IHL7CE> rf1Priority = rf1->getReferral_Priority();
  // The two forms map the same priority differently. "T" becomes U (Urgent) for New Zealand but R
  // (Routine) for Australia, where only "S" and "A" are singled out. A missing priority is an
  // empty string and ends as Routine in both.
  if (nz) {
    const bool urgent = priority == "A" || priority == "T" || priority == "S";
    SetConvertedCode(rf1Priority, urgent ? "U" : "R", urgent ? "Urgent" : "Routine",
                     "99NZPriority");
  } else if (priority == "S") {
    SetConvertedCode(rf1Priority, "S", "Stat", "HL70280");
  } else if (priority == "A") {
    SetConvertedCode(rf1Priority, "A", "ASAP", "HL70280");
  } else {
    SetConvertedCode(rf1Priority, "R", "Routine", "HL70280");
  }

  // Decided by the wording of the service text, ignoring case: "Referral Letter" counts as a
  // referral, "Discharge Summary" does not.
  const bool referral =
      LowerCase(obr->GetUniversal_Service_ID()->GetText()).find("referral") != std::string::npos;
  // New Zealand messages always get the general referral type, but the disposition below still
  // depends on the wording. A New Zealand "Discharge Summary" is therefore GRF with UHR, and an
  // Australian one SEU with UHR.
  if (referral || nz)
    SetConvertedCode(rf1->getReferral_Type(), "GRF", "General Referral", "HL70281");
  else
    SetConvertedCode(rf1->getReferral_Type(), "SEU", "Shared EHR Update", "HL70281");
  if (referral) {
    SetConvertedCode(rf1->getReferral_Disposition(0), "WR",
                     nz ? "Send Written Report" : "Send written report", "HL70282");
    SetConvertedCode(rf1->getReferral_Disposition(1), "RP",
                     nz ? "Return Patient after Evaluation" : "Return patient after evaluation",
                     "HL70282");
  } else {
    SetConvertedCode(rf1->getReferral_Disposition(0), "UHR", "Update Health Record", "HL70282");
  }

  TRef<IHL7EI> originating = rf1->getOriginating_Referral_Identifier();
  AssignEI(obr->GetFiller_Order_No(), originating, THL7Version::hl7v_unknown);
  // The filler order number is preferred, so converting the same result again gives the same
  // identifier. Only a blank one is replaced by a new value, which differs on every run.
  if (originating->GetEntityIdentifier().empty())
    originating->SetEntityIdentifier(nz ? NewNZReferralIdentifier() : NewGUIDText());
  if (nz) {
    const std::string facility = oru->GetMSH()->GetSending_Facility()->GetNameSpaceID();
    // The facility is added only if both parts fit within 30 characters together. A generated
    // identifier has 14, which leaves room for a facility of up to 16; with a longer one, the
    // namespace stays as AssignEI left it.
    if (originating->GetEntityIdentifier().size() + facility.size() <=
        kNZIdentifierWithFacilityLimit)
      originating->SetNameSpaceID(facility);
  } else {
    const TRef<IHL7HD> own = HL7RegistrarServices()->MyAssigningFacility();
    // Replaces the authority that came with the filler number by this installation's own. Without
    // a configured facility the parts are cleared, so the source's authority does not remain.
    originating->SetNameSpaceID(own ? own->GetNameSpaceID() : "");
    originating->SetUniversalID(own ? own->GetUniversalID() : "");
    originating->SetUniversalIDType(own ? own->GetUniversalIDType() : "");
  }
  rf1->setEffective_Date(obr->GetObservation_Date());
  rf1->setProcess_Date(obr->GetResult_Status_Date());
  SetConvertedCode(rf1->getReferral_Reason(0), "O", "", "HL70336");
}

// Writes the author, the addressee and then the copy recipients, each as a PRD. The author is left
// out when it has neither name nor ID, while the addressee is always written.
void WriteAustralianProviders(const TRef<IMESSAGE_ORX>& oru, const TRef<IOBR>& obr,
                              THL7Translator& out) {
  const TRef<IHL7XCN> author = obr->GetPrincipal_Result_Interpreter()->GetName();
  const bool named = !TrimmedFamily(author).empty() ||
                     !TrimmedGiven(author).empty();
  // An ID alone is enough to write the author. TrimmedID has then shown that author is not null,
  // so the calls inside the block are sound.
  if (named || !TrimmedID(author).empty()) {
    TRef<IPRD> prd = AddPRD(out);
    AddRole(prd, "AP", "Authoring Provider", kRoleSystem);
    AddRole(prd, "RP", "Referring Provider", kRoleSystem);
    // Precedes the name step because the cache, asked to complete a PRD without a name, is given
    // one that already carries the identifier.
    SetProviderIdentifier(prd, author->GetIDNumber(), TUnrecognisedID::WhenNotEmpty);
    if (named)
      SetProviderName(prd, author);
    else
      HL7STFCache()->CompletePRD(prd);
  }

  const TRef<IPV1> pv1 = oru->GetPV1();
  const TRef<IHL7XCN> doctor =
      pv1 && pv1->GetConsulting_Doctor_Count() > 0 ? pv1->GetConsulting_Doctor(0) : nullptr;
  const std::string doctorID = doctor ? doctor->GetIDNumber() : std::string();
  // Written even if there is no PV1 or consulting doctor. The name is then skipped and the
  // identifier is passed on as an empty string.
  TRef<IPRD> addressee = AddPRD(out);
  AddRole(addressee, "IR", "Intended Recipient", kRoleSystem);
  AddRole(addressee, "CP", "Consulting provider", kRoleSystem);
  SetProviderName(addressee, doctor);
  SetProviderIdentifier(addressee, doctorID, TUnrecognisedID::Always);

  for (std::int32_t index = 0; index < obr->Result_Copies_To_Count(); ++index) {
    const TRef<IHL7XCN> copy = obr->GetResult_Copies_To(index);
    // Keeps the addressee from being listed again as a copy recipient. The match is on the exact
    // ID; with no doctor the compared ID is empty, so copies without an ID are skipped.
    if (copy->GetIDNumber() == doctorID) continue;
    TRef<IPRD> prd = AddPRD(out);
    AddRole(prd, "CP", "Consulting Provider", kRoleSystem);
    SetProviderName(prd, copy);
    SetProviderIdentifier(prd, copy->GetIDNumber(), TUnrecognisedID::Never);
  }
}

// Takes the identifier type from the source as it stands, with no classification as in the
// Australian form. A null or blank ID writes nothing.
void SetNZProviderIdentifier(const TRef<IPRD>& prd, const TRef<IHL7XCN>& xcn) {
  if (TrimmedID(xcn).empty()) return;
  TRef<IHL7PRD_ID> identifier = prd->GetProvider_Identifiers(0);
  identifier->SetIDNumber(xcn->GetIDNumber());
  identifier->SetTypeOfIDNumber(xcn->GetIdentifierTypeCode());
}

// The addressee comes from the first result copy here, not from PV1, and further copies get no
// PRD. Without a copy the addressee still gets a PRD holding only its role.
void WriteNZProviders(const TRef<IOBR>& obr, THL7Translator& out) {
  const TRef<IHL7XCN> author = obr->GetPrincipal_Result_Interpreter()->GetName();
  if (!TrimmedID(author).empty() ||
      !TrimmedFamily(author).empty()) {
    TRef<IPRD> prd = AddPRD(out);
    AddRole(prd, "RP", "Referring Provider", kNZRoleSystem);
    SetProviderName(prd, author);
    SetNZProviderIdentifier(prd, author);
  }
  TRef<IPRD> addressee = AddPRD(out);
  AddRole(addressee, "RT", "Referred to Provider", kNZRoleSystem);
  if (obr->Result_Copies_To_Count() > 0) {
    const TRef<IHL7XCN> copy = obr->GetResult_Copies_To(0);
    SetProviderName(addressee, copy);
    SetNZProviderIdentifier(addressee, copy);
  }
}

// Copies every OBR with its observations, moving the result's OBR and OBX indexes as it goes. The
// result is left on the last OBR, so anything needed from the first one has to be fetched before
// this call.
void WriteOrders(const TRef<IMESSAGE_ORX>& oru, THL7Translator& out, bool stripSignature) {
  const std::int32_t obrCount = oru->GetOBRCount();
  for (std::int32_t obrIndex = 0; obrIndex < obrCount; ++obrIndex) {
    oru->SetOBRIndex(obrIndex);
    TRef<IOBR> obr = WriteConvertedSegment<IOBR>(out, "OBR", oru->GetOBR());
    // Numbers the orders again from 1 in output order, whatever the source had: index 0 becomes
    // "1".
    obr->SetSet_ID(IntToStr(obrIndex + 1));
    const std::int32_t obxCount = oru->GetOBXCount();
    for (std::int32_t obxIndex = 0; obxIndex < obxCount; ++obxIndex) {
      oru->SetOBXIndex(obxIndex);
      const TRef<IOBX> obx = oru->GetOBX();
      // Drops the signature header and everything after it in this OBR. If it is the third of five
      // observations, two are written; the next OBR starts afresh.
      if (stripSignature && obx->GetObservation_Identifier()->GetIdentifier() == kSignatureHeader)
        break;
      WriteConvertedSegment(out, "OBX", obx);
    }
  }
}

// Fetches the first OBR and the ORC before writing, then emits the segments in their final order.
// Both forms share this sequence and differ only in the branches on nz.
void ConvertToReferral(const TRef<IMESSAGE_ORX>& oru, THL7Translator& out, bool stripSignature,
                       const TRef<IQDAllergies>& allergies, TReferralProfile profile) {
  HALYARD_ASSERT(oru, kAssertionFailure);
  // RF1 and the author come from the first OBR: a result without one is refused before the
  // caller's translator is touched, so no half-written referral is left there.
  HALYARD_ASSERT(oru->GetOBRCount() > 0, kAssertionFailure);
  const bool nz = profile == TReferralProfile::NewZealand;
  // The cursor may stand on another OBR if the caller has already walked the result, so it is set
  // explicitly.
  oru->SetOBRIndex(0);
  const TRef<IOBR> firstOBR = oru->GetOBR();
  HALYARD_ASSERT(firstOBR, kAssertionFailure);
  const TRef<IORC> orc = oru->GetORC();

  WriteMSH(oru, out, profile);
  WriteRF1(oru, firstOBR, out, profile);
  if (nz)
    WriteNZProviders(firstOBR, out);
  else
    WriteAustralianProviders(oru, firstOBR, out);
  WriteConvertedSegment(out, "PID", oru->GetPID());
  // Allergies follow the patient segment and are written only in the Australian form, and only
  // when the caller supplied them.
  if (!nz && allergies) allergies->WriteToMessage(out);
  if (orc) {
    // An existing order is copied and only its control code changed, to "LI" in both forms. The
    // "IN" of the New Zealand form applies just to an order created here.
    WriteConvertedSegment<IORC>(out, "ORC", orc)->setOrder_Control("LI");
  } else {
    TRef<IORC> newORC = WriteConvertedSegment<IORC>(out, "ORC", nullptr);
    newORC->setOrder_Control(nz ? "IN" : "LI");
    // Gives the new ORC the filler number of the first OBR, so that the two segments refer to the
    // same order.
    AssignEI(firstOBR->GetFiller_Order_No(), newORC->getFiller_Order_Number(),
             THL7Version::hl7v_unknown);
  }
  // The New Zealand form strips the signature whatever the caller asked for.
  WriteOrders(oru, out, nz || stripSignature);
  if (const TRef<IPV1> pv1 = oru->GetPV1()) WriteConvertedSegment(out, "PV1", pv1);
}

// Checks the headers before parsing, then takes the first result at each of the three levels.
// Later results in the message are not converted.
TRef<IMESSAGE_ORX> FirstResult(const std::string& message) {
  CheckConvertedHeaders(message);
  return CreateORXAccess(message)->ORX(0, 0, 0);
}

// Adapts the options object to the two static converters and keeps no state between calls.
class TORUToREFConversion : public TebInterfacedObject, public virtual IORUToREFConversion {
 public:
  std::string ConvertMsg2Ref(const std::string& message,
                             const TReferralConversionOptions& options) override {
    THL7Combo combo;
    ConvertMsg2Ref(message, combo.HL7Decoder(), options);
    return combo.AsString();
  }
  void ConvertMsg2Ref(const std::string& message, THL7MsgTranslator& output,
                      const TReferralConversionOptions& options) override {
    // Gives null when the options hold no allergies or an object without this interface; the
    // conversion then leaves allergies out.
    const TRef<IQDAllergies> allergies = Supports<IQDAllergies>(options.Allergies);
    if (options.NewZealand)
      THL7ConvertNZORU_REF::ConvertMsg2Ref(message, output, options.StripSignature, allergies);
    else
      THL7ConvertORU_REF::ConvertMsg2Ref(message, output, options.StripSignature, allergies);
  }
};

}  // namespace

// Makes a 14-character identifier from a fresh GUID. The 16 bytes give 24 Base64 characters ending
// in "==", so 22 remain without the padding and the first 14 are kept. Those carry 84 of the 128
// bits, which makes the result shorter but less distinctive than the GUID itself. It may contain
// "+" or "/".
std::string NewNZReferralIdentifier() {
  const TGUID guid = NewGUID();
  std::uint8_t bytes[16];
  // Lays the numeric fields out with the lowest byte first by shifting, so the text does not
  // depend on the host's byte order: a D1 of 0x11223344 gives 44 33 22 11.
  bytes[0] = static_cast<std::uint8_t>(guid.D1);
  bytes[1] = static_cast<std::uint8_t>(guid.D1 >> 8);
  bytes[2] = static_cast<std::uint8_t>(guid.D1 >> 16);
  bytes[3] = static_cast<std::uint8_t>(guid.D1 >> 24);
  bytes[4] = static_cast<std::uint8_t>(guid.D2);
  bytes[5] = static_cast<std::uint8_t>(guid.D2 >> 8);
  bytes[6] = static_cast<std::uint8_t>(guid.D3);
  bytes[7] = static_cast<std::uint8_t>(guid.D3 >> 8);
  for (int index = 0; index < 8; ++index) bytes[8 + index] = guid.D4[index];
  std::string text = Base64Encode(bytes, sizeof bytes);
  std::erase(text, '=');
  return text.substr(0, kNZReferralIdentifierLength);
}

TRef<IORUToREFConversion> CreateORUToREFConversion() {
  return MakeRef<TORUToREFConversion>();
}

// Appends to the caller's translator. A null result or one without an OBR raises before anything
// is written.
void THL7ConvertORU_REF::ConvertORU2Ref(const TRef<IMESSAGE_ORX>& oruMessage,
                                        THL7Translator& decoder, bool stripSignature,
                                        const TRef<IQDAllergies>& allergies) {
  ConvertToReferral(oruMessage, decoder, stripSignature, allergies,
                    TReferralProfile::Australian);
}

// Returns text only after the whole conversion has succeeded, as the container is local to the
// call.
std::string THL7ConvertORU_REF::ConvertMsg2Ref(const std::string& message, bool stripSignature,
                                               const TRef<IQDAllergies>& allergies) {
  THL7Combo combo;
  ConvertMsg2Ref(message, combo.HL7Decoder(), stripSignature, allergies);
  return combo.AsString();
}

void THL7ConvertORU_REF::ConvertMsg2Ref(const std::string& message, THL7Translator& output,
                                        bool stripSignature,
                                        const TRef<IQDAllergies>& allergies) {
  ConvertORU2Ref(FirstResult(message), output, stripSignature, allergies);
}

// The text is loaded once and parsed twice: first to count its messages, then by the conversion.
void THL7ConvertORU_REF::ConvertORUFile(const std::string& inMsgFilename,
                                        const std::string& outMsgFilename, bool stripSignature,
                                        const TRef<IQDAllergies>& allergies) {
  const std::string text = THL7Message::LoadHL7StringFromFile(inMsgFilename, std::nullopt);
  THL7Combo source;
  source.LoadFromString(text);
  // FirstResult would quietly ignore further messages, so a file holding none or several is
  // refused instead.
  HALYARD_ASSERT(source.HL7Decoder().MessageCount() == 1, kMessageCountShouldBe1);
  THL7Combo combo;
  ConvertMsg2Ref(text, combo.HL7Decoder(), stripSignature, allergies);
  // Saving is the last step, so a conversion that raises does not touch the output file.
  combo.SaveToFile(outMsgFilename);
}

// Accepts the same arguments as the Australian converter so that callers can treat both alike, but
// ignores the last two: the signature is always stripped and allergies are never written.
void THL7ConvertNZORU_REF::ConvertORU2Ref(const TRef<IMESSAGE_ORX>& oruMessage,
                                          THL7Translator& decoder, bool /*stripSignature*/,
                                          const TRef<IQDAllergies>& /*allergies*/) {
  ConvertToReferral(oruMessage, decoder, true, nullptr, TReferralProfile::NewZealand);
}

void THL7ConvertNZORU_REF::ConvertMsg2Ref(const std::string& message, THL7Translator& output,
                                          bool stripSignature,
                                          const TRef<IQDAllergies>& allergies) {
  ConvertORU2Ref(FirstResult(message), output, stripSignature, allergies);
}

}  // namespace halyard
