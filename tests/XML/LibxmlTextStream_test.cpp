/*
 * Tests the streaming side of the XML code: a reader that walks a document node by node and a
 * writer that emits it piece by piece. Both are created through static functions that go to one
 * installed factory, so creation fails while none is installed. A writer's output is complete
 * after Close, which is also where errors of the underlying stream appear. Reader errors take a
 * different type and text once the current thread has loaded a document, so some tests use a new
 * thread.
 */
#include <new>
#include <thread>

#include "XML/LibxmlDocument.h"
#include "XML/LibxmlTestSupport.h"
#include "XML/LibxmlTextReader.h"
#include "XML/LibxmlTextWriter.h"
#include "XML/LibxmlXMLIOFactory.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using LibxmlTextStreamTest = LibxmlTest;

// A stream that gives its bytes, then fails.
class TFailingAfterStream : public TStringStream {
 public:
  using TStringStream::TStringStream;
  std::int64_t Read(void* buffer, std::int64_t count) override {
    std::int64_t got = TStringStream::Read(buffer, count);
    // A count of 0 would normally mean the end of the data. Throwing there instead makes the
    // failure arrive after the given bytes have been delivered.
    if (got == 0) throw EReadError("cable cut");
    return got;
  }
  std::int64_t Write(const void*, std::int64_t) override { throw EWriteError("disk full"); }
};

// A stream that gives its bytes, then finds no memory left, reading or writing.
class TOutOfMemoryStream : public TStringStream {
 public:
  using TStringStream::TStringStream;
  std::int64_t Read(void* buffer, std::int64_t count) override {
    std::int64_t got = TStringStream::Read(buffer, count);
    if (got == 0) throw std::bad_alloc();
    return got;
  }
  std::int64_t Write(const void*, std::int64_t) override { throw std::bad_alloc(); }
};

// The writer fills the local string, which is returned after Close, when everything has been
// written to it.
std::string Written(const std::function<void(IXMLTextWriter&)>& write, bool indented = false,
                    bool canonical = false) {
  std::string text;
  auto writer = TXMLTextWriter::CreateForString(text, indented, canonical);
  write(*writer);
  writer->Close();
  return text;
}

TEST_F(LibxmlTextStreamTest, PathFollowsOpenElements) {
  auto reader = TXMLTextReader::CreateForString("<a><b/><c>t</c></a>");
  std::vector<std::string> paths;
  while (reader->Read()) paths.push_back(reader->GetPath());
  // The six reads are a, b, c, the text t, the end of c and the end of a. Text reports its
  // parent's path, and an end tag already reports the path without its element. The empty b has no
  // end node.
  EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/a/b", "/a/c", "/a/c", "/a", ""}));
  EXPECT_FALSE(reader->Read());
}

