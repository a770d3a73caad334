/*
 * Checks the conversion between XML and JSON in both directions, and the behaviour that archetype
 * tree nodes inherit from their common base class. The mapping tests parse XML, convert it,
 * compare the compact JSON text and then build XML again from the same object. The base class
 * tests use a small node type that supplies children and its own XML form, so that inheritance
 * flags, counting and assignment can be observed. The remaining tests cover display names, mind
 * map output and the shared text helpers.
 */
#include "archetype/ArchetypeModelBase.h"

#include <gtest/gtest.h>

#include <vector>

#include "XML/XMLLite.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/RegisterArchetype.h"
#include "core/Exception.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// The caller must keep the returned document alive while it uses nodes taken from it, since the
// nodes belong to the document.
std::unique_ptr<TXMLDoc> Parse(const std::string& text) {
  RegisterArchetype();
  auto doc = std::make_unique<TXMLDoc>();
  doc->ReadFromString(text);
  return doc;
}

std::string Compact(const TRef<IJSONObject>& object) {
  return TRef<IJSONValue>(object)->GetcompactText();
}

// Attribute prefixes carry the JSON type: _B: gives a boolean, _N: a number and no prefix a
// string. Elements are grouped by name, which would lose their interleaving, so the second b is
// marked with place 2. The first b and c need no mark, as they fill places 0 and 1 in the order
// read.
TEST(XMLJSONMapping, InterleavedChildrenKeepTheirOrder) {
  auto doc = Parse("<r a=\"1\" _B:flag=\"True\" _N:size=\"12.5\">text<b x=\"1\"/><c/><b x=\"2\"/>"
                   "</r>");
  const TRef<IJSONObject> object = XMLToJSON(*doc->Root());
  EXPECT_EQ(Compact(object),
            "{\".text\":\"text\",\"a\":\"1\",\"flag\":true,\"size\":12.5,"
            "\"b\":[{\"x\":\"1\"},{\"x\":\"2\",\".order\":2}],\"c\":[{}]}");
  TXMLNode back("r");
  EXPECT_EQ(JSONToXML(object, back), -1);
  // The way back restores the element order but not the exact spelling: "True" returns as "true".
  EXPECT_EQ(back.WriteToString(),
            "<r a=\"1\" _B:flag=\"true\" _N:size=\"12.5\">text<b x=\"1\" /><c /><b x=\"2\" /></r>");
}

// An _O: element becomes a single object member, while a plain element such as leaf becomes an
// array even when it occurs once.
TEST(XMLJSONMapping, ObjectChildrenBecomeObjectMembers) {
  auto doc = Parse("<r><_O:inner k=\"v\"><leaf/></_O:inner></r>");
  const TRef<IJSONObject> object = XMLToJSON(*doc->Root());
  EXPECT_EQ(Compact(object), "{\"inner\":{\"k\":\"v\",\"leaf\":[{}]}}");
  TXMLNode back("r");
  JSONToXML(object, back);
  EXPECT_EQ(back.WriteToString(), "<r><_O:inner k=\"v\"><leaf /></_O:inner></r>");
}

TEST(XMLJSONMapping, OrderingErrors) {
  // The first mark must equal the number of unmarked elements, and later marks must rise by one.
  // Marks 3 then 1 go backwards, and marks 1 then 3 leave place 2 empty.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      // The first marked element fixes the base 2, but three unmarked ones are there.
      {"{\"b\":[{},{},{}],\"c\":[{\".order\":2}]}", kOrderingBaseMismatch},
      {"{\"b\":[{}],\"c\":[{\".order\":3},{\".order\":1}]}", kOrderingMarkOutOfSequence},
      {"{\"b\":[{}],\"c\":[{\".order\":1},{\".order\":3}]}", kOrderedElementMissing},
      // Two elements claiming one place.
      {"{\"b\":[{}],\"c\":[{\".order\":1},{\".order\":1}]}", kOrderingMarkOutOfSequence},
  };
  RegisterArchetype();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TXMLNode node("x");
    try {
      JSONToXML(TJSONText::CreateFromString(c.json)->GetRoot()->GetasObject(), node);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
  // A huge mark is refused without making room for it.
  TXMLNode node("x");
  // Mark 0 agrees with there being no unmarked elements, so the second mark is the one refused.
  EXPECT_THROW(JSONToXML(TJSONText::CreateFromString("{\"c\":[{\".order\":0},{\".order\":4000000000}]}")
                             ->GetRoot()
                             ->GetasObject(),
                         node),
               Exception);
}

