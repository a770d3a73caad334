// Referrals handed on as result letters.
#include "convert/HL7REF2ORU.h"

#include <cstdint>

#include "convert/ReferralConversionSupport.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IRXOGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/util/HL7LOINC.h"
#include "hl7/util/HL7REF2ORU.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/UPrescriptionDose.h"
#include "hl7client/handlers/DREFHandler.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// Builds one result letter for each history group of a referral and appends it, segment by
// segment, to a translator. The text entry points check and read the referral, add the batch
// envelope when asked, and hand each message to the translator overload, which settles the
// numbering scheme and the addressee once and runs a fresh TLetterBuilder per group. Within a
// letter the order of writing matters: set IDs, group numbers and heading codes are running
// counters, and OBR takes its order numbers from the ORC written before it. Reading moves the
// referral's own history, OBX and medication indexes.
constexpr THL7Version kValueCopy = THL7Version::hl7v_unknown;
constexpr const char* kFinal = "F";
// Status of the observations built by AddOBX; an OBX copied from the referral is not given it.
constexpr const char* kSNOMED = "SCT";
constexpr const char* kConversionCode = "REFCONVERSION";
// The SNOMED CT attribute "severity" (the relationship table's severity entry).
constexpr const char* kSeverityCode = "272141005";
// These two control characters bracket the medication and referral headings; the allergy and
// history headings go without them.
constexpr const char* kSTX = "\x02";
constexpr const char* kETX = "\x03";

// The intended recipient through the referral handler's own message, when the referral is read
// through one; null otherwise.
TRef<IHL7XCN> LetterAddressee(const TRef<IMESSAGE_REF>& ref) {
  const TRef<IREFAccess> access = Supports<IREFAccess>(ref);
  if (!access) return nullptr;
  // Each failed step here ends in null, which the builder takes as no addressee: no PV1 is created
  // for it, and the ordering providers of ORC and OBR stay empty.
  auto* decoder = dynamic_cast<THL7MsgTranslator*>(&access->GetHL7Decoder());
  if (!decoder) return nullptr;
  const std::int32_t mshIndex = decoder->IndexOfFirst<IMSH>();
  if (mshIndex < 0) return nullptr;
  return FindIntendedRecipient(*decoder, mshIndex, false);
}

// Reads the group selected by SetHistoryIndex. An ORC is preferred as soon as there is one, even
// when its number is blank; OBR is not tried after it.
TRef<IHL7EI> GroupFiller(const TRef<IMESSAGE_REF>& ref) {
  if (ref->GetORCCount() > 0) return ref->GetORC()->getFiller_Order_Number();
  return ref->GetOBR()->GetFiller_Order_No();
}

// Every history group names its own filler order number.
bool EveryGroupHasAFillerNumber(const TRef<IMESSAGE_REF>& ref) {
  const std::int32_t count = ref->HistoryCount();
  // A referral without groups gives false, and the first blank number ends the loop.
  bool result = count > 0;
  for (std::int32_t group = 0; group < count && result; ++group) {
    ref->SetHistoryIndex(group);
    result = !Trim(GroupFiller(ref)->GetEntityIdentifier()).empty();
  }
  // The check has moved the shared history index, so it is put back on the first group.
  ref->SetHistoryIndex(0);
  return result;
}

// The queried value is used without a null test, so the OBX must already have a value type with a
// simple value, such as ST, NM or TS.
void SetOBXText(const TRef<IOBX>& obx, const std::string& text) {
  Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->SetSimpleTypeValue(text);
}

TRef<IHL7CE> OBXCodedValue(const TRef<IOBX>& obx) {
  return Supports<IHL7CE>(obx->GetObservation_Value(0));
}

bool IsDisplayOBX(const TRef<IOBX>& obx) {
  return IsDisplayObservationCode(obx->GetObservation_Identifier(), nullptr);
}

