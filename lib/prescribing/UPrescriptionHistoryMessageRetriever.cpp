// The script history query, its reply reader and the worker thread that runs them.
#include "prescribing/UPrescriptionHistoryMessageRetriever.h"

#include <exception>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IQRFGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7PatientIdentity.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/StaticCodedValues.h"
#include "hl7/util/UPrescriptionDose.h"
#include "hl7client/calls/HL7Combo.h"
#include "logging/ebStatusManager.h"
#include "medication/URxLookups.h"
#include "medication/URxPack.h"
#include "prescribing/UEPrescribing.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/UPrescribingCodes.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kRetrieverWhere = "TPrescriptionHistoryMessageRetrieverThread.Execute";

// What a history reply is read into: the prescription and item of the latest ORC and the PID
// they take.
struct THistoryReadState {
  TRef<IPID> PID;
  // The current PID names a patient other than the one asked for: its orders are not listed.
  bool ForeignPID = false;
  // The current message has no PID (yet): its orders name no patient and are not listed.
  bool NoPID = true;
  TRef<IQDPrescriptionData> Prescription;
  // Null until the first ORC is read. ParseReply tests it before RXO and RXR, whose readers use
  // the item without a check of their own.
  TRef<IQDMedicationItem> Item;
  bool Added = false;  // the prescription is in the caller's list
  bool SkipLogged = false;
};

struct THistoryStatusCode {
  const char* Code;
  TPrescriptionStatusType Status;
};

// Order control codes and the status each one sets, matched exactly: "DC" gives pstCease. A code
// that is not in the table sets nothing, so the prescription keeps the status it was created with.
constexpr THistoryStatusCode kHistoryStatusCodes[] = {
    {"NW", TPrescriptionStatusType::pstNew},    {"XO", TPrescriptionStatusType::pstEdit},
    {"CA", TPrescriptionStatusType::pstCancel}, {"DC", TPrescriptionStatusType::pstCease},
    {"RP", TPrescriptionStatusType::pstReissue},
};

// This name and the next four codes are looked for in the pharmacy instructions, ignoring case.
// The three codes from kMySLConsentCode on belong to the supplementary codes and are compared
// exactly.
constexpr const char* kStreamlinedCodingSystem = "AUSHIC";
constexpr const char* kClosingTheGapCode = "CLOSING_THE_GAP";
constexpr const char* kEmergencySupplyCode = "EMERGENCY_SUPPLY";
constexpr const char* kARNCode = "ARN";
constexpr const char* kActiveIngredientPrescribingCode = "ACTIVE_INGREDIENT_PRESCRIBING";
constexpr const char* kMySLConsentCode = "MY_SL_CONSENT";
constexpr const char* kSendToPharmacyCode = "SEND_TO_PHARMACY";
constexpr const char* kNameOfPharmacyCode = "NAME_OF_PHARMACY";
constexpr const char* kUnusualDoseText = "UNUSUAL";

// A reply's PID lists its scripts under the patient asked for when the rule the record also
// takes ties the two: an identifier of one is the other's and none differs (the same number
// under another clinic is another person), or, where no identifier decides, the names and the
// birth date on both sides agree. A PID that nothing ties to the patient is not the patient's.
bool IdentifiesPatient(const TPatientIdentity& asked, const TPatientIdentity& given) {
  // Only these two outcomes count as a tie; whatever else MatchPatients returns makes the PID
  // foreign, and ParseReply then keeps its scripts out of the list.
  const TPatientMatch match = MatchPatients(asked, given);
  return match == TPatientMatch::pmIdentified || match == TPatientMatch::pmNamed;
}

// The first value of an OBX as plain text, without word wrapping; "" when it has none.
std::string HistoryOBXValueText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  // A value that is not one of the simple types reads as "", the same as an OBX with no value at
  // all.
  const TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// The whole text splits into the approval number (before its last "-") and the form number
// (after it); without a "-" both are the whole text.
void ReadAuthorityNumbers(const std::string& text, const TRef<IQDMedicationItem>& item,
                          const TRef<IQDPrescriptionData>& prescription) {
  // The last "-" decides, so "12-34-567" gives the approval number "12-34" and the form number
  // "567".
  item->SetAuthorityApprovalNumber(TextBeforeLastChar('-', text));
  item->SetAuthorityFormNumber(TextAfterLastChar('-', text));
  prescription->SetScriptNumber(item->GetAuthorityFormNumber());
}

