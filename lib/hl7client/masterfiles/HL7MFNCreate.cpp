// The master-file update builder.
#include "hl7client/masterfiles/HL7MFNCreate.h"

#include <mutex>
#include <optional>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAIPGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMFAGen.h"
#include "hl7/IMFEGen.h"
#include "hl7/IMFIGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISCHGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/IZSUGen.h"
#include "hl7/IZDSGen.h"
#include "hl7/IZRTGen.h"
#include "hl7/IZUAGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7TypesSegmentAssign.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7client/masterfiles/HL7MFNOperations.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "hl7client/masterfiles/ebValueSetIntf.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr const char* kUnsupportedEncryptionType = "Unsupported Encryption Type";

// MFI-1.1 of each terminology table; null where the table has no master file of its own.
constexpr const char* kSnomedFiles[] = {
    nullptr,                    "SNOMED-CONCEPTS",          "SNOMED-DESCRIPTIONS",
    "SNOMED-RELATIONSHIPS",     "SNOMED-WORD-EQUIVALENTS",  "SNOMED-SUBSET-HEADER",
    "SNOMED-SUBSET-MEMBER",     "SNOMED-CROSSMAP",          "SNOMED-CROSSMAP-TARGETS",
    "SNOMED-CROSSMAP-SETS",     "SNOMED-LOINC-INTEGRATION", "SNOMED-CANONICAL",
    nullptr};

std::string SnomedFile(TSnomedTableType table) {
  const std::size_t index = static_cast<std::size_t>(table);
  if (index >= std::size(kSnomedFiles) || !kSnomedFiles[index]) return {};
  return kSnomedFiles[index];
}

[[noreturn]] void ArgumentAssertion(const std::string& text) {
  AssertionFailed(text.c_str(), __FILE__, __LINE__);
}

void WriteComponent(IHL7CE& ce, std::size_t component, const std::string& value) {
  switch (component) {
    case 0: ce.SetIdentifier(value); break;
    case 1: ce.SetText(value); break;
    case 2: ce.SetNameOfCodingSystem(value); break;
    default: ArgumentAssertion("mfn_operations.tsv: a key has more than three components");
  }
}

// The read side of the storage brackets for as long as it lives.
class TStorageReadBracket {
 public:
  TStorageReadBracket() : FSync(Framework()->StorageSync()) {
    if (FSync) FSync->BeginRead();
  }
  ~TStorageReadBracket() {
    if (FSync) FSync->EndRead();
  }
  TStorageReadBracket(const TStorageReadBracket&) = delete;
  TStorageReadBracket& operator=(const TStorageReadBracket&) = delete;

 private:
  TRef<ISync> FSync;
};

// The section as "key=value" lines, each ending in CR LF; empty for a section without keys.
std::string SectionText(const std::string& sectionName) {
  TStorageReadBracket bracket;
  TRef<IebStorage> global = Framework()->GlobalStorage();
  TStringList keys;
  global->ReadSection(sectionName, keys);
  TStringList lines;
  for (int index = 0; index < keys.Count(); ++index)
    lines.Add(keys[index] + "=" + global->ReadString(sectionName, keys[index], ""));
  return lines.Text();
}

// Tells the user and the log that the server sent an error. Neither may hide the server's
// error, so a failure here is dropped.
void ReportERR() {
  try {
    if (IsFrameworkStopped()) return;
    if (TRef<IStatusManager> status = Framework()->StatusManager())
      status->SetStatusText(kErrorInTMFNCreate, 0);
  } catch (const Exception&) {
  }
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kErrorInMFNCreate, "");
}

}  // namespace

TMFNCreate::TMFNCreate(TComponent* owner) : THL7Combo(owner) {}

// ---------------------------------------------------------------------------------------------
// Shared steps

const TMFNOperation& TMFNCreate::Prepare(const char* operation,
                                         std::initializer_list<TArgument> arguments) {
  const TMFNOperation& row = MFNOperation(operation);
  Clear();
  if (row.Prefix) FErrorText = *row.Prefix;
  for (const TMFNCheck& check : row.Checks) {
    const TArgument* argument = nullptr;
    for (const TArgument& given : arguments)
      if (check.Argument == given.Name) argument = &given;
    if (!argument)
      ArgumentAssertion("mfn_operations.tsv: " + row.Operation + " does not pass " +
                        check.Argument);
    if (check.Trimmed) {
      if (Trim(argument->Value).empty())
        ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ValidationError>(),
                                          check.Text);
    } else if (argument->Value.empty()) {
      ArgumentAssertion(check.Text);
    }
  }
  return row;
}

