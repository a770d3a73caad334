// Builders for "zero or more" elements.
#include "hl7/structures/RepeatOptional.h"

namespace halyard {

std::unique_ptr<TStructureNode> RepeatOptional(const std::string& name) {
  return RepeatOptionalNode(std::make_unique<TDefinedNode>(name));
}

// Built from the inside out. Each AddNode receives its node by move, so `node` and `optional` are
// empty afterwards and the caller owns the whole tree through the result.
std::unique_ptr<TStructureNode> RepeatOptionalNode(std::unique_ptr<TStructureNode> node) {
  auto optional = std::make_unique<TOptionalNode>();
  optional->AddNode(std::move(node));
  auto repeating = std::make_unique<TRepeatingNode>();
  repeating->AddNode(std::move(optional));
  return repeating;
}

}  // namespace halyard