// Opens a new prescription with one new item and makes them the current ones. ParseReply calls it
// for each readable ORC; a previous order that never reached its RXR is let go here without being
// listed.
void ReadHistoryORC(const TRef<IORC>& orc, THistoryReadState& state) {
  TRef<IQDPrescriptionData> prescription = MakeRef<TQDPrescription>();
  state.Prescription = prescription;
  state.Added = false;
  // The patient comes from the PID read before this ORC, so the segment order matters: a PID that
  // follows the ORC does not reach this prescription.
  if (state.PID) prescription->SetPID(state.PID);
  prescription->SetInternalID(orc->getPlacer_Order_Number()->GetEntityIdentifier());

  const TRef<IPrescriber> prescriber = prescription->GetPrescriber();
  const TRef<IHL7XCN> provider = orc->getOrdering_Provider();
  prescriber->SetGivenName(provider->GetGivenName());
  prescriber->SetFamilyName(provider->GetFamilyName());
  prescriber->SetDegree(provider->GetDegree());
  prescriber->SetPrescriberNumber(provider->GetIDNumber());

  prescription->SetDate(HL7TSToDateTime(orc->getOrder_Effective_Date(), 0));
  const std::string control = orc->getOrder_Control();
  // The codes in the table differ from one another, so at most one entry matches and the loop
  // needs no early exit.
  for (const THistoryStatusCode& entry : kHistoryStatusCodes)
    if (control == entry.Code) prescription->SetPrescriptionStatusType(entry.Status);

  prescription->GetPrescriptionToken()->SetToken(ReadERXTokenFromORC(orc));
  prescription->SetPrescriptionPlacerGroupNumberID(
      orc->getPlacer_Group_Number()->GetEntityIdentifier());
  prescription->SetPrescriptionPlacerOrderNumberID(
      orc->getPlacer_Order_Number()->GetEntityIdentifier());
  prescription->SetPrescriptionSelection(IsElectronicPrescriptionORC(orc)
                                             ? TPrescriptionSelectionType::psltElectronic
                                             : TPrescriptionSelectionType::psltPaper);

  // Phone and address are both optional in the ORC. Without a work phone, or without an address,
  // the prescriber's fields are simply left as they were created.
  const TRef<IHL7XTNList> phones = orc->GetOrdering_Facility_Phone_Number_List();
  if (phones && phones->ItemExists(TXTNType::xtWorkPhone))
    prescriber->SetPhoneNumber(phones->GetSpecificItem(TXTNType::xtWorkPhone)->GetFullNumber());
  if (orc->Ordering_Provider_Address_count() > 0) {
    const TRef<IHL7XAD> address = orc->getOrdering_Provider_Address(0);
    prescriber->SetAddress(address->GetStreetAddress());
    prescriber->SetSuburb(address->GetCity());
    prescriber->SetState(address->GetState());
    prescriber->SetPostcode(address->GetPostCode());
    // The practice name travels in the address's other designation, so an ORC without a provider
    // address also gives no practice name.
    prescriber->SetPracticeName(address->GetOtherDesignation());
  }

  TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  state.Item = item;
  // The ORC's timing field supplies frequency, quantity, start, end and interval; the drug itself
  // follows in the RXO.
  const TRef<IHL7TQ> timing = orc->getQuantity();
  item->SetFrequency(timing->GetInterval()->GetRepeatPattern());
  item->SetQuantity(timing->GetQuantity()->GetQuantity());
  item->SetStartDate(HL7TSToDateTime(timing->GetStartDate(), 0));
  item->SetEndDate(HL7TSToDateTime(timing->GetEndDate(), 0));
  // An interval that is empty or not a number counts as 1.
  item->SetRepeatsInterval(StrToIntDef(timing->GetInterval()->GetExplicitTimeInterval(), 1));
  item->SetPrescriptionData(prescription.get());
  // The empty pack has to be there before the RXO is read: ReadHistoryRXO and
  // ReadHistoryRXOAuthority fill it through GetPack without testing for null.
  item->SetPack(MakeRef<TRxPack>());
  prescription->AddMedication(item);
}

// Derives the authority type in two passes. The first picks Section 100, telephone authority or
// Schedule 8, in that order of precedence; the second walks the entries one by one, and a
// streamlined entry found there replaces the type chosen before.
void ReadHistoryRXOAuthority(const TRef<IHL7CEList>& instructions,
                             const TRef<IQDMedicationItem>& item,
                             const TRef<IQDPrescriptionData>& prescription) {
  const TRef<TRxPack> pack = item->GetPack();
  // Built with empty arguments because it serves as a search key here; the authority numbers are
  // read from the text of the entry found in the list.
  const TRef<IHL7CE> authorityCode = AuthorityRequiredCE("", "");
  const int authorityAt = IndexOfCE(authorityCode, instructions);
  // Section 100 is tested first, so an order carrying both entries becomes authSec100 and not
  // authTelephone, yet its approval and form numbers are still read.
  if (CEInList(Section100CE(), instructions)) {
    item->SetAuthorityType(TAuthorityType::authSec100);
    if (authorityAt >= 0)
      ReadAuthorityNumbers(instructions->GetItem(authorityAt)->GetText(), item, prescription);
  } else if (authorityAt >= 0) {
    item->SetAuthorityType(TAuthorityType::authTelephone);
    ReadAuthorityNumbers(instructions->GetItem(authorityAt)->GetText(), item, prescription);
  } else if (CEInList(Schedule8CE(), instructions)) {
    // Reached only when neither Section 100 nor an authority entry is present; with either of them
    // the Schedule 8 entry is not looked at here.
    pack->AddControlDrugPoisonSchedule();
  }

  const std::int32_t count = instructions->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7CE> entry = instructions->GetItem(index);
    if (!entry) continue;
    const std::string identifier = entry->GetIdentifier();
    const std::string text = entry->GetText();
    // Recognised by the coding system, not by the identifier; the entry's text is the streamlined
    // code. Approval and form numbers set in the first pass stay as they are.
    if (SameText(entry->GetNameOfCodingSystem(), kStreamlinedCodingSystem)) {
      item->SetAuthorityType(TAuthorityType::authStreamlined);
      item->SetStreamlinedAuthorityCode(text);
    }
    // Two conditions must hold: the text is "Y" and there is an alternate identifier, which
    // becomes the annotation. A "Y" without one leaves the item unmarked.
    if (SameText(identifier, kClosingTheGapCode) && SameText(text, "Y") &&
        !entry->GetAlternateIdentifier().empty()) {
      item->SetClosingTheGap(true);
      item->SetCTGAnnotation(entry->GetAlternateIdentifier());
    }
    if (SameText(identifier, kEmergencySupplyCode) && SameText(text, "Y"))
      prescription->SetEmergencySupply(true);
    if (SameText(identifier, kARNCode)) item->SetAuthorisationReferenceNumber(text);
    if (SameText(identifier, kActiveIngredientPrescribingCode))
      prescription->SetActiveIngredientPrescribingType(StrToActiveIngredientPrescribingType(text));
  }
}

