// The prescription's ORM^O01, assembled field by field: the patient, then one pharmacy order
// group for the first item.
#include "prescribing/UPrescriptionMessageBuilder.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/UPrescriptionDose.h"
#include "hl7client/calls/HL7Combo.h"
#include "medication/URxPackList.h"
#include "medication/ebMimsCache.h"
#include "prescribing/UEPrescribing.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/UPrescribingCodes.h"
#include "prescribing/ebMedicationItemStates.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// yyyymmddhhnnss, no zone; the null date gives "".
constexpr int kOrderDatePrecision = 5;

// Gives the date to the second as one run of digits, so 09:05:07 on 4 March 2024 becomes
// 20240304090507. ORC start, end and effective dates all come through here and so share one
// format.
std::string OrderDate(TDateTime value) {
  // The null date has to be caught before formatting; otherwise an unset date would go out as a
  // real one instead of an empty field.
  if (value == kHL7NullDate) return {};
  return DateTimeToHL7TS(value, kOrderDatePrecision, false);
}

// Maps the operation to the ORC-1 order control code: new, change, cancel, discontinue or replace.
// The receiver acts on this code, so a new status needs its own case here.
const char* OrderControlCode(TPrescriptionStatusType status) {
  switch (status) {
    case TPrescriptionStatusType::pstNew: return "NW";
    case TPrescriptionStatusType::pstEdit: return "XO";
    case TPrescriptionStatusType::pstCancel: return "CA";
    case TPrescriptionStatusType::pstCease: return "DC";
    case TPrescriptionStatusType::pstReissue: return "RP";
  }
  // Reached only with a value outside the five statuses. The switch has no default, so a compiler
  // can warn when a new status has no case.
  return "";
}

// Tests one character and knows nothing of number syntax: signs and points count wherever they
// stand, so "10-20" passes as a whole, while a space, comma or slash does not.
bool IsStrengthNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Explicit ranges keep the answer independent of the current locale, which isalpha would not.
bool IsASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Source first, destination second. The segment getters hand out the field itself, so a code is
// put into a segment by copying over that field.
void CopyCE(const TRef<IHL7CE>& source, const TRef<IHL7CE>& dest) {
  AssignCE(source, dest, THL7Version::hl7v_unknown);
}

// Appends a repetition to RXO-6. The current count is the index just past the last one, so with
// two present the new code goes to index 2; this relies on the getter making a repetition that is
// not there yet. Call order therefore decides the order in the message.
void AddPharmacyInstruction(IRXO& rxo, const TRef<IHL7CE>& code) {
  CopyCE(code, rxo.GetProviders_Pharmacy_Instructions(rxo.Providers_Pharmacy_Instructions_count()));
}

// Appends in the same way to the supplementary codes, RXO-24, so these too leave in the order of
// the calls.
void AddSupplementaryCode(IRXO& rxo, const TRef<IHL7CE>& code) {
  CopyCE(code, rxo.GetSupplementary_Code(rxo.Supplementary_Code_count()));
}

// The logged-in user's XCN; null without a login service.
TRef<IHL7XCN> LoggedInUserXCN() {
  // Framework and login service are each tested before use, so a process that has set up neither
  // gets null here and not a crash.
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserXCN() : nullptr;
}

}  // namespace

// "500mg" gives "500" and "2.5 mg/mL" gives "2.5"; "mg" and an empty text give an empty result.
// The text is not checked to be one number: "10-20mg" gives "10-20".
std::string NumericPrefix(const std::string& strength) {
  std::size_t length = 0;
  while (length < strength.size() && IsStrengthNumberChar(strength[length])) ++length;
  return strength.substr(0, length);
}

// "500" is false, "500mg" is true, and so is "500 " because a space counts. An empty text has
// nothing to find and is false.
bool HasNonNumericChar(const std::string& strength) {
  for (const char c : strength)
    if (!IsStrengthNumberChar(c)) return true;
  return false;
}

