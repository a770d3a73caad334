// The generic parse-tree node: lookups by name, padding, ownership and the tree-view walk.
#include "collections/ebParsetree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Records what a tree view would show: one "depth:text" line per node.
class TRecordingSink : public ITreeSink {
 public:
  THandle AddChildNode(THandle parent, std::string_view text) override {
    int depth = parent == kTreeSinkTop ? 0 : FDepths[parent] + 1;
    FDepths.push_back(depth);
    FLines.push_back(std::to_string(depth) + ":" + std::string(text));
    return static_cast<THandle>(FDepths.size() - 1);
  }
  std::vector<std::string> FLines;

 private:
  std::vector<int> FDepths;
};

// A node that counts how many of its kind are alive, to show what is freed.
class TCountedNode : public TebParseNode {
 public:
  TCountedNode(TebParseNode* parent, std::string name) : TebParseNode(parent, std::move(name)) {
    ++sAlive;
  }
  ~TCountedNode() override { --sAlive; }
  std::string DisplayText() const override { return NodeName() + "@" + std::to_string(Tag()); }
  static int sAlive;
};
int TCountedNode::sAlive = 0;

TebParseNode* Add(TebParseNode& parent, const std::string& name) {
  return parent.AddChild(std::make_unique<TCountedNode>(&parent, name));
}

// Names are looked up the same way whether the node scans its children or keeps a name index,
// so each case runs with few children and with enough to have the index.
// Takes every node out of the pool, in the order it hands them out: their names, each node
// checked to hold no children.
std::vector<std::string> TakeAll(TParseNodePool& pool) {
  std::vector<std::string> names;
  while (std::unique_ptr<TebParseNode> node = pool.Take()) {
    EXPECT_EQ(node->Count(), 0) << node->NodeName();
    names.push_back(node->NodeName());
  }
  EXPECT_EQ(pool.size(), 0u);
  return names;
}

TEST(ebParsetree, FindsChildrenByExactNameBelowAndAboveTheIndexThreshold) {
  for (int filler : {0, 40}) {
    SCOPED_TRACE(filler);
    TebParseNode root(nullptr, "ROOT");
    for (int index = 0; index < filler; ++index) Add(root, "F" + std::to_string(index));
    TebParseNode* first = Add(root, "OBX");
    Add(root, "NTE");
    TebParseNode* second = Add(root, "OBX");
    EXPECT_EQ(root.indexof("OBX"), filler + 2);
    EXPECT_EQ(root.indexof("obx"), -1);
    EXPECT_EQ(root.indexof("ZZZ"), -1);
    EXPECT_EQ(root.ChildByName("OBX"), second);
    EXPECT_EQ(root.ChildByName("ZZZ"), nullptr);
    EXPECT_EQ(root.CountNamed("OBX"), 2);
    EXPECT_EQ(root.NthChildNamed("OBX", 0), first);
    EXPECT_EQ(root.NthChildNamed("OBX", 1), second);
    EXPECT_EQ(root.NthChildNamed("OBX", 2), nullptr);
    EXPECT_EQ(root.NthChildNamed("OBX", -1), nullptr);
    EXPECT_EQ(second->ParentIndex(), filler + 2);
    EXPECT_EQ(root.ParentIndex(), -1);
  }
}

// Short names are compared as packed integers and long ones as text: every look-up must still be
// exact at the edges of the packing (eight bytes, NUL bytes, all bits set).
TEST(ebParsetree, ComparesNamesExactlyWhateverTheirLength) {
  struct Case {
    std::string stored;
    std::string asked;
    bool same;
  };
  const std::string ff8(8, '\xFF');
  const Case cases[] = {
      {"OBX", "OBX", true},
      {"OBX", "OBX ", false},
      {"OBX", "obx", false},
      {"", "", true},
      {"", "A", false},
      {"REPEAT1", "REPEAT10", false},
      {"REPEAT10", "REPEAT10", true},
      {"REPEAT10", "REPEAT11", false},
      {"REPEAT100", "REPEAT100", true},
      {"REPEAT100", "REPEAT101", false},
      {std::string("A\0", 2), "A", false},
      {std::string("A\0", 2), std::string("A\0", 2), true},
      {std::string("A\0B", 3), std::string("A\0C", 3), false},
      {std::string(1, '\0'), "", false},
      {std::string("ABCDEFG\0", 8), "ABCDEFG", false},
      {std::string("\0BCDEFGH", 8), std::string("\0BCDEFGI", 8), false},
      {ff8, ff8, true},
      {ff8, ff8 + '\xFF', false},
      {ff8 + 'A', ff8 + 'B', false},
  };
  for (int filler : {0, 40}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << filler << " [" << c.stored << "] [" << c.asked << "]");
      TebParseNode root(nullptr, "ROOT");
      for (int index = 0; index < filler; ++index) Add(root, "F" + std::to_string(index));
      TebParseNode* child = Add(root, c.stored);
      EXPECT_EQ(root.indexof(c.asked), c.same ? filler : -1);
      EXPECT_EQ(root.CountNamed(c.asked), c.same ? 1 : 0);
      EXPECT_EQ(root.NthChildNamed(c.asked, 0), c.same ? child : nullptr);
      EXPECT_EQ(root.ChildName(filler), c.stored);
    }
  }
}

