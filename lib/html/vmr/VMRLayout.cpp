// The sub-IDs of the clinical-history record's nodes.
#include "html/vmr/VMRLayout.h"

namespace halyard {

std::string VMRNodeSubID(const TVMRNode& node, std::initializer_list<int> positions) {
  std::string subID;
  subID.reserve(node.SubID.size() + 4);
  const int* nextPosition = positions.begin();
  for (char ch : node.SubID) {
    // For "1.4.4.1.#.8.#.1" the positions 2 and 3 give "1.4.4.1.2.8.3.1"; with 2 alone the second
    // mark stays.
    if (ch == kVMRPositionMark && nextPosition != positions.end())
      subID += std::to_string(*nextPosition++);
    else
      subID += ch;
  }
  return subID;
}

std::string VMRListSubID(const TVMRNode& node, std::initializer_list<int> positions) {
  const std::size_t mark = node.SubID.rfind(kVMRPositionMark);
  // The test for zero keeps mark - 1 below from wrapping around.
  if (mark == std::string_view::npos || mark == 0) return std::string(node.SubID);
  // In "1.9.1.#.1" the mark is at index 6, so five characters remain: "1.9.1".
  const TVMRNode list(node.SubID.substr(0, mark - 1), node.ValueType, node.Identifier);
  return VMRNodeSubID(list, positions);
}

}  // namespace halyard
