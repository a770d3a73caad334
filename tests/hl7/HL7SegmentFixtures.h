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

// The smallest message header the segment tests put before their segments.
inline constexpr const char* kTestHeader = "MSH|^~\\&|A\r";

// A message of a plain header ("MSH|^~\\&|A") followed by `segments` (CR between segments).
inline TRef<THL7_Message> MessageWithSegments(const std::string& segments) {
  return ParsedMessage(kTestHeader + segments + "\r");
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

// The text of segment `index` of `message`, read through the library's object for it.
inline std::string LibrarySegmentText(const TRef<THL7_Message>& message, std::int32_t index) {
  return LibrarySegment<IHL7Segment>(message, message->GetSegmentName(index), index)
      ->GetSegmentString();
}

}  // namespace halyard
