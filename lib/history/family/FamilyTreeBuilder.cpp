/*
 * Lays out a family tree by giving each box integer coordinates in two recursive passes over
 * linked nodes. PositionTree first runs FirstWalk, which sets a preliminary position and a
 * modifier on nodes from the bottom up and calls Apportion to push a subtree away from those on
 * its left. SecondWalk then descends from the apex, sums the modifiers and writes the coordinates.
 * The passes share state in the builder: the list of nodes last seen on each level, and the top
 * adjustments that must be set between the passes.
 */
#include "history/family/FamilyTreeBuilder.h"

#include <cmath>
#include <functional>

#include "core/StrCase.h"

namespace halyard {

TFamilyTreeBuilder::~TFamilyTreeBuilder() { ClearPrevNodeList(); }

// Drops the nodes but keeps the entries, so a later layout reuses the list instead of building it
// again.
void TFamilyTreeBuilder::InitPrevNodeList() {
  for (TRef<IPreviousNode> entry = FLevelZeroPtr; entry; entry = entry->GetNextLevel())
    entry->SetPrevNode(nullptr);
}

void TFamilyTreeBuilder::ClearPrevNodeList() {
  InitPrevNodeList();
  // Released entry by entry, so a deep list does not unwind recursively.
  TRef<IPreviousNode> entry = FLevelZeroPtr;
  FLevelZeroPtr = nullptr;
  while (entry) {
    TRef<IPreviousNode> next = entry->GetNextLevel();
    entry->SetNextLevel(nullptr);
    entry = next;
  }
}

// Null for a level the list does not reach yet, and for one whose entry has been reset but not
// refilled.
TRef<IFamilyTreeNode> TFamilyTreeBuilder::GetPrevNodeAtLevel(int level) {
  TRef<IPreviousNode> entry = FLevelZeroPtr;
  for (int step = 0; entry && step < level; ++step) entry = entry->GetNextLevel();
  return entry ? entry->GetPrevNode() : nullptr;
}

void TFamilyTreeBuilder::SetPrevNodeAtLevel(int level, const TRef<IFamilyTreeNode>& node) {
  // An empty list puts the node at level zero whatever level was passed, so filling has to begin
  // with level 0, as FirstWalk does when PositionTree starts it.
  if (!FLevelZeroPtr) {
    FLevelZeroPtr = MakeRef<TPreviousNode>();
    FLevelZeroPtr->SetPrevNode(node);
    return;
  }
  TRef<IPreviousNode> entry = FLevelZeroPtr;
  for (int counter = 0;; ++counter) {
    if (counter == level) {
      entry->SetPrevNode(node);
      return;
    }
    if (!entry->GetNextLevel()) entry->SetNextLevel(MakeRef<TPreviousNode>());
    entry = entry->GetNextLevel();
  }
}

// After a layout each level holds just the last node visited there, so other nodes of that level
// are not found. The search runs from level zero down, and the shallowest match wins.
TRef<IFamilyTreeNode> TFamilyTreeBuilder::NodeByIdentity(const std::string& identity) {
  for (TRef<IPreviousNode> entry = FLevelZeroPtr; entry; entry = entry->GetNextLevel()) {
    const TRef<IFamilyTreeNode> node = entry->GetPrevNode();
    if (node && SameText(node->GetIdentifier(), identity)) return node;
  }
  return nullptr;
}

double TFamilyTreeBuilder::MeanNodeSize(const TRef<IFamilyTreeNode>& leftNode,
                                        const TRef<IFamilyTreeNode>& rightNode) {
  double size = 0;
  switch (FRootOrientation) {
    case roNorth:
    case roSouth:
      if (leftNode) size += leftNode->RightSize();
      if (rightNode) size += rightNode->LeftSize();
      // The two facing halves may add up to less than one whole box. With halves of 50 and 30 and
      // widths of 100 and 60, the sum of 80 is raised to 100.
      if (rightNode && size <= rightNode->GetWidth()) size = rightNode->GetWidth();
      if (leftNode && size <= leftNode->GetWidth()) size = leftNode->GetWidth();
      break;
    case roEast:
    case roWest:
      if (leftNode) size += leftNode->TopSize();
      if (rightNode) size += rightNode->BottomSize();
      break;
  }
  return size;
}

void TFamilyTreeBuilder::FirstWalk(const TRef<IFamilyTreeNode>& node, int level) {
  // Read before the next call overwrites the entry; in the other order the node would become its
  // own left neighbour.
  node->SetLeftNeighbour(GetPrevNodeAtLevel(level));
  SetPrevNodeAtLevel(level, node);
  node->SetModifier(0);
  const TRef<IFamilyTreeNode> left = node->GetLeftSibling();
  // A node at FMaxDepth is treated as a leaf even if it has children. With boxes 100 wide, halves
  // of 50 and a separation of 2, the first sibling gets 0 and the second 0 + 2 + 100 = 102.
  if (node->IsLeaf() || level == FMaxDepth) {
    node->SetPreliminaryPosition(
        left ? left->GetPreliminaryPosition() + FSiblingSeparation + MeanNodeSize(left, node) : 0);
    return;
  }
  const TRef<IFamilyTreeNode> leftmost = node->GetLeftMostOffspring();
  TRef<IFamilyTreeNode> rightmost = leftmost;
  FirstWalk(leftmost, level + 1);
  while (TRef<IFamilyTreeNode> next = rightmost->GetRightSibling()) {
    rightmost = next;
    FirstWalk(rightmost, level + 1);
  }
  // Taken only once the last child is done, because Apportion on a later child can still move the
  // earlier ones.
  const double midpoint =
      (leftmost->GetPreliminaryPosition() + rightmost->GetPreliminaryPosition()) / 2;
  if (left) {
    node->SetPreliminaryPosition(left->GetPreliminaryPosition() + FSiblingSeparation +
                                 MeanNodeSize(left, node));
    // The modifier carries the children along with a parent placed by its sibling. For children at
    // 0 and 102 the midpoint is 51; a parent at 102 gets modifier 51, which later puts them at 51
    // and 153, centred under it.
    node->SetModifier(node->GetPreliminaryPosition() - midpoint);
    Apportion(node, level);
  } else {
    node->SetPreliminaryPosition(midpoint);
  }
}

// Compares the left edge of the node's subtree with the nearest node to its left, one generation
// deeper per round, and moves the subtree right when the gap is too small. It needs the neighbours
// and positions that FirstWalk has already set below this node.
void TFamilyTreeBuilder::Apportion(const TRef<IFamilyTreeNode>& node, int level) {
  TRef<IFamilyTreeNode> leftmost = node->GetLeftMostOffspring();
  TRef<IFamilyTreeNode> neighbour = leftmost ? leftmost->GetLeftNeighbour() : nullptr;
  int compareDepth = 1;
  const int depthToStop = FMaxDepth - level;
  while (leftmost && neighbour && compareDepth <= depthToStop) {
    TRef<IFamilyTreeNode> ancestorLeftmost = leftmost;
    TRef<IFamilyTreeNode> ancestorNeighbour = neighbour;
    double leftModsum = 0;
    double rightModsum = 0;
    // Positions on this level are relative, so the modifiers of the ancestors are added on both
    // sides. After compareDepth steps the first climber is back at node, and the other is the
    // ancestor of the neighbour on node's level.
    for (int i = 0; i < compareDepth; ++i) {
      if (ancestorLeftmost) ancestorLeftmost = ancestorLeftmost->GetParentNode();
      if (ancestorNeighbour) ancestorNeighbour = ancestorNeighbour->GetParentNode();
      if (ancestorLeftmost) rightModsum += ancestorLeftmost->GetModifier();
      if (ancestorNeighbour) leftModsum += ancestorNeighbour->GetModifier();
    }
    double moveDistance = (neighbour->GetPreliminaryPosition() + leftModsum +
                           FSubtreeSeparation + MeanNodeSize(leftmost, neighbour)) -
                          (leftmost->GetPreliminaryPosition() + rightModsum);
    if (moveDistance > 0) {
      int leftSiblings = 0;
      TRef<IFamilyTreeNode> temp = node;
      while (temp && ancestorNeighbour && !SameNode(temp.get(), ancestorNeighbour.get())) {
        leftSiblings += temp->GetNumPersons();
        temp = temp->GetLeftSibling();
      }
      // The neighbour's ancestor is not among the left siblings of node, so nothing can be spread
      // here; the move is left to an Apportion call higher up.
      if (!temp) return;
      // With one person per subtree, a distance of 30 and two subtrees in between, the count is 3
      // and the portion 10: node moves by 30, the next ones by 20 and 10. A count below 1 must not
      // reach the division.
      const double portion = leftSiblings < 1 ? 0 : moveDistance / leftSiblings;
      temp = node;
      while (temp && ancestorNeighbour && !SameNode(temp.get(), ancestorNeighbour.get())) {
        temp->SetPreliminaryPosition(temp->GetPreliminaryPosition() + moveDistance);
        temp->SetModifier(temp->GetModifier() + moveDistance);
        moveDistance -= portion;
        temp = temp->GetLeftSibling();
      }
    }
    ++compareDepth;
    // A leaf ends this edge, but another branch under node may go deeper, so the search restarts
    // from node.
    leftmost = leftmost->IsLeaf() ? GetLeftmost(node, 0, compareDepth)
                                  : leftmost->GetLeftMostOffspring();
    neighbour = leftmost ? leftmost->GetLeftNeighbour() : nullptr;
  }
}

// Searches depth first from left to right and returns the first descendant found at the wanted
// depth, or null if no branch reaches it.
TRef<IFamilyTreeNode> TFamilyTreeBuilder::GetLeftmost(const TRef<IFamilyTreeNode>& node,
                                                      int level, int depth) {
  if (level >= depth) return node;
  if (node->IsLeaf()) return nullptr;
  for (TRef<IFamilyTreeNode> child = node->GetLeftMostOffspring(); child;
       child = child->GetRightSibling()) {
    if (TRef<IFamilyTreeNode> found = GetLeftmost(child, level + 1, depth)) return found;
  }
  return nullptr;
}

bool TFamilyTreeBuilder::SecondWalk(const TRef<IFamilyTreeNode>& node, int level,
                                    double modsum) {
  // Deeper nodes keep their old coordinates; true lets the walk go on with the remaining siblings.
  if (level > FMaxDepth) return true;
  const double l = static_cast<double>(level * FLevelSeparation);
  const double p = node->GetPreliminaryPosition() + modsum;
  double x = 0;
  double y = 0;
  switch (FRootOrientation) {
    case roNorth: x = FxTopAdjustment + p; y = FyTopAdjustment + l; break;
    case roSouth: x = FxTopAdjustment + p; y = FyTopAdjustment - l; break;
    case roEast: x = FxTopAdjustment + l; y = FyTopAdjustment - p; break;
    case roWest: x = FxTopAdjustment - l; y = FyTopAdjustment - p; break;
  }
  CheckExtentsRange(x, y);
  // Halves go to the even neighbour.
  node->SetX_Coordinate(static_cast<int>(std::nearbyint(x)));
  node->SetY_Coordinate(static_cast<int>(std::nearbyint(y)));
  bool result = true;
  // The node's own modifier is passed to its children only; its right sibling gets the unchanged
  // sum.
  if (const TRef<IFamilyTreeNode> child = node->GetLeftMostOffspring())
    result = SecondWalk(child, level + 1, modsum + node->GetModifier());
  if (result) {
    if (const TRef<IFamilyTreeNode> right = node->GetRightSibling())
      result = SecondWalk(right, level, modsum);
  }
  return result;
}

bool TFamilyTreeBuilder::PositionTree(const TRef<IFamilyTreeNode>& apexNode) {
  if (!apexNode) return false;
  // Nodes left from an earlier layout would otherwise be taken as left neighbours in this one.
  InitPrevNodeList();
  FirstWalk(apexNode, 0);
  if (FRootOrientation == roNorth || FRootOrientation == roSouth) {
    // SecondWalk adds the preliminary position back, so the apex ends where it started: at x 500
    // and position 51 the adjustment is 449, and 449 + 51 gives 500.
    FxTopAdjustment = apexNode->GetX_Coordinate() - apexNode->GetPreliminaryPosition();
    FyTopAdjustment = apexNode->GetY_Coordinate();
  } else {
    FxTopAdjustment = apexNode->GetX_Coordinate();
    // Added here because SecondWalk subtracts the position from y in the east and west layouts.
    FyTopAdjustment = apexNode->GetY_Coordinate() + apexNode->GetPreliminaryPosition();
  }
  return SecondWalk(apexNode, 0, 0);
}

void TFamilyTreeBuilder::PostPositionShift(const TRef<IFamilyTreeNode>& node, int leftMargin,
                                           int topMargin) {
  if (!node) return;
  int minX = 10000;
  int minY = 10000;
  const std::function<void(const TRef<IFamilyTreeNode>&, bool)> visit =
      [&](const TRef<IFamilyTreeNode>& parent, bool shift) {
        for (int index = 0; index < parent->GetNumberOfChildren(); ++index) {
          const TRef<IFamilyTreeNode> child = parent->GetChild(index);
          if (!child) continue;
          if (shift) {
            child->SetX_Coordinate(child->GetX_Coordinate() - minX + topMargin);
            child->SetY_Coordinate(child->GetY_Coordinate() - minY + leftMargin);
          } else {
            if (child->GetX_Coordinate() < minX) minX = child->GetX_Coordinate();
            if (child->GetY_Coordinate() < minY) minY = child->GetY_Coordinate();
          }
          visit(child, shift);
        }
      };
  // The first pass only gathers the minima over all descendants; shifting needs them complete.
  // With a smallest x of 40 and a topMargin of 10, a child at 70 moves to 40.
  visit(node, false);
  visit(node, true);
}

}  // namespace halyard
