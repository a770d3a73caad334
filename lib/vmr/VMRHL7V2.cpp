// One patient's virtual medical record from HL7 v2 messages.
#include "vmr/VMRHL7V2.h"

#include <utility>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IAISGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IPRDGen.h"
#include "hl7/ISCHGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7client/handlers/DAppointHolder.h"
#include "hl7client/handlers/DREFHandler.h"
#include "ocl/OCLText.h"
#include "ocl/ebOCLNumbers.h"
#include "archetype/ArchetypedMessageReader.h"
#include "vmr/VMRHL7V2Obx.h"
#include "vmr/VMRTranslator.h"
#include "vmr/VmrCodeMaps.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/VmrISOToHL7.h"
#include "vmr/VmrObservationValues.h"

namespace halyard::HL7_v2_VMR_V1 {

namespace {

// One allergy type code with the display text to use for it. AllergyTypeText searches these rows.
struct TAllergyTypeRow {
  const char* Code;
  const char* Text;
};
// A code that is not in this table gets an empty text rather than an error, so adding a row
// changes only the text shown for that code.
constexpr TAllergyTypeRow kAllergyTypes[] = {
    {"DA", "Drug allergy"},          {"FA", "Food allergy"},
    {"MA", "Miscellaneous allergy"}, {"MC", "Miscellaneous contraindication"},
    {"EA", "Environmental Allergy"}, {"AA", "Animal Allergy"},
    {"PA", "Plant Allergy"},         {"LA", "Pollen Allergy"},
};

TRef<IOCLString> Str(const std::string& text) {
  return OCLNewString(text);
}

// Null for a null coded element; otherwise its CD.
TRef<ICD> CDOf(const TRef<IHL7CE>& ce) {
  return ce ? TRef<ICD>(HL7_CE_To_ISO_CD(ce).get()) : nullptr;
}

// Takes the timestamp in its HL7 text form. Callers pass an empty string when the message has no
// date, so the conversion has to cope with empty input.
TRef<ITS> TSOf(const std::string& text) {
  return TRef<ITS>(HL7_TS_To_ISO_TS(text).get());
}

template <class I, class T>
TRef<I> As(const TRef<T>& value) {
  TRef<I> typed = Supports<I>(value);
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

// Only the first repetition of the observation value is read. A value of another data type than a
// coded element raises EInvalidCast through As.
TRef<IHL7CE> FirstValueCE(const TRef<IOBX>& obx) {
  return As<IHL7CE>(obx->GetObservation_Value_Count() > 0 ? obx->GetObservation_Value(0) : nullptr);
}

std::string FirstValueText(const TRef<IOBX>& obx) {
  // An OBX without a value gives an empty text here, so the cast below is reached only with a
  // value in hand.
  if (obx->GetObservation_Value_Count() == 0) return {};
  return As<IHL7SimpleTypes>(obx->GetObservation_Value(0))->GetSimpleTypeValue(false);
}

// The person's name of an XCN as an XPN, for the name conversion.
TRef<IHL7XPN> NameOfPerson(const TRef<IHL7XCN>& person) {
  // A fresh XPN receives the seven name parts, so the message's XCN is not changed. The person's
  // identifier is not carried over, because a name has no place for it.
  auto name = MakeRef<TDefaultXPN>();
  name->SetFamilyNameEx(person->GetFamilyNameEx());
  name->SetGivenName(person->GetGivenName());
  name->SetMiddleName(person->GetMiddleName());
  name->SetSuffix(person->GetSuffix());
  name->SetPrefix(person->GetPrefix());
  name->SetDegree(person->GetDegree());
  name->SetNameTypeCode(person->GetNameTypeCode());
  return TRef<IHL7XPN>(name.get());
}

// The data node at the path, when the reader has it and it holds a segment.
const TArchetypeNode* SegmentNodeAt(const TArchetypedMessageReader& reader,
                                    const std::string& path) {
  TArchetypeNode* node = nullptr;
  // The lookup runs first because node is still null until it succeeds; only then may isStructural
  // be asked. A structural node groups others and has no OBX for the callers to read.
  if (!reader.FindArchetypedDataNode(kVMRArchetypeID, path, node) || node->isStructural())
    return nullptr;
  return node;
}

// What one OBX of a message becomes: under the current archetype root when its sub-ID lies in
// the root's, an archetype root of its own, or a plain observation.
struct TObservationWalk {
  // The three Root fields change together when an OBX opens a new archetype. Root is null until
  // the first one does, and Convert then treats a sub-ID as belonging to no root.
  TRef<IObservation> Root;
  std::string RootArchetypeID;
  std::string RootSubID;

  // The caller has already put the observation in its own lists; this fills it in and, under a
  // root, also links it to that root. OBXs must arrive in message order, since each one is judged
  // against the root opened before it.
  void Convert(const TRef<IOBX>& obx, const TRef<IObservation>& observation, const TRef<IOBR>& obr,
               const TRef<IObservation>& obrObservation) {
    const std::string subID = obx->GetObservation_SubID();
    std::string archetypeID;
    // The sub-ID belongs to the root when it begins with the root's: with a root at 1.2, an OBX at
    // 1.2.3 joins it and one at 2.1 does not. The test on Root matters because an empty RootSubID
    // is a prefix of every string.
    if (Root && subID.rfind(RootSubID, 0) == 0) {
      TISO_HL7_OBX_Conversions::OBX_to_Observation(obx, observation, obr, RootArchetypeID,
                                                   obrObservation);
      // The component list exists because the branch that sets Root also gives that observation a
      // new list.
      Root->Getcomponents()->Add(TRef<IOCLAny>(observation.get()));
    } else if (GetArchetypeObservationValue(obx, archetypeID)) {
      // This OBX names an archetype, so it replaces the current root, and the OBXs after it are
      // compared with its sub-ID. The previous root keeps the components it has collected.
      RootSubID = subID;
      TISO_HL7_OBX_Conversions::OBX_to_Observation(obx, observation, obr, archetypeID,
                                                   obrObservation);
      observation->Setcomponents(
          TRef<ISequence_Observation_>(MakeRef<TSequence_Observation_>().get()));
      Root = observation;
      RootArchetypeID = archetypeID;
    } else {
      // A plain observation is converted with an empty archetype ID and leaves the current root in
      // place, so a later OBX can still join that root.
      TISO_HL7_OBX_Conversions::OBX_to_Observation(obx, observation, obr, std::string(),
                                                   obrObservation);
    }
  }
};

// The identifier of AL1-2 as sent when it is the field's only component (of the eight an allergy
// type has). The segment's own read completes such a code from the registrar's tables; the
// conversion completes it from table 0127 instead.
bool BareAllergyType(const TRef<IAL1>& al1, std::string& identifier) {
  TRef<IHL7Segment> segment = Supports<IHL7Segment>(al1);
  if (!segment) return false;
  constexpr std::int32_t kAllergyTypeField = 2;
  // The identifier is written before the other components are checked, so it may be filled even
  // when the result is false. Callers may use it only after a true result.
  identifier = segment->ReadValue(kAllergyTypeField, 1, 1, 1);
  if (identifier.empty()) return false;
  // One filled component from 2 to 8 is enough to say no: DA alone gives true, while DA with a
  // text in component 2 gives false and the segment's own coded element is used.
  for (std::int32_t component = 2; component <= 8; ++component)
    if (!segment->ReadValue(kAllergyTypeField, 1, component, 1).empty()) return false;
  return true;
}

TRef<IObservation> NewObservation() {
  return TRef<IObservation>(MakeRef<TObservation>().get());
}

TRef<ISequence_Observation_> NewObservations() {
  return TRef<ISequence_Observation_>(MakeRef<TSequence_Observation_>().get());
}

// A missing list is created and attached to the model, so whatever the caller adds lands in the
// record. The model itself must not be null.
TRef<ISequence_Observation_> ObservationsOf(const TRef<ISinglePatient>& model) {
  TRef<ISequence_Observation_> observations = model->Getobservations();
  if (!observations) {
    observations = NewObservations();
    model->Setobservations(observations);
  }
  return observations;
}

}  // namespace

// The comparison is exact and case-sensitive: DA gives "Drug allergy", while da gives an empty
// text.
std::string AllergyTypeText(const std::string& code) {
  for (const TAllergyTypeRow& row : kAllergyTypes)
    if (code == row.Code) return row.Text;
  return {};
}

// ---------------------------------------------------------------------------------------------
// The converter

TVMRV2_HL7v2ToVMR::TVMRV2_HL7v2ToVMR() : Fdefaultlang(Str(kDefaultLanguage)) {}

TVMRV2_HL7v2ToVMR::~TVMRV2_HL7v2ToVMR() = default;

// The record is made on first use. A converter that was handed a record with SetSinglePatient
// fills that one, which is how the deferred loads fill an object the caller already holds.
TRef<ISinglePatient> TVMRV2_HL7v2ToVMR::SinglePatient() {
  if (!FSinglePatient) FSinglePatient = TRef<ISinglePatient>(MakeRef<TSinglePatient>().get());
  return FSinglePatient;
}

// Texts made here carry the converter's default language, since the strings passed in come without
// one.
TRef<IST> TVMRV2_HL7v2ToVMR::MakeST(const std::string& text) const {
  auto st = MakeRef<TST>();
  st->Setlanguage(Fdefaultlang);
  st->Setvalue(Str(text));
  return TRef<IST>(st.get());
}

// ---------------------------------------------------------------------------------------------
// Patient identity

TVMRPatientIdentity PatientIdentityOf(const TRef<IPatient>& patient) {
  // A missing patient gives an empty identity; whether that matches another is left to
  // MatchPatients.
  if (!patient) return {};
  TRef<IEN> name = patient->GetpatientName();
  TRef<ITS> birth = patient->Getdob();
  // The stored name and birth date are turned back into their HL7 forms, so that an identity taken
  // from a record can be compared with one taken from a PID. A birth date that is missing or
  // undefined becomes an empty string.
  TVMRPatientIdentity identity =
      PatientIdentityOfName(name ? ISO_EN_To_HL7_XPN(name) : TRef<IHL7XPN>(),
                            birth && !birth->unDefined() ? ISO_TS_To_HL7_TS(birth) : std::string());
  if (TRef<III> id = patient->GetpatientID(); id && !id->unDefined())
    AddPatientIdentifier(identity, ISO_II_To_HL7_CX(id));
  // The record keeps the Medicare number of PID-3 apart from the first identifier, without its
  // authority and type.
  if (TRef<IST> medicare = patient->Getmedicare(); medicare && !medicare->unDefined())
    if (TRef<IOCLString> number = medicare->Getvalue(); number && !Trim(number->GetasString()).empty()) {
      TVMRPatientIdentifier identifier;
      identifier.Number = Trim(number->GetasString());
      identifier.Medicare = true;
      identity.Identifiers.push_back(std::move(identifier));
    }
  return identity;
}

// Every outcome except pmDifferent counts as the same patient, so a message is refused only when
// the comparison finds a real difference, not when it merely lacks the data to decide.
bool SameVMRPatient(const TVMRPatientIdentity& a, const TVMRPatientIdentity& b) {
  return MatchPatients(a, b) != TPatientMatch::pmDifferent;
}

// ---------------------------------------------------------------------------------------------

void TVMRV2_HL7v2ToVMR::LoadPatientFromPID(const TRef<IPID>& APID) {
  // The first message must name the patient, because the messages after it are checked against
  // this PID.
  if (!APID) throw EQDException(kFirstMessageWithoutPID);
  // The identity is taken from the PID itself and not from the record built below, which keeps
  // only part of what the segment holds.
  FFirstPatient = PatientIdentityOf(APID);
  TRef<ISinglePatient> record = SinglePatient();
  auto patient = MakeRef<TPatient>();
  // This puts a new patient in the record, and the end of the method puts in new empty lists. It
  // therefore has to run before other content is loaded, or that content would be dropped.
  record->Setpatient(TRef<IPatient>(patient.get()));
  // Only the first identifier becomes the patient ID, and only when it has a number. If the first
  // has none, the ID stays unset even when later repetitions have one.
  if (APID->GetInternal_ID_Count() > 0) {
    TRef<IHL7CX> first = APID->GetInternal_ID(0);
    if (first && !first->GetIDNumber().empty())
      patient->SetpatientID(TRef<III>(HL7_CX_To_ISO_II(first).get()));
  }
  if (TRef<IHL7XPN> legal = FirstLegalName(APID->GetPatient_Name_List()))
    patient->SetpatientName(TRef<IEN>(HL7_XPN_To_ISO_EN(legal).get()));
  patient->Setdob(TSOf(APID->GetDate_Of_Birth()));
  patient->Setgender(TRef<ICD>(MakeCD(APID->GetSex(), kSexCodeSystem).get()));
  patient->Setlanguage(CDOf(APID->GetPrimary_Language()));
  // The record holds one race, so the first repetition is used, and only when it has a code.
  if (TRef<IHL7CEList> races = APID->GetRace_List(); races && races->GetCount() > 0) {
    TRef<IHL7CE> race = races->GetItem(0);
    if (race && !race->GetIdentifier().empty()) patient->Setrace(CDOf(race));
  }
  // The Medicare number is looked up by its type among all repetitions, not by position. With a
  // hospital number first and a Medicare number second, the patient ID takes the first and this
  // field the second.
  TRef<IHL7CXList> identifiers = APID->GetInternal_ID_List();
  if (identifiers && identifiers->ItemExists(TCXType::cxMedicare)) {
    const std::string medicare = identifiers->GetSpecificItem(TCXType::cxMedicare)->GetIDNumber();
    if (!medicare.empty()) patient->Setmedicare(MakeST(medicare));
  }
  if (APID->GetPatient_Address_Count() > 0)
    patient->Setaddress(TRef<IAD>(HL7_XAD_To_ISO_AD(APID->GetPatient_Address(0)).get()));

  // The lists start out empty rather than null, so a record that has only a PID can still be read
  // and added to.
  record->Setobservations(NewObservations());
  record->Setallergies(TRef<ISequence_Allergy_>(MakeRef<TSequence_Allergy_>().get()));
  record->Setprovider(TRef<IProvider>(MakeRef<TProvider>().get()));
  auto medications = MakeRef<TMedications>();
  medications->SetcurrentMedications(
      TRef<ISequence_Medication_>(MakeRef<TSequence_Medication_>().get()));
  medications->SetmedicationHistory(
      TRef<ISequence_Medication_>(MakeRef<TSequence_Medication_>().get()));
  medications->SetmedicationOrders(
      TRef<ISequence_Medication_>(MakeRef<TSequence_Medication_>().get()));
  record->Setmedications(TRef<IMedications>(medications.get()));
  record->Setappointments(TRef<ISequence_Appointment_>(MakeRef<TSequence_Appointment_>().get()));
}

// Messages after the first add nothing from their PID; it is only checked against the first
// message's patient. Both errors give the message number, which counts from 1.
void TVMRV2_HL7v2ToVMR::LoadFurtherPID(const TRef<IPID>& APID) {
  if (!APID) throw EQDException(kMessageWithoutPID, {FMessageNumber, FFirstPatient.Describe()});
  const TVMRPatientIdentity other = PatientIdentityOf(APID);
  if (!SameVMRPatient(FFirstPatient, other))
    throw EQDException(kAnotherPatientsMessage,
                       {FMessageNumber, FFirstPatient.Describe(), other.Describe()});
}

// The messages are read in order into one record. Nothing is rolled back on an exception: if the
// third message names another patient, what the first two loaded stays in the record.
void TVMRV2_HL7v2ToVMR::ConvertHL7V2ToVMR() {
  SinglePatient();
  VMR_loaded = false;
  HALYARD_ASSERT(FHL7Translator, kNeedTranslator);
  HALYARD_ASSERT(FHL7Translator->IndividualMessages(), kNeedIndividualMessages);
  FHL7Translator->SetIndividualMessages(true);
  const std::int32_t messageCount = FHL7Translator->MessageCount();
  for (std::int32_t message = 0; message < messageCount; ++message) {
    // The translator has one current message. Everything below reads through it, including
    // LoadObservations and ExtractCurrentMessage, so the index must be set before any of them
    // runs.
    FHL7Translator->SetMessageIndex(message);
    // Kept for the error texts, where the first message is number 1 although its index is 0.
    FMessageNumber = message + 1;
    {
      Freader = std::make_unique<TArchetypedMessageReader>();
      // The reader covers only this message. Its destructor clears Freader at the end of the block
      // and also when a load throws, so no node of one message is reachable while the next is
      // handled.
      struct TReaderScope {
        std::unique_ptr<TArchetypedMessageReader>& Reader;
        ~TReaderScope() { Reader.reset(); }
      } readerScope{Freader};
      // The PID checks come before the archetyped data and the observations, so a message of
      // another patient is refused before any of its content enters the record.
      Freader->ReadHL7Message(*FHL7Translator);
      if (message == 0)
        LoadPatientFromPID(Freader->GetPID());
      else
        LoadFurtherPID(Freader->GetPID());
      LoadArchetypedData();
    }
    LoadMessageContent();
  }
}

// Archetyped data is taken from the first message that has the archetype root, and later roots are
// passed over. The observations at the end are loaded from every message, with or without a root.
void TVMRV2_HL7v2ToVMR::LoadArchetypedData() {
  TArchetypeNode* root = nullptr;
  if (!VMR_loaded && Freader->FindArchetypeRoot(kVMRArchetypeID, root, 0)) {
    const TOCLTranslator& translator = VMRTranslator();
    // The translator fills the record from the root node first. Procedures and blood pressures are
    // then built by hand from their own paths, and their lists replace any the translator may have
    // set.
    translator.TranslateNode(Supports<IRTTIClassInstance>(FSinglePatient), kVMRArchetypeID, root);
    TArchetypeNode* node = nullptr;
    if (Freader->FindArchetypedDataNode(kVMRArchetypeID, kProceduresPath, node)) LoadProcedures();
    if (Freader->FindArchetypedDataNode(kVMRArchetypeID, kBloodPressuresPath, node))
      LoadBloodPressures(node);
    // Set only after everything above has succeeded, so an exception leaves it false.
    VMR_loaded = true;
  }
  LoadObservations(*FHL7Translator, ObservationsOf(FSinglePatient));
}

// The new list is attached before the group is looked up, so the record has an empty list rather
// than none when the group is not found.
void TVMRV2_HL7v2ToVMR::LoadProcedures() {
  auto procedures = MakeRef<TSequence_Procedure_>();
  FSinglePatient->Setprocedures(TRef<ISequence_Procedure_>(procedures.get()));
  TArchetypeNode* group = nullptr;
  if (!Freader->FindArchetypedDataNode(kVMRArchetypeID, kProcedureGroupPath, group)) return;
  const std::int32_t count = group->Count();
  // The numbers in the paths start at 1. With three entries in the group, the paths are formatted
  // with 1, 2 and 3.
  for (std::int32_t n = 1; n <= count; ++n) {
    auto procedure = MakeRef<TProcedure>();
    // The procedure is added before its parts are read, so the list has one entry for each number
    // in the group. An entry whose nodes are missing stays there with its fields unset.
    procedures->Add(TRef<IOCLAny>(procedure.get()));
    if (const TArchetypeNode* performed =
            SegmentNodeAt(*Freader, Format(kProcedurePerformedPath, {n}))) {
      TRef<IOBX> obx = performed->asOBX();
      procedure->SetprocedurePerformed(CDOf(FirstValueCE(obx)));
      procedure->SetprocedureDate(TSOf(obx->GetDate_Of_Observation()));
    }
    if (const TArchetypeNode* notes = SegmentNodeAt(*Freader, Format(kProcedureNotesPath, {n})))
      procedure->SetnotesOnProcedure(MakeST(FirstValueText(notes->asOBX())));
  }
}

void TVMRV2_HL7v2ToVMR::LoadBloodPressures(const TArchetypeNode* group) {
  // The vitals are kept if they exist, because they may hold other measurements; only their blood
  // pressure list is replaced.
  TRef<IVitals> vitals = FSinglePatient->Getvitals();
  if (!vitals) {
    vitals = TRef<IVitals>(MakeRef<TVitals>().get());
    FSinglePatient->Setvitals(vitals);
  }
  auto pressures = MakeRef<TSequence_BloodPressure_>();
  vitals->SetbloodPressure(TRef<ISequence_BloodPressure_>(pressures.get()));
  const std::int32_t count = group->Count();
  for (std::int32_t n = 1; n <= count; ++n) {
    auto pressure = MakeRef<TBloodPressure>();
    pressures->Add(TRef<IOCLAny>(pressure.get()));
    if (const TArchetypeNode* node = SegmentNodeAt(*Freader, Format(kSystolicPath, {n}))) {
      // The three parts share one date and time, and each part found overwrites it. With a
      // systolic at 09:00 and a patient position at 09:05, the reading is dated 09:05.
      pressure->SetdateTime(TSOf(node->asOBX()->GetDate_Of_Observation()));
      pressure->SetsystolicBloodPressure(TRef<IPQ>(HL7_OBX_NM_To_ISO_PQ(node->asOBX()).get()));
    }
    if (const TArchetypeNode* node = SegmentNodeAt(*Freader, Format(kDiastolicPath, {n}))) {
      pressure->SetdateTime(TSOf(node->asOBX()->GetDate_Of_Observation()));
      pressure->SetdiastolicBloodPressure(TRef<IPQ>(HL7_OBX_NM_To_ISO_PQ(node->asOBX()).get()));
    }
    if (const TArchetypeNode* node = SegmentNodeAt(*Freader, Format(kPatientPositionPath, {n}))) {
      pressure->SetdateTime(TSOf(node->asOBX()->GetDate_Of_Observation()));
      pressure->SetpatientPosition(CDOf(FirstValueCE(node->asOBX())));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Observations

void TVMRV2_HL7v2ToVMR::LoadObservations(THL7Translator& ADecoder,
                                         const TRef<ISequence_Observation_>& observations) {
  TRef<IObservation> obrObservation;
  TRef<IOBR> obr;
  // The walk lives for one call, so an archetype root never carries over from one message to the
  // next.
  TObservationWalk walk;
  const std::int32_t count = ADecoder.GetCount();
  // Starts at 1 because position 0 holds the message header, which is neither an OBR nor an OBX.
  for (std::int32_t index = 1; index < count; ++index) {
    const std::string name = ADecoder.GetSegmentName(index);
    if (name == "OBR") {
      obr = As<IOBR>(ADecoder.GetSegment(index));
      obrObservation = NewObservation();
      // The list is flat: it receives the OBR's observation and also the observation of each OBX
      // under it. The OBXs are linked a second time as components of their OBR.
      observations->Add(TRef<IOCLAny>(obrObservation.get()));
      TISO_HL7_OBX_Conversions::OBR_to_Observation(obr, obrObservation);
      obrObservation->Setcomponents(NewObservations());
    } else if (name == "OBX") {
      // An OBX needs an OBR before it, because its observation becomes a component of that OBR's
      // and its conversion reads both.
      HALYARD_ASSERT(obrObservation, kMissingOBR);
      TRef<IOBX> obx = As<IOBX>(ADecoder.GetSegment(index));
      TRef<IObservation> observation = NewObservation();
      observations->Add(TRef<IOCLAny>(observation.get()));
      obrObservation->Getcomponents()->Add(TRef<IOCLAny>(observation.get()));
      walk.Convert(obx, observation, obr, obrObservation);
    }
  }
}

// The first entry of the result is the observation of ParentOBR, and one for each OBX follows:
// three OBXs give four entries. A null Input gives the first entry alone.
TRef<ISequence_Observation_> TVMRV2_HL7v2ToVMR::ConvertObservationsInOBXList(
    const TRef<IOBXSequence>& Input, const TRef<IOBR>& ParentOBR) {
  HALYARD_ASSERT(ParentOBR, kNeedParentOBR);
  TRef<ISequence_Observation_> result = NewObservations();
  TRef<IObservation> obrObservation = NewObservation();
  TISO_HL7_OBX_Conversions::OBR_to_Observation(ParentOBR, obrObservation);
  obrObservation->Setcomponents(NewObservations());
  result->Add(TRef<IOCLAny>(obrObservation.get()));
  if (!Input) return result;
  TObservationWalk walk;
  const std::int32_t count = Input->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // The list is read through its own index, so the caller finds it set to the last OBX
    // afterwards.
    Input->SetOBXIndex(index);
    // A copy: the conversion may complete OBX-14, and the list is usually a stored message's.
    TRef<IOBX> obx =
        As<IOBX>(THL7ComboBase::SegmentHolder("OBX", TRef<IInterface>(Input->GetOBX().get())));
    TRef<IObservation> observation = NewObservation();
    result->Add(TRef<IOCLAny>(observation.get()));
    walk.Convert(obx, observation, ParentOBR, obrObservation);
  }
  return result;
}

TRef<ISequence_Observation_> TVMRV2_HL7v2ToVMR::ConvertObservationsInMessage(
    THL7Translator& HL7Translator) {
  TRef<ISequence_Observation_> observations = NewObservations();
  LoadObservations(HL7Translator, observations);
  return observations;
}

// A null model is ignored. The whole message is searched for PIDs before LoadObservations starts,
// so a refusal leaves the model as it was.
void TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(THL7Translator& HL7translator,
                                                          const TRef<ISinglePatient>& AModel) {
  if (!AModel) return;
  // A record holds one patient: a message naming another is refused before anything is added.
  const TVMRPatientIdentity record = PatientIdentityOf(AModel->Getpatient());
  for (std::int32_t position = 0; position < HL7translator.GetCount(); ++position) {
    if (HL7translator.GetSegmentName(position) != "PID") continue;
    const TVMRPatientIdentity other =
        PatientIdentityOf(Supports<IPID>(HL7translator.GetSegment(position)));
    if (!SameVMRPatient(record, other))
      throw EQDException(kAnotherPatientsMessage, {1, record.Describe(), other.Describe()});
  }
  LoadObservations(HL7translator, ObservationsOf(AModel));
}

// An empty message is a no-op. Otherwise the text is parsed into a container that lives just for
// this call, and the overload above does the check and the loading.
void TVMRV2_HL7v2ToVMR::AddObservationDataToExistingModel(const std::string& HL7Message,
                                                          const TRef<ISinglePatient>& AModel) {
  if (HL7Message.empty()) return;
  THL7ComboBase container;
  container.LoadFromString(HL7Message);
  AddObservationDataToExistingModel(container.HL7Decoder(), AModel);
}

// Unlike the overloads that take a message, this compares no patient: the caller must know that
// the observations belong to this model. The model gets an observation list even when Observations
// is null.
void TVMRV2_HL7v2ToVMR::AddObservationsToExistingModel(
    const TRef<ISequence_Observation_>& Observations, const TRef<ISinglePatient>& AModel) {
  if (!AModel) return;
  TRef<ISequence_Observation_> target = ObservationsOf(AModel);
  if (!Observations) return;
  for (std::int32_t index = 0; index < Observations->GetCount(); ++index)
    target->Add(TRef<IOCLAny>(Observations->GetItemsTyped(index).get()));
}

// ---------------------------------------------------------------------------------------------
// Entry points

TRef<ISinglePatient> TVMRV2_HL7v2ToVMR::ConvertHL7File(const std::string& Filename) {
  THL7ComboBase container;
  container.LoadFromFile(Filename);
  // ConvertHL7V2ToVMR asserts this mode, because it handles the messages one at a time.
  container.HL7Decoder().SetIndividualMessages(true);
  TRef<ISinglePatient> patient(MakeRef<TSinglePatient>().get());
  // A record repeats its codes, units and dates: the Strings the read makes share their texts.
  TOCLTextSharing sharing;
  LoadFromTranslator(patient, container.HL7Decoder());
  return patient;
}

TRef<ISinglePatient> TVMRV2_HL7v2ToVMR::ConvertHL7Batch(const std::string& HL7Batch) {
  // Nothing is parsed here. The text travels as the context object of the deferred load, and
  // LoadVMRFromBatch unwraps and parses it, so a malformed batch is reported then and not by this
  // call.
  TRef<IInterface> context(OCLNewString(HL7Batch).get());
  return TRef<ISinglePatient>(TSinglePatient::CreateDeferredLoad(&LoadVMRFromBatch, context).get());
}

// The caller's translator must already be in individual message mode, which the conversion
// asserts. It is left positioned on the last message.
TRef<ISinglePatient> TVMRV2_HL7v2ToVMR::ConvertHL7Translator(THL7MsgTranslator& HL7translator) {
  TRef<ISinglePatient> patient(MakeRef<TSinglePatient>().get());
  TOCLTextSharing sharing;
  LoadFromTranslator(patient, HL7translator);
  return patient;
}

// A null PID is refused here, while the caller is still at hand, and not later when the deferred
// load runs.
TRef<ISinglePatient> TVMRV2_HL7v2ToVMR::CreateFromPID(const TRef<IPID>& APID) {
  HALYARD_ASSERT(APID, kNilPID);
  return TRef<ISinglePatient>(
      TSinglePatient::CreateDeferredLoad(&LoadVMRFromPID, TRef<IInterface>(APID.get())).get());
}

void TVMRV2_HL7v2ToVMR::LoadFromHL7Batch(const TRef<ISinglePatient>& single_patient,
                                         const std::string& HL7Batch) {
  // The converter keeps only a pointer to this container's decoder, so the container has to
  // outlive the load below.
  THL7ComboBase container;
  container.LoadFromString(HL7Batch);
  container.HL7Decoder().SetIndividualMessages(true);
  LoadFromTranslator(single_patient, container.HL7Decoder());
}

void TVMRV2_HL7v2ToVMR::LoadFromTranslator(const TRef<ISinglePatient>& single_patient,
                                           THL7MsgTranslator& HL7translator) {
  TVMRV2_HL7v2ToVMR converter;
  converter.SetSinglePatient(single_patient);
  converter.SetHL7Translator(&HL7translator);
  converter.ConvertHL7V2ToVMR();
}

// Only the patient is loaded; the other parts of the record are the empty lists that
// LoadPatientFromPID makes.
void TVMRV2_HL7v2ToVMR::LoadFromPID(const TRef<ISinglePatient>& single_patient,
                                    const TRef<IPID>& APID) {
  TVMRV2_HL7v2ToVMR converter;
  converter.SetSinglePatient(single_patient);
  converter.LoadPatientFromPID(APID);
}

void TVMRV2_HL7v2ToVMR::LoadVMRFromBatch(const TRef<ISinglePatient>& VMR,
                                         const TRef<IInterface>& Context) {
  LoadFromHL7Batch(VMR, As<IOCLString>(Context)->GetasString());
}

void TVMRV2_HL7v2ToVMR::LoadVMRFromPID(const TRef<ISinglePatient>& VMR,
                                       const TRef<IInterface>& Context) {
  LoadFromPID(VMR, As<IPID>(Context));
}

// ---------------------------------------------------------------------------------------------
// Referral and scheduling content

void TVMRV2_HL7v2ToVMR::LoadMessageContent() {
  // A message without a readable header or message type adds nothing here. Its patient check and
  // observations are already done by this point.
  TRef<IMSH> msh = Supports<IMSH>(FHL7Translator->GetSegment(0));
  TRef<IHL7MSG> type = msh ? msh->GetMessage_Type() : nullptr;
  if (!type) return;
  if (type->GetMessageType() == "REF") {
    // The handler works on the text of the message the translator is currently set to, not on the
    // translator itself.
    TRef<IREFAccess> handler = CreateREFAccess(FHL7Translator->ExtractCurrentMessage());
    TRef<IMESSAGE_REF> ref = handler->GetREF();
    TRef<ISinglePatient> record = SinglePatient();
    if (!record->Getallergies())
      record->Setallergies(TRef<ISequence_Allergy_>(MakeRef<TSequence_Allergy_>().get()));
    if (!record->Getprovider()) record->Setprovider(TRef<IProvider>(MakeRef<TProvider>().get()));
    if (!record->Getmedications())
      record->Setmedications(TRef<IMedications>(MakeRef<TMedications>().get()));
    // Allergies and medications are appended, so several referrals add up. The provider is a
    // single object, and a later referral overwrites the fields it supplies.
    LoadAllergies(ref, record->Getallergies());
    LoadProvider(ref, record->Getprovider());
    LoadMedications(ref, record->Getmedications());
  } else if (type->GetMessageType() == "SQR" && type->GetTriggerEvent() == "S25") {
    LoadAppointments(FHL7Translator->ExtractCurrentMessage());
  }
}

void TVMRV2_HL7v2ToVMR::LoadAllergies(const TRef<IMESSAGE_REF>& REF,
                                      const TRef<ISequence_Allergy_>& target) {
  const std::int32_t count = REF->AL1Count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IAL1> al1 = REF->GetAL1(index);
    std::string bare;
    // A bare code is completed here: DA becomes a coded element with the text "Drug allergy" and
    // the coding system of this table. Asking the segment instead would fill it from the
    // registrar's tables.
    TRef<IHL7CE> type = BareAllergyType(al1, bare)
                            ? TRef<IHL7CE>(MakeRef<TDefaultCE>(bare, AllergyTypeText(bare),
                                                               kAllergyTypeCodingSystem, "", "", "")
                                               .get())
                            : al1->GetAllergy_Type();
    // The reaction is sent as plain text but stored as a coded value, so it is wrapped in an
    // element that has a text and no code. Only the first reaction is kept.
    auto reaction = MakeRef<TDefaultCE>();
    if (al1->Allergy_Reaction_count() > 0) reaction->SetText(al1->getAllergy_Reaction(0));
    auto allergy = MakeRef<TAllergy>();
    allergy->SetallergenType(CDOf(type));
    allergy->SetallergenCode(CDOf(al1->getAllergy_Code_Mnemonic_Description()));
    allergy->SetallergySeverity(CDOf(al1->GetAllergy_Severity()));
    allergy->SetallergyReaction(CDOf(TRef<IHL7CE>(reaction.get())));
    allergy->SetidentificationDate(TSOf(al1->getIdentification_Date()));
    target->Add(TRef<IOCLAny>(allergy.get()));
  }
}

// Only the first PRD is used. Each field is set only when the segment has it, so a missing one
// leaves what the target already holds.
void TVMRV2_HL7v2ToVMR::LoadProvider(const TRef<IMESSAGE_REF>& REF, const TRef<IProvider>& target) {
  if (REF->PRDCount() == 0) return;
  TRef<IPRD> prd = REF->GetPRD(0);
  if (prd->Provider_Name_count() > 0)
    target->SetproviderName(TRef<IEN>(HL7_XPN_To_ISO_EN(prd->getProvider_Name(0)).get()));
  if (prd->Role_count() > 0) target->SetproviderSpeciality(CDOf(prd->getRole(0)));
  if (prd->Provider_Identifiers_count() > 0) {
    auto id = MakeRef<TII>();
    id->Setextension(Str(prd->GetProvider_Identifiers(0)->GetIDNumber()));
    target->SetproviderID(TRef<III>(id.get()));
  }
}

void TVMRV2_HL7v2ToVMR::LoadMedications(const TRef<IMESSAGE_REF>& REF,
                                        const TRef<IMedications>& target) {
  if (!target->GetcurrentMedications())
    target->SetcurrentMedications(
        TRef<ISequence_Medication_>(MakeRef<TSequence_Medication_>().get()));
  if (!target->GetmedicationHistory())
    target->SetmedicationHistory(
        TRef<ISequence_Medication_>(MakeRef<TSequence_Medication_>().get()));
  const std::int32_t count = REF->GetMedicationCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // The ORC, RXR and RXO getters below all read the medication selected here, so this has to
    // come first.
    REF->SetMedicationIndex(index);
    TRef<IORC> orc = REF->GetRXO_ORC();
    TRef<IHL7TQ> timing = orc ? orc->getQuantity() : nullptr;
    const TDateTime ends = HL7TSToDateTime(timing ? timing->GetEndDate() : std::string());
    // No end date, or one still to come, means current; an end date that has been reached means
    // history. On 10 March, an order that ended on 9 March goes to the history and one ending on
    // 11 March is current. The answer depends on the clock at load time.
    const bool current = ends == kHL7NullDate || ends > Now();
    REF->SetRXRIndex(0);
    // Only the first route is used. A medication without an RXR passes null, which LoadMedication
    // accepts.
    TRef<IRXR> rxr = REF->GetRXRCount() > 0 ? REF->GetRXR() : nullptr;
    LoadMedication(REF->GetRXO(), rxr, orc,
                   current ? target->GetcurrentMedications() : target->GetmedicationHistory());
  }
}

// RXO is required, while RXR and ORC may be null. Without an ORC there is no timing, so the dosing
// pattern and the cessation reason stay unset and both dates are converted from empty text.
void TVMRV2_HL7v2ToVMR::LoadMedication(const TRef<IRXO>& RXO, const TRef<IRXR>& RXR,
                                       const TRef<IORC>& ORC,
                                       const TRef<ISequence_Medication_>& target) {
  auto medication = MakeRef<TMedication>();
  TRef<IHL7TQ> timing = ORC ? ORC->getQuantity() : nullptr;
  medication->SetmedicationCode(CDOf(RXO->GetRequested_Give_Code()));
  medication->SetmedicationForm(CDOf(RXO->GetRequested_Dosage_Form()));
  medication->SetmedicationStrength(
      MakePQ(RXO->GetRequested_Give_Strength(), RXO->GetRequested_Give_Strength_Units()));
  medication->SetmedicationRoute(RXR ? CDOf(RXR->getRoute()) : nullptr);
  TRef<IHL7CM_TQ2> interval = timing ? timing->GetInterval() : nullptr;
  const std::string pattern = interval ? interval->GetRepeatPattern() : std::string();
  if (!pattern.empty()) medication->SetdosingSig(MakeCodedValue(pattern, kRepeatPatternCodeSystem));
  const std::string rate = RXO->GetRequested_Give_Rate_Amount();
  // The rate is stored as a number without a unit, and a missing rate leaves the field unset
  // rather than holding an empty quantity.
  if (!rate.empty()) {
    auto pq = MakeRef<TPQ>();
    pq->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>(rate).get()));
    medication->SetrequestedGiveRate(TRef<IPQ>(pq.get()));
  }
  medication->SetmedicationStartDate(TSOf(timing ? timing->GetStartDate() : std::string()));
  medication->SetmedicationStopdate(TSOf(timing ? timing->GetEndDate() : std::string()));
  TRef<IHL7CQ> dailyDose = RXO->GetTotal_Daily_Dose();
  if (dailyDose && !dailyDose->GetQuantity().empty())
    medication->SettotalDailyDose(TRef<IPQ>(HL7_CQ_To_ISO_PQ(dailyDose).get()));
  medication->SetreasonForCessation(ORC ? CDOf(ORC->getOrder_Control_Code_Reason()) : nullptr);
  TRef<IHL7CEList> indications = RXO->GetIndication_List();
  if (indications && indications->GetCount() > 0)
    medication->Setindication(CDOf(indications->GetItem(0)));
  target->Add(TRef<IOCLAny>(medication.get()));
}

