// The directory, HD, resource, observation, value-set, alert, reminder and postcode queries of
// the master-file query component.
#include "hl7client/masterfiles/DMFQCreate.h"

#include <array>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOM1Gen.h"
#include "hl7/IOM5Gen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7AIXLists.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "hl7client/masterfiles/ebValueSet.h"

namespace halyard {
namespace {

// The names a look-up field is sent as.
constexpr const char* kHDLookupFields[] = {"fldNamespaceID", "fldUniversalID", "fldIDType"};

constexpr const char* kRoutable = "ROUTABLE";
constexpr const char* kActiveOnly = "ACTIVE_ONLY";
constexpr const char* kArchetypeCodingSystem = "EN 13606";

}  // namespace

TRef<IZDL> TMFQCreate::FirstZDL() {
  const std::int32_t index = FindFirstIndexed("ZDL");
  return index < 0 ? nullptr : Supports<IZDL>(HL7Decoder().GetSegment(index));
}

std::int32_t TMFQCreate::FirstColumns(TStringList& list) {
  std::int32_t rows = 0;
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (decoder.GetSegmentName(index) != "RDT") continue;
    list.Add(Column(Supports<IRDT>(decoder.GetSegment(index)), 0));
    ++rows;
  }
  return rows;
}

std::vector<TRef<IInterface>> TMFQCreate::SegmentsNamed(
    std::initializer_list<const char*> names) {
  std::vector<TRef<IInterface>> segments;
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    for (const char* wanted : names)
      if (name == wanted) segments.push_back(decoder.GetSegment(index));
  }
  return segments;
}

// ---------------------------------------------------------------------------------------------
// Directory entries and HD values

void TMFQCreate::BuildZDLByHD(const TRef<IHL7HD>& serverHD) {
  HALYARD_ASSERT(serverHD != nullptr, "Assertion failure");
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::ZDLByHD);
  WriteHDToCE(serverHD, qrd->getWhat_Subject_Filter(0));
}

TRef<IZDL> TMFQCreate::GetZDLByHD(const TRef<IHL7HD>& serverHD, const std::string& serverName) {
  BuildZDLByHD(serverHD);
  Execute(THL7MessageType::mtORU_W, serverName);
  return FirstZDL();
}

std::string TMFQCreate::GetZDLByHDHL7(const TRef<IHL7HD>& serverHD) {
  BuildZDLByHD(serverHD);
  return AsString();
}

bool TMFQCreate::GetZDLByHDEx(const TRef<IHL7HD>& hd, TRef<IZDL>& zdl,
                              const std::string& serverName) {
  zdl = nullptr;
  BuildZDLByHD(hd);
  Execute(THL7MessageType::mtORU_R, serverName);
  zdl = FirstZDL();
  return zdl != nullptr;
}

void TMFQCreate::BuildZDLForXCNID(const std::string& xcnID) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::ZDLForXCNID);
  qrd->getWho_Subject_Filter(0)->SetIDNumber(xcnID);
}

bool TMFQCreate::GetZDLForXCNID(const std::string& xcnID, TRef<IZDL>& zdl,
                                const std::string& serverName) {
  zdl = nullptr;
  BuildZDLForXCNID(xcnID);
  Execute(THL7MessageType::mtORU_R, serverName);
  zdl = FirstZDL();
  return zdl != nullptr;
}

std::string TMFQCreate::GetZDLForXCNIDHL7(const std::string& xcnID) {
  BuildZDLForXCNID(xcnID);
  return AsString();
}

bool TMFQCreate::GetZDLByXCNID(const std::string& xcnID, TRef<IZDL>& zdl,
                               const std::string& serverName) {
  zdl = nullptr;
  return GetZDLForXCNID(xcnID, zdl, serverName);
}