// Count and GetChild give the base class a tree to walk. The XML form holds Value only, not the
// children.
class TNode : public TADLBase {
 public:
  using TADLBase::TADLBase;
  std::vector<std::unique_ptr<TNode>> Children;
  std::string Value;
  int Count() const override { return static_cast<int>(Children.size()); }
  TADLBase* GetChild(int index) override { return Children.at(static_cast<std::size_t>(index)).get(); }
  // Writes a new n element below the parent, whereas LoadFromXML reads from the n element itself.
  void SaveToXML(TXMLNode* parent) override { parent->NodeNew("n")->AttributeAdd("v", Value); }
  void LoadFromXML(TXMLNode* node) override { Value = node->GetAttributeByName("v"); }
  // The reference stays valid when more children are added, because each node has its own heap
  // allocation and only the pointers move.
  TNode& Add() {
    Children.push_back(std::make_unique<TNode>(nullptr, nullptr));
    return *Children.back();
  }
};

TEST(ADLBase, InheritanceCascadesAndCounts) {
  TNode root(nullptr, nullptr);
  // Four children with one child each. The counts fit the position of the last inherited child
  // plus one: flagging 0 and 2 gives 3, and clearing 0 leaves it at 3. Setting the flag reaches
  // down to the grandchild, but clearing it does not.
  for (int i = 0; i < 4; ++i) root.Add().Add();
  root.Children[0]->SetIsInherited(true);
  root.Children[2]->SetIsInherited(true);
  EXPECT_TRUE(root.Children[0]->Children[0]->IsInherited());
  EXPECT_EQ(root.InheritedCount(), 3);
  root.Children[0]->SetIsInherited(false);
  EXPECT_TRUE(root.Children[0]->Children[0]->IsInherited());
  EXPECT_EQ(root.InheritedCount(), 3);
  root.SetIsInherited(true);
  EXPECT_EQ(root.InheritedCount(), 4);
  EXPECT_EQ(TNode(nullptr, nullptr).InheritedCount(), 0);
}

TEST(ADLBase, AssignGoesThroughTheXMLForm) {
  TNode source(nullptr, nullptr);
  source.Value = "copied";
  TNode dest(nullptr, nullptr);
  dest.Assign(source);
  EXPECT_EQ(dest.Value, "copied");
}

TEST(ADLBase, DisplayTextAndMindMap) {
  TOntology ontology(nullptr, nullptr);
  TADLBase plain(nullptr, nullptr);
  // The display text is the class name without its leading T.
  EXPECT_EQ(plain.DisplayString(), "ADLBase");
  TXMLNode map("map");
  TXMLNode* node = ontology.SaveAsMindMap(&map);
  EXPECT_EQ(node->GetAttributeByName("TEXT"), "Ontology");
  EXPECT_EQ(node->GetAttributeByName("ID").size(), 36u);
  ASSERT_EQ(node->Nodes()->ElementCount(), 2);
  EXPECT_EQ(node->Nodes()->GetElement(0)->GetAttributeByName("TEXT"), "TermDefinitionManager");
}

TEST(ADLBase, SharedRoutines) {
  auto doc = Parse("<r><a>12</a><b>twelve</b></r>");
  const TXMLNode* a = doc->Root()->NodeByName("a");
  EXPECT_EQ(TADLBase::ExtractStringFromNode(a), "12");
  EXPECT_EQ(TADLBase::ExtractStringFromNode(nullptr), "");
  EXPECT_EQ(TADLBase::ExtractIntegerFromNodeDef(a, 5), 12);
  EXPECT_EQ(TADLBase::ExtractIntegerFromNodeDef(doc->Root()->NodeByName("b"), 5), 5);
  EXPECT_EQ(TADLBase::ExtractIntegerFromNodeDef(nullptr, 7), 7);
  // The largest 32-bit integer prints as "*" for either bound, 20 does so only as an upper bound,
  // and 0 stays a number.
  struct Bound {
    int value;
    bool upper;
    const char* text;
  } bounds[] = {{2147483647, false, "*"}, {20, true, "*"}, {20, false, "20"}, {0, true, "0"}};
  for (const Bound& b : bounds) EXPECT_EQ(OccurrenceBoundText(b.value, b.upper), b.text);
  struct Bool {
    const char* text;
    bool value;
  } bools[] = {{"TRUE", true}, {"False", false}, {"0", false}, {"2", true}, {"yes", false}};
  for (const Bool& b : bools) EXPECT_EQ(ArchetypeTextToBool(b.text, false), b.value) << b.text;
  TStringBuffer buffer(0, 16);
  TADLBase::Indent(buffer, 2);
  // Indent appends, so a depth of 0 leaves the two tabs already written.
  TADLBase::Indent(buffer, 0);
  EXPECT_EQ(buffer.Data(), "\t\t");
}

}  // namespace
}  // namespace halyard
