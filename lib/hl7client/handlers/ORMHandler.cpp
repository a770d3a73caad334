// The order-message handler.
#include "hl7client/handlers/ORMHandler.h"

#include "core/Exception.h"

#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IBLGGen.h"
#include "hl7/ICTIGen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/IGT1Gen.h"
#include "hl7/IIN1Gen.h"
#include "hl7/IIN2Gen.h"
#include "hl7/IIN3Gen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPD1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7client/calls/HL7Combo.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kORMHandlerClass = "TdmORMHandler";

// The patient block, under the header of an order message and of an OSR^Z07 reply.
#define HALYARD_ORM_PATIENT_BLOCK                                                            \
  "[PID]", "    [PD1]", "        {[NTE]}", "    [PV1]", "         [PV2]", "    {[IN1]}",    \
      "        [IN2]", "        [IN3]", "    [GT1]", "    {[AL1]}"

// The order groups: each ORC with its RXO or OBR part.
#define HALYARD_ORM_ORDER_BLOCK                                                              \
  "{", "   ORC", "    [RXO]", "        {[NTE]}", "        {[RXR]}", "        {[RXC]}",        \
      "            {[NTE]}", "        {[OBX]}", "             {[NTE]}", "    [OBR]",            \
      "        {[NTE]}  ", "        {[DG1]}", "        {[OBX]}", "            {[NTE]}",         \
      "    {[CTI]}", "    [BLG]", "}"

// The header of an order-status reply.
#define HALYARD_ORM_QUERY_BLOCK "MSH", "MSA", "[ERR]", "    {[NTE]}", "QRD", "    [QRF]"

constexpr const char* kORMHandlerTemplates[] = {
    "$$$ORM_O01",
    "MSH",
    "    {[NTE]}",
    HALYARD_ORM_PATIENT_BLOCK,
    HALYARD_ORM_ORDER_BLOCK,
    ";",
    "$$$OSR_Q06",
    HALYARD_ORM_QUERY_BLOCK,
    "[PID]",
    "    [NTE]",
    HALYARD_ORM_ORDER_BLOCK,
    "$$$OSR_Z07",
    HALYARD_ORM_QUERY_BLOCK,
    HALYARD_ORM_PATIENT_BLOCK,
    HALYARD_ORM_ORDER_BLOCK,
    "[DSC]",
    ";//end OSR",
    "$$$OSR_Z04",
    HALYARD_ORM_QUERY_BLOCK,
    "[PID]",
    "    [NTE]",
    "{",
    "   ORC",
    "    [OBR]",
    "        {[NTE]}  ",
    "        {[OBX]}",
    "            {[NTE]}",
    "}",
    "[DSC]",
    ";//end OSR",
};

#undef HALYARD_ORM_PATIENT_BLOCK
#undef HALYARD_ORM_ORDER_BLOCK
#undef HALYARD_ORM_QUERY_BLOCK

bool IsORMHandlerImageType(THL7ED_Type type) {
  return type == THL7ED_Type::edImage || type == THL7ED_Type::edNonScannedImage ||
         type == THL7ED_Type::edScannedImage || type == THL7ED_Type::edMimeImage;
}

// An OBX typed "RP" or "ED" whose first value is an image, or is neither a pointer nor data.
bool IsORMHandlerImageOBX(const TRef<IOBX>& obx) {
  const std::string valueType = obx->GetValue_Type();
  if (valueType != "RP" && valueType != "ED") return false;
  TRef<IInterface> value = obx->GetObservation_Value(0);
  if (TRef<IHL7RP> pointer = Supports<IHL7RP>(value))
    return IsORMHandlerImageType(pointer->GetData_Type());
  if (TRef<IHL7ED> data = Supports<IHL7ED>(value))
    return IsORMHandlerImageType(data->GetData_Type());
  return true;
}

// Puts cursors back on every way out of a walk.
class TORMHandlerCursorKeeper {
 public:
  explicit TORMHandlerCursorKeeper(TdmORMHandler& handler)
      : FHandler(handler), FORCIndex(handler.ORCIndex()), FOBXIndex(handler.OBXIndex()) {}
  ~TORMHandlerCursorKeeper() {
    FHandler.SetORCIndex(FORCIndex);
    FHandler.SetOBXIndex(FOBXIndex);
  }
  TORMHandlerCursorKeeper(const TORMHandlerCursorKeeper&) = delete;
  TORMHandlerCursorKeeper& operator=(const TORMHandlerCursorKeeper&) = delete;

 private:
  TdmORMHandler& FHandler;
  std::int32_t FORCIndex;
  std::int32_t FOBXIndex;
};

}  // namespace

TdmORMHandler::TdmORMHandler()
    : FHL7Combo(std::make_unique<THL7Combo>()), FHL7Map(std::make_unique<THL7Map>()) {
  FHL7Combo->SetName("HL7Combo");
  FHL7Combo->SetException_on_Error(true);
  SetHandlerDelimiters(FHL7Combo->HL7Message());
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
  FHL7Map->SetName("HL7Map");
  FHL7Map->AllTemplates().Clear();
  for (const char* line : kORMHandlerTemplates) FHL7Map->AllTemplates().Add(line);
}

