// The structure grammar: what each node kind accepts, the locations it records, the parse tree
// queries, the display form and the cost of matching.
#include "collections/StructureGrammar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using TNode = std::unique_ptr<TStructureNode>;

// Adds the children to a node of any kind and gives it back as a plain TNode. The fold over the
// comma operator runs from left to right, so the children stand in the order they are written,
// which is the order they are matched in.
template <typename T, typename... Children>
TNode With(std::unique_ptr<T> node, Children&&... children) {
  (node->AddNode(std::forward<Children>(children)), ...);
  // Returning the parameter moves it, which also turns the pointer to T into a pointer to the base
  // class.
  return node;
}
template <typename... Children>
TNode D(const std::string& name, Children&&... children) {
  return With(std::make_unique<TDefinedNode>(name), std::forward<Children>(children)...);
}
template <typename... Children>
TNode Rep(Children&&... children) {
  return With(std::make_unique<TRepeatingNode>(), std::forward<Children>(children)...);
}
template <typename... Children>
TNode Opt(Children&&... children) {
  return With(std::make_unique<TOptionalNode>(), std::forward<Children>(children)...);
}
// Takes the minimum before the maximum, while the constructor wants the maximum first: Group("G",
// 1, 9) calls TRepeatingGroup("G", 9, 1).
template <typename... Children>
TNode Group(const std::string& name, int minRepeats, int maxRepeats, Children&&... children) {
  return With(std::make_unique<TRepeatingGroup>(name, maxRepeats, minRepeats),
              std::forward<Children>(children)...);
}
template <typename... Children>
TNode OptGroup(Children&&... children) {
  return With(std::make_unique<TOptionalGroup>(), std::forward<Children>(children)...);
}
template <typename... Children>
TNode Or(Children&&... children) {
  return With(std::make_unique<TORNode>(), std::forward<Children>(children)...);
}
// Moves the nodes in one by one, because a braced list would have to copy them and a unique_ptr
// can't be copied.
template <typename... Nodes>
std::vector<TNode> Vec(Nodes&&... nodes) {
  std::vector<TNode> list;
  (list.push_back(std::forward<Nodes>(nodes)), ...);
  return list;
}
// Keeps the concrete type, as the tests call ParseList and the query methods of the root.
std::unique_ptr<TRootNode> Root(std::vector<TNode> children) {
  auto root = std::make_unique<TRootNode>("ROOT");
  for (TNode& child : children) root->AddNode(std::move(child));
  return root;
}

// The blank is the one separator, so "A,B C=D E" gives the three items "A,B", "C=D" and "E". The
// test of names with a comma depends on this.
TStringList Items(const std::string& spaced) {
  TStringList items;
  items.SetDelimiter(' ');
  items.SetStrictDelimiter(true);
  // Without this check the empty case would depend on how the list splits an empty text; this way
  // it has no items for certain.
  if (!spaced.empty()) items.SetDelimitedText(spaced);
  return items;
}

struct TParseResult {
  bool accepted;
  int index;
  std::string parsed;  // "location@position" lines joined by blanks
};

// Matches from the first item with an empty path and collects the written locations in debug. The
// returned index is where the match stopped, which may be before the end of the items even when
// the parse is accepted.
TParseResult Parse(TRootNode& root, const std::string& spaced) {
  TStringList items = Items(spaced);
  TStringList debug;
  int index = 0;
  bool accepted = root.ParseList(items, index, "", 0, &debug);
  debug.SetDelimiter(' ');
  debug.SetStrictDelimiter(true);
  return {accepted, index, debug.DelimitedText()};
}

