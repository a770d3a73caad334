// Tunnel envelopes: writing, recognising, and the S/MIME mail headers they are made from.
#include "convert/HL7MessageTunneller.h"

#include <cstdint>
#include <string_view>

#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/ITXAGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr THL7Version kTunnelCopyVersion = THL7Version::hl7v2_3_1;

template <class I>
TRef<I> AppendTunnelSegment(THL7Translator& translator, const char* name) {
  TRef<I> segment;
  if (!translator.AddNewSegment<I>(name, segment))
    throw EAssertionFailed(std::string("The message does not make ") + name + " segments");
  return segment;
}

// The names the envelope's OBR-4.3 carries; OBR-4.3 is read back only for the first three.
constexpr const char* kEncryptionTypeIdentifiers[] = {"etNone", "etPKI", "etGNUPG", "etUnknown",
                                                      "etPKICA"};

std::string EncryptionTypeIdentifier(TEncryptionType type) {
  return type <= etPKICA ? kEncryptionTypeIdentifiers[type] : "etUnknown";
}

TEncryptionType EncryptionTypeFromIdentifier(const std::string& text) {
  if (text == "etPKI") return etPKI;
  if (text == "etGNUPG") return etGNUPG;
  if (text == "etNone") return etNone;
  return etUnknown;
}

// A free-standing XCN of `idNumber`, completed from the provider cache.
TRef<IHL7XCN> CompletedXCN(const std::string& idNumber) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(idNumber);
  HL7STFCache()->CompleteXCN(xcn, false);
  return xcn;
}

void AssignFacility(const TRef<IHL7EI>& ei) {
  AssignHD(HL7RegistrarServices()->MyAssigningFacility(), ei, THL7Version::hl7v_unknown);
}

std::string BeforeAt(const std::string& address) {
  return address.substr(0, address.find('@'));
}

}  // namespace

// ---- MIME headers

TPKIMimeReader::TPKIMimeReader(const std::string& mimeMessage) {
  const std::size_t end = mimeMessage.find("\r\n\r\n");
  if (end != std::string::npos) FHeaders = mimeMessage.substr(0, end);
}

std::string TPKIMimeReader::Value(const std::string& name) const {
  std::size_t start = 0;
  while (start <= FHeaders.size()) {
    std::size_t end = FHeaders.find("\r\n", start);
    if (end == std::string::npos) end = FHeaders.size();
    const std::string_view line = std::string_view(FHeaders).substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameText(Trim(line.substr(0, colon)), name))
      return std::string(line.substr(colon + 1));
    start = end + 2;
  }
  return {};
}

std::string TPKIMimeReader::Trimmed(const std::string& name) const {
  return Trim(Value(name));
}

std::string TPKIMimeReader::ReplyTo() {
  const std::string replyTo = Trimmed("Reply-To");
  return replyTo.empty() ? From() : replyTo;
}

std::string MIMEMessageID(const std::string& mimeMessage) {
  const std::string id = TPKIMimeReader(mimeMessage).MessageID();
  return id.empty() ? NewGUIDText() : id;
}

// ---- Envelopes

