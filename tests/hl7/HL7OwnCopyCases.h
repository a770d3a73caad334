// Shared checks for segments whose HL7Assign runs a copy routine of their own unit (OM1, OM5, TXA,
// RXD).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "HL7SegmentFixtures.h"

namespace halyard {

// The library's object for segment `index` (the first after the header by default) seen as I.
template <class I>
TRef<I> Segment(const TRef<THL7_Message>& message, const std::string& id, std::int32_t index = 1) {
  return LibrarySegment<I>(message, id, index);
}

// A copy case: Source copied over Dest gives Expected.
struct TOwnCopyCase {
  const char* Name;
  std::string Source;
  std::string Dest;
  std::string Expected;
};

// One copy case: `source` copied over `dest` by HL7Assign gives `expected`, with and without
// customWrite; a copy onto the same segment, through HL7Assign or `routine`, changes nothing.
template <class I>
void ExpectOwnRoutineCopy(const std::string& id, const std::string& source, const std::string& dest,
                          const std::string& expected,
                          void (*routine)(const TRef<I>&, const TRef<I>&)) {
  auto sourceMessage = MessageWithSegments(source);
  for (bool customWrite : {false, true}) {
    SCOPED_TRACE(customWrite ? "customWrite" : "no customWrite");
    auto destMessage = MessageWithSegments(dest);
    Segment<IHL7Assign>(destMessage, id)
        ->HL7Assign(Segment<IInterface>(sourceMessage, id), customWrite, THL7Version::hl7v2_5);
    EXPECT_EQ(destMessage->GetHL7SegmentString(1), expected);
  }
  auto same = MessageWithSegments(dest);
  Segment<IHL7Assign>(same, id)->HL7Assign(Segment<IInterface>(same, id), true,
                                           THL7Version::hl7v2_3_1);
  routine(Segment<I>(same, id), Segment<I>(same, id));
  EXPECT_EQ(same->GetHL7SegmentString(1), dest);
}

}  // namespace halyard