// Each case checks three things together, because accepted alone says little: a structure of
// options accepts without taking an item, and then the index and the empty location text show what
// happened.
TEST(StructureGrammar, KindsAcceptGreedilyAndRecordLocations) {
  struct Case {
    const char* name;
    // Called after the trace is set, so a failure while building the tree is reported under the
    // case's name.
    std::function<std::unique_ptr<TRootNode>()> make;
    std::string items;
    bool accepted;
    int index;
    std::string parsed;
  };
  std::vector<Case> cases;
  // OBX is numbered within its parent, so the second one is "OBR=0,OBX=1" although it is item 2 of
  // the list.
  cases.push_back({"a defined node records its children under its own location",
                   [] { return Root(Vec(D("OBR", Rep(D("OBX"))))); }, "OBR OBX OBX", true, 3,
                   "OBR=0@0 OBR=0,OBX=0@1 OBR=0,OBX=1@2"});
  // The option accepts without taking an item. A repetition must take that as its end, or it would
  // go round for ever at the same index.
  cases.push_back({"a repeating node over an option accepts none",
                   [] { return Root(Vec(Rep(Opt(D("NTE"))), D("PID"))); }, "PID", true, 1,
                   "PID=0@0"});
  cases.push_back({"a repeating node directly over a name needs one",
                   [] { return Root(Vec(Rep(D("PRD")), D("PID"))); }, "PID", false, 0, ""});
  // The repetition takes both items, the second A finds the list at its end, and the whole parse
  // fails. The index goes back to 0 and no location stays.
  cases.push_back({"no backtracking: the repetition keeps the item the next name needs",
                   [] { return Root(Vec(Rep(D("A")), D("A"))); }, "A A", false, 0, ""});
  // D("A") takes one item and settles the choice. The longer repetition is not tried, so item 1
  // remains.
  cases.push_back({"the first alternative that accepts wins",
                   [] { return Root(Vec(Or(D("A"), Rep(D("A"))))); }, "A A", true, 1, "A=0@0"});
  cases.push_back({"an alternative of none fails",
                   [] { return Root(Vec(Or(D("A"), D("B")))); }, "C", false, 0, ""});
  // Items 0 and 1 form iteration G=0 and item 2 starts G=1. A is number 0 in both, because the
  // iteration is counted in the step of the group and not in that of the child.
  cases.push_back({"a group adds its iteration; its children keep the group's repeat index",
                   [] { return Root(Vec(Rep(Group("G", 1, 9, D("A"), Opt(D("B")))))); },
                   "A B A", true, 3, "G=0,A=0@0 G=0,B=0@1 G=1,A=0@2"});
  cases.push_back({"a group without its minimum fails",
                   [] { return Root(Vec(Group("G", 1, 9, D("A")), D("B"))); }, "B", false, 0,
                   ""});
  // The same group and list as in the case before; the option turns the failure into a match of
  // nothing, and B then takes item 0.
  cases.push_back({"inside an option a failed group lets the sequence go on",
                   [] { return Root(Vec(Opt(Group("G", 1, 9, D("A"))), D("B"))); }, "B", true, 1,
                   "B=0@0"});
  // Three items fit while two are allowed, so the group fails as a whole. The option around it
  // still accepts, which is why the result is true with index 0 and no locations.
  cases.push_back({"a group over its maximum fails instead of stopping early",
                   [] { return Root(Vec(Opt(Group("G", 1, 2, D("A"))))); }, "A A A", true, 0,
                   ""});
  // The minimum of one is met by an iteration that takes nothing. It leaves no location, so B
  // stands without a step for G.
  cases.push_back({"a group of optional children counts an empty iteration",
                   [] { return Root(Vec(Group("G", 1, 1, Opt(D("A"))), D("B"))); }, "B", true, 1,
                   "B=0@0"});
  // The third round takes A at item 4 but finds no B, so that A is given back and the index is 4,
  // not 5. The group has no name; its rounds show in the numbers of the children, as in "A=1@2".
  cases.push_back({"an optional group repeats while it makes progress",
                   [] { return Root(Vec(OptGroup(D("A"), D("B")))); }, "A B A B A", true, 4,
                   "A=0@0 B=0@1 A=1@2 B=1@3"});
  // The option takes A, meets C where it wants B, and gives A back. The next A can then take item
  // 0.
  cases.push_back({"an option rolls back a partial sequence",
                   [] { return Root(Vec(Opt(D("A"), D("B")), D("A"), D("C"))); }, "A C", true, 2,
                   "A=0@0 C=0@1"});
  // The location holds the name of the node and not the text of the item: "obx" becomes "OBX" and
  // "zz9" becomes "*".
  cases.push_back({"names match ignoring case and are recorded as written; * matches anything",
                   [] { return Root(Vec(D("OBX"), D("*"))); }, "obx zz9", true, 2,
                   "OBX=0@0 *=0@1"});
  // A caller that needs the whole list matched must compare the index with the number of items:
  // here it is 1 of 2.
  cases.push_back({"the root succeeds while items remain",
                   [] { return Root(Vec(D("MSH"), Opt(D("NTE")))); }, "MSH ZZZ", true, 1,
                   "MSH=0@0"});
  cases.push_back({"an empty list fits a structure of options",
                   [] { return Root(Vec(Opt(D("A")))); }, "", true, 0, ""});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::unique_ptr<TRootNode> root = test.make();
    TParseResult result = Parse(*root, test.items);
    EXPECT_EQ(result.accepted, test.accepted);
    EXPECT_EQ(result.index, test.index);
    EXPECT_EQ(result.parsed, test.parsed);
  }
}