void TVMRV2_HL7v2ToVMR::AddAppointmentdata(const std::string& AHL7Message) {
  LoadAppointments(AHL7Message);
}

void TVMRV2_HL7v2ToVMR::LoadAppointments(const std::string& AHL7Message) {
  TRef<ISQRAccess> handler = CreateSQRAccess(AHL7Message);
  // A text that yields no scheduling message adds nothing. Of several messages, only the first is
  // read.
  if (handler->MessageCount() == 0) return;
  TRef<IMESSAGE_SQR> sqr = handler->SQR(0);
  sqr->SetSCH_Index(0);
  // Called through AddAppointmentdata, the converter may not have a record yet, and the PID then
  // starts one. With a record present this is skipped, because LoadPatientFromPID would replace
  // its patient and lists.
  if (sqr->PID_Count() > 0 && !FSinglePatient) LoadPatientFromPID(sqr->PID());
  TRef<ISinglePatient> record = SinglePatient();
  TRef<ISequence_Appointment_> appointments = record->Getappointments();
  if (!appointments) {
    appointments = TRef<ISequence_Appointment_>(MakeRef<TSequence_Appointment_>().get());
    record->Setappointments(appointments);
  }
  const std::int32_t count = sqr->SCH_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    sqr->SetSCH_Index(index);
    TRef<ISCH> sch = sqr->SCH();
    auto appointment = MakeRef<TAppointment>();
    appointment->SetappointmentID(
        TRef<III>(HL7_EI_To_ISO_II(sch->GetPlacer_Appointment_ID()).get()));
    if (sch->Appointment_Timing_Quantity_count() > 0)
      appointment->SetappointmentDate(TSOf(sch->getAppointment_Timing_Quantity(0)->GetStartDate()));
    appointment->SetappointmentDuration(
        MakePQ(sch->GetAppointment_Duration(), sch->GetAppointment_Duration_Units()));
    if (sch->Placer_Contact_Person_count() > 0) {
      // The contact person becomes a provider that has only a name.
      auto provider = MakeRef<TProvider>();
      provider->SetproviderName(
          TRef<IEN>(HL7_XPN_To_ISO_EN(NameOfPerson(sch->getPlacer_Contact_Person(0))).get()));
      appointment->SetproviderID(TRef<IProvider>(provider.get()));
    }
    appointment->SetfillerStatusCode(CDOf(sch->GetFiller_Status_Code()));
    // The service is taken from the first AIS for each appointment, so two SCH segments in one
    // message get the same service code.
    if (sqr->AIS_Count() > 0) {
      sqr->SetAIS_Index(0);
      appointment->SetserviceCode(CDOf(sqr->AIS()->GetUniversal_Service_Identifier()));
    }
    appointments->Add(TRef<IOCLAny>(appointment.get()));
  }
}

