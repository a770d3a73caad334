// The record writer: a visitor over the VMR classes filling an editing model's PID and OBX list.
#include "vmr/VMRHL7V2Writer.h"


#include "XML/XMLIOFactory.h"
#include "core/SysUtils.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "iso21090/isoCoded.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoTS.h"
#include "iso21090/isoText.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebRTTIXML_IO.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VMRHL7V2Obx.h"
#include "vmr/VmrISOToHL7.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

// Coded values and section headers go as "CE", and section headers carry the alternate
// "CLUSTER" of the archetype coding system: that is how the program's history forms write this
// record, and how the results view finds its sections. The reader takes either value type.
constexpr const char* kCodedType = "CE";
// The same text is OBX-3 of each section header, so headers are told apart by their sub-ID and by
// the section code that WriteSectionOBX puts in OBX-5. As a CE it reads: code 70949-3, no text,
// system LN, then the alternate code CLUSTER, no alternate text, alternate system EN 13606.
constexpr const char* kSectionIdentifier = "70949-3^^LN^CLUSTER^^EN 13606";

// Sub-IDs below the root "1" and the OBX-3 of each row.
namespace row {
// The constants named for a section are sent as the value (OBX-5) of a header row, while the
// others are sent as the identifier (OBX-3) of a data row. Both are CE text that TextToCE splits
// at the carets, so the order of the components matters.
constexpr const char* kComplaintSection = "34046-3^History of Presenting Complaint^LN";
constexpr const char* kChiefComplaint = "10154-3^Chief Complaint^LN^33962009^^SCT";
constexpr const char* kDateOfOnset = "11368-8^Date of Onset^LN^298059007^^SCT";
// Code 8251-1 also serves kNotesOnIllness and kNotesOnProcedure, just as 11368-8 serves both the
// onset date and the illness dates. The code alone does not identify such a row; the sub-ID does.
constexpr const char* kNotes = "8251-1^Notes^LN";
constexpr const char* kPastIllnessSection = "417662000^History of Past Illness^SCT";
constexpr const char* kPastIllness = "11349-8^Past Illness^LN";
constexpr const char* kTemporalContext = "408731000^Temporal Context^SCT";
constexpr const char* kIllnessDates = "11368-8^Illness Dates^LN";
constexpr const char* kNotesOnIllness = "8251-1^Notes on Illness^LN";
constexpr const char* kProceduresSection = "416940007^Procedures^SCT";
constexpr const char* kProcedurePerformed = "29300-1^Procedure Performed^LN";
constexpr const char* kNotesOnProcedure = "8251-1^Notes on Procedure^LN";
constexpr const char* kFamilySection = "57177007^Family History^SCT";
constexpr const char* kFamilyTreeID = "X0045^Patients Family Tree ID^LN^422549004^^SCT";
// Used at two depths: "1.4.2" for the patient and, for the first relative, "1.4.4.1.1.4". It also
// shares its alternate code with kNaturalMotherID, so the primary code or the sub-ID has to tell
// the two parents apart.
constexpr const char* kNaturalFatherID = "X0043^Natural Father ID^LN^396278008^^SCT";
constexpr const char* kNaturalMotherID = "X0044^Natural Mother ID^LN^396278008^^SCT";
constexpr const char* kRelativesSection = "224086007^Relatives^SCT";
constexpr const char* kRelativeName = "X0031^Relative Name^LN";
constexpr const char* kRelationship = "44767-2^Relationship^LN^125677006^^SCT";
constexpr const char* kRelativeID = "X0032^Relative ID^LN";
constexpr const char* kDeceasedEstimatedAge = "39016-1^deceasedEstimatedAge^LN^420259009^^SCT";
constexpr const char* kLivingEstimatedAge = "21611-9^LivingEstimatedAge^LN";
constexpr const char* kGenomicChoiceSection = "X0035^Clinical Genomic Choice^LN";
constexpr const char* kClinicalObservation = "X0036^Clinical Observation^LN";
constexpr const char* kNegationIndicator = "X0040^Negation Indicator^LN";
constexpr const char* kCauseOfDeath = "54112-8^Cause of Death^LN^184305005^^SCT";
constexpr const char* kDataEstimatedAge = "54115-1^DataEstimatedAge^LN";
constexpr const char* kGeneticLoci = "X0037^Genetic Loci^LN";
constexpr const char* kGeneticRisksSection = "106221001^Genetic Risks^SCT";
constexpr const char* kGeneticDiseaseAssessed = "51967-8^Genetic Disease Assessed^LN";
constexpr const char* kProbabilityOfDisease = "X0187^Probability of Disease^LN";
constexpr const char* kInputParametersSection = "X0185^Input Parameters^LN";
constexpr const char* kGeneticAlgorithmUsed = "X0184^Genetic Algorithm Used^LN";
constexpr const char* kSensitivity = "X0186^Sensitivity^LN";
constexpr const char* kPregnancySection = "118185001^Pregnancy History^SCT";
constexpr const char* kGravida = "11996-6^Gravida^LN^161732006^^SCT";
constexpr const char* kParity = "11977-6^Parity^LN^364325004^^SCT";
constexpr const char* kMiscarriages = "248989003^Miscarriages^SCT";
constexpr const char* kTerminations = "252114001^Terminations^SCT";
constexpr const char* kSocialSection = "160476009^Social History^SCT";
constexpr const char* kSocialSituation = "10166-7^Social Situation^LN^160476009^^SCT";
constexpr const char* kSubstanceUseSection = "409069009^Substance Use^SCT";
constexpr const char* kSmokingSection = "365981007^Smoking History^SCT";
constexpr const char* kTobaccoUse = "63638-1^Tobacco use and exposure^LN^229819007^^SCT";
constexpr const char* kTobaccoConsumption = "63858-5^Tobacco smoking consumption^LN^266918002^^SCT";
constexpr const char* kLifetimeIntake = "401201003^Lifetime Intake^SCT";
constexpr const char* kDateCeased = "160625004^Date Ceased^SCT";
constexpr const char* kAlcoholSection = "228273003^Alcohol Intake^SCT";
constexpr const char* kAlcoholIntake = "160573003^Alcohol Intake^SCT";
constexpr const char* kLastDrankAlcohol = "228329000^Last Drank Alcohol^SCT";
constexpr const char* kAverageDailyAlcohol = "74013-4^Average Daily Alcohol Intake^LN^443315005^^SCT";
constexpr const char* kMaximumDailyDrinks = "62549-1^Maximum Daily Standard Drinks^LN^442547005^^SCT";
constexpr const char* kYearsAlcohol = "228330005^Years Alcohol Consumed^SCT";
// The trailing "|" ends the CE text and adds nothing.
constexpr const char* kAlcoholAbuse = "62551-7^Alcohol abuse or dependence (eg DSM IV)^LN|";
constexpr const char* kThirtyDaySection = "62547-5^30 day quantity and frequency^LN";
constexpr const char* kDaysAlcohol = "63597-9^Number of days alcohol consumed^LN";
constexpr const char* kDrinksPerDay = "63598-7^Standard drinks per day on a drinking day in last 30 days^LN";
constexpr const char* kOtherSubstanceSection = "363908000^Other substance Use^SCT";
constexpr const char* kDrugMisuse = "228366006^Drug misuse details^SCT";
constexpr const char* kExerciseSection = "266930008^Exercise History^SCT";
constexpr const char* kCurrentlyExercising = "61686008^Currently Exercising^SCT";
constexpr const char* kExerciseType = "55410-5^Exercise Type^LN^391105003^^SCT";
constexpr const char* kTimeExercising = "55411-3^Time Spent Exercising^LN^228450008^^SCT";
constexpr const char* kVitalsSection = "46680005^Vitals^SCT";
constexpr const char* kBloodPressureSection = "75367002^Blood Pressure^SCT";
constexpr const char* kSystolic = "8480-6^Systolic Pressure^LN^271649006^^SCT";
constexpr const char* kDiastolic = "8462-4^Diastolic Pressure^LN^271650006^^SCT";
constexpr const char* kPatientPosition = "8361-8^Patient Position^LN^424724000^^SCT";
constexpr const char* kAlertsSection = "44944-7^Alerts^LN";
constexpr const char* kAlertType = "X0060^Alert Type^LN";
constexpr const char* kActive = "X0061^Active^LN";
constexpr const char* kSpecificAlert = "X0062^Specific Alert^LN";
constexpr const char* kReportedBy = "X0064^Reported by^LN";
constexpr const char* kRecordedDate = "X0063^Recorded date^LN";
}  // namespace row

