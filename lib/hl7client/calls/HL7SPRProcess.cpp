// Remote procedure calls over HL7: request, reply check and the ready-made calls.
#include "hl7client/calls/HL7SPRProcess.h"

#include <cmath>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "connection/RemoteProcedure.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/ISPRGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

bool IsTrueText(const std::string& text) {
  if (text.empty()) return false;
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return first == '1' || first == 'J' || first == 'Y' || first == 'T';
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7SPRProcess

THL7SPRProcess::THL7SPRProcess(TComponent* owner) : THL7Combo(owner) {}

void THL7SPRProcess::Clear() {
  FReply.Clear();
  THL7Combo::Clear();
}

void THL7SPRProcess::CheckForErrors() {
  FReply.Walk(*this, false);
}

TRef<IMSH> THL7SPRProcess::MSH() {
  HALYARD_ASSERT(HL7Decoder().GetCount() > 0, "Assertion failure");
  return Supports<IMSH>(HL7Decoder().GetSegment(0));
}

TRef<IRDF> THL7SPRProcess::RDF() {
  return FReply.RDF(*this);
}

TRef<IRDT> THL7SPRProcess::GetRDT(std::int32_t index) {
  return FReply.Row(*this, index);
}

std::string THL7SPRProcess::GetFieldValue(std::int32_t rowIndex, const std::string& fieldName) {
  if (rowIndex < 0 || rowIndex >= FReply.RDT_Count || FReply.RDF_Index < 0) return {};
  TRef<IRDF> rdf = RDF();
  const std::int32_t columns = rdf->GetColumn_Desc_Count();
  for (std::int32_t column = 0; column < columns; ++column) {
    if (SameText(rdf->GetColumn_Desc(column)->GetHL7ItemNumber(), fieldName))
      return GetRDT(rowIndex)->GetField_Value(column);
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// THL7SPRCreate: building

TRef<ISPR> THL7SPRCreate::BuildSPRMessage(const std::string& triggerEvent,
                                          const std::string& queryTag,
                                          const std::string& procedureName) {
  Clear();
  HL7Decoder().SetIndividualMessages(false);
  AddMSH("SPQ", triggerEvent);
  return AddSPR(queryTag, procedureName, "L");
}

void THL7SPRCreate::AddParam(const std::string& fieldName, const std::vector<std::string>& values) {
  HALYARD_ASSERT(HL7Decoder().GetCount() >= 2, "Assertion failure");
  TRef<ISPR> spr = Supports<ISPR>(HL7Decoder().GetSegment(1));
  HALYARD_ASSERT(spr != nullptr, "Assertion failure");
  // A parameter without values still takes its place, by its name alone.
  WriteSPRParameter(*this, spr->GetInput_Param_List_Count() + 1, fieldName, values);
}

void THL7SPRCreate::AddInputParam(const std::string& fieldName, const std::string& value) {
  AddParam(fieldName, {value});
}

void THL7SPRCreate::AddInputParamDate(const std::string& fieldName, TDateTime value) {
  std::string text;
  if (value != 0) {
    const bool hasTime = value != std::floor(value);
    text = FormatDateTime(hasTime ? "yyyymmddhhnn" : "yyyymmdd", value);
  }
  AddParam(fieldName, {text});
}

void THL7SPRCreate::AddInputParams(const std::string& fieldName, const TStringList& params) {
  std::vector<std::string> values;
  for (int item = 0; item < params.Count(); ++item) values.push_back(params[item]);
  AddParam(fieldName, values);
}

void THL7SPRCreate::AddInputParams(const std::string& fieldName,
                                   const std::vector<std::string>& params) {
  AddParam(fieldName, params);
}

// ---------------------------------------------------------------------------------------------
// THL7SPRCreate: framework and storage calls

std::string THL7SPRCreate::FirstValue(const std::string& procedureName,
                                      const std::string& serverName) {
  BuildSPRMessage("Z01", "IFRAMEWORK", procedureName);
  Execute(THL7MessageType::mtORU_W, serverName);
  return RDT_Count() > 0 ? GetRDT(0)->GetField_Value(0) : std::string();
}

std::string THL7SPRCreate::BaseDirectory(const std::string& serverName) {
  try {
    return FirstValue("GetBase_Directory", serverName);
  } catch (const EHL7FailedMethod&) {
    return {};
  }
}

void THL7SPRCreate::PopupServerWindow(const std::string& serverName) {
  BuildSPRMessage("Z01", "IFRAMEWORK", "ShowLog");
  Execute(THL7MessageType::mtORU_W, serverName);
}

std::string THL7SPRCreate::ServerPID(const std::string& serverName) {
  return FirstValue("CurrentProcessID", serverName);
}

void THL7SPRCreate::ShutdownServer(const std::string& serverName) {
  BuildSPRMessage("Z01", "IFRAMEWORK", "Shutdown");
  Execute(THL7MessageType::mtORU_W, serverName);
}

bool THL7SPRCreate::DirectoryExists(const std::string& serverName, const std::string& directory) {
  try {
    BuildSPRMessage("Z01", "IFRAMEWORK", "DirectoryExists");
    AddInputParam("Path", directory);
    Execute(THL7MessageType::mtORU_W, serverName);
    return RDT_Count() > 0 && IsTrueText(GetRDT(0)->GetField_Value(0));
  } catch (const EHL7FailedMethod&) {
    return true;
  }
}

std::string THL7SPRCreate::OneCharacter(const std::string& procedureName,
                                        const std::string& serverName,
                                        const std::string& fallback, const std::string& rejected) {
  try {
    const std::string value = FirstValue(procedureName, serverName);
    return value.size() == 1 ? value : fallback;
  } catch (const EHL7FailedMethod&) {
    return rejected;
  }
}

char THL7SPRCreate::PathDelim(const std::string& serverName) {
  return OneCharacter("GetPathDelim", serverName, "\\", "\\")[0];
}

char THL7SPRCreate::PathSep(const std::string& serverName) {
  return OneCharacter("GetPathSep", serverName, ";", ";")[0];
}

std::string THL7SPRCreate::DriveDelim(const std::string& serverName) {
  return OneCharacter("GetDriveDelim", serverName, "", ":");
}

TRef<IHL7HD> THL7SPRCreate::GetServerApplication(const std::string& serverName) {
  BuildSPRMessage("Z01", "IGLOBALSTORAGE", "ReadString");
  AddInputParam("Section", "");
  AddInputParam("Ident", "");
  AddInputParam("Default", "");
  Execute(THL7MessageType::mtORU_W, serverName);
  return MSH()->GetSending_Application();
}

void THL7SPRCreate::RecreatepooledItems(const std::string& serverName) {
  BuildSPRMessage("Z01", "IDATABASE", "RecreatePooledItems");
  Execute(THL7MessageType::mtORU_W, serverName);
}

bool THL7SPRCreate::OrderExists(const TRef<IHL7EI>& orderNumber, const std::string& serverName) {
  BuildSPRMessage("", "RESULTS", "This_Order_Number_Exists");
  AddInputParam("EntityIdentifier", orderNumber->GetEntityIdentifier());
  AddInputParam("NamespaceID", orderNumber->GetNameSpaceID());
  AddInputParam("UniversalID", orderNumber->GetUniversalID());
  AddInputParam("UniversalID Type", orderNumber->GetUniversalIDType());
  Execute(THL7MessageType::mtORU_W, serverName);
  return RDT_Count() == 1 && SameText(GetRDT(0)->GetField_Value(0), "TRUE");
}

void THL7SPRCreate::AdminRebuldPID(std::int32_t pidKey, const std::string& serverName) {
  BuildSPRMessage("", "RESULTS", "Rebuild_PID");
  AddInputParam("PID_KEY", std::to_string(pidKey));
  Execute(THL7MessageType::mtORU_W, serverName);
}

bool THL7SPRCreate::LoadRemoteConfigData(const std::string& serverName, std::string& globalText,
                                         std::string& sharedText, std::string& baseDirectory,
                                         TRef<IHL7HD>& application) {
  BuildSPRMessage("Z01", "ICOMBINED", "LoadAll");
  Execute(THL7MessageType::mtORU_W, serverName);
  if (RDT_Count() != 3) return false;
  globalText = GetRDT(0)->GetField_Value(0);
  sharedText = GetRDT(1)->GetField_Value(0);
  baseDirectory = GetRDT(2)->GetField_Value(0);
  // A copy: the reply's segments go with the Clear below.
  TRef<IHL7HD> sending = MSH()->GetSending_Application();
  application = MakeRef<TDefaultHD>(sending->GetNameSpaceID(), sending->GetUniversalID(),
                                    sending->GetUniversalIDType());
  Clear();
  return true;
}

bool THL7SPRCreate::RetrieveUsersSendOutReportCEs(std::string& sACEList) {
  BuildSPRMessage("", "LOGIN", "USER_SEND_OUT_CE_LIST");
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  if (RDT_Count() != 1 || GetRDT(0)->GetField_Value(0) != "OK") return false;
  sACEList = GetRDT(0)->GetField_Value(1);
  return true;
}

void THL7SPRCreate::BuildImageQuery(const TRef<IHL7HD>& hd, const std::string& filePointer,
                                    const std::string& password, bool dicom) {
  BuildSPRMessage("", "IMAGE", "RP_Image_Retrieval");
  AddInputParam("HD.NamespaceID", hd->GetNameSpaceID());
  AddInputParam("HD.UniversalID", hd->GetUniversalID());
  AddInputParam("HD.UniversalIDType", hd->GetUniversalIDType());
  AddInputParam("File_Pointer", filePointer);
  AddInputParam("Password", password);
  if (dicom) AddInputParam("Dicom Format", "DICOM_FORMAT");
}

void THL7SPRCreate::RetrieveBase64EncodedRPImage(const TRef<IHL7HD>& hd,
                                                 const std::string& filePointer,
                                                 const std::string& password, bool dicom,
                                                 std::string& base64Image) {
  BuildImageQuery(hd, filePointer, password, dicom);
  Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  if (RDT_Count() != 1) return;
  if (GetRDT(0)->GetField_Value(0) != "OK")
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(),
                                      kFailedToRetrieveImage);
  base64Image = GetRDT(0)->GetField_Value(1);
}

// ---------------------------------------------------------------------------------------------
// THL7SPRCreate: server reports

void THL7SPRCreate::ServerReport_ConfigProblemsForServer(std::int32_t serverIDID,
                                                         const std::string& maxRunTime,
                                                         const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "ConfigProblemsForServer");
  AddInputParam("ServerIDID", std::to_string(serverIDID));
  AddInputParam("MaxRunTime", maxRunTime);
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_CurrentAlerts(const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "CurrentAlerts");
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_GetAlertDetails(std::int32_t alertsID,
                                                 const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "GetAlertDetails");
  AddInputParam("AlertsID", std::to_string(alertsID));
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_MarkAlertAsHandled(std::int32_t alertsID,
                                                    const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "MarkAlertAsHandled");
  AddInputParam("AlertsID", std::to_string(alertsID));
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_GetGenericReportList(TDateTime atDate,
                                                      const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "GetGenericReportList");
  AddInputParam("AtDate", FormatDateTime("yyyymmdd", atDate));
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_NonConnectingClients(TDateTime atDate,
                                                      const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "NonConnectingClients");
  AddInputParam("AtDate", FormatDateTime("yyyymmdd", atDate));
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_ServersWithConfigProblems(const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "ServersWithConfigProblems");
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_ServersWithMissingReports(const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "ServersWithMissingReports");
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_GetMessageVolumeForPractice(TDateTime startDate,
                                                             TDateTime endDate,
                                                             const TRef<IHL7HD>& practice,
                                                             const std::string& serverName) {
  BuildSPRMessage("Z05", "RESULTS", "MONTHLYMESSAGEVOLUMEFORPRACTICE");
  AddInputParamDate("AtDate", startDate);
  AddInputParamDate("Enddate", endDate);
  AddInputParam("NamespaceID", practice->GetNameSpaceID());
  AddInputParam("UniversalID", practice->GetUniversalID());
  AddInputParam("UniversalIDType", practice->GetUniversalIDType());
  Execute(THL7MessageType::mtORU_W, serverName);
}

void THL7SPRCreate::ServerReport_LastMachineUsed(const TRef<IHL7HD>& hd,
                                                 const std::string& serverName,
                                                 TDateTime fromDate) {
  BuildSPRMessage("Z05", "RESULTS", "LASTMACHINEUSED");
  AddInputParam("NamespaceID", hd->GetNameSpaceID());
  AddInputParam("UniversalID", hd->GetUniversalID());
  AddInputParam("UniversalIDType", hd->GetUniversalIDType());
  AddInputParamDate("FromDate", fromDate);
  Execute(THL7MessageType::mtORU_W, serverName);
}

// ---------------------------------------------------------------------------------------------
// THL7SPRCreate: proxy connections

std::string THL7SPRCreate::ReadWaitReply(std::string& messageType, std::int32_t& messageID) {
  CheckForErrors();
  if (RDT_Count() != 1)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ConnectException>(), kProxyNoRDT);
  TRef<IRDT> row = GetRDT(0);
  messageType = row->GetField_Value(0);
  messageID = StrToIntDef(row->GetField_Value(1), 0);
  std::string message = row->GetField_Value(2);
  if (messageType == "EXCEPTION") ExceptionFactory().RaiseFromMemento(message);
  return message;
}

void THL7SPRCreate::WaitForMessageViaProxy(const std::string& serverName, std::int32_t& messageID,
                                           std::string& messageType, std::string& message) {
  BuildSPRMessage("Z03", "WAIT_FOR_CONNECTION", "WAIT_FOR_CONNECTION");
  Execute(THL7MessageType::mtORU_W, serverName);
  message = ReadWaitReply(messageType, messageID);
}

std::string THL7SPRCreate::WaitForMessageBuild(const std::string& session, std::int32_t timeout) {
  BuildSPRMessage("Z03", "WAIT_FOR_CONNECTION", "WAIT_FOR_CONNECTION");
  // The first repetition stays empty; the server reads the two parameters after it.
  WriteSPRParameter(*this, 2, "TIMEOUT", {std::to_string(timeout)});
  WriteSPRParameter(*this, 3, "SESSION", {session});
  std::string request = AsString();
  Clear();
  return request;
}

std::string THL7SPRCreate::WaitForMessageDecodeReturn(const std::string& response,
                                                      std::string& messageType,
                                                      std::int32_t& messageID) {
  Clear();
  LoadFromString(response);
  return ReadWaitReply(messageType, messageID);
}

void THL7SPRCreate::CheckReturnReply() {
  CheckForErrors();
  if (RDT_Count() != 1)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ConnectException>(), kProxyNoRDT);
  if (GetRDT(0)->GetField_Value(0) != "OK")
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ConnectException>(),
                                      kProxyResponseNotOK);
}

