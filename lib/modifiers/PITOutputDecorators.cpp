// The PIT strip rebuilds each message; the facility list and the output switches write
// settings and leave the message alone.
#include "modifiers/PITOutputDecorators.h"

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/obx/UOBXValueDisplay.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/DeliveryDecorators.h"
#include "modifiers/ModifierRunSettings.h"
#include "pit/HL72PIT.h"
#include "routing/DORUPusher.h"
#include "routing/EMailConnections.h"
#include "util/ebMD5.h"

namespace halyard {

namespace {

// The first value of an OBX as text.
std::string PITOutputFirstValue(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  const TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// Sets `obx` to an ED of machine-readable octets carrying `text` in base64.
void PITOutputSetEDText(const TRef<IOBX>& obx, const std::string& text) {
  obx->SetValue_Type("ED");
  obx->SetObserv_Results_Status("F");
  const TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
  if (!value) return;
  TStringStream stream(text);
  stream.SetPosition(0);
  value->AddStream(stream, THL7ED_Type::edMachineReadableText, THL7ED_SubType::stOctetStream,
                   THL7ED_Encoding::enBase64);
}

}  // namespace

void TPITAndACKinMessage::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  const std::string message = translator->ExtractCurrentMessage();
  TRef<IHL7ToPITConfig> config = CreateHL7ToPITConfig("QDPIT");
  config->SetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT(
      TModifierRunSettings::Read(TRunSetting::PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT) !=
      0);
  std::string fileName;
  const std::string pit =
      CreateHL72PITConverter(kPITLaboratoryName, -1)->ConvertHL72PIT(message, fileName, config);
  std::string ack;
  TdmORUPusher pusher;
  pusher.Generate_ACK(message, NowAsHL7TS(4, false), ack, TACKType::atOther, std::string());
  if (ack.empty()) throw EAssertionFailed(kPITACKEmpty);

  THL7Combo& output = Output();
  output.AddMSH("ORU", "PIT");
  const TRef<IOBR> obr = output.AddOBR();
  obr->SetSet_ID("1");
  const TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  filler->SetEntityIdentifier(fileName);
  if (const TRef<IHL7HD> own = HL7RegistrarServices()->MyAssigningFacility()) {
    filler->SetNameSpaceID(own->GetNameSpaceID());
    filler->SetUniversalID(own->GetUniversalID());
    filler->SetUniversalIDType(own->GetUniversalIDType());
  }
  const TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
  service->SetIdentifier("PIT");
  service->SetText("PIT Version of Messages");
  service->SetNameOfCodingSystem("L");
  obr->SetRequested_Date(NowAsHL7TS(5, true));
  const TRef<IOBX> pitOBX = output.AddOBX(1);
  pitOBX->GetObservation_Identifier()->SetText(MD5HexOfString(pit));
  pitOBX->GetObservation_Identifier()->SetNameOfCodingSystem("PIT");
  PITOutputSetEDText(pitOBX, pit);
  const TRef<IOBX> ackOBX = output.AddOBX(2);
  ackOBX->GetObservation_Identifier()->SetIdentifier("ACK");
  ackOBX->GetObservation_Identifier()->SetText("HL7 ACK");
  ackOBX->GetObservation_Identifier()->SetNameOfCodingSystem("L");
  PITOutputSetEDText(ackOBX, ack);
}

void TConvertPIT2HL7AndStrip::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  ProcessCurrentMessage(*translator);
}