// One letter: the counters of its observations and the segments it appends.
class TLetterBuilder {
 public:
  // Keeps a reference to the translator, which must outlive the builder. The counters are not
  // reset by Build, so one builder serves one letter.
  TLetterBuilder(const TRef<IMESSAGE_REF>& ref, THL7Translator& out, bool fillerCheck,
                 const TRef<IHL7XCN>& addressee)
      : FRef(ref), FOut(out), FFillerCheck(fillerCheck), FAddressee(addressee) {}

  void Build(std::int32_t group);

 private:
  TRef<IOBX> AddOBX(const std::string& valueType, const std::string& subID);
  void AddHeaderOBX(const std::string& identifier, const std::string& text, bool advanceCode);
  // A copy of a group OBX under the sub-ID `parent`.
  void CopyGroupOBX(const TRef<IOBX>& source, const std::string& parent);
  TRef<IORC> WriteORC(std::int32_t group, const TRef<IRF1>& rf1);
  void WriteOBR(const TRef<IORC>& orc, const TRef<IRF1>& rf1);
  void WriteAllergies();
  void WriteMedication();
  void WriteReferralInformation(const TRef<IRF1>& rf1);

  TRef<IMESSAGE_REF> FRef;
  THL7Translator& FOut;
  bool FFillerCheck;
  TRef<IHL7XCN> FAddressee;
  std::int32_t FSetID = 1;
  // Raised before each new headed group, so the first heading of a letter is group 2.
  std::int32_t FGroup = 1;
  // Position of the next heading code. With allergies and medication the headings use 0, 1, 2 and
  // 3; with neither, history uses 0 and the referral details 1.
  std::int32_t FCodeIndex = 0;
};

TRef<IOBX> TLetterBuilder::AddOBX(const std::string& valueType, const std::string& subID) {
  TRef<IOBX> obx = WriteConvertedSegment<IOBX>(FOut, "OBX", nullptr);
  obx->SetSet_ID(IntToStr(FSetID++));
  obx->SetValue_Type(valueType);
  obx->SetObservation_SubID(subID);
  obx->SetObserv_Results_Status(kFinal);
  return obx;
}

void TLetterBuilder::AddHeaderOBX(const std::string& identifier, const std::string& text,
                                  bool advanceCode) {
  TRef<IOBX> obx = AddOBX("CE", IntToStr(FGroup));
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier(LOINCCodeByIndex(FCodeIndex));
  code->SetNameOfCodingSystem("LN");
  code->SetAlternateIdentifier("116680003");
  code->SetNameOfAlternateCodingSystem(kSNOMED);
  // The referral details are the last heading of a letter, so that caller leaves the index where
  // it is.
  if (advanceCode) ++FCodeIndex;
  SetConvertedCode(OBXCodedValue(obx), identifier, text, kSNOMED);
}

void TLetterBuilder::CopyGroupOBX(const TRef<IOBX>& source, const std::string& parent) {
  TRef<IOBX> obx = WriteConvertedSegment<IOBX>(FOut, "OBX", source);
  obx->SetSet_ID(IntToStr(FSetID++));
  const std::string subID = obx->GetObservation_SubID();
  obx->SetObservation_SubID(subID.empty() ? parent : parent + "." + subID);
}

