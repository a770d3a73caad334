// The sub-IDs of the clinical-history record's nodes.
#include "html/vmr/VMRLayout.h"

namespace halyard {

std::string VMRNodeSubID(const TVMRNode& node, std::initializer_list<int> positions) {
  std::string subID;
  subID.reserve(node.SubID.size() + 4);
  const int* nextPosition = positions.begin();
  for (char ch : node.SubID) {
    if (ch == kVMRPositionMark && nextPosition != positions.end())
      subID += std::to_string(*nextPosition++);
    else
      subID += ch;
  }
  return subID;
}

}  // namespace halyard