// The observation lists of the vitals, in the order written.
struct TVitalsList {
  // A pointer to the getter, so that one loop in Visit(IVitals) can serve all these lists. A list
  // added to the table is written without further code, provided that its elements are
  // observations holding an ICD or an IPQ.
  TRef<ISequence_Observation_> (IVitals::*Get)();
  const char* SubID;
  const char* Identifier;
};
constexpr TVitalsList kVitalsLists[] = {
    {&IVitals::GetpulseRate, "9.2", "8893-0^Pulse rate^LN^78564009^^SCT"},
    {&IVitals::Getweight, "9.3", "62297-7^Weight^LN^27113001^^SCT"},
    {&IVitals::GetbodyMassIndex, "9.4", "39156-5^Body Mass Index^LN^60621009^^SCT"},
    {&IVitals::GetoxygenSaturation, "9.5", "2710-2^Oxygen Saturation^LN^103228002^^SCT"},
    {&IVitals::Getheight, "9.6", "8301-4^Height^LN^50373000^^SCT"},
    {&IVitals::Gettemperature, "9.7", "11289-6^Temperature^LN^386725007^^SCT"},
    {&IVitals::Getrespirations, "9.8", "9279-1^Respiratory rate^LN^86290005^^SCT"},
    // Pain scores were left out once, so a saved and reloaded record lost them.
    {&IVitals::Getpain, "9.9", "72514-3^Pain^LN^22253000^^SCT"},
};