TRef<IORC> TLetterBuilder::WriteORC(std::int32_t group, const TRef<IRF1>& rf1) {
  TRef<IORC> orc = WriteConvertedSegment<IORC>(FOut, "ORC", nullptr);
  orc->setOrder_Control("RE");
  TRef<IHL7EI> filler = orc->getFiller_Order_Number();
  // A letter that stands for the whole referral carries the referral's own identifier, even if the
  // group has a filler number.
  if (group == 0 && FRef->HistoryCount() <= 1) {
    AssignEI(rf1->getOriginating_Referral_Identifier(), filler, kValueCopy);
  } else if (FFillerCheck) {
    AssignEI(GroupFiller(FRef), filler, kValueCopy);
  } else {
    AssignEI(rf1->getOriginating_Referral_Identifier(), filler, kValueCopy);
    // Keeps the letters of one referral apart: with identifier "R77" and two groups they are
    // "R77-1" and "R77-2".
    filler->SetEntityIdentifier(filler->GetEntityIdentifier() + "-" + IntToStr(group + 1));
  }
  // Must come before WriteOBR, which copies this number; both segments then show the same GUID.
  if (filler->GetEntityIdentifier().empty()) filler->SetEntityIdentifier(NewGUIDText());
  if (rf1->External_Referral_Identifier_count() > 0)
    AssignEI(rf1->getExternal_Referral_Identifier(0), orc->getPlacer_Order_Number(), kValueCopy);
  if (FAddressee) AssignXCN(FAddressee, orc->getOrdering_Provider(), kValueCopy);
  return orc;
}

void TLetterBuilder::WriteOBR(const TRef<IORC>& orc, const TRef<IRF1>& rf1) {
  const TRef<IOBR> source = FRef->GetOBR();
  TRef<IOBR> obr = WriteConvertedSegment<IOBR>(FOut, "OBR", source);
  // Replaces the order numbers copied from the source OBR, so that ORC and OBR name the same
  // order.
  AssignEI(orc->getFiller_Order_Number(), obr->GetFiller_Order_No(), kValueCopy);
  AssignEI(orc->getPlacer_Order_Number(), obr->GetPlacer_Order_No(), kValueCopy);
  obr->SetSet_ID("1");
  if (Trim(obr->GetDiagnostic_Serv_Sect_ID()).empty()) obr->SetDiagnostic_Serv_Sect_ID("PHY");

  const TRef<IHL7CE> service = source->GetUniversal_Service_ID();
  // Tested on the source segment, since the copy's service is what gets overwritten. A service
  // that already has an identifier is left as copied.
  if (Trim(service->GetIdentifier()).empty()) {
    const bool letter = SameText(Trim(service->GetText()), "LETTER");
    SetConvertedCode(obr->GetUniversal_Service_ID(), kConversionCode,
                     letter ? "Letter" : "Referral", "L");
  }

  const std::string effective = rf1->getEffective_Date();
  // The effective date only fills gaps; a date that came with the source OBR stays.
  if (obr->GetObservation_Date().empty()) obr->SetObservation_Date(effective);
  if (obr->GetResult_Status_Date().empty()) obr->SetResult_Status_Date(effective);
  TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
  if (timing->GetStartDate().empty()) timing->SetStartDate(effective);

  TRef<IHL7XCNList> ordering = obr->GetOrdering_Provider_List();
  // Deleted from the end so that the remaining indexes stay valid. The copied ordering providers
  // go even when there is no addressee to replace them.
  for (std::int32_t index = ordering->GetCount() - 1; index >= 0; --index)
    ordering->Delete(index);
  if (FAddressee) AssignXCN(FAddressee, obr->GetOrdering_Provider(0), kValueCopy);

  // The referral's providers: the referring and consulting ones interpret the letter (the last
  // of them wins), every other one receives a copy once.
  for (std::int32_t index = 0; index < FRef->PRDCount(); ++index) {
    const TRef<IPRD> prd = FRef->GetPRD(index);
    // Only the first role of a PRD decides; a provider whose second role is "RP" is handled as a
    // copy recipient.
    const std::string role = prd->Role_count() > 0 ? prd->getRole(0)->GetIdentifier() : "";
    const TRef<IHL7XCN> provider = Supports<IHL7XCN>(prd);
    if (!provider) continue;
    if (role == "CP" || role == "RP") {
      AssignXCN(provider, obr->GetPrincipal_Result_Interpreter()->GetName(), kValueCopy);
    } else if (!XCNListHasID(provider->GetIDNumber(), obr->GetResult_Copies_To_List())) {
      // The index equals the present count, so the provider is appended to the list.
      AssignXCN(provider, obr->GetResult_Copies_To(obr->Result_Copies_To_Count()), kValueCopy);
    }
  }
}