void TConvertPIT2HL7AndStrip::ProcessCurrentMessage(THL7MsgTranslator& source) {
  const std::int32_t count = source.GetCount();
  std::int32_t index = 0;
  std::int32_t accessOBXCount = -1;
  for (; index < count; ++index) {
    if (source.GetSegmentName(index) == "MSH") {
      TRef<IMSH> msh;
      if (source.RetrieveSegment<IMSH>(index, msh)) {
        const std::string type = msh->GetMessage_Type()->GetMessageType() + "^" +
                                 msh->GetMessage_Type()->GetTriggerEvent();
        if (type == "ORU^R01") {
          const TRef<IORXAccess> access = CreateORXAccess(source.ExtractCurrentMessage());
          access->ORX(0, 0, 0);
          accessOBXCount = access->GetOBXCount();
          break;
        }
        if (type == "REF^I12") {
          accessOBXCount = CreateREFAccess(source.ExtractCurrentMessage())->GetREF()->OBXCount();
          break;
        }
      }
    }
    CopySegmentAt(source, index);
  }
  for (; index < count; ++index) {
    if (source.GetSegmentName(index) != "OBX") {
      CopySegmentAt(source, index);
      continue;
    }
    TRef<IOBX> obx;
    const bool pit =
        source.RetrieveSegment<IOBX>(index, obx) && IsPITCode(obx->GetObservation_Identifier());
    if (!pit) {
      CopySegmentAt(source, index);
    } else if (accessOBXCount == 1) {
      // The lone PIT text becomes the report as formatted text.
      THL7Combo scratch;
      const TRef<IOBX> text = scratch.AddOBX(1);
      text->SetValue_Type("FT");
      text->SetObserv_Results_Status("F");
      if (const TRef<IHL7SimpleTypes> value =
              Supports<IHL7SimpleTypes>(text->GetObservation_Value(0)))
        value->SetSimpleTypeValue(PITTextToDisplayText(PITOutputFirstValue(obx)));
      THL7MsgTranslator& made = scratch.HL7Decoder();
      Output().HL7Decoder().WriteSegment("OBX", made.GetSegment(made.GetCount() - 1), false,
                                         THL7Version::hl7v2_3_1);
    }
  }
}

void TConvertPIT2HL7AndStripUnlessSpecificHD::ProcessCurrentMessage(THL7MsgTranslator& source) {
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (source.GetSegmentName(index) != "MSH") continue;
    TRef<IMSH> msh;
    if (source.RetrieveSegment<IMSH>(index, msh) &&
        HDInList(
            msh->GetSending_Facility(),
            FrameworkConfig()->ServerParameters()->GetConvertToPITOnSpecificSendingFacilityHDs())) {
      CopyCurrentMessage(source);
      return;
    }
    break;
  }
  TConvertPIT2HL7AndStrip::ProcessCurrentMessage(source);
}

std::string TConvertToPITOnSpecificSendingFacilityHDs::ModifyMessage(THL7MsgTranslator*&, bool) {
  const TRef<IServerParameters> server = FrameworkConfig()->ServerParameters();
  const TRef<IHL7HDList> stored = server->GetConvertToPITOnSpecificSendingFacilityHDs();
  const TRef<IHL7HDList> wanted = SendingFacilityHDs();
  bool added = false;
  for (std::int32_t index = 0; index < wanted->GetCount(); ++index) {
    const TRef<IHL7HD> hd = wanted->GetItem(index);
    if (HDInList(hd, stored)) continue;
    stored->Add(hd);
    added = true;
  }
  if (added) server->SetConvertToPITOnSpecificSendingFacilityHDs(stored);
  return {};
}

TRef<IHL7HDList> TConvertToPITOnAPPSendingFacilityHD::SendingFacilityHDs() {
  TRef<IHL7HDList> list = NewHDList(IsValidHD);
  list->Add(MakeRef<TDefaultHD>(kAPPFacilityName, kAPPFacilityID, kAPPFacilityIDType));
  return list;
}

void SwitchOutputSettings(int toPIT, int preserveFacility, int toXML) {
  SwitchRunSetting(TRunSetting::ConvertOutputToPIT, toPIT);
  SwitchRunSetting(TRunSetting::PreserveSendingFacilityInPITHeader, preserveFacility);
  SwitchRunSetting(TRunSetting::ConvertHL7ToHL7V2XML, toXML);
}

void RegisterPITOutputDecorators() {
  RegisterDecoratorClass<TConvertPIT2HL7AndStrip>("TConvertPIT2HL7AndStrip");
  RegisterDecoratorClass<TConvertPIT2HL7AndStripUnlessSpecificHD>(
      "TConvertPIT2HL7AndStripUnlessSpecificHD");
  RegisterDecoratorClass<TPITAndACKinMessage>("TPITAndACKinMessage");
  RegisterDecoratorClass<TConvertToPITOnAPPSendingFacilityHD>(
      "TConvertToPITOnAPPSendingFacilityHD");
  RegisterDecoratorClass<TConvert2PITUseQDSendingFacility>("TConvert2PITUseQDSendingFacility");
  RegisterDecoratorClass<TConvert2PITPreserveSendingFacility>(
      "TConvert2PITPreserveSendingFacility");
  RegisterDecoratorClass<TConvertHL7ToHL7V2XML>("TConvertHL7ToHL7V2XML");
}

}  // namespace halyard
