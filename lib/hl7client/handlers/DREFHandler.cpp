// The referral handler.
#include "hl7client/handlers/DREFHandler.h"

#include "collections/StructureGrammar.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/IGOLGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRBGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPTHGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IROLGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/IVARGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7BuiltinStructures.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kREFStructureInvalid = "REF Message structure invalid:%s";
constexpr const char* kInvalidPRDIndex = "Invalid Index for PRD";
constexpr const char* kInvalidAL1Index = "Invalid AL1 Index";
constexpr const char* kInvalidDG1Index = "Invalid DG1 Index";
constexpr const char* kInvalidOBRIndex = "Invalid OBR Index";
constexpr const char* kInvalidORCIndex = "Invalid ORC Index";
constexpr const char* kInvalidOBXIndex = "Invalid OBX Index";
constexpr const char* kInvalidRXOIndex = "Invalid RXO index";
constexpr const char* kInvalidRXRIndex = "Invalid RXR Index";
constexpr const char* kInvalidRXCIndex = "Invalid RXC Index";
constexpr const char* kInvalidDrugOBXIndex = "InvalidOBX Index";
constexpr const char* kInvalidROLIndex = "Invalid ROL Index";
constexpr const char* kInvalidPIDIndex = "Invalid PID Index";

std::string Step(const char* name, std::int32_t index) {
  return std::string(name) + "=" + IntToStr(index);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Care-plan views

TCarePlanView::TCarePlanView(std::string groupName, std::string segmentName,
                             std::string segmentError, TRootNode& rootNode,
                             THL7MsgTranslator& translator)
    : FGroupName(std::move(groupName)),
      FSegmentName(std::move(segmentName)),
      FSegmentError(std::move(segmentError)),
      FRootNode(rootNode),
      FTranslator(translator) {}

std::string TCarePlanView::GroupPath() const {
  return Step(FGroupName.c_str(), FGroupIndex);
}

std::int32_t TCarePlanView::IndexAt(const std::string& path) {
  return FRootNode.HasParseTree() ? FRootNode.HL7SegmentIndex(path) : -1;
}

std::int32_t TCarePlanView::GroupCount() {
  return FRootNode.HL7SegmentCount(FGroupName);
}

TRef<IInterface> TCarePlanView::GroupSegment() {
  const std::int32_t index = IndexAt(GroupPath() + "," + FSegmentName);
  if (index < 0) throw EHL7ParameterError(FSegmentError);
  return FTranslator.GetSegment(index);
}

TRef<IVAR> TCarePlanView::GroupVAR() {
  return HandlerSegmentOrNull<IVAR>(FTranslator,
                                    IndexAt(GroupPath() + "," + FSegmentName + ",VAR"));
}

TRef<IOBX> TCarePlanView::GetOBX(std::int32_t index) {
  return HandlerSegmentOrNull<IOBX>(FTranslator, IndexAt(GroupPath() + "," + Step("OBX", index)));
}

TRef<IROL> TCarePlanView::GetROL() {
  const std::int32_t index = IndexAt(GroupPath() + "," + Step("ROL", FRoleIndex));
  if (index < 0) throw EHL7ParameterError(kInvalidROLIndex);
  return HandlerSegment<IROL>(FTranslator, index);
}

TRef<IVAR> TCarePlanView::GetROL_VAR() {
  return HandlerSegmentOrNull<IVAR>(FTranslator,
                                    IndexAt(GroupPath() + "," + Step("ROL", FRoleIndex) + ",VAR"));
}

std::int32_t TCarePlanView::OBXCount() {
  return FRootNode.HL7SegmentCount(GroupPath() + ",OBX");
}

std::int32_t TCarePlanView::RoleCount() {
  return FRootNode.HL7SegmentCount(GroupPath() + ",ROL");
}

TProblemIntf::TProblemIntf(TRootNode& rootNode, THL7MsgTranslator& translator)
    : TCarePlanView("PROBLEMS", "PRB", "Invalid PRB Index", rootNode, translator) {}

TRef<IPRB> TProblemIntf::GetPRB() {
  return Supports<IPRB>(GroupSegment());
}

TGoalIntf::TGoalIntf(TRootNode& rootNode, THL7MsgTranslator& translator)
    : TCarePlanView("GOALS", "GOL", "Invalid GOL Index", rootNode, translator) {}

TRef<IGOL> TGoalIntf::GetGOL() {
  return Supports<IGOL>(GroupSegment());
}

TPathwayIntf::TPathwayIntf(TRootNode& rootNode, THL7MsgTranslator& translator)
    : TCarePlanView("PATHWAYS", "PTH", "Invalid PTH Index", rootNode, translator) {}

TRef<IPTH> TPathwayIntf::GetPTH() {
  return Supports<IPTH>(GroupSegment());
}

// ---------------------------------------------------------------------------------------------
// The handler

TdmREFHandler::TdmREFHandler()
    : FHL7Combo(std::make_unique<THL7Combo>()), FRootNode(BuildREFStructure()) {
  FHL7Combo->SetName("HL7Combo");
  FHL7Combo->SetException_on_Error(true);
  SetHandlerDelimiters(FHL7Combo->HL7Message());
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
  // The views count their references on the handler, which frees them.
  IInterface* container = static_cast<IREFAccess*>(this);
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  FProblems.reset(TebInterfacedObject::CreateContained<TProblemIntf>(container, *FRootNode,
                                                                     translator));
  FGoals.reset(TebInterfacedObject::CreateContained<TGoalIntf>(container, *FRootNode, translator));
  FPathways.reset(TebInterfacedObject::CreateContained<TPathwayIntf>(container, *FRootNode,
                                                                     translator));
}

TdmREFHandler::~TdmREFHandler() = default;

TRef<IREFAccess> CreateREFAccess(const std::string& hl7Message) {
  TRef<IREFAccess> access = MakeRef<TdmREFHandler>();
  access->ProcessMessage(hl7Message);
  return access;
}

THL7Translator& TdmREFHandler::GetHL7Decoder() {
  return FHL7Combo->HL7Decoder();
}

std::int32_t TdmREFHandler::GetMessageIndex() {
  return FHL7Combo->HL7Decoder().MessageIndex();
}

std::int32_t TdmREFHandler::MessageCount() {
  return FHL7Combo->HL7Decoder().MessageCount();
}

void TdmREFHandler::ProcessMessage(const std::string& hl7Message) {
  FHL7Combo->LoadFromString(hl7Message);
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  translator.SetIndividualMessages(true);
  const std::int32_t count = translator.MessageCount();
  for (std::int32_t message = 0; message < count; ++message) {
    translator.SetMessageIndex(message);
    CheckMessageIsValid();
    ParseCurrentMessage();
  }
}

// Selecting another message of the text parses it, so that paths index into the message they
// are read from.
void TdmREFHandler::SetMessageIndex(std::int32_t value) {
  FHL7Combo->HL7Decoder().SetMessageIndex(value);
  ParseCurrentMessage();
}

void TdmREFHandler::CheckMessageIsValid() {
  CheckForErrorReply(FHL7Combo->HL7Decoder(), FMessageType);
}

void TdmREFHandler::ParseCurrentMessage() {
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  TStringList names;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) names.Add(translator.GetSegmentName(index));
  TStringList accepted;
  int position = 0;
  FRootNode->ParseList(names, position, "", 0, &accepted);
  if (position != names.Count())
    throw EHL7RoutingBadHL7Exception(kREFStructureInvalid, {accepted.Text()});
}

