/*
 * Exercises loading, saving, ownership and XPath queries of an XML document, largely by comparing
 * exact output bytes and exact error texts. A test fills a TLibXMLDoc from a string, file or
 * stream, then reads its root, saves it or hands it to a TLibxmlXpath. Two pieces of state matter
 * across calls: whether the object owns the raw xmlDoc, and a libxml2 error handler that a load
 * puts in place for the current thread. Code that must run without that handler therefore gets a
 * new thread.
 */
#include "XML/LibxmlDocument.h"

#include <libxml/tree.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "XML/LibxmlSetup.h"
#include "XML/LibxmlStyle.h"
#include "XML/LibxmlTestSupport.h"
#include "XML/XMLExceptions.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kStrictDoctype =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";

// A stream whose every read and write fails the way a vanished disk does.
class TBrokenStream : public TStream {
 public:
  std::int64_t Read(void*, std::int64_t) override { throw EReadError("disk gone"); }
  std::int64_t Write(const void*, std::int64_t) override { throw EWriteError("disk full"); }
  // Seek succeeds, so a failure seen by a test comes from Read or Write and carries that method's
  // text.
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
};

using LibxmlDocumentTest = LibxmlTest;

// The third line, "<b></root>", is 10 characters long, so column 11 is the place just after the
// mismatched end tag. The names "b" and "root" follow as separate lines because the error's string
// arguments are appended after the position.
TEST_F(LibxmlDocumentTest, LoadErrorCarriesMessageLineAndColumnOfTheFirstReport) {
  auto document = MakeRef<TLibXMLDoc>();
  ExpectRaises<ElibxmlError>(
      [&] { document->LoadFromString("<root>\n<a/>\n<b></root>"); },
      "Opening and ending tag mismatch: b line 3 and root\r\n in file  line 3 column 11\r\nb\r\n"
      "root");
  EXPECT_EQ(document->GetxmlDoc(), nullptr);
}

TEST_F(LibxmlDocumentTest, FailedLoadsLeaveNoOwnedDocument) {
  auto document = Loaded("<a/>");
  // The object owns the "<a/>" tree, so a failed load drops it and leaves null instead of the
  // earlier document.
  EXPECT_THROW(document->LoadFromString("<a>"), ElibxmlError);
  EXPECT_EQ(document->GetxmlDoc(), nullptr);

  // A document held without ownership stays referenced by the object.
  auto holder = MakeRef<TLibXMLDoc>();
  holder->LoadFromString("<c/>");
  xmlDoc* own = holder->GetxmlDoc();
  holder->SetOwnsReference(false);
  EXPECT_THROW(holder->LoadFromString("<c"), ElibxmlError);
  EXPECT_EQ(holder->GetxmlDoc(), own);
  // SetOwnsReference(false) moved the duty to free the tree to the test. The holder still has this
  // pointer, so it must not be used for the tree after this call.
  xmlFreeDoc(own);
}

TEST_F(LibxmlDocumentTest, BadInputRaisesTheDocumentedTexts) {
  ScopedFolder folder("libxml");
  // Makes the folder the current directory, so the relative name "missing.xml" expands to a full
  // path that the expected message can spell out.
  ScopedCurrentDirectory cwd(folder.Path());
  auto document = MakeRef<TLibXMLDoc>();
  ExpectRaises<ElibxmlError>([&] { document->LoadFromFile("missing.xml"); },
                             "File \"" + folder.Path() + "/missing.xml\" does not exist");
  try {
    document->LoadFromString("");
    ADD_FAILURE() << "blank string loaded";
  } catch (const EAssertionFailed& error) {
    // Searching backwards from position 0 can match at index 0 alone, so this is a prefix test;
    // the rest of the assertion text is left open.
    EXPECT_EQ(error.Message().rfind("Blank xmlDoc String", 0), 0u) << error.Message();
  }
  EXPECT_THROW(document->LoadFromXHTMLString(""), EAssertionFailed);
  EXPECT_THROW(MakeRef<TLibXMLDoc>()->Getroot(), EAssertionFailed);
}