TRef<IZDL> TMFQCreate::GetZDLBySMDTargetURI(const std::string& targetURI,
                                            THL7MessageType messageType,
                                            const std::string& serverName) {
  BuildQuery(TMFQFormID::ZDLBySMDTargetURI)->getWhat_Subject_Filter(0)->SetIdentifier(
      targetURI);
  Execute(messageType, serverName);
  return FirstZDL();
}

TRef<IZDL> TMFQCreate::GetHDKeyBySMDTargetURI(const std::string& targetURI,
                                              THL7MessageType messageType,
                                              const std::string& serverName) {
  BuildQuery(TMFQFormID::HDKeyBySMDTargetURI)
      ->getWhat_Subject_Filter(0)
      ->SetIdentifier(targetURI);
  Execute(messageType, serverName);
  return FirstZDL();
}

std::int32_t TMFQCreate::GetHDValues(THL7HDLookupField searchField,
                                     const std::string& searchString, std::int32_t maxMatches,
                                     bool routableOnly, const std::string& serverName,
                                     bool activeOnly) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::HDValues);
  qrd->GetQuantity_Limited_Request()->SetQuantity(std::to_string(maxMatches));
  TRef<IHL7CE> what = qrd->getWhat_Subject_Filter(0);
  what->SetIdentifier(kHDLookupFields[static_cast<std::size_t>(searchField) %
                                      std::size(kHDLookupFields)]);
  what->SetText(searchString);
  if (routableOnly) {
    qrd->setWhat_Data_Code_Value_Qual(0, kRoutable);
    if (activeOnly) qrd->setWhat_Data_Code_Value_Qual(1, kActiveOnly);
  }
  Execute(THL7MessageType::mtORU_R, serverName);
  return FindFirstIndexed("RDT");
}

std::int32_t TMFQCreate::ZDLHDList(const char* status, const TRef<IHL7HDList>& hdList,
                                   const std::string& serverName) {
  TRef<IHL7CE> what = BuildQuery(TMFQFormID::RoutingListNames)->getWhat_Subject_Filter(0);
  what->SetIdentifier("status");
  what->SetText(status);
  Execute(THL7MessageType::mtORU_R, serverName);
  std::int32_t appended = 0;
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (decoder.GetSegmentName(index) != "RDT") continue;
    TRef<IRDT> rdt = Supports<IRDT>(decoder.GetSegment(index));
    hdList->Add(MakeRef<TDefaultHD>(Column(rdt, 0), Column(rdt, 1), Column(rdt, 2)));
    ++appended;
  }
  return appended;
}

std::int32_t TMFQCreate::GetActiveZDLHDList(const TRef<IHL7HDList>& hdList,
                                            const std::string& serverName) {
  return ZDLHDList("active", hdList, serverName);
}

std::int32_t TMFQCreate::GetInactiveZDLHDList(const TRef<IHL7HDList>& hdList,
                                              const std::string& serverName) {
  return ZDLHDList("inactive", hdList, serverName);
}

void TMFQCreate::InactiveZDLs(const std::string& serverName) {
  BuildQuery(TMFQFormID::InactiveZDLs);
  Execute(THL7MessageType::mtORU_W, serverName);
}

// ---------------------------------------------------------------------------------------------
// Scheduling resources

std::string TMFQCreate::BuildAIXQuery(const std::string& resourceType) {
  BuildQuery(TMFQFormID::Resources)->getWhat_Department_Data_Code(0)->SetIdentifier(
      resourceType);
  return AsString();
}

std::int32_t TMFQCreate::AIXList(const std::string& segmentName) {
  BuildAIXQuery(segmentName);
  try {
    Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  } catch (const Exception& e) {
    // The lists are a convenience of the appointment book: without a server they are empty.
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kAIXListLocation, true);
  }
  return FindFirstIndexed(segmentName);
}

template <class L>
TRef<L> TMFQCreate::ResourceList(TRef<L> list, const std::string& segmentName) {
  const std::int32_t first = AIXList(segmentName);
  if (first < 0) return list;
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = first; index < count; ++index)
    if (decoder.GetSegmentName(index) == segmentName) list->Add(decoder.GetSegment(index));
  return list;
}

