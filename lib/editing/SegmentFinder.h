// Where each segment name stands in a message container, so that the editing model finds its
// skeleton segments by name without walking the message.
#pragma once

#include <string>

#include "core/StringList.h"

namespace halyard {

class THL7ComboBase;

class TSegmentFinder {
 public:
  TSegmentFinder() = default;

  // Rebuilds the map from the container's segments; a name that occurs more than once keeps
  // the index of its first occurrence.
  void ParseCombo(THL7ComboBase& combo);
  // The index kept for `segmentName` (case ignored); -1 when the name is unknown or its entry is
  // no whole number.
  int SegmentIndex(const std::string& segmentName) const;
  void SetSegmentIndex(const std::string& segmentName, int index);

 private:
  // name=index lines.
  TStringList FSegmentList;
};

}  // namespace halyard
