// The structure-definition reader: tokens, the trees built from texts, and the texts refused.
#include "collections/StructureText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A compact picture of a structure: NAME for a defined node (children in parentheses), {..} and
// [..] for repeating and optional nodes, NAME{..} for a repeating group, OG[..] for an optional
// group, <a | b> for an alternative.
std::string Dump(const TStructureNode& node);

// Dump and DumpChildren call each other down the tree, which is why Dump is declared ahead. The
// separator goes between children and not after the last, so a node without children gives an
// empty text.
std::string DumpChildren(const TStructureNode& node, const char* separator = " ") {
  std::string text;
  for (int index = 0; index < node.Count(); ++index) {
    if (index > 0) text += separator;
    text += Dump(*node.Items(index));
  }
  return text;
}

std::string Dump(const TStructureNode& node) {
  switch (node.Kind()) {
    case TStructureKind::Defined:
    // A regex node is shown by its name; its pattern doesn't appear in the picture.
    case TStructureKind::Regex:
      return node.Count() == 0 ? node.ItemName() : node.ItemName() + "(" + DumpChildren(node) + ")";
    case TStructureKind::Repeating:
      return "{" + DumpChildren(node) + "}";
    case TStructureKind::Optional:
      return "[" + DumpChildren(node) + "]";
    case TStructureKind::RepeatingGroup:
      // The name in front is all that tells a group from a plain repetition: "REPEAT1{A B}"
      // against "{A}".
      return node.ItemName() + "{" + DumpChildren(node) + "}";
    case TStructureKind::OptionalGroup:
      return "OG[" + DumpChildren(node) + "]";
    case TStructureKind::Alternative:
      return "<" + DumpChildren(node, " | ") + ">";
    case TStructureKind::Root:
      return DumpChildren(node);
  }
  // Reached just for a kind without a case above. A new kind needs its own case, or the trees in
  // these tests show "?".
  return "?";
}

// Parses the comma-separated items from the start; answers where the match stopped.
int ParseCommaItems(TRootNode& root, const char* commaItems) {
  TStringList items;
  items.SetCommaText(commaItems);
  int index = 0;
  // The result is dropped, because the callers compare the returned index with the number of
  // items: a failed match leaves it at 0.
  root.ParseList(items, index, "", 0);
  return index;
}

// The version 2.1 result template with its white space exactly: tabs, blanks and trailing
// blanks all shape the levels.
const char* const kOruV21 =
    "MSH\r\n"
    "MSA\r\n"
    "{ \r\n"
    "    [\r\n"
    "\t    PID\r\n"
    "        [{NTE}]\r\n"
    "        [PV1] \r\n"
    "    ]\r\n"
    "    {\r\n"
    "        [ORC]\r\n"
    "        OBR\r\n"
    "        {[NTE]}\r\n"
    "        {[OBX]\r\n"
    "            {[NTE]}\r\n"
    "        }\r\n"
    "    }\r\n"
    "} \r\n"
    "[DSC]\r\n";

// The number after "=" is the level: one for each four blanks, with a tab counting as four. The
// line with a tab and four blanks before PID therefore gives "PID=2". In "[{NTE}]" the bracket
// carries the level of the line and the tokens after it start again at 0.
TEST(StructureText, LexesTheResultTemplateIntoLevelledTokens) {
  TStringList tokens;
  TSegmentLex().ParseSegmentStructure(kOruV21, tokens);
  std::vector<std::string> texts(tokens.begin(), tokens.end());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "MSH=0", "MSA=0", "{=0", "[=1", "PID=2", "[=2", "{=0", "NTE=0",
                       "}=0",   "]=0",   "[=2", "PV1=0", "]=0", "]=1", "{=1", "[=2",
                       "ORC=0", "]=0",   "OBR=2", "{=2", "[=0", "NTE=0", "]=0", "}=0",
                       "{=2",   "[=0",   "OBX=0", "]=0", "{=3", "[=0", "NTE=0", "]=0",
                       "}=0",   "}=2",   "}=1", "}=0", "[=0", "DSC=0", "]=0"}));
  const TSegmentOperator expected[] = {opNode, opNode, opRepeatStart, opOptionalStart, opNode,
                                       opOptionalStart, opRepeatStart, opNode, opRepeatEnd,
                                       opOptionalEnd};
  // Looks at the first ten tokens, the length of the expected array; the two must change together.
  for (int index = 0; index < 10; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(TokenOperator(tokens, index), expected[index]);
  }
}

