// The graph data and patient history queries.
#include "hl7client/lookups/HL7HistoryQueries.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IQRFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// QRD-11 repetitions that tell the server how to read QRD-9.
constexpr std::int32_t kGraphByObxIdIndex = 10;
constexpr std::int32_t kGraphFullCEMatchIndex = 11;

// The graphing group's codes from the registrar's code sets; none when it keeps none.
TStringList GraphingGroupCodes(const std::string* name, std::int32_t index) {
  TStringList codes;
  TRef<IHL7RegistrarCodeSets> codeSets =
      Supports<IHL7RegistrarCodeSets>(Framework()->HL7Registrar());
  if (!codeSets) return codes;
  if (name)
    codeSets->ExpandLocalCode(kGraphingGroupsCodeSet, *name, codes);
  else
    codeSets->ExpandLocalCodebyIndex(kGraphingGroupsCodeSet, index, codes);
  return codes;
}

// The file and batch headers and the MSH of the batch's one QRY^R02.
void OpenPatientQueryBatch(THL7ComboBase& container) {
  container.AddSegment("FHS");
  container.AddSegment("BHS");
  container.AddMSH("QRY", "R02");
}

// The trailers; the translator is left on the batch's one message, as the server reads it.
void ClosePatientQueryBatch(THL7ComboBase& container, THL7MsgTranslator& decoder) {
  container.AddSegment("BTS");
  container.AddSegment("FTS");
  decoder.SetIndividualMessages(true);
  decoder.SetMessageIndex(0);
}

}  // namespace

TGraphDataRetrieve::TGraphDataRetrieve(std::int32_t token, const TRef<IPID>& pid,
                                       const TRef<IHL7CX>& matchingCXType)
    : THL7Producer(token, THL7MessageType::mtORU_R),
      FPID(Supports<IPID>(THL7ComboBase::SegmentHolder("PID", pid))) {
  SetTask(kGraphDataTask);
  FCompletionMessage = kGraphDataDone;
  if (matchingCXType && CXHasQualifiers(matchingCXType)) {
    const std::int32_t count = FPID->GetInternal_ID_List()->GetCount();
    for (std::int32_t index = 0; index < count && FMatchedIdentifier < 0; ++index)
      if (SameCXQualifiers(FPID->GetInternal_ID(index), matchingCXType))
        FMatchedIdentifier = index;
    if (FMatchedIdentifier < 0)
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                        kGraphNoMatchingCXType);
    return;
  }
  TRef<IHL7CX> external = FPID->GetExternal_PID();
  if (!external || Trim(external->GetIDNumber()).empty())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                      kGraphNoPatientIdentifier);
}

TRef<TGraphDataRetrieve> TGraphDataRetrieve::CreateForCodes(std::int32_t token,
                                                            const TRef<IPID>& pid,
                                                            const TStringList& graphCodes,
                                                            const TRef<IHL7CX>& matchingCXType) {
  TRef<TGraphDataRetrieve> graph = MakeRef<TGraphDataRetrieve>(token, pid, matchingCXType);
  graph->FGraphCodeList = graphCodes;
  return graph;
}

TRef<TGraphDataRetrieve> TGraphDataRetrieve::CreateForCodesList(
    std::int32_t token, const TRef<IPID>& pid, const TRef<IHL7CEList>& graphCodeList,
    std::int32_t maxMatches, const std::string& startDate, const std::string& endDate,
    const TRef<IHL7CX>& matchingCXType) {
  TRef<TGraphDataRetrieve> graph = MakeRef<TGraphDataRetrieve>(token, pid, matchingCXType);
  graph->FCECodes = graphCodeList;
  graph->FMaxmatches = maxMatches;
  graph->FStartdate = startDate;
  graph->FEndDate = endDate;
  return graph;
}

TRef<TGraphDataRetrieve> TGraphDataRetrieve::CreateForGraphIndex(
    const TRef<IPID>& pid, std::int32_t graphIndex, const std::string& startDate,
    const std::string& endDate, const TRef<IHL7CX>& matchingCXType) {
  TRef<TGraphDataRetrieve> graph = MakeRef<TGraphDataRetrieve>(0, pid, matchingCXType);
  graph->FGraphCodeList = GraphingGroupCodes(nullptr, graphIndex);
  graph->FStartdate = startDate;
  graph->FEndDate = endDate;
  return graph;
}