std::string TdmREFHandler::HistoryPath() const {
  return Step("HISTORY", FHistoryIndex);
}

std::string TdmREFHandler::DrugPath() const {
  return "MEDICATIONS=0," + Step("DRUGS", FMedicationIndex);
}

std::int32_t TdmREFHandler::IndexAt(const std::string& path) {
  return FRootNode->HasParseTree() ? FRootNode->HL7SegmentIndex(path) : -1;
}

std::int32_t TdmREFHandler::CountAt(const std::string& path) {
  return FRootNode->HL7SegmentCount(path);
}

template <class I>
TRef<I> TdmREFHandler::ReadAt(const std::string& path, const char* missing) {
  const std::int32_t index = IndexAt(path);
  if (index < 0) throw EHL7ParameterError(missing);
  return HandlerSegment<I>(FHL7Combo->HL7Decoder(), index);
}

template <class I>
TRef<I> TdmREFHandler::ReadAtOrNull(const std::string& path) {
  return HandlerSegmentOrNull<I>(FHL7Combo->HL7Decoder(), IndexAt(path));
}

std::int32_t TdmREFHandler::DrugCount() {
  return CountAt(Step("MEDICATIONS", FMedicationIndex) + ",DRUGS");
}

TRef<IMSH> TdmREFHandler::GetMSH() {
  return HandlerSegment<IMSH>(FHL7Combo->HL7Decoder(), 0);
}

