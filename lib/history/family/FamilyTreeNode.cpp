/*
 * Keeps the links of a family tree consistent while nodes are added, detached, reordered or
 * removed. A parent holds just its leftmost child and a count; the other children are reached
 * through their right sibling links, so each change has to update both sibling directions, the
 * parent's first link and the count together. AddChild and DetachChild do this for the methods
 * that change parents, while the move and swap methods relink siblings and leave the count alone.
 */
#include "history/family/FamilyTreeNode.h"

#include <algorithm>

#include "core/StrCase.h"
#include "util/ebGUIDText.h"

namespace halyard {

// Null matches nothing, not even another null. Two different objects count as the same node if
// their unique identifiers agree.
bool SameNode(IFamilyTreeNode* a, IFamilyTreeNode* b) {
  if (!a || !b) return false;
  return a == b || SameText(a->GetUniqueIdentifier(), b->GetUniqueIdentifier());
}

TFamilyTreeNode::TFamilyTreeNode() : FUniqueIdentifier(NewGUIDText()) { AnchorTo(this); }

// Stores the links and the child count as given and does not touch the nodes they point to, so the
// caller has to set the links leading back.
TFamilyTreeNode::TFamilyTreeNode(const TRef<IFamilyTreeNode>& parentNode,
                                 const TRef<IFamilyTreeNode>& leftMostOffspring,
                                 const TRef<IFamilyTreeNode>& leftSibling,
                                 const TRef<IFamilyTreeNode>& rightSibling, int numChildren,
                                 int xCoord, int yCoord, int height,
                                 const TRef<IFamilyTreeNode>& leftNeighbour,
                                 double preliminaryPosition, double modifier)
    : FHeight(height),
      FModifier(modifier),
      FNumberOfChildren(numChildren),
      FPreliminaryPosition(preliminaryPosition),
      FUniqueIdentifier(NewGUIDText()),
      FX_Coordinate(xCoord),
      FY_Coordinate(yCoord) {
  AnchorTo(this);
  FLeftMostOffspring.Set(leftMostOffspring);
  FLeftNeighbour.Set(leftNeighbour);
  FLeftSibling.Set(leftSibling);
  FParentNode.Set(parentNode);
  FRightSibling.Set(rightSibling);
}

TFamilyTreeNode::~TFamilyTreeNode() { EndLife(); }

void TFamilyTreeNode::AddChild(const TRef<IFamilyTreeNode>& child) {
  if (!child) return;
  // Leaving the former parent comes first, as DetachChild clears the child's sibling links. A
  // child added again to the same parent therefore moves to the end, and the leaf test below
  // already sees the reduced count.
  if (const TRef<IFamilyTreeNode> former = child->GetParentNode()) former->DetachChild(child);
  if (IsLeaf()) {
    FLeftMostOffspring.Set(child);
    child->SetLeftSibling(nullptr);
  } else {
    TRef<IFamilyTreeNode> last = FLeftMostOffspring.Get();
    // The chain is bounded by the count, so a damaged chain cannot loop.
    for (int steps = 0; steps < FNumberOfChildren; ++steps) {
      TRef<IFamilyTreeNode> next = last->GetRightSibling();
      if (!next) break;
      last = next;
    }
    last->SetRightSibling(child);
    child->SetLeftSibling(last);
  }
  child->SetParentNode(Self());
  ++FNumberOfChildren;
}

// The child must belong to this node, since the count drops without a search of the chain. Its own
// descendants stay attached to it.
void TFamilyTreeNode::DetachChild(const TRef<IFamilyTreeNode>& child) {
  if (!child) return;
  // Both neighbours are read before the child's links are cleared; they are needed to close the
  // gap. Detaching B from A, B, C links A and C to each other.
  const TRef<IFamilyTreeNode> right = child->GetRightSibling();
  const TRef<IFamilyTreeNode> left = child->GetLeftSibling();
  if (FLeftMostOffspring.Peek() == child.get()) {
    FLeftMostOffspring.Set(right);
    if (right) right->SetLeftSibling(nullptr);
  } else {
    if (left) left->SetRightSibling(right);
    if (right) right->SetLeftSibling(left);
  }
  child->SetParentNode(nullptr);
  child->SetLeftSibling(nullptr);
  child->SetRightSibling(nullptr);
  if (FNumberOfChildren > 0) --FNumberOfChildren;
}

void TFamilyTreeNode::DetachAllChildren() {
  // Runs from the last child to the first, because each detachment shifts the indexes of the
  // children after it. The recursion takes the whole subtree apart, not just this level.
  for (int n = FNumberOfChildren - 1; n >= 0; --n) {
    const TRef<IFamilyTreeNode> child = GetChild(n);
    if (!child) continue;
    DetachChild(child);
    child->DetachAllChildren();
  }
}

// Hands the children to the parent before the node leaves. AddChild takes each one away from this
// node, and going from last to first makes children 1, 2, 3 arrive at the end of the parent's
// chain as 3, 2, 1. A node without a parent is left unchanged.
void TFamilyTreeNode::RemoveNode() {
  const TRef<IFamilyTreeNode> parent = GetParentNode();
  if (!parent) return;
  for (int n = FNumberOfChildren - 1; n >= 0; --n) {
    if (const TRef<IFamilyTreeNode> child = GetChild(n)) parent->AddChild(child);
  }
  parent->DetachChild(Self());
}

// Compares by object, not by unique identifier as SameNode does; -1 means not found.
int TFamilyTreeNode::ChildIndex(const TRef<IFamilyTreeNode>& child) {
  TRef<IFamilyTreeNode> node = FLeftMostOffspring.Get();
  for (int index = 0; node && index < FNumberOfChildren; ++index) {
    if (node.get() == child.get()) return index;
    node = node->GetRightSibling();
  }
  return -1;
}

// Walks the chain from the left each time, so the cost grows with the index. Null for an index out
// of range or a chain shorter than the count.
TRef<IFamilyTreeNode> TFamilyTreeNode::GetChild(int index) {
  if (index < 0 || index > FNumberOfChildren - 1) return nullptr;
  TRef<IFamilyTreeNode> node = FLeftMostOffspring.Get();
  for (int step = 0; node && step < index; ++step) node = node->GetRightSibling();
  return node;
}

// Counts generations below this node: 0 for a leaf, 1 with children only, 2 once there is a
// grandchild.
int TFamilyTreeNode::SubtreeDepth() {
  if (IsLeaf()) return 0;
  int deepest = 0;
  for (int index = 0; index < FNumberOfChildren; ++index)
    if (const TRef<IFamilyTreeNode> child = GetChild(index))
      deepest = std::max(deepest, child->SubtreeDepth());
  return 1 + deepest;
}

void TFamilyTreeNode::MoveToFirstSibling() {
  TRef<IFamilyTreeNode> left = GetLeftSibling();
  if (!left) return;
  TRef<IFamilyTreeNode> first = left;
  while (TRef<IFamilyTreeNode> before = first->GetLeftSibling()) {
    // Stops a chain that leads back to this node from looping.
    if (before.get() == this) break;
    first = before;
  }
  // Closes the gap this node leaves before its own links are overwritten. Moving C in A, B, C to
  // the front ends B's chain, then puts C before A, giving C, A, B.
  const TRef<IFamilyTreeNode> right = GetRightSibling();
  if (right) right->SetLeftSibling(left);
  left->SetRightSibling(right);
  FLeftSibling.Set(nullptr);
  FRightSibling.Set(first);
  first->SetLeftSibling(Self());
  if (const TRef<IFamilyTreeNode> parent = GetParentNode()) parent->SetLeftMostOffspring(Self());
}

void TFamilyTreeNode::MoveToLastSibling() {
  TRef<IFamilyTreeNode> right = GetRightSibling();
  if (!right) return;
  TRef<IFamilyTreeNode> last = right;
  while (TRef<IFamilyTreeNode> after = last->GetRightSibling()) {
    if (after.get() == this) break;
    last = after;
  }
  const TRef<IFamilyTreeNode> left = GetLeftSibling();
  right->SetLeftSibling(left);
  if (left) {
    left->SetRightSibling(right);
  } else if (const TRef<IFamilyTreeNode> parent = GetParentNode()) {
    // This node was the first child, so the parent must now start at the right neighbour;
    // otherwise the siblings would drop out of the chain. Moving A in A, B, C gives B, C, A.
    parent->SetLeftMostOffspring(right);
  }
  FLeftSibling.Set(last);
  FRightSibling.Set(nullptr);
  last->SetRightSibling(Self());
}

// Swaps only two direct neighbours, node1 immediately left of node2, that are both children of
// this node. Any other pair is left as it is, without notice to the caller.
void TFamilyTreeNode::SwapNodes(const TRef<IFamilyTreeNode>& node1,
                                const TRef<IFamilyTreeNode>& node2) {
  if (!node1 || !node2) return;
  if (!node1->HasParents() || !node2->HasParents()) return;
  const TRef<IFamilyTreeNode> parent1 = node1->GetParentNode();
  const TRef<IFamilyTreeNode> parent2 = node2->GetParentNode();
  if (!SameNode(parent1.get(), parent2.get()) || !SameNode(parent1.get(), this)) return;
  const TRef<IFamilyTreeNode> right1 = node1->GetRightSibling();
  const TRef<IFamilyTreeNode> left2 = node2->GetLeftSibling();
  if (!right1 || !left2) return;
  if (!SameNode(right1.get(), node2.get()) || !SameNode(left2.get(), node1.get())) return;

  // The outer neighbours are saved before relinking. L, node1, node2, R becomes L, node2, node1,
  // R; either end may be null.
  const TRef<IFamilyTreeNode> formerLeft = node1->GetLeftSibling();
  const TRef<IFamilyTreeNode> formerRight = node2->GetRightSibling();
  if (SameNode(FLeftMostOffspring.Peek(), node1.get())) FLeftMostOffspring.Set(node2);
  node2->SetLeftSibling(formerLeft);
  node1->SetRightSibling(formerRight);
  if (formerRight) formerRight->SetLeftSibling(node1);
  if (formerLeft) formerLeft->SetRightSibling(node2);
  node1->SetLeftSibling(node2);
  node2->SetRightSibling(node1);
}

// Copies links, not the nodes behind them, so the children still name the source's parent link as
// before. The unique identifier is not taken over, and SameNode keeps telling the copy from its
// source.
void TFamilyTreeNode::ShallowCopy(const TRef<IFamilyTreeNode>& source) {
  if (!source) return;
  FHeight = source->GetHeight();
  FLeftMostOffspring.Set(source->GetLeftMostOffspring());
  FLeftNeighbour.Set(source->GetLeftNeighbour());
  FLeftSibling.Set(source->GetLeftSibling());
  FModifier = source->GetModifier();
  FNumberOfChildren = source->GetNumberOfChildren();
  FParentNode.Set(source->GetParentNode());
  FPreliminaryPosition = source->GetPreliminaryPosition();
  FRightSibling.Set(source->GetRightSibling());
  FVisible = source->GetVisible();
  FX_Coordinate = source->GetX_Coordinate();
  FY_Coordinate = source->GetY_Coordinate();
}

}  // namespace halyard