TRef<TGraphDataRetrieve> TGraphDataRetrieve::CreateForGraphName(
    const TRef<IPID>& pid, const std::string& graphName, const TRef<IHL7CX>& matchingCXType) {
  TRef<TGraphDataRetrieve> graph = MakeRef<TGraphDataRetrieve>(0, pid, matchingCXType);
  graph->FGraphCodeList = GraphingGroupCodes(&graphName, 0);
  return graph;
}

// Built whole at each send, so that a reply loaded into the message never stands in for the
// request.
void TGraphDataRetrieve::ProduceHL7Now() {
  Clear();
  OpenPatientQueryBatch(Container());
  TRef<IQRD> qrd = Container().AddQRD();
  qrd->SetQuery_Date_Time(NowAsHL7TS());
  TRef<IHL7XCN> who = qrd->getWho_Subject_Filter(0);
  TRef<IHL7XPN> name = FPID->GetPatient_Name(0);
  who->SetFamilyName(name->GetFamilyName());
  who->SetGivenName(name->GetGivenName());
  if (FMatchedIdentifier >= 0) {
    qrd->getWhat_Department_Data_Code(0)->SetIdentifier("BY_CX_ID");
    AssignCXToXCN(FPID->GetInternal_ID(FMatchedIdentifier), who);
  } else {
    qrd->getWhat_Department_Data_Code(0)->SetIdentifier("ALL");
    who->SetIDNumber(FPID->GetExternal_PID()->GetIDNumber());
  }
  qrd->setWhat_Data_Code_Value_Qual(kGraphByObxIdIndex, "BYOBXID");
  if (FCECodes) {
    qrd->setWhat_Data_Code_Value_Qual(kGraphFullCEMatchIndex, "FULLCEMATCH");
    for (std::int32_t index = 0; index < FCECodes->GetCount(); ++index)
      AssignCE(FCECodes->GetItem(index), qrd->getWhat_Subject_Filter(index),
               THL7Version::hl7v_unknown);
  } else {
    for (int index = 0; index < FGraphCodeList.Count(); ++index) {
      TRef<IHL7CE> code = qrd->getWhat_Subject_Filter(index);
      code->SetIdentifier(FGraphCodeList[index]);
      code->SetNameOfCodingSystem("LN");
    }
  }
  qrd->SetQuery_Results_Level("R");
  TRef<IQRF> qrf = Container().AddQRF();
  qrf->SetWhat_User_Qualifier(0, FPID->GetDate_Of_Birth());
  qrf->SetQRY_Subject_Filter(0, "ZAVID");
  qrf->SetData_Start_Date(FStartdate);
  qrf->SetData_End_Date(FEndDate);
  ClosePatientQueryBatch(Container(), GetHL7Decoder());
}

TRetrievePatientHistory::TRetrievePatientHistory(std::int32_t token, const TRef<IPID>& pid)
    : THL7Producer(token, THL7MessageType::mtORU_R),
      FPID(Supports<IPID>(THL7ComboBase::SegmentHolder("PID", pid))) {
  SetTask(kPatientHistoryTaskPrefix + XPNToDisplayText(FPID->GetPatient_Name(0)));
  FCompletionMessage = kPatientHistoryDone;
}

void TRetrievePatientHistory::ProduceHL7Now() {
  Clear();
  OpenPatientQueryBatch(Container());
  TRef<IQRD> qrd = Container().AddQRD();
  qrd->getWhat_Department_Data_Code(0)->SetIdentifier(kCurrentPatientHistory);
  qrd->SetQuery_Date_Time(NowAsHL7TS());
  TRef<IHL7XCN> who = qrd->getWho_Subject_Filter(0);
  TRef<IHL7CX> external = FPID->GetExternal_PID();
  const std::string externalID = external ? external->GetIDNumber() : std::string();
  if (!externalID.empty() &&
      HL7RegistrarServices()->IsInMyServerHDGroup(external->GetAssigningAuthority())) {
    who->SetIDNumber(externalID);
    qrd->getWhat_Department_Data_Code(0)->SetIdentifier(kCurrentPatientHistoryByID);
  }
  TRef<IHL7XPN> name = FPID->GetPatient_Name(0);
  who->SetFamilyName(name->GetFamilyName());
  who->SetGivenName(name->GetGivenName());
  who->SetMiddleName(name->GetMiddleName());
  TRef<IQRF> qrf = Container().AddQRF();
  qrf->SetWhat_User_Qualifier(0, FPID->GetDate_Of_Birth());
  ClosePatientQueryBatch(Container(), GetHL7Decoder());
}

}  // namespace halyard