// Starts at item 1 with an entry already in the target, so the test can tell undoing this call's
// own work from clearing everything. OBR is taken, NTE then stands where OBX is needed, and both
// index and target must return to their state at the call.
TEST(StructureGrammar, FailedAcceptLeavesIndexAndTargetAsTheyWere) {
  TNode sequence = D("OBR", Rep(D("OBX")));
  TStringList items = Items("MSH OBR NTE");
  TParsedNodeList target;
  target.AddNode(TParsedNode(ntDefined, "MSH=0", 0));
  int index = 1;
  EXPECT_FALSE(sequence->AcceptList(items, index, target, "HISTORY=0,", 0));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(target.Count(), 1);
  // The same node accepts where it fits, under the path it is given.
  items = Items("MSH OBR OBX");
  EXPECT_TRUE(sequence->AcceptList(items, index, target, "HISTORY=0,", 0));
  EXPECT_EQ(index, 3);
  TStringList lines;
  target.WriteToStrings(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            (std::vector<std::string>{"MSH=0@0", "HISTORY=0,OBR=0@1", "HISTORY=0,OBR=0,OBX=0@2"}));
  // Keeps the oldest entry and drops the two later ones; this cutting back to an earlier size is
  // what a rollback needs.
  target.ReduceToSize(1);
  EXPECT_EQ(target.Count(), 1);
  target.Pop();
  ExpectRaisesPrefix<EAssertionFailed>([&] { target.Pop(); }, "No items on stack");
}

TEST(StructureGrammar, RegexNodeSearchesAnywhereInTheItem) {
  // The pattern wants digits, a caret and "LN" somewhere in the item. In "11488-4^LN" the part
  // "4^LN" is enough.
  auto root = Root(Vec(Opt(std::make_unique<TRegexNode>("FREETEXT", "[0-9]+[\\^]LN")),
                       D("OBX")));
  struct Case {
    std::string items;
    int index;
    std::string parsed;
  };
  const Case cases[] = {
      {"11488-4^LN OBX", 2, "FREETEXT=0@0 OBX=0@1"},
      {"x 11488^LNx OBX", 0, ""},  // the first item must match; the option then gives way
      {"FREETEXT OBX", 0, ""},     // the node's name itself is not what it accepts
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.items);
    TParseResult result = Parse(*root, test.items);
    EXPECT_EQ(result.index, test.index);
    EXPECT_EQ(result.parsed, test.parsed);
  }
  // Asks the node directly, since a text with blanks would be split into several items by Parse.
  // The outer Items(0) is the option, the inner one the regex node.
  EXPECT_TRUE(root->Items(0)->Items(0)->MatchesItem("pre 7^LN post"));
  // The unclosed bracket is refused when the node is made, not at the first match.
  EXPECT_THROW(TRegexNode("BAD", "("), EArgumentException);
}

