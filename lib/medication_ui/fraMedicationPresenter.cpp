// The medication entry's values and their pharmacy order groups, without widgets.

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/UPrescriptionDose.h"
#include "medication/URxIngredients.h"
#include "medication/URxPack.h"
#include "medication_ui/fraMedication.h"
#include "prescribing/UEPrescribing.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/UPrescribingCodes.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {

namespace {

// Given as the identifier, with kLocalCodes as the coding system, to a drug whose text does not
// match the chosen concept.
constexpr const char* kTypedDrugIdentifier = "0:0:0:0";
constexpr const char* kLocalCodes = "L";
constexpr const char* kUnitsCodingSystem = "ISO+";
constexpr const char* kRouteTable = "HL70162";
constexpr const char* kTermTypeTPUU = "TPUU";
constexpr const char* kTermTypeMPUU = "MPUU";
constexpr const char* kTPUUCodingSystem = "MIMS";
constexpr const char* kMPUUCodingSystem = "MIMS_GENERIC";
// Spelt with a hyphen, unlike the underscore in kMPUUCodingSystem and kStrengthUnitCodingSystem.
// The strings are not equal, so the constants cannot be merged without changing what is written.
constexpr const char* kIngredientCodingSystem = "MIMS-GENERIC";
constexpr const char* kStrengthUnitCodingSystem = "MIMS_GENERIC";
constexpr const char* kReasonText = "Reason";
constexpr const char* kReasonLOINC = "8251-1";
constexpr const char* kReasonSCT = "371541002";
constexpr const char* kOrderControlRE = "RE";
constexpr const char* kComponentBase = "B";

TRef<IHL7CE> MedicationEntryCE(const std::string& identifier, const std::string& text,
                               const std::string& codingSystem) {
  return TRef<IHL7CE>(new TDefaultCE(identifier, text, codingSystem, "", "", ""));
}

std::string ConceptText(const TRef<IHL7CE>& ce) {
  return ce ? ce->GetText() : std::string();
}

// A null source is replaced by a blank element, so callers may pass a missing route, indication or
// concept without a test.
void CopyCEInto(const TRef<IHL7CE>& source, const TRef<IHL7CE>& dest) {
  AssignCE(source ? source : MedicationEntryCE("", "", ""), dest, THL7Version::hl7v_unknown);
}

// Unchanged when equal without regard to case, or when nothing was loaded.
bool DetailUnchanged(const std::string& now, const std::string& loaded) {
  // With "1" loaded, "2" or an empty value is a change, and "bd" against "BD" is not. With nothing
  // loaded, typing "2" is not a change, so filling in a missing detail does not create a past
  // record.
  return loaded.empty() || SameText(now, loaded);
}

// Reads the first value only, and gives an empty text when there is none or it is not a simple
// type.
std::string OBXFirstValueText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// Null when there is no framework, no security service or no user, in which case the provider is
// left unwritten.
TRef<IHL7XCN> LoggedInUserXCN() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserXCN() : nullptr;
}

// ORC-12: a provider number user is written as the prescriber number of their staff record.
void WriteLoggedInProvider(const TRef<IORC>& orc) {
  const TRef<IHL7XCN> user = LoggedInUserXCN();
  if (!user) return;
  const TRef<IHL7XCN> provider = orc->getOrdering_Provider();
  // An ID that is not a provider number is copied with the user's whole name entry as it stands.
  if (!IsValidProviderIdentifier(user->GetIDNumber())) {
    AssignXCN(user, provider, THL7Version::hl7v_unknown);
    return;
  }
  const TRef<ISTFCache> cache = HL7STFCache();
  const TRef<ISTF> stf =
      cache ? Supports<ISTF>(cache->STFFromProviderNo(user->GetIDNumber(), "UPIN", false, true))
            : nullptr;
  // Without a staff record, or without a prescriber number in it, the ordering provider stays
  // empty; the provider number is not written in its place.
  if (!stf) return;
  if (TRef<IHL7CX> number = stf->GetStaff_ID_Code_List()->GetSpecificItem(TCXType::cxPrescriber))
    AssignCXToXCN(number, provider);
}

}  // namespace

