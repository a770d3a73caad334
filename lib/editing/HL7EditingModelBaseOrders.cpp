// The editing model's orders (ORM^O01) and dispenses (RDS^O01): the set-ups, their order numbers
// and the copies into a message container.
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebSecurityIntf.h"
#include "editing/EditingSettings.h"
#include "editing/HL7EditingModelBase.h"
#include "editing/ReportTitleCatalogue.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/orders/MessageKey.h"
#include "hl7client/orders/RequestListIntf.h"

namespace halyard {

namespace {

constexpr const char* kNothingForSecurity = "Nothing to implement Security with";
// The table GetCodingDetails searches for a site modifier. The modifier's text and coding system
// both come from that lookup, while a specimen source gets the fixed system name below.
constexpr const char* kSiteModifierTable = "163";
constexpr const char* kSpecimenSourceCodingSystem = "HL70070";

std::string Today() {
  return NowAsHL7TS(2, false);
}
// Today() leaves the zone off, so it is added here. The set-ups store the plain form as start and
// received dates; the create methods use this form for the ORC's effective date.
std::string TodayWithZone() {
  return AddLocalTimeZone(Today());
}

// May give null: ORM_CreateArchetypedOrderMany tests for that before it reads the facility's name.
TRef<IHL7HD> PracticeFacility() {
  return HL7RegistrarServices()->MyAssigningFacility();
}

// Callers set the entity identifier sometimes before this call and sometimes after it, so they
// rely on the copy filling only the facility parts of the number.
void CopyFacility(const TRef<IHL7HD>& facility, const TRef<IHL7EI>& ei) {
  AssignHDToInterface(facility, ei, THL7Version::hl7v_unknown);
}

// The logged-in user's provider identity; the framework's missing login service is a failure
// the caller sees.
TRef<IHL7XCN> CurrentUserXCN() {
  TRef<IebLogin> security = Framework()->Security();
  if (!security) throw Exception(kNothingForSecurity);
  return security->UserXCN();
}

void SetMessageType(IMSH& msh, const char* type, const char* event, const char* structure) {
  TRef<IHL7MSG> messageType = msh.GetMessage_Type();
  messageType->SetMessageType(type);
  messageType->SetTriggerEvent(event);
  messageType->SetMessageStructureID(structure);
}

// ORC-4 a new order ID and ORC-2 that ID with "-1"; when either step fails, ORC-2 is the next
// control ID (ORC-4 keeps what it got).
void SetOrderNumbers(IORC& orc) {
  TRef<IHL7EI> placer = orc.getPlacer_Order_Number();
  // Only Exception and classes derived from it lead to the fallback. Anything else, or a failure
  // of NextControlID itself, reaches the caller.
  try {
    TRef<IHL7EI> group = orc.getPlacer_Group_Number();
    group->SetEntityIdentifier(HL7RegistrarCalls()->NewOrderID());
    // With a new order ID of "1234" the group number is "1234" and the placer number "1234-1".
    placer->SetEntityIdentifier(group->GetEntityIdentifier() + "-1");
  } catch (const Exception&) {
    placer->SetEntityIdentifier(HL7RegistrarServices()->NextControlID());
  }
}

// The model's OBX list after an order: each numbered by its position, its status "F".
void WriteOrderObservations(THL7EditingModelBase& model, THL7ComboBase& combo) {
  // Only the listed observations are written; the simple OBX has no place in these orders. Number
  // and status are set on the segment WriteSegment returns, and the status replaces whatever the
  // list held, whereas ORUFixups fills in only an empty one.
  THL7MsgTranslator& out = combo.HL7Decoder();
  const std::int32_t count = model.OBX_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IOBX> obx =
        Supports<IOBX>(out.WriteSegment(THL7EditingModelBase::kOBX, model.OBX(index), false,
                                        THL7EditingModelBase::kSegmentCopyVersion));
    obx->SetSet_ID(std::to_string(index + 1));
    obx->SetObserv_Results_Status("F");
  }
}

template <class I, class Assign>
TRef<I> AppendCopy(THL7ComboBase& combo, const char* segmentName, const TRef<I>& source,
                   Assign assign) {
  // The segment is appended first and filled afterwards, so the order of calls is the order of
  // segments in the message. `assign` takes the source before the target; swapped, it would write
  // the blank new segment over the model's.
  TRef<I> copy = Supports<I>(combo.AddSegment(segmentName));
  assign(source, copy, false, THL7EditingModelBase::kSegmentCopyVersion);
  return copy;
}

}  // namespace