void TMFNCreate::Header(const TMFNOperation& row, const std::string& mfi1) {
  TRef<IMSH> msh = AddMSH("MFN", row.Trigger);
  FControlID = msh->GetMessage_Control_ID();
  TRef<IMFI> mfi = Supports<IMFI>(AddSegment("MFI"));
  mfi->GetMF_Identifier()->SetIdentifier(row.MFI1 == kFromCaller ? mfi1 : row.MFI1);
  if (!row.MFI3.empty()) mfi->SetFile_Level_Event_Code(row.MFI3);
  mfi->SetEntered_DateTime(NowAsHL7TS(5, true));
  mfi->SetResponse_Level_Code("AL");
}

const TMFNOperation& TMFNCreate::Begin(const char* operation,
                                       std::initializer_list<TArgument> arguments,
                                       const std::string& mfi1) {
  const TMFNOperation& row = Prepare(operation, arguments);
  Header(row, mfi1);
  return row;
}

TRef<IMFE> TMFNCreate::AddMFE(const TMFNOperation& row, const std::string& code,
                              const std::vector<std::string>& keyValues,
                              const std::string* controlID) {
  TRef<IMFE> mfe = Supports<IMFE>(AddSegment("MFE"));
  mfe->SetRecord_Level_Event_Code(row.MFE1 == kFromCaller ? code : row.MFE1);
  mfe->SetMFN_Control_ID(controlID ? *controlID : FControlID);
  if (!row.Key.empty()) {
    TRef<IHL7CE> key = mfe->GetPrimary_Key_Value();
    std::size_t next = 0;
    for (std::size_t component = 0; component < row.Key.size(); ++component) {
      const std::string& part = row.Key[component];
      if (part != kFromCaller) {
        if (!part.empty()) WriteComponent(*key, component, part);
        continue;
      }
      if (next >= keyValues.size())
        ArgumentAssertion("mfn_operations.tsv: " + row.Operation + " lacks a key value");
      WriteComponent(*key, component, keyValues[next++]);
    }
  }
  return mfe;
}

TRef<IInterface> TMFNCreate::WriteRecord(const std::string& segmentName,
                                         const TRef<IInterface>& segment) {
  return HL7Decoder().WriteSegment(segmentName, segment, false, THL7Version::hl7v2_3_1);
}

void TMFNCreate::Send(const TMFNOperation& row, const std::string& serverName,
                      THL7MessageType messageType) {
  if (row.Sends != TMFNSendKind::Execute) return;
  Execute(row.MessageType.value_or(messageType),
          row.Destination == kFromCaller ? serverName : row.Destination);
}

// ---------------------------------------------------------------------------------------------
// The reply check

void TMFNCreate::CheckForErrors() {
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (SameText(name, "ERR")) {
      ReportERR();
      TRef<IERR> err = Supports<IERR>(decoder.GetSegment(index));
      if (err) ExceptionFactory().RaiseExceptionFromERR(this, ERRSegmentSource(err));
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ResponseException>(),
                                        kErrorInMFNCreate);
    }
    if (SameText(name, "MFA")) {
      TRef<IMFA> mfa = Supports<IMFA>(decoder.GetSegment(index));
      TRef<IHL7CE> code = mfa ? mfa->GetError_Return_Code() : nullptr;
      if (code && code->GetIdentifier() == "S") continue;
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(),
                                        kFailedRecordFormat,
                                        {FErrorText, code ? code->GetText() : std::string()});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Providers

void TMFNCreate::DoctorUpdate(const char* operation, const std::vector<TRef<ISTF>>& list,
                              const TRef<IHL7HD>& assigningFacility,
                              TRecordLevelEventCode eventType) {
  // The code is checked first, also when no record carries it.
  const std::string code = RecordLevelEventCodeToStr(eventType);
  const TMFNOperation& row = Begin(operation);
  if (assigningFacility)
    Supports<IMSH>(HL7Decoder().GetSegment(0))->SetSending_Facility(assigningFacility);
  for (const TRef<ISTF>& stf : list) {
    AddMFE(row, code, {stf->GetPrimary_Key_Value_STF()->GetIdentifier()});
    WriteRecord("STF", stf);
  }
}