void THL7SPRCreate::ReturnResponseToProxy(const std::string& serverName, std::int32_t messageID,
                                          const std::string& message) {
  BuildSPRMessage("Z03", "RETURN_RESPONSE", "RETURN_RESPONSE");
  WriteSPRParameter(*this, 1, "", {std::to_string(messageID), message});
  Execute(THL7MessageType::mtORU_W, serverName);
  CheckReturnReply();
}

std::string THL7SPRCreate::ReturnResponseToProxyBuild(std::int32_t messageID,
                                                      const std::string& message) {
  BuildSPRMessage("Z03", "RETURN_RESPONSE", "RETURN_RESPONSE");
  WriteSPRParameter(*this, 1, "", {std::to_string(messageID), message});
  std::string request = AsString();
  Clear();
  return request;
}

void THL7SPRCreate::ReturnResponseToProxyDecodeResponse(const std::string& response) {
  Clear();
  LoadFromString(response);
  CheckReturnReply();
}

// ---------------------------------------------------------------------------------------------
// THL7SPRCreate: health-identifier service

TValidateIHIResponse THL7SPRCreate::ValidateIHI(const std::string& pidKey) {
  BuildSPRMessage("Z21", "IHI_SERVICE", "ValidateIHI");
  SetForceSync(true);
  AddInputParam("PIDKey", pidKey);
  Execute(THL7MessageType::mtORU_W, kDefaultServerName);
  TValidateIHIResponse response;
  // A reply without a row has validated nothing; no absent segment is read.
  if (RDT_Count() == 0) {
    response.DisplayMessage = kIHINotValidated;
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, "ValidateIHI", "the reply holds no row");
    return response;
  }
  TRef<IRDT> row = GetRDT(0);
  response.Success = SameText(row->GetField_Value(0), "VALIDATED");
  if (response.Success) {
    response.DisplayMessage = kIHIValidated;
    response.ValidIHI = row->GetField_Value(2);
  } else {
    response.DisplayMessage = kIHINotValidated;
  }
  const std::string detail = row->GetField_Value(5);
  if (!detail.empty()) response.DisplayMessage += "\r\n" + detail;
  response.RecordStatusVerified = IsTrueText(row->GetField_Value(3));
  response.NumberStatusActive = IsTrueText(row->GetField_Value(4));
  return response;
}