// Prepares the model for a new order placed by the logged-in user. ClearAll has to come first,
// since it empties the segments that the rest fills.
void THL7EditingModelBase::ORM_SetupNewOrder() {
  ClearAll();
  TEditingSettings settings(EditingConfig());
  SetMessageType(*MSH(), "ORM", "O01", "ORM_O01");
  TRef<IORC> orc = ORC();
  TRef<IOBR> obr = OBR();
  const TRef<IHL7HD> facility = PracticeFacility();
  CopyFacility(facility, orc->getPlacer_Order_Number());
  CopyFacility(facility, obr->GetPlacer_Order_No());
  // Must run before the OBR's number is set, because the next statement reads the placer number
  // back from the ORC so that both segments name the same order.
  SetOrderNumbers(*orc);
  obr->GetPlacer_Order_No()->SetEntityIdentifier(
      orc->getPlacer_Order_Number()->GetEntityIdentifier());
  orc->setOrder_Control("NW");
  // Fetched once and given to both segments. Without a login service this throws, and by then the
  // model has been cleared and already holds the new order numbers.
  const TRef<IHL7XCN> user = CurrentUserXCN();
  AssignXCN(user, orc->getOrdering_Provider(), kSegmentCopyVersion);
  AssignXCN(user, obr->GetOrdering_Provider(0), kSegmentCopyVersion);
  obr->GetQuantityTiming(0)->SetStartDate(Today());
  obr->SetSpecimen_Received_Date(Today());
  obr->SetDiagnostic_Serv_Sect_ID(settings.ClinicalArea());
  PV1()->SetPatient_Class(settings.PatientClass());
}

// Completes the model's own ORC and OBR and appends copies of them, so the model is changed as
// well as `combo`. The dates must be set before the ORC is copied, or the message would go without
// them.
void THL7EditingModelBase::ORM_CreateArchetypedOrder(THL7ComboBase& combo) {
  TRef<IORC> orc = ORC();
  TRef<IOBR> obr = OBR();
  orc->setDate_Of_Transaction(obr->GetRequested_Date());
  orc->setOrder_Effective_Date(TodayWithZone());
  AppendCopy(combo, kMSH, MSH(), AssignMSH);
  AppendCopy(combo, kPID, PID(), AssignPID);
  AppendCopy(combo, kPV1, PV1(), AssignPV1);
  AppendCopy(combo, kORC, orc, AssignORC);
  // Appended now to hold its place after the ORC, but filled only once the model's OBR has the
  // current user as ordering provider.
  TRef<IOBR> newOBR = Supports<IOBR>(combo.AddSegment(kOBR));
  // The ORC already copied keeps the model's earlier ordering provider.
  AssignXCN(CurrentUserXCN(), orc->getOrdering_Provider(), kSegmentCopyVersion);
  AssignXCN(orc->getOrdering_Provider(), obr->GetOrdering_Provider(0), kSegmentCopyVersion);
  AssignOBR(obr, newOBR, false, kSegmentCopyVersion);
  WriteOrderObservations(*this, combo);
}

