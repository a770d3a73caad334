// Small builders for "zero or more" elements of the built-in message structures.
#pragma once

#include <memory>
#include <string>

#include "collections/StructureGrammar.h"

namespace halyard {

// {[name]}: a repeating node over an optional node over a defined node accepting `name`.
std::unique_ptr<TStructureNode> RepeatOptional(const std::string& name);
// {[node]}: `node` wrapped in an optional node inside a repeating node.
std::unique_ptr<TStructureNode> RepeatOptionalNode(std::unique_ptr<TStructureNode> node);

}  // namespace halyard