// An operator sets the count back to 0 but a name doesn't. In "   A   B" A has 3 blanks plus the
// one that ends it, 4, so level 1; B has 6, still level 1. In "  A B" both have 3, so level 0.
// Lines that start with "$$$" or ";" give no tokens.
TEST(StructureText, LexerCountsBlanksSinceTheLineOrTheLastOperator) {
  struct Case {
    const char* text;
    std::string tokens;
  };
  const Case cases[] = {
      {"\tA\n        B", "A=1,B=2"},
      {"  A B", "A=0,B=0"},          // each name counts the blank that ends it too
      {"   A   B", "A=1,B=1"},
      {"$$$ORU_R01\n;note\nMSH", "MSH=0"},
      {"EVN | PID", "EVN=0,|=0,PID=0"},
      {"        {  [A]", "{=2,[=0,A=0,]=0"},
      {"", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    TStringList tokens;
    TSegmentLex().ParseSegmentStructure(test.text, tokens);
    EXPECT_EQ(tokens.CommaText(), test.tokens);
  }
}

TEST(StructureText, BuildsTheResultTemplatesTree) {
  std::unique_ptr<TRootNode> root = ParseStructureText(kOruV21, "ORU_");
  EXPECT_EQ(root->ItemName(), "ORU_");
  // Brackets around one element stay plain nodes, as in "[{NTE}]", while brackets around several
  // become groups. Repeating groups are numbered in the order they open, so the outermost is
  // REPEAT1.
  EXPECT_EQ(Dump(*root),
            "MSH MSA REPEAT1{OG[PID [{NTE}] [PV1]] "
            "REPEAT2{[ORC] OBR {[NTE]} REPEAT3{[OBX] {[NTE]}}}} [DSC]");
  EXPECT_EQ(root->Items(2)->Kind(), TStructureKind::RepeatingGroup);
  EXPECT_EQ(static_cast<TRepeatingGroup*>(root->Items(2))->MinRepeats(), 1);
  EXPECT_EQ(static_cast<TRepeatingGroup*>(root->Items(2))->MaxRepeats(), 2147483647);

  // Its locations: first patient, second order, third result.
  EXPECT_EQ(ParseCommaItems(*root, "MSH,MSA,PID,OBR,OBR,OBX,OBX,OBX"), 8);
  EXPECT_EQ(root->HL7SegmentIndex("REPEAT1=0,PID=0"), 2);
  EXPECT_EQ(root->HL7SegmentIndex("REPEAT1=0,REPEAT2=1,OBR=0"), 4);
  EXPECT_EQ(root->HL7SegmentIndex("REPEAT1=0,REPEAT2=1,REPEAT3=2,OBX=0"), 7);
}

// The number of elements decides between node and group: "{X}" stays a repetition, while "{}" and
// a bracket with two elements become numbered groups. An alternative stays open over the line end,
// so in "EVN | PID" the PV1 on the next line at the same level becomes its third choice.
TEST(StructureText, BuildsTreesInTextOrder) {
  struct Case {
    const char* text;
    std::string tree;
  };
  const Case cases[] = {
      {"MSH\nEVN\nPID", "MSH EVN PID"},
      {"{\n    OBX\n}", "{OBX}"},
      {"{\n    OBX\n    NTE\n}\n{\n    A\n    B\n}", "REPEAT1{OBX NTE} REPEAT2{A B}"},
      {"{X}\n{\n    A\n    B\n}", "{X} REPEAT1{A B}"},  // single repeats take no number
      {"[\n    A\n    B\n]", "OG[A B]"},
      {"{[NTE]}", "{[NTE]}"},
      {"[{NTE}]", "[{NTE}]"},
      {"EVN | PID\nPV1", "<EVN | PID | PV1>"},
      {"MSH\n[RTF | HTML]", "MSH [<RTF | HTML>]"},
      {"[A] | B", "<[A] | B>"},
      {"$$$NAME\n;comment\nA\n\tB", "A(B)"},  // a tab counts four blanks
      {"{}", "REPEAT1{}"},
      // Indented lines nest under the line above them, bracketed or not.
      {"OBR\n    OBX\n        NTE\nPID", "OBR(OBX(NTE)) PID"},
      {"OBR\n    {[NTE]}\n    {[OBX]}\n        {[NTE]}",
       "OBR({[NTE]} {[OBX({[NTE]})]})"},
      {"{\n    [ORC]\n    OBR\n        {[NTE]}\n        {[OBX]}\n            {[NTE]}\n    {[CTI]}\n}",
       "REPEAT1{[ORC] OBR({[NTE]} {[OBX({[NTE]})]}) {[CTI]}}"},
      {"[PV1]\n    [PV2]\nDSC", "[PV1([PV2])] DSC"},
      {"OBR\n    {\n        OBX\n        NTE\n    }\nPID", "OBR(REPEAT1{OBX NTE}) PID"},
      // A bracket with an indented element under its one line holds two elements: a group.
      {"{\n    OBR\n        OBX\n}", "REPEAT1{OBR(OBX)}"},
      {"OBR\n    OBX | NTE", "OBR(<OBX | NTE>)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    // The root's name "R" doesn't show in the result, since Dump prints just the children of a
    // root.
    std::unique_ptr<TRootNode> root = ParseStructureText(test.text, "R");
    EXPECT_EQ(Dump(*root), test.tree);
  }
}

// A template written for the line-oriented map reader reads as the same nesting, so its paths
// are the map's paths.
TEST(StructureText, ReadsAMapTemplateWithItsNesting) {
  const char* const oruR01 =
      "MSH\r\n{\r\n    PID\r\n        [PD1]\r\n        {[NTE]}\r\n    [PV1]\r\n"
      "        [PV2]\r\n    {\r\n        [ORC]\r\n        OBR\r\n            {[NTE]}\r\n"
      "            {[OBX]}\r\n                {[NTE]}\r\n        {[CTI]}\r\n    }\r\n}\r\n"
      "[DSC]\r\n";
  std::unique_ptr<TRootNode> root = ParseStructureText(oruR01, "ORU_R01");
  EXPECT_EQ(Dump(*root),
            "MSH REPEAT1{PID([PD1] {[NTE]}) [PV1([PV2])] "
            "REPEAT2{[ORC] OBR({[NTE]} {[OBX({[NTE]})]}) {[CTI]}}} [DSC]");
  // The first patient has PID 1, NTE 2, PV1 3, OBR 4, OBX 5, NTE 6 and OBX 7; the second has PID 8
  // and OBR 9. The NTE at 6 belongs to the first OBX, so its path goes through "OBX=0".
  EXPECT_EQ(ParseCommaItems(*root, "MSH,PID,NTE,PV1,OBR,OBX,NTE,OBX,PID,OBR"), 10);
  EXPECT_EQ(root->HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=1"), 7);
  EXPECT_EQ(root->HL7SegmentIndex("REPEAT1=0,REPEAT2=0,OBR=0,OBX=0,NTE=0"), 6);
  EXPECT_EQ(root->HL7SegmentIndex("REPEAT1=1,REPEAT2=0,OBR"), 9);
  EXPECT_EQ(root->HL7SegmentCount("REPEAT1"), 2);
}

TEST(StructureText, RefusesMalformedTexts) {
  struct Case {
    std::string text;
    std::string message;
    // Picks the exception expected: true for a failed assertion, false for an EQDException with
    // its own message.
    bool assertion;
  };
  // One bracket more than the 64 that are accepted at the end of this test.
  std::string deepBraces(65, '{');
  deepBraces += "A" + std::string(65, '}');
  std::string deepIndent;
  // Nests by indentation alone: 66 lines from level 0 to level 65, the last one after 260 blanks.
  // Depth must be limited on this way in as well as for brackets.
  for (int level = 0; level <= 65; ++level) deepIndent += std::string(4 * level, ' ') + "A\n";
  const Case cases[] = {
      {"A\n]", "Unmatched \"]\"", false},
      {"A\n}", "Unmatched \"}\"", false},
      {"{\n    A\n", "Unmatched \"{\"", false},
      {"[A", "Unmatched \"[\"", false},
      {"{ [ A }", "Unmatched \"}\"", false},  // closes across an open "["
      {"{| A}", "Misplaced \"|\"", false},
      {"A [|B]", "Misplaced \"|\"", false},
      {"| A", "Assertion failure", true},
      {"    A", "Assertion failure", true},  // indented with nothing above it
      {"{\n        A\n}", "Did not find parent", true},
      {"A\n    B\nC\n        D", "Assertion failure", true},  // D skips a level under C
      {deepBraces, "Structure nested too deeply", false},
      {deepIndent, "Structure nested too deeply", false},
  };
  for (const Case& test : cases) {
    // Cuts the text because the deeply indented one runs to thousands of characters.
    SCOPED_TRACE(test.text.substr(0, 40));
    if (test.assertion)
      ExpectRaisesPrefix<EAssertionFailed>([&] { ParseStructureText(test.text, "R"); },
                                           test.message);
    else
      ExpectRaises<EQDException>([&] { ParseStructureText(test.text, "R"); }, test.message);
  }
  // Just inside the limit is fine.
  std::string braces64(64, '{');
  // Together with the 65 brackets above this pins the limit from both sides, so moving it by one
  // in either direction fails the test.
  braces64 += "A" + std::string(64, '}');
  EXPECT_NO_THROW(ParseStructureText(braces64, "R"));
}

TEST(StructureText, StacksAnswerByLevelOperatorAndOrder) {
  TSegmentStack stack;
  EXPECT_TRUE(stack.isEmpty());
  EXPECT_EQ(stack.Peek(), nullptr);
  EXPECT_EQ(stack.DistanceTo(opRepeatStart), -1);
  stack.Push(std::make_unique<TSegmentNode>(opRepeatStart, 0));
  stack.Push(std::make_unique<TSegmentNode>(opNode, 1));
  stack.Push(std::make_unique<TSegmentNode>(opNode, 1));
  // The distance counts down from the top: the top entry is at 0 and the opener, pushed first of
  // three, at 2. An operator that isn't there gives -1.
  EXPECT_EQ(stack.DistanceTo(opRepeatStart), 2);
  EXPECT_EQ(stack.DistanceTo(opNode), 0);
  // Two entries have level 1 and the later one is returned, so an indented line finds the nearest
  // line above it as its parent.
  EXPECT_EQ(stack.LastNodeForLevel(1), stack.Items(2));
  EXPECT_EQ(stack.LastNodeForLevel(3), nullptr);
  // Pop hands over ownership, and the entry is destroyed at the end of this line. Pointers to it
  // must not be used after that.
  EXPECT_EQ(stack.Pop().get() != nullptr, true);
  EXPECT_EQ(stack.Count(), 2);

  // A name entry makes its defined node on first use.
  TSegmentNode entry(opNode, 0);
  // Set before the first call of StructureNode(), which makes the node under this name.
  entry.SetValue("PID");
  ASSERT_NE(entry.StructureNode(), nullptr);
  EXPECT_EQ(entry.StructureNode()->ItemName(), "PID");
  TSegmentNode opener(opOptionalStart, 0);
  // A bracket has no node yet, because what it becomes depends on the elements found inside it.
  EXPECT_EQ(opener.StructureNode(), nullptr);

  TStringStack strings(1024);
  strings.Push("{");
  strings.Push("[");
  EXPECT_EQ(strings.Count(), 2);
  EXPECT_EQ(strings.Peek(), "[");
  EXPECT_EQ(strings.Pop(), "[");
  EXPECT_EQ(strings.Pop(), "{");
  EXPECT_TRUE(strings.isEmpty());
  // Popping an empty stack raises, unlike Peek on the empty segment stack above, which gives null.
  ExpectRaisesPrefix<EAssertionFailed>([&] { strings.Pop(); }, "Assertion failure");
}

}  // namespace
}  // namespace halyard
