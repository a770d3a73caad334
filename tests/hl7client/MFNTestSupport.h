// Helpers of the master-file tests: a message's ER7 text taken apart into segments and fields,
// and reply texts of the server.
#pragma once

#include <string>
#include <vector>

namespace halyard {

// The segments of an ER7 text, each split at "|" (for MSH, field 1 is the separator itself, so
// index N is MSH-N as for every other segment).
class TER7Fields {
 public:
  explicit TER7Fields(const std::string& message) {
    std::size_t start = 0;
    while (start < message.size()) {
      std::size_t end = message.find('\r', start);
      if (end == std::string::npos) end = message.size();
      const std::string line = message.substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      std::vector<std::string> fields;
      std::size_t at = 0;
      while (true) {
        const std::size_t bar = line.find('|', at);
        fields.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
      if (fields[0] == "MSH") fields.insert(fields.begin() + 1, "|");
      FSegments.push_back(std::move(fields));
    }
  }
  std::size_t Count() const { return FSegments.size(); }
  std::string Name(std::size_t segment) const { return FSegments.at(segment).at(0); }
  // Field `field` of segment `segment`; "" past the last field.
  std::string Field(std::size_t segment, std::size_t field) const {
    const std::vector<std::string>& fields = FSegments.at(segment);
    return field < fields.size() ? fields[field] : std::string();
  }
  std::vector<std::string> Names(std::size_t from = 0) const {
    std::vector<std::string> names;
    for (std::size_t index = from; index < FSegments.size(); ++index)
      names.push_back(FSegments[index][0]);
    return names;
  }

 private:
  std::vector<std::vector<std::string>> FSegments;
};

inline constexpr const char* kMFAHeader = "MSH|^~\\&|SRV|FAC||C|20240601||MFK^M01|R1|P|2.3.1\r";

// A reply of the server: its header and `segments`.
inline std::string MFAReply(const std::string& segments = "MSA|AA\rMFA|MAD|1||S\r") {
  return kMFAHeader + segments;
}

}  // namespace halyard