// The custom drug's pack size from RXO-12: its text "<volume> <units>" and its alternate text
// "<units per pack>x<packs>"; a part without its separator sets nothing.
void ReadHistoryCustomPack(const TRef<IRXO>& rxo, const TRef<TRxPack>& pack) {
  const TRef<IHL7CE> units = rxo->GetRequested_Dispense_Units();
  std::string left;
  std::string right;
  // "5 mL" gives the volume "5" and the units "mL".
  if (SplitAtText(units->GetText(), " ", left, right)) {
    pack->SetPackUnitVolume(left);
    pack->SetPackUnitVolUnits(right);
  }
  // "10x2" gives 10 units per pack and 2 packs. A side that is not a number counts as 1, so "10x"
  // followed by letters gives 10 units and 1 pack.
  if (SplitAtText(units->GetAlternateText(), "x", left, right)) {
    pack->SetUnitsPerPack(StrToIntDef(left, 1));
    pack->SetNumberOfPacks(StrToIntDef(right, 1));
  }
}

}  // namespace

// Works out where the history query starts, counting back from now. The result says whether there
// is a limit: for drAll it is false and start is left untouched, so callers must test it before
// using start.
bool HistoryRangeStart(TDateRangeFilter filter, TDateTime now, TDateTime& start) {
  switch (filter) {
    // A TDateTime counts days, so 14 is two weeks. The longer ranges go by calendar months
    // instead, the year ranges as 24 and 60 of them.
    case TDateRangeFilter::dr2Weeks: start = now - 14; return true;
    case TDateRangeFilter::dr1Month: start = IncMonth(now, -1); return true;
    case TDateRangeFilter::dr2Months: start = IncMonth(now, -2); return true;
    case TDateRangeFilter::dr6Months: start = IncMonth(now, -6); return true;
    case TDateRangeFilter::dr12Months: start = IncMonth(now, -12); return true;
    case TDateRangeFilter::dr2years: start = IncMonth(now, -24); return true;
    case TDateRangeFilter::dr5years: start = IncMonth(now, -60); return true;
    case TDateRangeFilter::drAll: break;
  }
  return false;
}

// ---- TPrescriptionHistoryMessageRetriever

TPrescriptionHistoryMessageRetriever::TPrescriptionHistoryMessageRetriever() = default;
TPrescriptionHistoryMessageRetriever::~TPrescriptionHistoryMessageRetriever() = default;

// Does the whole retrieval on the calling thread and returns when it is over. The patient is not
// among the parameters: call SetPatient first to have the reply matched on the full identity,
// otherwise ParseReply has just the key to go by.
void TPrescriptionHistoryMessageRetriever::Run(
    const std::string& APIDKey, const TRef<IQDPrescriptionDataList>& prescriptionDataList,
    TDateRangeFilter ADateRangeFilter) {
  SetParameters(APIDKey, prescriptionDataList, ADateRangeFilter);
  Retrieve();
}

// Only stores the values; nothing is sent until Retrieve. The list is shared with the caller, and
// ParseReply adds to it as the reply is read.
void TPrescriptionHistoryMessageRetriever::SetParameters(
    const std::string& APIDKey, const TRef<IQDPrescriptionDataList>& prescriptionDataList,
    TDateRangeFilter ADateRangeFilter) {
  FPIDKey = APIDKey;
  FPrescriptionDataList = prescriptionDataList;
  FDateRangeFilter = ADateRangeFilter;
}

// The patient is not sent with the query, which carries just the key; ParseReply compares the PIDs
// of the reply with it.
void TPrescriptionHistoryMessageRetriever::SetPatient(const TRef<IPID>& APID) { FPatient = APID; }