// Writes one header, patient and visit, then an ORC and OBR pair for each item of the request
// list. The model's OBR supplies what the requests share: requested date, ordering provider, copy
// recipients and priority. An empty list gives no pairs, only the first three segments and the
// observations.
void THL7EditingModelBase::ORM_CreateArchetypedOrderMany(THL7ComboBase& combo,
                                                         IRequestList& requestList) {
  TRef<IORC> orc = ORC();
  TRef<IOBR> obr = OBR();
  const std::string requestedDate = obr->GetRequested_Date();
  const TRef<IHL7HD> facility = PracticeFacility();
  orc->setDate_Of_Transaction(requestedDate);
  orc->setOrder_Effective_Date(TodayWithZone());
  AppendCopy(combo, kMSH, MSH(), AssignMSH);
  AppendCopy(combo, kPID, PID(), AssignPID);
  AppendCopy(combo, kPV1, PV1(), AssignPV1);
  // Set before the loop, because the group number of each pair is read back from the list; that
  // common number ties the requests together.
  requestList.SetPlacerOrderID(HL7RegistrarCalls()->NewOrderID());

  const std::int32_t count = requestList.Count();
  // Positions count from 1 for the set ID, while the list counts from 0: position 1 takes request
  // 0 and writes set ID "1".
  for (std::int32_t position = 1; position <= count; ++position) {
    TRef<IRequestItem> request = requestList.GetRequest(position - 1);
    TRef<IORC> newORC = combo.AddORC();
    TRef<IOBR> newOBR = combo.AddOBR();
    newORC->setOrder_Control("NW");
    TRef<IHL7EI> placer = newORC->getPlacer_Order_Number();
    placer->SetEntityIdentifier(request->PlacerOrderID());
    CopyFacility(facility, placer);
    TRef<IHL7EI> group = newORC->getPlacer_Group_Number();
    group->SetEntityIdentifier(requestList.PlacerOrderID());
    CopyFacility(facility, group);
    AssignXCN(obr->GetOrdering_Provider(0), newORC->getOrdering_Provider(), kSegmentCopyVersion);
    AssignXCN(newORC->getOrdering_Provider(), newOBR->GetOrdering_Provider(0), kSegmentCopyVersion);
    newORC->setDate_Of_Transaction(requestedDate);
    // The request's own date is used here, not today's as in the single order.
    newORC->setOrder_Effective_Date(AddLocalTimeZone(request->RequestDate()));
    newORC->getOrdering_Facility_Name()->SetOrganisationName(facility ? facility->GetNameSpaceID()
                                                                      : std::string());
    newOBR->SetSet_ID(std::to_string(position));
    TRef<IHL7CE> service = newOBR->GetUniversal_Service_ID();
    service->SetIdentifier(request->Code());
    service->SetText(request->Description());
    service->SetNameOfCodingSystem(request->CodingScheme());
    newOBR->SetResult_Status("F");
    AssignXCNList(obr->GetResult_Copies_To_List(), newOBR->GetResult_Copies_To_List());
    // An empty specimen source or site modifier leaves its part of the field untouched, so no
    // coding system is written without a code.
    const std::string specimen = request->SpecimenSource();
    if (!specimen.empty()) {
      TRef<IHL7CE> source = newOBR->GetSpecimen_Source()->GetSpecimenSourceName();
      source->SetIdentifier(specimen);
      source->SetNameOfCodingSystem(kSpecimenSourceCodingSystem);
    }
    const std::string siteModifier = request->SiteModifier();
    if (!siteModifier.empty()) {
      // Filled by GetCodingDetails. Whatever it leaves empty is written as empty text beside the
      // code.
      std::string description;
      std::string codingSystem;
      GetCodingDetails(kSiteModifierTable, siteModifier, description, codingSystem);
      TRef<IHL7CE> site = newOBR->GetSpecimen_Source()->GetSiteModifier();
      site->SetIdentifier(siteModifier);
      site->SetText(description);
      site->SetNameOfCodingSystem(codingSystem);
    }
    // Copied only after the placer's identifier and facility are both set, so that the OBR carries
    // the complete number of its ORC.
    AssignEI(placer, newOBR->GetPlacer_Order_No(), kSegmentCopyVersion);
    // Only the priority is taken from the model's timing; its start date is not passed on to the
    // requests.
    newOBR->GetQuantityTiming(0)->SetPriority(obr->GetQuantityTiming(0)->GetPriority());
  }

  // Written once after the loop, so the observations follow the last request's OBR and are
  // numbered from 1 there.
  WriteOrderObservations(*this, combo);
}