TRef<ISTF> TMFNCreate::BuildDoctorUpdateMessage(TRef<IMFE>& mfe, TRecordLevelEventCode eventCode) {
  const std::string code = RecordLevelEventCodeToStr(eventCode);
  const TMFNOperation& row = Begin("BuildDoctorUpdateMessage");
  mfe = AddMFE(row, code);
  return Supports<ISTF>(AddSegment("STF"));
}

void TMFNCreate::ExecuteDoctorUpdateMessage(const TRef<ISTF>& stf,
                                            const TRef<IHL7HD>& assigningFacility,
                                            TRecordLevelEventCode eventType,
                                            THL7MessageType messageType) {
  DoctorUpdate("ExecuteDoctorUpdateMessage", {stf}, assigningFacility, eventType);
  Send(MFNOperation("ExecuteDoctorUpdateMessage"), {}, messageType);
}

void TMFNCreate::ExecuteDoctorUpdateMessageList(const std::vector<TRef<ISTF>>& list,
                                                const TRef<IHL7HD>& assigningFacility,
                                                TRecordLevelEventCode eventType,
                                                THL7MessageType messageType) {
  DoctorUpdate("ExecuteDoctorUpdateMessageList", list, assigningFacility, eventType);
  Send(MFNOperation("ExecuteDoctorUpdateMessageList"), {}, messageType);
}

std::string TMFNCreate::ExecuteDoctorUpdateMessageHL7(const TRef<ISTF>& stf,
                                                      const TRef<IHL7HD>& assigningFacility,
                                                      TRecordLevelEventCode eventType) {
  DoctorUpdate("ExecuteDoctorUpdateMessageHL7", {stf}, assigningFacility, eventType);
  return AsString();
}

void TMFNCreate::Delete_or_Inactivate_STF(std::int32_t stfKey, bool isDelete) {
  const TMFNOperation& row = Begin("Delete_or_Inactivate_STF");
  AddMFE(row, isDelete ? "MDL" : "MDC", {IntToStr(stfKey)});
  Send(row);
}

void TMFNCreate::Reactivate_STF(std::int32_t stfKey) {
  const TMFNOperation& row = Begin("Reactivate_STF");
  AddMFE(row, {}, {IntToStr(stfKey)});
  Send(row);
}

// ---------------------------------------------------------------------------------------------
// Routing directory and configuration

void TMFNCreate::UpdateConfigSection(const std::string& sectionName, bool /*inThread*/) {
  const TMFNOperation& row = Begin("UpdateConfigSection");
  AddMFE(row, {}, {sectionName, SectionText(sectionName)});
  Send(row);
}

void TMFNCreate::UpdateRoutingConfig(const TRef<IZDL>& zdl, bool /*inThread*/,
                                     const std::string& serverName) {
  const TMFNOperation& row = Begin("UpdateRoutingConfig");
  TRef<IHL7HD> practice = zdl->GetPractice_ID();
  AddMFE(row, {},
         {practice->GetUniversalID(), practice->GetNameSpaceID(), practice->GetUniversalIDType()});
  WriteRecord("ZDL", zdl);
  Send(row, serverName);
}

std::int32_t TMFNCreate::UpdateZDLRoutingRecords(THL7Translator& translator,
                                                 const std::string& serverName) {
  const TMFNOperation& row = Begin("UpdateZDLRoutingRecords");
  AddMFE(row);
  std::int32_t copied = 0;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != "ZDL") continue;
    WriteRecord("ZDL", translator.GetSegment(index));
    ++copied;
  }
  Send(row, serverName);
  return copied;
}

void TMFNCreate::UpdateZDLRoutingRecords(const TRef<IZDL>& zdl, const std::string& serverName) {
  THL7ComboBase holder;
  holder.HL7Decoder().WriteSegment("ZDL", zdl, false, THL7Version::hl7v2_3_1);
  UpdateZDLRoutingRecords(holder.HL7Decoder(), serverName);
}