TEST_F(LibxmlTextStreamTest, NavigationOpensClosesAndFinds) {
  auto reader = TXMLTextReader::CreateForString(
      "<r xmlns:m=\"urn:m\">\n  <m:a><x><y>deep</y></x><z/></m:a>\n  <b>text</b>\n</r>");
  reader->OpenElement("", "r");
  // A successful open moves past the start tag to the next node inside, so the reader now stands
  // on x.
  EXPECT_TRUE(reader->TryOpenElement("urn:m", "a"));
  EXPECT_EQ(reader->GetLocalname(), "x");
  // Called from x, this skips y, the text and z, and stops behind the end of m:a.
  reader->CloseElement("urn:m", "a");
  bool isEmpty = true;
  EXPECT_FALSE(reader->TryOpenElement("", "c", isEmpty));
  // The failed search for c left the reader on b, the next element. An empty namespace is shown as
  // two apostrophes before the colon.
  EXPECT_EQ(reader->GetQualifiedname(), "'':b");
  EXPECT_TRUE(reader->TryOpenElement("", "b", isEmpty));
  EXPECT_FALSE(isEmpty);
  EXPECT_EQ(reader->FindText(), "text");
  EXPECT_EQ(reader->GetPath(), "/r/b");
  // A failed OpenElement raises, and the search has used up the document, as the next Read shows.
  // TryOpenElement returns false instead and stays in place.
  ExpectRaises<EXMLTextReader>([&] { reader->OpenElement("urn:m", "missing"); },
                               "XML reader (OpenElement): node urn:m:missing not found.");
  EXPECT_FALSE(reader->Read());

  struct Case {
    std::function<void(IXMLTextReader&)> call;
    std::string message;
  };
  const Case cases[] = {
      {[](IXMLTextReader& r) { r.CloseElement("", "zz"); },
       "XML reader (CloseElement): node :zz not found."},
      {[](IXMLTextReader& r) { r.FindText(); }, "XML reader (FindText): text node not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto fresh = TXMLTextReader::CreateForString("<q><e/></q>");
    // Two reads put the reader on e inside q, from where neither a "zz" nor any text can be found.
    fresh->Read();
    fresh->Read();
    ExpectRaises<EXMLTextReader>([&] { c.call(*fresh); }, c.message);
  }
}

TEST_F(LibxmlTextStreamTest, AttributesNamespacesAndNonASCIIText) {
  auto reader = TXMLTextReader::CreateForString(
      "<p:r xmlns:p=\"urn:p\" xmlns=\"urn:d\" at=\"ü\">日本</p:r>");
  // Before the first Read there is no current node, so even a declared prefix resolves to "".
  EXPECT_EQ(reader->LookupNamespaceForPrefix("p"), "");
  ASSERT_TRUE(reader->Read());
  EXPECT_TRUE(reader->HasAttributes());
  EXPECT_EQ(reader->LookupNamespaceForPrefix("p"), "urn:p");
  std::vector<std::string> attributes;
  for (bool more = reader->MoveToFirstAttribute(); more; more = reader->MoveToNextAttribute())
    attributes.push_back(reader->GetName() + "=" + reader->GetValue());
  // The reader lists namespace declarations among the attributes, in document order, unlike the
  // attribute count of a loaded element.
  EXPECT_EQ(attributes, (std::vector<std::string>{"xmlns:p=urn:p", "xmlns=urn:d", "at=ü"}));
  // The reader now stands on an attribute, and prefixes still resolve from its element.
  EXPECT_EQ(reader->LookupNamespaceForPrefix(""), "urn:d");
  EXPECT_EQ(reader->LookupNamespaceForPrefix("q"), "");
  reader->Read();
  EXPECT_EQ(reader->GetValue(), "日本");
  EXPECT_EQ(reader->GetNodeType(), XML_READER_TYPE_TEXT);
}

TEST_F(LibxmlTextStreamTest, ReadErrorsNameTheParserAndTheStream) {
  // The thread has loaded no document, so errors come as EXMLTextReader with the parser's plain
  // text and no column.
  std::thread fresh([] {
    auto broken = TXMLTextReader::CreateForString("<a><b></a>");
    ExpectRaises<EXMLTextReader>(
        [&] {
          while (broken->Read()) {
          }
        },
        "parse error on Read Opening and ending tag mismatch: b line 1 and a\n");

    TFailingAfterStream stream("<a><b>");
    auto reader = TXMLTextReader::CreateForStream(stream);
    try {
      while (reader->Read()) {
      }
      ADD_FAILURE() << "no error";
    } catch (const EXMLTextReader& error) {
      // The parser has no message of its own when the input breaks off, so the text combines a
      // fallback, the return code -1 and the stream's error in parentheses. The spelling is part
      // of the expected text.
      EXPECT_EQ(error.Message(),
                "parse error on Read (Unkown error occured/Unable to retrieve error message) "
                "xmlTextReaderRead Result: -1 (XML stream read error:cable cut)");
    }
  });
  fresh.join();

  // After a document load the thread's handler reports with line and column.
  MakeRef<TLibXMLDoc>()->LoadFromString("<ok/>");
  // The same input as in the thread now raises ElibxmlError. It is 10 characters long, which gives
  // column 11.
  auto broken = TXMLTextReader::CreateForString("<a><b></a>");
  ExpectRaises<ElibxmlError>(
      [&] {
        while (broken->Read()) {
        }
      },
      "Opening and ending tag mismatch: b line 1 and a\r\n in file  line 1 column 11\r\nb\r\na");
}

TEST_F(LibxmlTextStreamTest, DeepDocumentsNeedTheHugeOption) {
  // 300 nested elements go beyond the 256 levels that libxml2 accepts without its huge option,
  // which the second argument below turns on.
  std::string deep;
  for (int level = 0; level < 300; ++level) deep += "<d>";
  for (int level = 0; level < 300; ++level) deep += "</d>";
  std::thread fresh([&] {
    auto limited = TlibXMLTextReader::CreateForString(deep);
    EXPECT_THROW(
        {
          while (limited->Read()) {
          }
        },
        EXMLTextReader);
    auto trusted = TlibXMLTextReader::CreateForString(deep, true);
    int nodes = 0;
    while (trusted->Read()) ++nodes;
    // 300 start tags and 300 end tags; "<d></d>" at the centre counts as two nodes because it is
    // not written as an empty element.
    EXPECT_EQ(nodes, 600);
  });
  fresh.join();
}

TEST_F(LibxmlTextStreamTest, CopyNodeKeepsElementsAttributesTextAndCDATA) {
  auto reader = TXMLTextReader::CreateForString(
      "<root xmlns:p=\"urn:p\"><!--note--><a p:x=\"1\">t<![CDATA[<raw>]]><?pi x?><e/></a>"
      "<b/></root>");
  reader->Read();
  std::string text;
  {
    // The writer goes out of scope before the text is compared, as this test does not call Close
    // itself.
    auto writer = TXMLTextWriter::CreateForString(text, false, true);
    reader->CopyNode(writer);
  }
  // The comment and the processing instruction are left out; CDATA stays CDATA, and the empty
  // elements stay in their short form.
  EXPECT_EQ(text,
            "<root xmlns:p=\"urn:p\"><a p:x=\"1\">t<![CDATA[<raw>]]><e/></a><b/></root>");
  // Copying the root consumed everything up to its end tag, so nothing is left to read.
  EXPECT_FALSE(reader->Read());
}

TEST_F(LibxmlTextStreamTest, WriterOutputs) {
  struct Case {
    const char* what;
    std::function<void(IXMLTextWriter&)> write;
    bool indented;
    bool canonical;
    std::string expected;
  };
  const Case cases[] = {
      {"indented", [](IXMLTextWriter& w) {
         w.StartElement("a");
         w.StartElement("b");
         // An empty text still counts as content: the element is written as "<c></c>" and not as
         // "<c/>".
         w.WriteElement("c", "");
         w.EndElement();
         w.EndElement();
       },
       true, false, "<?xml version=\"1.0\"?>\n<a>\n    <b>\n        <c></c>\n    </b>\n</a>\n"},
      {"canonical", [](IXMLTextWriter& w) {
         // Canonical output drops the declaration and ignores the indent flag. The element is left
         // open on purpose: Close does not add the end tag here, whereas in the non-canonical case
         // below it ends all three open elements.
         w.StartElement("a");
         w.WriteString("x<y");
       },
       true, true, "<a>x&lt;y"},
      {"empty namespace", [](IXMLTextWriter& w) {
         // A URI made of two quote characters writes xmlns="", while an empty URI, as for b,
         // writes no declaration at all.
         w.StartElementNS("", "a", "\"\"");
         w.StartElementNS("", "b", "");
         w.StartElementNS("p", "c", "urn:p");
         w.WriteAttributeNS("", "at", "", "v");
         w.WriteAttributeNS("q", "at", "urn:q", "w");
       },
       false, false,
       "<?xml version=\"1.0\"?>\n<a xmlns=\"\"><b><p:c at=\"v\" q:at=\"w\" xmlns:q=\"urn:q\" "
       "xmlns:p=\"urn:p\"/></b></a>\n"},
      {"base64 and cdata", [](IXMLTextWriter& w) {
         w.StartElement("a");
         // The bits of 00 FF 10 regroup into the six-bit values 0, 15, 60 and 16, which are the
         // letters A, P, 8 and Q.
         w.WriteBase64({0x00, 0xFF, 0x10});
         w.WriteCDATA("]x");
         w.FullEndElement();
       },
       false, true, "<a>AP8Q<![CDATA[]x]]></a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Written(c.write, c.indented, c.canonical), c.expected);
  }
}

TEST_F(LibxmlTextStreamTest, WriterFailuresRaiseTheirOperation) {
  std::string text;
  auto writer = TXMLTextWriter::CreateForString(text, false, false);
  // An empty element name is refused, so nothing is open and the EndElement that follows fails as
  // well.
  ExpectRaises<EXMLTextWriter>([&] { writer->StartElement(""); }, "write error in StartElement");
  ExpectRaises<EXMLTextWriter>([&] { writer->EndElement(); }, "write error in EndElement");

  TFailingAfterStream stream("");
  auto failing = TXMLTextWriter::CreateForStream(stream, false);
  // This returns without an error although the stream refuses each write, because the few bytes
  // are still buffered. Close has to push them out and so reports the failure, with the stream's
  // exception kept as the inner one.
  failing->WriteElement("a", "b");
  try {
    failing->Close();
    ADD_FAILURE() << "close reported success";
  } catch (const EXMLTextWriter& error) {
    EXPECT_EQ(error.Message(), "write error in Close");
    ASSERT_NE(error.InnerException(), nullptr);
    EXPECT_EQ(error.InnerException()->Message(), "disk full");
  }
  failing->Close();  // a second Close does nothing
}

// Memory that runs out in the stream under the XML library reaches the reader's and the
// writer's caller as it came, not as a read or write error of the document.
TEST_F(LibxmlTextStreamTest, MemoryThatRanOutInTheStreamIsRaisedAsItCame) {
  TOutOfMemoryStream readFrom("<a><b>");
  auto reader = TXMLTextReader::CreateForStream(readFrom);
  EXPECT_THROW(
      {
        while (reader->Read()) {
        }
      },
      std::bad_alloc);

  TOutOfMemoryStream writeTo("");
  auto writer = TXMLTextWriter::CreateForStream(writeTo, false);
  writer->WriteElement("a", "b");
  EXPECT_THROW(writer->Close(), std::bad_alloc);
  writer->Close();  // a second Close does nothing
}

TEST_F(LibxmlTextStreamTest, FileWriterReplacesTheTargetOnlyOnClose) {
  ScopedFolder folder("libxml-writer");
  std::string target = folder.Write("model.xml", "old");
  auto writer = TXMLTextWriter::Create(target, false);
  writer->WriteElement("new", "1");
  // The element has been written, but the old content is still in place, so a writer dropped
  // before Close would not have damaged the file at this point.
  EXPECT_EQ(ReadFileToString(target), "old");
  writer->Close();
  EXPECT_EQ(ReadFileToString(target), "<?xml version=\"1.0\"?>\n<new>1</new>\n");
  // The folder does not exist, and the error comes from Create itself, not from a later Close.
  ExpectRaises<EXMLTextWriter>([&] { TXMLTextWriter::Create("/proc/none/x.xml", false); },
                               "unable to open /proc/none/x.xml");
  ExpectRaises<EXMLTextReader>([&] { TXMLTextReader::Create(folder.File("none.xml")); },
                               "unable to open " + folder.File("none.xml"));
  auto reader = TXMLTextReader::Create(target);
  reader->OpenElement("", "new");
  EXPECT_EQ(reader->FindText(), "1");
}

TEST_F(LibxmlTextStreamTest, FactoryIsInstalledOnceAndWithdrawn) {
  ASSERT_NE(InstalledXMLIOFactory(), nullptr);
  TXMLIOFactoryDIXml second;
  // Installing over a present factory raises and leaves the first one in use.
  ExpectRaises<EQDException>([&] { InstallXMLIOFactory(&second); },
                             "XML I/O factory is already installed.");
  UnregisterLibxmlXMLIOFactory();
  std::string text;
  struct Case {
    std::function<void()> call;
  };
  const Case cases[] = {{[] { TXMLTextReader::CreateForString("<a/>"); }},
                        {[&] { TXMLTextWriter::CreateForString(text, false, false); }},
                        {[] { TXMLTextReader::Create("x.xml"); }}};
  for (const Case& c : cases) ExpectRaises<EQDException>(c.call, "No XML I/O factory is installed.");
  // The factory is shared by the whole process, so it is put back for tests that run later.
  RegisterLibxmlXMLIOFactory();
  EXPECT_NE(InstalledXMLIOFactory(), nullptr);
}

TEST_F(LibxmlTextStreamTest, ReaderEdgeCases) {
  // Standing on an element's start tag, CloseElement passes over a nested element of the same
  // name and closes the outer one.
  auto nested = TXMLTextReader::CreateForString("<r><a><a>in</a><b/></a><c>after</c></r>");
  nested->OpenElement("", "r");
  ASSERT_EQ(nested->GetLocalname(), "a");
  nested->CloseElement("", "a");
  EXPECT_EQ(nested->GetLocalname(), "c");
  EXPECT_EQ(nested->GetPath(), "/r/c");
  // The depth starts at 0 for r, so its child c is at 1.
  EXPECT_EQ(nested->GetDepth(), 1);

  // A miss leaves the reader on the element it stood on; blanks before it are passed over.
  auto reader = TXMLTextReader::CreateForString("<r>\n  <c>t</c>\n</r>");
  reader->OpenElement("", "r");
  EXPECT_FALSE(reader->TryOpenElement("", "d"));
  EXPECT_EQ(reader->GetNodeType(), XML_READER_TYPE_ELEMENT);
  EXPECT_EQ(reader->GetLocalname(), "c");
  EXPECT_EQ(reader->GetPath(), "/r/c");
  // Repeating the failed search does not advance the reader, so a caller can try several names in
  // turn for optional elements.
  EXPECT_FALSE(reader->TryOpenElement("", "d"));
  EXPECT_EQ(reader->GetPath(), "/r/c");
  EXPECT_TRUE(reader->TryOpenElement("", "c"));
  EXPECT_EQ(reader->FindText(), "t");
}

TEST_F(LibxmlTextStreamTest, AnotherFactoryAfterTheInstalledOneIsWithdrawn) {
  TXMLIOFactoryDIXml second;
  // Installing null withdraws the current factory, which has to happen before another can be
  // installed.
  InstallXMLIOFactory(nullptr);
  InstallXMLIOFactory(&second);
  EXPECT_EQ(InstalledXMLIOFactory(), &second);
  auto reader = TXMLTextReader::CreateForString("<a/>");
  EXPECT_TRUE(reader->Read());
  // The factory is a local object, so it must be withdrawn before the test returns, and before the
  // regular one can be registered again.
  InstallXMLIOFactory(nullptr);
  RegisterLibxmlXMLIOFactory();
  EXPECT_NE(InstalledXMLIOFactory(), nullptr);
}

TEST_F(LibxmlTextStreamTest, StringWritersPassTheCanonicalFlagOn) {
  // The front end hands the factory the caller's flag: a canonical string writer writes neither
  // declaration nor indentation, a non-canonical one both.
  auto write = [](IXMLTextWriter& w) {
    w.StartElement("a");
    w.WriteElement("b", "1");
    w.EndElement();
  };
  // Both calls ask for indentation, so the difference in output comes from the canonical flag
  // alone.
  EXPECT_EQ(Written(write, true, true), "<a><b>1</b></a>");
  EXPECT_EQ(Written(write, true, false), "<?xml version=\"1.0\"?>\n<a>\n    <b>1</b>\n</a>\n");
}

}  // namespace
}  // namespace halyard
