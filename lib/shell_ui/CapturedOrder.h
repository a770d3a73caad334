// An order built from a captured print job, made the practice's own before it is sent: its
// facilities become the practice's facility where the printing program left them unknown.
#pragma once

#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;
class THL7ComboBase;

// For every segment in order: MSH-4 becomes a copy of `facility`; ORC-4 and ORC-2 take it where
// their own HD part is not valid, and ORC-21's organisation name becomes its namespace ID; OBR-2
// takes it where its HD part is not valid. Other segments are left alone.
void FixOrderFacilities(THL7ComboBase& order, const TRef<IHL7HD>& facility);

}  // namespace halyard
