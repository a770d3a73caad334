// Ownership of free light-model nodes and the walk over a subtree for the lightweight DOM.
#include "XML/ebDOMTracking.h"

#include <algorithm>

namespace halyard {

void CollectDOMSubtree(const TXMLNode* node, bool includeSelf, TDOMNodeSet& nodes) {
  if (node == nullptr) return;
  if (includeSelf) nodes.insert(node);
  // An explicit stack replaces recursion, so a deep tree costs heap and not call stack. `node`
  // goes on it even without `includeSelf`, since its children are still wanted.
  std::vector<const TXMLNode*> pending{node};
  while (!pending.empty()) {
    const TXMLNode* current = pending.back();
    pending.pop_back();
    const TXMLNodeList* children = current->Nodes();
    if (children == nullptr) continue;
    for (int index = 0; index < children->Count(); ++index) {
      const TXMLNode* child = children->Items(index);
      nodes.insert(child);
      pending.push_back(child);
    }
  }
}

TebFreeNodes::~TebFreeNodes() = default;

void TebFreeNodes::Encode(TXMLWriter& /*writer*/) const {}

// Takes ownership of a node that must not be null. The parent link set here is what Holds and
// HolderOf test, so neither has to search FNodes.
void TebFreeNodes::Hold(std::unique_ptr<TXMLNode> node) {
  node->SetParent(this);
  FNodes.push_back(std::move(node));
}

std::unique_ptr<TXMLNode> TebFreeNodes::Release(const TXMLNode* node) {
  auto found = std::find_if(FNodes.begin(), FNodes.end(),
                            [node](const auto& held) { return held.get() == node; });
  if (found == FNodes.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the node.
  std::unique_ptr<TXMLNode> released = std::move(*found);
  FNodes.erase(found);
  // Without this, HolderOf would still name a holder that no longer owns the node.
  released->SetParent(nullptr);
  return released;
}

bool TebFreeNodes::Holds(const TXMLNode* node) const {
  return node != nullptr && node->Parent() == this;
}

TebFreeNodes* TebFreeNodes::HolderOf(const TXMLNode* node) {
  return node == nullptr ? nullptr : dynamic_cast<TebFreeNodes*>(node->Parent());
}

}  // namespace halyard