std::string WriterSubID(const std::string& base, std::int32_t number) { return base + "." + IntToStr(number); }

// Each element of a sequence of values, from 1.
template <class Element, class Sequence>
void ForEachElement(const TRef<Sequence>& sequence, const auto& write) {
  // A missing sequence writes nothing, so callers can pass a getter's result without testing it.
  if (!sequence) return;
  for (std::int32_t k = 0; k < sequence->GetCount(); ++k) {
    auto element = Supports<Element>(sequence->GetItems(k));
    // The number follows the position in the sequence, not the count of elements written. If the
    // second of three elements does not support Element, the others are still numbered 1 and 3.
    if (element) write(element, k + 1);
  }
}

}  // namespace

// Defined here because the header only forward-declares THL7EditingModelBase, and make_unique
// needs the complete type.
TVMRV2ToHL7Visitor::TVMRV2ToHL7Visitor() : FModel(std::make_unique<THL7EditingModelBase>()) {}

// Defaulted here and not in the header: destroying the unique_ptr needs the complete model type,
// which the header does not have.
TVMRV2ToHL7Visitor::~TVMRV2ToHL7Visitor() = default;

// To be called after the single patient has been visited, since that visit sets up the message and
// adds the rows that the model assembles here.
std::string TVMRV2ToHL7Visitor::GetAsString() {
  THL7ComboBase combo;
  FModel->ORUCreateMessage(combo, false, true, true);
  return combo.AsString();
}

// ---------------------------------------------------------------------------------------------
// Writing steps

TRef<IOBX> TVMRV2ToHL7Visitor::WriteOBX(const char* valueType, const char* identifier, const std::string& subID,
                                        const TRef<ITS>& date) {
  // The row joins the model at once, before it has a value. That is why the typed helpers below
  // test for an absent value before they come here: once this has run, the message has the row.
  TRef<IOBX> obx = FModel->AddOBX();
  // Incremented before use and shared with the root row. The root takes 1 and, as the patient's
  // demographics add no OBX, the first section header takes 2.
  obx->SetSet_ID(IntToStr(++FSet_ID));
  obx->SetValue_Type(valueType);
  obx->SetObservation_Identifier(TextToCE(identifier));
  // The sub-ID arrives complete, root included; nothing is added to it here.
  obx->SetObservation_SubID(subID);
  if (date) obx->SetDate_Of_Observation(ISO_TS_To_HL7_TS(date));
  return obx;
}

void TVMRV2ToHL7Visitor::WriteText(const char* valueType, const char* identifier, const std::string& subID,
                                   const std::string& text) {
  TRef<IOBX> obx = WriteOBX(valueType, identifier, subID);
  // In HL7 the data type of OBX-5 is the one named in OBX-2, so the value is fetched after
  // WriteOBX has set the type. The cast fails if valueType names something that is not a simple
  // type, for example "CE".
  auto value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  value->SetSimpleTypeValue(text);
}

void TVMRV2ToHL7Visitor::WriteCE(const char* identifier, const std::string& subID, const TRef<IHL7CE>& value,
                                 const TRef<ITS>& date) {
  TRef<IOBX> obx = WriteOBX(kCodedType, identifier, subID, date);
  auto target = Supports<IHL7CE>(obx->GetObservation_Value(0));
  if (!target) throw EInvalidCast("Interface not supported");
  // Fills the value that already belongs to the row, in its first repetition, from the CE handed
  // in.
  AssignCE(value, target, THL7Version::hl7v_unknown);
}

void TVMRV2ToHL7Visitor::WriteCD(const char* identifier, const std::string& subID, const TRef<ICD>& value,
                                 const TRef<ITS>& date) {
  // An absent value writes no row at all, and its sub-ID is simply left out. The siblings keep
  // their fixed numbers, so ".3" keeps its meaning when ".2" is missing.
  if (value) WriteCE(identifier, subID, ISO_CD_To_HL7_CE(value), date);
}

void TVMRV2ToHL7Visitor::WriteBL(const char* identifier, const std::string& subID, const TRef<IBL>& value) {
  // Booleans travel as coded values, so these rows have the value type "CE" like any other code.
  if (value) WriteCE(identifier, subID, ISO_BL_To_HL7_CE(value));
}

void TVMRV2ToHL7Visitor::WriteDT(const char* identifier, const std::string& subID, const TRef<ITS>& value) {
  // The value goes out as a DT, a date without a time of day, unlike the observation date in
  // WriteOBX, which is a TS.
  if (value) WriteText("DT", identifier, subID, ISO_TS_To_HL7_DT(value));
}