// The ordering provider is written through a function object, so it can be replaced; this is the
// default.
TMedicationEntryPresenter::TMedicationEntryPresenter() : FOrderingProvider(WriteLoggedInProvider) {}

// Rewrites the dose in its normal form and answers true only when the text changed. A dose that
// cannot be read is left as typed, for IsValidated to report, and one that differs only by outer
// spaces is left alone.
bool TMedicationEntryPresenter::NormaliseDose() {
  const TDoseReading reading = ReadDose(Current.Dose);
  if (!reading.Valid || reading.Text == Trim(Current.Dose)) return false;
  Current.Dose = reading.Text;
  return true;
}

// Each Load method sets two copies: the loaded value and the one in Current that later edits
// change. DetailsChanged compares them and the past record is written from the loaded one, so a
// value read from a record must come in through Load, not by setting Current.
void TMedicationEntryPresenter::LoadDose(const std::string& value) {
  FDose = value;
  Current.Dose = value;
}
void TMedicationEntryPresenter::LoadRepeats(const std::string& value) {
  FRepeats = value;
  Current.Repeats = value;
}
void TMedicationEntryPresenter::LoadNotes(const std::string& value) {
  FNotes = value;
  Current.Notes = value;
}
void TMedicationEntryPresenter::LoadStartDate(const std::string& value) {
  FStartDate = value;
  Current.StartDate = value;
}
void TMedicationEntryPresenter::LoadEndDate(const std::string& value) {
  FEndDate = value;
  Current.EndDate = value;
}
// Both parts are kept for writing the original, but only the code takes part in the comparison.
void TMedicationEntryPresenter::LoadRoute(const std::string& code, const std::string& text) {
  FRoute = code;
  FRouteText = text;
  Current.RouteCode = code;
  Current.RouteText = text;
}
// The loaded indication is kept as text, so that it can be compared as a string and turned back
// into a concept with TextToCE when the original is written.
void TMedicationEntryPresenter::LoadIndication(const TRef<IHL7CE>& value) {
  FIndication = value ? CEToText(value) : std::string();
  Current.Indication = value;
}
void TMedicationEntryPresenter::LoadERXBarcode(const std::string& value) {
  FERXBarcode = value;
  Current.ERXBarcode = value;
}

// Made on first use and then kept, so writing the entry again repeats the same number instead of
// taking a new one.
std::string TMedicationEntryPresenter::OrderNumber() {
  if (FOrderNumber.empty()) FOrderNumber = HL7RegistrarCalls()->NewOrderID();
  return FOrderNumber;
}

// Fixed at the first write in the same way, so later writes carry the same time.
std::string TMedicationEntryPresenter::TransactionDate() {
  if (FTransactionDate.empty()) FTransactionDate = NowAsHL7TS(5, true);
  return FTransactionDate;
}

std::string TMedicationEntryPresenter::Today() const {
  return DateTimeToHL7Date(FClock ? FClock() : Now());
}

// Decides whether the old details deserve a past record of their own. Dose, repeats, route code
// and indication count; notes, dates and the drug do not. A new entry has no earlier state, so it
// is never changed.
bool TMedicationEntryPresenter::DetailsChanged() const {
  if (FIsNew) return false;
  const std::string indication = Current.Indication ? CEToText(Current.Indication) : std::string();
  return !(DetailUnchanged(Current.Dose, FDose) && DetailUnchanged(Current.Repeats, FRepeats) &&
           DetailUnchanged(Current.RouteCode, FRoute) && DetailUnchanged(indication, FIndication));
}

