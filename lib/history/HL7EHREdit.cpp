// The patient's clinical-history context.
#include "history/HL7EHREdit.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "ebobj/HL7MessageType.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/HL7HistoryQueries.h"

namespace halyard {

namespace {

constexpr std::int32_t kEHRHistoryToken = 2;

TRef<IPID> DetachedEHRPID(const TRef<IPID>& pid) {
  if (!pid) return nullptr;
  return Supports<IPID>(THL7ComboBase::SegmentHolder("PID", pid));
}

// The four texts that tell one patient from another.
struct TEHRPatientKey {
  std::string Family, Given, Birth, External;
  bool operator==(const TEHRPatientKey&) const = default;
};

TEHRPatientKey EHRPatientKeyOf(const TRef<IPID>& pid) {
  TEHRPatientKey key;
  if (!pid) return key;
  const TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  key.Family = name->GetFamilyName();
  key.Given = name->GetGivenName();
  key.Birth = pid->GetDate_Of_Birth();
  key.External = pid->GetExternal_PID()->GetIDNumber();
  return key;
}

}  // namespace

TRef<TEHRData> TEHRData::CreateForPID(const TRef<IPID>& pid) {
  TRef<TEHRData> data = MakeRef<TEHRData>();
  data->FPID = DetachedEHRPID(pid);
  return data;
}

TRef<TEHRData> TEHRData::CreateForEHRData(const std::string& patientHistoryORU,
                                          const std::string& medicationORM) {
  TRef<TEHRData> data = MakeRef<TEHRData>();
  data->FPatientHistoryORU = patientHistoryORU;
  data->FMedicationORM = medicationORM;
  data->FDataRetrieved = !patientHistoryORU.empty();
  return data;
}

TRef<IPID> TEHRData::RecordPID() {
  if (FPID) return FPID;
  if (!FPatientHistoryORU.empty()) {
    THL7ComboBase history;
    history.LoadFromString(FPatientHistoryORU);
    THL7Translator& segments = history.HL7Decoder();
    for (std::int32_t i = 0; i < segments.GetCount(); ++i) {
      if (segments.GetSegmentName(i) == "PID")
        return DetachedEHRPID(Supports<IPID>(segments.GetSegment(i)));
    }
  }
  return Supports<IPID>(THL7ComboBase::NewSegment("PID"));
}

void TEHRData::UpdatePID(const TRef<IPID>& pid) {
  if (pid && EHRPatientKeyOf(RecordPID()) == EHRPatientKeyOf(pid)) return;
  FVEMR = nullptr;
  FPID = DetachedEHRPID(pid);
  FDataRetrieved = false;
  FEdited = false;
  FMedicationORM.clear();
  FPatientHistoryORU.clear();
}

TRef<ISinglePatient> TEHRData::GetEMR() {
  if (!FVEMR) {
    std::string messages = FPatientHistoryORU;
    if (!messages.empty() && messages.back() != '\r') messages += '\r';
    messages += FMedicationORM;
    FVEMR = CreateSinglePatientFromHL7Data(messages);
  }
  return FVEMR;
}

void TEHRData::RetrievePatientHistory() {
  if (FDataRetrieved) return;
  try {
    TRef<TRetrievePatientHistory> request =
        MakeRef<TRetrievePatientHistory>(kEHRHistoryToken, RecordPID());
    if (!request->ExecuteInCallingThread(nullptr)) return;
    FPatientHistoryORU = request->GetResponse();
    FVEMR = nullptr;  // built again with the history
    FDataRetrieved = true;
  } catch (const Exception& e) {
    // The reason only: the message names the patient.
    if (const TRef<IebLog> log = FrameworkLog())
      log->SendString(3, std::string(kEHRHistoryFetchFailed) + e.ClassName(), "");
  }
}

TRef<ITextTable> TEHRData::PastHistory() {
  RetrievePatientHistory();
  return nullptr;
}

void TEHRData::SaveEditedMessage(const std::string& editedMessage) {
  THL7Combo combo;
  combo.LoadFromString(editedMessage);
  combo.SetForceSync(true);
  combo.Execute(THL7MessageType::mtORU_W, kEHRServerName);
}

void RegisterHistory() {
  SetEHRObjectFactory([](const TRef<IPID>& pid) -> TRef<IEHRObject> {
    return TEHRData::CreateForPID(pid);
  });
}

}  // namespace halyard
