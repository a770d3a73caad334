/*
 * Drives the DOM interfaces over small documents and checks both the returned node objects and the
 * text the document writes. A node object is separate from the tree it points into: a created one
 * owns its node until an append, insert or replace gives it to a tree, and a removal gives it
 * back, which GetOwnNode reports. Attribute objects are snapshots, so changing one leaves the
 * element alone until it is set again. Tests of refused tree edits compare the written text before
 * and after, besides the error itself. Tables of cases carry labels that SCOPED_TRACE shows on
 * failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DOMTestSupport.h"
#include "XML/XMLLite.h"
#include "XML/ebDOMLite.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using DOMNodes = DOMTest;

// ---- Names, kinds and namespaces ----------------------------------------------------------------

TEST_F(DOMNodes, NodeKindsNamesAndNamespacesKeepTheirOwnRules) {
  TRef<IebElement> root =
      Load("<r xmlns:x=\"urn:x\" xmlns:b=\"urn:b\"><x:a/><b/><plain/>text<!--note--></r>");
  TRef<IebNodeList> children = root->GetchildNodes();
  TRef<IebElement> a = Find("x:a");
  TRef<IebNode> attributeWithPrefix = Doc()->createAttribute("x:y");
  // The element a has no id attribute; asking for one still gives an attribute object, which the
  // last case uses.
  TRef<IebNode> attribute = a->getAttributeNode("id");

  struct Case {
    const char* label;
    TRef<IebNode> node;
    std::int16_t nodeType;
    const char* nodeName;
    const char* prefix;
    const char* localName;
    const char* namespaceURI;
  };
  // Text and comments report type 1 just like elements, so nodeType cannot tell them apart and the
  // name must be used. An attribute with a prefix keeps its whole name x:y as local name and
  // reports no namespace, although x is declared on the root.
  const Case cases[] = {
      {"prefixed element", children->Getitem(0), 1, "x:a", "x", "a", "urn:x"},
      // A name without colon is its own prefix, so a declaration of that name applies.
      {"element named like a declared prefix", children->Getitem(1), 1, "b", "b", "b", "urn:b"},
      {"plain element", children->Getitem(2), 1, "plain", "plain", "plain", ""},
      {"text", children->Getitem(3), 1, "#text", "#text", "#text", ""},
      {"comment", children->Getitem(4), 1, "#comment", "#comment", "#comment", ""},
      {"made text", Doc()->createTextNode("t"), 1, "#text", "#text", "#text", ""},
      {"made comment", Doc()->createComment("c"), 1, "#comment", "#comment", "#comment", ""},
      {"prefixed attribute", attributeWithPrefix, 2, "x:y", "x", "x:y", ""},
      {"attribute", attribute, 2, "id", "id", "id", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.node->GetnodeType(), c.nodeType);
    EXPECT_EQ(c.node->GetnodeName(), c.nodeName);
    EXPECT_EQ(c.node->Getprefix(), c.prefix);
    EXPECT_EQ(c.node->GetlocalName(), c.localName);
    EXPECT_EQ(c.node->GetnamespaceURI(), c.namespaceURI);
  }
}

TEST_F(DOMNodes, SetprefixRenamesElementsAndSnapshotsButNotText) {
  // The prefix x is not declared here, and the document still loads and can be renamed.
  TRef<IebElement> root = Load("<r><x:a/><b/>text</r>");
  TRef<IebNodeList> children = root->GetchildNodes();
  TRef<IebNode> attribute = Doc()->createAttribute("p:name");

  struct Case {
    const char* label;
    TRef<IebNode> node;
    const char* newPrefix;
    const char* nodeName;
  };
  // An existing prefix is swapped, so x:a becomes y:a, while a name without one gets it in front,
  // so b becomes y:b. Text accepts the call and ignores it.
  const Case cases[] = {
      {"prefix replaced", children->Getitem(0), "y", "y:a"},
      {"prefix put in front", children->Getitem(1), "y", "y:b"},
      {"text keeps its name", children->Getitem(2), "y", "#text"},
      {"attribute, same prefix", attribute, "p", "p:name"},
      {"attribute, new prefix", attribute, "q", "q:name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.node->Setprefix(c.newPrefix);
    EXPECT_EQ(c.node->GetnodeName(), c.nodeName);
  }
  // Renaming through the node objects reached the tree itself.
  EXPECT_EQ(Body(), "<r><y:a /><y:b />text</r>");
}

// ---- Character data -----------------------------------------------------------------------------

// One character-data case: a read, or an edit followed by reading the text back.
struct TextCase {
  const char* label;
  // Returns what the case compares: the result of a read, or the whole text after an edit.
  std::function<std::string(IebCharacterData&)> run;
  const char* expected;
};

// Turns an edit that returns nothing into a case that can be compared. The edit is captured by
// value because the returned function outlives the parameter.
std::function<std::string(IebCharacterData&)> Edited(std::function<void(IebCharacterData&)> edit) {
  return [edit](IebCharacterData& text) {
    edit(text);
    return text.Getdata();
  };
}

// Runs every case on a new text node holding `initial`.
void RunTextCases(IebDocument& doc, std::string_view initial, const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh node for each case keeps one edit from showing in the next.
    TRef<IebText> text = doc.createTextNode(initial);
    EXPECT_EQ(c.run(*text), c.expected);
  }
}

// Reads and inserts pull a position below 1 up to 1 with the count unchanged, so substringData(-3,
// 2) gives ab, whereas a delete at 0 does nothing. A replace acts as a delete followed by an
// insert at the same offset: replaceData(2, 3, "XY") takes bcd out of abcdef and leaves aXYef.
// With a negative count nothing is deleted and the new text is simply inserted.
TEST_F(DOMNodes, CharacterDataOffsetsCountFromOne) {
  RunTextCases(
      *Doc(), "abcdef",
      {
          {"substring from 1", [](IebCharacterData& t) { return t.substringData(1, 2); }, "ab"},
          {"substring below 1 counts from the start",
           [](IebCharacterData& t) { return t.substringData(-3, 2); }, "ab"},
          {"substring past the end stops there",
           [](IebCharacterData& t) { return t.substringData(5, 10); }, "ef"},
          {"substring beyond the end", [](IebCharacterData& t) { return t.substringData(7, 1); },
           ""},
          {"substring, negative count", [](IebCharacterData& t) { return t.substringData(2, -1); },
           ""},
          {"length", [](IebCharacterData& t) { return std::to_string(t.Getlength()); }, "6"},
          {"insert at 1", Edited([](IebCharacterData& t) { t.insertData(1, "X"); }), "Xabcdef"},
          {"insert at 0", Edited([](IebCharacterData& t) { t.insertData(0, "X"); }), "Xabcdef"},
          {"insert at 3", Edited([](IebCharacterData& t) { t.insertData(3, "X"); }), "abXcdef"},
          {"insert beyond the end", Edited([](IebCharacterData& t) { t.insertData(9, "X"); }),
           "abcdefX"},
          {"delete at 0 changes nothing", Edited([](IebCharacterData& t) { t.deleteData(0, 2); }),
           "abcdef"},
          {"delete beyond the end", Edited([](IebCharacterData& t) { t.deleteData(7, 1); }),
           "abcdef"},
          {"delete nothing", Edited([](IebCharacterData& t) { t.deleteData(2, 0); }), "abcdef"},
          {"delete two", Edited([](IebCharacterData& t) { t.deleteData(2, 2); }), "adef"},
          {"delete past the end", Edited([](IebCharacterData& t) { t.deleteData(5, 9); }), "abcd"},
          {"replace 2,3", Edited([](IebCharacterData& t) { t.replaceData(2, 3, "XY"); }), "aXYef"},
          {"replace at the end", Edited([](IebCharacterData& t) { t.replaceData(7, 2, "X"); }),
           "abcdefX"},
          {"replace, negative count repeats nothing",
           Edited([](IebCharacterData& t) { t.replaceData(3, -2, "X"); }), "abXcdef"},
          {"append", Edited([](IebCharacterData& t) { t.appendData("gh"); }), "abcdefgh"},
      });
}

// Offsets and lengths count bytes, and an edge that falls inside a character moves back to its
// start. Deleting one byte at 2 therefore removes nothing, while replacing one byte at 3 starts at
// 2 and takes the whole character. The b stands in a literal of its own because it is a hex digit
// and would otherwise be read as part of the escape before it.
TEST_F(DOMNodes, CharacterDataEditsNeverSplitACharacter) {
  // "aéb": é takes bytes 2 and 3.
  RunTextCases(*Doc(),
               "a\xC3\xA9"
               "b",
               {
                   {"length counts bytes",
                    [](IebCharacterData& t) { return std::to_string(t.Getlength()); }, "4"},
                   {"substring ending inside",
                    [](IebCharacterData& t) { return t.substringData(1, 2); }, "a"},
                   {"substring starting inside",
                    [](IebCharacterData& t) { return t.substringData(3, 1); }, "\xC3\xA9"},
                   {"insert inside", Edited([](IebCharacterData& t) { t.insertData(3, "X"); }),
                    "aX\xC3\xA9"
                    "b"},
                   {"delete half", Edited([](IebCharacterData& t) { t.deleteData(2, 1); }),
                    "a\xC3\xA9"
                    "b"},
                   {"delete whole", Edited([](IebCharacterData& t) { t.deleteData(2, 2); }), "ab"},
                   {"replace from inside",
                    Edited([](IebCharacterData& t) { t.replaceData(3, 1, "X"); }), "aXb"},
               });
}

TEST_F(DOMNodes, SetdataStoresEscapedWhileMadeTextStaysRaw) {
  TRef<IebElement> root = Load("<r/>");
  // Made text is stored as given, so its tags and lone ampersand reach the output unchanged.
  // Getdata still resolves entities, which turns the &amp; into a plain ampersand.
  TRef<IebText> raw = Doc()->createTextNode("<b>1 &amp; 2</b> & ");
  TRef<IebText> set = Doc()->createTextNode("");
  // Setdata escapes what it stores and Getdata reverses it, so the caller sees the same string
  // while the output holds entities.
  set->Setdata("a<b & c");
  TRef<IebComment> comment = Doc()->createComment(" raw <x> ");
  root->appendChild(raw);
  root->appendChild(set);
  root->appendChild(comment);
  EXPECT_EQ(Body(), "<r><b>1 &amp; 2</b> & a&lt;b &amp; c<!-- raw <x> --></r>");
  EXPECT_EQ(set->Getdata(), "a<b & c");
  EXPECT_EQ(raw->Getdata(), "<b>1 & 2</b> & ");
  // splitText gives back no node here, so callers must not use its result unchecked.
  EXPECT_FALSE(As<IebText>(Doc()->createTextNode("x"))->splitText(1));
}

// ---- Attributes ---------------------------------------------------------------------------------

TEST_F(DOMNodes, AttributeSnapshotsReachTheElementOnlyWhenWrittenBack) {
  TRef<IebElement> root = Load("<r id=\"1\" class=\"a&amp;b\"/>");
  TRef<IebAttr> id = root->getAttributeNode("id");
  // This changes only the snapshot; the element keeps 1 until setAttributeNode writes the 2 back.
  id->SetValue("2");
  EXPECT_EQ(root->getAttribute("id"), "1");
  TRef<IebAttr> written = root->setAttributeNode(id);
  EXPECT_EQ(root->getAttribute("id"), "2");
  // The attribute object returned carries the new value, not the one replaced, and is bound to the
  // element.
  EXPECT_EQ(written->GetValue(), "2");
  EXPECT_EQ(written->GetownerElement()->GettagName(), "r");

  // Absent names still give a snapshot, bound to the element, with an empty value.
  TRef<IebAttr> absent = root->getAttributeNode("none");
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->GetValue(), "");
  // A name is enough to count as specified, even when the element lacks the attribute; only the
  // one made with an empty name does not. Use hasAttribute to ask about presence.
  EXPECT_TRUE(absent->Getspecified());
  EXPECT_EQ(absent->GetownerElement()->GettagName(), "r");
  EXPECT_FALSE(Doc()->createAttribute("")->Getspecified());
  EXPECT_FALSE(Doc()->createAttribute("free")->GetownerElement());
  EXPECT_EQ(root->getAttribute("class"), "a&b");

  // The removed attribute comes back with its unescaped value and without an owner element.
  TRef<IebAttr> removed = root->removeAttributeNode(root->getAttributeNode("class"));
  EXPECT_EQ(removed->GetValue(), "a&b");
  EXPECT_FALSE(removed->GetownerElement());
  EXPECT_FALSE(root->hasAttribute("class"));
  root->setAttribute("title", "x<y");
  EXPECT_EQ(Body(), "<r id=\"2\" title=\"x&lt;y\" />");

  // A clone of a bound attribute is free: it has no owner, even after normalize.
  TRef<IebNode> clone = id->cloneNode(true);
  clone->normalize();
  EXPECT_EQ(As<IebAttr>(clone)->GetownerElement(), nullptr);
  // On an attribute, normalize turns the name to lower case.
  TRef<IebAttr> upper = Doc()->createAttribute("ID");
  upper->normalize();
  EXPECT_EQ(upper->Getname(), "id");
}

TEST_F(DOMNodes, AttributeMapAddsReplacesAndRemovesByName) {
  TRef<IebElement> root = Load("<r id=\"1\" lang=\"en\"/>");
  TRef<IebNamedNodeMap> map = root->Getattributes();
  // Asking twice gives the same map object.
  EXPECT_EQ(map, root->Getattributes());
  EXPECT_EQ(map->Getlength(), 2);

  // A missing name yields an attribute with an empty value instead of null, so the result cannot
  // serve as a test for presence.
  TRef<IebNode> absent = map->getNamedItem("none");
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->GetnodeValue(), "");
  EXPECT_EQ(map->item(1)->GetnodeName(), "lang");
  // Positions run from 0 to length - 1, here 0 and 1, and both neighbours raise.
  ExpectRaises<EListError>([&] { map->item(2); }, "List index out of bounds (2)");
  ExpectRaises<EListError>([&] { map->item(-1); }, "List index out of bounds (-1)");

  TRef<IebAttr> duplicate = Doc()->createAttribute("id");
  duplicate->SetValue("9");
  // setNamedItem refuses a name already present, while setNamedItemNS accepts the same attribute
  // and replaces the value. Neither the replacing nor the adding call returns a node.
  ExpectRaises<EXMLDuplicateAttribute>([&] { map->setNamedItem(duplicate); },
                                       "Invalid XML. Duplicate attribute \"id\" found.");
  EXPECT_FALSE(map->setNamedItemNS(duplicate));
  EXPECT_EQ(root->getAttribute("id"), "9");
  TRef<IebAttr> added = Doc()->createAttribute("title");
  added->SetValue("a&b");
  EXPECT_FALSE(map->setNamedItem(added));
  EXPECT_EQ(map->Getlength(), 3);

  EXPECT_FALSE(map->removeNamedItem(Doc()->createAttribute("none")));
  // Removal goes by name alone: a newly made, empty lang is enough to take out the element's own,
  // and the node returned holds that one's value en. An unknown name returns null.
  TRef<IebNode> removed = map->removeNamedItem(Doc()->createAttribute("lang"));
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->GetnodeValue(), "en");
  EXPECT_EQ(Body(), "<r id=\"9\" title=\"a&amp;b\" />");

  // Text nodes have no attribute list.
  TRef<IebNode> text = Doc()->createTextNode("t");
  // Reading the map of a text node works and shows it empty; adding to it raises.
  EXPECT_EQ(text->Getattributes()->Getlength(), 0);
  ExpectRaises<EXMLAttributeNotSupported>([&] { text->Getattributes()->setNamedItem(added); },
                                          "Attributes not supported on text nodes");
}

TEST_F(DOMNodes, NSOperationsTranslateTheURIThroughTheRootDeclarations) {
  TRef<IebElement> root = Load("<r xmlns:x=\"urn:x\"><e x:k=\"1\"/></r>");
  TRef<IebElement> e = Find("e");
  // The URI is turned into the prefix that the root declares for it, so urn:x with k looks up x:k.
  EXPECT_EQ(e->getAttributeNS("urn:x", "k"), "1");
  EXPECT_TRUE(e->hasAttributeNS("urn:x", "k"));
  e->setAttributeNS("urn:x", "m", "2");
  // A URI the root does not declare is not refused. Its prefix comes out empty but the colon
  // stays, which gives the name :n in the text below.
  e->setAttributeNS("urn:undeclared", "n", "3");
  EXPECT_EQ(e->getAttributeNodeNS("urn:x", "m")->GetValue(), "2");
  EXPECT_EQ(e->Getattributes()->getNamedItemNS("urn:x", "m")->GetnodeValue(), "2");
  EXPECT_TRUE(e->Getattributes()->removeNamedItemNS("urn:x", "m"));
  e->removeAttributeNS("urn:x", "k");
  EXPECT_EQ(Body(), "<r xmlns:x=\"urn:x\"><e :n=\"3\" /></r>");
  // The element e carries no x prefix, so a search for e in urn:x does not find it.
  EXPECT_EQ(root->getElementsByTagNameNS("urn:x", "e")->Getlength(), 0);
}

// A call refused with an EDOMException.
struct DOMErrorCase {
  const char* label;
  // The lambdas capture by reference and run later, so the locals they use must outlive the table.
  std::function<void()> call;
  std::int8_t code;
  const char* message;
};

// ---- Tree edits ---------------------------------------------------------------------------------

TEST_F(DOMNodes, AppendInsertReplaceAndRemovePassOwnership) {
  TRef<IebElement> root = Load("<r><a/><b/></r>");
  TRef<IebElement> made = Doc()->createElement("m");
  EXPECT_TRUE(made->GetOwnNode());
  // The very object passed in is returned, and it loses ownership because the tree now holds the
  // node.
  EXPECT_TRUE(SameObject(root->appendChild(made), made));
  EXPECT_FALSE(made->GetOwnNode());

  TRef<IebNode> b = root->GetchildNodes()->Getitem(1);
  TRef<IebText> text = Doc()->createTextNode("t");
  EXPECT_TRUE(SameObject(root->insertBefore(text, b), text));
  EXPECT_EQ(Body(), "<r><a />t<b /><m /></r>");

  TRef<IebElement> fresh = Doc()->createElement("n");
  // The node replaced is returned and owns itself again, which is what lets b be inserted once
  // more at the end of this test.
  EXPECT_TRUE(SameObject(root->replaceChild(fresh, b), b));
  EXPECT_TRUE(b->GetOwnNode());
  EXPECT_FALSE(fresh->GetOwnNode());
  EXPECT_EQ(Body(), "<r><a />t<n /><m /></r>");

  EXPECT_TRUE(SameObject(root->removeChild(made), made));
  // After a removal the object owns the node, so the node is no longer the tree's to free.
  EXPECT_TRUE(made->GetOwnNode());
  EXPECT_EQ(Body(), "<r><a />t<n /></r>");

  // Without refChild the node is appended.
  root->insertBefore(b, nullptr);
  EXPECT_EQ(Body(), "<r><a />t<n /><b /></r>");
  // Text and comments count as children; the element list follows every edit.
  EXPECT_EQ(root->GetchildNodes()->Getlength(), 4);
  // Only one b is found although b was replaced and inserted again, so no stale entry stayed in
  // the element list.
  EXPECT_EQ(root->getElementsByTagName("b")->Getlength(), 1);
}

TEST_F(DOMNodes, NodesAlreadyInATreeMoveInsteadOfBeingInTwoPlaces) {
  TRef<IebElement> root = Load("<r><a><x/>t</a><b/></r>");
  TRef<IebElement> a = Find("a");
  TRef<IebElement> b = Find("b");

  // x is already a child of a, so appending it to b takes it out of a first; no copy is left
  // behind.
  b->appendChild(a->GetfirstChild());
  EXPECT_EQ(Body(), "<r><a>t</a><b><x /></b></r>");
  // Text reached by navigation moves too.
  b->insertBefore(a->GetlastChild(), b->GetfirstChild());
  // An element emptied by a move is written as an open and a close tag, while one that never had
  // content is written in the short form.
  EXPECT_EQ(Body(), "<r><a></a><b>t<x /></b></r>");
  // Within one parent: to the end, and in front of a sibling.
  b->appendChild(b->GetfirstChild());
  EXPECT_EQ(Body(), "<r><a></a><b><x />t</b></r>");
  root->insertBefore(b, a);
  EXPECT_EQ(Body(), "<r><b><x />t</b><a></a></r>");
  // Both nodes are children of the root. a moves into the place of b, and b leaves the tree with
  // its content and owns itself again.
  root->replaceChild(a, b);
  EXPECT_EQ(Body(), "<r><a></a></r>");
  EXPECT_TRUE(b->GetOwnNode());

  // A node given up by one wrapper of a free node is taken from that wrapper.
  TRef<IebElement> made = Doc()->createElement("m");
  made->appendChild(Doc()->createTextNode("1"));
  // This is a second object for the node that made created, reached through its child. Appending
  // by way of it must also take ownership from made, or two holders would believe they own the
  // node.
  TRef<IebNode> sameNode = made->GetfirstChild()->GetparentNode();
  root->appendChild(sameNode);
  EXPECT_FALSE(made->GetOwnNode());
  EXPECT_EQ(Body(), "<r><a></a><m>1</m></r>");
}

TEST_F(DOMNodes, RefusedEditsChangeNothing) {
  TRef<IebElement> root = Load("<r><a><x><y/></x></a><b/>t</r>");
  TRef<IebElement> a = Find("a");
  TRef<IebElement> x = Find("x");
  TRef<IebElement> y = Find("y");
  TRef<IebNode> text = root->GetlastChild();
  TRef<IebAttr> attribute = Doc()->createAttribute("k");
  // A node of a second DOM, used to show that nodes cannot cross from one to the other.
  TRef<IebDOM> otherDOM = NewDOM();
  TRef<IebElement> foreign = otherDOM->GetDocument()->createElement("f");
  // Each refused call is compared with this text, so an edit that changed something before raising
  // would be noticed.
  const std::string before = Body();

  // Code 3 stands with edits that would give the tree an impossible shape, such as a node inside
  // itself or a child under text, and 4 with a node of another DOM. A refChild that is not a child
  // of the target gives 8, even when it belongs to another DOM.
  const DOMErrorCase cases[] = {
      {"ancestor into descendant", [&] { x->appendChild(a); }, 3, "Hierarchy request error"},
      {"node into itself", [&] { a->appendChild(a); }, 3, "Hierarchy request error"},
      {"root into its child", [&] { a->appendChild(Doc()); }, 3, "Hierarchy request error"},
      {"root element", [&] { a->appendChild(Doc()->GetdocumentElement()); }, 3,
       "Hierarchy request error"},
      {"child of text", [&] { text->appendChild(Doc()->createElement("n")); }, 3,
       "Hierarchy request error"},
      {"ancestor replacing", [&] { x->replaceChild(a, y); }, 3, "Hierarchy request error"},
      {"other DOM", [&] { root->appendChild(foreign); }, 4, "Node belongs to another document"},
      {"foreign refChild", [&] { root->insertBefore(Doc()->createElement("n"), x); }, 8,
       "refChild not found"},
      {"refChild of another DOM", [&] { root->insertBefore(Doc()->createElement("n"), foreign); },
       8, "refChild not found"},
  };
  for (const DOMErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectDOMError(c.call, c.code, c.message);
    EXPECT_EQ(Body(), before);
  }

  // An attribute (or no node) where a child is expected is an invalid cast.
  const std::function<void()> casts[] = {
      [&] { root->appendChild(attribute); },
      [&] { root->insertBefore(attribute, x); },
      [&] { root->insertBefore(Doc()->createElement("n"), attribute); },
      [&] { root->removeChild(attribute); },
      [&] { root->replaceChild(attribute, a); },
      [&] { root->appendChild(nullptr); },
  };
  // The table includes a null node, which fails the same way as an attribute does.
  for (const auto& call : casts) ExpectRaises<EInvalidCast>(call, "Invalid class typecast");
  EXPECT_EQ(Body(), before);

  // A node that is not a child is handed back untouched.
  TRef<IebNode> notAChild = Doc()->createElement("n");
  // Unlike an insert in front of a foreign refChild, removing or replacing a node that is not a
  // direct child raises nothing. Callers cannot tell from the returned node that no edit took
  // place.
  EXPECT_TRUE(SameObject(root->removeChild(x), x));
  EXPECT_TRUE(SameObject(root->replaceChild(notAChild, x), x));
  EXPECT_EQ(Body(), before);
  // The replacement was never taken into the tree, so its object still owns it.
  EXPECT_TRUE(notAChild->GetOwnNode());
}

TEST_F(DOMNodes, ParentAndSiblingsFollowTheRememberedParent) {
  TRef<IebElement> root = Load("<r><a/>t<!--c--><b/></r>");
  // Reached from the root, this object remembers r as its parent, which is what the sibling steps
  // rely on.
  TRef<IebNode> first = root->GetfirstChild();
  EXPECT_EQ(first->GetnextSibling()->GetnodeName(), "#text");
  EXPECT_EQ(first->GetnextSibling()->GetnextSibling()->GetnodeName(), "#comment");
  EXPECT_FALSE(first->GetpreviousSibling());
  EXPECT_FALSE(root->GetlastChild()->GetnextSibling());
  EXPECT_EQ(root->GetlastChild()->GetpreviousSibling()->GetnodeName(), "#comment");
  EXPECT_EQ(first->GetparentNode()->GetnodeName(), "r");
  // The root element reports no parent, not the document.
  EXPECT_FALSE(root->GetparentNode());

  // Elements reached otherwise find their parent by a search; text never does.
  EXPECT_EQ(Find("b")->GetparentNode()->GetnodeName(), "r");
  TRef<IebText> made = Doc()->createTextNode("u");
  root->appendChild(made);
  // The object used for the append does not learn its new parent. The same text reached through
  // GetlastChild does know it, as the next check shows.
  EXPECT_FALSE(made->GetparentNode());
  EXPECT_EQ(root->GetlastChild()->GetparentNode()->GetnodeName(), "r");

  // A node taken out of the parent it was reached from can no longer step to a sibling.
  TRef<IebNode> text = first->GetnextSibling();
  // The text object still remembers r as its parent although the node is gone from there, so the
  // sibling step below fails an assertion instead of returning null.
  root->removeChild(text);
  try {
    text->GetnextSibling();
    ADD_FAILURE() << "nothing raised";
  } catch (const EAssertionFailed& e) {
    // A result of 0 from rfind with start 0 means that the message begins with these words; the
    // rest is left open.
    EXPECT_EQ(e.Message().rfind("Assertion failure", 0), 0u) << e.Message();
  }
  // It can be put elsewhere.
  Find("b")->appendChild(text);
  EXPECT_EQ(Body(), "<r><a /><!--c--><b>t</b>u</r>");

  EXPECT_FALSE(text->GetfirstChild());
  EXPECT_FALSE(text->hasChildNodes());
  EXPECT_FALSE(Find("a")->GetfirstChild());
  EXPECT_TRUE(Find("b")->hasChildNodes());
  EXPECT_FALSE(Find("b")->hasAttributes());
}

TEST_F(DOMNodes, CloneCopiesNameTextAndElementsButNoAttributes) {
  Load("<r><a k=\"1\">v<!--c--><b k=\"2\">w</b></a>t</r>");
  TRef<IebElement> a = Find("a");
  TRef<IebNode> deep = a->cloneNode(true);
  // The flag decides about child elements only: the text v is copied even by the shallow clone.
  TRef<IebNode> shallow = a->cloneNode(false);
  EXPECT_TRUE(deep->GetOwnNode());
  EXPECT_FALSE(deep->GetparentNode());
  // Inside a cloned element both the comment and the attributes are dropped, at every level copied
  // here.
  EXPECT_EQ(deep->GetImplementedBy()->WriteToString(), "<a>v<b>w</b></a>");
  EXPECT_EQ(shallow->GetImplementedBy()->WriteToString(), "<a>v</a>");

  // Text and comments stay text and comments.
  TRef<IebNode> text = Doc()->GetdocumentElement()->GetlastChild()->cloneNode(true);
  // A comment cloned on its own stays a comment, though one inside a cloned element is left out.
  TRef<IebNode> comment = Doc()->createComment("c")->cloneNode(false);
  Doc()->GetdocumentElement()->appendChild(deep);
  Doc()->GetdocumentElement()->appendChild(text);
  Doc()->GetdocumentElement()->appendChild(comment);
  EXPECT_EQ(Body(), "<r><a k=\"1\">v<!--c--><b k=\"2\">w</b></a>t<a>v<b>w</b></a>t<!--c--></r>");
}

TEST_F(DOMNodes, ChildListIsLiveAndTagListsAreCopies) {
  TRef<IebElement> root = Load("<r><p><p/></p><q><p/></q></r>");
  TRef<IebElement> outer = Find("p");
  TRef<IebNodeList> children = root->GetchildNodes();
  // Descendants at any depth are found: the outer p, the p within it and the one in q make 3.
  TRef<IebNodeList> tagged = root->getElementsByTagName("p");
  EXPECT_EQ(children, root->GetchildNodes());
  EXPECT_EQ(tagged->Getlength(), 3);
  EXPECT_EQ(outer->getElementsByTagName("p")->Getlength(), 1);  // never the element itself
  // The star is taken as a plain name and not as a wildcard, so nothing matches.
  EXPECT_EQ(root->getElementsByTagName("*")->Getlength(), 0);

  // The append shows the difference: the child list taken earlier now counts 3, the tag list stays
  // at 3 matches, and only a new search finds the fourth p.
  root->appendChild(Doc()->createElement("p"));
  EXPECT_EQ(children->Getlength(), 3);
  EXPECT_EQ(tagged->Getlength(), 3);
  EXPECT_EQ(root->getElementsByTagName("p")->Getlength(), 4);
  // Items of the tag list are elements; items of the child list plain nodes.
  EXPECT_TRUE(Supports<IebElement>(tagged->Getitem(2)));
  // A child must first be asked for as an element before attribute calls can be made on it.
  EXPECT_FALSE(Supports<IebElement>(children->Getitem(0)));
  EXPECT_EQ(children->Getitem(2)->GetnodeName(), "p");

  ExpectRaises<EListError>([&] { children->Getitem(3); }, "List index out of bounds (3)");
  ExpectRaises<EListError>([&] { tagged->Getitem(-1); }, "List index out of bounds (-1)");
}

TEST_F(DOMNodes, InnerHTMLReadsAndReplacesTheChildren) {
  TRef<IebElement> root = Load("<r><a>x<b/></a></r>");
  TRef<IebElement> a = Find("a");
  EXPECT_EQ(a->GetinnerHTML(), "x<b />");
  a->SetinnerHTML("<i>1</i>2<b/>");
  EXPECT_EQ(Body(), "<r><a><i>1</i>2<b /></a></r>");
  // The markup is not closed, so it fails to parse, and the children set before it stay in place.
  EXPECT_THROW(a->SetinnerHTML("<i>"), EXMLParseError);
  EXPECT_EQ(Body(), "<r><a><i>1</i>2<b /></a></r>");
}

TEST_F(DOMNodes, AttributeNodesRefuseTreeOperations) {
  Load("<r k=\"v\"/>");
  TRef<IebNode> attribute = Doc()->GetdocumentElement()->getAttributeNode("k");
  TRef<IebNode> element = Doc()->createElement("e");

  // Changing calls on an attribute give code 13, and asking it for attributes gives 15. Each
  // message is checked as well, since appendChild words its refusal differently from the others.
  const DOMErrorCase cases[] = {
      {"appendChild", [&] { attribute->appendChild(element); }, 13,
       "Cannot append child to Attribute"},
      {"insertBefore", [&] { attribute->insertBefore(element, nullptr); }, 13,
       "Not possible on attribute Node"},
      {"removeChild", [&] { attribute->removeChild(element); }, 13,
       "Not possible on attribute Node"},
      {"replaceChild", [&] { attribute->replaceChild(element, element); }, 13,
       "Not possible on attribute Node"},
      {"attributes", [&] { attribute->Getattributes(); }, 15, "attributes cannot have attributes"},
  };
  for (const DOMErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    ExpectDOMError(c.call, c.code, c.message);
  }
  // Queries, unlike the edits above, answer null or false on an attribute and do not raise.
  EXPECT_FALSE(attribute->GetchildNodes());
  EXPECT_FALSE(attribute->GetfirstChild());
  EXPECT_FALSE(attribute->GetnextSibling());
  EXPECT_FALSE(attribute->GetImplementedBy());
  EXPECT_FALSE(attribute->GetOwnNode());
  // The parent of an attribute is the element it was read from.
  EXPECT_EQ(attribute->GetparentNode()->GetnodeName(), "r");
  EXPECT_EQ(attribute->GetownerDocument(), Doc());
  // isSupported answers false even for a basic feature, on attributes and elements alike.
  EXPECT_FALSE(attribute->isSupported("Core", "2.0"));
  EXPECT_FALSE(element->isSupported("Core", "2.0"));
}

TEST_F(DOMNodes, SetOwnNodeNeverFreesANodeOfATree) {
  TRef<IebElement> root = Load("<r><a/></r>");
  TRef<IebNode> a = root->GetfirstChild();
  a->SetOwnNode(true);  // in a tree: stays the tree's
  EXPECT_FALSE(a->GetOwnNode());
  // This lets go of the object while the tree still uses the node. Had the call above made it the
  // owner, the node would be freed here and missing from the text written next.
  a.reset();
  EXPECT_EQ(Body(), "<r><a /></r>");

  TRef<IebElement> made = Doc()->createElement("m");
  made->SetOwnNode(false);  // given up: the DOM keeps it
  EXPECT_FALSE(made->GetOwnNode());
  // Outside a tree, ownership can be given up and taken back, and the node can still be appended
  // afterwards.
  made->SetOwnNode(true);
  EXPECT_TRUE(made->GetOwnNode());
  root->appendChild(made);
  EXPECT_EQ(Body(), "<r><a /><m /></r>");
}

// A made element let go while node objects still point into it is kept for them: its child
// reads, moves into the tree and is written there.
TEST_F(DOMNodes, AMadeElementLetGoStaysForTheNodesStillPointingIntoIt) {
  TRef<IebElement> root = Load("<r/>");
  TRef<IebNode> inner;
  TRef<IebNode> text;
  {
    TRef<IebElement> loose = Doc()->createElement("loose");
    // The temporary returned by createElement lives to the end of the statement, so the raw
    // pointer stays valid while appendChild runs.
    inner = loose->appendChild(TRef<IebNode>(Doc()->createElement("inner").get()));
    text = inner->appendChild(TRef<IebNode>(Doc()->createTextNode("kept").get()));
    // A second made element whose child no object keeps after the block, let go together with
    // loose.
    TRef<IebElement> gone = Doc()->createElement("gone");
    gone->appendChild(TRef<IebNode>(Doc()->createElement("below").get()));
  }
  // By now loose has been released; only inner and text still point into what it held.
  ASSERT_TRUE(inner);
  ASSERT_TRUE(text);
  EXPECT_EQ(inner->GetnodeName(), "inner");
  // inner moves out of the released parent with its text, and the text object taken before the
  // move still reads the same node.
  root->appendChild(inner);
  EXPECT_EQ(Body(), "<r><inner>kept</inner></r>");
  EXPECT_EQ(text->GetnodeValue(), "kept");
}

}  // namespace
}  // namespace halyard