void TVMRV2ToHL7Visitor::WritePQ(const char* identifier, const std::string& subID, const TRef<IPQ>& value,
                                 const TRef<ITS>& date) {
  if (!value) return;
  // The row is made as soon as the quantity exists, before its number is looked at. A quantity
  // with units but no number therefore gives an NM row with an empty value and its units filled
  // in.
  TRef<IOBX> obx = WriteOBX("NM", identifier, subID, date);
  if (auto number = value->Getvalue()) {
    auto text = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
    if (!text) throw EInvalidCast("Interface not supported");
    text->SetSimpleTypeValue(number->GetasString());
  }
  auto translations = value->Gettranslation();
  // The coded unit is carried as a translation of the quantity. The first one is used and takes
  // precedence over the plain unit text; further translations are not written.
  if (translations && translations->GetCount() > 0) {
    obx->SetUnits(ISO_CD_To_HL7_CE(TRef<ICD>(translations->GetItemsTyped(0).get())));
  } else if (auto unit = value->Get_unit_()) {
    // A quantity made without the coded unit it was received with still keeps its unit.
    TRef<IHL7CE> units(MakeRef<TDefaultCE>().get());
    // The plain unit becomes the CE's identifier alone, with no text and no coding system.
    units->SetIdentifier(unit->GetasString());
    obx->SetUnits(units);
  }
}

void TVMRV2ToHL7Visitor::WriteST(const char* valueType, const char* identifier, const std::string& subID,
                                 const TRef<IST>& value) {
  if (!value) return;
  // Two things can be missing, the wrapper and the text inside it, and either one means no row.
  // The caller picks the value type: "FT" for notes and the social situation, "ST" for short texts
  // such as a relative's name.
  if (auto text = value->Getvalue()) WriteText(valueType, identifier, subID, text->GetasString());
}

void TVMRV2ToHL7Visitor::WriteII(const char* identifier, const std::string& subID, const TRef<III>& value) {
  if (!value) return;
  // Just the extension of the identifier is sent, as plain text; its root is not written. An
  // identifier without an extension gives no row.
  if (auto extension = value->Getextension()) WriteText("ST", identifier, subID, extension->GetasString());
}

void TVMRV2ToHL7Visitor::WriteINT(const char* identifier, const std::string& subID, const TRef<IINT>& value) {
  if (!value) return;
  // Unlike WritePQ, a wrapper without a number gives no row here, and no units are set.
  if (auto number = value->Getvalue()) WriteText("NM", identifier, subID, number->GetasString());
}

void TVMRV2ToHL7Visitor::WriteREAL(const char* identifier, const std::string& subID, const TRef<IREAL>& value) {
  if (!value) return;
  if (auto number = value->Getvalue()) WriteText("NM", identifier, subID, number->GetasString());
}

void TVMRV2ToHL7Visitor::WriteSectionOBX(const std::string& subID, const char* code) {
  // The fixed section identifier goes in OBX-3 and the section's own code in OBX-5. Smoking
  // history, for example, has the sub-ID "1.7.1" and the value 365981007^Smoking History^SCT.
  WriteCE(kSectionIdentifier, subID, TextToCE(code));
}

void TVMRV2ToHL7Visitor::WriteSectionHeader(const std::string& subID, const char* code) {
  // Set before the early return, so the current section changes even when its header is already in
  // the message. Visit(IFamilyHistory) relies on this when it compares the current section with
  // its own.
  FCurrentSectionID = subID;
  // Visits that run once for each element call this every time. The second past illness finds
  // "1.2" in the list and adds just its own rows below the existing header.
  if (FwrittenSections.IndexOf(subID) >= 0) return;
  FwrittenSections.Add(subID);
  WriteSectionOBX(subID, code);
}

void TVMRV2ToHL7Visitor::VisitList(const TRef<IInterface>& list) {
  // Accept leads back to the Visit overload for the instance's class. A collection comes back
  // through the IRTTIClassInstance overload, which passes the visitor on to each element, so
  // callers can hand over a list or a single object alike.
  if (auto instance = Supports<IRTTIClassInstance>(list)) instance->Accept(TRef<IRTTIVisitor>(this));
}

// ---------------------------------------------------------------------------------------------
// The visits

void TVMRV2ToHL7Visitor::Visit(const TRef<IRTTIClassInstance>& instance) {
  auto collection = Supports<IOCLCollection>(instance);
  // Also the end of the road for a class without an overload of its own: it writes nothing and
  // raises nothing.
  if (!collection) return;
  for (std::int32_t i = 0; i < collection->GetCount(); ++i) {
    if (auto element = Supports<IRTTIClassInstance>(collection->GetItems(i)))
      element->Accept(TRef<IRTTIVisitor>(this));
  }
}

