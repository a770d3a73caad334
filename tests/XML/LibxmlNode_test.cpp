/*
 * Pins down how node wrappers read and change an XML tree: values, slash-separated paths,
 * children, attributes, serialized forms and node lists. Each test gets a root from a loaded or
 * newly created document, works on it through ILibxmlNode, and compares values or exact XML text.
 * Lookups differ in what they compare, some taking the local name and others the name with its
 * prefix. Changes go straight into the shared tree, while a node list obtained earlier keeps its
 * contents.
 */
#include "XML/LibxmlNode.h"

#include "XML/LibxmlDocument.h"
#include "XML/LibxmlTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using LibxmlNodeTest = LibxmlTest;

TEST_F(LibxmlNodeTest, ValueIsOwnContentOrFirstTextChild) {
  struct Case {
    const char* xml;
    const char* value;
  };
  // The value is the first text child, not all text joined: "a<child/>c" gives "a". CDATA sections
  // are passed over, so "cd" is skipped in favour of "t", and an element holding nothing but CDATA
  // has an empty value.
  const Case cases[] = {
      {"<e>a<child/>c</e>", "a"},
      {"<e><child/>c</e>", "c"},
      {"<e><![CDATA[cd]]>t</e>", "t"},
      {"<e><![CDATA[cd]]></e>", ""},
      {"<e/>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(Loaded(c.xml)->Getroot()->GetValue(), c.value);
  }
}

// SetValue adds to the existing text, so "one", "" and "two" end as "onetwo". Replacing a value
// takes a Clear first.
TEST_F(LibxmlNodeTest, SetValueAppends) {
  auto document = TLibXMLDoc::CreateNew("r", "");
  TRef<ILibxmlNode> child = document->Getroot()->AddChild("v", "", "");
  child->SetValue("one");
  child->SetValue("");
  child->SetValue("two");
  EXPECT_EQ(child->GetValue(), "onetwo");
  child->Clear();
  EXPECT_EQ(child->GetValue(), "");
}

TEST_F(LibxmlNodeTest, ValuePathsCreateOnceAndReplaceAttributes) {
  auto document = TLibXMLDoc::CreateNew("EncryptedData", "");
  TRef<ILibxmlNode> root = document->Getroot();
  // Slashes separate child steps and "@" starts an attribute name. The first call creates A, B and
  // x; the second finds them again and changes x from 1 to 2, so the output has one A and one B.
  root->SetValueByPath("A/B@x", "1");
  root->SetValueByPath("A/B@x", "2");
  root->SetValueByPath("@Id", "id7");
  root->SetValueByPath("CipherData/CipherValue", "abc");
  EXPECT_EQ(root->GetXMLOuter(),
            "<EncryptedData xmlns=\"\" Id=\"id7\"><A><B x=\"2\"/></A><CipherData><CipherValue>abc"
            "</CipherValue></CipherData></EncryptedData>");

  struct Case {
    const char* path;
    const char* value;
  };
  // Leading and doubled slashes are ignored, and a slash before "@" makes no difference. A missing
  // element, a missing attribute and an empty attribute name all read as "" without raising.
  const Case cases[] = {
      {"@Id", "id7"},          {"A/B@x", "2"},         {"/A//B/@x", "2"},
      {"A//B/@x", "2"},         {"A/B@", ""},           {"CipherData/CipherValue", "abc"},
      {"Missing/B@x", ""},     {"Missing", ""},        {"A/B@y", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(root->GetValueByPath(c.path), c.value);
  }
  EXPECT_EQ(root->GetNodeByPath("/A//B/")->GetLocalName(), "B");
  // An empty path has no steps, so it returns the starting node itself; a step that matches
  // nothing gives null.
  EXPECT_EQ(root->GetNodeByPath("")->GetLocalName(), "EncryptedData");
  EXPECT_EQ(root->GetNodeByPath("A/C"), nullptr);
}

// Paths compare local names and so need no prefixes. GetNodeByName compares the name with its
// prefix, which is why plain "KeyInfo" finds nothing there.
TEST_F(LibxmlNodeTest, PathStepsMatchLocalNamesInAnyNamespace) {
  auto document = Loaded(
      "<ds:Signature xmlns:ds=\"urn:ds\"><ds:KeyInfo><ds:KeyName>k</ds:KeyName></ds:KeyInfo>"
      "</ds:Signature>");
  TRef<ILibxmlNode> root = document->Getroot();
  EXPECT_EQ(root->GetValueByPath("KeyInfo/KeyName"), "k");
  EXPECT_EQ(root->GetName(), "ds:Signature");
  EXPECT_EQ(root->GetLocalName(), "Signature");
  EXPECT_EQ(root->GetNamespaceURI(), "urn:ds");
  EXPECT_EQ(root->GetNodeByName("ds:KeyInfo")->GetLocalName(), "KeyInfo");
  EXPECT_EQ(root->GetNodeByName("KeyInfo"), nullptr);
}

TEST_F(LibxmlNodeTest, AddChildDeclaresNamespaceWithoutSettingIt) {
  auto document = TLibXMLDoc::CreateNew("r", "");
  TRef<ILibxmlNode> root = document->Getroot();
  TRef<ILibxmlNodeList> before = root->GetNodes();
  TRef<ILibxmlNode> plain = root->AddChild("d", "urn:d", "");
  TRef<ILibxmlNode> prefixed = root->AddChild("p", "urn:p", "x");
  // The declaration is written on the new child, but the child itself stays in no namespace, so
  // its name is printed without the prefix "x".
  EXPECT_EQ(plain->GetNamespaceURI(), "");
  EXPECT_EQ(plain->GetXMLOuter(), "<d xmlns=\"urn:d\"/>");
  EXPECT_EQ(prefixed->GetXMLOuter(), "<p xmlns:x=\"urn:p\"/>");
  EXPECT_EQ(root->GetNodeCount(), 2);
  // The list was taken before the two children were added and stays at 0: it is a snapshot, not a
  // live view.
  EXPECT_EQ(before->GetCount(), 0);
}

TEST_F(LibxmlNodeTest, ChildLookupsByLocalNameAndPosition) {
  auto document = Loaded("<r><a i=\"0\"/><b/><a i=\"1\"/>text<c/></r>");
  TRef<ILibxmlNode> root = document->Getroot();
  struct Case {
    const char* name;
    int index;
    const char* i;  // null: no node
  };
  // The index counts among children of the same name, starting at 0. A negative index gives the
  // first match, and one past the last match gives null.
  const Case cases[] = {{"a", 0, "0"}, {"a", 1, "1"}, {"a", -1, "0"},
                        {"a", 2, nullptr}, {"c", 1, nullptr}, {"x", 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
    TRef<ILibxmlNode> node = root->GetNodeByLocalName(c.name, c.index);
    if (c.i)
      EXPECT_EQ(node->GetAttributeByName("i"), c.i);
    else
      EXPECT_EQ(node, nullptr);
  }
  // The children a, b, a and c are counted; the text between them is not, and the iterator skips
  // it too.
  EXPECT_EQ(root->GetNodeCount(), 4);
  std::string names;
  TRef<IlibxmlIterator> iterator = root->GetIterator();
  TRef<ILibxmlNode> node;
  while (iterator->Next(node)) names += node->GetLocalName();
  EXPECT_EQ(names, "abac");
  // At the end, Next also resets its output argument to null instead of leaving the last node in
  // it.
  EXPECT_EQ(node, nullptr);
}

TEST_F(LibxmlNodeTest, AttributesInOrderWithPrefixes) {
  auto document = Loaded("<r xmlns:p=\"urn:p\" a=\"1\" p:b=\"2\"/>");
  TRef<ILibxmlNode> root = document->Getroot();
  // The xmlns:p declaration is not counted, which leaves a and p:b.
  ASSERT_EQ(root->GetAttributesCount(), 2);
  EXPECT_EQ(root->GetAttributes(1)->GetName(), "p:b");
  EXPECT_EQ(root->GetAttributes(1)->GetLocalName(), "b");
  EXPECT_EQ(root->GetAttributeByName("p:b"), "2");
  // Attribute lookup needs the prefix and the exact case; a miss reads as "", the same as an
  // attribute with an empty value.
  EXPECT_EQ(root->GetAttributeByName("b"), "");
  EXPECT_EQ(root->GetAttributeByName("A"), "");
  EXPECT_THROW(root->GetAttributes(2), EListError);

  // AddAttribute appends without looking for an existing name, so there are now two "a" attributes
  // and a lookup returns the earlier one. SetAttributeByName is the call that replaces.
  root->AddAttribute("a", "again");
  EXPECT_EQ(root->GetAttributesCount(), 3);
  EXPECT_EQ(root->GetAttributeByName("a"), "1");
  root->SetAttributeByName("p:c", "3");
  // The new attribute lands at index 3, after a, p:b and the second a, and its prefix is resolved
  // against the declaration on the element.
  EXPECT_EQ(root->GetAttributeByName("p:c"), "3");
  EXPECT_EQ(TRef<TLibXMLAttribute>(dynamic_cast<TLibXMLAttribute*>(root->GetAttributes(3).get()))
                ->NamespaceURI(),
            "urn:p");
}

// Each level adds two blanks and lines end in CR LF, with none after the last. Text stays on the
// line of its start tag, and an empty element is written with a blank before the slash.
TEST_F(LibxmlNodeTest, IndentedXMLByteForByte) {
  auto document = Loaded("<a k=\"v&amp;\"><b/><c>t<d/></c></a>");
  EXPECT_EQ(document->Getroot()->GetIndentedXML(0),
            "<a k=\"v&\">\r\n  <b />\r\n  <c>t\r\n    <d />\r\n  </c>\r\n</a>");
  EXPECT_EQ(Loaded("<a x=\"1\"><b/></a>")->Getroot()->GetIndentedXML(0),
            "<a x=\"1\">\r\n  <b />\r\n</a>");
}

TEST_F(LibxmlNodeTest, CanonicalFormOfASubtreeCarriesItsNamespace) {
  auto document = Loaded(
      "<root xmlns:ds=\"urn:ds\" xmlns:unused=\"urn:u\"><ds:SignedInfo b=\"2\" a=\"1\"><!--c-->"
      "<ds:Ref/></ds:SignedInfo></root>");
  TRef<ILibxmlNode> signedInfo = document->Getroot()->GetNodeByLocalName("SignedInfo", 0);
  // The declaration of ds moves onto the subtree because it is used there, while "unused" is
  // dropped. Attributes are sorted, the comment is left out, and an empty element becomes a start
  // and end tag pair.
  EXPECT_EQ(signedInfo->GetCanonicalXML(),
            "<ds:SignedInfo xmlns:ds=\"urn:ds\" a=\"1\" b=\"2\"><ds:Ref></ds:Ref></ds:SignedInfo>");
}

TEST_F(LibxmlNodeTest, AppendCopyIsDeep) {
  auto source = Loaded("<s><item n=\"1\"><sub>x</sub></item></s>");
  auto target = TLibXMLDoc::CreateNew("t", "");
  TRef<ILibxmlNode> copy = target->Getroot()->AppendCopy(source->Getroot()->GetNodeByName("item"));
  // Releases the source document, so the copy has to stand on its own memory for the next check to
  // work.
  source = nullptr;
  EXPECT_EQ(copy->GetValueByPath("sub"), "x");
  EXPECT_EQ(target->Getroot()->GetNodeCount(), 1);
}

TEST_F(LibxmlNodeTest, NodeListKeysIgnoreCaseAndKeepTheirPositions) {
  auto document = Loaded("<r><a/><b/></r>");
  auto list = MakeRef<TLibxmlNodeList>();
  EXPECT_EQ(list->AddKey("First", document->Getroot()->GetNodeByName("a")), 0);
  EXPECT_EQ(list->AddKey("Second", document->Getroot()->GetNodeByName("b")), 1);
  EXPECT_EQ(list->IndexOf("SECOND"), 1);
  EXPECT_EQ(list->IndexOf("none"), -1);
  list->Delete(0);
  // After Delete(0), b sits at position 0 while its key still answers 1. A number from IndexOf is
  // therefore not a valid index once earlier items have been deleted.
  EXPECT_EQ(list->IndexOf("second"), 1);  // recorded when added
  EXPECT_EQ(list->GetItems(0)->GetLocalName(), "b");
  EXPECT_THROW(list->GetItems(1), EListError);
}

TEST_F(LibxmlNodeTest, WrappingNullFailsTheAssertion) {
  // The cast gives the null a node pointer type, so the constructor that takes a node is the one
  // tested.
  EXPECT_THROW(TLibxmlNode(static_cast<_xmlNode*>(nullptr)), EAssertionFailed);
}

}  // namespace
}  // namespace halyard