std::string TMFNCreate::BuildUpdateZDLRoutingRecords(const TRef<IZDL>& zdl) {
  TMFNCreate builder;
  const TMFNOperation& row = builder.Begin("BuildUpdateZDLRoutingRecords");
  builder.AddMFE(row);
  builder.WriteRecord("ZDL", zdl);
  return builder.AsString();
}

std::string TMFNCreate::BuildUpdateX509CertificatesForZDL(const TRef<IZDL>& zdl) {
  const TMFNOperation& row = Begin("BuildUpdateX509CertificatesForZDL");
  AddMFE(row);
  WriteRecord("ZDL", zdl);
  return AsString();
}

// ---------------------------------------------------------------------------------------------
// Users and user set-up tokens

void TMFNCreate::Add_User_to_Server(const TUserLevel& userLevel, const std::string& pgpPublicKey,
                                    const TRef<IHL7XCNList>& xcnList,
                                    const std::string& targetServerName) {
  const TMFNOperation& row =
      Begin("Add_User_to_Server",
            {{"TargetServerName", targetServerName}, {"PGPPublicKey", pgpPublicKey}});
  AddMFE(row);
  TRef<IZUA> zua = Supports<IZUA>(AddSegment("ZUA"));
  zua->SetUserLevelLegacy(UserLevelToLegacyText(userLevel));
  zua->SetUserLevel(UserLevelToText(userLevel));
  zua->SetPGP_Public_Key(pgpPublicKey);
  AssignXCNList(xcnList, zua->GetPractitioners_List());
  Send(row, targetServerName);
}

void TMFNCreate::Add_Default_User_to_Server(const std::string& keyName,
                                            const TRef<IHL7XCNList>& xcnList,
                                            const std::string& targetServerName,
                                            TEncryptionType encryptionType) {
  const TMFNOperation& row =
      Prepare("Add_Default_User_to_Server", {{"TargetServerName", targetServerName}});
  Build_Add_Default_User_to_Server(keyName, xcnList, encryptionType);
  Send(row, targetServerName);
}

void TMFNCreate::Build_Add_Default_User_to_Server(const std::string& keyName,
                                                  const TRef<IHL7XCNList>& xcnList,
                                                  TEncryptionType encryptionType) {
  const TMFNOperation& row = Prepare("Build_Add_Default_User_to_Server", {{"KeyName", keyName}});
  if (encryptionType != etPKI && encryptionType != etGNUPG)
    throw ENotSupportedException(kUnsupportedEncryptionType);
  Header(row);
  AddMFE(row);
  TRef<IZUA> zua = Supports<IZUA>(AddSegment("ZUA"));
  zua->SetUserLevelLegacy(UserLevelToLegacyText(EmptyUserLevel()));
  if (encryptionType == etPKI)
    zua->SetPKI_Keyname(keyName);
  else
    zua->SetGNUPG_Public_Key(keyName);
  AssignXCNList(xcnList, zua->GetPractitioners_List());
}

void TMFNCreate::Add_User_Setup_Token_to_Server(const TRef<IZUA>& zua,
                                                const std::string& targetServerName) {
  const TMFNOperation& row =
      Prepare("Add_User_Setup_Token_to_Server", {{"TargetServerName", targetServerName}});
  TRef<IZUA> record = BuildUserAddMessage(zua->GetSecurity_Token());
  AssignZUA(zua, record, false, THL7Version::hl7v2_3_1);
  Send(row, targetServerName);
}

TRef<IZUA> TMFNCreate::BuildUserAddMessage(const std::string& zuaSecurityToken) {
  const TMFNOperation& row = Begin("BuildUserAddMessage");
  AddMFE(row, {}, {zuaSecurityToken});
  return Supports<IZUA>(AddSegment("ZUA"));
}

void TMFNCreate::Add_User_from_Token(const std::string& token,
                                     const std::string& targetServerName) {
  const TMFNOperation& row =
      Begin("Add_User_from_Token", {{"TargetServerName", targetServerName}, {"Token", token}});
  Supports<IMFI>(HL7Decoder().GetSegment(1))->GetMF_Application_Identifier()->SetNameSpaceID(token);
  AddMFE(row);
  Send(row, targetServerName);
}

// ---------------------------------------------------------------------------------------------
// Terminology tables