void TunnellEnvelopeEncryptedMessage(THL7Translator& translator,
                                     const std::string& encryptedMessage,
                                     const TRef<ITunnellParams>& params) {
  HALYARD_ASSERT(params != nullptr, "Assertion failure");
  TRef<IHL7XCN> destination = CompletedXCN(params->GetDestinationID());

  TRef<IMSH> msh = AppendTunnelSegment<IMSH>(translator, "MSH");
  msh->GetMessage_Type()->SetMessageType("ORU");
  msh->GetMessage_Type()->SetTriggerEvent("R01");
  if (!params->GetMessageID().empty()) msh->SetMessage_Control_ID(params->GetMessageID());

  TRef<IPID> pid = AppendTunnelSegment<IPID>(translator, "PID");
  TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  name->SetFamilyName(params->GetMessageType());
  name->SetGivenName(params->GetReason());
  pid->SetDate_Of_Birth(NowAsHL7TS(2, true));
  pid->SetSetID("1");

  TRef<IPV1> pv1 = AppendTunnelSegment<IPV1>(translator, "PV1");
  pv1->SetConsulting_Doctor(0, destination);
  pv1->SetSet_ID("1");

  TRef<IORC> orc = AppendTunnelSegment<IORC>(translator, "ORC");
  TRef<IOBR> obr = AppendTunnelSegment<IOBR>(translator, "OBR");
  obr->SetSet_ID("1");
  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  filler->SetEntityIdentifier(params->GetIsSMIME() ? MIMEMessageID(encryptedMessage)
                                                   : NewGUIDText());
  AssignFacility(filler);
  orc->setFiller_Order_Number(obr->GetFiller_Order_No());
  TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  service->SetIdentifier(kTunnelledID);
  service->SetText(params->GetMessageTitle());
  service->SetNameOfCodingSystem(EncryptionTypeIdentifier(params->GetEncryptionType()));
  obr->SetOrdering_Provider(0, destination);
  HL7STFCache()->CompleteXCN(obr->GetOrdering_Provider(0), false);
  orc->setOrdering_Provider(obr->GetOrdering_Provider(0));
  AssignFacility(obr->GetFiller_Order_No());
  obr->SetObservation_Date(NowAsHL7TS(5, true));
  obr->GetPrincipal_Result_Interpreter()->GetName()->SetIDNumber(params->GetSenderID());

  TRef<IOBX> obx = AppendTunnelSegment<IOBX>(translator, "OBX");
  obx->SetValue_Type("ED");
  const char* identifier = "WRAPPED_MESSAGE";
  if (params->GetEncryptionType() == etPKI && params->GetIsSMIME())
    identifier = "SMIME";
  else if (params->GetEncryptionType() != etNone)
    identifier = "STANDARD";
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier(identifier);
  code->SetNameOfCodingSystem("L");
  obx->SetObserv_Results_Status("F");
  TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
  value->SetData(encryptedMessage);
  value->SetMainTypeData("TX");
  value->SetDataSubType("Octet-stream");
  obx->SetSet_ID("1");
  obx->SetObserv_Results_Status("F");
}

void TunnellEnvelopeEncryptedMessage(THL7Translator& translator,
                                     const std::string& encryptedMessage,
                                     const std::string& destinationID, const std::string& senderID,
                                     TEncryptionType encryptionType, bool isSMIME,
                                     const std::string& messageType, const std::string& reason,
                                     const std::string& messageTitle) {
  TRef<TTunnellParams> params = MakeRef<TTunnellParams>();
  params->SetDestinationID(destinationID);
  params->SetSenderID(senderID);
  params->SetEncryptionType(encryptionType);
  params->SetIsSMIME(isSMIME);
  params->SetMessageType(messageType);
  params->SetReason(reason);
  params->SetMessageTitle(messageTitle);
  TunnellEnvelopeEncryptedMessage(translator, encryptedMessage, params);
}

std::string TunnellMessageAsORU(const std::string& message, const std::string& messageType,
                                const std::string& reason, const std::string& providerID,
                                const std::string& senderID, TEncryptionType encryptionType,
                                bool isSMIME) {
  THL7ComboBase combo;
  TunnellEnvelopeEncryptedMessage(combo.HL7Decoder(), message, providerID, senderID,
                                  encryptionType, isSMIME, messageType, reason, kTunnelledTitle);
  return combo.AsString();
}