// Here the practice's facility goes on the filler number, not on the placer number as in
// ORM_SetupNewOrder. The placer number is a plain control ID without a group number, and no
// ordering provider is set.
void THL7EditingModelBase::ORM_SetupForSelfDeterminedOrder() {
  ClearAll();
  TEditingSettings settings(EditingConfig());
  TRef<IMSH> msh = MSH();
  SetMessageType(*msh, "ORM", "O01", "ORM_O01");
  // The order's nonce travels in MSH-8 with every copy of the header (the retrieval key).
  msh->SetSecurity(NewMessageNonce());
  TRef<IORC> orc = ORC();
  TRef<IOBR> obr = OBR();
  const TRef<IHL7HD> facility = PracticeFacility();
  CopyFacility(facility, orc->getFiller_Order_Number());
  CopyFacility(facility, obr->GetFiller_Order_No());
  orc->getPlacer_Order_Number()->SetEntityIdentifier(HL7RegistrarServices()->NextControlID());
  obr->GetPlacer_Order_No()->SetEntityIdentifier(
      orc->getPlacer_Order_Number()->GetEntityIdentifier());
  orc->setOrder_Control("NW");
  obr->GetQuantityTiming(0)->SetStartDate(Today());
  obr->SetSpecimen_Received_Date(Today());
  obr->SetDiagnostic_Serv_Sect_ID(settings.ClinicalArea());
  // Writes the title into the model's OBR, so it has to follow ClearAll.
  SetDefaultReportTitle();
  PV1()->SetPatient_Class(settings.PatientClass());
}

void THL7EditingModelBase::ORM_CreateSelfDeterminedOrder(THL7ComboBase& combo) {
  TRef<IORC> orc = ORC();
  TRef<IOBR> obr = OBR();
  orc->setDate_Of_Transaction(obr->GetRequested_Date());
  orc->setOrder_Effective_Date(TodayWithZone());
  // The set-up fills only the facility of this number, so its identifier must be in the model
  // before this call. It is put in upper case in place, "ab12" becoming "AB12", and then copied to
  // the ORC as filler and group number. All of this precedes the appending, so that both copied
  // segments agree.
  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  filler->SetEntityIdentifier(UpperCase(filler->GetEntityIdentifier()));
  CopyFacility(PracticeFacility(), filler);
  AssignEI(filler, orc->getFiller_Order_Number(), kSegmentCopyVersion);
  orc->getPlacer_Group_Number()->SetEntityIdentifier(filler->GetEntityIdentifier());
  AppendCopy(combo, kMSH, MSH(), AssignMSH);
  AppendCopy(combo, kPID, PID(), AssignPID);
  AppendCopy(combo, kPV1, PV1(), AssignPV1);
  AppendCopy(combo, kORC, orc, AssignORC);
  AppendCopy(combo, kOBR, obr, AssignOBR);
  // Unlike WriteOrderObservations, this keeps the set IDs and statuses the listed observations
  // already have.
  const std::int32_t count = OBX_Count();
  for (std::int32_t index = 0; index < count; ++index)
    AppendCopy(combo, kOBX, OBX(index), AssignOBX);
}

void THL7EditingModelBase::RDS_SetupNewDispense(bool autoSetOrderNo) {
  ClearAll();
  TEditingSettings settings(EditingConfig());
  SetMessageType(*MSH(), "RDS", "O01", "RDS_O01");
  TRef<IORC> orc = ORC();
  // When false, the placer number stays as ClearAll left it, facility included, and the caller has
  // to supply it.
  if (autoSetOrderNo) {
    CopyFacility(PracticeFacility(), orc->getPlacer_Order_Number());
    SetOrderNumbers(*orc);
  }
  orc->setOrder_Control("NW");
  AssignXCN(CurrentUserXCN(), orc->getOrdering_Provider(), kSegmentCopyVersion);
  PV1()->SetPatient_Class(settings.PatientClass());
}

}  // namespace halyard
