// The patient history query.
#include "hl7client/HL7HistoryQueries.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IQRFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"

namespace halyard {

TRetrievePatientHistory::TRetrievePatientHistory(std::int32_t token, const TRef<IPID>& pid)
    : THL7Producer(token, THL7MessageType::mtORU_R),
      FPID(Supports<IPID>(THL7ComboBase::SegmentHolder("PID", pid))) {
  SetTask(kPatientHistoryTaskPrefix + XPNToDisplayText(FPID->GetPatient_Name(0)));
  FCompletionMessage = kPatientHistoryDone;
}

void TRetrievePatientHistory::ProduceHL7Now() {
  Clear();
  Container().AddSegment("FHS");
  Container().AddSegment("BHS");
  Container().AddMSH("QRY", "R02");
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
  Container().AddSegment("BTS");
  Container().AddSegment("FTS");
  // The batch's one message, as the server reads it.
  GetHL7Decoder().SetIndividualMessages(true);
  GetHL7Decoder().SetMessageIndex(0);
}

}  // namespace halyard