// A structure of the shape of a referral: MSH, then PRD groups, then a history of orders.
std::unique_ptr<TRootNode> QueryFixture() {
  // The maximum is the largest 32-bit int, so in practice HISTORY repeats without limit. PRD and
  // the OBX under OBR must each occur at least once.
  return Root(Vec(D("MSH"), Rep(D("PRD")),
                  Opt(Group("HISTORY", 1, 2147483647, Opt(D("ORC")), D("OBR", Rep(D("OBX")))))));
}

TEST(StructureGrammar, QueriesWalkTheParseTree) {
  auto root = QueryFixture();
  // Without a tree the two queries answer "none" and don't raise, while ParseTree() does raise.
  EXPECT_EQ(root->HL7SegmentCount("PRD"), 0);  // before any parse
  EXPECT_EQ(root->HL7SegmentIndex("PRD"), -1);
  ExpectRaisesPrefix<EAssertionFailed>([&] { root->ParseTree(); }, "Assertion failure");
  // The positions used below: MSH 0, PRD 1 and 2, first HISTORY with OBR 3 and OBX 4, second
  // HISTORY with ORC 5, OBR 6 and OBX 7 and 8.
  ASSERT_EQ(Parse(*root, "MSH PRD PRD OBR OBX ORC OBR OBX OBX").index, 9);

  struct Case {
    std::string position;
    int index;
    int count;
  };
  const Case cases[] = {
      {"PRD=1", 2, 0},
      {"PRD", 1, 2},
      {"HISTORY", -1, 2},               // a group names no item
      {"HISTORY=1,OBR", 6, 1},
      {"HISTORY=1,OBR=0,OBX=1", 8, 0},
      {"HISTORY=1,OBR,OBX", 7, 2},      // the count takes the last item as a bare name
      {" HISTORY=1 , OBR=0 ,OBX=1", 8, 0},  // blanks separate like commas
      {"\"HISTORY=0\",OBR,,OBX", 4, 1},  // quotes enclose an item; empty items are skipped
      {"HISTORY=2,OBR", -1, 0},
      {"history=0,OBR", -1, 0},         // names are compared exactly
      {"", -1, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.position);
    EXPECT_EQ(root->HL7SegmentIndex(test.position), test.index);
    // A count of -1 marks the empty position, where counting raises; that is checked after the
    // loop.
    if (test.count >= 0) {
      EXPECT_EQ(root->HL7SegmentCount(test.position), test.count);
    }
  }
  ExpectRaisesPrefix<EAssertionFailed>([&] { root->HL7SegmentCount(""); },
                                       "TRootNode.HL7SegmentCount passed nothing to count");
  // Indexes: strict for the index, lenient for the count's path.
  ExpectRaises<EConvertError>([&] { root->HL7SegmentIndex("HISTORY=0,OBR=x"); },
                              "'x' is not a valid integer value");
  // An unreadable index in the path reads as 0, so this counts the OBX of the first OBR in the
  // first HISTORY: one.
  EXPECT_EQ(root->HL7SegmentCount("HISTORY=x,OBR=x,OBX"), 1);
  // A step that finds nothing ends the walk before a later step is read.
  EXPECT_EQ(root->HL7SegmentIndex("ZZZ=0,OBR=x"), -1);

  // The list forms complete the caller's items in place; the counted name stays as it is.
  TStringList location;
  location.SetCommaText("HISTORY=1,OBR,OBX");
  EXPECT_EQ(root->HL7SegmentCount(location), 2);
  EXPECT_EQ(location.CommaText(), "HISTORY=1,OBR=0,OBX");
  // Goes on with the list as the count left it, and now the last step gets its "=0" as well.
  EXPECT_EQ(root->HL7SegmentIndex(location), 7);
  EXPECT_EQ(location.CommaText(), "HISTORY=1,OBR=0,OBX=0");

  // The tree: the root, path steps without positions, items with theirs.
  const TParseTreeNode& tree = root->ParseTree();
  EXPECT_EQ(tree.DisplayString(), "ROOT");
  // Repeats are children of their own, so the five are MSH, two PRD and two HISTORY.
  EXPECT_EQ(tree.Count(), 5);
  EXPECT_EQ(tree.Items()[3]->DisplayString(), "HISTORY");
  EXPECT_EQ(tree.Items()[3]->Items()[0]->DisplayString(), "OBR@3");
}