TdmORMHandler::~TdmORMHandler() = default;

TRef<IORMAccess> CreateORMHandlerAccess(const std::string& hl7Message) {
  TRef<IORMAccess> access = MakeRef<TdmORMHandler>();
  access->ProcessMessage(hl7Message);
  return access;
}

THL7MsgTranslator& TdmORMHandler::HL7Decoder() {
  return FHL7Combo->HL7Decoder();
}

// ---------------------------------------------------------------------------------------------
// Loading, checking and selection

void TdmORMHandler::ProcessMessage(const std::string& hl7Message) {
  // A text without a segment is a reply without a message, not a parse fault.
  try {
    FHL7Combo->LoadFromString(hl7Message);
  } catch (const EHL7ParserTooFewSegmentsException&) {
    throw EHL7ResponseException(kEmptyORMMessage);
  }
  HL7Decoder().SetIndividualMessages(false);
  CheckMessageIsValid();
  SetMessageIndex(0);
  FHL7Combo->HL7Message().SetRewritable(true);
}

void TdmORMHandler::CheckMessageIsValid() {
  THL7MsgTranslator& translator = HL7Decoder();
  if (translator.MessageCount() == 0 || translator.GetCount() == 0)
    throw EHL7ResponseException(kEmptyORMMessage);
  std::string messageType;
  CheckForErrorReply(translator, messageType);
}

std::int32_t TdmORMHandler::MessageCount() {
  return HL7Decoder().MessageCount();
}

void TdmORMHandler::SetMessageIndex(std::int32_t value) {
  THL7MsgTranslator& translator = HL7Decoder();
  translator.SetIndividualMessages(true);
  translator.SetMessageIndex(value);
  FMessageIndex = value;
  TRef<IHL7MSG> type = MSH()->GetMessage_Type();
  FHL7Map->ReadMessage(type->GetMessageType() + "_" + type->GetTriggerEvent(), translator);
}

// ---------------------------------------------------------------------------------------------
// Positions

std::string TdmORMHandler::GroupPosition() const {
  return "REPEAT1=" + FORCIndex.Text() + ",ORC";
}

std::int32_t TdmORMHandler::CountAt(const std::string& position) {
  return FHL7Map->HL7SegmentCount(position);
}

template <class I>
TRef<I> TdmORMHandler::ReadAt(const std::string& position) {
  return HandlerSegment<I>(HL7Decoder(), FHL7Map->HL7SegmentIndex(position));
}

// ---------------------------------------------------------------------------------------------
// The patient block

TRef<IMSH> TdmORMHandler::MSH() {
  return HandlerSegment<IMSH>(HL7Decoder(), 0);
}

TRef<IPID> TdmORMHandler::PID() {
  return ReadAt<IPID>("PID");
}

std::int32_t TdmORMHandler::PIDCount() {
  return CountAt("PID");
}

TRef<IPD1> TdmORMHandler::PD1() {
  return ReadAt<IPD1>("PID,PD1");
}

std::int32_t TdmORMHandler::PD1Count() {
  return CountAt("PID,PD1");
}

TRef<IPV1> TdmORMHandler::PV1() {
  return HandlerSegmentOrNull<IPV1>(HL7Decoder(), FHL7Map->HL7SegmentIndex("PID,PV1"));
}

std::int32_t TdmORMHandler::PV1Count() {
  return CountAt("PID,PV1");
}

TRef<IPV2> TdmORMHandler::PV2() {
  return ReadAt<IPV2>("PID,PV1,PV2");
}

std::int32_t TdmORMHandler::PV2Count() {
  return CountAt("PID,PV1,PV2");
}

TRef<IIN1> TdmORMHandler::IN1() {
  return ReadAt<IIN1>("PID,IN1");
}

std::int32_t TdmORMHandler::IN1Count() {
  return CountAt("PID,IN1");
}

TRef<IIN2> TdmORMHandler::IN2() {
  return ReadAt<IIN2>("PID,IN1,IN2");
}

std::int32_t TdmORMHandler::IN2Count() {
  return CountAt("PID,IN1=" + FIN1Index.Text() + ",IN2");
}

TRef<IIN3> TdmORMHandler::IN3() {
  return ReadAt<IIN3>("PID,IN1=" + FIN1Index.Text() + ",IN3");
}

std::int32_t TdmORMHandler::IN3Count() {
  return CountAt("PID,IN1=" + FIN1Index.Text() + ",IN3");
}

TRef<IGT1> TdmORMHandler::GT1() {
  return ReadAt<IGT1>("PID,GT1");
}

std::int32_t TdmORMHandler::GT1Count() {
  return CountAt("PID,GT1");
}

TRef<IAL1> TdmORMHandler::AL1() {
  return ReadAt<IAL1>("PID,AL1=" + FAL1Index.Text());
}

