// The patient and provider look-up producers and the installed request producers.
#include "hl7client/lookups/HL7LookupProducers.h"

#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IQRFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/lookups/DThreadedLookup.h"

namespace halyard {

namespace {

// QRF-4's first repetition and QRD-9's identifier for each matching mode ("" keeps "APN").
struct TLookupModeWords {
  const char* UserQualifier;
  const char* SubjectIdentifier;
  const char* SubjectText;
};

TLookupModeWords LookupModeWords(TLookupMatchType matchType, bool breakGlass) {
  const char* patientID = breakGlass ? "BG_ACX" : "ACX";
  switch (matchType) {
    case TLookupMatchType::mtExact: return {"EXACT", "", ""};
    case TLookupMatchType::mtSoundex: return {"SOUNDEX", "", ""};
    case TLookupMatchType::mtPartial: return {"PARTIAL", "", ""};
    case TLookupMatchType::mtLabNumber: return {"PARTIAL", "ORD", "Order/lab"};
    case TLookupMatchType::mtPartialPatientID: return {"PARTIAL", patientID, ""};
    case TLookupMatchType::mtExactPatientID: return {"EXACT", patientID, ""};
    case TLookupMatchType::mtQD_Local_ID: return {"EXACT", "APM", ""};
  }
  return {"PARTIAL", "", ""};
}

const char* LookupFlag(bool value) {
  return value ? "true" : "false";
}

class TInstalledRequestProducers : public TebInterfacedObject,
                                   public virtual IHL7RequestProducers {
 public:
  TRef<IPatientLookupProducer> ProducePatientLookup(std::int32_t token,
                                                    THL7MessageType messageType) override {
    return MakeRef<TProducePatientLookup>(token, messageType);
  }
  TRef<IHL7Executer> ProduceProviderLookupForIDNumber(const std::string& idNumber,
                                                      std::int32_t token,
                                                      THL7MessageType messageType) override {
    return MakeRef<TProduceProviderLookup>(idNumber, token, messageType);
  }
  TRef<IJobExecuter> HL7TableGetter(std::int32_t subscriberID, std::int32_t tableNumber) override {
    return MakeHL7TableGetter(subscriberID, tableNumber);
  }
};

}  // namespace

TProducePatientLookup::TProducePatientLookup(std::int32_t token, THL7MessageType messageType)
    : THL7Producer(token, messageType) {
  SetTask(kPatientLookupTask);
  FCompletionMessage = kPatientLookupDone;
}

TRef<TProducePatientLookup> TProducePatientLookup::CreateForID(std::int32_t token,
                                                               THL7MessageType messageType,
                                                               const std::string& patientID) {
  TRef<TProducePatientLookup> lookup = MakeRef<TProducePatientLookup>(token, messageType);
  lookup->SetPatientID(patientID);
  lookup->SetMatchType(TLookupMatchType::mtExactPatientID);
  return lookup;
}

void TProducePatientLookup::ProduceHL7Now() {
  TRef<IInterface> methodScope;
  if (TRef<IebLog> log = FrameworkLog())
    methodScope = log->EnterMethodAutoExit(this, "ProduceHL7Now");
  Clear();
  Container().AddMSH("QRY", "A19");
  TRef<IQRD> qrd = Container().AddQRD();
  qrd->SetQuery_Format_Code("R");
  qrd->SetQuery_Priority("I");
  TRef<IHL7CQ> quantity = qrd->GetQuantity_Limited_Request();
  quantity->SetQuantity(std::to_string(FMaxMatches));
  quantity->SetUnits(MakeRef<TDefaultCE>("RD", "", "HL70126", "", "", ""));
  TRef<IHL7XCN> who = qrd->getWho_Subject_Filter(0);
  who->SetIDNumber(FPatientID);
  who->SetFamilyName(FSurname);
  who->SetGivenName(FFirstname);
  who->SetMiddleName(FMiddleName);
  qrd->SetQuery_Date_Time(NowAsHL7TS());
  qrd->SetQuery_ID(FAccessToBreakGlass ? std::string(kBreakGlassQueryID)
                                       : HL7RegistrarServices()->NextControlID());
  const TLookupModeWords words = LookupModeWords(FMatchType, FAccessToBreakGlass);
  TRef<IHL7CE> what = qrd->getWhat_Subject_Filter(0);
  what->SetIdentifier(*words.SubjectIdentifier ? words.SubjectIdentifier : "APN");
  if (*words.SubjectText) what->SetText(words.SubjectText);
  what->SetNameOfCodingSystem("HL70048");
  TRef<IHL7CE> department = qrd->getWhat_Department_Data_Code(0);
  department->SetIdentifier("Patients");
  department->SetNameOfCodingSystem("L");
  qrd->setWhat_Data_Code_Value_Qual(0, FLabNumber);

  TRef<IQRF> qrf = Container().AddQRF();
  qrf->SetWhere_Subject_Filter(0, "Everywhere");
  qrf->SetWhat_User_Qualifier(0, words.UserQualifier);
  if (!FDOB.empty()) qrf->SetWhat_User_Qualifier(1, FDOB);
  qrf->SetWhat_User_Qualifier(2, FSex);
  qrf->SetWhat_User_Qualifier(3, LookupFlag(FExceptionOnNotFound));
  qrf->SetWhat_User_Qualifier(4, LookupFlag(FExceptionOnTooManyResults));
}

TProduceProviderLookup::TProduceProviderLookup(const std::string& idNumber, std::int32_t token,
                                               THL7MessageType messageType)
    : THL7Producer(token, messageType), FIDNumber(idNumber) {
  SetTask(kProviderLookupTask);
  FCompletionMessage = kProviderLookupDone;
}

void TProduceProviderLookup::ProduceHL7Now() {
  Clear();
  Container().AddMSH("MFQ", "M02");
  TRef<IQRD> qrd = Container().AddQRD();
  qrd->getWho_Subject_Filter(0)->SetIDNumber(FIDNumber);
  qrd->SetQuery_ID(FIDNumber);
}

void RegisterHL7RequestProducers() {
  SetHL7RequestProducers(MakeRef<TInstalledRequestProducers>());
}

}  // namespace halyard