// Writes name=index@position with the children in brackets and a blank after each child, hence the
// " )" in the expected texts. Nodes that stand for no item, such as a group step or the root, show
// position -1.
std::string DumpTree(const TParseTreeNode& node) {
  std::string text = node.NodeName() + "=" + std::to_string(node.NodeIndex()) + "@" +
                     std::to_string(node.NodePosition());
  // Must return before the loop below, because Items() raises on a node without children.
  if (node.Count() == 0) return text;
  text += "(";
  for (const auto& child : node.Items()) text += DumpTree(*child) + " ";
  return text + ")";
}

// Without a debug list the tree is built straight from the match; with one, from the written
// locations. Both must give the same tree, also where names hold "," or "=" and where a group
// iteration accepts nothing.
TEST(StructureGrammar, ParseTreeIsTheSameWhetherOrNotLocationsAreWritten) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TRootNode>()> make;
    std::string items;
    std::string tree;
  };
  std::vector<Case> cases;
  cases.push_back({"nested groups and repeats", [] { return QueryFixture(); },
                   "MSH PRD PRD OBR OBX ORC OBR OBX OBX",
                   "ROOT=-1@-1(MSH=0@0 PRD=0@1 PRD=1@2 HISTORY=0@-1(OBR=0@3(OBX=0@4 ) ) "
                   "HISTORY=1@-1(ORC=0@5 OBR=0@6(OBX=0@7 OBX=1@8 ) ) )"});
  cases.push_back({"a group iteration that accepts nothing leaves no step",
                   [] { return Root(Vec(Group("G", 1, 9, Opt(D("A"))), D("B"))); }, "B",
                   "ROOT=-1@-1(B=0@0 )"});
  // The written location is cut at the comma and at the equals sign, so "A,B" becomes a step A
  // without a position with B below it, and "C=D" becomes C. The tree built straight from the
  // match must come out the same.
  cases.push_back({"names with a comma or an equals sign",
                   [] { return Root(Vec(D("A,B"), D("C=D", D("E")))); }, "A,B C=D E",
                   "ROOT=-1@-1(A=0@-1(B=0@0 ) C=0@1(E=0@2 ) )"});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::unique_ptr<TRootNode> root = test.make();
    TStringList items = Items(test.items);
    int index = 0;
    TStringList debug;
    root->ParseList(items, index, "", 0, &debug);
    // The text is taken now because the next parse of the same root replaces the tree.
    std::string written = DumpTree(root->ParseTree());
    // ParseList moved the index to where the match stopped, so it must go back to 0 for the second
    // run.
    index = 0;
    root->ParseList(items, index, "", 0);
    EXPECT_EQ(DumpTree(root->ParseTree()), written);
    EXPECT_EQ(written, test.tree);
  }
  // A path given to the parse becomes the first steps of the tree.
  std::unique_ptr<TRootNode> root = QueryFixture();
  TStringList items = Items("MSH PRD");
  int index = 0;
  // The path is put in front of each location as it is, so it must end with its own comma.
  root->ParseList(items, index, "REF=0,", 0);
  EXPECT_EQ(root->HL7SegmentIndex("REF=0,PRD=0"), 1);
}

// Parses successfully first, so there is an old tree that must not survive. The second list fails
// because a PRD is missing after MSH, and even the MSH that did match can't be found afterwards.
TEST(StructureGrammar, FailedParseLeavesOnlyTheRootOfTheTree) {
  auto root = QueryFixture();
  ASSERT_EQ(Parse(*root, "MSH PRD").index, 2);
  TParseResult result = Parse(*root, "MSH OBR");
  EXPECT_FALSE(result.accepted);
  EXPECT_EQ(root->ParseTree().Count(), 0);
  EXPECT_EQ(root->HL7SegmentCount("MSH"), 0);
  ExpectRaisesPrefix<EAssertionFailed>([&] { root->ParseTree().Items(); }, "Assertion failure");
}