// With "2.5 mg/mL" the first letter is at index 4, so the units are "mg/mL". Digits after that
// letter stay in: "10 mg/5 mL" gives "mg/5 mL".
TRef<IHL7CE> StrengthUnitsToCE(const std::string& strength) {
  TRef<IHL7CE> units = MakeRef<TDefaultCE>();
  for (std::size_t index = 0; index < strength.size(); ++index) {
    if (!IsASCIILetter(strength[index])) continue;
    const std::string text = Trim(strength.substr(index));
    units->SetIdentifier(text);
    units->SetText(text);
    units->SetNameOfCodingSystem("ISO+");
    // Only the first letter may set the units. Without the break each later letter would overwrite
    // them with a shorter tail, and "mg" would end as "g".
    break;
  }
  return units;
}

// The segment container is made once and kept for the builder's life; Execute empties it and does
// not replace it.
TPrescriptionMessageBuilder::TPrescriptionMessageBuilder()
    : FCombo(std::make_unique<THL7Combo>()) {}

// Delegates to the default constructor so that FCombo exists whichever constructor is used.
TPrescriptionMessageBuilder::TPrescriptionMessageBuilder(
    const TRef<IQDPrescriptionData>& APrescriptionData)
    : TPrescriptionMessageBuilder() {
  FPrescriptionData = APrescriptionData;
}

// Defined here because the header only forward-declares THL7Combo, and destroying the unique_ptr
// needs the complete type. Defaulting it in the header would not compile for users of that header
// alone.
TPrescriptionMessageBuilder::~TPrescriptionMessageBuilder() = default;

// The builder starts without a prescription: SetPrescriptionData has to come before Execute, which
// raises EQDException otherwise.
TRef<IPrescriptionMessageBuilder> TPrescriptionMessageBuilder::New() {
  return MakeRef<TPrescriptionMessageBuilder>();
}

// Clearing first lets one builder run repeatedly; without it a second call would add its segments
// behind those of the first. If BuildMessage raises, FCombo keeps a partial message, which is
// never returned and goes at the next call.
std::string TPrescriptionMessageBuilder::Execute() {
  FCombo->Clear();
  BuildMessage();
  return FCombo->AsString();
}

// Needs a non-null FPrescriptionData, which BuildMessage checks, and FMedicationIndex set
// beforehand. BuildMessage takes a null result as having no item to order.
TRef<IQDMedicationItem> TPrescriptionMessageBuilder::GetCurrentMedication() {
  return FPrescriptionData->GetMedicationList()->GetMedication(FMedicationIndex);
}