void TLetterBuilder::WriteAllergies() {
  const std::int32_t count = FRef->AL1Count();
  // Returns before the group number is raised, so a referral without allergies leaves no gap:
  // history is then group 2 instead of 3.
  if (count == 0) return;
  ++FGroup;
  AddHeaderOBX("370860007", "Allergies", true);
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IAL1> al1 = FRef->GetAL1(index);
    const std::string subID = IntToStr(FGroup) + "." + IntToStr(index + 1);
    TRef<IOBX> obx = AddOBX("ST", subID);
    AssignCE(al1->getAllergy_Code_Mnemonic_Description(), obx->GetObservation_Identifier(),
             kValueCopy);
    obx->SetDate_Of_Observation(al1->getIdentification_Date());
    SetOBXText(obx, al1->Allergy_Reaction_count() > 0 ? al1->getAllergy_Reaction(0) : "");
    const TRef<IHL7CE> severity = al1->GetAllergy_Severity();
    // Without a severity code the allergy has no child observation; otherwise the child of "2.1"
    // is "2.1.1".
    if (severity->GetIdentifier().empty()) continue;
    TRef<IOBX> severityOBX = AddOBX("CE", subID + ".1");
    SetConvertedCode(severityOBX->GetObservation_Identifier(), kSeverityCode, "Severity", kSNOMED);
    AssignCE(severity, OBXCodedValue(severityOBX), kValueCopy);
  }
}

void TLetterBuilder::WriteMedication() {
  // Raised even when there is no medication, because WriteReferralInformation puts its heading and
  // rows under this number.
  ++FGroup;
  const std::int32_t count = FRef->GetMedicationCount();
  if (count == 0) return;
  AddHeaderOBX("161656000", std::string(kSTX) + "Regular Medication" + kETX, true);
  for (std::int32_t index = 0; index < count; ++index) {
    // Selects both the RXO and its ORC, so it has to precede the two reads below.
    FRef->SetMedicationIndex(index);
    const TRef<IRXO> rxo = FRef->GetRXO();
    const TRef<IHL7TQ> timing = FRef->GetRXO_ORC()->getQuantity();
    const std::string subID = IntToStr(FGroup) + "." + IntToStr(index + 1);
    // The dose as the referral's own pages show it: a number with its units, a range of two
    // numbers as a structured number, anything else (a dose sent whole, "1/2 tablet") as its
    // text, so that no digit of it is lost or run into another number.
    const TDoseOfRXO ordered = DoseOfRXO(*rxo);
    // Both ends of a range must be numeric to count as one. Amount "5" with upper "10" gives SN 5
    // - 10, "5" alone gives NM, and a non-numeric end sends the whole dose as ST.
    const bool numbers = IsDoseAmount(ordered.Amount) &&
                         (ordered.Upper.empty() || IsDoseAmount(ordered.Upper));
    TRef<IOBX> dose = AddOBX(!numbers ? "ST" : ordered.Upper.empty() ? "NM" : "SN", subID);
    AssignCE(rxo->GetRequested_Give_Code(), dose->GetObservation_Identifier(), kValueCopy);
    dose->SetDate_Of_Observation(timing->GetStartDate());
    if (!numbers) {
      SetOBXText(dose, ordered.Shown);
    } else {
      if (ordered.Upper.empty()) {
        SetOBXText(dose, ordered.Amount);
      } else {
        const TRef<IHL7SN> range = Supports<IHL7SN>(dose->GetObservation_Value(0));
        range->SetNum1(ordered.Amount);
        range->SetSeparator("-");
        range->SetNum2(ordered.Upper);
      }
      if (ordered.Units) AssignCE(ordered.Units, dose->GetUnits(), kValueCopy);
    }
    TRef<IOBX> sig = AddOBX("ST", subID + ".1");
    SetConvertedCode(sig->GetObservation_Identifier(), "SIG", "Sig", "L");
    SetOBXText(sig, timing->GetInterval()->GetRepeatPattern());
  }
}