std::int32_t TdmORMHandler::AL1Count() {
  return CountAt("PID,AL1");
}

// ---------------------------------------------------------------------------------------------
// The order groups

TRef<IORC> TdmORMHandler::ORC() {
  return ReadAt<IORC>(GroupPosition());
}

std::int32_t TdmORMHandler::ORCCount() {
  return CountAt("REPEAT1");
}

std::int32_t TdmORMHandler::OBRCount() {
  return CountAt(GroupPosition() + ",OBR");
}

std::int32_t TdmORMHandler::RXOCount() {
  return CountAt(GroupPosition() + ",RXO");
}

TORCType TdmORMHandler::ORCType() {
  const std::int32_t obr = OBRCount();
  const std::int32_t rxo = RXOCount();
  if (obr == 1 && rxo == 0) return TORCType::orctOBR;
  if (obr == 0 && rxo == 1) return TORCType::orctRXO;
  return TORCType::orctUnknown;
}

std::string TdmORMHandler::OBXParent() {
  switch (ORCType()) {
    case TORCType::orctOBR:
      return "OBR";
    case TORCType::orctRXO:
      return "RXO";
    case TORCType::orctUnknown:
      break;
  }
  throw Exception(kUnknownORMType);
}

TRef<ICTI> TdmORMHandler::CTI() {
  return ReadAt<ICTI>(GroupPosition() + ",CTI=" + FCTIIndex.Text());
}

std::int32_t TdmORMHandler::CTICount() {
  return CountAt(GroupPosition() + ",CTI");
}

TRef<IBLG> TdmORMHandler::BLG() {
  return ReadAt<IBLG>(GroupPosition() + ",BLG");
}

std::int32_t TdmORMHandler::BLGCount() {
  return CountAt(GroupPosition() + ",BLG");
}

TRef<IOBR> TdmORMHandler::OBR() {
  return ReadAt<IOBR>(GroupPosition() + ",OBR");
}

std::int32_t TdmORMHandler::DG1Count() {
  return CountAt(GroupPosition() + ",OBR,DG1");
}

TRef<IDG1> TdmORMHandler::DG1() {
  return ReadAt<IDG1>(GroupPosition() + ",OBR,DG1=" + FDG1Index.Text());
}

TRef<IOBX> TdmORMHandler::OBX() {
  return ReadAt<IOBX>(GroupPosition() + "," + OBXParent() + ",OBX=" + FOBXIndex.Text());
}

std::int32_t TdmORMHandler::OBXCount() {
  return CountAt(GroupPosition() + "," + OBXParent() + ",OBX");
}

TRef<IRXO> TdmORMHandler::RXO() {
  return ReadAt<IRXO>(GroupPosition() + ",RXO");
}

TRef<IRXR> TdmORMHandler::RXR() {
  return ReadAt<IRXR>(GroupPosition() + ",RXO,RXR=" + FRXRIndex.Text());
}

std::int32_t TdmORMHandler::RXRCount() {
  return CountAt(GroupPosition() + ",RXO,RXR");
}

TRef<IRXC> TdmORMHandler::RXC() {
  return ReadAt<IRXC>(GroupPosition() + ",RXO,RXC=" + FRXCIndex.Text());
}

std::int32_t TdmORMHandler::RXCCount() {
  return CountAt(GroupPosition() + ",RXO,RXC");
}

// ---------------------------------------------------------------------------------------------
// Order checks

bool TdmORMHandler::IsScannedImageOrder() {
  if (ORCCount() < 1) return false;
  TORMHandlerCursorKeeper keeper(*this);
  SetORCIndex(0);
  if (ORC()->getOrder_Control() != "NW") return false;
  // A group without an OBR (a medication order) names no service, so it is no scanned order;
  // reading its OBR would fail with an index error.
  if (OBRCount() == 0) return false;
  TRef<IHL7CE> service = OBR()->GetUniversal_Service_ID();
  return service->GetIdentifier() == "ScannedOrder" && service->GetText() == "Scanned order" &&
         service->GetNameOfCodingSystem() == "QD";
}

bool TdmORMHandler::HasImage() {
  TORMHandlerCursorKeeper keeper(*this);
  for (std::int32_t order = 0; order < ORCCount(); ++order) {
    SetORCIndex(order);
    for (std::int32_t index = 0; index < OBXCount(); ++index) {
      SetOBXIndex(index);
      if (IsORMHandlerImageOBX(OBX())) return true;
    }
  }
  return false;
}

TRef<IInterface> TdmORMHandler::GetData() {
  return TRef<IInterface>(static_cast<IORMAccess*>(this));
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterORMAccess() {
  RegisterCreatableObject<TdmORMHandler>(kORMHandlerClass);
  Registrar().RegisterObject(kORMAccessInterface, kORMHandlerClass, "ANY", TBaseClass::bcebObject);
}

void UnregisterORMAccess() {
  Registrar().UnRegisterObject(kORMAccessInterface, kORMHandlerClass, "ANY",
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kORMHandlerClass);
}

}  // namespace halyard