// The parent lists a child under the name it had when added, whatever happens to the child's own
// name afterwards.
TEST(ebParsetree, ChildrenStayListedUnderTheNameTheyWereAddedWith) {
  struct Case {
    const char* what;
    void (*change)(TebParseNode&);
    const char* newName;
  };
  const Case cases[] = {
      {"renamed", [](TebParseNode& node) { node.SetNodeName("PV1"); }, "PV1"},
      {"renamed twice",
       [](TebParseNode& node) {
         node.SetNodeName("PV1");
         node.SetNodeName("ORC");
       },
       "ORC"},
      {"renamed to a long name",
       [](TebParseNode& node) { node.SetNodeName("OBSERVATION"); }, "OBSERVATION"},
      {"cleared", [](TebParseNode& node) { node.Clear(); }, ""},
  };
  for (int filler : {0, 40}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << filler << " " << c.what);
      TebParseNode root(nullptr, "ROOT");
      for (int index = 0; index < filler; ++index) Add(root, "F" + std::to_string(index));
      TebParseNode* child = Add(root, "PID");
      c.change(*child);
      EXPECT_EQ(child->NodeName(), c.newName);
      EXPECT_EQ(root.ChildName(filler), "PID");
      EXPECT_EQ(root.indexof("PID"), filler);
      EXPECT_EQ(root.ChildByName("PID"), child);
      EXPECT_EQ(root.NthChildNamed("PID", 0), child);
      if (*c.newName) {
        EXPECT_EQ(root.indexof(c.newName), -1);
      }
      // A sibling added later under the new name is found by it; the first keeps its old name.
      TebParseNode* sibling = Add(root, c.newName);
      EXPECT_EQ(root.ChildByName(c.newName), sibling);
      EXPECT_EQ(root.CountNamed("PID"), 1);
      EXPECT_EQ(root.ChildName(filler), "PID");
    }
  }
}

TEST(ebParsetree, SetChildPadsReplacesAndKeepsTheNameIndexCurrent) {
  for (int filler : {0, 40}) {
    SCOPED_TRACE(filler);
    TCountedNode::sAlive = 0;
    {
      TebParseNode root(nullptr, "ROOT");
      for (int index = 0; index < filler; ++index) Add(root, "F" + std::to_string(index));
      root.SetChild(filler + 3, std::make_unique<TCountedNode>(&root, "PID"));
      EXPECT_EQ(root.Count(), filler + 4);
      EXPECT_EQ(root.indexof("PID"), filler + 3);
      ExpectRaisesPrefix<EAssertionFailed>([&] { root.GetChild(filler + 1); },
                                           "TebParseNode.GetChild: Returning nil object");
      // Replacing frees the old child and moves the name.
      root.SetChild(filler + 3, std::make_unique<TCountedNode>(&root, "PV1"));
      EXPECT_EQ(TCountedNode::sAlive, filler + 1);
      EXPECT_EQ(root.indexof("PID"), -1);
      EXPECT_EQ(root.indexof("PV1"), filler + 3);
      root.SetChild(0, std::make_unique<TCountedNode>(&root, "PV1"));
      EXPECT_EQ(root.NthChildNamed("PV1", 0)->ParentIndex(), 0);
      EXPECT_EQ(root.indexof("PV1"), filler + 3);
      EXPECT_EQ(root.CountNamed("PV1"), 2);
    }
    EXPECT_EQ(TCountedNode::sAlive, 0);
  }
}

TEST(ebParsetree, MisuseRaisesTheNodesTexts) {
  TebParseNode root(nullptr, "ROOT");
  Add(root, "MSH");
  ExpectRaises<EQDException>([&] { root.GetChild(1); }, "TebParseNode: Accessing no existant child");
  ExpectRaises<EQDException>([&] { root.GetChild(-1); }, "TebParseNode: Accessing no existant child");
  ExpectRaisesPrefix<EAssertionFailed>([&] { root.AddChild(nullptr); },
                                       "TebParseNode.AddChild: Cannot add nil node");
  ExpectRaisesPrefix<EAssertionFailed>([&] { root.SetChild(0, nullptr); },
                                       "TebParseNode:SetChild: Cannot add nil node");
  // A node made for one parent but added to another cannot find itself.
  TebParseNode other(nullptr, "OTHER");
  TebParseNode* stray = other.AddChild(std::make_unique<TebParseNode>(&root, "STRAY"));
  ExpectRaisesPrefix<EAssertionFailed>([&] { stray->ParentIndex(); },
                                       "TebParseNode.Parentindex: Cannot find self in Parent");
}