TEST_F(LibxmlDocumentTest, XHTMLStrictEntitiesResolveFromTheEmbeddedSet) {
  auto document = MakeRef<TLibXMLDoc>();
  document->LoadFromXHTMLString(std::string(kStrictDoctype) +
                                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>a&nbsp;b"
                                "&euro;&amp;&lt;&apos;</p><p>Zoë 日本</p></body></html>");
  auto xpath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(document));
  xpath->RegisterNS("h", "http://www.w3.org/1999/xhtml");
  // The literal is split after \xA0 because a following "b" is a hex digit and would be read as
  // part of the escape. The entities become UTF-8: nbsp is C2 A0 and euro is E2 82 AC.
  EXPECT_EQ(xpath->EvalString("//h:p[1]"), "a\xC2\xA0" "b\xE2\x82\xAC&<'");
  EXPECT_EQ(xpath->EvalString("//h:p[2]"), "Zoë 日本");

  // A plain file loads afterwards as before.
  ScopedFolder folder("libxml");
  document->LoadFromFile(folder.Write("plain.xml", "<plain>x</plain>"));
  EXPECT_EQ(document->Getroot()->GetValue(), "x");
}

// The document names a DTD other than the XHTML ones, so nbsp stays undefined even through the
// XHTML loader. The DOCTYPE takes 57 characters, "<html>" 6 and "&nbsp;" 6, which puts the
// reported column 70 right behind the entity.
TEST_F(LibxmlDocumentTest, XHTMLNamingAnotherDTDHasNoEntities) {
  auto document = MakeRef<TLibXMLDoc>();
  ExpectRaises<ElibxmlError>(
      [&] {
        document->LoadFromXHTMLString(
            "<!DOCTYPE html SYSTEM \"http://example.invalid/other.dtd\"><html>&nbsp;</html>");
      },
      "Entity 'nbsp' not defined\r\n in file  line 1 column 70\r\nnbsp");
}

TEST_F(LibxmlDocumentTest, DTDsOnTheNetworkAreNeverFetched) {
  TLoopbackListener listener;
  struct Case {
    std::string dtd;
    bool loads;
  };
  // Both addresses point at the local listener. The first still resolves nbsp because its path
  // ends like the XHTML strict DTD, which shows that the host name does not decide the match.
  const Case cases[] = {{listener.Url("TR/xhtml1/DTD/xhtml1-strict.dtd"), true},
                        {listener.Url("other.dtd"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dtd);
    auto document = MakeRef<TLibXMLDoc>();
    std::string text = "<!DOCTYPE html SYSTEM \"" + c.dtd + "\"><html>&nbsp;</html>";
    if (c.loads)
      document->LoadFromXHTMLString(text);
    else
      EXPECT_THROW(document->LoadFromXHTMLString(text), ElibxmlError);
    // Checked after a successful load and after a rejected one, since a load that ends in an error
    // could still have opened a connection first.
    EXPECT_FALSE(listener.Connected());
  }
}

TEST_F(LibxmlDocumentTest, ExternalEntitiesOutsideTrustedFoldersAreNotRead) {
  ScopedFolder folder("libxml-secret");
  std::string secret = folder.Write("secret.txt", "SECRET-MARKER");
  std::string dtd = folder.Write("secret.dtd", "<!ENTITY nbsp \"SECRET-MARKER\">");
  struct Case {
    std::string text;
  };
  // Three routes to a local file: an entity with a file URL, an entity with a bare path, and an
  // external DTD whose nbsp definition holds the marker. Each is tried with the plain and the
  // XHTML loader.
  const Case cases[] = {
      {"<!DOCTYPE html [<!ENTITY s SYSTEM \"file://" + secret + "\">]><html>&s;</html>"},
      {"<!DOCTYPE html [<!ENTITY s SYSTEM \"" + secret + "\">]><html>&s;</html>"},
      {"<!DOCTYPE html SYSTEM \"" + dtd + "\"><html>&nbsp;</html>"},
  };
  for (const Case& c : cases) {
    for (bool xhtml : {false, true}) {
      SCOPED_TRACE(c.text + (xhtml ? " as XHTML" : ""));
      auto document = MakeRef<TLibXMLDoc>();
      // Raising ElibxmlError and loading without the content are both accepted; the test fails
      // when the marker shows up in the string value or in the saved text.
      try {
        if (xhtml)
          document->LoadFromXHTMLString(c.text);
        else
          document->LoadFromString(c.text);
        auto xpath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(document));
        // The string value expands entity references that were resolved.
        std::string seen = xpath->EvalString("/") + document->SaveAsString();
        EXPECT_EQ(seen.find("SECRET-MARKER"), std::string::npos) << seen;
      } catch (const ElibxmlError&) {
      }
    }
  }
}

