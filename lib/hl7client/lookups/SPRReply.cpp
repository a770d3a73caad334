// The shared reply walk and parameter writing of the stored-procedure components.
#include "hl7client/lookups/SPRReply.h"

#include "connection/RemoteProcedure.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/IERRGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr std::int32_t kSPRSegment = 1;
constexpr std::int32_t kParameterField = 4;

}  // namespace

void TSPRReplyIndex::Clear() {
  RDF_Index = -1;
  RDT_Count = 0;
  RDT_Start = -1;
  RDT_Positions.clear();
}

void TSPRReplyIndex::Walk(THL7ComboBase& reply, bool rejectAtOnce) {
  RDT_Start = -1;
  RDT_Count = 0;
  RDT_Positions.clear();
  THL7MsgTranslator& decoder = reply.HL7Decoder();
  decoder.SetIndividualMessages(true);
  if (decoder.MessageCount() != 1)
    ExceptionFactory().RaiseException(&reply, ExceptionClass<EHL7ValidationError>(),
                                      kOneRPCResponse);
  decoder.SetMessageIndex(0);
  bool rejected = false;
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 2; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (SameText(name, "QAK")) {
      TRef<IQAK> qak = Supports<IQAK>(decoder.GetSegment(index));
      if (qak && qak->GetQuery_Response_Status() != "OK") rejected = true;
      if (rejected && rejectAtOnce) break;
    } else if (SameText(name, "ERR")) {
      TRef<IERR> err = Supports<IERR>(decoder.GetSegment(index));
      if (err) ExceptionFactory().RaiseExceptionFromERR(&reply, ERRSegmentSource(err));
    } else if (SameText(name, "RDF")) {
      RDF_Index = index;
    } else if (SameText(name, "RDT")) {
      if (RDT_Start < 0) RDT_Start = index;
      ++RDT_Count;
      RDT_Positions.push_back(index);
    }
  }
  if (rejected)
    ExceptionFactory().RaiseException(&reply, ExceptionClass<EHL7FailedMethod>(),
                                      kServerRejectedCall);
}

TRef<IRDF> TSPRReplyIndex::RDF(THL7ComboBase& reply) const {
  HALYARD_ASSERT(RDF_Index >= 0, "Assertion failure");
  return Supports<IRDF>(reply.HL7Decoder().GetSegment(RDF_Index));
}

TRef<IRDT> TSPRReplyIndex::Row(THL7ComboBase& reply, std::int32_t index) const {
  HALYARD_ASSERT(RDT_Start >= 0, kNoRDTSegments);
  // The same as the index-th segment after the first RDT while the rows stand together, and
  // still a row when the server puts another segment between them.
  HALYARD_ASSERT(index >= 0 && index < static_cast<std::int32_t>(RDT_Positions.size()),
                 kNotAnRDTSegment);
  TRef<IRDT> row = Supports<IRDT>(reply.HL7Decoder().GetSegment(RDT_Positions[index]));
  HALYARD_ASSERT(row != nullptr, kNotAnRDTSegment);
  return row;
}

void WriteSPRParameter(THL7ComboBase& request, std::int32_t repeat, const std::string& fieldName,
                       const std::vector<std::string>& values) {
  HALYARD_ASSERT(request.HL7Decoder().GetCount() >= 2, "Assertion failure");
  IHL7Message& message = *request.HL7Message().InterfacedMessage();
  if (!fieldName.empty())
    PutHL7FieldText(message, kSPRSegment, kParameterField, 1, 0, fieldName, repeat);
  if (values.size() == 1) {
    if (!values[0].empty())
      PutHL7FieldText(message, kSPRSegment, kParameterField, 2, 0, values[0], repeat);
    return;
  }
  for (std::size_t item = 0; item < values.size(); ++item)
    PutHL7FieldText(message, kSPRSegment, kParameterField, 2, static_cast<std::int32_t>(item) + 1,
                    values[item], repeat);
}

}  // namespace halyard
