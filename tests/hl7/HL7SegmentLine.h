// Segment lines written by field number, for tests of segments with many or far-off fields.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace halyard {

// The ER7 line of segment `segmentID` holding `fields` (field number -> text) and nothing else.
inline std::string SegmentLine(const std::string& segmentID,
                               const std::map<std::int32_t, std::string>& fields) {
  std::string line = segmentID;
  std::int32_t last = 0;
  for (const auto& [number, text] : fields) {
    line.append(static_cast<std::size_t>(number - last), '|');
    line += text;
    last = number;
  }
  return line;
}

}  // namespace halyard