// Query first, then read. Termination is checked between the two, so a reply that arrives after it
// is thrown away and neither the list nor the completion handler is touched.
void TPrescriptionHistoryMessageRetriever::Retrieve() {
  const std::string reply = QueryHistory();
  if (IsTerminated()) return;
  ReadReply(reply);
}

std::string TPrescriptionHistoryMessageRetriever::QueryHistory() {
  THL7Combo combo;
  BuildQuery(combo, FPIDKey);
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(0);
  return ExecuteQuery(combo);
}

// The segments are written in the order of the Add calls: the file and batch headers, the query
// message of MSH, QRD and QRF, then the batch and file trailers. Moving a call moves its segment.
void TPrescriptionHistoryMessageRetriever::BuildQuery(THL7Combo& AHL7Combo,
                                                      const std::string& APIDKey) {
  // Read once, so that the query's own time and the start of its date range are counted from the
  // same moment.
  const TDateTime now = CurrentTime();
  AHL7Combo.AddSegment("FHS");
  AHL7Combo.AddSegment("BHS");
  AHL7Combo.AddMSH(kHistoryQueryMessageCode, kHistoryQueryTriggerEvent);
  const TRef<IQRD> qrd = AHL7Combo.AddQRD();
  qrd->SetQuery_Date_Time(DateTimeToHL7TS(now, 5, true));
  qrd->GetQuantity_Limited_Request()->SetQuantity(kHistoryQueryQuantity);
  qrd->getWho_Subject_Filter(0)->SetIDNumber(APIDKey);
  const TRef<IHL7CE> department = qrd->getWhat_Department_Data_Code(0);
  department->SetIdentifier(kHistoryQueryDepartment);
  department->SetNameOfCodingSystem(kHistoryQueryDepartmentCodingSystem);
  const TRef<IQRF> qrf = AHL7Combo.AddQRF();
  TDateTime start = 0;
  // For drAll no start date is written and the query goes out without a lower limit.
  if (HistoryRangeStart(FDateRangeFilter, now, start))
    qrf->SetData_Start_Date(DateTimeToHL7TS(start, 2, false));
  qrf->SetQRY_Subject_Filter(0, kHistoryQuerySubjectFilter);
  AHL7Combo.AddSegment("BTS");
  AHL7Combo.AddSegment("FTS");
  AHL7Combo.HL7Decoder().SetIndividualMessages(true);
  AHL7Combo.HL7Decoder().SetMessageIndex(0);
}

// An installed handler takes the place of the server call altogether and its result is read as the
// reply, which lets the query and the reader run without a server.
std::string TPrescriptionHistoryMessageRetriever::ExecuteQuery(THL7Combo& AHL7Combo) {
  if (FOnHL7Execute) return FOnHL7Execute(AHL7Combo);
  return AHL7Combo.Execute(THL7MessageType::mtORU_R, kHistoryServerName);
}

// The decoded reply lives only as long as this call, which is why ParseReply takes a copy of the
// PID for the prescriptions. Termination is checked again after decoding, before the first segment
// is read.
void TPrescriptionHistoryMessageRetriever::ReadReply(const std::string& AReply) {
  THL7Combo reply;
  reply.LoadFromString(AReply);
  if (IsTerminated()) return;
  ParseReply(reply.HL7Decoder(), FPrescriptionDataList);
}

