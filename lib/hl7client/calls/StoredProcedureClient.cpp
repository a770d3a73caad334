// The stored-procedure client over THL7SPRCreate.
#include "hl7client/calls/StoredProcedureClient.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "ebobj/ebRemoteableStringList.h"
#include "hl7client/handlers/AppointmentController.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/ORMHandler.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/lookups/HL7InThread.h"
#include "hl7client/lookups/HL7LookupProducers.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "hl7client/calls/HL7SPQConnection.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "hl7client/masterfiles/ebValueSetModel.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "hl7client/orders/MessageKey.h"
#include "hl7client/masterfiles/ebPostCode.h"
#include "hl7client/caches/ebRESTEnablerCacheClient.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/templates/UTemplateIntf.h"

namespace halyard {
namespace {

// A row copied out of its reply, so that it outlives the component that fetched it.
class TCopiedRDT : public TebInterfacedObject, public virtual IRDT {
 public:
  explicit TCopiedRDT(std::vector<std::string> values) : FValues(std::move(values)) {}
  std::int32_t GetField_Count() override { return static_cast<std::int32_t>(FValues.size()); }
  std::string GetField_Value(std::int32_t index) override {
    return index >= 0 && index < GetField_Count() ? FValues[index] : std::string();
  }
  void SetField_Value(std::int32_t index, const std::string& newValue) override {
    if (index < 0) return;
    if (index >= GetField_Count()) FValues.resize(index + 1);
    FValues[index] = newValue;
  }

 private:
  std::vector<std::string> FValues;
};

}  // namespace

#define HALYARD_EXCEPTION_TABLE "hl7client/HL7ClientExceptions.def"
#include "util/ExceptionTableRegistration.inc"

void RegisterHL7Client() {
  RegisterExceptionTable();
  RegisterHL7Registrar();
  RegisterLookupTables();
  RegisterSTFCache();
  RegisterConfigSectionCalls();
  RegisterValueSetModel();
  RegisterPostCode();
  RegisterRESTEnablerCacheClient();
  RegisterMsgSrcExceptions();
  RegisterORXAccess();
  RegisterORMAccess();
  RegisterAppointmentSchedules();
  RegisterHL7RequestThread();
  RegisterHL7RequestProducers();
  InstallMessageKeyHash();
  SetStoredProcedureClientAccessor([] { return TRef<IStoredProcedureClient>(MakeRef<TStoredProcedureClient>()); });
}

void UnregisterHL7Client() {
  CloseSTFCache();
  UnregisterHL7Registrar();
  UnregisterPostCode();
  UnregisterRESTEnablerCacheClient();
  UnregisterORXAccess();
  UnregisterORMAccess();
  UnregisterAppointmentSchedules();
  ReleaseReportTemplates();
  ReleaseClientHL7Files();
  SetConfigSectionCalls({});
  SetStoredProcedureClientAccessor(nullptr);
  SetHL7RequestThreadFactory(nullptr);
  SetHL7RequestProducers(nullptr);
  SetMessageKeyHashFunction(nullptr);
}

TStoredProcedureResult TStoredProcedureClient::Execute(
    THL7MessageType messageType, const std::string& serverName, const std::string& triggerEvent,
    const std::string& queryTag, const std::string& procedureName,
    const std::vector<TStoredProcedureParam>& parameters) {
  THL7SPRCreate call;
  call.BuildSPRMessage(triggerEvent, queryTag, procedureName);
  for (const TStoredProcedureParam& parameter : parameters) {
    if (parameter.IsList)
      call.AddInputParams(parameter.Name, parameter.Values);
    else
      call.AddInputParam(parameter.Name, parameter.Values.empty() ? "" : parameter.Values[0]);
  }
  call.Execute(messageType, serverName);
  TStoredProcedureResult result;
  if (call.HasRDF()) {
    TRef<IRDF> rdf = call.RDF();
    for (std::int32_t column = 0; column < rdf->GetColumn_Desc_Count(); ++column) {
      TRef<IHL7RCD> rcd = rdf->GetColumn_Desc(column);
      result.Columns.push_back({rcd->GetHL7ItemNumber(), rcd->GetHL7DataType()});
    }
  }
  for (std::int32_t index = 0; index < call.RDT_Count(); ++index) {
    TRef<IRDT> row = call.GetRDT(index);
    std::vector<std::string> values;
    const std::int32_t fields = row->GetField_Count();
    for (std::int32_t field = 0; field < fields; ++field) values.push_back(row->GetField_Value(field));
    result.Rows.push_back(MakeRef<TCopiedRDT>(std::move(values)));
  }
  return result;
}

}  // namespace halyard
