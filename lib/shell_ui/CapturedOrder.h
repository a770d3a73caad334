// An order built from a captured print job, made the practice's own before it is sent: its
// facilities become the practice's facility where the printing program left them unknown; and
// the words that tell a person whom and what it orders.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;
class THL7ComboBase;

// For every segment in order: MSH-4 becomes a copy of `facility`; ORC-4 and ORC-2 take it where
// their own HD part is not valid, and ORC-21's organisation name becomes its namespace ID; OBR-2
// takes it where its HD part is not valid. Other segments are left alone.
void FixOrderFacilities(THL7ComboBase& order, const TRef<IHL7HD>& facility);

inline constexpr const char* kCapturedOrderNoName = "a patient without a name";
inline constexpr const char* kCapturedOrderNoTest = "no test named";

// The patient (the first PID's first name as people read it, else its first identifier, else
// kCapturedOrderNoName) and the tests (each OBR-4's text, else its identifier, joined by ", ";
// kCapturedOrderNoTest when none).
struct TCapturedOrderSummary {
  std::string Patient = kCapturedOrderNoName;
  std::string Tests = kCapturedOrderNoTest;
};
TCapturedOrderSummary SummariseCapturedOrder(THL7ComboBase& order);

}  // namespace halyard
