// A reply as a messaging server sends it to a query: the acknowledgement names the query's
// control ID (MSA-2) and the query acknowledgement its tag (QAK-1). For the test doubles that
// answer queries with scripted or computed text. Header-only, on the standard library alone.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace halyard {

namespace serveranswer {

// The segments of an ER7 text, each with the separator that ends it ("" for the last).
inline std::vector<std::pair<std::string, std::string>> ER7Lines(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.emplace_back(text.substr(start), "");
      break;
    }
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    lines.emplace_back(text.substr(start, end - start), text.substr(end, next - end));
    start = next;
  }
  return lines;
}

// Field `index` of a segment line (MSH counted from its field separator, as MSH-10 is 9 bars in).
inline std::string LineField(const std::string& line, int index) {
  std::size_t start = 0;
  for (int field = 0; field < index; ++field) {
    start = line.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return line.substr(start, line.find('|', start) - start);
}

// `line` with field `index` replaced by `value` (the bars it lacks added).
inline std::string WithLineField(const std::string& line, int index, const std::string& value) {
  std::string result = line;
  std::size_t start = 0;
  for (int field = 0; field < index; ++field) {
    const std::size_t bar = result.find('|', start);
    if (bar == std::string::npos) {
      result += '|';
      start = result.size();
    } else {
      start = bar + 1;
    }
  }
  const std::size_t end = result.find('|', start);
  return result.replace(start, (end == std::string::npos ? result.size() : end) - start, value);
}

}  // namespace serveranswer

// `reply` as a server answers `request`: when the request is a query (a message with a QRD, VTQ
// or SPR), each MSA-2 becomes its MSH-10 and, for a virtual-table query with VTQ-1 set, each
// QAK-1 that tag (a remote call's QAK-1 may carry the call's data and stays). Any other request
// leaves the reply as it is.
inline std::string AnswerAsServer(const std::string& request, const std::string& reply) {
  std::string controlID;
  std::string tag;
  bool query = false;
  bool header = false;
  // Segment names in any letter case, as the message model reads them.
  const auto nameOf = [](const std::string& line) {
    std::string name = line.substr(0, 3);
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
  };
  for (const auto& [line, separator] : serveranswer::ER7Lines(request)) {
    const std::string name = nameOf(line);
    if (name == "MSH" && !header) {
      header = true;
      controlID = serveranswer::LineField(line, 9);
    } else if (name == "QRD" || name == "SPR") {
      query = true;
    } else if (name == "VTQ") {
      query = true;
      if (tag.empty()) tag = serveranswer::LineField(line, 1);
    }
  }
  if (!query || !header) return reply;
  std::string answer;
  for (const auto& [line, separator] : serveranswer::ER7Lines(reply)) {
    const std::string name = nameOf(line);
    const bool segment = line.size() == 3 || (line.size() > 3 && line[3] == '|');
    if (segment && name == "MSA")
      answer += serveranswer::WithLineField(line, 2, controlID);
    else if (segment && !tag.empty() && name == "QAK")
      answer += serveranswer::WithLineField(line, 1, tag);
    else
      answer += line;
    answer += separator;
  }
  return answer;
}

// `kept` as the practice's server answers the patient history query with it: a header of its
// own under the kept message's type (MSH-9), then `framing` (the acknowledgement, an echoed
// query), then every segment of the kept message but its header.
inline std::string HistoryQueryAnswer(const std::string& kept, const std::string& framing) {
  const std::vector<std::pair<std::string, std::string>> lines = serveranswer::ER7Lines(kept);
  if (lines.empty()) return framing;
  std::string answer = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||" +
                       serveranswer::LineField(lines[0].first, 8) + "|R77|P|2.3.1\r" + framing;
  for (std::size_t index = 1; index < lines.size(); ++index)
    answer += lines[index].first + lines[index].second;
  return answer;
}

}  // namespace halyard