TEST_F(LibxmlDocumentTest, OwnsReferenceFalseLeavesTheDocumentAlive) {
  xmlDoc* raw = nullptr;
  {
    auto document = Loaded("<keep>me</keep>");
    EXPECT_TRUE(document->GetOwnsReference());
    document->SetOwnsReference(false);
    raw = document->GetxmlDoc();
  }
  ASSERT_NE(raw, nullptr);
  // The wrapper is gone by now, so reading the root's name works only if the tree outlived it.
  EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(raw)->name), "keep");
  xmlFreeDoc(raw);
}

TEST_F(LibxmlDocumentTest, SavesPlainXMLToStringStreamAndFile) {
  auto document = Loaded("<a x=\"1\"><b>ü</b></a>");
  // The saved form has a declaration, a line break after it and one at the end, and keeps "ü" as
  // UTF-8 instead of a character reference. All three ways of saving must give these same bytes.
  const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\"><b>ü</b></a>\n";
  EXPECT_EQ(document->SaveAsString(), expected);
  TStringStream stream;
  document->SaveToStream(stream);
  EXPECT_EQ(stream.DataString(), expected);
  ScopedFolder folder("libxml");
  document->SaveToFile(folder.File("out.xml"));
  EXPECT_EQ(ReadFileToString(folder.File("out.xml")), expected);
}

TEST_F(LibxmlDocumentTest, SaveFailuresRaiseAndKeepTheOldFile) {
  auto document = Loaded("<a/>");
  std::vector<std::string> targets = {"/proc/halyard-libxml-test.xml"};
  ScopedFolder folder("libxml");
  // Root ignores permission bits, so the read-only folder can provoke a failure only for other
  // users. The /proc target refuses a new file for root too.
  if (::geteuid() != 0) {
    std::filesystem::create_directory(folder.File("ro"));
    std::filesystem::permissions(folder.File("ro"), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
    targets.push_back(folder.File("ro/out.xml"));
  }
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ExpectRaises<ElibxmlError>([&] { document->SaveToFile(target); },
                               "Failed to save XML document to " + target);
  }

  TBrokenStream broken;
  // The stream's own exception arrives with its type and text unchanged, not turned into an
  // ElibxmlError as for a file target.
  ExpectRaises<EWriteError>([&] { document->SaveToStream(broken); }, "disk full");
}

TEST_F(LibxmlDocumentTest, StreamLoadsReadFromThePositionAndPassStreamErrorsOn) {
  TStringStream stream("junk<a>ok</a>");
  // Position 4 is just behind "junk". Starting at 0 would put text before the root element, which
  // is not well-formed.
  stream.SetPosition(4);
  auto document = MakeRef<TLibXMLDoc>();
  document->LoadFromStream(stream);
  EXPECT_EQ(document->Getroot()->GetValue(), "ok");

  TBrokenStream broken;
  ExpectRaises<EReadError>([&] { document->LoadFromStream(broken); }, "disk gone");
  // The failed read also discards the "<a>ok</a>" tree that the previous load had left in the
  // object.
  EXPECT_EQ(document->GetxmlDoc(), nullptr);
}

// The URI is written as an xmlns attribute, but the root is not bound to it: GetNamespaceURI stays
// empty while the outer XML shows "urn:e". An empty URI still yields xmlns="".
TEST_F(LibxmlDocumentTest, CreateNewDeclaresTheDefaultNamespaceOnly) {
  auto document = TLibXMLDoc::CreateNew("Envelope", "urn:e");
  EXPECT_EQ(document->Getroot()->GetNamespaceURI(), "");
  EXPECT_EQ(document->Getroot()->GetXMLOuter(), "<Envelope xmlns=\"urn:e\"/>");
  EXPECT_EQ(TLibXMLDoc::CreateNew("e", "")->Getroot()->GetXMLOuter(), "<e xmlns=\"\"/>");
}