TRef<IAIPList> TMFQCreate::AIPList() {
  return ResourceList<IAIPList>(MakeRef<TAIPList>(), "AIP");
}

TRef<IAIGList> TMFQCreate::AIGList() {
  return ResourceList<IAIGList>(MakeRef<TAIGList>(), "AIG");
}

TRef<IAILList> TMFQCreate::AILList() {
  return ResourceList<IAILList>(MakeRef<TAILList>(), "AIL");
}

TRef<IAISList> TMFQCreate::AISList() {
  return ResourceList<IAISList>(MakeRef<TAISList>(), "AIS");
}

// ---------------------------------------------------------------------------------------------
// Observation master files

std::vector<TRef<IInterface>> TMFQCreate::OMX_AllBatteries(const std::string& serverName) {
  BuildQuery(TMFQFormID::AllBatteries);
  Execute(THL7MessageType::mtORU_W, serverName);
  return SegmentsNamed({"OM1"});
}

std::vector<TRef<IInterface>> TMFQCreate::OMX_AllOM1(const std::string& serverName) {
  BuildQuery(TMFQFormID::AllOM1);
  Execute(THL7MessageType::mtORU_W, serverName);
  return SegmentsNamed({"OM1"});
}

std::vector<TRef<IInterface>> TMFQCreate::OMX_BatteriesForCodes(
    const TRef<IHL7CEList>& codeList, const std::string& serverName) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::BatteriesForCodes);
  qrd->setWhat_Data_Code_Value_Qual(0, "ADDOM5");
  AssignCEList(codeList, qrd->GetWhat_Subject_Filter_List());
  Execute(THL7MessageType::mtORU_W, serverName);
  std::vector<TRef<IInterface>> batteries;
  TRef<IOM1> current;
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 1; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (name == "OM1") {
      batteries.push_back(decoder.GetSegment(index));
      current = Supports<IOM1>(batteries.back());
    } else if (name == "OM5") {
      HALYARD_ASSERT(current != nullptr, "Assertion failure");
      TRef<IOM5> om5 = Supports<IOM5>(decoder.GetSegment(index));
      const std::int32_t members = om5->Test_Observations_Included_w_an_Ordered_Test_Battery_count();
      for (std::int32_t member = 0; member < members; ++member) {
        const std::int32_t at = current->Other_Test_Observation_IDs_for_the_Observation_count();
        AssignCE(om5->getTest_Observations_Included_w_an_Ordered_Test_Battery(member),
                 current->getOther_Test_Observation_IDs_for_the_Observation(at),
                 THL7Version::hl7v2_3_1);
      }
    }
  }
  return batteries;
}

std::vector<TRef<IInterface>> TMFQCreate::OMX_OMX_ForArchetype(const std::string& archetypeID,
                                                               const std::string& serverName) {
  TRef<IHL7CE> what =
      BuildQuery(TMFQFormID::OM1ForArchetype)->getWhat_Subject_Filter(0);
  what->SetIdentifier(archetypeID);
  what->SetNameOfCodingSystem(kArchetypeCodingSystem);
  Execute(THL7MessageType::mtORU_W, serverName);
  return SegmentsNamed({"OM1", "OM5"});
}

std::int32_t TMFQCreate::OMX_ArchetypeIDs(TStringList& list, const std::string& serverName) {
  BuildQuery(TMFQFormID::ArchetypeIDs);
  Execute(THL7MessageType::mtORU_W, serverName);
  return FirstColumns(list);
}