// Writes one group, or two when a current medication's details were changed. With dose "1" loaded,
// "2" entered and today 20240510, the first group has dose 1 ending 20240510 and the second has
// dose 2 starting 20240510.
void TMedicationEntryPresenter::FormToMedication(const TRef<IQDMedications>& list,
                                                 bool isPastMedication) {
  if (!isPastMedication && DetailsChanged()) {
    SaveDetailsToMedicationList(list, true);
    // Changes the entry itself, not just what is written. The original start date survives in
    // FStartDate.
    Current.StartDate = Today();
  }
  SaveDetailsToMedicationList(list, false);
}

void TMedicationEntryPresenter::WriteHeldMedication(const TRef<IQDMedications>& list,
                                                    bool isPastMedication) {
  // FormToMedication may move the start date to today, so the values are copied first and put back
  // afterwards. Together with the flag, this lets a write that is not a send leave no trace: no
  // order number or transaction date is created and then kept.
  const TMedicationEntryValues held = Current;
  FWithoutStamps = true;
  try {
    FormToMedication(list, isPastMedication);
  } catch (...) {
    // The flag must be cleared on failure too, or the next real send would go out without its
    // stamps.
    FWithoutStamps = false;
    Current = held;
    throw;
  }
  FWithoutStamps = false;
  Current = held;
}