void TLetterBuilder::WriteReferralInformation(const TRef<IRF1>& rf1) {
  // Under the medication group's number: the two share it.
  AddHeaderOBX("3457005", std::string(kSTX) + "Referral Info" + kETX, false);
  struct TInfoRow {
    const char* subID;
    const char* code;
    const char* text;
    TRef<IHL7CE> value;
  };
  const TInfoRow rows[] = {
      {".1", "309012006", "Referral Status", rf1->getReferral_Status()},
      {".2", "260870009", "Priority", rf1->getReferral_Priority()},
      {".3", "40378004", "Referral reason",
       rf1->Referral_Reason_count() > 0 ? rf1->getReferral_Reason(0) : nullptr},
  };
  for (const TInfoRow& row : rows) {
    // With group number 4 the rows become "4.1", "4.2" and "4.3".
    TRef<IOBX> obx = AddOBX("CE", IntToStr(FGroup) + row.subID);
    SetConvertedCode(obx->GetObservation_Identifier(), row.code, row.text, kSNOMED);
    AssignCE(row.value, OBXCodedValue(obx), kValueCopy);
  }
}

void TLetterBuilder::Build(std::int32_t group) {
  TRef<IMSH> msh = WriteConvertedSegment<IMSH>(FOut, "MSH", FRef->GetMSH());
  TRef<IHL7MSG> type = msh->GetMessage_Type();
  type->SetMessageType("ORU");
  type->SetTriggerEvent("R01");
  // The structure ID is optional: it is corrected where the referral sent one and not added where
  // it did not.
  if (!type->GetMessageStructureID().empty()) type->SetMessageStructureID("ORU_R01");
  WriteConvertedSegment(FOut, "PID", FRef->GetPID());

  if (FRef->GetPV1Count() > 0) {
    TRef<IPV1> pv1 = WriteConvertedSegment<IPV1>(FOut, "PV1", FRef->GetPV1());
    if (FAddressee) AssignXCN(FAddressee, pv1->GetConsulting_Doctor(0), kValueCopy);
  } else if (FAddressee) {
    TRef<IPV1> pv1 = WriteConvertedSegment<IPV1>(FOut, "PV1", nullptr);
    AssignXCN(FAddressee, pv1->GetConsulting_Doctor(0), kValueCopy);
  }

  // Everything below reads RF1, ORC, OBR and OBX through this index, so it must be set before the
  // first of them.
  FRef->SetHistoryIndex(group);
  const TRef<IRF1> rf1 = FRef->GetRF1();
  const TRef<IORC> orc = WriteORC(group, rf1);
  WriteOBR(orc, rf1);
  WriteAllergies();

  const std::int32_t obxCount = FRef->OBXCount();
  // A group whose sole observation is a display one becomes a plain letter: the observation
  // follows any allergies unchanged except for its set ID, and the history, medication and
  // referral headings are left out.
  if (obxCount == 1) {
    FRef->SetOBXIndex(0);
    const TRef<IOBX> only = FRef->GetOBX();
    if (IsDisplayOBX(only)) {
      WriteConvertedSegment<IOBX>(FOut, "OBX", only)->SetSet_ID(IntToStr(FSetID));
      return;
    }
  }

  ++FGroup;
  AddHeaderOBX("250171008", "Clinical History and observation Findings", true);
  const TRef<IOBR> source = FRef->GetOBR();
  // The second part is the history group's own number: the second group of a referral with
  // allergies gets "3.2".
  const std::string historyID = IntToStr(FGroup) + "." + IntToStr(group + 1);
  TRef<IOBX> history = AddOBX("TS", historyID);
  AssignCE(source->GetUniversal_Service_ID(), history->GetObservation_Identifier(), kValueCopy);
  SetOBXText(history, source->GetObservation_Date());
  AssignXCN(source->GetPrincipal_Result_Interpreter()->GetName(),
            history->GetResponsible_Observer(), kValueCopy);
  // The observations are walked twice. This pass writes the clinical ones under the history entry;
  // the display ones wait until after medication and referral details, so that they close the
  // letter.
  for (std::int32_t index = 0; index < obxCount; ++index) {
    FRef->SetOBXIndex(index);
    const TRef<IOBX> obx = FRef->GetOBX();
    if (!IsDisplayOBX(obx)) CopyGroupOBX(obx, historyID);
  }

  WriteMedication();
  WriteReferralInformation(rf1);

  for (std::int32_t index = 0; index < obxCount; ++index) {
    FRef->SetOBXIndex(index);
    const TRef<IOBX> obx = FRef->GetOBX();
    if (IsDisplayOBX(obx)) CopyGroupOBX(obx, historyID);
  }
}

