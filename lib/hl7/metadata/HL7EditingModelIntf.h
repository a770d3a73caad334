// What the segment metadata asks of the editing model that owns it. The editing model of the
// order-entry layer implements it; the metadata keeps a plain pointer (the model owns the
// metadata objects and outlives them).
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7MetadataModel : public virtual IInterface {
 public:
  // The segment object of the first segment named `segmentName` in the edited message. Raises
  // EHL7ParameterError "Segment not present: %s" (the name for %s) when the message has none;
  // null when the message gives no segment object at that line.
  virtual TRef<IInterface> MetadataSegment(const std::string& segmentName) = 0;
  // The EHR past-history table that the PID paths read; null where the model has none.
  virtual TRef<IInterface> EHRPastHistory() = 0;
};

// EHL7ParameterError "Segment not present: %s" with `segmentName`, for implementations.
[[noreturn]] void RaiseSegmentNotPresent(const std::string& segmentName);

}  // namespace halyard
