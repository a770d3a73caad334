// The producer base and its reply check.
#include "hl7client/lookups/HL7Producer.h"

#include "core/StrCase.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7MsgEncodings.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Puts the translator's selection back however the check ends.
class TProducerSelectionRestore {
 public:
  explicit TProducerSelectionRestore(THL7MsgTranslator& decoder)
      : FDecoder(decoder),
        FIndividual(decoder.IndividualMessages()),
        FMessageIndex(decoder.MessageIndex()) {}
  ~TProducerSelectionRestore() {
    try {
      FDecoder.SetIndividualMessages(FIndividual);
      if (FIndividual && FMessageIndex >= 0) FDecoder.SetMessageIndex(FMessageIndex);
    } catch (...) {
      // A destructor never throws; the selection stays where the check left it.
    }
  }

 private:
  THL7MsgTranslator& FDecoder;
  bool FIndividual;
  std::int32_t FMessageIndex;
};

}  // namespace

THL7Producer::THL7Producer(std::int32_t token, THL7MessageType messageType)
    : THL7Executer(token, messageType),
      FContainer(std::make_unique<THL7ComboBase>()),
      FID(MakeRef<TDefaultEI>()) {}

THL7Producer::~THL7Producer() = default;

THL7MsgTranslator& THL7Producer::GetHL7Decoder() {
  return FContainer->HL7Decoder();
}

THL7Message& THL7Producer::GetHL7Message() {
  return FContainer->HL7Message();
}

void THL7Producer::Clear() {
  FContainer->Clear();
}

std::string THL7Producer::HL7MessageAsString() {
  ProduceHL7Now();
  return FContainer->HL7Message().HL7MessageString();
}

void THL7Producer::PrepareHL7ToSend() {
  ProduceHL7Now();
  if (AdminMethod()) return;
  SetHL7ToSend(FContainer->HL7Message().UpdateMSHEncodingAndGetHL7MessageRawString(teUTF8));
}

void THL7Producer::LoadResponse(bool emptyResponse) {
  Clear();
  FContainer->LoadFromString(GetResponse());
  if (emptyResponse) SetResponse(std::string());
  CheckResponse();
}

void CheckReplyAcknowledgements(
    THL7MsgTranslator& decoder, TObject* sender,
    const std::function<void(std::int32_t index, const std::string& name)>& eachSegment) {
  TProducerSelectionRestore restore(decoder);
  decoder.SetIndividualMessages(true);
  const std::int32_t messages = decoder.MessageCount();
  for (std::int32_t messageIndex = 0; messageIndex < messages; ++messageIndex) {
    decoder.SetMessageIndex(messageIndex);
    const std::int32_t count = decoder.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      const std::string name = decoder.GetSegmentName(index);
      if (SameText(name, "ERR")) {
        ExceptionFactory().RaiseExceptionFromERR(
            sender, ERRSegmentSource(Supports<IERR>(decoder.GetSegment(index))));
      }
      if (SameText(name, "MSA")) {
        TRef<IMSA> msa = Supports<IMSA>(decoder.GetSegment(index));
        if (msa && msa->GetAcknowledgement_Code() != "AA") {
          if (index + 1 < count && decoder.GetSegmentName(index + 1) == "ERR") {
            ExceptionFactory().RaiseExceptionFromERR(
                sender, ERRSegmentSource(Supports<IERR>(decoder.GetSegment(index + 1))));
          }
          ExceptionFactory().RaiseException(sender, ExceptionClass<EHL7FailedMethod>(),
                                            msa->GetError_Condition()->GetText());
        }
      }
      if (eachSegment) eachSegment(index, name);
    }
  }
}

void THL7Producer::CheckResponse() { CheckReplyAcknowledgements(FContainer->HL7Decoder(), this); }

}  // namespace halyard
