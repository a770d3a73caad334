// The translator walk the HL7 benchmarks share: each message of a batch selected in turn and
// field 3 of each of its segments read through the segment objects.
#pragma once

#include <cstddef>

#include "hl7/model/HL7MsgTran.h"

namespace halyard {

inline std::size_t SelectEachMessageAndReadSegments(THL7MsgTranslator& translator) {
  std::size_t total = 0;
  const int messages = translator.MessageCount();
  for (int m = 0; m < messages; ++m) {
    translator.SetMessageIndex(m);
    const int count = translator.Count();
    for (int s = 0; s < count; ++s) {
      TRef<IHL7Segment> segment = Supports<IHL7Segment>(translator.GetSegment(s));
      total += segment->ReadValue(3, 0, 1, 0).size();
    }
  }
  return total;
}

}  // namespace halyard
