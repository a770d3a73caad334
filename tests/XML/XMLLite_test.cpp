/*
 * Exercises the light XML model directly: documents, nodes, attributes and their lists are parsed
 * from short texts or built by hand, changed, and compared with the exact text they write. Parse
 * hands back an owned document, so the raw node pointers taken from it are good only while that
 * document lives. Two forms of a value run through the tests: the stored text with its entities,
 * reached by the Direct calls, and the plain or typed value converted from it. Refused calls are
 * checked by exception type and mostly by message too, often followed by a check that nothing
 * changed.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "XML/XMLLite.h"
#include "XMLTestSupport.h"
#include "core/Encoding.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

using ::testing::HasSubstr;
using XMLLiteModel = XMLLiteTest;

TEST_F(XMLLiteModel, DocumentRootDeclarationAndEncoding) {
  TXMLDoc doc;
  EXPECT_FALSE(doc.HasRoot());
  // Root() makes the root on demand: none existed a line earlier, yet this returns a nameless node
  // with neither parent nor document link.
  TXMLNode* root = doc.Root();
  EXPECT_EQ(root->Name(), "");
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(root->Document(), nullptr);

  // After both calls the declaration holds a single attribute, so neither leaves an encoding
  // behind. Setting ISO-8859-1 then puts one at index 1.
  doc.SetEncodingString("UTF-8");
  doc.SetEncodingString("");
  EXPECT_EQ(doc.Attributes()->Count(), 1);
  doc.SetEncodingString("ISO-8859-1");
  EXPECT_EQ(doc.Attributes()->Items(1)->Name(), "encoding");

  // Clear drops the root but keeps the declaration, which is why ISO-8859-1 still shows in the
  // text written below.
  doc.Clear();
  EXPECT_FALSE(doc.HasRoot());
  doc.Root()->SetName("r");
  EXPECT_EQ(doc.WriteToString(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r />");
  EXPECT_EQ(TXMLDoc("named").Root()->Name(), "named");
}

TEST_F(XMLLiteModel, TheLastTextChildIsTheValue) {
  // The comment splits the content into two text children, 1 and 2. Reading takes the last one,
  // and writing 5 replaces that one alone, so 1 and the comment stay.
  auto doc = Parse("<a>1<!--c-->2</a>");
  TXMLNode* a = doc->Root();
  EXPECT_EQ(a->ValueAsInteger(), 2);
  a->SetValueAsInteger(5);
  EXPECT_EQ(a->innerHTML(), "1<!--c-->5");
  EXPECT_EQ(Parse("<a>x<b/>y</a>")->Root()->ValueAsString(), "y");

  // A CDATA section as last text child: its text as it stands; typed values refused.
  auto cdata = Parse("<a>x<![CDATA[&lt;1]]></a>");
  // The entity is not resolved here, as it would be for an ordinary text child.
  EXPECT_EQ(cdata->Root()->ValueAsString(), "&lt;1");
  ExpectRaises<EXMLNotSupported>([&] { cdata->Root()->ValueAsInteger(); }, "Not Supported");
  ExpectRaises<EXMLNotSupported>([&] { cdata->Root()->SetValueAsBool(true); }, "Not Supported");

  // Without a text child: strings are empty, typed reads raise.
  auto empty = Parse("<a><!--c--><b/></a>");
  EXPECT_EQ(empty->Root()->ValueAsString(), "");
  ExpectRaises<EXMLNodeValue>([&] { empty->Root()->ValueAsFloat(); }, "No value present");
  // The Def variants return the caller's default in the very case where the plain reads raise.
  EXPECT_EQ(empty->Root()->ValueAsIntegerDef(7), 7);
  EXPECT_DOUBLE_EQ(empty->Root()->ValueAsDateTimeDef(1.5), 1.5);

  // A comment reads and writes as text, but refuses typed reads.
  TXMLCommentNode comment("1");
  ExpectRaises<EXMLNotSupported>([&] { comment.ValueAsInteger(); }, "Not Supported");
  comment.SetValueAsInteger(3);
  EXPECT_EQ(comment.ValueDirect(), "3");
}

TEST_F(XMLLiteModel, TypedValuesConvertTheStoredText) {
  TXMLNode node("n");
  struct Case {
    std::string Stored;
    bool Bool;
    int IntegerDef;
    double FloatDef;
  };
  // A whole number other than zero reads as true, but 2.5 reads as false because it is not an
  // integer. For the same reason the integer read of 2.5 gives the default -1 instead of cutting
  // it to 2.
  const Case cases[] = {
      {"12", true, 12, 12},    {"true", true, -1, -1}, {"no", false, -1, -1},
      {"2.5", false, -1, 2.5}, {"", false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    // One node serves all the cases, so each store must fully replace the text before it.
    node.SetValueDirect(c.Stored);
    EXPECT_EQ(node.ValueAsBool(), c.Bool);
    EXPECT_EQ(node.ValueAsIntegerDef(-1), c.IntegerDef);
    EXPECT_DOUBLE_EQ(node.ValueAsFloatDef(-1), c.FloatDef);
  }
  node.SetValueAsFloat(0.1);
  EXPECT_EQ(node.ValueDirect(), "0.1");
  node.SetValueAsBool(false);
  EXPECT_EQ(node.ValueDirect(), "false");
  // The default is true, so getting false shows that the stored word was converted and the default
  // left unused.
  EXPECT_TRUE(node.ValueAsBoolDef(true) == false);
  // The text keeps the same clock fields, milliseconds included, and ends in Z.
  node.SetValueAsDateTime(EncodeDateTime(2021, 3, 4, 9, 5, 7, 250));
  EXPECT_EQ(node.ValueDirect(), "2021-03-04T09:05:07.250Z");
  node.SetValueDirect("abc");
  ExpectRaises<EConvertError>([&] { node.ValueAsInteger(); }, "'abc' is not a valid integer value");
  ExpectRaises<EConvertError>([&] { node.ValueAsDateTime(); },
                              "XML DateTime conversion error (abc)");
  // Setting a string escapes it on the way in, and the string reads undo that. ValueDirect shows
  // the escaped form in between.
  node.SetValueAsString("a<b");
  EXPECT_EQ(node.ValueDirect(), "a&lt;b");
  EXPECT_EQ(node.ValueAsWideString(), u"a<b");
  // U+20AC is one UTF-16 unit but three bytes in UTF-8, so the narrow read returns E2 82 AC.
  node.SetValueAsWideString(u"\u20AC");
  EXPECT_EQ(node.ValueAsString(), "\xE2\x82\xAC");

  // Binary data as base64, control characters in the stored text skipped.
  node.SetBinaryString(std::string("\0\xFF\x01", 3));
  // The bytes 00 FF 01 split into the six-bit groups 0, 15, 60 and 1, which base64 writes as A, P,
  // 8 and B. The explicit length 3 matters, because a string built from the literal alone would
  // stop at the leading zero byte.
  EXPECT_EQ(node.ValueDirect(), "AP8B");
  node.SetValueDirect("AP\r\n8B");
  EXPECT_EQ(node.BinaryString(), std::string("\0\xFF\x01", 3));
  // Only control characters are skipped; a printable character outside the alphabet raises.
  node.SetValueDirect("A*P8");
  ExpectRaises<EBase64DecodeException>([&] { node.BinaryString(); }, "Invalid character in base64");
  TXMLTextNode text("AP8B");
  unsigned char bytes[3] = {};
  // The length is that of the decoded data, 3, and not of the four stored characters. It is
  // asserted before the read because the buffer holds exactly three bytes.
  ASSERT_EQ(text.BufferLength(), 3);
  text.BufferRead(bytes, 3);
  EXPECT_EQ(bytes[1], 0xFF);
}

TEST_F(XMLLiteModel, AttributesAndTheirErrors) {
  TXMLNode node("n");
  node.AttributeAdd("s", "a&b");
  node.AttributeAdd("i", 5);
  // The shift must start from a 64-bit one, since shifting a 32-bit int by 40 is undefined.
  node.AttributeAdd("l", std::int64_t{1} << 40);
  node.AttributeAdd("f", 2.5);
  // The direct add stores the text as given, so the entity is written unchanged and reads back as
  // a plain less-than sign. AttributeAdd escapes instead, as the ampersand of s shows.
  node.AttributeAddDirect("d", "&lt;");
  node.AttributeAdd("S", "case differs");
  EXPECT_EQ(
      node.WriteToString(),
      "<n s=\"a&amp;b\" i=\"5\" l=\"1099511627776\" f=\"2.5\" d=\"&lt;\" S=\"case differs\" />");
  EXPECT_EQ(node.GetAttributeByName("d"), "<");
  EXPECT_EQ(node.Attributes()->Items(0)->Parent(), &node);
  // Names are compared by case: S was accepted beside s, but a second s is refused and the count
  // stays at 6.
  ExpectRaises<EXMLDuplicateAttribute>([&] { node.AttributeAdd("s", "again"); },
                                       "Invalid XML. Duplicate attribute \"s\" found.");
  EXPECT_EQ(node.AttributesCount(), 6);

  node.SetAttributeByName("new", "x\"y");
  EXPECT_EQ(node.Attributes()->GetByName("new")->ValueDirect(), "x&quot;y");
  // An attribute made by SetAttributeByName has no parent link, unlike one made by AttributeAdd.
  // Code that climbs from an attribute to its node must allow for that.
  EXPECT_EQ(node.Attributes()->GetByName("new")->Parent(), nullptr);
  EXPECT_TRUE(node.Attributes()->DeleteAttributeByName("new"));
  EXPECT_FALSE(node.HasAttribute("new"));

  TXMLTextNode text("t");
  for (auto call : std::initializer_list<std::function<void()>>{
           [&] { text.SetAttributeByName("a", "1"); }, [&] { text.AttributeAdd("a", "1"); },
           [&] { text.AttributeAddDirect("a", "1"); }})
    ExpectRaises<EXMLAttributeNotSupported>(call, "Attributes not supported on text nodes");
  // Reads on a text node stay quiet and answer empty or zero; only the calls that would add an
  // attribute raise.
  EXPECT_EQ(text.GetAttributeByName("a"), "");
  EXPECT_EQ(text.AttributesCount(), 0);
}

// The attribute list's look-ups against the list's rule, kept here as a plain vector of names and
// values in insertion order (the first attribute of a name is the one found; an add of a name
// present is refused and changes nothing), through a fixed-seed run of every change the list
// offers, on lists short enough to be scanned and long enough to be indexed.
TEST_F(XMLLiteModel, AttributeLookUpsFollowEveryChangeAtAnyLength) {
  std::vector<std::string> names;
  for (int index = 0; index < 60; ++index) names.push_back("n" + std::to_string(index));
  std::vector<std::pair<std::string, std::string>> expected;
  // Returns the lowest index holding the name, or -1. Replacing and renaming can put a name in the
  // list twice, so which one is found matters.
  auto first = [&](const std::string& name) {
    for (std::size_t index = 0; index < expected.size(); ++index)
      if (expected[index].first == name) return static_cast<int>(index);
    return -1;
  };
  TXMLAttributeList list;
  // The fixed seed repeats the same steps on each run with one standard library. Another library
  // may map the numbers differently, since the distribution's algorithm is not standardised.
  std::mt19937 random(282);
  // Needs a count of at least 1, because count - 1 would wrap around for 0.
  auto pick = [&](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  int value = 0;
  int shortest = 1000;
  int longest = 0;
  for (int step = 0; step < 4000; ++step) {
    const std::string name = names[pick(names.size())];
    // Each step gets a value of its own, so a look-up that returns a stale attribute shows up by
    // its text.
    const std::string text = "v" + std::to_string(++value);
    const std::size_t action = pick(9);
    SCOPED_TRACE("step " + std::to_string(step) + " action " + std::to_string(action));
    // Actions 0 to 3 add, so four picks in nine can grow the list. An empty list forces an add as
    // well, which keeps the branches below from calling pick with 0.
    if (action < 4 || expected.empty()) {
      if (first(name) >= 0) {
        EXPECT_THROW(list.Add(std::make_unique<TXMLAttribute>(name, text)),
                     EXMLDuplicateAttribute);
      } else {
        EXPECT_EQ(list.Add(std::make_unique<TXMLAttribute>(name, text)),
                  static_cast<int>(expected.size()));
        expected.emplace_back(name, text);
      }
    } else if (action == 4) {
      const std::size_t at = pick(expected.size());
      list.Delete(static_cast<int>(at));
      expected.erase(expected.begin() + static_cast<long>(at));
    } else if (action == 5) {
      const std::size_t at = pick(expected.size());
      // Replacing by position does not refuse a name already present, so this is one way
      // duplicates get into the list.
      list.SetItems(static_cast<int>(at), std::make_unique<TXMLAttribute>(name, text));
      expected[at] = {name, text};
    } else if (action == 6) {
      const int at = first(name);
      // Only the first attribute of the name goes; a later one with the same name then becomes the
      // one found.
      EXPECT_EQ(list.DeleteAttributeByName(name), at >= 0);
      if (at >= 0) expected.erase(expected.begin() + at);
    } else if (action == 7) {
      // Sets the value of the first match, or appends a new attribute when the name is absent.
      list.SetValueByName(name, text);
      const int at = first(name);
      if (at >= 0) {
        expected[static_cast<std::size_t>(at)].second = text;
      } else {
        expected.emplace_back(name, text);
      }
    } else {
      const std::size_t at = pick(expected.size());
      // The rename is made on the attribute itself, without a call to the list, and may create a
      // duplicate. The list's look-ups must still follow it.
      list.Items(static_cast<int>(at))->SetName(name);
      expected[at].first = name;
    }
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    shortest = std::min(shortest, list.Count());
    longest = std::max(longest, list.Count());
    // All 60 names are sought after each step, so absent names are checked as well as present
    // ones. Comparing pointers catches a look-up that lands on a later duplicate.
    for (const std::string& sought : names) {
      const int at = first(sought);
      const TXMLAttribute* found = list.GetByName(sought);
      ASSERT_EQ(found != nullptr, at >= 0) << sought;
      if (at >= 0) {
        ASSERT_EQ(found, list.Items(at)) << sought;
        ASSERT_EQ(list.GetValueByName(sought), expected[static_cast<std::size_t>(at)].second);
      }
    }
  }
  // These bounds prove that the run really visited both short and long lists; without them a
  // changed mix of actions could quietly stop covering one kind.
  EXPECT_LT(shortest, 8);
  EXPECT_GT(longest, 40);
}

// A tag of 40,000 attributes reads whole, each found by name; one more repeating a name fails as
// a short tag does.
TEST_F(XMLLiteModel, ATagOfManyAttributesReadsWholeAndRefusesADuplicate) {
  // The tag is left unclosed so that it can be finished twice: once as it is, and once with a
  // repeated a17 as its 40,001st attribute.
  std::string tag = "<p";
  for (int index = 0; index < 40000; ++index)
    tag += " a" + std::to_string(index) + "='" + std::to_string(index) + "'";
  TXMLDoc doc;
  doc.ReadFromString(tag + "/>");
  TXMLAttributeList& attributes = *doc.Root()->Attributes();
  ASSERT_EQ(attributes.Count(), 40000);
  for (const int index : {0, 1, 15, 16, 17, 20000, 39999})
    EXPECT_EQ(attributes.GetValueByName("a" + std::to_string(index)), std::to_string(index));
  EXPECT_EQ(attributes.GetByName("a40000"), nullptr);
  ExpectRaises<EXMLParseError>(
      [&] { TXMLDoc().ReadFromString(tag + " a17='again'/>"); },
      "XML error at line: 0 offset: 0 token:  state: 35 msg: Invalid XML. Duplicate attribute "
      "\"a17\" found.");
}

TEST_F(XMLLiteModel, Searches) {
  auto doc =
      Parse("<r id='root'>text<a k='1'><c id='x'/></a><b k=''/><a k='2'><d k='3' n='v'/></a></r>");
  // The root's items are text, a, b, a at 0 to 3, while its elements alone count a, b, a as 0 to
  // 2. Item and element indexes therefore differ by one here.
  TXMLNode* r = doc->Root();
  EXPECT_EQ(r->NodeByName("a")->GetAttributeByName("k"), "1");
  // NodeByName looks at direct children only, and c is a grandchild. FindNode goes deeper and
  // reaches d.
  EXPECT_EQ(r->NodeByName("c"), nullptr);
  EXPECT_EQ(r->FindNode("d")->GetAttributeByName("n"), "v");
  EXPECT_EQ(r->NodeIndexByName("a"), 0);  // element index; item index 1
  EXPECT_EQ(r->IndexOfNode(r->NodeByName("a")), 1);
  // The start position is an element index too: from 1 the search passes b and stops at the second
  // a, and 3 is already past the last element.
  EXPECT_EQ(r->NodeIndexByNameFrom("a", 1), 2);
  EXPECT_EQ(r->NodeIndexByNameFrom("a", 3), -1);
  // A missing attribute counts as "" here ...
  EXPECT_EQ(r->NodeByAttribute("n", "", false)->Name(), "a");
  EXPECT_EQ(r->NodeByAttribute("k", "3", true)->Name(), "d");
  EXPECT_EQ(r->NodeByAttribute("k", "3", false), nullptr);
  // ... but not here.
  EXPECT_EQ(r->NodeByAttributeValue("a", "n", "", true), nullptr);
  EXPECT_EQ(r->NodeByAttributeValue("d", "k", "3", true)->Name(), "d");
  EXPECT_EQ(r->SearchNodeRecursively("c", "id", "x")->Name(), "c");
  // The recursive search includes the node it starts from.
  EXPECT_EQ(r->SearchNodeRecursively("r", "id", "root"), r);
  EXPECT_EQ(r->SearchNodeRecursively("b", "n", ""), nullptr);

  TXMLNode* found = nullptr;
  EXPECT_TRUE(r->ElementByID("x", found));
  EXPECT_EQ(found->Name(), "c");
  TXMLNode* untouched = nullptr;
  // A failed search leaves the caller's pointer as it was, so it must be set before the call.
  EXPECT_FALSE(r->ElementByID("none", untouched));
  EXPECT_EQ(untouched, nullptr);
  TXMLNode plain("p");
  // A node without an id matches the empty string, so even this bare node is found.
  EXPECT_TRUE(plain.ElementByID("", found));
  EXPECT_EQ(found, &plain);

  // Results are appended and the list is not cleared: the r already there plus two a children make
  // 3.
  std::vector<TXMLNode*> list{r};
  r->NodeListByTagName("a", list, false);
  EXPECT_EQ(list.size(), 3u);
  list.clear();
  // Matches come in document order: a, b, a, d. The empty k of b counts as present.
  r->NodeListByAttribute("k", list, true);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1]->Name(), "b");
  EXPECT_EQ(list[3]->Name(), "d");
}

TEST_F(XMLLiteModel, ListsOwnTheirItemsAndKeepTheElementView) {
  auto doc = Parse("<r>t<a/><!--c--><b/></r>");
  TXMLNodeList* nodes = doc->Root()->Nodes();
  EXPECT_EQ(nodes->Count(), 4);
  EXPECT_EQ(nodes->ElementCount(), 2);
  // Extracting passes ownership to the caller and shifts the element view, so b becomes element 0.
  std::unique_ptr<TXMLNode> a = nodes->ExtractNode(1);
  EXPECT_EQ(a->Name(), "a");
  EXPECT_EQ(nodes->GetElement(0)->Name(), "b");
  nodes->Insert(0, std::move(a));
  EXPECT_EQ(nodes->GetElement(0)->Name(), "a");
  // Item 1 is now the text t, and replacing it with an element puts z into the element view
  // between a and b.
  nodes->SetItems(1, std::make_unique<TXMLNode>("z"));
  EXPECT_EQ(doc->Root()->innerHTML(), "<a /><z /><!--c--><b />");
  // NodeRemove takes a node and returns the item index it had. Element 2 is b, which stands at
  // item 3 because the comment counts as an item.
  EXPECT_EQ(doc->Root()->NodeRemove(nodes->GetElement(2)), 3);
  EXPECT_EQ(doc->Root()->NodeRemove(nodes->GetElement(0)), 0);
  // NodeCount leaves out the comment: z and the comment remain, but 1 is reported.
  EXPECT_EQ(doc->Root()->NodeCount(), 1);
  nodes->Delete(0);
  EXPECT_EQ(doc->Root()->innerHTML(), "<!--c-->");
  EXPECT_THROW(nodes->Items(5), EListError);
  try {
    nodes->Add(nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const EAssertionFailed& e) {
    EXPECT_THAT(e.Message(), HasSubstr("Adding nil node"));
  }
}

TEST_F(XMLLiteModel, LinksAreSetWhereTheModelSaysOnly) {
  TXMLDoc doc("r");
  TXMLNode* root = doc.Root();
  // The root does not get its document link by itself, so it is set here for AddTextNode to pass
  // on.
  root->SetDocument(&doc);
  TXMLNode* made = root->NodeNew("a");
  EXPECT_EQ(made->Parent(), root);
  // NodeNew links the parent only, whereas AddTextNode below sets both links.
  EXPECT_EQ(made->Document(), nullptr);
  root->AddTextNode("t");
  TXMLNode* added = root->Nodes()->Items(1);
  EXPECT_EQ(added->Parent(), root);
  EXPECT_EQ(added->Document(), &doc);
  root->SetValueAsString("v");  // the existing text child takes it
  EXPECT_EQ(root->Nodes()->Count(), 2);
  made->SetValueAsString("w");  // a text child made implicitly has no links
  EXPECT_EQ(made->Nodes()->Items(0)->Parent(), nullptr);
}

TEST_F(XMLLiteModel, CopiesAndClones) {
  auto source = Parse("<s>v<x>1</x><x><y>2</y></x><z/></s>");
  TXMLNode target("t");
  target.AttributeAdd("keep", "1");
  target.NodeNew("old");
  // The target keeps its name and attributes while its children are replaced. Of the source's two
  // x children a single x arrives, with the content of the later one.
  target.CopyFrom(source->Root());
  EXPECT_EQ(target.WriteToString(), "<t keep=\"1\">v<x><y>2</y></x><z /></t>");
  // Copying from null empties the children and leaves the attributes.
  target.CopyFrom(nullptr);
  EXPECT_EQ(target.WriteToString(), "<t keep=\"1\" />");

  auto doc = Parse("<a id='1'><!--c--><b k='2'>t</b></a>");
  // The first flag takes the children along and the second the attributes. Comments are dropped
  // either way.
  EXPECT_EQ(doc->Root()->Clone(true, false)->WriteToString(), "<a><b>t</b></a>");
  std::unique_ptr<TXMLNode> withAttributes = doc->Root()->Clone(true, true);
  EXPECT_EQ(withAttributes->WriteToString(), "<a id=\"1\"><b k=\"2\">t</b></a>");
  EXPECT_EQ(withAttributes->Parent(), nullptr);
  EXPECT_EQ(withAttributes->Document(), nullptr);
  EXPECT_EQ(withAttributes->Attributes()->Items(0)->Parent(), withAttributes.get());
  EXPECT_EQ(doc->Root()->Clone(false, true)->WriteToString(), "<a id=\"1\" />");
  TXMLCommentNode comment("c");
  std::unique_ptr<TXMLNode> commentClone = comment.Clone(true, true);
  // The clone of a comment is an ordinary element that happens to be named #comment, so it is
  // written with tags.
  EXPECT_TRUE(commentClone->IsElement());
  EXPECT_EQ(commentClone->WriteToString(), "<#comment>c</#comment>");
}

TEST_F(XMLLiteModel, NamespaceLookup) {
  auto doc = Parse(
      "<r xmlns='d' xmlns:p='pp'><p:a x='1' p:y='2' t='xsd:string' xmlns:xsd='xs'><b/></p:a></r>");
  TXMLNode* a = doc->Root()->NodeByName("p:a");
  EXPECT_EQ(a->Prefix(), "p");
  EXPECT_EQ(a->LocalName(), "a");
  EXPECT_EQ(a->NamespaceURI(), "pp");
  // b has no prefix and takes the default namespace declared on the root, not the pp of its
  // parent.
  EXPECT_EQ(a->NodeByName("b")->NamespaceURI(), "d");
  TXMLAttributeList* attributes = a->Attributes();
  EXPECT_EQ(attributes->GetByName("x")->NamespaceURI(), "pp");  // the parent's
  EXPECT_EQ(attributes->GetByName("p:y")->NamespaceURI(), "pp");
  // The prefix inside the value is resolved as well, even though its declaration comes after t in
  // the tag.
  EXPECT_EQ(attributes->GetByName("t")->ValueNamespace(), "xs");
  EXPECT_EQ(attributes->GetByName("t")->ValueLocal(), "string");
  // A match needs a prefix that resolves. This probe has no parent to resolve p through, and the
  // next one has a parent but an undeclared q; only the last has both.
  TXMLAttribute probe("p:x", "");
  EXPECT_EQ(attributes->QualifiedIndexOf(&probe), nullptr);
  TXMLAttribute other("q:y", "");
  other.SetParent(a);
  EXPECT_EQ(attributes->QualifiedIndexOf(&other), nullptr);
  TXMLAttribute same("p:y", "");
  same.SetParent(a);
  EXPECT_EQ(attributes->QualifiedIndexOf(&same), attributes->GetByName("p:y"));
  // The split is at the first colon, so later colons stay in the local name.
  EXPECT_EQ(TXMLObj::ExtractPrefix("a:b:c"), "a");
  EXPECT_EQ(TXMLObj::ExtractLocalName("a:b:c"), "b:c");
}

TEST_F(XMLLiteModel, InnerHTML) {
  TXMLNode node("n");
  node.NodeNew("old");
  node.SetinnerHTML("<b>x</b>text");
  ASSERT_EQ(node.DOMNodeCount(), 2);
  EXPECT_EQ(node.Nodes()->Items(0)->Name(), "b");
  // Setting the markup replaces the old child, and trailing text gains a line break.
  EXPECT_EQ(node.Nodes()->Items(1)->ValueDirect(), "text\n");
  EXPECT_EQ(node.Nodes()->Items(0)->Parent(), &node);
  EXPECT_EQ(node.innerHTML(), "<b>x</b>text\n");

  // Text that does not parse leaves the children as they were.
  EXPECT_THROW(node.SetinnerHTML("<b>x</c>"), EXMLParseError);
  EXPECT_EQ(node.innerHTML(), "<b>x</b>text\n");

  TXMLTextNode text("t");
  try {
    text.SetinnerHTML("<b/>");
    ADD_FAILURE() << "accepted";
  } catch (const EAssertionFailed& e) {
    EXPECT_THAT(e.Message(), HasSubstr("Only available on Non DOM Nodes"));
  }
}

TEST_F(XMLLiteModel, WriteValuesByName) {
  TXMLNode node("cfg");
  node.WriteString("s", "a&b");
  node.WriteInteger("i", 3);
  node.WriteInt64("l", 4);
  node.WriteFloat("f", 1.25);
  node.WriteBool("b", true);
  // A second write to i updates the child in place, so it keeps its position between s and l.
  node.WriteInteger("i", 5);
  EXPECT_EQ(node.WriteToString(),
            "<cfg><s>a&amp;b</s><i>5</i><l>4</l><f>1.25</f><b>true</b></cfg>");
}

}  // namespace
}  // namespace halyard
