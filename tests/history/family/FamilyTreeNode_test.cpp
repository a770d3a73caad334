// Family-tree nodes: sizes, the child chain and its rearrangements, the copy of a node's layout,
// and that links do not keep nodes alive, nor bring back one another thread frees.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "history/family/FamilyTreeNode.h"

namespace halyard {
namespace {

// A node whose person count and parentage a test sets.
class TChainNode : public TFamilyTreeNode {
 public:
  explicit TChainNode(int persons = 1, bool hasParents = true)
      : FPersons(persons), FHasParents(hasParents) {}
  ~TChainNode() override { EndLife(); }
  int GetNumPersons() override { return FPersons; }
  bool HasParents() override { return FHasParents; }

 private:
  int FPersons;
  bool FHasParents;
};

using TChainRef = TRef<IFamilyTreeNode>;

TChainRef NewChainNode(int persons = 1, bool hasParents = true) {
  return TChainRef(MakeRef<TChainNode>(persons, hasParents).get());
}

// The chain of `parent`'s children by following RightSibling, checked against LeftSibling,
// ParentNode and the count.
std::vector<IFamilyTreeNode*> ChildChain(const TChainRef& parent) {
  std::vector<IFamilyTreeNode*> result;
  IFamilyTreeNode* previous = nullptr;
  for (TChainRef child = parent->GetLeftMostOffspring(); child; child = child->GetRightSibling()) {
    EXPECT_EQ(child->GetLeftSibling().get(), previous);
    EXPECT_EQ(child->GetParentNode().get(), parent.get());
    result.push_back(child.get());
    previous = child.get();
    if (result.size() > 20) break;
  }
  EXPECT_EQ(static_cast<int>(result.size()), parent->GetNumberOfChildren());
  return result;
}

struct TChainFamily {
  TChainRef P = NewChainNode();
  TChainRef A = NewChainNode();
  TChainRef B = NewChainNode();
  TChainRef C = NewChainNode();
  TChainFamily() {
    P->AddChild(A);
    P->AddChild(B);
    P->AddChild(C);
  }
};

TEST(FamilyTreeNode, SizesFollowThePersonCount) {
  struct TCase {
    int Persons, Width, Left;
  };
  for (const TCase& c : {TCase{0, -2, -1}, TCase{1, 80, 40}, TCase{2, 162, 81}}) {
    TChainRef node = NewChainNode(c.Persons);
    EXPECT_EQ(node->GetWidth(), c.Width) << c.Persons;
    EXPECT_EQ(node->LeftSize(), c.Left) << c.Persons;
    EXPECT_EQ(node->RightSize(), c.Left) << c.Persons;
    EXPECT_EQ(node->GetHeight(), 46);
    EXPECT_EQ(node->TopSize(), 23);
    EXPECT_TRUE(node->GetVisible());
  }
}

TEST(FamilyTreeNode, ChildLookUpsStayInsideTheChain) {
  TChainFamily f;
  EXPECT_EQ(f.P->GetChild(-1), nullptr);
  EXPECT_EQ(f.P->GetChild(3), nullptr);
  EXPECT_EQ(f.P->GetChild(2).get(), f.C.get());
  EXPECT_EQ(f.P->ChildIndex(f.B), 1);
  EXPECT_EQ(f.P->ChildIndex(NewChainNode()), -1);
  EXPECT_EQ(f.A->ChildIndex(f.B), -1);
  EXPECT_EQ(f.P->SubtreeDepth(), 1);
  TChainRef grandChild = NewChainNode();
  f.B->AddChild(grandChild);
  EXPECT_EQ(f.P->SubtreeDepth(), 2);
  EXPECT_TRUE(f.B->IsOnlyChild() == false);
  EXPECT_TRUE(grandChild->IsOnlyChild());
}

TEST(FamilyTreeNode, SiblingMoves) {
  struct TCase {
    const char* Move;
    int Node;  // 0 A, 1 B, 2 C
    std::vector<int> Expected;
  };
  const std::vector<TCase> cases = {
      {"first", 0, {0, 1, 2}}, {"first", 1, {1, 0, 2}}, {"first", 2, {2, 0, 1}},
      {"last", 2, {0, 1, 2}},  {"last", 1, {0, 2, 1}},  {"last", 0, {1, 2, 0}},
  };
  for (const TCase& c : cases) {
    TChainFamily f;
    const TChainRef nodes[] = {f.A, f.B, f.C};
    if (std::string(c.Move) == "first") nodes[c.Node]->MoveToFirstSibling();
    else nodes[c.Node]->MoveToLastSibling();
    std::vector<IFamilyTreeNode*> expected;
    for (int index : c.Expected) expected.push_back(nodes[index].get());
    EXPECT_EQ(ChildChain(f.P), expected) << c.Move << " " << c.Node;
  }
}

TEST(FamilyTreeNode, SwapNodesExchangesOnlyAdjacentChildrenWithParents) {
  {  // the first two: node2 becomes the first child
    TChainFamily f;
    f.P->SwapNodes(f.A, f.B);
    EXPECT_EQ(ChildChain(f.P), (std::vector<IFamilyTreeNode*>{f.B.get(), f.A.get(), f.C.get()}));
  }
  {  // the last two
    TChainFamily f;
    f.P->SwapNodes(f.B, f.C);
    EXPECT_EQ(ChildChain(f.P), (std::vector<IFamilyTreeNode*>{f.A.get(), f.C.get(), f.B.get()}));
  }
  for (const char* what : {"not adjacent", "reversed", "other parent", "no parents", "called on child"}) {
    TChainFamily f;
    TChainRef other = NewChainNode();
    TChainRef stranger = NewChainNode();
    other->AddChild(stranger);
    TChainRef orphan = NewChainNode(1, false);
    const std::string w = what;
    if (w == "not adjacent") f.P->SwapNodes(f.A, f.C);
    if (w == "reversed") f.P->SwapNodes(f.B, f.A);
    if (w == "other parent") f.P->SwapNodes(f.C, stranger);
    if (w == "called on child") f.A->SwapNodes(f.A, f.B);
    if (w == "no parents") {
      f.P->DetachChild(f.C);
      f.P->AddChild(orphan);
      f.P->SwapNodes(f.B, orphan);
      EXPECT_EQ(ChildChain(f.P), (std::vector<IFamilyTreeNode*>{f.A.get(), f.B.get(), orphan.get()}));
      continue;
    }
    EXPECT_EQ(ChildChain(f.P), (std::vector<IFamilyTreeNode*>{f.A.get(), f.B.get(), f.C.get()})) << what;
  }
}

TEST(FamilyTreeNode, RemoveNodeHandsItsChildrenToItsParentLastFirst) {
  TChainRef P = NewChainNode();
  TChainRef X = NewChainNode();
  TChainRef S = NewChainNode();
  P->AddChild(S);
  P->AddChild(X);
  TChainRef A = NewChainNode(), B = NewChainNode(), C = NewChainNode();
  X->AddChild(A);
  X->AddChild(B);
  X->AddChild(C);
  X->RemoveNode();
  EXPECT_EQ(ChildChain(P), (std::vector<IFamilyTreeNode*>{S.get(), C.get(), B.get(), A.get()}));
  EXPECT_EQ(X->GetParentNode(), nullptr);
  EXPECT_EQ(X->GetLeftSibling(), nullptr);
  // Without a parent nothing changes.
  TChainRef lone = NewChainNode();
  TChainRef kid = NewChainNode();
  lone->AddChild(kid);
  lone->RemoveNode();
  EXPECT_EQ(ChildChain(lone), (std::vector<IFamilyTreeNode*>{kid.get()}));
}

TEST(FamilyTreeNode, AddChildMovesANodeFromItsFormerParent) {
  TChainFamily f;
  TChainRef Q = NewChainNode();
  Q->AddChild(f.B);
  EXPECT_EQ(ChildChain(f.P), (std::vector<IFamilyTreeNode*>{f.A.get(), f.C.get()}));
  EXPECT_EQ(ChildChain(Q), (std::vector<IFamilyTreeNode*>{f.B.get()}));
  // Detaching the first child closes the chain from the front.
  f.P->DetachChild(f.A);
  EXPECT_EQ(ChildChain(f.P), (std::vector<IFamilyTreeNode*>{f.C.get()}));
  EXPECT_EQ(f.C->GetLeftSibling(), nullptr);
}

TEST(FamilyTreeNode, UniqueIdentifiersAreNeverSharedOrCopied) {
  TChainFamily f;
  TChainRef copy = NewChainNode();
  f.B->SetX_Coordinate(7);
  f.B->SetY_Coordinate(9);
  f.B->SetPreliminaryPosition(1.5);
  f.B->SetModifier(2.5);
  f.B->SetHeight(50);
  copy->ShallowCopy(f.B);
  EXPECT_NE(copy->GetUniqueIdentifier(), f.B->GetUniqueIdentifier());
  EXPECT_NE(f.A->GetUniqueIdentifier(), f.B->GetUniqueIdentifier());
  EXPECT_EQ(copy->GetUniqueIdentifier().size(), 36u);
  EXPECT_EQ(copy->GetX_Coordinate(), 7);
  EXPECT_EQ(copy->GetY_Coordinate(), 9);
  EXPECT_EQ(copy->GetPreliminaryPosition(), 1.5);
  EXPECT_EQ(copy->GetModifier(), 2.5);
  EXPECT_EQ(copy->GetHeight(), 50);
  EXPECT_EQ(copy->GetParentNode().get(), f.P.get());
  EXPECT_EQ(copy->GetLeftSibling().get(), f.A.get());
  EXPECT_EQ(copy->GetRightSibling().get(), f.C.get());
  // The neighbours still point at the original.
  EXPECT_EQ(f.A->GetRightSibling().get(), f.B.get());
}

TEST(FamilyTreeNode, LinksReadNullOnceTheirNodeIsGone) {
  TChainRef parent = NewChainNode();
  TChainRef child = NewChainNode();
  parent->AddChild(child);
  parent = nullptr;
  EXPECT_EQ(child->GetParentNode(), nullptr);
  // A tree taken apart leaves every node unlinked.
  TChainFamily f;
  TChainRef grandChild = NewChainNode();
  f.B->AddChild(grandChild);
  f.P->DetachAllChildren();
  EXPECT_EQ(f.P->GetNumberOfChildren(), 0);
  EXPECT_EQ(f.B->GetNumberOfChildren(), 0);
  EXPECT_EQ(grandChild->GetParentNode(), nullptr);
  EXPECT_EQ(f.A->GetRightSibling(), nullptr);
}

// Children ask for their parent on several threads while another drops the parent's last
// reference: each answer is the parent, counted, or nothing, and the parent is freed once.
TEST(FamilyTreeNode, AParentAskedWhileItIsFreedIsCountedOrNone) {
  constexpr int kRounds = 200;
  constexpr int kChildren = 3;
  for (int round = 0; round < kRounds; ++round) {
    TChainRef parent = NewChainNode(7);
    std::vector<TChainRef> children;
    for (int i = 0; i < kChildren; ++i) {
      children.push_back(NewChainNode());
      parent->AddChild(children.back());
    }
    std::latch start(kChildren + 1);
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < kChildren; ++t)
      askers.emplace_back([&, t] {
        start.arrive_and_wait();
        while (TChainRef asked = children[static_cast<std::size_t>(t)]->GetParentNode())
          if (asked->GetNumPersons() != 7) ++wrong;
      });
    start.arrive_and_wait();
    parent = nullptr;
    for (std::thread& asker : askers) asker.join();
    ASSERT_EQ(wrong, 0) << "round " << round;
  }
}

}  // namespace
}  // namespace halyard