TRef<IAL1> TdmREFHandler::GetAL1(std::int32_t index) {
  return ReadAt<IAL1>(Step("AL1", index), kInvalidAL1Index);
}

TRef<IDG1> TdmREFHandler::GetDG1(std::int32_t index) {
  return ReadAt<IDG1>(Step("DG1", index), kInvalidDG1Index);
}

TRef<IPRD> TdmREFHandler::GetPRD(std::int32_t index) {
  return ReadAt<IPRD>(Step("PRD", index), kInvalidPRDIndex);
}

// A referral's PID is never its first segment: index 0 is refused with the missing one.
TRef<IPID> TdmREFHandler::GetPID() {
  const std::int32_t index = IndexAt("PID");
  if (index <= 0) throw EHL7ParameterError(kInvalidPIDIndex);
  return HandlerSegment<IPID>(FHL7Combo->HL7Decoder(), index);
}

TRef<IPV1> TdmREFHandler::GetPV1() {
  return ReadAtOrNull<IPV1>("PV1");
}

TRef<IPV2> TdmREFHandler::GetPV2() {
  return ReadAtOrNull<IPV2>("PV2");
}

TRef<IRF1> TdmREFHandler::GetRF1() {
  return HandlerSegment<IRF1>(FHL7Combo->HL7Decoder(), IndexAt("RF1"));
}

TRef<IOBR> TdmREFHandler::GetOBR() {
  return ReadAt<IOBR>(HistoryPath() + ",OBR", kInvalidOBRIndex);
}

TRef<IORC> TdmREFHandler::GetORC() {
  return ReadAt<IORC>(HistoryPath() + ",ORC", kInvalidORCIndex);
}

TRef<IOBX> TdmREFHandler::GetOBX() {
  return ReadAt<IOBX>(HistoryPath() + ",OBR=0," + Step("OBX", FOBXIndex), kInvalidOBXIndex);
}

TRef<IRXO> TdmREFHandler::GetRXO() {
  return ReadAt<IRXO>(DrugPath() + ",RXO", kInvalidRXOIndex);
}

TRef<IORC> TdmREFHandler::GetRXO_ORC() {
  return ReadAt<IORC>(DrugPath() + ",ORC", kInvalidORCIndex);
}

TRef<IRXR> TdmREFHandler::GetRXR() {
  return ReadAt<IRXR>(DrugPath() + "," + Step("RXR", FRXRIndex), kInvalidRXRIndex);
}

TRef<IRXC> TdmREFHandler::GetRXC() {
  return ReadAt<IRXC>(DrugPath() + "," + Step("RXC", FRXCIndex), kInvalidRXCIndex);
}

TRef<IOBX> TdmREFHandler::GetRXO_OBX() {
  return ReadAt<IOBX>(DrugPath() + "," + Step("OBX", FRXO_OBXIndex), kInvalidDrugOBXIndex);
}

TRef<IRXO> TdmREFHandler::RXO() {
  return GetRXO();
}

TRef<IRXR> TdmREFHandler::RXR() {
  return GetRXR();
}

TRef<IRXC> TdmREFHandler::RXC() {
  return GetRXC();
}

TRef<IORC> TdmREFHandler::RXO_ORC() {
  return GetRXO_ORC();
}

TRef<IInterface> TdmREFHandler::GetData() {
  return TRef<IInterface>(static_cast<IREFAccess*>(this));
}

}  // namespace halyard
