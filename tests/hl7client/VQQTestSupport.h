// Helpers of the virtual-table query tests: tabular replies, the VTQ line of a request and small
// string lists.
#pragma once

#include <initializer_list>
#include <string>

#include "core/StringList.h"

namespace halyard {

inline constexpr const char* kTBRTestHeader =
    "FHS|^~\\&|A|B||C|20240601||F1\rBHS|^~\\&|A|B||C|20240601||B1\r"
    "MSH|^~\\&|SRV|FAC||C|20240601||TBR|R1|P|2.3.1\rMSA|AA\rQAK|T1|OK\r";
inline constexpr const char* kErrorReply = "MSH|^~\\&|S|F||C|2024||ACK|R|P|2.3.1\rMSA|AE\r";

// A tabular reply batch holding `segments` after the header, query status included.
inline std::string TBRBatch(const std::string& segments) {
  return std::string(kTBRTestHeader) + segments + "BTS\rFTS\r";
}

// The first line of `text` that is the segment `name`, or "".
inline std::string SegmentLine(const std::string& text, const std::string& name) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind(name + "|", 0) == 0 || line == name) return line;
    start = end + 1;
  }
  return {};
}

// The VTQ line of a request with VTQ-1 (a fresh control ID each time) blanked.
inline std::string VTQWithoutTag(const std::string& text) {
  std::string line = SegmentLine(text, "VTQ");
  const std::size_t first = line.find('|');
  const std::size_t second = line.find('|', first + 1);
  if (first == std::string::npos || second == std::string::npos) return line;
  return line.erase(first + 1, second - first - 1);
}

inline TStringList StringListOf(std::initializer_list<const char*> items) {
  TStringList list;
  for (const char* item : items) list.Add(item);
  return list;
}

}  // namespace halyard