bool THL7SPRCreate::ValidateHPII(const std::string& qdID, const std::string& hpii,
                                 const std::string& familyName, const std::string& givenName,
                                 const std::string& dateOfBirth, std::string& hpiiStatus,
                                 std::string& responseMessage) {
  BuildSPRMessage("Z21", "IHI_SERVICE", "LOOKUP_HPII_BY_ID");
  SetForceSync(true);
  AddInputParam("LOCAL_ID", qdID);
  AddInputParam("HPII", hpii);
  AddInputParam("FAMILY_NAME", familyName);
  if (!givenName.empty()) AddInputParam("GIVEN_NAME", givenName);
  if (!dateOfBirth.empty()) AddInputParam("DOB", dateOfBirth);
  Execute(THL7MessageType::mtORU_W, kDefaultServerName);
  if (RDT_Count() == 0) return false;
  TRef<IRDT> row = GetRDT(0);
  hpiiStatus = row->GetField_Value(1);
  responseMessage = row->GetField_Value(2);
  return SameText(row->GetField_Value(0), "OK");
}

bool THL7SPRCreate::TestIHILookup(TStringList& messages) {
  BuildSPRMessage("Z21", "IHI_SERVICE", "TestHILookup");
  SetException_on_Error(false);
  Execute(THL7MessageType::mtORU_W, kDefaultServerName);
  THL7MsgTranslator& decoder = HL7Decoder();
  decoder.SetIndividualMessages(false);
  TRef<IQAK> qak;
  const bool hasQAK = decoder.FirstOfSegmentType("QAK", qak);
  // Without a QAK the server has not said the look-up worked.
  const bool ok = hasQAK && qak->GetQuery_Response_Status() == "OK";
  if (!hasQAK) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, "TestIHILookup", "the reply holds no QAK");
  }
  if (!ok) {
    TRef<IERR> err;
    if (decoder.FirstOfSegmentType("ERR", err) && err->GetError_Code_Count() > 0) {
      TRef<IHL7CE> code = err->GetError_Code(0)->GetCodeIdentifyingError();
      messages.Add(Format(kHILookupError, {code->GetText(), code->GetIdentifier()}));
    }
  }
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (!SameText(decoder.GetSegmentName(index), "RDT")) continue;
    TRef<IRDT> row = Supports<IRDT>(decoder.GetSegment(index));
    if (!row) continue;
    messages.Add("Message: " + row->GetField_Value(1));
    messages.Add("XML: " + row->GetField_Value(2));
  }
  return ok;
}

}  // namespace halyard