// Walks the segments once, in order, and fills the order opened by the latest ORC. The RXR lists
// the prescription, so an order without one is read but not added. Segments of other kinds merely
// advance the progress. Leaving early on termination skips DoComplete, and prescriptions added so
// far stay in the list.
void TPrescriptionHistoryMessageRetriever::ParseReply(
    THL7MsgTranslator& ATranslator, const TRef<IQDPrescriptionDataList>& prescriptionDataList) {
  THistoryReadState state;
  TPatientIdentity asked = PatientIdentityOf(FPatient);
  // Without a patient the key alone stands for the identity, as a single identifier holding
  // nothing but a number. A blank key adds no identifier.
  if (!FPatient && !Trim(FPIDKey).empty()) {
    TPatientIdentifier key;
    key.Number = Trim(FPIDKey);
    asked.Identifiers.push_back(key);
  }
  // Order segments with no ORC before them have nothing to fill; the reply is read on.
  const auto skipped = [&state](const std::string& name, std::int32_t index) {
    // One log entry per reply is enough: the first misplaced segment is reported with its name and
    // index, later ones are passed over silently.
    if (state.SkipLogged) return;
    state.SkipLogged = true;
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(4, Format(kHistorySegmentBeforeORC, {name, index}), "");
  };
  for (std::int32_t index = 0; index < ATranslator.GetCount(); ++index) {
    if (IsTerminated()) return;
    // Counts from 1, so for a reply of 20 segments the handler sees 1 of 20 first and 20 of 20
    // last.
    DoProgress(index + 1, ATranslator.GetCount());
    const std::string name = ATranslator.GetSegmentName(index);
    if (name == "MSH") {
      // Each message must name its own patient. Without this reset, orders of a message that has
      // no PID would be listed under the patient of the message before.
      state.PID = nullptr;
      state.ForeignPID = false;
      state.NoPID = true;
    } else if (name == "PID") {
      // A copy of its own, so the prescriptions keep their patient after the reply goes.
      state.PID = Supports<IPID>(THL7ComboBase::SegmentHolder("PID", ATranslator.GetSegment(index)));
      state.NoPID = false;
      state.ForeignPID = !IdentifiesPatient(asked, PatientIdentityOf(state.PID));
    } else if (name == "ORC") {
      if (const TRef<IORC> orc = Supports<IORC>(ATranslator.GetSegment(index)))
        ReadHistoryORC(orc, state);
    } else if (name == "RXO") {
      const TRef<IRXO> rxo = Supports<IRXO>(ATranslator.GetSegment(index));
      if (!state.Item) {
        skipped(name, index);
      } else if (rxo) {
        ReadHistoryRXO(rxo, state.Item, state.Prescription);
      }
    } else if (name == "RXR") {
      const TRef<IRXR> rxr = Supports<IRXR>(ATranslator.GetSegment(index));
      if (!state.Item) {
        skipped(name, index);
      } else if (rxr) {
        state.Item->SetRoute(CEToText(rxr->getRoute()));
        // A second RXR of the same order changes the route; the prescription is listed once.
        if (state.Prescription && !state.Added && prescriptionDataList) {
          // Set before the patient is checked, so a prescription that is dropped also counts as
          // dealt with and a second RXR does not log it again.
          state.Added = true;
          if (state.ForeignPID || state.NoPID) {
            // Another patient's script, or one naming none, never joins this patient's history.
            if (TRef<IebLog> log = FrameworkLog())
              log->SendString(2, Format(state.NoPID ? kHistoryNoPatientDropped
                                                    : kHistoryForeignPatientDropped,
                                        {state.Prescription->GetPrescriptionPlacerOrderNumberID()}),
                              "");
          } else {
            prescriptionDataList->Add(state.Prescription);
          }
        }
      }
    } else if (name == "OBX") {
      const TRef<IOBX> obx = Supports<IOBX>(ATranslator.GetSegment(index));
      if (!state.Prescription) {
        skipped(name, index);
      } else if (obx) {
        ReadHistoryOBX(obx, state.Prescription);
      }
    }
  }
  // Reached when all segments have been read, also for a reply without any prescription.
  DoComplete();
}

// Fills the item, its pack and the prescription from one RXO. The order of steps matters in
// places: the source of the drug is set before GetIsCustomDrug is asked, and the extemporaneous
// mark is added after the other writes to the prescribing status.
void TPrescriptionHistoryMessageRetriever::ReadHistoryRXO(
    const TRef<IRXO>& rxo, const TRef<IQDMedicationItem>& item,
    const TRef<IQDPrescriptionData>& prescription) {
  const TRef<TRxPack> pack = item->GetPack();
  const TRef<IHL7CE> giveCode = rxo->GetRequested_Give_Code();
  item->SetName(giveCode->GetText());
  // Printed again under the name it was sent under, not one made anew from the pack below,
  // which the order rebuilds without its quantities.
  item->SetSentName(giveCode->GetText());
  item->SetStrength(DoseShownOfRXO(*rxo));
  item->SetDrugID(giveCode->GetIdentifier());
  item->SetDrugSourceID(DrugSourceIDFromName(giveCode->GetNameOfCodingSystem()));

  // The first administration instruction is the directions, the second the prescription's
  // annotation. A missing first one clears the directions, while a missing second one leaves the
  // annotation alone.
  item->SetInstructions(rxo->Providers_Administration_Instructions_count() > 0
                           ? rxo->GetProviders_Administration_Instructions(0)->GetText()
                           : std::string());
  if (rxo->Providers_Administration_Instructions_count() > 1)
    if (const TRef<IHL7CE> second = rxo->GetProviders_Administration_Instructions(1))
      prescription->SetAnnotation(second->GetText());
  // "G" in either case allows substitution; any other value, an empty one included, forbids it.
  item->SetAllowBrandSubstitution(SameText(rxo->GetAllow_Substitutions(), "G"));
  // An unreadable number of refills is kept as -1 on the item, apart from a real 0, whereas the
  // pack below takes 0 for it.
  item->SetRepeats(StrToIntDef(rxo->GetNumber_of_Refills(), -1));

  const TRef<IHL7CEList> instructions = rxo->GetProviders_Pharmacy_Instructions_List();
  item->SetRegulation24(CEInList(Regulation24CE(), instructions));
  item->SetReceivedAuthorityPreviously(CEInList(PreviousAuthorityCE(), instructions));
  ReadHistoryRXOAuthority(instructions, item, prescription);
  // An extemporaneous entry marks the pack so (IsExtemporaneous); unlike "S8" it makes the
  // medicine no controlled substance.
  const bool extemporaneous = CEInList(ExtemporaneousCE(), instructions);

  // The item's present type goes in as the starting value. It is written back, and the PBS or RPBS
  // flag set, only when ReadScriptType reports that it found one.
  TPrescriptionType prescriptionType = item->GetPrescriptionType();
  std::string prescribingStatus;
  if (ReadScriptType(rxo, prescriptionType, prescribingStatus)) {
    item->SetPrescriptionType(prescriptionType);
    if (prescriptionType == TPrescriptionType::ptPBS) prescription->SetPBS(true);
    if (prescriptionType == TPrescriptionType::ptRPBS) prescription->SetRPBS(true);
  }

  // By position: the first indication is the item's own, the second the one for the authority.
  // Either is cleared when absent.
  const std::int32_t indications = rxo->Indication_count();
  item->SetIndication(indications > 0 ? CEToText(rxo->GetIndication(0)) : std::string());
  item->SetAuthorityIndication(indications > 1 ? CEToText(rxo->GetIndication(1)) : std::string());
  if (rxo->Pharmacist_Treatment_Suppliers_Verifier_ID_count() > 0)
    prescription->SetHospitalProvider(
        TDefaultXCN::CloneXCN(rxo->GetPharmacist_Treatment_Suppliers_Verifier_ID(0)));

  ReadSupplementaryFlags(rxo->GetSupplementary_Code_List(), item, prescription);

  const TRef<IHL7CE> form = rxo->GetRequested_Dosage_Form();
  pack->SetForm(form->GetText());
  pack->SetFormPBSCode(form->GetIdentifier());
  pack->SetActiveAmount(rxo->GetRequested_Give_Strength());
  pack->SetActiveUnits(rxo->GetRequested_Give_Strength_Units()->GetIdentifier());
  pack->SetNumberRepeats(StrToIntDef(rxo->GetNumber_of_Refills(), 0));
  item->SetUnusualOfficalDose(form->GetAlternateText() == kUnusualDoseText);
  FillPackFromGiveCode(giveCode, pack);

  // Only a custom drug takes its pack size from RXO-12 and the status that ReadScriptType
  // returned; for other drugs that status is not used.
  if (item->GetIsCustomDrug()) {
    ReadHistoryCustomPack(rxo, pack);
    pack->SetPrescribingStatus(prescribingStatus);
  }
  // Comes last because the custom branch above replaces the whole status and would wipe the mark.
  // The mark is appended after a space to keep the existing status, and a pack already marked is
  // left alone.
  if (extemporaneous && !pack->IsExtemporaneous()) {
    const std::string status = pack->GetPrescribingStatus();
    pack->SetPrescribingStatus(status.empty() ? std::string(kExtemporaneousStatus)
                                              : status + " " + kExtemporaneousStatus);
  }
}

