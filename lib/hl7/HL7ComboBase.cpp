// The message container: a message component and its translator.
#include "hl7/HL7ComboBase.h"

#include "hl7/HL7DecoderComponent.h"
#include "hl7/HL7MsgTran.h"

namespace halyard {

THL7ComboBase::THL7ComboBase(TComponent* owner)
    : TComponent(owner),
      FHL7Message(std::make_unique<THL7Message>()),
      FHL7Decoder(std::make_unique<THL7MsgTranslator>()) {
  FHL7Decoder->SetMessageComponent(FHL7Message.get());
}

THL7ComboBase::~THL7ComboBase() {
  FHL7Decoder.reset();
  FHL7Message.reset();
}

void THL7ComboBase::Clear() {
  // The translator lets go of the message and its pooled segments first, so the component
  // clears in place unless segment objects are still held outside.
  FHL7Decoder->SetMessageComponent(nullptr);
  FHL7Message->Clear();
  FHL7Decoder->SetMessageComponent(FHL7Message.get());
  FHL7Decoder->SetIndividualMessages(false);
}

TRef<IInterface> THL7ComboBase::AddSegment(const std::string& segmentName) {
  return FHL7Decoder->GetSegment(FHL7Decoder->AddSegment(segmentName, false));
}

TRef<IInterface> THL7ComboBase::SegmentHolder(const std::string& segmentName,
                                              const TRef<IInterface>& segment) {
  if (segment) return segment;
  THL7ComboBase container;
  return container.AddSegment(segmentName);
}

}  // namespace halyard