void TMFQCreate::RetrieveOBXAsRDTForArchetype(const std::string& archetypeID,
                                              const std::string& fromObservationDate,
                                              const std::string& toObservationDate,
                                              const TStringList& observationSubIDs,
                                              const TStringList& rdtColumnNames,
                                              bool simpleDisplay) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::OBXAsRDTForArchetype);
  qrd->setWhat_Data_Code_Value_Qual(0, archetypeID);
  qrd->setWhat_Data_Code_Value_Qual(1, fromObservationDate);
  qrd->setWhat_Data_Code_Value_Qual(2, toObservationDate);
  qrd->setWhat_Data_Code_Value_Qual(3, simpleDisplay ? "TRUE" : "FALSE");
  HALYARD_ASSERT(observationSubIDs.Count() == rdtColumnNames.Count(), kArchetypeListsDiffer);
  for (int entry = 0; entry < observationSubIDs.Count(); ++entry) {
    TRef<IHL7CE> what = qrd->getWhat_Subject_Filter(entry);
    what->SetIdentifier(observationSubIDs[entry]);
    what->SetText(rdtColumnNames[entry]);
  }
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
}

// ---------------------------------------------------------------------------------------------
// Schedules, value sets, alerts, reminders and postcodes

void TMFQCreate::SchedulesQuery(bool onlyActive, std::int32_t& scheduleCount) {
  scheduleCount = 0;
  BuildQuery(TMFQFormID::Schedules)->getWhat_Subject_Filter(0)->SetIdentifier(
      onlyActive ? "True" : "False");
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  scheduleCount = static_cast<std::int32_t>(SegmentsNamed({"SCH"}).size());
}

void TMFQCreate::ValueSetNames(const std::string& filter, TStringList& list) {
  BuildQuery(TMFQFormID::ValueSetNames)->setWhat_Data_Code_Value_Qual(0, filter);
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  for (const TRef<IInterface>& segment : SegmentsNamed({"RDT"})) {
    TRef<IRDT> rdt = Supports<IRDT>(segment);
    list.Add(Column(rdt, 0) + "=" + Column(rdt, 1));
  }
}

TebValueSetItems TMFQCreate::ValueSet(const std::string& valueSetName,
                                      const std::string& xcnID) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::ValueSet);
  qrd->getWho_Subject_Filter(0)->SetIDNumber(xcnID);
  qrd->setWhat_Data_Code_Value_Qual(0, valueSetName);
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  TebValueSetItems values;
  for (const TRef<IInterface>& segment : SegmentsNamed({"RDT"}))
    values.push_back(TebValueSet::CreateForRDT(Supports<IRDT>(segment)));
  return values;
}

TebAdminAlertItems TMFQCreate::AdminAlerts(std::int32_t pidKey, std::int32_t xpnKey) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::AdminAlerts);
  qrd->setWhat_Data_Code_Value_Qual(0, std::to_string(pidKey));
  qrd->setWhat_Data_Code_Value_Qual(1, std::to_string(xpnKey));
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  TebAdminAlertItems alerts;
  for (const TRef<IInterface>& segment : SegmentsNamed({"RDT"}))
    alerts.push_back(TebAdminAlert::CreateForRDT(Supports<IRDT>(segment)));
  return alerts;
}

void TMFQCreate::SMSReminderTexts(TStringList& list) {
  list.Clear();
  BuildQuery(TMFQFormID::SMSReminderTexts);
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  for (const TRef<IInterface>& segment : SegmentsNamed({"RDT"})) {
    TRef<IRDT> rdt = Supports<IRDT>(segment);
    list.SetValue(Column(rdt, 0), Column(rdt, 1));
  }
}

std::int32_t TMFQCreate::GetPostcodesInRange(const TStringList& inRange, std::int32_t distance,
                                             TStringList& outList,
                                             const std::string& serverName) {
  if (inRange.Count() == 0) return 0;
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::PostcodesInRange);
  qrd->setWhat_Data_Code_Value_Qual(1, kMasterDirectory);
  qrd->setWhat_Data_Code_Value_Qual(10, std::to_string(distance));
  for (int entry = 0; entry < inRange.Count(); ++entry)
    qrd->getWhat_Subject_Filter(entry)->SetIdentifier(inRange[entry]);
  Execute(THL7MessageType::mtORU_R, serverName);
  return FirstColumns(outList);
}

}  // namespace halyard