// Three kinds of observation are taken: the notes, and the mobile number and e-mail address of the
// electronic token. Others are ignored. When a kind is repeated within an order, the later value
// is set over the earlier one.
void TPrescriptionHistoryMessageRetriever::ReadHistoryOBX(
    const TRef<IOBX>& obx, const TRef<IQDPrescriptionData>& prescription) {
  const TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  if (SameCE(identifier, MedicationHistoryCE(), true)) {
    prescription->SetNotes(HistoryOBXValueText(obx));
  } else if (SameStaticCE(kTelephoneNumberCE, identifier)) {
    prescription->GetPrescriptionToken()->SetMobileNumber(HistoryOBXValueText(obx));
  } else if (SameStaticCE(kEmailAddressCE, identifier)) {
    prescription->GetPrescriptionToken()->SetEmailAddress(HistoryOBXValueText(obx));
  }
}

// Every code with an identifier is kept on the pack as a mapping, including the three that also
// act as flags on the prescription. Without a list or an item nothing is done; a missing pack or
// prescription skips just its own half.
void TPrescriptionHistoryMessageRetriever::ReadSupplementaryFlags(
    const TRef<IHL7CEList>& Supplementary_Code_List, const TRef<IQDMedicationItem>& medicationItem,
    const TRef<IQDPrescriptionData>& prescriptionData) {
  if (!Supplementary_Code_List || !medicationItem) return;
  const TRef<TRxPack> pack = medicationItem->GetPack();
  const std::int32_t count = Supplementary_Code_List->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7CE> code = Supplementary_Code_List->GetItem(index);
    if (!code || code->GetIdentifier().empty()) continue;
    if (pack) {
      TRef<TRxCodeMappingItem> mapping = MakeRef<TRxCodeMappingItem>(
          0, 0, code->GetNameOfCodingSystem(), code->GetText(), code->GetIdentifier());
      mapping->SetAMTDescription(code->GetAlternateText());
      pack->GetMappings()->Add(TRef<IRxCodeMappingItem>(mapping));
    }
    if (!prescriptionData) continue;
    const std::string identifier = code->GetIdentifier();
    if (identifier == kMySLConsentCode) {
      // Only the exact text "N" sets the exclusion; any other answer, or no such code, leaves the
      // prescription as it was.
      if (code->GetText() == "N") prescriptionData->SetExcludeASL(true);
    } else if (identifier == kSendToPharmacyCode) {
      prescriptionData->SetSendToPharmacyString(code->GetText());
    } else if (identifier == kNameOfPharmacyCode) {
      prescriptionData->SetNameOfPharmacy(code->GetText());
    }
  }
}