void TMFNCreate::BuildSNOMEDPopulateMessage(TSnomedTableType table) {
  const std::string file = SnomedFile(table);
  const TMFNOperation& row = Begin("BuildSNOMEDPopulateMessage", {}, file);
  if (file.empty())
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                      kUnknownSnomedTableType);
  AddMFE(row);
}

void TMFNCreate::AddRDTData(const TStringList& lines) {
  TRef<IRDT> rdt = AddRDT();
  for (int line = 0; line < lines.Count(); ++line) rdt->SetField_Value(line, lines[line]);
}

void TMFNCreate::PullExtensions(const char* operation, std::string& dsc,
                                const std::string& serverName) {
  const TMFNOperation& row = Begin(operation);
  AddMFE(row, {}, {}, &dsc);
  Send(row, serverName);
  THL7MsgTranslator& decoder = HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (!SameText(decoder.GetSegmentName(index), "MFI")) continue;
    if (TRef<IMFI> mfi = Supports<IMFI>(decoder.GetSegment(index)))
      dsc = mfi->GetResponse_Level_Code();
    return;
  }
}

void TMFNCreate::BuildSNOMEDExtensions(std::string& dsc, const std::string& serverName) {
  PullExtensions("BuildSNOMEDExtensions", dsc, serverName);
}

void TMFNCreate::BuildSNOMEDIndexExtensions(std::string& dsc, const std::string& serverName) {
  PullExtensions("BuildSNOMEDIndexExtensions", dsc, serverName);
}

// ---------------------------------------------------------------------------------------------
// Schedules and resources

void TMFNCreate::Schedule(const char* operation, const TRef<IHL7CE>& scheduleName,
                          const TRef<IInterface>& aix, const std::string& aixSegmentName,
                          const std::string& recordEventCode) {
  const TMFNOperation& row = Begin(operation);
  AddMFE(row, recordEventCode);
  Supports<ISCH>(AddSegment("SCH"))->SetSchedule_ID(scheduleName);
  WriteRecord(aixSegmentName, aix);
  Send(row);
}

void TMFNCreate::Schedule_Generic(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                                  const std::string& aixSegmentName,
                                  const std::string& recordEventCode) {
  Schedule("Schedule_Generic", scheduleName, aix, aixSegmentName, recordEventCode);
}

void TMFNCreate::Schedule_Add(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                              const std::string& aixSegmentName) {
  Schedule("Schedule_Add", scheduleName, aix, aixSegmentName, {});
}

void TMFNCreate::Schedule_Delete(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                                 const std::string& aixSegmentName) {
  Schedule("Schedule_Delete", scheduleName, aix, aixSegmentName, {});
}

void TMFNCreate::Schedule_Activate(const TRef<IHL7CE>& scheduleName, const TRef<IInterface>& aix,
                                   const std::string& aixSegmentName) {
  Schedule("Schedule_Activate", scheduleName, aix, aixSegmentName, {});
}

void TMFNCreate::Schedule_InActivate(const TRef<IHL7CE>& scheduleName,
                                     const TRef<IInterface>& aix,
                                     const std::string& aixSegmentName) {
  Schedule("Schedule_InActivate", scheduleName, aix, aixSegmentName, {});
}

void TMFNCreate::Schedule_UpdateProviderID(const TRef<IHL7CE>& oldCE, const TRef<IHL7CE>& newCE,
                                           const TRef<IAIP>& oldAIP, const TRef<IAIP>& newAIP) {
  const TMFNOperation& row = Begin("Schedule_UpdateProviderID");
  AddMFE(row);
  Supports<ISCH>(AddSegment("SCH"))->SetSchedule_ID(oldCE);
  WriteRecord("AIP", oldAIP);
  Supports<ISCH>(AddSegment("SCH"))->SetSchedule_ID(newCE);
  WriteRecord("AIP", newAIP);
  Send(row);
}

void TMFNCreate::BuildAIXAdd(const std::string& aixSegment, const TRef<IInterface>& aix) {
  const TMFNOperation& row = Begin("BuildAIXAdd");
  AddMFE(row);
  WriteRecord(aixSegment, aix);
}

