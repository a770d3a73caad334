// A message with one plain segment (index 1) on which the data-type tests place their objects,
// and a read of any place through the message's own cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HL7TestSegments.h"

namespace halyard {

struct TTypeHost {
  explicit TTypeHost(const std::string& segmentText)
      : Message(ParsedMessage("MSH|^~\\&|A\r" + segmentText + "\r")),
        Segment(CreateHL7Segment("THL7ZXX", TRef<IHL7Message>(Message))) {
    Segment->SetSegmentIndex(1);
  }

  std::string Read(std::int32_t field, std::int32_t repeat, std::int32_t component,
                   std::int32_t subComponent) {
    Message->ClearFieldPosition();
    Message->SetHL7SegmentIndex(1);
    Message->SetHL7Field(field);
    Message->SetHL7RepeatNo(repeat);
    Message->SetHL7Component(component);
    Message->SetHL7SubComponent(subComponent);
    return Message->GetHL7FieldText();
  }

  // A data-type object of class T on `field` of the segment.
  template <class T>
  std::unique_ptr<T> Make(std::int32_t field) {
    auto object = std::make_unique<T>(Segment.get());
    object->SetFieldNumber(field);
    return object;
  }

  TRef<THL7_Message> Message;
  TRef<THL7MessageSegment> Segment;
};

}  // namespace halyard