void TPrescriptionHistoryMessageRetriever::DoProgress(std::int32_t parts, std::int32_t total) {
  if (FOnProgress) FOnProgress(parts, total);
}

void TPrescriptionHistoryMessageRetriever::DoComplete() {
  if (FOnComplete) FOnComplete();
}

// Without a handler the retrieval cannot be stopped early. The check is made between steps, so a
// query already under way is not broken off by it.
bool TPrescriptionHistoryMessageRetriever::IsTerminated() {
  return FOnIsTerminated ? FOnIsTerminated() : false;
}

// A clock can be set in place of the system time, which makes the query's dates predictable.
TDateTime TPrescriptionHistoryMessageRetriever::CurrentTime() const {
  return FClock ? FClock() : Now();
}

// ---- TPrescriptionHistoryMessageRetrieverThread

// One handler call posted to the main thread. Finished is set when the call has run or was
// dropped (its closure destroyed unrun), Cancelled when the thread was terminated while waiting;
// Error holds what the handler raised.
struct TPrescriptionHistoryMessageRetrieverThread::TPendingCall {
  // Guards Finished and Cancelled. Where FSyncLock is needed as well, it is taken first, as
  // TerminatedSet does; taking them the other way round could deadlock.
  std::mutex Lock;
  std::condition_variable Changed;
  bool Finished = false;
  bool Cancelled = false;
  // Written without the lock, but before Finish takes it, so a waiter that sees Finished also sees
  // the error. It must not be read after a mere cancellation, when the handler may still be
  // running.
  std::exception_ptr Error;

  void Finish() {
    std::lock_guard<std::mutex> guard(Lock);
    Finished = true;
    Changed.notify_all();
  }
};

namespace {

// Marks the call finished when the last copy of its closure goes, run or dropped, so the worker
// never waits for work the dispatcher threw away.
template <class TCall>
struct THistoryCallDone {
  std::shared_ptr<TCall> Call;
  ~THistoryCallDone() {
    if (Call) Call->Finish();
  }
};

}  // namespace

// The thread is created suspended and Run starts it. The retriever calls these handlers on the
// worker; progress and completion are passed on to the main thread from there, while the
// termination check is answered directly.
TPrescriptionHistoryMessageRetrieverThread::TPrescriptionHistoryMessageRetrieverThread(
    std::unique_ptr<IMainThreadDispatcher> dispatcher)
    : TThread(true),
      FPrescriptionHistoryMessageRetriever(std::make_unique<TPrescriptionHistoryMessageRetriever>()),
      FDispatcher(std::move(dispatcher)) {
  TPrescriptionHistoryMessageRetriever& retriever = *FPrescriptionHistoryMessageRetriever;
  retriever.SetOnProgress(
      [this](std::int32_t parts, std::int32_t total) { RetrieverProgress(parts, total); });
  retriever.SetOnComplete([this] { RetrieverComplete(); });
  retriever.SetOnIsTerminated([this] { return RetrieverIsTerminated(); });
}

// Waits for the worker before any member is destroyed, since the worker uses the retriever, the
// dispatcher and the locks to its end. A worker waiting for the main thread is woken by
// TerminatedSet, so destroying the object there does not deadlock.
TPrescriptionHistoryMessageRetrieverThread::~TPrescriptionHistoryMessageRetrieverThread() {
  TerminateAndWait();
}

void TPrescriptionHistoryMessageRetrieverThread::Run(
    const TRef<IPID>& APID, const TRef<IQDPrescriptionDataList>& prescriptionDataList,
    TDateRangeFilter ADateRangeFilter) {
  std::string key;
  // The key is the ID number of the external PID; it stays empty when there is no patient or no
  // such identifier.
  if (APID)
    if (const TRef<IHL7CX> external = APID->GetExternal_PID()) key = external->GetIDNumber();
  // Must exist before PrepareCall, which uses it at once. The failure call is prepared here, ahead
  // of the start, so that reporting a failure later needs no new closure even when memory has run
  // out.
  if (!FDispatcher) FDispatcher = CreateMainThreadDispatcher();
  // By value: a handler that terminates the thread lets the worker end while it still runs.
  FFailureCall = PrepareCall([this] {
    std::shared_ptr<const Exception> failure;
    {
      std::lock_guard<std::mutex> guard(FSyncLock);
      failure = FFailure;
    }
    // Told without copying its text, which may be memory that ran out.
    if (FOnFailed && failure) FOnFailed(failure->Message());
  });
  FPrescriptionHistoryMessageRetriever->SetParameters(key, prescriptionDataList,
                                                      ADateRangeFilter);
  // Parameters and patient are set before Start because the worker reads them without a lock.
  FPrescriptionHistoryMessageRetriever->SetPatient(APID);
  Start();
}

// Empty as long as nothing has failed. The lock allows it to be called while the worker is storing
// its failure.
std::string TPrescriptionHistoryMessageRetrieverThread::FailureMessage() const {
  std::lock_guard<std::mutex> guard(FSyncLock);
  return FFailure ? FFailure->Message() : std::string();
}