void TMFNCreate::BuildServiceRuleAdd(const std::string& zspSegment, const TRef<IInterface>& zsp) {
  const TMFNOperation& row = Begin("BuildServiceRuleAdd");
  AddMFE(row);
  WriteRecord(zspSegment, zsp);
}

// ---------------------------------------------------------------------------------------------
// Table-row records

void TMFNCreate::SendRow(const char* operation, const TRef<IRDT>& rdt,
                         const std::vector<std::string>& key) {
  const TMFNOperation& row = Begin(operation);
  AddMFE(row, {}, key);
  WriteRecord("RDT", rdt);
  Send(row);
}

void TMFNCreate::ValueSetSave(const TRef<IebValueSet>& valueSet) {
  SendRow("ValueSetSave", valueSet->asRDT(), {IntToStr(valueSet->GetPrimaryKey())});
}

void TMFNCreate::ValueSetDelete(const TRef<IebValueSet>& valueSet) {
  SendRow("ValueSetDelete", valueSet->asRDT(), {IntToStr(valueSet->GetPrimaryKey())});
}

void TMFNCreate::AdminAlertAdd(std::int32_t pid, const TRef<IebAdminAlert>& alert) {
  SendRow("AdminAlertAdd", alert->asRDT(), {IntToStr(pid)});
}

void TMFNCreate::AdminAlertUpdate(std::int32_t pid, const TRef<IebAdminAlert>& alert) {
  SendRow("AdminAlertUpdate", alert->asRDT(), {IntToStr(pid)});
}

void TMFNCreate::AdminAlertDelete(const TRef<IebAdminAlert>& alert) {
  SendRow("AdminAlertDelete", alert->asRDT(), {});
}

void TMFNCreate::UpdateSMSReminder(const std::string& serviceID, const std::string& text) {
  const TMFNOperation& row = Begin("UpdateSMSReminder");
  AddMFE(row);
  TRef<IRDT> rdt = AddRDT();
  rdt->SetField_Value(0, serviceID);
  rdt->SetField_Value(1, text);
  Send(row);
}

// ---------------------------------------------------------------------------------------------
// Server maintenance and the patient index

void TMFNCreate::BuildMaintenance(const char* operation) { AddMFE(Begin(operation)); }

void TMFNCreate::BuildServerUpdateMessage() { BuildMaintenance("BuildServerUpdateMessage"); }

TRef<IZSU> TMFNCreate::AddServerUpdateSegment() { return Supports<IZSU>(AddSegment("ZSU")); }

void TMFNCreate::BuildBlockDatabaseAccessMessage() {
  BuildMaintenance("BuildBlockDatabaseAccessMessage");
}

void TMFNCreate::BuildUnblockDatabaseAccessMessage() {
  BuildMaintenance("BuildUnblockDatabaseAccessMessage");
}

TRef<IHL7CE> TMFNCreate::MasterPatientIndexRequest(const TRef<IPID>& pid,
                                                   const std::string& serverName) {
  const TMFNOperation& row = Begin("MasterPatientIndexRequest");
  AddMFE(row);
  WriteRecord("PID", pid);
  Send(row, serverName);
  static std::once_flag logged;
  std::call_once(logged, [] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kMPIReplyNotRead, "");
  });
  return NullCE();
}

// ---------------------------------------------------------------------------------------------
// Decision-support repository

TRef<IZDS> TMFNCreate::DSContentAdd() {
  const TMFNOperation& row = Begin("DSContentAdd");
  AddMFE(row);
  return Supports<IZDS>(AddSegment("ZDS"));
}

void TMFNCreate::DSContentRemove(const std::string& key) {
  const TMFNOperation& row = Begin("DSContentRemove");
  AddMFE(row, {}, {key});
  Send(row);
}

void TMFNCreate::ReportTemplateAdd(const TRef<IZRT>& zrt, const std::string& serverName) {
  const TMFNOperation& row = Begin("ReportTemplateAdd");
  AddMFE(row);
  WriteRecord("ZRT", zrt);
  Send(row, serverName);
}

void TMFNCreate::ReportTemplateRemove(const std::string& archetypeID,
                                      const std::string& serverName) {
  const TMFNOperation& row = Begin("ReportTemplateRemove");
  AddMFE(row, {}, {archetypeID});
  Send(row, serverName);
}

}  // namespace halyard