// Adds one order group to the list. With savingOriginalToPast the dose, repeats, route,
// indication, notes and start date come from the loaded values; the drug, pack, barcode and
// prescription type come from the current ones in both cases.
void TMedicationEntryPresenter::SaveDetailsToMedicationList(const TRef<IQDMedications>& list,
                                                            bool savingOriginalToPast) {
  const TRef<IQDMedication> group = Supports<IQDMedication>(list->Add());
  const TRef<IRXO> rxo = group->GetRXO();
  const TRef<IORC> orc = group->GetORC();

  TRef<TRxPack> pack;
  // Text that differs from the concept, even in case, means the drug was typed over: it is written
  // as a local code and the pack is left out, so no strength, form or ingredients of the earlier
  // choice go with it.
  if (Current.MedicationText != ConceptText(Current.Concept)) {
    CopyCEInto(MedicationEntryCE(kTypedDrugIdentifier, Current.MedicationText, kLocalCodes),
               rxo->GetRequested_Give_Code());
  } else {
    CopyCEInto(Current.Concept, rxo->GetRequested_Give_Code());
    pack = Current.Pack;
  }
  if (pack) {
    // The pack's term type decides the coding system name. A pack of another type keeps the one
    // its concept came with.
    if (SameText(pack->GetTermType(), kTermTypeTPUU))
      rxo->GetRequested_Give_Code()->SetNameOfCodingSystem(kTPUUCodingSystem);
    else if (SameText(pack->GetTermType(), kTermTypeMPUU))
      rxo->GetRequested_Give_Code()->SetNameOfCodingSystem(kMPUUCodingSystem);
    rxo->SetRequested_Give_Strength(pack->GetActiveAmount());
    if (!pack->GetActiveUnits().empty())
      CopyCEInto(
          MedicationEntryCE(pack->GetActiveUnits(), pack->GetActiveUnits(), kUnitsCodingSystem),
          rxo->GetRequested_Give_Strength_Units());
    rxo->GetRequested_Dosage_Form()->SetText(pack->GetForm());
  }
  // The index is the current count, so this goes after any instructions already there.
  CopyCEInto(ScriptTypeCE(PrescriptionTypeToStr(static_cast<std::int32_t>(FPrescriptionType)), ""),
             rxo->GetProviders_Pharmacy_Instructions(rxo->Providers_Pharmacy_Instructions_count()));

  orc->setOrder_Control(kOrderControlRE);
  // These stamps belong to a real send. Calling OrderNumber or TransactionDate here would also fix
  // their values for good, which WriteHeldMedication has to avoid.
  if (!FWithoutStamps) {
    if (FOrderingProvider) FOrderingProvider(orc);
    const TRef<IHL7EI> placer = orc->getPlacer_Order_Number();
    placer->SetEntityIdentifier(OrderNumber());
    if (TRef<IHL7RegistrarServices> services = HL7RegistrarServices())
      AssignHDToInterface(services->MyAssigningFacility(), placer, THL7Version::hl7v_unknown);
    orc->setDate_Of_Transaction(TransactionDate());
  }
  if (!Current.ERXBarcode.empty())
    WriteERXTokenToORC(orc, Current.ERXBarcode, FPrescriptionSelection);

  const TRef<IHL7TQ> timing = orc->getQuantity();
  std::string dose, notes, routeCode, routeText;
  TRef<IHL7CE> indication;
  if (savingOriginalToPast) {
    timing->SetStartDate(FStartDate);
    // The original ends today, whatever end date was loaded, because the changed details take over
    // from today.
    timing->SetEndDate(Today());
    timing->GetInterval()->SetRepeatPattern(FRepeats);
    dose = FDose;
    routeCode = FRoute;
    routeText = FRouteText;
    // This may yield null for an empty text; CopyCEInto then writes a blank indication.
    indication = TextToCE(FIndication);
    notes = FNotes;
  } else {
    timing->SetStartDate(Current.StartDate);
    timing->SetEndDate(Current.EndDate);
    timing->GetInterval()->SetRepeatPattern(Current.Repeats);
    dose = Current.Dose;
    routeCode = Current.RouteCode;
    routeText = Current.RouteText;
    indication = Current.Indication;
    notes = Current.Notes;
  }
  WriteDoseToRXO(dose, *rxo);
  CopyCEInto(MedicationEntryCE(routeCode, routeText, kRouteTable), group->GetRXR()->getRoute());
  CopyCEInto(indication, rxo->GetIndication(0));

  // Notes of nothing but spaces produce no observation.
  if (!Trim(notes).empty()) {
    // Setting the index to the count moves on to a new observation: with none present, the count
    // is 0 and the first one is filled.
    group->SetRXO_OBXIndex(group->GetRXO_OBXCount());
    const TRef<IOBX> obx = group->GetRXO_OBX();
    obx->SetValue_Type("FT");
    // The text "Reason" is what ReadReferralDetails looks for when it reads the notes back, so the
    // two must stay in step.
    CopyCEInto(TRef<IHL7CE>(new TDefaultCE(kReasonLOINC, kReasonText, "LN", kReasonSCT, "", "SCT")),
               obx->GetObservation_Identifier());
    if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
      value->SetSimpleTypeValue(notes);
    obx->SetObserv_Results_Status("F");
  }

  // Ingredients are written only for a chosen TPUU pack, one component segment for each
  // ingredient.
  if (pack && SameText(pack->GetTermType(), kTermTypeTPUU)) {
    const TRef<IRxCompoundContents> contents = pack->GetCompoundContents();
    // Runs on across all the contents instead of restarting: contents with 2 and 1 ingredients
    // fill components 0, 1 and 2. Restarting would write over the earlier ones.
    std::int32_t index = 0;
    for (int c = 0; contents && c < contents->GetCount(); ++c) {
      const TRef<IRxIngredients> ingredients =
          contents->GetCompoundContentItem(c)->GetIngredients();
      for (int i = 0; ingredients && i < ingredients->GetCount(); ++i) {
        const TRef<IRxIngredientItem> ingredient = ingredients->GetIngredient(i);
        // Has to come before GetRXC, which takes the segment at the index just set.
        group->SetRXCIndex(index++);
        const TRef<IRXC> rxc = group->GetRXC();
        rxc->setRX_Component_Type(kComponentBase);
        // Without an MPP code the whole alternate part stays blank, so no coding system is named
        // for an empty code.
        const std::string mpp = ingredient->GetMappings()->GetAMTCode("MPP");
        CopyCEInto(
            TRef<IHL7CE>(new TDefaultCE(IntToStr(ingredient->GetGenericCode()),
                                        ingredient->GetGeneric(), kIngredientCodingSystem, mpp,
                                        mpp.empty() ? "" : "MPP", mpp.empty() ? "" : "AMT")),
            rxc->getComponent_Code());
        rxc->setComponent_Amount(ingredient->GetNominalStrength());
        const std::string unit = ingredient->GetStrengthUnitCode();
        CopyCEInto(MedicationEntryCE(unit, unit, unit.empty() ? "" : kStrengthUnitCodingSystem),
                   rxc->getComponent_Units());
      }
    }
  }
}

