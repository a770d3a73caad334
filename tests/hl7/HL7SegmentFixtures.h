// Segment objects of the library's classes over a parsed message, for the segment tests.
#pragma once

#include <cstdint>
#include <string>

#include "HL7TestSegments.h"
#include "hl7/RegisterHL7.h"

namespace halyard {

// A message that takes its separators from the header of `text`.
inline TRef<THL7_Message> ParsedWithSeparators(const std::string& text) {
  auto message = MakeRef<THL7_Message>();
  message->SetReadDelimitors(true);
  message->SetHL7MessageString(text);
  return message;
}

// A message of a plain header ("MSH|^~\\&|A") followed by `segments` (CR between segments).
inline TRef<THL7_Message> MessageWithSegments(const std::string& segments) {
  return ParsedMessage("MSH|^~\\&|A\r" + segments + "\r");
}

// The object the library's registry makes for "THL7" + `segmentID` over segment `index` of
// `message`, seen through I (null when it does not serve I).
template <class I>
TRef<I> LibrarySegment(const TRef<THL7_Message>& message, const std::string& segmentID,
                       std::int32_t index) {
  RegisterHL7();
  TRef<THL7MessageSegment> segment =
      CreateHL7Segment("THL7" + segmentID, TRef<IHL7Message>(message));
  segment->SetSegmentIndex(index);
  return Supports<I>(segment);
}

}  // namespace halyard
