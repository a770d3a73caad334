// The message header segment (MSH).
#include "hl7/segments/HL7MSHMessageObjects.h"

#include "hl7/er7/HL7DecoderIntf.h"

namespace halyard {

// Answers the separator fields of a header segment from the message, which holds the characters,
// so a value passed to a setter is dropped and the stored field is rewritten from the message.
std::string HL7EncodingCharacters(IHL7Message* message) {
  if (!message) return {};
  return {message->GetComponent_Sep(), message->GetRepetition_Sep(), message->GetEscape_Char(),
          message->GetSubComponent_Sep()};
}

std::string HL7FieldSeparator(IHL7Message* message) {
  if (!message) return {};
  return std::string(1, message->GetField_Sep());
}

void HL7RefreshEncodingField(THL7MessageSegment& segment, IHL7Message* message) {
  // Repeat 1 of field index 1 is selected before the write, and the segment stays positioned there
  // afterwards.
  segment.SetRepeatNo(1);
  segment.SetFieldNumber(1);
  segment.SetHL7Value(HL7EncodingCharacters(message), 0, 0);
}

std::string THL7MSH::GetField_Separator() { return HL7FieldSeparator(Message()); }

void THL7MSH::SetField_Separator(const std::string&) { HL7RefreshEncodingField(*this, Message()); }

std::string THL7MSH::GetEncoding_Characters() { return HL7EncodingCharacters(Message()); }

void THL7MSH::SetEncoding_Characters(const std::string&) { HL7RefreshEncodingField(*this, Message()); }

}  // namespace halyard