void TVMRV2ToHL7Visitor::Visit(const TRef<ISinglePatient>& singlePatient) {
  FwrittenSections.Clear();
  // Has to come before the first AddOBX and before the patient visit asks for the PID, because
  // both work on the message set up here.
  FModel->ORUSetupNewMessage();

  TRef<IOBX> root = FModel->AddOBX();
  root->SetSet_ID(IntToStr(++FSet_ID));
  // The root row is a reference pointer that names the archetype. The type is set before
  // GetObservation_Value is called below, where the value has to support IHL7RP.
  root->SetValue_Type("RP");
  TRef<IHL7CE> rootCode(MakeRef<TDefaultCE>().get());
  rootCode->SetIdentifier(kVMRRootLOINCCode);
  rootCode->SetNameOfCodingSystem("LN");
  root->SetObservation_Identifier(rootCode);
  // Must be set before the lists are visited: Sub builds each sub-ID from it, so Sub("4.4") gives
  // "1.4.4". With an empty root the rows would start with a dot.
  FSubIDRoot = "1";
  root->SetObservation_SubID(FSubIDRoot);
  auto pointer = Supports<IHL7RP>(root->GetObservation_Value(0));
  if (!pointer) throw EInvalidCast("Interface not supported");
  pointer->SetPointer(kVMRArchetypeID);
  TRef<IHL7HD> application = pointer->GetApplicationID();
  application->SetNameSpaceID("HL7V2 VMR");
  application->SetUniversalID("99A-9AAC5A649D18B6F2");
  application->SetUniversalIDType("L");
  pointer->SetData_Type(THL7ED_Type::edMachineReadableText);
  pointer->SetData_SubType(THL7ED_SubType::stOctetStream);

  // The order of these calls is the order of the rows in the message, and it follows the section
  // numbers 1 to 10. The patient comes first but fills the PID and adds no OBX.
  VisitList(singlePatient->Getpatient());
  VisitList(singlePatient->GethistoryOfPresentingComplaint());
  VisitList(singlePatient->GethistoryOfPastIllness());
  VisitList(singlePatient->Getprocedures());
  VisitList(singlePatient->GetfamilyHistory());
  VisitList(singlePatient->GetpregnancyHistory());
  VisitList(singlePatient->GetsocialHistory());
  VisitList(singlePatient->GetsubstanceUse());
  VisitList(singlePatient->GetexerciseHistory());
  VisitList(singlePatient->Getvitals());
  VisitList(singlePatient->Getalerts());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IPatient>& patient) {
  TRef<IPID> pid = FModel->PID();
  pid->SetSetID("1");
  // Each field of the PID is set only when the record has it. The identifier and the name go into
  // the first repetition of their fields.
  if (auto id = patient->GetpatientID()) {
    if (auto cx = ISO_II_To_HL7_CX(id)) AssignCX(cx, pid->GetInternal_ID(0));
  }
  if (auto name = patient->GetpatientName()) ISO_EN_To_HL7_XPN(name, pid->GetPatient_Name(0));
  if (auto dob = patient->Getdob()) pid->SetDate_Of_Birth(ISO_TS_To_HL7_TS(dob));
  if (auto gender = patient->Getgender()) pid->SetSex(ISO_CD_To_HL7_ID(gender));
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IHistoryOfPresentingComplaint>& complaint) {
  // The header is written before the values are tested, so a complaint with no content still
  // leaves its section in the message.
  WriteSectionHeader(Sub("1"), row::kComplaintSection);
  WriteCD(row::kChiefComplaint, Sub("1.1"), complaint->GetchiefComplaint());
  WriteDT(row::kDateOfOnset, Sub("1.2"), complaint->GetdateOfOnset());
  WriteST("FT", row::kNotes, Sub("1.3"), complaint->Getnotes());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IHistoryOfPastIllness>& illness) {
  WriteSectionHeader(Sub("2"), row::kPastIllnessSection);
  const std::string base = WriterSubID(Sub("2.1"), ++FPastIllnessCount);
  WriteCD(row::kPastIllness, base + ".1", illness->GetpastIllness());
  WriteCD(row::kTemporalContext, base + ".2", illness->GettemporalContext());
  if (auto dates = illness->GetillnessDates()) {
    // Written out by hand because none of the helpers handles a date range. The row is made only
    // when the interval exists.
    TRef<IOBX> obx = WriteOBX("DR", row::kIllnessDates, base + ".3");
    auto target = Supports<IHL7DR>(obx->GetObservation_Value(0));
    if (!target) throw EInvalidCast("Interface not supported");
    AssignDR(ISO_IVL_TS_To_HL7_DR(dates), target);
  }
  WriteST("FT", row::kNotesOnIllness, base + ".4", illness->GetnotesOnIllness());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IProcedure>& procedure) {
  WriteSectionHeader(Sub("3"), row::kProceduresSection);
  const std::string base = WriterSubID(Sub("3.1"), ++FProceduresCount);
  // The procedure's date has no row of its own. It goes out as the observation date of this row,
  // and so is written only when there is a procedure code to carry it.
  WriteCD(row::kProcedurePerformed, base + ".1", procedure->GetprocedurePerformed(), procedure->GetprocedureDate());
  WriteST("FT", row::kNotesOnProcedure, base + ".2", procedure->GetnotesOnProcedure());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IFamilyHistory>& family) {
  // Not recorded among the written sections: a second family history gets its header again.
  if (FCurrentSectionID != Sub("4")) {
    FCurrentSectionID = Sub("4");
    WriteSectionOBX(FCurrentSectionID, row::kFamilySection);
  }
  WriteII(row::kFamilyTreeID, Sub("4.1"), family->GetpatientsFamilyTreeID());
  WriteII(row::kNaturalFatherID, Sub("4.2"), family->GetnaturalFatherID());
  WriteII(row::kNaturalMotherID, Sub("4.3"), family->GetnaturalMotherID());
  // Relatives and risks come after the family's own rows and change the current section as they
  // are visited.
  VisitList(family->Getrelatives());
  VisitList(family->GetgeneticRisks());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IRelative>& relative) {
  WriteSectionHeader(Sub("4.4"), row::kRelativesSection);
  // Numbered across the whole message, not within one family history, so relatives of a second
  // family history continue the count and their sub-IDs do not collide.
  const std::string base = WriterSubID(Sub("4.4.1"), ++FRelativeCount);
  WriteST("ST", row::kRelativeName, base + ".1", relative->GetrelativeName());
  WriteCD(row::kRelationship, base + ".2", relative->Getrelationship());
  WriteII(row::kRelativeID, base + ".3", relative->GetrelativeID());
  WriteII(row::kNaturalFatherID, base + ".4", relative->GetnaturalFatherID());
  WriteII(row::kNaturalMotherID, base + ".5", relative->GetnaturalMotherID());
  WriteREAL(row::kDeceasedEstimatedAge, base + ".6", relative->GetdeceasedEstimatedAge());
  WriteREAL(row::kLivingEstimatedAge, base + ".7", relative->GetlivingEstimatedAge());
  // A visit takes no argument but the instance, so the relative's base is left in a field for
  // Visit(IClinicalGenomicChoice). It has to be set before the choices are visited.
  FRelativeRoot = base;
  // Choices are numbered within their relative. Without the reset, the first choice of the second
  // relative would not land on "1.4.4.1.2.8.1" but would carry on from the first relative's count.
  FClinicalGenomicChoiceCount = 0;
  VisitList(relative->GetclinicalGenomicChoices());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IClinicalGenomicChoice>& choice) {
  const std::string base = WriterSubID(FRelativeRoot + ".8", ++FClinicalGenomicChoiceCount);
  // Each choice is a section of its own, with the number as part of the section's sub-ID, so each
  // one gets a header.
  WriteSectionHeader(base, row::kGenomicChoiceSection);
  WriteCD(row::kClinicalObservation, base + ".1", choice->GetclinicalObservation());
  WriteBL(row::kNegationIndicator, base + ".2", choice->GetnegationIndicator());
  WriteBL(row::kCauseOfDeath, base + ".3", choice->GetcauseOfDeath());
  WriteREAL(row::kDataEstimatedAge, base + ".4", choice->GetdataEstimatedAge());
  // Every locus, the first at ".5.1" as always; the later ones used to be dropped.
  ForEachElement<IST>(choice->GetgeneticLoci(), [&](const TRef<IST>& locus, std::int32_t k) {
    WriteST("ST", row::kGeneticLoci, WriterSubID(base + ".5", k), locus);
  });
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IPedigreeAnalysisResults>& results) {
  WriteSectionHeader(Sub("4.5"), row::kGeneticRisksSection);
  // The counter method increments on each call, so it is called once and the result kept in base.
  // Calling it again for a later row would split one result over two numbers.
  const std::string base = WriterSubID(Sub("4.5.1"), PedigreeAnalisysResultsCount());
  WriteCD(row::kGeneticDiseaseAssessed, base + ".1", results->GetgeneticDiseaseAssessed());
  // Hands the sub-ID to Visit(IInputParameters), which cannot work out by itself which result it
  // belongs to. For the second result it is "1.4.5.1.2.2".
  FinputParamsSubID = base + ".2";
  VisitList(results->GetinputParameters());
  // Every probability, the first at ".3.1" as always.
  ForEachElement<IPQ>(results->GetprobabilityOfDisease(), [&](const TRef<IPQ>& probability, std::int32_t k) {
    WritePQ(row::kProbabilityOfDisease, WriterSubID(base + ".3", k), probability);
  });
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IInputParameters>& parameters) {
  const std::string base = FinputParamsSubID;
  // The sub-ID contains the number of the result, so the parameters of each result have their own
  // header.
  WriteSectionHeader(base, row::kInputParametersSection);
  WriteCD(row::kGeneticAlgorithmUsed, base + ".1", parameters->GetgeneticAlgorithmUsed());
  WritePQ(row::kSensitivity, base + ".2", parameters->Getsensitivity());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IPregnancyHistory>& pregnancy) {
  WriteSectionHeader(Sub("5"), row::kPregnancySection);
  WriteINT(row::kGravida, Sub("5.1"), pregnancy->Getgravida());
  WriteINT(row::kParity, Sub("5.2"), pregnancy->Getparity());
  WriteINT(row::kMiscarriages, Sub("5.3"), pregnancy->Getmiscarriages());
  WriteINT(row::kTerminations, Sub("5.4"), pregnancy->Getterminations());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<ISocialHistory>& social) {
  WriteSectionHeader(Sub("6"), row::kSocialSection);
  WriteST("FT", row::kSocialSituation, Sub("6.1"), social->GetsocialSituation());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<ISubstanceUse>& substanceUse) {
  // The parent header goes first and the three parts add their own sections "1.7.1" to "1.7.3"
  // below it. It is written even when all three are empty.
  WriteSectionHeader(Sub("7"), row::kSubstanceUseSection);
  VisitList(substanceUse->GetsmokingHistory());
  VisitList(substanceUse->GetalcoholIntake());
  VisitList(substanceUse->GetotherSubstanceUse());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<ISmokingHistory>& smoking) {
  WriteSectionHeader(Sub("7.1"), row::kSmokingSection);
  WriteCD(row::kTobaccoUse, Sub("7.1.1"), smoking->GettobaccoUseAndExposure());
  WritePQ(row::kTobaccoConsumption, Sub("7.1.2"), smoking->GettobaccoSmokingConsumption());
  WritePQ(row::kLifetimeIntake, Sub("7.1.3"), smoking->GetlifetimeIntake());
  WriteDT(row::kDateCeased, Sub("7.1.4"), smoking->GetdateCeased());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IAlcoholIntake>& alcohol) {
  WriteSectionHeader(Sub("7.2"), row::kAlcoholSection);
  WriteCD(row::kAlcoholIntake, Sub("7.2.1"), alcohol->GetalcoholIntake());
  WriteDT(row::kLastDrankAlcohol, Sub("7.2.2"), alcohol->GetlastDrankAlcohol());
  VisitList(alcohol->GetthirtyDayQuantityAndFrequency());
  WritePQ(row::kAverageDailyAlcohol, Sub("7.2.4"), alcohol->GetaverageDailyAlcoholIntake());
  WritePQ(row::kMaximumDailyDrinks, Sub("7.2.5"), alcohol->GetmaximumDailyStandardDrinks());
  WritePQ(row::kYearsAlcohol, Sub("7.2.6"), alcohol->GetyearsAlcoholConsumed());
  WriteBL(row::kAlcoholAbuse, Sub("7.2.7"), alcohol->GetalcoholAbuseOrDependence());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IThirtyDayQuantityAndFrequency>& thirtyDay) {
  WriteSectionHeader(Sub("7.2.3"), row::kThirtyDaySection);
  // The number inside is tested as well as the wrapper, since WriteText makes a row for whatever
  // text it gets, even an empty one.
  if (auto days = thirtyDay->GetnumberOfDaysAlcoholConsumed(); days && days->Getvalue())
    WriteText("NM", row::kDaysAlcohol, Sub("7.2.3.1"), ISO_REAL_To_HL7_NM(days));
  if (auto drinks = thirtyDay->GetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays(); drinks && drinks->Getvalue())
    WriteText("NM", row::kDrinksPerDay, Sub("7.2.3.2"), ISO_REAL_To_HL7_NM(drinks));
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IOtherSubstanceUse>& other) {
  WriteSectionHeader(Sub("7.3"), row::kOtherSubstanceSection);
  // The details are plain coded values in a sequence, so they are numbered here: the first goes to
  // "1.7.3.1.1".
  ForEachElement<ICD>(other->GetdrugMisuseDetails(), [&](const TRef<ICD>& detail, std::int32_t k) {
    WriteCD(row::kDrugMisuse, WriterSubID(Sub("7.3.1"), k), detail);
  });
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IExerciseHistory>& exercise) {
  WriteSectionHeader(Sub("8"), row::kExerciseSection);
  WriteCD(row::kCurrentlyExercising, Sub("8.1"), exercise->GetcurrentlyExercising());
  WriteCD(row::kExerciseType, Sub("8.2"), exercise->GetexerciseType());
  WritePQ(row::kTimeExercising, Sub("8.3"), exercise->GettimeSpentExercising());
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IVitals>& vitals) {
  WriteSectionHeader(Sub("9"), row::kVitalsSection);
  // Blood pressure has its own class and its own visit, so it stays outside the table and is
  // written first, as "1.9.1".
  VisitList(vitals->GetbloodPressure());
  for (const TVitalsList& list : kVitalsLists) {
    auto observations = (vitals.get()->*list.Get)();
    if (!observations) continue;
    FObservationCount = 0;
    FObservationSubIDRoot = Sub(list.SubID);
    FObservationIdentifier = list.Identifier;
    VisitList(observations);
  }
  // The fields have a meaning only while a list is being visited, so they do not outlast the loop.
  FObservationSubIDRoot.clear();
  FObservationIdentifier.clear();
  FObservationCount = 0;
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IBloodPressure>& pressure) {
  const std::string base = WriterSubID(Sub("9.1"), BloodPressureCount());
  WriteSectionHeader(base, row::kBloodPressureSection);
  // The reading has one time, which is repeated on each of its rows as the observation date.
  const TRef<ITS> date = pressure->GetdateTime();
  WritePQ(row::kSystolic, base + ".1", pressure->GetsystolicBloodPressure(), date);
  WritePQ(row::kDiastolic, base + ".2", pressure->GetdiastolicBloodPressure(), date);
  WriteCD(row::kPatientPosition, base + ".3", pressure->GetpatientPosition(), date);
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IObservation>& observation) {
  // Takes the next number in the current list, below the sub-ID that Visit(IVitals) has left in
  // the field.
  const std::string subID = WriterSubID(FObservationSubIDRoot, ObservationCount());
  auto value = observation->Getvalue();
  // An observation without a value is an error here, not a row to leave out as in the other
  // helpers.
  if (!value) throw Exception(kObservationValueNil);
  // Points into the field, so it is valid only while the field stays unchanged. That holds here,
  // because writing a row does not touch it.
  const char* identifier = FObservationIdentifier.c_str();
  if (auto cd = Supports<ICD>(value)) {
    WriteCD(identifier, subID, cd, observation->GetdateTime());
  } else if (auto pq = Supports<IPQ>(value)) {
    WritePQ(identifier, subID, pq, observation->GetdateTime());
  } else {
    throw EQDException(kObservationValueUnsupported, {value->oclClassName()});
  }
}