// Fills the entry from a stored item through the Load methods, so that everything read counts as
// the original state.
void TMedicationEntryPresenter::ReadCurrentMedication(const TRef<IQDMedicationItem>& item) {
  LoadRepeats(item->GetFrequency());
  LoadNotes(item->GetInstructions());
  LoadDose(item->GetStrength());
  // A route that cannot be turned into a concept leaves the present route alone.
  if (TRef<IHL7CE> route = TextToCE(item->GetRoute()))
    LoadRoute(route->GetIdentifier(), route->GetText());
  // The null date becomes an empty text, so it is not shown or written as a real day.
  LoadStartDate(item->GetStartDate() == kHL7NullDate ? std::string()
                                                     : DateTimeToHL7Date(item->GetStartDate()));
  LoadEndDate(item->GetEndDate() == kHL7NullDate ? std::string()
                                                 : DateTimeToHL7Date(item->GetEndDate()));
  TRef<IHL7CE> indication = TextToCE(item->GetIndication());
  // Gives the entry a blank concept instead of null.
  LoadIndication(indication ? indication : MedicationEntryCE("", "", ""));
  FPrescriptionType = item->GetPrescriptionType();
  // Prescription data is optional. An empty token does not replace a barcode already loaded; the
  // selection is kept because it is written along with the token later.
  if (IQDPrescriptionData* data = item->GetPrescriptionData()) {
    if (TRef<IPrescriptionToken> token = data->GetPrescriptionToken())
      if (!token->GetToken().empty()) LoadERXBarcode(token->GetToken());
    FPrescriptionSelection = data->GetPrescriptionSelection();
  }
}

// Reads the order group the message stands at, so the caller has to place it there first. Only the
// observation index is moved here, and it is left where the search stopped.
void TMedicationEntryPresenter::ReadReferralDetails(const TRef<IMESSAGE_REF>& message) {
  const TRef<IRXO> rxo = message->GetRXO();
  const TRef<IORC> orc = message->GetRXO_ORC();
  const TRef<IHL7TQ> timing = orc->getQuantity();
  LoadRepeats(timing->GetInterval()->GetRepeatPattern());
  LoadERXBarcode(ReadERXTokenFromORC(orc));
  // Takes the first observation named "Reason", in any case, and ignores later ones. If there is
  // none, the notes stay as they were.
  for (std::int32_t i = 0; i < message->GetRXO_OBXCount(); ++i) {
    message->SetRXO_OBXIndex(i);
    const TRef<IOBX> obx = message->GetRXO_OBX();
    if (SameText(obx->GetObservation_Identifier()->GetText(), kReasonText)) {
      LoadNotes(OBXFirstValueText(obx));
      break;
    }
  }
  LoadDose(DoseShownOfRXO(*rxo));
  if (message->GetRXRCount() > 0) {
    const TRef<IHL7CE> route = message->GetRXR()->getRoute();
    LoadRoute(route->GetIdentifier(), route->GetText());
  }
  LoadStartDate(timing->GetStartDate());
  LoadEndDate(timing->GetEndDate());
  // A missing or blank indication does not replace the present one; the route above is treated
  // likewise when the message has no route segment.
  if (rxo->Indication_count() > 0 && IsCEAssigned(rxo->GetIndication(0)))
    LoadIndication(rxo->GetIndication(0));
  // Needed for the call; its value is not used.
  std::string alternate;
  ReadScriptType(rxo, FPrescriptionType, alternate);
}