// Adds the segments in the order they have in the message, so a block cannot be moved without
// moving its segment. The pack, prescriber, state, prescribing type and token read along the way
// are reused by later blocks, which keeps the segments in agreement with each other.
void TPrescriptionMessageBuilder::BuildMessage() {
  const TRef<IQDPrescriptionData> prescription = FPrescriptionData;
  if (!prescription) throw EQDException(kNoPrescriptionToBuild);

  // MSH
  const TRef<IMSH> msh = FCombo->AddMSH();
  // Together the three components make MSH-9 read ORM^O01^ORM_O01.
  const TRef<IHL7MSG> messageType = msh->GetMessage_Type();
  messageType->SetMessageType("ORM");
  messageType->SetTriggerEvent("O01");
  messageType->SetMessageStructureID("ORM_O01");
  // The receiving facility is written only for an upload; otherwise it stays as AddMSH left it.
  if (prescription->GetUploadToMyHealthRecord()) {
    const TRef<IHL7HD> receiver = msh->GetReceiving_Facility();
    receiver->SetNameSpaceID(kMyHealthRecordNamespace);
    receiver->SetUniversalID(kMyHealthRecordUniversalID);
    receiver->SetUniversalIDType("GUID");
  }

  // PID
  const TRef<IPID> pid = FCombo->AddPID();
  // The PID segment has already been added at this point, so a prescription without a patient
  // still has one, with nothing copied into it.
  if (const TRef<IPID> patient = prescription->GetPID())
    AssignPID(patient, pid, false, THL7Version::hl7v2_3_1);

  // The order group, once, for the first item.
  FMedicationIndex = 0;
  const TRef<IQDMedicationItem> item = GetCurrentMedication();
  // MSH and PID are in the container by now, but the exception leaves Execute before any text is
  // made from them.
  if (!item) throw EQDException(kNoItemToBuild);
  // The pack is null for a drug that is not in the catalogue, so each use of it below sits behind
  // a test for it.
  const TRef<TRxPack> pack = item->GetPack();
  const TRef<IPrescriber> prescriber = prescription->GetPrescriber();
  const TActiveIngredientPrescribingType prescribing =
      prescription->GetActiveIngredientPrescribingType();

  // ORC
  const TRef<IORC> orc = FCombo->AddORC();
  orc->setOrder_Control(OrderControlCode(prescription->GetPrescriptionStatusType()));
  const TRef<IHL7EI> placer = orc->getPlacer_Order_Number();
  if (const TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices())
    AssignHDToInterface(registrar->MyAssigningFacility(), placer, THL7Version::hl7v_unknown);
  // The identifier is set after the facility has been copied into the same field, so that the copy
  // cannot overwrite it. Without a registrar the order number goes out with the identifier alone.
  placer->SetEntityIdentifier(prescription->GetPrescriptionPlacerOrderNumberID());
  orc->getPlacer_Group_Number()->SetEntityIdentifier(
      prescription->GetPrescriptionPlacerGroupNumberID());
  // The prescribed quantity, frequency, repeat interval and dates share this one timing field; the
  // quantity also appears in RXO, where the form of the pack decides how it is written.
  const TRef<IHL7TQ> timing = orc->getQuantity();
  timing->GetQuantity()->SetQuantity(item->GetQuantity());
  timing->GetInterval()->SetRepeatPattern(item->GetFrequency());
  timing->GetInterval()->SetExplicitTimeInterval(IntToStr(item->GetRepeatsInterval()));
  timing->SetStartDate(OrderDate(item->GetStartDate()));
  // An end date of 0 means that none was given. OrderDate tests only for kHL7NullDate, so 0 is
  // kept out here.
  if (item->GetEndDate() != 0) timing->SetEndDate(OrderDate(item->GetEndDate()));
  const TRef<IHL7XCN> orderingProvider = orc->getOrdering_Provider();
  // The login's entry is copied first and the prescriber's name, degree and number are then set
  // over it. In the opposite order the login's values could replace the prescriber's. Components
  // not set below stay as the login gave them.
  AssignXCN(LoggedInUserXCN(), orderingProvider, THL7Version::hl7v_unknown);
  orderingProvider->SetGivenName(prescriber->GetGivenName());
  orderingProvider->SetFamilyName(prescriber->GetFamilyName());
  orderingProvider->SetDegree(prescriber->GetDegree());
  // The ordering provider is identified by the prescriber number, not by the ID of the logged-in
  // user.
  orderingProvider->SetIDNumber(prescriber->GetPrescriberNumber());
  orc->setOrder_Effective_Date(OrderDate(prescription->GetDate()));
  const TRef<IHL7XTN> phone = orc->getOrdering_Facility_Phone_Number(0);
  phone->SetFullNumber(prescriber->GetPhoneNumber());
  // PH with WPN marks the number as a work telephone.
  phone->SetTelecommunicationEquipmentType("PH");
  phone->SetTelecommunicationUseCode("WPN");
  const TRef<IHL7XAD> address = orc->getOrdering_Provider_Address(0);
  address->SetStreetAddress(prescriber->GetAddress());
  // The practice name has no field of its own in an address, so it travels as the other
  // designation.
  address->SetOtherDesignation(prescriber->GetPracticeName());
  address->SetCity(prescriber->GetSuburb());
  address->SetState(prescriber->GetState());
  address->SetPostCode(prescriber->GetPostcode());
  // Kept for the end of the message too, where the same token gets its notification. Both places
  // treat a token with empty text as no token, and the two tests have to stay alike.
  const TRef<IPrescriptionToken> token = prescription->GetPrescriptionToken();
  if (token && !token->GetToken().empty())
    WriteERXTokenToORC(orc, token->GetToken(), prescription->GetPrescriptionSelection());

  // RXO
  const TRef<IRXO> rxo = FCombo->AddRXO();
  // The prescriber's state, not the patient's, decides whether the pack is a controlled substance,
  // both for the maximum quantity and for the Schedule 8 instruction.
  const std::string state = prescriber->GetState();
  if (pack) {
    // Stays null until a brand matches, which is how the fallback below knows that it is needed.
    TRef<IHL7CE> giveCode;
    // Equivalents are asked for only when the pack has a term type and is an MPUU; any other pack
    // goes straight to its own code.
    const TRef<IRxEquivalentPacks> equivalents =
        pack->GetTermType().empty() || !pack->IsMPUU() ? nullptr : pack->GetEquivalentPacks();
    // A prescription by active ingredient only names no brand, so it keeps the generic's code even
    // when a brand would match.
    if (equivalents && equivalents->GetCount() > 0 &&
        prescribing != TActiveIngredientPrescribingType::aiptActiveIngredientOnly) {
      // The brand the prescriber chose among the generic's equivalents; none matching keeps
      // the generic's own code.
      if (const TRef<TRxPack> brand = equivalents->FindPKPack(pack->SourcePrimaryKey()))
        giveCode = PackToGiveCode(brand);
    }
    if (!giveCode) giveCode = PackToGiveCode(pack);
    // The name the script prints (PrintedMedicineName): the paper and the order name one medicine.
    giveCode->SetText(PrintedMedicineName(prescribing, item));
    if (item->GetIsOutdatedMedication())
      giveCode->SetAlternateText(pack->IsTPUU() ? pack->GetPBSMedicinalProduct()
                                                : pack->DescriptionWithoutStrengthForm());
    // The copy follows the text and alternate text set above, so the segment gets the code
    // complete.
    CopyCE(giveCode, rxo->GetRequested_Give_Code());
    const TRef<IHL7CE> form = rxo->GetRequested_Dosage_Form();
    form->SetText(pack->GetForm());
    // The form's PBS code goes only with a pack that has no term type; a pack with one sends the
    // form as text alone.
    if (pack->GetTermType().empty() && !pack->GetFormPBSCode().empty())
      form->SetIdentifier(pack->GetFormPBSCode());
    // Here UNUSUAL speaks of the dose. The same word in the dispense units further down speaks of
    // the quantity.
    if (item->GetUnusualOfficalDose()) form->SetAlternateText("UNUSUAL");
  } else {
    // Without a pack there is no catalogue code to give, so the typed name has to identify the
    // drug.
    CopyCE(CustomDrugCE(item->GetName()), rxo->GetRequested_Give_Code());
  }

  // The two indications are told apart by position: the clinical one is always at 0 and the
  // authority one at 1, even when the first is empty.
  CopyCE(TextToCE(item->GetIndication()), rxo->GetIndication(0));
  CopyCE(TextToCE(item->GetAuthorityIndication()), rxo->GetIndication(1));

  // The dose typed travels whole: its number in RXO-2 only where one HL7 number holds it exactly,
  // and the text itself as RXO-4's alternate text.
  WriteDoseToRXO(item->GetStrength(), *rxo);

  // Worked out once, because catalogue packs, outdated items and custom drugs all mark an unusual
  // quantity in the same way.
  const bool unusualQuantity =
      item->GetMoreThanOfficalQuantity() || item->GetLessThanOfficalQuantity();
  if (pack) {
    // Amount and units are used only as a pair. If either is missing, the strength goes as one
    // text without separate units: the ingredient strength or, when that is empty, the pack's own.
    if (!pack->GetActiveAmount().empty() && !pack->GetActiveUnits().empty()) {
      rxo->SetRequested_Give_Strength(pack->GetActiveAmount());
      CopyCE(MakeRef<TDefaultCE>(pack->GetActiveUnits(), pack->GetActiveUnits(), "ISO+", "", "", ""),
             rxo->GetRequested_Give_Strength_Units());
    } else {
      std::string giveStrength = pack->IngredientStrength();
      if (giveStrength.empty()) giveStrength = pack->Strength();
      rxo->SetRequested_Give_Strength(giveStrength);
    }

    if (pack->GetMaximumQuantity() > 0) {
      const TRef<IHL7CE> dispense = rxo->GetRequested_Dispense_Code();
      // A controlled substance has its maximum quantity written in words; any other pack has
      // digits, such as "20".
      dispense->SetIdentifier(pack->IsControlledSubstance(state)
                                  ? ConvertIntegerToWords(pack->GetMaximumQuantity())
                                  : IntToStr(pack->GetMaximumQuantity()));
      dispense->SetText("Maximum quantity");
    }

    const TRef<IHL7CE> units = rxo->GetRequested_Dispense_Units();
    // Tested before the unit volume, so an outdated item goes out with its own quantity and the
    // form even when its pack has a volume.
    if (item->GetIsOutdatedMedication()) {
      rxo->SetRequested_Dispense_Amount(item->GetQuantity());
      units->SetText(pack->GetForm());
      if (unusualQuantity) units->SetAlternateText("UNUSUAL");
    } else if (!pack->GetPackUnitVolume().empty()) {
      // With 5 units per pack, 2 packs and a volume of 3 mL the amount is "10", the units are "3
      // mL" and the alternate text is "5x2". The cast comes before the multiplication so that the
      // product is formed in 64 bits.
      rxo->SetRequested_Dispense_Amount(
          IntToStr(static_cast<std::int64_t>(pack->GetUnitsPerPack()) * pack->GetNumberOfPacks()));
      units->SetText(pack->GetPackUnitVolume() + " " + pack->GetPackUnitVolUnits());
      units->SetAlternateText(IntToStr(pack->GetUnitsPerPack()) + "x" +
                              IntToStr(pack->GetNumberOfPacks()));
    } else {
      rxo->SetRequested_Dispense_Amount(item->GetQuantity());
      // When the maximum quantity equals the number of packs, the units show the pack size: 30
      // units per pack with both values 1 gives "[30]". With a maximum of 20 and 1 pack they show
      // the form.
      units->SetText(pack->GetMaximumQuantity() == pack->GetNumberOfPacks()
                         ? "[" + IntToStr(pack->GetUnitsPerPack()) + "]"
                         : pack->GetForm());
      if (unusualQuantity) units->SetAlternateText("UNUSUAL");
    }
  } else {
    // A custom drug: the quantity and form the prescriber typed.
    rxo->SetRequested_Dispense_Amount(item->GetQuantity());
    const TRef<IHL7CE> units = rxo->GetRequested_Dispense_Units();
    units->SetText(item->GetForm());
    if (unusualQuantity) units->SetAlternateText("UNUSUAL");
  }

  // G permits a generic substitute and N permits none.
  rxo->SetAllow_Substitutions(item->GetAllowBrandSubstitution() ? "G" : "N");
  // The directions are always at index 0 and the annotation, if there is one, at index 1; the
  // position is what tells them apart.
  rxo->GetProviders_Administration_Instructions(0)->SetText(item->GetInstructions());
  if (!prescription->GetAnnotation().empty())
    rxo->GetProviders_Administration_Instructions(1)->SetText(prescription->GetAnnotation());
  rxo->SetNumber_of_Refills(IntToStr(item->GetRepeats()));

  // RXO-6, in this order.
  if (item->GetRegulation24()) AddPharmacyInstruction(*rxo, Regulation24CE());
  if (item->GetReceivedAuthorityPreviously()) AddPharmacyInstruction(*rxo, PreviousAuthorityCE());
  if (pack && pack->IsControlledSubstance(state)) AddPharmacyInstruction(*rxo, Schedule8CE());
  if (!item->GetAuthorisationReferenceNumber().empty())
    AddPharmacyInstruction(*rxo, ARNCodeCE(item->GetAuthorisationReferenceNumber()));
  if (pack && pack->IsExtemporaneous()) AddPharmacyInstruction(*rxo, ExtemporaneousCE());
  // Built once before the switch because several authority types add it; for the remaining types
  // it is never added.
  const TRef<IHL7CE> authorityRequired =
      AuthorityRequiredCE(item->GetAuthorityApprovalNumber(), item->GetAuthorityFormNumber());
  switch (item->GetAuthorityType()) {
    case TAuthorityType::authTelephone:
    case TAuthorityType::authIncreaseMaximumQuantity:
    case TAuthorityType::authIncreaseNumberRepeats:
    case TAuthorityType::authRPBSUnlistedforRepat:
      AddPharmacyInstruction(*rxo, authorityRequired);
      break;
    // The streamlined code goes in ahead of the authority entry, just as the Section 100 code does
    // in the next case.
    case TAuthorityType::authStreamlined:
      AddPharmacyInstruction(*rxo, MedicareCodedCE(item->GetStreamlinedAuthorityCode()));
      AddPharmacyInstruction(*rxo, authorityRequired);
      break;
    case TAuthorityType::authSec100:
      AddPharmacyInstruction(*rxo, Section100CE());
      AddPharmacyInstruction(*rxo, authorityRequired);
      break;
    default:
      break;
  }
  // Added for every item. The prescribing status goes along only for a custom drug that
  // nevertheless has a pack; otherwise that argument is empty.
  AddPharmacyInstruction(
      *rxo, ScriptTypeCE(PrescriptionTypeToStr(static_cast<std::int32_t>(item->GetPrescriptionType())),
                         item->GetIsCustomDrug() && pack ? pack->GetPrescribingStatus() : ""));
  // All three conditions must hold: a DVA number, an RPBS script and the unlisted repeat
  // authority. The switch above has already added the authority entry for that type, so this one
  // comes in addition.
  if (prescription->GetHaveDVANumber() &&
      item->GetPrescriptionType() == TPrescriptionType::ptRPBS &&
      item->GetAuthorityType() == TAuthorityType::authRPBSUnlistedforRepat)
    AddPharmacyInstruction(*rxo, UnlistedRepatItemCE("Y"));
  // The flag alone adds nothing; the annotation must be there too, since the code carries it.
  if (item->GetClosingTheGap() && !item->GetCTGAnnotation().empty())
    AddPharmacyInstruction(*rxo, ClosingTheGapCE("Y", item->GetCTGAnnotation()));
  if (prescription->GetEmergencySupply()) AddPharmacyInstruction(*rxo, EmergencySupplyCE("Y"));
  AddPharmacyInstruction(*rxo,
                         ActiveIngredientPrescribingCE(ActiveIngredientPrescribingTypeToStr(prescribing)));

  // Appended at the current count, so suppliers already in the field are kept.
  if (const TRef<IHL7XCN> hospital = prescription->GetHospitalProvider()) {
    AssignXCN(hospital,
              rxo->GetPharmacist_Treatment_Suppliers_Verifier_ID(
                  rxo->Pharmacist_Treatment_Suppliers_Verifier_ID_count()),
              THL7Version::hl7v2_3_1);
  }

  // RXO-24, in this order; the catalogue codes need a pack.
  if (pack) {
    std::string amtCodeSystem, amtVersion, dataVersion;
    MimsDiskCache().GetAMTVersion(amtCodeSystem, amtVersion, dataVersion);
    const std::string termType = pack->GetTermType();
    // Starts as the plain term type and is replaced in two cases: a pack that is not a TPUU
    // prescribed by brand only, and a TPUU prescribed in any way but brand only. A TPUU by brand
    // only therefore stays "TPUU".
    std::string amtText = termType;
    std::string amtAltText;
    if (termType != "TPUU") {
      if (prescribing == TActiveIngredientPrescribingType::aiptBrandOnly) {
        amtText = "MPUU-LEMI";
      } else if (termType == "MPUU" &&
                 (prescribing == TActiveIngredientPrescribingType::aiptActiveIngredientAndBrandName ||
                  prescribing == TActiveIngredientPrescribingType::
                                     aiptActiveIngredientAndBrandNameWithBSNotPermitted)) {
        amtAltText = pack->PackNameWithBrand();
      }
    } else if (prescribing != TActiveIngredientPrescribingType::aiptBrandOnly) {
      amtText = "TPUU-AIP";
      // An outdated item is tested first, so its description is used whatever the prescribing
      // type. Otherwise ingredient-only gives the ingredient description, and the remaining types
      // give the pack name with its brand.
      if (item->GetIsOutdatedMedication())
        amtAltText = pack->DescriptionWithoutStrengthForm();
      else if (prescribing == TActiveIngredientPrescribingType::aiptActiveIngredientOnly)
        amtAltText = pack->IngredientDescriptionWithoutStrengthForm();
      else
        amtAltText = pack->PackNameWithBrand();
    }
    const TRef<IHL7CE> amt = AMTCodeCE(amtText, amtCodeSystem, amtVersion);
    amt->SetAlternateText(amtAltText);
    AddSupplementaryCode(*rxo, amt);

    const TRef<IRxCodeMappings> mappings = pack->GetMappings();
    // The null test is part of the loop condition, so a pack without mappings runs it zero times.
    // Entries of another interface are skipped.
    for (int index = 0; mappings && index < mappings->GetCount(); ++index) {
      const TRef<IRxCodeMappingItem> mapping = Supports<IRxCodeMappingItem>(mappings->Get(index));
      if (!mapping) continue;
      const std::string codeType = mapping->GetCodeType();
      // Code types are compared without regard to case. A PBS mapping without a value is left out,
      // and types other than PBS and AMT are not sent.
      if (SameText(codeType, "PBS") && !mapping->GetCodeValue().empty()) {
        AddSupplementaryCode(
            *rxo, CodedTextCE(mapping->GetCodeValue(), codeType, mapping->GetCodeSubType(), ""));
      } else if (SameText(codeType, "AMT")) {
        AddSupplementaryCode(*rxo, CodedTextCE(mapping->GetCodeValue(), codeType,
                                               mapping->GetCodeSubType(),
                                               mapping->GetAMTDescription()));
      }
    }
    // Left out for ingredient-only prescribing, in line with the brand lookup for the give code
    // above.
    if (!pack->GetManuCode().empty() &&
        prescribing != TActiveIngredientPrescribingType::aiptActiveIngredientOnly)
      AddSupplementaryCode(*rxo, PBSMCodeCE(pack->GetManuCode()));
  }
  // From here on the codes come from the prescription and not the pack, so a custom drug can carry
  // them too.
  if (prescription->GetExcludeASL()) AddSupplementaryCode(*rxo, MySLConsentCE("N"));
  if (!prescription->GetSendToPharmacyString().empty())
    AddSupplementaryCode(*rxo, SendToPharmacyCE(prescription->GetSendToPharmacyString()));
  if (!prescription->GetNameOfPharmacy().empty())
    AddSupplementaryCode(*rxo, NameOfPharmacyCE(prescription->GetNameOfPharmacy()));

  // RXR
  CopyCE(TextToCE(item->GetRoute()), FCombo->AddRXR()->getRoute());

  // The notes.
  if (!prescription->GetNotes().empty()) {
    const TRef<IOBX> obx = FCombo->AddOBX(true);
    // OBX-2 states the type of the value in OBX-5, here formatted text, so it is set before the
    // value field is fetched and filled.
    obx->SetValue_Type("FT");
    obx->SetObserv_Results_Status("F");
    CopyCE(MedicationHistoryCE(), obx->GetObservation_Identifier());
    obx->SetObservation_SubID("1");
    if (const TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
      value->SetSimpleTypeValue(prescription->GetNotes());
  }

  // Where the token goes.
  if (token && !token->GetToken().empty()) AddSendOrderNotification(FCombo->HL7Decoder(), token);
}

}  // namespace halyard