void TVMRV2ToHL7Visitor::Visit(const TRef<IAlert>& alert) {
  WriteSectionHeader(Sub("10"), row::kAlertsSection);
  // The alerts share the one section "1.10" and are numbered below it: the recorded date of the
  // second alert is at "1.10.1.2.5".
  const std::string base = WriterSubID(Sub("10.1"), AlertCount());
  WriteCD(row::kAlertType, base + ".1", alert->GetalertType());
  WriteBL(row::kActive, base + ".2", alert->Getactive());
  WriteCD(row::kSpecificAlert, base + ".3", alert->GetspecificAlert());
  WriteCD(row::kReportedBy, base + ".4", alert->GetreportedBy());
  WriteDT(row::kRecordedDate, base + ".5", alert->GetrecordedDate());
}

// ---------------------------------------------------------------------------------------------
// The writer

void TVMRV2_VMRToHL7v2::ConvertVMRToHL7V2() {
  // The record has to be supplied first, through LoadXML or SetSinglePatient.
  HALYARD_ASSERT(FSinglePatient, "TVMRV2_VMRToHL7v2.ConvertVMRToHL7V2 needs a SinglePatient");
  // A new visitor for each conversion, because its counters and set IDs are not reset. Converting
  // the same record twice therefore numbers both messages from 1.
  auto visitor = MakeRef<TVMRV2ToHL7Visitor>();
  TRef<IRTTIClassInstance>(FSinglePatient.get())->Accept(TRef<IRTTIVisitor>(visitor.get()));
  // Assigned last, so if the visit raises an exception, HL7BatchFile keeps the text from before.
  FHL7BatchFile = visitor->GetAsString();
}

void TVMRV2_VMRToHL7v2::LoadXML(const std::string& xmlData) {
  // If the XML cannot be read without errors, ReadModelData raises before the assignment and the
  // previous record stays in place.
  FSinglePatient = Supports<ISinglePatient>(ReadModelData(xmlData, TSinglePatient::RegisteredClass()));
}

TRef<IOCLAny> TVMRV2_VMRToHL7v2::ReadModelData(const std::string& xmlData, const TRef<IRTTIClass>& modelClass) {
  TStringList errors;
  TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(xmlData);
  TRef<IRTTIClassInstance> instance = OCLCreateFromXML(*reader, modelClass, false, &errors);
  // Errors are gathered during the whole read and raised together, so the exception lists all
  // those collected. Even one of them means that the instance is not returned.
  if (errors.Count() > 0) throw EQDException(kModelDataErrors, {errors.Text()});
  return Supports<IOCLAny>(instance);
}

}  // namespace halyard::HL7_v2_VMR_V1
