// Messages and segment objects for the object-model tests: a message parsed from ER7 text, and
// a segment object of the generated test classes (tests/hl7/tables) seen through interface I.
#pragma once

#include <cstdint>
#include <string>

#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7test/HL7TestClassesGen.h"

namespace halyard {

inline TRef<THL7_Message> ParsedMessage(const std::string& text) {
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(text);
  return message;
}

// The object the registry makes for "THL7" + `segmentID` over segment `index`, or null when it
// does not serve I.
template <class I>
TRef<I> SegmentFor(const TRef<THL7_Message>& message, const std::string& segmentID,
                   std::int32_t index = 1) {
  RegisterHL7TestClasses();
  TRef<THL7MessageSegment> segment =
      CreateHL7Segment("THL7" + segmentID, TRef<IHL7Message>(message));
  segment->SetSegmentIndex(index);
  return Supports<I>(segment);
}

}  // namespace halyard