void AddEnvelopeSegment(THL7ComboBase& combo, const char* name) { combo.AddSegment(name); }

}  // namespace

std::string TConvertREF_ORU::ConvertREF2ORU(const std::string& refMessage) {
  THL7ComboBase combo;
  ConvertREF2ORU(refMessage, combo, true);
  return combo.AsString();
}

void TConvertREF_ORU::ConvertREF2ORU(const std::string& refMessage, THL7ComboBase& outCombo,
                                     bool addHeaderSegments) {
  // Decided before anything is appended, so that the closing BTS and FTS are written exactly when
  // the opening pair was.
  const bool envelope = addHeaderSegments && !outCombo.HL7Decoder().FHS();
  // Read first: a text that is not a referral leaves the container as it was.
  CheckConvertedHeaders(refMessage);
  const TRef<IREFAccess> access = CreateREFAccess(refMessage);
  if (envelope) {
    AddEnvelopeSegment(outCombo, "FHS");
    AddEnvelopeSegment(outCombo, "BHS");
  }
  for (std::int32_t message = 0; message < access->MessageCount(); ++message) {
    access->SetMessageIndex(message);
    // Passes false because the envelope surrounds all messages together, not each one.
    ConvertREF2ORU(access->GetREF(), outCombo, false);
  }
  if (envelope) {
    AddEnvelopeSegment(outCombo, "BTS");
    AddEnvelopeSegment(outCombo, "FTS");
  }
}

void TConvertREF_ORU::ConvertREF2ORU(const TRef<IMESSAGE_REF>& ref, THL7ComboBase& outCombo,
                                     bool addHeaderSegments) {
  if (addHeaderSegments) {
    AddEnvelopeSegment(outCombo, "FHS");
    AddEnvelopeSegment(outCombo, "BHS");
  }
  ConvertREF2ORU(ref, outCombo.HL7Decoder());
  if (addHeaderSegments) {
    AddEnvelopeSegment(outCombo, "BTS");
    AddEnvelopeSegment(outCombo, "FTS");
  }
}

void TConvertREF_ORU::ConvertREF2ORU(const TRef<IMESSAGE_REF>& ref, THL7Translator& translator) {
  HALYARD_ASSERT(ref, "Assertion failure");
  // Settled for the whole referral: one group without a number puts all its letters on the
  // suffixed referral identifier, so the two schemes are not mixed.
  const bool fillerCheck = EveryGroupHasAFillerNumber(ref);
  const TRef<IHL7XCN> addressee = LetterAddressee(ref);
  const std::int32_t count = ref->HistoryCount();
  for (std::int32_t group = 0; group < count; ++group)
    TLetterBuilder(ref, translator, fillerCheck, addressee).Build(group);
}

TRef<IConvertREF2ORU> CreateREFToORUConverter() { return MakeRef<TConvertREF_ORU>(); }

}  // namespace halyard