// Builds a new item from the current values, including unsaved edits. It carries no barcode or
// prescription selection.
TRef<IQDMedicationItem> TMedicationEntryPresenter::GetMedicationItem() {
  TRef<IQDMedicationItem> item(new TQDMedicationItem());
  item->SetDrugID(Current.Concept ? Current.Concept->GetIdentifier() : std::string());
  item->SetName(ConceptText(Current.Concept));
  // -1 stands for no source when there is no concept.
  item->SetDrugSourceID(
      Current.Concept ? DrugSourceIDFromName(Current.Concept->GetNameOfCodingSystem()) : -1);
  item->SetPack(Current.Pack);
  item->SetFrequency(Current.Repeats);
  item->SetInstructions(Current.Notes);
  item->SetStrength(Current.Dose);
  // Joined in the caret form that ReadCurrentMedication takes apart with TextToCE: code "PO" and
  // text "Oral" give "PO^Oral^HL70162".
  item->SetRoute(Current.RouteCode + "^" + Current.RouteText + "^" + kRouteTable);
  auto toDate = [](const std::string& text, const char* what) -> TDateTime {
    try {
      return HL7TSToDateTime(text);
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      // A malformed date is left out of the item rather than failing the whole medication.
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(1, std::string("Medication ") + what + " date \"" + text + "\" unreadable",
                        e.what());
      return kHL7NullDate;
    }
  };
  item->SetStartDate(toDate(Current.StartDate, "start"));
  item->SetEndDate(toDate(Current.EndDate, "end"));
  // A blank indication is not set, so the item is not given a text made only of separators.
  if (Current.Indication && IsCEAssigned(Current.Indication))
    item->SetIndication(CEToText(Current.Indication));
  item->SetPrescriptionType(FPrescriptionType);
  return item;
}

// Asks only whether a drug is chosen; IsValidated checks the details as well.
bool TMedicationEntryPresenter::IsValid() const {
  return !ConceptText(Current.Concept).empty();
}

// Reports one problem at a time, in the order drug, dose, end date, typed indication. A later
// check is reached only when the earlier ones pass, and the message is empty exactly when the
// answer is true.
bool TMedicationEntryPresenter::IsValidated(bool isPastMedication,
                                            std::string& errorMessage) const {
  errorMessage.clear();
  const std::string text = ConceptText(Current.Concept);
  if (text.empty()) {
    errorMessage = kSelectedConceptError;
  } else if (const std::string dose = DoseProblem(kDoseFieldLabel, Current.Dose); !dose.empty()) {
    errorMessage = dose;
  } else if (isPastMedication) {
    // Falls back on the raw typed text, so a date that could not be read is quoted back to the
    // user as wrong, while the message that an end date is needed appears only when both are
    // empty.
    const std::string endDate = Current.EndDate.empty() ? Current.EndDateTyped : Current.EndDate;
    if (endDate.empty()) {
      errorMessage = Format(kPastMedicationNeedsEndDate, {text});
    } else {
      TDateTime end = kHL7NullDate;
      try {
        end = HL7TSToDateTime(endDate);
      } catch (const std::exception&) {
        PassOnOutOfMemory();
        // An exception and a null result are treated as the same failure by the test below.
        end = kHL7NullDate;
      }
      if (end == kHL7NullDate) errorMessage = Format(kPastMedicationEndDateError, {text, endDate});
    }
  }
  // Applies to current and past medications alike: an indication typed but not picked from the
  // choices would otherwise be lost, since only the chosen concept is written.
  if (errorMessage.empty() && !Current.IndicationTyped.empty())
    errorMessage = Format(kIndicationNotChosen, {text, Current.IndicationTyped});
  return errorMessage.empty();
}

// Empty without a pack, as for a drug that was only typed.
std::string TMedicationEntryPresenter::SelectedDrug() const {
  return Current.Pack ? Current.Pack->SourcePrimaryKey() : std::string();
}

std::string TMedicationEntryPresenter::SelectMedicationName() const {
  return ConceptText(Current.Concept);
}

}  // namespace halyard
