// The message header segment (MSH): the generated fields with the separators, which belong to the
// message rather than to the segment.
#pragma once

#include <string>

#include "hl7/THL7MSHGen.h"

namespace halyard {

class IHL7Message;

// The message's component, repetition, escape and sub-component characters in that order
// (normally "^~\&"); empty for a null message.
std::string HL7EncodingCharacters(IHL7Message* message);
// The message's field separator as text; empty for a null message.
std::string HL7FieldSeparator(IHL7Message* message);
// Writes the message's encoding characters into field index 1 of a header segment (MSH, FHS,
// BHS), whatever text the caller tried to set.
void HL7RefreshEncodingField(THL7MessageSegment& segment, IHL7Message* message);

class THL7MSH : public THL7MSHGen {
 public:
  using THL7MSHGen::THL7MSHGen;
  std::string GetField_Separator() override;
  // Ignores value: MSH-2 shows the message's own encoding characters again.
  void SetField_Separator(const std::string& value) override;
  std::string GetEncoding_Characters() override;
  // Ignores value, like SetField_Separator.
  void SetEncoding_Characters(const std::string& value) override;
};

}  // namespace halyard