// Runs the retrieval on the worker and keeps what it raises, an error from a progress or
// completion handler included. The failure is stored first and reported afterwards, so the handler
// and FailureMessage both find it. A terminated thread keeps its failure but does not report it.
void TPrescriptionHistoryMessageRetrieverThread::Execute() {
  // Keeping the failure asks for no memory: one of memory that ran out is the one made in advance.
  std::shared_ptr<const Exception> failure =
      RunKeepingFailure([&] { FPrescriptionHistoryMessageRetriever->Retrieve(); });
  if (!failure) return;
  {
    std::lock_guard<std::mutex> guard(FSyncLock);
    FFailure = std::move(failure);
  }
  if (!FOnFailed || Terminated()) return;
  // The failure handler's own error has nowhere to go; the thread ends all the same.
  RunWithoutRaising(kRetrieverWhere, [&] { PostAndWait(FFailureCall); });
}

// Wakes a worker that waits for the main thread. Holding FSyncLock pairs with the check in
// PostAndWait: provided the terminated flag is set before this runs, either the worker sees the
// flag there or its pending call is found here.
void TPrescriptionHistoryMessageRetrieverThread::TerminatedSet() {
  std::lock_guard<std::mutex> guard(FSyncLock);
  if (!FPending) return;
  std::lock_guard<std::mutex> hold(FPending->Lock);
  FPending->Cancelled = true;
  FPending->Changed.notify_all();
}

void TPrescriptionHistoryMessageRetrieverThread::RetrieverProgress(std::int32_t parts,
                                                                   std::int32_t total) {
  if (!FOnProgress) return;
  // Kept in members for the closure to read. The worker is blocked until the handler has run, so
  // the next segment cannot change them meanwhile.
  FParts = parts;
  FTotal = total;
  Synchronize([this] { FOnProgress(FParts, FTotal); });
}

void TPrescriptionHistoryMessageRetrieverThread::RetrieverComplete() {
  if (FOnComplete) Synchronize([this] { FOnComplete(); });
}

bool TPrescriptionHistoryMessageRetrieverThread::RetrieverIsTerminated() { return Terminated(); }

// Blocks the worker until the handler has run on the main thread, was dropped or was cancelled. A
// handler's error comes out of this call.
void TPrescriptionHistoryMessageRetrieverThread::Synchronize(std::function<void()> call) {
  TPreparedCall prepared = PrepareCall(std::move(call));
  PostAndWait(prepared);
}

TPrescriptionHistoryMessageRetrieverThread::TPreparedCall
TPrescriptionHistoryMessageRetrieverThread::PrepareCall(std::function<void()> call) {
  TPreparedCall prepared;
  prepared.Pending = std::make_shared<TPendingCall>();
  // Shared, so that copies of the closure hold one marker between them and Finish is not called
  // while a copy still holds it.
  auto done = std::make_shared<THistoryCallDone<TPendingCall>>();
  done->Call = prepared.Pending;
  prepared.Post = FDispatcher->Prepare(
      [pending = prepared.Pending, done, call = std::move(call)]() mutable {
        {
          std::lock_guard<std::mutex> guard(pending->Lock);
          // A call cancelled before its turn does not run its handler. Finish still follows when
          // the closure is destroyed.
          if (pending->Cancelled) return;
        }
        try {
          call();
        } catch (...) {
          // Kept for the worker instead of escaping into the dispatcher on the main thread.
          pending->Error = std::current_exception();
        }
        // Lets go of the marker right after the handler, so the worker need not wait until the
        // dispatcher destroys the closure.
        done.reset();
      });
  return prepared;
}

void TPrescriptionHistoryMessageRetrieverThread::PostAndWait(TPreparedCall& call) {
  // Moved out, so a prepared call can be posted once; with nothing pending left in it, a second
  // attempt returns below without doing anything.
  const std::shared_ptr<TPendingCall> pending = std::move(call.Pending);
  {
    std::lock_guard<std::mutex> guard(FSyncLock);
    // Nothing is posted once the thread is terminated: the main thread may by then be waiting for
    // this worker and would never get to run the call.
    if (Terminated() || !pending) return;
    FPending = pending;
  }
  // Posted with no lock held, since the failure handler and TerminatedSet both take FSyncLock and
  // would otherwise block against the waiting worker.
  FDispatcher->PostPrepared(std::move(call.Post));
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> hold(pending->Lock);
    // The condition is tested under the lock before sleeping, so a call that finished between the
    // post and the wait is not missed. A call the dispatcher dropped ends the wait as finished
    // without an error, and the worker carries on.
    pending->Changed.wait(hold, [&pending] { return pending->Finished || pending->Cancelled; });
    if (pending->Finished) error = pending->Error;
  }
  {
    std::lock_guard<std::mutex> guard(FSyncLock);
    // Cleared under the lock so that a later termination does not cancel a call that is already
    // over.
    FPending.reset();
  }
  // What the handler raised ends the retrieval here, as if the worker had raised it.
  if (error) std::rethrow_exception(error);
}

}  // namespace halyard