bool IsMessageAlreadyTunneled(THL7ComboBase& combo, TRef<ITunnellParams>& params) {
  TRef<TTunnellParams> found = MakeRef<TTunnellParams>();
  params = found;
  bool tunnelled = false;
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "MSH") {
      if (TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index)))
        found->SetMessageID(msh->GetMessage_Control_ID());
    } else if (name == "PID") {
      TRef<IPID> pid = Supports<IPID>(translator.GetSegment(index));
      if (pid && pid->GetPatient_Name_Count() > 0) {
        TRef<IHL7XPN> patient = pid->GetPatient_Name(0);
        found->SetMessageType(patient->GetFamilyName());
        found->SetReason(patient->GetGivenName());
      }
    } else if (name == "PV1") {
      TRef<IPV1> pv1 = Supports<IPV1>(translator.GetSegment(index));
      if (pv1 && pv1->GetConsulting_Doctor_Count() > 0)
        found->SetDestinationID(pv1->GetConsulting_Doctor(0)->GetIDNumber());
    } else if (name == "OBR") {
      TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(index));
      if (!obr) continue;
      TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
      tunnelled = service->GetIdentifier() == kTunnelledID;
      if (!tunnelled) continue;
      found->SetEncryptionType(EncryptionTypeFromIdentifier(service->GetNameOfCodingSystem()));
      const std::string sender = obr->GetPrincipal_Result_Interpreter()->GetName()->GetIDNumber();
      found->SetSenderID(sender.empty() ? kTunnelDefaultSender : sender);
      found->SetMessageTitle(service->GetText());
    } else if (name == "OBX" && tunnelled) {
      TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      if (!obx || obx->GetValue_Type() != "ED") continue;
      const std::string identifier = obx->GetObservation_Identifier()->GetIdentifier();
      found->SetIsSMIME(identifier == "SMIME");
      if (identifier == "WRAPPED_MESSAGE") found->SetEncryptionType(etNone);
      break;
    }
  }
  return tunnelled;
}

// ---- File transfers

namespace {

void DefaultFilePID(const TRef<IPID>& pid) {
  pid->SetSetID("1");
  TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  name->SetFamilyName("TRANSFER");
  name->SetGivenName("FILE");
  pid->SetDate_Of_Birth(NowAsHL7TS(2, true));
}

// What a locally transferred message gives its file ORU, read up to its first OBX.
struct TFileCarried {
  TRef<IMSH> MSH;
  TRef<ITXA> TXA;
  TRef<IOBX> OBX;
  bool CopiedPID = false;
};

TFileCarried ReadCarriedMessage(THL7ComboBase& carried, const TRef<IPID>& pid) {
  TFileCarried found;
  THL7MsgTranslator& translator = carried.HL7Decoder();
  translator.SetIndividualMessages(true);
  translator.SetMessageIndex(0);
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    TRef<IInterface> segment = translator.GetSegment(index);
    if (name == "MSH") {
      found.MSH = Supports<IMSH>(segment);
    } else if (name == "PID") {
      if (TRef<IPID> source = Supports<IPID>(segment)) {
        AssignPID(source, pid, false, kTunnelCopyVersion);
        found.CopiedPID = true;
      }
    } else if (name == "TXA") {
      found.TXA = Supports<ITXA>(segment);
    } else if (name == "OBX") {
      found.OBX = Supports<IOBX>(segment);
      break;
    }
  }
  return found;
}

}  // namespace

void CreateTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                            const TRef<IHL7XCN>& targetXCN, const std::string& senderID,
                            THL7Translator& outTranslator, bool localTunnel) {
  if (targetXCN) HL7STFCache()->CompleteXCN(targetXCN, false);
  TRef<IHL7XCN> sender = CompletedXCN(senderID);

  TRef<IMSH> msh = AppendTunnelSegment<IMSH>(outTranslator, "MSH");
  msh->GetMessage_Type()->SetMessageType("ORU");
  msh->GetMessage_Type()->SetTriggerEvent("R01");
  TRef<IPID> pid = AppendTunnelSegment<IPID>(outTranslator, "PID");
  TFileCarried carried;
  // Kept alive while its segments are read below.
  THL7ComboBase carriedCombo;
  if (localTunnel) {
    carriedCombo.LoadFromString(DecodeText(rawFile, teANSI));
    carried = ReadCarriedMessage(carriedCombo, pid);
  }
  if (!carried.CopiedPID) DefaultFilePID(pid);

  TRef<IPV1> pv1 = AppendTunnelSegment<IPV1>(outTranslator, "PV1");
  if (targetXCN) pv1->SetConsulting_Doctor(0, targetXCN);
  pv1->SetSet_ID("1");
  TRef<IORC> orc = AppendTunnelSegment<IORC>(outTranslator, "ORC");
  TRef<IOBR> obr = AppendTunnelSegment<IOBR>(outTranslator, "OBR");
  obr->SetSet_ID("1");

  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  filler->SetEntityIdentifier(carried.TXA
                                  ? carried.TXA->GetUnique_Document_Number()->GetEntityIdentifier()
                                  : NewGUIDText());
  // A carried message without MSH has no facility of its own to name: the envelope keeps ours.
  if (carried.MSH) {
    AssignHD(carried.MSH->GetSending_Facility(), msh->GetSending_Facility(),
             THL7Version::hl7v_unknown);
    AssignHD(carried.MSH->GetSending_Facility(), filler, THL7Version::hl7v_unknown);
  } else {
    AssignFacility(filler);
  }
  orc->setFiller_Order_Number(obr->GetFiller_Order_No());
  TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  service->SetIdentifier(kFileTransferID);
  service->SetText(carried.OBX ? carried.OBX->GetObservation_Identifier()->GetText()
                               : std::string("File transfer"));
  service->SetNameOfCodingSystem("L");
  if (targetXCN) {
    obr->SetOrdering_Provider(0, targetXCN);
    orc->setOrdering_Provider(targetXCN);
  }
  obr->SetObservation_Date(NowAsHL7TS(5, true));
  AssignXCN(sender, obr->GetPrincipal_Result_Interpreter()->GetName(),
            THL7Version::hl7v_unknown);

  TRef<IOBX> obx = AppendTunnelSegment<IOBX>(outTranslator, "OBX");
  obx->SetValue_Type("ED");
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier(localTunnel ? "INTERNAL_WRAPPED_MESSAGE" : "WRAPPED_MESSAGE");
  code->SetText(ExtractFileName(fileName));
  code->SetNameOfCodingSystem("L");
  TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
  value->SetMainTypeData("TX");
  value->SetDataSubType("Octet-stream");
  value->SetEncoding("Base64");
  value->SetData(Base64Encode(rawFile.data(), static_cast<std::int64_t>(rawFile.size())));
  obx->SetSet_ID("1");
  obx->SetObserv_Results_Status("F");
}

std::string CreateTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                                   const TRef<IHL7XCN>& targetXCN, const std::string& senderID) {
  THL7ComboBase combo;
  CreateTunnelledFileORU(rawFile, fileName, targetXCN, senderID, combo.HL7Decoder(), false);
  return combo.AsString();
}

std::string CreateLocallyTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                                          const TRef<IHL7XCN>& targetXCN,
                                          const std::string& senderID) {
  THL7ComboBase combo;
  CreateTunnelledFileORU(rawFile, fileName, targetXCN, senderID, combo.HL7Decoder(), true);
  return combo.AsString();
}

std::string WrapMIMEMessage(const std::string& mimeMessage) {
  TPKIMimeReader reader(mimeMessage);
  if (reader.MessageID().empty()) throw EHL7ParameterError(kTunnelNoMessageID);
  TRef<IEmailConfig> config = FrameworkConfig()->EmailConfig();
  const std::string to = reader.MessageTo();
  const std::string specialMailbox = Trim(config->GetTunnelSpecialMailbox());
  std::string destination;
  if (!specialMailbox.empty() && SameText(to, specialMailbox)) {
    destination = Trim(config->GetTunnelSpecialProvider());
  } else {
    bool valid = false;
    destination = FixProviderNumber(BeforeAt(to), valid, true);
  }
  const std::string sender = BeforeAt(reader.ReplyTo());
  std::uint8_t kind = 0;
  if (!ClassifyProviderIdentifier(destination, kind))
    throw EHL7RoutingException(kTunnelProviderIDInvalid);
  THL7ComboBase combo;
  TunnellEnvelopeEncryptedMessage(combo.HL7Decoder(), mimeMessage, destination, sender, etPKI,
                                  true, "ORU", "Encrypted", kTunnelledTitle);
  return combo.AsString();
}

}  // namespace halyard