TEST_F(LibxmlDocumentTest, XPathWithRegisteredPrefixes) {
  auto document = Loaded(
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><img src=\"a\"/><p>t</p><img src=\"b\"/>"
      "</html>");
  auto xpath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(document));
  // In XPath 1.0 a name without a prefix means no namespace, so "//img" misses the XHTML images
  // until a prefix is registered.
  EXPECT_EQ(xpath->EvalNodes("//img")->GetCount(), 0);
  xpath->RegisterNS("html", "http://www.w3.org/1999/xhtml");
  TRef<ILibxmlNodeList> images = xpath->EvalNodes("//html:img");
  ASSERT_EQ(images->GetCount(), 2);
  EXPECT_EQ(images->GetItems(1)->GetAttributeByName("src"), "b");
  EXPECT_EQ(xpath->EvalNode("//html:img")->GetAttributeByName("src"), "a");
  EXPECT_EQ(xpath->EvalNode("//html:img/@src")->GetValue(), "a");
  EXPECT_EQ(xpath->EvalString("//html:p"), "t");

  struct Case {
    const char* expression;
  };
  // The first expression selects nothing; the other two evaluate to the number 2. A numeric result
  // is handled like an empty selection, so EvalString returns "" and not "2".
  for (const Case& c : {Case{"//html:none"}, Case{"count(//html:img)"}, Case{"1 + 1"}}) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(xpath->EvalNodes(c.expression)->GetCount(), 0);
    EXPECT_EQ(xpath->EvalNode(c.expression), nullptr);
    EXPECT_EQ(xpath->EvalString(c.expression), "");
  }
  // Namespace nodes are not nodes of the tree: no wrapper, but their string value.
  EXPECT_EQ(xpath->EvalNode("/*/namespace::*[1]"), nullptr);
  EXPECT_EQ(xpath->EvalNodes("/*/namespace::*")->GetCount(), 0);
  // The name()='' filter picks the default namespace. The axis also holds the implicit "xml"
  // namespace, so without the filter the result would depend on node order.
  EXPECT_EQ(xpath->EvalString("/*/namespace::*[name()='']"), "http://www.w3.org/1999/xhtml");
  // Registering again replaces the URI.
  xpath->RegisterNS("html", "urn:other");
  EXPECT_EQ(xpath->EvalNode("//html:img"), nullptr);
}

TEST_F(LibxmlDocumentTest, InvalidXPathRaisesOnlyAfterALoadOnTheThread) {
  // A document made without a load leaves this thread without the handler.
  std::thread fresh([] {
    auto document = TLibXMLDoc::CreateNew("a", "");
    auto xpath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(document));
    // With no handler on this thread, a malformed expression looks the same as one that matches
    // nothing.
    EXPECT_EQ(xpath->EvalNode("//["), nullptr);
    EXPECT_EQ(xpath->EvalNodes("//[")->GetCount(), 0);
    EXPECT_EQ(xpath->EvalString("//["), "");
  });
  fresh.join();

  // Loading installs the handler on the test's thread, so the same expression now raises.
  auto document = Loaded("<a/>");
  auto xpath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(document));
  ExpectRaises<ElibxmlError>([&] { xpath->EvalNode("//["); },
                             "Invalid expression\r\n in file  line 0 column 0\r\n//[");
}

// Some of libxml2's errors are written only through its generic handler: their text joins the
// raised error (after the structured report) instead of reaching standard error.
TEST_F(LibxmlDocumentTest, LibxmlMessagesJoinTheRaisedErrorNotStandardError) {
  auto document = Loaded("<a/>");
  auto xpath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(document));
  testing::internal::CaptureStderr();
  std::string message;
  try {
    // If nothing were raised, the message would stay empty and both searches below would fail, so
    // no separate check is needed. Catching here also lets the captured output be collected
    // afterwards.
    xpath->EvalString("nosuchfunction(1)");
  } catch (const ElibxmlError& e) {
    message = e.Message();
  }
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "");
  EXPECT_NE(message.find("Unregistered function"), std::string::npos) << message;
  EXPECT_NE(message.find("function nosuchfunction not found"), std::string::npos) << message;
  // The next call starts with a clean record.
  EXPECT_NE(xpath->EvalNode("/a"), nullptr);
}

TEST_F(LibxmlDocumentTest, DocumentListFindsKeysIgnoringCase) {
  auto list = MakeRef<TLibxmlDocumentList>();
  list->AddKey("Main", Loaded("<m/>"));
  // The key starts with a non-ASCII letter, so folding ASCII letters alone would not find "ärger".
  list->AddKey("Ärger", Loaded("<s/>"));
  EXPECT_EQ(list->IndexOf("MAIN"), 0);
  EXPECT_EQ(list->IndexOf("ärger"), 1);
  EXPECT_EQ(list->IndexOf("other"), -1);
  EXPECT_EQ(list->GetItems(1)->Getroot()->GetName(), "s");
  EXPECT_THROW(list->GetItems(2), EListError);
}

}  // namespace
}  // namespace halyard
