/*
 * Feeds XML texts to the reader through strings, files and streams, and checks the resulting node
 * tree mostly by writing it out again and comparing strings. Tables pair an input with its exact
 * output or error message, so a change in either the reader or the writer can show up here. The
 * later tests leave the text aside and look at object state: parent and document links, what a
 * failed parse leaves behind, and node memory that has to outlive its document, its arena and the
 * thread that made it. The last test sets the depth of nesting that must pass against one that
 * must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "XML/XMLLite.h"
#include "util/ParseArena.h"
#include "XMLTestSupport.h"
#include "core/Streams.h"
#include "parsers/SSException.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using XMLLiteParser = XMLLiteTest;

// Each input is compared with its normal form, not with itself. Attribute quotes become double,
// spaces inside tags collapse, CR LF becomes LF, and a declaration is supplied where there was
// none. Text loses its leading blanks but keeps its trailing ones, so "  x  " is written as "x  ".
// Text is also kept in its escaped form, which is why a bare "&" or ">" comes back unchanged.
TEST_F(XMLLiteParser, AcceptedTextsAndWhatTheyHold) {
  struct Case {
    std::string Text;
    std::string Written;  // the document written back
  };
  // The line feed belongs to what the writer puts after the declaration; cases that carry their
  // own leading instruction spell out the full result. The first instruction takes the place of
  // the declaration whatever its name, so "<?a v='1'?><?b w='2'?>" leaves only <?xml v="1"?>.
  const std::string decl = "<?xml version=\"1.0\"?>\n";
  const Case cases[] = {
      {"<r/>", decl + "<r />"},
      {"<?xml version='1.0' encoding=\"UTF-8\"?><r a='x' b=\"y\"/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"x\" b=\"y\" />"},
      {"<!DOCTYPE html><html/>", decl + "<!DOCTYPE html>\n<html />"},
      {"\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE x><x/>", decl + "<!DOCTYPE x>\n<x />"},
      {"<?xml-stylesheet href='s.xsl'?><r/>", "<?xml href=\"s.xsl\"?>\n<r />"},
      {"<?a v='1'?><?b w='2'?><r/>", "<?xml v=\"1\"?>\n<r />"},
      {"<a>  x  </a>", decl + "<a>x  </a>"},
      {"<a>   </a>", decl + "<a></a>"},
      {"<a><!--   --></a>", decl + "<a></a>"},
      {"<a><!----></a>", decl + "<a></a>"},
      {"<a><![CDATA[x]]]></a>", decl + "<a><![CDATA[x]]></a>"},
      {"<a><![CDATA[]]></a>", decl + "<a><![CDATA[]]></a>"},
      {"<a><![CDATA[ <b> ]] ]x]]></a>", decl + "<a><![CDATA[ <b> ]] ]x]]></a>"},
      {"<a><!-- a ---></a>", decl + "<a><!-- a --></a>"},
      {"<a><!-- a -- b -> c --></a>", decl + "<a><!-- a -- b -> c --></a>"},
      {"<a x = 'v' >t</a>", decl + "<a x=\"v\">t</a>"},
      {"<\n a\n x\n=\n'v'\n/>", decl + "<a x=\"v\" />"},
      {"<r><?pi a='1'?></r>", decl + "<r></r>"},
      {"<p : a xmlns : p = 'u'/>", decl + "<p:a xmlns:p=\"u\" />"},
      {"<!--c1--><r/>text<!--c2-->", decl + "<!--c1--><r />text<!--c2-->"},
      {"<a>x &amp; y > z & w</a>", decl + "<a>x &amp; y > z & w</a>"},
      {"<a x='say \"hi\"'/>", decl + "<a x=\"say &quot;hi&quot;\" />"},
      {"<a>1<b/>2<c></c></a>", decl + "<a>1<b />2<c></c></a>"},
      {"<r>\n  <b>t</b>\n</r>\n", decl + "<r><b>t</b></r>"},
      {"<r>t\r\nu</r>", decl + "<r>t\nu</r>"},
      {"<r a='1\r\n2'/>", decl + "<r a=\"1\n2\" />"},
      {"<a>caf\xC3\xA9</a>", decl + "<a>caf\xC3\xA9</a>"},
      {"<a>caf\xE9</a>", decl + "<a>caf\xC3\xA9</a>"},  // earlier files in Windows-1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Parse(c.Text)->WriteToString(), c.Written);
  }
}

TEST_F(XMLLiteParser, RefusedTextsGiveThePositionedMessage) {
  struct Case {
    std::string Text;
    std::string Message;
  };
  // Offsets count from 1 within their line: in "<a x=v>" the unquoted v is the sixth character. A
  // leading byte-order mark counts as three, which puts the DOCTYPE after it at offset 4, and
  // input that ends early is reported one past its last character, as with offset 11 on the second
  // line of the open comment.
  const Case cases[] = {
      {"<a>t</b>",
       "XML error at line: 0 offset: 0 token:  state: 9 msg: XMLLite: open/close element name "
       "mismatch (a, b)"},
      {"<a></b>",
       "XML error at line: 0 offset: 0 token:  state: 9 msg: XMLLite: open/close element name "
       "mismatch (a, b)"},
      {"\xEF\xBB\xBF<!DOCTYPE x><x/>",
       "XML error at line: 1 offset: 4 token: <!DOCTYPE state: 33 msg: SSYacc0105e: SyncErr "
       "failed, no valid token"},
      {"<a x=v>",
       "XML error at line: 1 offset: 6 token: v state: 11 msg: SSYacc0105e: SyncErr failed, no "
       "valid token"},
      {"<a x>",
       "XML error at line: 1 offset: 5 token: > state: 9 msg: SSYacc0105e: SyncErr failed, no "
       "valid token"},
      {"<1a/>",
       "XML error at line: 0 offset: 0 token:  state: 1 msg: SSLex0105e: Invalid token, Line 1, "
       "Offset 2, 1"},
      {"<a:b:c/>",
       "XML error at line: 1 offset: 5 token: : state: 6 msg: SSYacc0105e: SyncErr failed, no "
       "valid token"},
      {"<r/><s/>",
       "XML error at line: 1 offset: 5 token: < state: 41 msg: SSYacc0105e: SyncErr failed, no "
       "valid token"},
      {"", "XML error at line: 1 offset: 1 token:  state: 0 msg: SSYacc0106e: SyncErr failed, eof"},
      {"<r a='1' a='2'/>",
       "XML error at line: 0 offset: 0 token:  state: 35 msg: Invalid XML. Duplicate attribute "
       "\"a\" found."},
      {"<r>\n<!-- x</r>",
       "XML error at line: 2 offset: 11 token:  state: 64 msg: SSYacc0106e: SyncErr failed, eof"},
      {"<?xml?><!--c--><?pi?><r/>",
       "XML error at line: 1 offset: 16 token: <? state: 44 msg: SSYacc0105e: SyncErr failed, no "
       "valid token"},
      {"text<r/>",
       "XML error at line: 1 offset: 1 token: text state: 11 msg: SSYacc0105e: SyncErr failed, no "
       "valid token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // A new document for each text, so no state from one refused parse can reach the next.
    TXMLDoc doc;
    ExpectRaises<EXMLParseError>([&] { doc.ReadFromString(c.Text); }, c.Message);
  }
}

// Both settings run on the same text because the flag governs more than blank text: a comment of
// blanks, or an empty one, also disappears without it. CDATA is exempt and keeps its single blank
// either way.
TEST_F(XMLLiteParser, WhitespaceCommentsAndCDATAUnderPreserveWhitespace) {
  struct Case {
    std::string Text;
    std::string Kept;     // innerHTML of the root with PreserveWhitespace
    std::string Dropped;  // and without
  };
  // Even with the flag on, one line feed directly before a tag is dropped, but a longer run is
  // kept whole: "\n<b/>" gives "<b />", while "\n\n<b/>" keeps both line feeds.
  const Case cases[] = {
      {"<a>   </a>", "   ", ""},
      {"<a>\t x</a>", "\t x", "x"},
      {"<a><!--   --></a>", "<!--   -->", ""},
      {"<a><!----></a>", "<!---->", ""},
      {"<a><![CDATA[ ]]></a>", "<![CDATA[ ]]>", "<![CDATA[ ]]>"},
      {"<a>\n<b/>\n</a>", "<b />", "<b />"},  // a line feed before a tag is layout
      {"<a>\n\n<b/></a>", "\n\n<b />", "<b />"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Parse(c.Text, true)->Root()->innerHTML(), c.Kept);
    EXPECT_EQ(Parse(c.Text, false)->Root()->innerHTML(), c.Dropped);
  }
}

// Text around the root reads back as written: with PreserveWhitespace the line feed the writer
// puts after the declaration is layout (else text before the root would gain one with every save
// and load), and before text that follows a DOCTYPE or a comment no line feed is written, after
// which the reader could not take it as text.
TEST_F(XMLLiteParser, TextAroundTheRootSurvivesWritingAndReading) {
  struct Case {
    std::string Text;
    bool PreserveWhitespace;
    std::string Written;
  };
  // Unlike the constant of the same name in the first test, this one has no line feed at its end,
  // since whether one follows the declaration is what these cases tell apart.
  const std::string decl = "<?xml version=\"1.0\"?>";
  const Case cases[] = {
      {"<?a?>text<r/>", true, decl + "\ntext<r />"},
      {"<?a?>\ntext<r/>", true, decl + "\ntext<r />"},
      {"<?a?>\n\n<r/>", true, decl + "\n\n<r />"},
      {"<?a?>\n \n<r/>", true, decl + "\n \n<r />"},
      {"<?a?>\n\n<r/>\n\n", true, decl + "\n\n<r />\n\n"},
      {"<r/>\ntext", true, decl + "\n<r />\ntext"},
      {"<?a?> <!--c-->x<r/>", false, decl + "<!--c-->x<r />"},
      {"<?a?><!--c-->\n\n<r/>", true, decl + "<!--c-->\n\n<r />"},
      {"<?a?><!--c--><r/>", false, decl + "\n<!--c--><r />"},
      {"<?a?>t<!--c-->u<r/>", false, decl + "\nt<!--c-->u<r />"},
      {"<?a?><!DOCTYPE d>t<r/>", false, decl + "<!DOCTYPE d>\nt<r />"},
      {"<?a?><!DOCTYPE d><!--c-->t<r/>", false, decl + "<!DOCTYPE d><!--c-->t<r />"},
      {"<?a?><!DOCTYPE d>\n\n<r/>", true, decl + "<!DOCTYPE d>\n\n<r />"},
      {"<?a?><!DOCTYPE d><!--c--><r/>", false, decl + "\n<!DOCTYPE d>\n<!--c--><r />"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // The written text is parsed again under the same setting and must write itself unchanged.
    // With "<?a?>text<r/>" the writer adds a line feed before "text"; the second read has to drop
    // exactly that one, or the text would grow on each pass.
    const std::string written = Parse(c.Text, c.PreserveWhitespace)->WriteToString();
    EXPECT_EQ(written, c.Written);
    EXPECT_EQ(Parse(written, c.PreserveWhitespace)->WriteToString(), written);
  }
}

// The input starts with a byte-order mark and holds a comment on each side of the root, so the
// encoding flag and both comment lists have something to show.
TEST_F(XMLLiteParser, WhatParsingSetsOnTheDocument) {
  auto doc = Parse(
      "\xEF\xBB\xBF<?xml version='1.0'?><!--before--><r xmlns='u' "
      "a='caf\xC3\xA9'>t<b/></r>\n<!--after-->");
  EXPECT_TRUE(doc->UTF8Encoded());
  EXPECT_EQ(doc->COMMENTS1()->Count(), 1);
  EXPECT_EQ(doc->COMMENTS2()->Count(), 1);
  TXMLNode* root = doc->Root();
  // The root has a document but no parent node, so code that climbs through Parent ends here.
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(root->Document(), doc.get());
  EXPECT_EQ(root->GetAttributeByName("a"), "caf\xC3\xA9");  // read once, not converted twice
  EXPECT_EQ(root->Attributes()->Items(0)->Document(), doc.get());
  EXPECT_EQ(root->Attributes()->Items(0)->Parent(), root);
  TXMLNode* text = root->Nodes()->Items(0);
  EXPECT_EQ(text->Parent(), root);
  // A text node knows its parent but not its document, unlike elements and attributes; code that
  // starts from a text node has to reach the document through the parent.
  EXPECT_EQ(text->Document(), nullptr);
  TXMLNode* b = root->NodeByName("b");
  EXPECT_EQ(b->Document(), doc.get());
  // The element has no xmlns of its own, so the default namespace is found on its parent.
  EXPECT_EQ(b->NamespaceURI(), "u");

  // A string starting with U+FEFF is marked too; a document without declaration has no list.
  auto marked = Parse("\xEF\xBB\xBF<r/>");
  EXPECT_TRUE(marked->UTF8Encoded());
  // The attribute list is null, not empty, until something is set on the declaration, so callers
  // have to check it; setting the encoding below also brings in the version.
  EXPECT_EQ(marked->Attributes(), nullptr);
  EXPECT_EQ(marked->EncodingString(), "");
  marked->SetEncodingString("UTF-8");
  EXPECT_EQ(marked->WriteToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r />");
}

// The new root, declaration and comments may replace the old ones only once the whole text has
// been accepted. The first bad text shows why: its declaration and its root <s> are complete
// before the extra <u/> makes it fail.
TEST_F(XMLLiteParser, AFailedParseKeepsRootDeclarationAndComments) {
  auto doc = Parse("<?xml version='1.0' encoding='x'?><!--c--><r><k/></r>");
  const std::string before = doc->WriteToString();
  for (const char* bad :
       {"<?xml version='2'?><s><t/></s><u/>", "<s a='1' a='2'/>", "<s>", "<s></t>"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(doc->ReadFromString(bad), EXMLParseError);
    EXPECT_EQ(doc->WriteToString(), before);
  }
  // DOCTYPE and the byte-order mark are written while parsing.
  EXPECT_THROW(doc->ReadFromString("\xEF\xBB\xBF<?a?><!DOCTYPE d><"), EXMLParseError);
  EXPECT_TRUE(doc->UTF8Encoded());
  // The stored DOCTYPE keeps the blank that followed the keyword.
  EXPECT_EQ(doc->DOCTYPE(), " d");
}

TEST_F(XMLLiteParser, ReadsFilesAndStreams) {
  ScopedFolder folder;
  const std::string fileName =
      folder.Write("doc.xml", "<?xml version='1.0'?>\r\n<r>\r\n <v>1</v>\r\n</r>\r\n");
  TXMLDoc fromFile;
  fromFile.LoadFromFile(fileName);
  EXPECT_EQ(fromFile.Root()->NodeByName("v")->ValueAsInteger(), 1);

  TStringStream stream("skip<r><v>2</v></r>");
  // Reading has to start at the stream's current position, past "skip"; from the beginning, the
  // text before the root would be refused.
  stream.Seek(4, soBeginning);
  TXMLDoc fromStream;
  fromStream.LoadFromStream(stream);
  EXPECT_EQ(fromStream.Root()->NodeByName("v")->ValueAsInteger(), 2);

  TXMLDoc missing;
  const std::string absent = folder.File("absent.xml");
  // A file that cannot be opened is reported with a different exception type than malformed XML,
  // so a caller that catches only EXMLParseError needs a second handler.
  ExpectRaises<SSException>([&] { missing.LoadFromFile(absent); },
                            "SSLex0101e: Error opening file, " + absent);
}

// Parsed objects share their memory with the rest of their parse; it must stay theirs while any
// of them lives, whatever happens to the document and to later parses on any thread.
TEST_F(XMLLiteParser, ParsedNodesOutliveTheirDocumentAndLaterParses) {
  const std::string text =
      "<r><keep id='k1' note='a value longer than the short string buffer'>text long enough "
      "to live on the heap<c/>tail</keep><drop/></r>";
  const std::string written =
      "<keep id=\"k1\" note=\"a value longer than the short string buffer\">text long enough to "
      "live on the heap<c />tail</keep>";
  auto doc = Parse(text);
  // Extracting hands ownership to the test, so the node survives both the replaced root and the
  // deleted document.
  std::unique_ptr<TXMLNode> kept = doc->Root()->ExtractNode(0);
  doc->ReadFromString("<other/>");  // the old root is freed while the new parse runs
  doc.reset();

  // Later parses, small and large, on this thread and another, reuse freed memory.
  std::string large = "<big>";
  // Grows the text to at least 256 KiB, so that these parses need far more memory than the small
  // one.
  while (large.size() < (std::size_t(256) << 10))
    large += "<row a='1' b='two'>some text in the row</row>";
  large += "</big>";
  for (int round = 0; round < 2; ++round) {
    Parse(text);
    Parse(large);
    std::thread([&] { Parse(large); }).join();
  }
  EXPECT_EQ(kept->WriteToString(), written);

  // Grown past what was parsed, read, and freed on another thread.
  for (int index = 0; index < 20; ++index) kept->NodeNew("n" + std::to_string(index));
  kept->AttributeAdd("extra", 1);
  // Only elements are counted: <c/> plus the twenty new ones make 21, and the two text nodes are
  // left out. For the same reason element 0 is "c" although text comes before it.
  EXPECT_EQ(kept->Nodes()->ElementCount(), 21);
  EXPECT_EQ(kept->Nodes()->GetElement(0)->Name(), "c");
  EXPECT_EQ(kept->GetAttributeByName("note"), "a value longer than the short string buffer");
  // The lambda is mutable because resetting the captured pointer changes it, and the join makes
  // sure the node is gone before the test ends.
  std::thread([owned = std::move(kept)]() mutable { owned.reset(); }).join();
}

// Classes built on the model may need more than pointer alignment, inside a parse or not.
TEST_F(XMLLiteParser, ModelSubclassesKeepTheirAlignment) {
  // An alignment of 64 is above what plain operator new promises by default, so an allocator that
  // rounds only to pointer size would fail the address check.
  struct alignas(64) TAlignedNode : TXMLNode {
    TAlignedNode() : TXMLNode("aligned") {}
    std::uint8_t Wide[64] = {};
  };
  std::unique_ptr<TXMLNode> outside = std::make_unique<TAlignedNode>();
  std::unique_ptr<TXMLNode> inside;
  std::unique_ptr<TXMLNode> plain;
  {
    // Nodes made while the arena is in scope must stay usable after it ends, hence the pointers
    // declared outside the block. The ordinary node is made right after the aligned one to show
    // that its contents stay intact too.
    TParseArena arena;
    inside = std::make_unique<TAlignedNode>();
    plain = std::make_unique<TXMLNode>("plain", "text");
  }
  for (const TXMLNode* node : {outside.get(), inside.get()}) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % 64, 0u);
    EXPECT_EQ(node->WriteToString(), "<aligned />");
  }
  EXPECT_EQ(plain->WriteToString(), "<plain>text</plain>");
}

TEST_F(XMLLiteParser, NestingIsBoundedByTheParseStack) {
  std::string deep;
  for (int level = 0; level < 1000; ++level) deep += "<a>x";
  for (int level = 0; level < 1000; ++level) deep += "</a>";
  auto doc = Parse(deep);
  EXPECT_EQ(doc->Root()->FindNode("b"), nullptr);
  // The nested text comes back unchanged behind the 22 characters of the declaration and its line
  // feed.
  EXPECT_EQ(doc->WriteToString().size(), deep.size() + 22);

  std::string tooDeep;
  for (int level = 0; level < 100000; ++level) tooDeep += "<a>";
  TXMLDoc refused;
  try {
    refused.ReadFromString(tooDeep);
    // Without this line the test would pass when nothing is thrown.
    ADD_FAILURE() << "parsed";
  } catch (const EXMLParseError& e) {
    EXPECT_NE(e.Message().find("msg: SSYacc0107e: Parse stack overflow"), std::string::npos)
        << e.Message();
  }
}

}  // namespace
}  // namespace halyard