// A group gets its number before the groups inside it: the outer one is 1, the inner one 2, and
// the one in the option 3. A plain repetition takes no number and keeps its empty name.
TEST(StructureGrammar, FixRepeatNumbersNumbersGroupsInPreOrder) {
  auto root = Root(Vec(Group("REPEAT", 1, 9, Group("REPEAT", 1, 9, D("A")), Rep(D("B"))),
                       Opt(Group("REPEAT", 1, 9, D("C")))));
  root->FixRepeatNumbers();
  EXPECT_EQ(root->Items(0)->ItemName(), "REPEAT1");
  EXPECT_EQ(root->Items(0)->Items(0)->ItemName(), "REPEAT2");
  EXPECT_EQ(root->Items(0)->Items(1)->ItemName(), "");
  EXPECT_EQ(root->Items(1)->Items(0)->ItemName(), "REPEAT3");
}

TEST(StructureGrammar, WritesItsDisplayForm) {
  auto root = Root(Vec(D("MSH"), Rep(D("PRD")), D("OBR", Rep(Opt(D("NTE")))),
                       Group("HISTORY", 1, 5, Opt(D("ORC")), D("OBR")),
                       OptGroup(D("A"), Or(D("B"), D("C")))));
  TStringList lines;
  // This line is missing from the expected text, so writing must replace what the list held.
  lines.Add("old");
  root->WriteToStrings(lines);
  std::vector<std::string> actual(lines.begin(), lines.end());
  EXPECT_EQ(actual, (std::vector<std::string>{
                        "    MSH",
                        "    {PRD}",
                        "    OBR",
                        "        {[NTE]}",
                        "    {          \"HISTORY\" Cardinality1-5",
                        "        [ORC]",
                        "        OBR",
                        "    }",
                        "    [          \"Optional Group\" ",
                        "        A",
                        "        B | C",
                        "    ]",
                    }));
}

TEST(StructureGrammar, AddingANullNodeIsRefused) {
  auto root = Root(Vec());
  ExpectRaisesPrefix<EAssertionFailed>([&] { root->AddNode(nullptr); }, "Inserting Nil Node");
  ExpectRaisesPrefix<EAssertionFailed>([&] { root->InsertNodeAtStart(nullptr); },
                                       "Inserting Nil Node");
}

// {[ {A} C ] A} over A x n: as written, each item makes the inner repetition run to the end of
// the list again; remembered answers keep the comparisons in proportion to the list.
TEST(StructureGrammar, PathologicalStructureStaysLinear) {
  const int n = 10000;
  std::string items;
  for (int index = 0; index < n; ++index) items += index == 0 ? "A" : " A";
  // Runs the same input with a limit far above the 10000 items and one far below, since result and
  // cost must not depend on it.
  for (std::size_t denseLimit : {std::size_t{1} << 23, std::size_t{16}}) {
    SCOPED_TRACE(denseLimit);
    SetStructureMemoDenseLimit(denseLimit);
    // At each item the inner repetition runs to the end, finds no C and gives all back, and then
    // the last A takes one item. Done anew each time, that is 10000 + 9999 + ... + 1, about 50
    // million comparisons; the bound below allows 60006.
    auto root = Root(Vec(Rep(Opt(Rep(D("A")), D("C")), D("A"))));
    TParseResult result = Parse(*root, items);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.index, n);
    EXPECT_LE(root->LastComparisonCount(), 6 * (n + 1));
    EXPECT_EQ(root->HL7SegmentIndex("A=9999"), 9999);
    EXPECT_EQ(root->HL7SegmentCount("A"), n);
  }
  // The setting outlives the test, so it is put back for those that follow. The checks in the loop
  // are EXPECTs, which let the test reach this line after a failure.
  SetStructureMemoDenseLimit(std::size_t{1} << 23);
}

}  // namespace
}  // namespace halyard
