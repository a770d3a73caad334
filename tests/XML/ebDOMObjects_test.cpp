/*
 * Tests the DOM interfaces laid over a light XML tree: what the container writes, how the document
 * node stands for the root element, what the factories make, and how long wrappers stay usable.
 * Tests mostly load a small document through the fixture, act through the interfaces and compare
 * the written text, so parser, wrappers and writer are checked together. A wrapper is either free
 * or tied to a tree; replacing that tree makes tied wrappers raise code 11, while free nodes can
 * still be inserted. That is why many tests take their wrappers first and replace the tree
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DOMTestSupport.h"
#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "parsers/SSException.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using DOMDocument = DOMTest;
using DOMLifetime = DOMTest;

// A document type that only has a name, for createDocument.
class TNamedDocType : public TebInterfacedObject, public virtual IebDocumentType {
 public:
  explicit TNamedDocType(std::string name) : FName(std::move(name)) {}
  std::string Getname() override { return FName; }
  TRef<IebNamedNodeMap> Getentities() override { return nullptr; }
  TRef<IebNamedNodeMap> Getnotations() override { return nullptr; }
  std::string GetpublicId() override { return {}; }
  std::string GetsystemId() override { return {}; }
  std::string GetinternalSubset() override { return {}; }
  // Not a node of any tree.
  std::string GetnodeName() override { return FName; }
  // The tree operations here answer null and change nothing, so this object can't gain children or
  // a parent.
  TRef<IebNode> appendChild(const TRef<IebNode>&) override { return nullptr; }
  TRef<IebNode> cloneNode(bool) override { return nullptr; }
  TRef<IebNamedNodeMap> Getattributes() override { return nullptr; }
  TRef<IebNodeList> GetchildNodes() override { return nullptr; }
  TRef<IebNode> GetfirstChild() override { return nullptr; }
  // Null because no light node stands behind this object; code handed this type must not
  // dereference the result.
  TXMLNode* GetImplementedBy() override { return nullptr; }
  TRef<IebNode> GetlastChild() override { return nullptr; }
  std::string GetlocalName() override { return FName; }
  std::string GetnamespaceURI() override { return {}; }
  TRef<IebNode> GetnextSibling() override { return nullptr; }
  // 10 is DOCUMENT_TYPE_NODE in the DOM standard.
  std::int16_t GetnodeType() override { return 10; }
  std::string GetnodeValue() override { return {}; }
  TRef<IebDocument> GetownerDocument() override { return nullptr; }
  bool GetOwnNode() override { return false; }
  TRef<IebNode> GetparentNode() override { return nullptr; }
  std::string Getprefix() override { return {}; }
  TRef<IebNode> GetpreviousSibling() override { return nullptr; }
  bool hasAttributes() override { return false; }
  bool hasChildNodes() override { return false; }
  TRef<IebNode> insertBefore(const TRef<IebNode>&, const TRef<IebNode>&) override {
    return nullptr;
  }
  bool isSupported(std::string_view, std::string_view) override { return false; }
  void normalize() override {}
  TRef<IebNode> removeChild(const TRef<IebNode>&) override { return nullptr; }
  TRef<IebNode> replaceChild(const TRef<IebNode>&, const TRef<IebNode>&) override {
    return nullptr;
  }
  void SetOwnNode(bool) override {}
  void Setprefix(std::string_view) override {}

 private:
  std::string FName;
};

// ---- The container ------------------------------------------------------------------------------

TEST_F(DOMDocument, ANewDOMWritesTheEmptyLightDocument) {
  // Compared with a default TXMLDoc's own output instead of a literal, so the two can't drift
  // apart.
  EXPECT_EQ(dom->GetasString(), TXMLDoc().WriteToString());
  EXPECT_EQ(Doc()->GetImplementedBy(), dom->GetDocumentObject()->Root());
  EXPECT_TRUE(SameObject(Doc(), dom->GetDocument()));
}

TEST_F(DOMDocument, NamespacesAreDeclaredOnTheRootOnly) {
  Load("<r xmlns=\"urn:default\" lang=\"urn:lang\"><e xmlns:z=\"urn:z\"/></r>");
  // The ampersand checks both sides of escaping: lookups give back the raw "urn:p&q", while the
  // written attribute holds "urn:p&amp;q".
  dom->AddNamespace("p", "urn:p&q");
  EXPECT_EQ(dom->prefixToNamespaceURI("p"), "urn:p&q");
  EXPECT_EQ(dom->namespaceURItoPrefix("urn:p&q"), "p");
  // Declaring a prefix again with another URI is silently ignored: the first URI stands and the
  // second can't be looked up.
  dom->AddNamespace("p", "urn:other");
  EXPECT_EQ(dom->prefixToNamespaceURI("p"), "urn:p&q");
  EXPECT_EQ(dom->namespaceURItoPrefix("urn:other"), "");

  // The default declaration and ordinary attributes give the empty prefix; elements below the
  // root are never consulted.
  EXPECT_EQ(dom->namespaceURItoPrefix("urn:default"), "");
  EXPECT_EQ(dom->namespaceURItoPrefix("urn:lang"), "");
  EXPECT_EQ(dom->prefixToNamespaceURI("z"), "");
  EXPECT_EQ(Body(),
            "<r xmlns=\"urn:default\" lang=\"urn:lang\" xmlns:p=\"urn:p&amp;q\">"
            "<e xmlns:z=\"urn:z\" /></r>");

  // A prefix declared with an empty URI counts as undeclared, and cannot be declared twice.
  dom->AddNamespace("empty", "");
  // createElementNS declares its prefix too. Since "empty" looks undeclared, a second xmlns:empty
  // is attempted and raises, unlike the repeated "p" above, which is found and skipped.
  ExpectRaises<EXMLDuplicateAttribute>([&] { Doc()->createElementNS("", "empty:e"); },
                                       "Invalid XML. Duplicate attribute \"xmlns:empty\" found.");
}

TEST_F(DOMDocument, ParentForNodeSearchesElementsOnly) {
  Load("<r><a><b/>t</a></r>");
  TXMLNode* root = dom->GetDocumentObject()->Root();
  TXMLNode* a = root->Nodes()->Items(0);
  EXPECT_EQ(dom->ParentForNode(root), nullptr);
  EXPECT_EQ(dom->ParentForNode(a), root);
  EXPECT_EQ(dom->ParentForNode(a->Nodes()->Items(0)), a);
  // Items(1) is the text "t", whose parent is really a. A null answer therefore means either the
  // root or a node that is not an element, not necessarily a detached node.
  EXPECT_EQ(dom->ParentForNode(a->Nodes()->Items(1)), nullptr);
}

TEST_F(DOMDocument, TextParseErrorsLeaveTheDocumentAsItWas) {
  TRef<IebElement> root = Load("<r><a/></r>");
  TRef<IebNode> a = root->GetfirstChild();
  // The end tag r arrives while a is still open, so parsing fails partway through the input.
  EXPECT_THROW(dom->SetasString("<r><a></r>"), EXMLParseError);
  EXPECT_EQ(Body(), "<r><a /></r>");
  // Wrappers taken before the failed load still answer, which shows that the old tree was not
  // replaced; a successful SetasString would make this call raise.
  EXPECT_EQ(a->GetnodeName(), "a");
  EXPECT_EQ(root->GettagName(), "r");
}

TEST_F(DOMDocument, FilesGoThroughTheLightParserAndWriter) {
  ScopedFolder folder("dom");
  // The two escaped bytes are one UTF-8 character, and the entity needs unescaping on reading and
  // escaping again on writing, so the round trip covers both.
  Load("<page><p class=\"x\">caf\xC3\xA9 &amp; more</p></page>");
  dom->SaveToFile(folder.File("page.xml"));
  TRef<IebDOM> loaded = NewDOM();
  loaded->LoadfromFile(folder.File("page.xml"));
  EXPECT_EQ(loaded->GetasString(), dom->GetasString());
  const std::string missing = folder.File("missing.xml");
  ExpectRaises<SSException>([&] { loaded->LoadfromFile(missing); },
                            "SSLex0101e: Error opening file, " + missing);
  // A file that can't be opened leaves the previously loaded document in place.
  EXPECT_EQ(loaded->GetasString(), dom->GetasString());
  EXPECT_ANY_THROW(dom->SaveToFile(folder.File("no/such/folder/page.xml")));
}

// ---- The document node --------------------------------------------------------------------------

TEST_F(DOMDocument, TheDocumentNodeStandsForTheRoot) {
  // A DOM whose document node was never used before.
  TRef<IebDOM> fresh = NewDOM();
  // The text is set before GetDocument is first called, so the document node is first requested
  // over an already loaded tree.
  fresh->SetasString("<r k=\"v\"><a/>t</r>");
  TRef<IebDocument> doc = fresh->GetDocument();
  EXPECT_EQ(doc->GetnodeName(), "r");
  // 1 is ELEMENT_NODE in the DOM standard; the document node answers as the root element, not as a
  // DOCUMENT_NODE (9).
  EXPECT_EQ(doc->GetnodeType(), 1);
  EXPECT_EQ(doc->GetfirstChild()->GetnodeName(), "a");
  EXPECT_EQ(doc->GetlastChild()->GetnodeName(), "#text");
  EXPECT_TRUE(doc->hasAttributes());
  EXPECT_EQ(doc->Getattributes()->getNamedItem("k")->GetnodeValue(), "v");
  EXPECT_FALSE(doc->GetparentNode());
  EXPECT_FALSE(doc->GetnextSibling());
  EXPECT_EQ(doc->GetdocumentElement()->GettagName(), "r");
  EXPECT_EQ(doc->GetdocumentElement()->GetImplementedBy(), doc->GetImplementedBy());
  // The document is its own owner here, whereas the DOM standard gives null for a document node.
  EXPECT_TRUE(SameObject(doc->GetownerDocument(), doc));
  EXPECT_TRUE(SameObject(doc->GetfirstChild()->GetownerDocument(), doc));

  doc->appendChild(doc->createElement("b"));
  // Appending to the document appends inside the root: a, the text t and the new b make 3.
  EXPECT_EQ(doc->GetchildNodes()->Getlength(), 3);
  EXPECT_EQ(fresh->GetasString(), "<?xml version=\"1.0\"?>\n<r k=\"v\"><a />t<b /></r>");
}

TEST_F(DOMDocument, SearchesFromTheRoot) {
  Load("<r id=\"top\"><r id=\"inner\"><x/></r><y id=\"\"/></r>");
  TRef<IebNodeList> named = Doc()->getElementsByTagName("r");
  // The source has two r elements, but the search covers the root's descendants and leaves out the
  // root itself, so just the inner one is found.
  ASSERT_EQ(named->Getlength(), 1);
  EXPECT_EQ(As<IebElement>(named->Getitem(0))->getAttribute("id"), "inner");

  // Unlike the tag search, the id search includes the root.
  EXPECT_EQ(Doc()->getElementById("top")->getAttribute("id"), "top");
  EXPECT_EQ(Doc()->getElementById("inner")->getAttribute("id"), "inner");
  EXPECT_FALSE(Doc()->getElementById("none"));
  // An element without "id" matches the empty id.
  EXPECT_EQ(Doc()->getElementById("")->GettagName(), "x");
}

TEST_F(DOMDocument, FactoriesMakeFreeNodesOfTheirKind) {
  Load("<r/>");
  TRef<IebElement> element = Doc()->createElementNS("urn:h", "h:p");
  EXPECT_EQ(element->GettagName(), "h:p");
  EXPECT_EQ(element->GetnamespaceURI(), "urn:h");
  // A free element already belongs to the light document, before it is put anywhere in the tree.
  EXPECT_EQ(element->GetImplementedBy()->Document(), dom->GetDocumentObject());
  TRef<IebAttr> attribute = Doc()->createAttributeNS("urn:a", "a:k");
  EXPECT_EQ(attribute->Getname(), "a:k");
  EXPECT_EQ(attribute->GetValue(), "");
  Doc()->createAttributeNS("", "n:k");  // no URI: nothing declared
  Doc()->createElementNS("", "plain");  // declares "plain" with an empty URI
  // None of the made nodes was appended, yet their namespaces are on the root, in the order of
  // creation. "n" is absent, and a name without a colon served whole as the prefix "plain".
  EXPECT_EQ(Body(), "<r xmlns:h=\"urn:h\" xmlns:a=\"urn:a\" xmlns:plain=\"\" />");

  EXPECT_TRUE(Supports<IebText>(Doc()->createTextNode("t")));
  EXPECT_TRUE(Supports<IebComment>(Doc()->createComment("c")));
  EXPECT_FALSE(Doc()->GetdocType());
  // These three operations answer null instead of raising, so callers must test the result; the
  // refused calls below raise.
  EXPECT_FALSE(Doc()->createDocumentFragment());
  EXPECT_FALSE(Doc()->getElementsByTagNameNS("urn:h", "p"));
  EXPECT_FALSE(Doc()->importNode(element, true));
  EXPECT_FALSE(Doc()->GetDOMImplementation()->hasFeature("Core", "2.0"));
  // Two calls give two objects, so an implementation object can't be identified by comparing
  // references. Both temporaries live until the whole expression ends, so the addresses can't
  // coincide through reuse.
  EXPECT_FALSE(SameObject(Doc()->GetDOMImplementation(), Doc()->GetDOMImplementation()));

  struct Case {
    const char* label;
    std::function<void()> call;
    const char* message;
  };
  const Case refused[] = {
      {"CDATA", [&] { Doc()->createCDATASection("x"); }, "CData not currently supported"},
      {"entity reference", [&] { Doc()->createEntityReference("amp"); },
       "Entity Reference not currently supported"},
      {"processing instruction", [&] { Doc()->createProcessingInstruction("t", "d"); },
       "Processing Instruction not currently supported"},
      {"document type", [&] { Doc()->GetDOMImplementation()->createDocumentType("html", "", ""); },
       "Not Implemented"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.label);
    // 9 is NOT_SUPPORTED_ERR in the DOM standard.
    ExpectDOMError(c.call, 9, c.message);
  }
  // Copies keep the class (its name travels with stored exceptions) and the code.
  try {
    // The loop above has already shown that this call raises, so the catch block is reached.
    Doc()->createCDATASection("x");
  } catch (const EDOMException& e) {
    std::unique_ptr<Exception> copy = e.Clone();
    EXPECT_EQ(copy->ClassName(), "EDOMException");
    // The cast to a reference throws std::bad_cast if the copy was sliced down to the base class,
    // so this checks the dynamic type as well as the code.
    EXPECT_EQ(dynamic_cast<EDOMException&>(*copy).code(), 9);
  }
}

TEST_F(DOMDocument, CreateDocumentReplacesTheTreeAndKeepsTheDeclaration) {
  Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?><old><a/></old>");
  TRef<IebDocument> before = Doc();
  TRef<IebDocumentType> doctype = MakeRef<TNamedDocType>("html");
  TRef<IebDocument> made =
      Doc()->GetDOMImplementation()->createDocument("urn:x&y", "h:html", doctype);
  // The document object survives the replacement and now stands for the new root, so references to
  // it stay good where element wrappers do not.
  EXPECT_TRUE(SameObject(made, before));
  EXPECT_EQ(made->GetnodeName(), "h:html");
  EXPECT_FALSE(made->hasChildNodes());
  // The encoding comes from the declaration loaded earlier. The URI is written as the default
  // xmlns even though the name has the prefix h.
  EXPECT_EQ(dom->GetasString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
            "<h:html xmlns=\"urn:x&amp;y\" />");
  Doc()->GetDOMImplementation()->createDocument("", "p", nullptr);
  // A null doctype leaves the earlier DOCTYPE in place, and an empty URI writes no xmlns
  // attribute.
  EXPECT_EQ(Body(), "<!DOCTYPE html>\n<p />");
}

TEST_F(DOMDocument, MadeTextIsRawWhileSetdataEscapes) {
  TRef<IebElement> root = Load("<p/>");
  // The string goes out as markup, unchanged, so callers must pass text that is already escaped.
  root->appendChild(Doc()->createTextNode("a&nbsp;&"));
  TRef<IebText> set = Doc()->createTextNode("");
  set->Setdata("a&nbsp;&");
  root->appendChild(set);
  // The first half is the raw node, the second the same string through Setdata, where both
  // ampersands became &amp;.
  EXPECT_EQ(Body(), "<p>a&nbsp;&a&amp;nbsp;&amp;</p>");
}

// ---- Lifetime -----------------------------------------------------------------------------------

TEST_F(DOMLifetime, AWrapperKeepsItsDOMAlive) {
  Load("<r><a>t</a></r>");
  TRef<IebNode> text = Find("a")->GetfirstChild();
  TRef<IebElement> made = Doc()->createElement("m");
  // Drops the fixture's own reference; from here the DOM is reached through the remaining
  // wrappers.
  dom.reset();
  EXPECT_EQ(text->GetnodeValue(), "t");
  EXPECT_EQ(text->GetownerDocument()->GetnodeName(), "r");
  text->GetownerDocument()->appendChild(made);
  // From the text up to a, then to r, whose children are now a and the appended m.
  EXPECT_EQ(text->GetparentNode()->GetparentNode()->GetchildNodes()->Getlength(), 2);
}

TEST_F(DOMLifetime, WrappersIntoAReplacedTreeRaiseInsteadOfTouchingIt) {
  TRef<IebElement> oldRoot = Load("<r id=\"1\"><a><b/></a>t</r>");
  TRef<IebNode> oldChild = oldRoot->GetfirstChild();
  TRef<IebNode> oldText = oldRoot->GetlastChild();
  TRef<IebNodeList> oldChildren = Find("a")->GetchildNodes();
  TRef<IebNamedNodeMap> oldMap = Find("a")->Getattributes();
  TRef<IebNodeList> oldTagged = Doc()->getElementsByTagName("b");
  TRef<IebAttr> oldAttribute = oldRoot->getAttributeNode("id");
  TRef<IebElement> madeBefore = Doc()->createElement("kept");
  // Taken out before the replacement, the text "t" belongs to no tree and so outlives the old one.
  TRef<IebNode> removedBefore = oldRoot->removeChild(oldText);

  dom->SetasString("<n><c/></n>");

  // The document node follows the new root.
  EXPECT_EQ(Doc()->GetnodeName(), "n");
  EXPECT_EQ(Doc()->GetfirstChild()->GetnodeName(), "c");
  EXPECT_EQ(Doc()->GetdocumentElement()->GettagName(), "n");

  const std::function<void()> stale[] = {
      [&] { oldRoot->GettagName(); },
      [&] { oldChild->GetnodeName(); },
      [&] { oldChild->GetnextSibling(); },
      [&] { oldChildren->Getlength(); },
      [&] { oldMap->Getlength(); },
      [&] { oldTagged->Getitem(0); },
      [&] { oldAttribute->GetownerElement(); },
      [&] { Doc()->appendChild(oldChild); },
      [&] { oldRoot->appendChild(madeBefore); },
  };
  for (const auto& call : stale) {
    // 11 is INVALID_STATE_ERR in the DOM standard. The cases cover reading, navigating, lists and
    // maps, and appending in both directions: a stale child to the new root and a free child to a
    // stale parent.
    ExpectDOMError(call, 11, "Node belongs to a replaced document");
  }
  // The count is still answered after the replacement, although fetching an item raises.
  EXPECT_EQ(oldTagged->Getlength(), 1);
  // The attribute's value stays readable; asking for its owner element is what raises.
  EXPECT_EQ(oldAttribute->GetValue(), "1");
  EXPECT_FALSE(oldChild->GetOwnNode());

  // Free nodes stay usable and can be put into the new tree.
  Doc()->appendChild(madeBefore);
  // The refused append to oldRoot above must have left madeBefore free, or the insertion just
  // before this one could not succeed.
  Doc()->appendChild(removedBefore);
  EXPECT_EQ(Body(), "<n><c /><kept />t</n>");
  EXPECT_EQ(madeBefore->GetparentNode()->GetnodeName(), "n");

  // createDocument and LoadfromFile replace the tree the same way.
  TRef<IebNode> c = Doc()->GetfirstChild();
  Doc()->GetDOMImplementation()->createDocument("", "e", nullptr);
  ExpectDOMError([&] { c->GetnodeName(); }, 11, "Node belongs to a replaced document");
  // Once inserted, a formerly free node shares the fate of its tree: madeBefore survived the first
  // replacement but not this one.
  ExpectDOMError([&] { madeBefore->GetnodeName(); }, 11, "Node belongs to a replaced document");
}

TEST_F(DOMLifetime, ReplacedChildrenAndReleasedOwnersLeaveNoDanglingWrapper) {
  TRef<IebElement> root = Load("<r><a><b>t</b></a></r>");
  TRef<IebElement> a = Find("a");
  TRef<IebNode> b = a->GetfirstChild();
  TRef<IebNode> text = b->GetfirstChild();
  // Replaces the children of a alone: a and root stay valid, while wrappers at any depth below,
  // here b and its text, go stale.
  a->SetinnerHTML("<c/>");
  ExpectDOMError([&] { b->GetnodeName(); }, 11, "Node belongs to a replaced document");
  ExpectDOMError([&] { text->GetnodeValue(); }, 11, "Node belongs to a replaced document");
  EXPECT_EQ(a->GetfirstChild()->GetnodeName(), "c");

  // The owner of a free node goes while a wrapper of its child remains: the child stays valid.
  TRef<IebElement> made = Doc()->createElement("m");
  made->appendChild(Doc()->createTextNode("inside"));
  TRef<IebNode> inside = made->GetfirstChild();
  // Releases the only wrapper of m held here; the wrapper of its text must keep the node alive.
  made.reset();
  EXPECT_EQ(inside->GetnodeValue(), "inside");
  TRef<IebNode> holder = inside->GetparentNode();
  EXPECT_EQ(holder->GetnodeName(), "m");
  // Inserting the recovered parent brings its text along, so m arrives in the tree with "inside"
  // intact.
  root->appendChild(holder);
  EXPECT_EQ(Body(), "<r><a><c /></a><m>inside</m></r>");

  // A released free node with no other wrapper is simply freed (the sanitizer build checks it).
  root->removeChild(root->GetlastChild());
  Doc()->createTextNode("dropped");
  EXPECT_EQ(Body(), "<r><a><c /></a></r>");
}

}  // namespace
}  // namespace halyard
