// Stored-procedure producers and the OBX sequence of a comment reply.
#include "hl7client/lookups/SPRBase.h"

#include "connection/RemoteProcedure.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/ISPRGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// TSPRBase
// ---------------------------------------------------------------------------------------------

TSPRBase::TSPRBase(std::int32_t token, THL7MessageType messageType)
    : TRDTProducer(token, messageType) {
  SetAdminMethod(false);
  GetHL7Message().SetWordwrap(false);
}

void TSPRBase::Clear() {
  TRDTProducer::Clear();
  FReply.Clear();
}

TRef<ISPR> TSPRBase::BuildSPRMessage(const std::string& triggerEvent,
                                     const std::string& queryTag,
                                     const std::string& procedureName) {
  Clear();
  GetHL7Decoder().SetIndividualMessages(false);
  Container().AddMSH("SPQ", triggerEvent);
  return Container().AddSPR(queryTag, procedureName, std::string());
}

void TSPRBase::AddInputParams(const std::string& fieldName,
                              const std::vector<std::string>& params) {
  HALYARD_ASSERT(GetHL7Decoder().GetCount() >= 2, "Assertion failure");
  TRef<ISPR> spr = Supports<ISPR>(GetHL7Decoder().GetSegment(1));
  HALYARD_ASSERT(spr != nullptr, "Assertion failure");
  WriteSPRParameter(Container(), spr->GetInput_Param_List_Count() + 1, fieldName, params);
}

void TSPRBase::AddInputParam(const std::string& fieldName, const std::string& value) {
  AddInputParams(fieldName, {value});
}

TRef<IMSH> TSPRBase::GetMSH() {
  TRef<IMSH> msh = Supports<IMSH>(GetHL7Decoder().GetSegment(0));
  HALYARD_ASSERT(msh != nullptr, kExpectingMSHSegment);
  return msh;
}

TRef<IRDF> TSPRBase::GetRDF() {
  HALYARD_ASSERT(FReply.RDF_Index >= 0, "Assertion failure");
  TRef<IRDF> rdf = Supports<IRDF>(GetHL7Decoder().GetSegment(FReply.RDF_Index));
  HALYARD_ASSERT(rdf != nullptr, kExpectingRDFSegment);
  return rdf;
}

TRef<IRDT> TSPRBase::GetRDT(std::int32_t index) {
  HALYARD_ASSERT(FReply.RDT_Start >= 0, "Assertion failure");
  const std::int32_t position = FReply.RDT_Start + index;
  TRef<IRDT> row;
  if (index >= 0 && position < GetHL7Decoder().GetCount())
    row = Supports<IRDT>(GetHL7Decoder().GetSegment(position));
  HALYARD_ASSERT(row != nullptr, kExpectingRDTSegment);
  return row;
}

std::string TSPRBase::GetFieldValue(std::int32_t rowIndex, const std::string& fieldName) {
  if (rowIndex < 0 || rowIndex >= FReply.RDT_Count) return {};
  TRef<IRDF> rdf = GetRDF();
  const std::int32_t columns = rdf->GetColumn_Desc_Count();
  for (std::int32_t column = 0; column < columns; ++column) {
    if (SameText(rdf->GetColumn_Desc(column)->GetHL7ItemNumber(), fieldName))
      return GetRDT(rowIndex)->GetField_Value(column);
  }
  return {};
}

void TSPRBase::ProcessResponse() {
  // The row and RDF positions stay as the last Clear left them until the check notes new ones.
  Container().Clear();
  if (Terminated()) return;
  Container().LoadFromString(GetResponse());
  CheckResponse();
}

void TSPRBase::CheckResponse() {
  THL7MsgTranslator& decoder = GetHL7Decoder();
  decoder.SetIndividualMessages(true);
  if (decoder.MessageCount() != 1)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ValidationError>(),
                                      kOneRPCResponse);
  decoder.SetMessageIndex(0);
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 2; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (SameText(name, "QAK")) {
      TRef<IQAK> qak = Supports<IQAK>(decoder.GetSegment(index));
      const std::string status = qak ? qak->GetQuery_Response_Status() : std::string();
      if (status != "OK" && status != "NF")
        ExceptionFactory().RaiseException(this, ExceptionClass<EHL7FailedMethod>(),
                                          kServerRejectedCall);
    } else if (SameText(name, "ERR")) {
      ExceptionFactory().RaiseExceptionFromERR(
          this, ERRSegmentSource(Supports<IERR>(decoder.GetSegment(index))));
    } else if (name == "RDF") {
      FReply.RDF_Index = index;
    } else if (name == "RDT") {
      if (FReply.RDT_Start < 0) FReply.RDT_Start = index;
      ++FReply.RDT_Count;
      FReply.RDT_Positions.push_back(index);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Entity-identifier calls and the comment retrieval
// ---------------------------------------------------------------------------------------------

TEIBaseProducer::TEIBaseProducer(std::int32_t token, const TRef<IHL7EI>& ei)
    : TSPRBase(token, THL7MessageType::mtORU_W) {
  if (!ei) return;
  TRef<IHL7EI> own = GetID();
  own->SetEntityIdentifier(ei->GetEntityIdentifier());
  own->SetNameSpaceID(ei->GetNameSpaceID());
  own->SetUniversalID(ei->GetUniversalID());
  own->SetUniversalIDType(ei->GetUniversalIDType());
}

TRef<IOBX> TOBXSequence::GetOBX() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FIndex < 0 || FIndex >= static_cast<std::int32_t>(FItems.size())) return nullptr;
  return FItems[FIndex];
}

std::int32_t TOBXSequence::GetOBXCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<std::int32_t>(FItems.size());
}

std::int32_t TOBXSequence::GetOBXIndex() {
  std::lock_guard<std::mutex> guard(FLock);
  return FIndex;
}

void TOBXSequence::SetOBXIndex(std::int32_t value) {
  std::lock_guard<std::mutex> guard(FLock);
  FIndex = value;
}

void TOBXSequence::Add(const TRef<IOBX>& obx) {
  std::lock_guard<std::mutex> guard(FLock);
  FItems.push_back(obx);
}

TRef<IOBX> TOBXSequence::Item(std::int32_t index) {
  std::lock_guard<std::mutex> guard(FLock);
  if (index < 0 || index >= static_cast<std::int32_t>(FItems.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[index];
}

TResultCommentRetrieve::TResultCommentRetrieve(const TRef<IHL7EI>& ei) : TEIBaseProducer(0, ei) {}

void TResultCommentRetrieve::ProduceHL7Now() {
  BuildSPRMessage(kResultCommentTrigger, kResultCommentQueryTag, kResultCommentProcedure);
  TRef<IHL7EI> ei = GetID();
  AddInputParams("", {ei->GetEntityIdentifier(), ei->GetNameSpaceID(), ei->GetUniversalID(),
                      ei->GetUniversalIDType()});
}

void TResultCommentRetrieve::ProcessResponse() {
  TSPRBase::ProcessResponse();
  LoadResponse(false);
  TRef<TOBXSequence> comments = MakeRef<TOBXSequence>();
  THL7MsgTranslator& decoder = GetHL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 2; index < count; ++index) {
    if (decoder.GetSegmentName(index) != "OBX") continue;
    if (TRef<IOBX> obx = Supports<IOBX>(decoder.GetSegment(index))) comments->Add(obx);
  }
  FServerResponse = comments;
}

}  // namespace halyard