// The result is never null: an empty value gives a quantity with neither value nor unit, even when
// units were sent. A value of 5 with the unit mg gives both, and a unit without a code leaves just
// the number.
TRef<IPQ> TVMRV2_HL7v2ToVMR::MakePQ(const std::string& value, const TRef<IHL7CE>& units) {
  auto pq = MakeRef<TPQ>();
  if (value.empty()) return TRef<IPQ>(pq.get());
  pq->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>(value).get()));
  if (units && !units->GetIdentifier().empty()) pq->Set_unit_(Str(units->GetIdentifier()));
  SetCodedUnitTranslation(TRef<IPQ>(pq.get()), units);
  return TRef<IPQ>(pq.get());
}

// The display name of the code system is looked up from its OID, so the two agree. The code is
// stored as given, without a check that it belongs to that system.
TRef<ICD> TVMRV2_HL7v2ToVMR::MakeCodedValue(const std::string& code,
                                            const std::string& codeSystemOID) {
  auto cd = MakeRef<TCD>();
  cd->Setcode(Str(code));
  cd->SetcodeSystem(Str(codeSystemOID));
  cd->SetcodeSystemName(Str(CodeSystemOIDToDisplay(codeSystemOID)));
  return TRef<ICD>(cd.get());
}

}  // namespace halyard::HL7_v2_VMR_V1
