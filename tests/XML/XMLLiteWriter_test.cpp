/*
 * Builds documents in code or by parsing and compares what the writer produces, first as strings
 * and then as bytes in files and streams. The same tree can give different bytes depending on the
 * declared encoding, so the file tests check the raw content and then load it again. The string
 * writer underneath is also driven directly with very small buffers to exercise its growth. The
 * last test makes saving fail on purpose and checks what is left on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "XMLTestSupport.h"
#include "core/Streams.h"
#include "support/IoFaultLoop.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using XMLLiteWriter = XMLLiteTest;

// Covers when an element is written as a single tag. The empty comment appears in the first node
// only because <a /> already gives that node content; alone, it leaves the short form.
TEST_F(XMLLiteWriter, ExactOutputOfEachClass) {
  TXMLNode made("r");
  made.NodeNew("a");
  made.AddCommentNode("");
  EXPECT_EQ(made.WriteToString(), "<r><a /><!----></r>");
  TXMLNode onlyEmptyComment("a");
  onlyEmptyComment.AddCommentNode("");
  EXPECT_EQ(onlyEmptyComment.WriteToString(), "<a />");  // an empty comment is no content
  // The third argument asks for a separate end tag even without content; the parser keeps the same
  // distinction between <a></a> and <a/>.
  TXMLNode closed("a", "", true);
  EXPECT_EQ(closed.WriteToString(), "<a></a>");
  EXPECT_EQ(Parse("<a></a>")->Root()->WriteToString(), "<a></a>");
  EXPECT_EQ(Parse("<a/>")->Root()->WriteToString(), "<a />");
  // Values given to the constructors and to AddTextNode are taken as already escaped: "&amp;" is
  // written as it stands and does not become "&amp;amp;". Callers with plain text have to escape
  // it first.
  TXMLNode mixed("m", "v&amp;");
  mixed.AddCDATANode("<raw>");
  mixed.AddTextNode("&lt;");
  EXPECT_EQ(mixed.WriteToString(), "<m>v&amp;<![CDATA[<raw>]]>&lt;</m>");
  EXPECT_EQ(mixed.Attributes()->WriteToString(), "");
  TXMLAttribute attribute("q:n", "1&amp;2");
  EXPECT_EQ(attribute.WriteToString(), "q:n=\"1&amp;2\"");
}

// The string writer makes room as the text grows: writes that end at its room's end, one past
// it, and one longer than twice the room, through each of its calls.
TEST_F(XMLLiteWriter, StringWriterKeepsEveryWriteAsItsRoomGrows) {
  struct Case {
    int Room;
    std::vector<std::string> Writes;
  };
  const Case cases[] = {
      {4, {"ab", "cd"}},
      {4, {"abcd", "e"}},
      {3, {"a", std::string(20, 'x'), "", "b"}},
      {1, {"", "", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Room);
    TXMLStringWriter writer(c.Room, c.Room);
    std::string expected;
    for (std::size_t i = 0; i < c.Writes.size(); ++i) {
      const std::string& text = c.Writes[i];
      // The position of a write picks the call that makes it, so in the third case "a" goes
      // through Put, the twenty x through PutValue, the empty string through AddString and "b"
      // through PutChar.
      switch (i % 4) {
        case 0:
          writer.Put(text);
          break;
        case 1:
          writer.PutValue(text);
          break;
        case 2:
          writer.AddString(text);
          break;
        default:
          for (char ch : text) writer.PutChar(ch);
      }
      // The two extra characters count towards the room: with room 4, "ab" and its line end fill
      // it exactly, while "abcd" fills it alone and the line end has to make it grow.
      writer.AddCRLF();
      expected += text + "\r\n";
      EXPECT_EQ(writer.Data(), expected);
    }
    // Taking the text empties the writer but leaves it usable, unlike Data, which only looks at
    // it.
    EXPECT_EQ(writer.TakeData(), expected);
    // Taken, the text starts again.
    writer.AddChar('q');
    EXPECT_EQ(writer.TakeData(), "q");
  }
  // A document longer than the room an encoding starts with.
  TXMLNode big("big");
  std::string expected = "<big>";
  for (int i = 0; i < 4000; ++i) {
    big.NodeNew("row")->AttributeAdd("n", i);
    big.AddTextNode("text &amp; more");
    expected += "<row n=\"" + std::to_string(i) + "\" />text &amp; more";
  }
  expected += "</big>";
  const std::string written = big.WriteToString();
  EXPECT_EQ(written.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of about 120,000
  // characters; the size check before it still shows a difference in length.
  EXPECT_TRUE(written == expected);
}

TEST_F(XMLLiteWriter, DocumentOutputAndBothFormatsAlike) {
  TXMLDoc doc("r");
  EXPECT_EQ(doc.WriteToString(), "<?xml version=\"1.0\"?>\n<r />");
  doc.SetAdditionalHeader("xml-stylesheet href=\"s.xsl\"");
  doc.SetDOCTYPE("html");
  doc.Root()->WriteString("v", "1");
  const std::string expected =
      "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"s.xsl\"?>\n<!DOCTYPE "
      "html>\n<r><v>1</v></r>";
  EXPECT_EQ(doc.WriteToString(), expected);
  // The readable format must add no indentation or line breaks here, so both formats share one
  // expected string. The last call names the compact format explicitly while the document is still
  // set to the readable one.
  doc.SetXMLFormat(xfReadable);
  EXPECT_EQ(doc.WriteToString(), expected);
  EXPECT_EQ(doc.EncodeString(xfCompact), expected);

  // A document read without a declaration is written with one.
  EXPECT_EQ(Parse("<!--a--><r/><!--b-->")->WriteToString(),
            "<?xml version=\"1.0\"?>\n<!--a--><r /><!--b-->");
}

// A character the target encoding lacks is written as a decimal reference in text and attribute
// values, so U+20AC becomes "&#8364;" in ISO-8859-1 but the single byte 0x80 in windows-1252.
// Without a declared encoding the bytes are UTF-8.
TEST_F(XMLLiteWriter, FilesAndStreamsAreWrittenInTheDeclaredEncoding) {
  struct Case {
    std::string Encoding;
    std::string Text;
    std::string Bytes;  // what the root is written as
    std::string ReadBack;
  };
  const Case cases[] = {
      {"", "\xC3\xA9", "<r a=\"\xC3\xA9\">\xC3\xA9</r>", "\xC3\xA9"},
      {"UTF-8", "\xE2\x82\xAC", "<r a=\"\xE2\x82\xAC\">\xE2\x82\xAC</r>", "\xE2\x82\xAC"},
      {"ISO-8859-1", "\xC3\xA9", "<r a=\"\xE9\">\xE9</r>", "\xC3\xA9"},
      {"iso-8859-1", "\xE2\x82\xAC", "<r a=\"&#8364;\">&#8364;</r>", "\xE2\x82\xAC"},
      {"windows-1252", "\xE2\x82\xAC", "<r a=\"\x80\">\x80</r>", "\xE2\x82\xAC"},
      {"US-ASCII", "\xC3\xA9", "<r a=\"&#233;\">&#233;</r>", "\xC3\xA9"},
      // Well-formed XML, but references above 65535 read back as "?".
      {"ISO-8859-1", "\xF0\x9F\x98\x80", "<r a=\"&#128512;\">&#128512;</r>", "?"},
  };
  ScopedFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Encoding + " " + c.Text);
    TXMLDoc doc("r");
    doc.SetEncodingString(c.Encoding);
    doc.Root()->AttributeAdd("a", c.Text);
    doc.Root()->SetValueAsString(c.Text);
    const std::string declaration =
        c.Encoding.empty() ? "<?xml version=\"1.0\"?>\n"
                           : "<?xml version=\"1.0\" encoding=\"" + c.Encoding + "\"?>\n";
    const std::string fileName = folder.File("out.xml");
    doc.SaveToFile(fileName);
    EXPECT_EQ(ReadFileToString(fileName), declaration + c.Bytes);

    TStringStream stream("keep");
    // Saving writes from the current position, so the stream is first moved to its end; "keep"
    // must still be there in front of the document.
    stream.Seek(0, soEnd);
    doc.SaveToStream(stream);
    EXPECT_EQ(stream.DataString(), "keep" + declaration + c.Bytes);

    // What was written reads back as the same text.
    TXMLDoc loaded;
    loaded.LoadFromFile(fileName);
    EXPECT_EQ(loaded.Root()->ValueAsString(), c.ReadBack);
    EXPECT_EQ(loaded.Root()->GetAttributeByName("a"), c.ReadBack);
  }

  // Outside text and attribute values a character the encoding lacks becomes "?".
  TXMLDoc doc("r");
  doc.SetEncodingString("ISO-8859-1");
  // A reference inside a comment would be read as plain characters, so the writer has no way to
  // keep the euro sign here.
  doc.Root()->AddCommentNode("\xE2\x82\xAC");
  TStringStream stream;
  doc.SaveToStream(stream);
  EXPECT_EQ(stream.DataString(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><!--?--></r>");
}

// Comparing the two written forms covers the DOCTYPE, comments, CDATA and namespaces together. The
// two values checked afterwards show that the references are also resolved when read, with
// "&lt;&quot;" giving the two characters <".
TEST_F(XMLLiteWriter, SaveLoadAndCompare) {
  auto doc = Parse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE x>\n<!--top-->"
      "<r xmlns:p='u' a='&lt;&quot;'>\n <p:b>caf\xC3\xA9 &amp; t\xC3\xA9</p:b>\n "
      "<![CDATA[<x>]]><!-- c --><e/>\n</r>");
  ScopedFolder folder;
  const std::string fileName = folder.File("round.xml");
  doc->SaveToFile(fileName);
  TXMLDoc again;
  again.LoadFromFile(fileName);
  EXPECT_EQ(again.WriteToString(), doc->WriteToString());
  EXPECT_EQ(again.Root()->NodeByName("p:b")->ValueAsString(), "caf\xC3\xA9 & t\xC3\xA9");
  EXPECT_EQ(again.Root()->GetAttributeByName("a"), "<\"");
}

TEST_F(XMLLiteWriter, ASaveThatFailsPartWayLeavesTheOldFile) {
  ScopedFolder folder;
  const std::string fileName = folder.Write("keep.xml", "old");
  TXMLDoc doc("r");
  for (int index = 0; index < 3000; ++index) doc.Root()->NodeNew("item")->SetValueAsInteger(index);
  const std::string written = doc.WriteToString();
  const int faults = ForEachIoFault([&] { doc.SaveToFile(fileName); },
                                    [&](int) {
                                      // After each fault the file may hold the old content or the
                                      // complete new one, since a fault can also strike once the
                                      // content is in place; a shortened or mixed file fails the
                                      // check.
                                      const std::string now = ReadFileToString(fileName);
                                      EXPECT_TRUE(now == "old" || now == written);
                                    });
  // Guards against a run in which no fault was raised, where the check above would have proved
  // nothing.
  EXPECT_GT(faults, 0);
  EXPECT_EQ(ReadFileToString(fileName), written);
}

}  // namespace
}  // namespace halyard