TEST(ebParsetree, ClearFreesChildrenAndResetsNameAndTagButKeepsParent) {
  TCountedNode::sAlive = 0;
  TebParseNode root(nullptr, "ROOT");
  TebParseNode* child = Add(root, "OBR");
  Add(*child, "OBX");
  child->SetTag(5);
  child->Clear();
  EXPECT_EQ(TCountedNode::sAlive, 1);
  EXPECT_EQ(child->Count(), 0);
  EXPECT_TRUE(child->isLeaf());
  EXPECT_EQ(child->Tag(), -1);
  EXPECT_EQ(child->NodeName(), "");
  EXPECT_EQ(child->ParentNode(), &root);
  // The parent keeps listing the child under the name it was added with.
  EXPECT_EQ(root.indexof("OBR"), 0);
}

TEST(ebParsetree, ClearIntoPoolsEmptiedNodesUpToTheLimitAndFreesTheRest) {
  TCountedNode::sAlive = 0;
  TebParseNode root(nullptr, "ROOT");
  root.SetTag(3);
  TebParseNode* group = Add(root, "REPEAT1");
  Add(*Add(*group, "OBR"), "OBX");
  Add(*group, "NTE");
  Add(root, "PID");
  TParseNodePool pool;
  root.ClearInto(pool, 3);
  EXPECT_EQ(TCountedNode::sAlive, 3);
  ASSERT_EQ(pool.size(), 3u);
  EXPECT_EQ(root.Count(), 0);
  EXPECT_EQ(root.Tag(), -1);
  EXPECT_EQ(root.NodeName(), "");
  EXPECT_EQ(TakeAll(pool), (std::vector<std::string>{"REPEAT1", "OBR", "OBX"}));
  EXPECT_EQ(TCountedNode::sAlive, 0);

  // A very deep chain is taken apart without recursion.
  TebParseNode* tip = &root;
  for (int depth = 0; depth < 200000; ++depth) tip = Add(*tip, "N");
  root.ClearInto(pool, 10);
  EXPECT_EQ(pool.size(), 10u);
  EXPECT_EQ(TCountedNode::sAlive, 10);
}

// The pool gives nodes out last first; it must give them in the order a tree is built (depth
// first, in child order), so that rebuilding a like tree finds each node's old name again. The
// walk must also get past empty entries and children renamed after they were added.
TEST(ebParsetree, ClearIntoHandsNodesBackInTheOrderTheTreeWasBuilt) {
  TCountedNode::sAlive = 0;
  {
    TebParseNode root(nullptr, "ROOT");
    TebParseNode* group = Add(root, "REPEAT1");
    TebParseNode* pid = Add(*group, "PID");
    Add(*pid, "NTE");
    group->SetChild(3, std::make_unique<TCountedNode>(group, "PV1"));
    Add(*group, "OBR")->SetNodeName("ORC");
    Add(root, "DSC");
    TParseNodePool pool;
    pool.Put(std::make_unique<TCountedNode>(nullptr, "OLD"));
    root.ClearInto(pool, 100);
    EXPECT_EQ(TakeAll(pool),
              (std::vector<std::string>{"REPEAT1", "PID", "NTE", "PV1", "ORC", "DSC", "OLD"}));
    EXPECT_EQ(root.Count(), 0);
    // A limit keeps the nodes handed out first.
    TebParseNode again(nullptr, "ROOT");
    Add(*Add(again, "MSH"), "NTE");
    Add(again, "PID");
    TParseNodePool small;
    again.ClearInto(small, 2);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(TakeAll(small), (std::vector<std::string>{"MSH", "NTE"}));
  }
  EXPECT_EQ(TCountedNode::sAlive, 0);
}

TEST(ebParsetree, WritesDisplayTextsDepthFirstInChildOrder) {
  TebParseNode root(nullptr, "ROOT");
  TebParseNode* msh = Add(root, "MSH");
  msh->SetTag(0);
  TebParseNode* group = Add(root, "REPEAT1");
  TebParseNode* pid = Add(*group, "PID");
  pid->SetTag(1);
  Add(*pid, "NTE")->SetTag(2);
  Add(*group, "PV1")->SetTag(3);
  TRecordingSink sink;
  root.WritetoTreelist(sink, ITreeSink::kTreeSinkTop);
  EXPECT_EQ(sink.FLines, (std::vector<std::string>{"0:ROOT", "1:MSH@0", "1:REPEAT1@-1",
                                                   "2:PID@1", "3:NTE@2", "2:PV1@3"}));
}

TEST(ebParsetree, FreesAVeryDeepChainWithoutRecursion) {
  TCountedNode::sAlive = 0;
  {
    TebParseNode root(nullptr, "ROOT");
    TebParseNode* tip = &root;
    for (int depth = 0; depth < 200000; ++depth) tip = Add(*tip, "N");
  }
  EXPECT_EQ(TCountedNode::sAlive, 0);
}

}  // namespace
}  // namespace halyard
