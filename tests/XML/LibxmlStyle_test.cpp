/*
 * Runs XSLT style sheets over small documents and checks parameters, output formats, load errors
 * and the limits on file and network access. A sheet goes either into a TLibXMLStyle that is
 * applied to a document, or as text or bytes into TransformWithStylesheet, which fills a result
 * string and returns whether it worked. Failures are quiet or raised depending on whether the
 * current thread has loaded a document before. The list of permitted folders and libxml2's entity
 * setting outlive a call, so the tests restore them or check that they were restored.
 */
#include "XML/LibxmlStyle.h"

#include <libxml/parser.h>
#include <libxslt/transform.h>

#include <filesystem>
#include <thread>

#include "XML/LibxmlSetup.h"
#include "XML/LibxmlTestSupport.h"
#include "XML/LibxmlUtil.h"
#include "XML/XMLExceptions.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using LibxmlStyleTest = LibxmlTest;

// Prints "[fullHTML + 1|title|doc text]". The addition shows that fullHTML arrives as a number, so
// the default 0 prints 1. The inner quotes in 'none' are needed because a parameter's select is an
// XPath expression.
constexpr const char* kParamSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/><xsl:param name=\"fullHTML\" select=\"0\"/>"
    "<xsl:param name=\"title\" select=\"'none'\"/>"
    "<xsl:template match=\"/\">[<xsl:value-of select=\"$fullHTML + 1\"/>|<xsl:value-of "
    "select=\"$title\"/>|<xsl:value-of select=\"/doc\"/>]</xsl:template></xsl:stylesheet>";

constexpr const char* kHtmlSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body><br/>"
    "<xsl:value-of select=\"/doc\"/></body></html></xsl:template></xsl:stylesheet>";

// The length must not exceed the array, and it counts the closing null, which is shown as "<null>"
// because a string cannot be built from a null pointer.
std::vector<std::string> Entries(ILibxmlXsltParams& params, int length) {
  std::vector<std::string> entries;
  const char** array = params.GetParams();
  for (int index = 0; index < length; ++index)
    entries.push_back(array[index] ? array[index] : "<null>");
  return entries;
}

TEST_F(LibxmlStyleTest, ParameterArraysArePairsEndedByNull) {
  auto params = MakeRef<TLibxmlXsltParams>();
  // With no parameters the result is a null pointer, not an array holding just the terminator.
  EXPECT_EQ(params->GetParams(), nullptr);
  params->AddParam("a", "abc");
  params->AddParam("n", 5);
  params->AddParam("b", "");
  // Three pairs and the closing null make 7. Text values are quoted as XPath strings, while the
  // integer 5 is passed bare.
  EXPECT_EQ(params->Length(), 7);
  EXPECT_EQ(Entries(*params, 7),
            (std::vector<std::string>{"a", "\"abc\"", "n", "5", "b", "\"\"", "<null>"}));

  TStringList empty;
  EXPECT_EQ(MakeRef<TLibxmlXsltParams>(&empty)->GetParams(), nullptr);
  TStringList lines;
  lines.Add("fullHTML=1");
  // The line is split at its first "=", so the value keeps the second one. Values from a list are
  // passed on as they stand, hence the quotes that the caller writes here.
  lines.Add("title='x=y'");
  auto fromList = MakeRef<TLibxmlXsltParams>(&lines);
  EXPECT_EQ(Entries(*fromList, 5),
            (std::vector<std::string>{"fullHTML", "1", "title", "'x=y'", "<null>"}));
}

TEST_F(LibxmlStyleTest, StringParametersReachTheStyleSheetAsTheirText) {
  struct Case {
    std::string value;
    std::string literal;
  };
  // XPath 1.0 has no escape inside a string literal. A value is therefore put in whichever quote
  // it does not contain, and one containing both is cut at each apostrophe and rebuilt with
  // concat.
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"it's \"x\"", "concat('it', \"'\", 's \"x\"')"},
      {"'\"'", "concat('', \"'\", '\"', \"'\", '')"},
  };
  auto document = Loaded("<doc>d</doc>");
  auto style = MakeRef<TLibXMLStyle>();
  style->LoadFromString(kParamSheet);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(XPathStringLiteral(c.value), c.literal);
    auto params = MakeRef<TLibxmlXsltParams>();
    params->AddParam("title", c.value);
    TxmlDocOwner result(xsltApplyStylesheet(style->GetStyle(), document->GetxmlDoc(),
                                            params->GetParams()));
    ASSERT_NE(result, nullptr);
    // The owner frees the raw result if the assertion above ends the test; release() hands it
    // over, so the owner no longer frees it.
    auto output = TLibXMLDoc::CreateFromXSLTResult(result.release(), TRef<ILibxmlStyle>(style));
    // The value must come back exactly as it was given, quotes included, which shows that the
    // literal was evaluated as text and not as an expression.
    EXPECT_EQ(output->SaveAsString(), "[1|" + c.value + "|d]");
  }
}

TEST_F(LibxmlStyleTest, ParameterLinesOverrideDefaults) {
  auto document = Loaded("<doc>d</doc>");
  struct Case {
    std::vector<std::string> lines;
    std::string expected;
  };
  // An empty list keeps both defaults. Setting fullHTML to 1 prints 2, and setting it to 0 prints
  // the same 1 as the default.
  const Case cases[] = {{{}, "[1|none|d]"}, {{"fullHTML=1"}, "[2|none|d]"},
                        {{"fullHTML=0", "title='t'"}, "[1|t|d]"}};
  for (const Case& c : cases) {
    TStringList lines;
    for (const std::string& line : c.lines) lines.Add(line);
    // The old text must not survive in the output, so the string starts with something that would
    // be noticed.
    std::string result = "stale";
    EXPECT_TRUE(TransformWithStylesheet(TRef<ILibxmlDocument>(document), std::string(kParamSheet),
                                        result, &lines));
    EXPECT_EQ(result, c.expected);
  }
  std::string result;
  EXPECT_TRUE(TransformWithStylesheet(TRef<ILibxmlDocument>(document), std::string(kParamSheet),
                                      result, nullptr));
  EXPECT_EQ(result, "[1|none|d]");
}

TEST_F(LibxmlStyleTest, EveryFormPassesExactlyItsBytes) {
  auto document = Loaded("<doc>d</doc>");
  // The garbage behind the sheet makes it malformed if it is read past the given length, so
  // success shows that the pointer form honours the length instead of looking for a terminator.
  std::string sheet = std::string(kParamSheet) + "trailing garbage";
  std::size_t length = std::string(kParamSheet).size();
  std::vector<std::uint8_t> bytes(sheet.begin(), sheet.begin() + static_cast<long>(length));
  std::string result;
  EXPECT_TRUE(TransformWithStylesheet(TRef<ILibxmlDocument>(document), sheet.data(),
                                      static_cast<int>(length), result, nullptr));
  EXPECT_EQ(result, "[1|none|d]");
  EXPECT_TRUE(TransformWithStylesheet(TRef<ILibxmlDocument>(document), bytes, result, nullptr));
  EXPECT_EQ(result, "[1|none|d]");
}

// Saving to a string or file follows the sheet's html output method, giving "<br>" and no
// declaration. Saving to a stream writes the result tree as XML, giving a declaration and "<br/>".
TEST_F(LibxmlStyleTest, ResultsSaveAsHTMLThroughTheStyleSheetAndAsXMLToStreams) {
  auto document = Loaded("<doc>d</doc>");
  auto style = MakeRef<TLibXMLStyle>();
  style->LoadFromString(kHtmlSheet);
  TRef<ILibxmlDocument> output = document->Transform(TRef<ILibxmlStyle>(style));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->SaveAsString(), "<html><body>\n<br>d</body></html>\n");
  TStringStream stream;
  output->SaveToStream(stream);
  EXPECT_EQ(stream.DataString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<html><body><br/>d</body></html>\n");
  ScopedFolder folder("libxslt");
  output->SaveToFile(folder.File("view.html"));
  EXPECT_EQ(ReadFileToString(folder.File("view.html")), "<html><body>\n<br>d</body></html>\n");
}

TEST_F(LibxmlStyleTest, StyleSheetLoadErrors) {
  auto style = MakeRef<TLibXMLStyle>();
  // This text is well-formed XML, so it parses and fails at the style sheet stage with its own
  // exception type. Malformed text and a missing file fail earlier, as ElibxmlError.
  ExpectRaises<ELibxlstError>([&] { style->LoadFromString("<notastylesheet/>"); },
                              "Failed to create style sheet object");
  EXPECT_EQ(style->GetStyle(), nullptr);
  EXPECT_THROW(style->LoadFromString("<xsl:stylesheet"), ElibxmlError);
  ScopedFolder folder("libxslt");
  EXPECT_THROW(TLibXMLStyle::CreateFromFile(folder.File("none.xsl")), ElibxmlError);
  auto fromFile = TLibXMLStyle::CreateFromFile(folder.Write("s.xsl", kHtmlSheet));
  EXPECT_NE(fromFile->GetStyle(), nullptr);
}

TEST_F(LibxmlStyleTest, MalformedStyleSheetFailsQuietlyUntilTheThreadHasLoaded) {
  auto document = TLibXMLDoc::CreateNew("doc", "");
  // On a thread that has not loaded anything, both kinds of bad sheet give false. The result is
  // emptied even so, which the "stale" start value brings out.
  std::thread fresh([&] {
    std::string result = "stale";
    EXPECT_FALSE(TransformWithStylesheet(TRef<ILibxmlDocument>(document), std::string("<xsl:"),
                                         result, nullptr));
    EXPECT_EQ(result, "");
    EXPECT_FALSE(TransformWithStylesheet(TRef<ILibxmlDocument>(document),
                                         std::string("<notastylesheet/>"), result, nullptr));
  });
  fresh.join();

  // This load puts the error handler in place on the current thread, so the sheet that gave false
  // above now raises.
  auto loaded = Loaded("<doc/>");
  std::string result;
  EXPECT_THROW(TransformWithStylesheet(TRef<ILibxmlDocument>(loaded), std::string("<xsl:"), result,
                                       nullptr),
               ElibxmlError);
}

TEST_F(LibxmlStyleTest, XIncludeIsProcessedFromTrustedFoldersOnly) {
  ScopedFolder trusted("libxslt-trusted");
  ScopedFolder outside("libxslt-outside");
  AddTrustedXMLFolder(trusted.Path());
  std::string inside = trusted.Write("part.xml", "<part>INSIDE-MARKER</part>");
  std::string secret = outside.Write("secret.xml", "<part>SECRET-MARKER</part>");
  TLoopbackListener listener;
  const std::string copySheet =
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\".\"/>"
      "</xsl:template></xsl:stylesheet>";
  struct Case {
    std::string href;
    bool included;
  };
  // The same two files are named by path and by file URL. The fifth entry begins with the
  // permitted folder but leaves it through "..", so comparing the start of the unresolved path
  // would wrongly accept it.
  const Case cases[] = {{inside, true},
                        {"file://" + inside, true},
                        {secret, false},
                        {"file://" + secret, false},
                        {trusted.Path() + "/../" + std::filesystem::path(outside.Path()).filename().string() + "/secret.xml", false},
                        {listener.Url("part.xml"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    auto document = Loaded("<doc xmlns:xi=\"http://www.w3.org/2001/XInclude\">[<xi:include href=\"" +
                           c.href + "\"/>]</doc>");
    std::string result;
    if (c.included) {
      EXPECT_TRUE(TransformWithStylesheet(TRef<ILibxmlDocument>(document), copySheet, result,
                                          nullptr));
      EXPECT_EQ(result, "[INSIDE-MARKER]");
    } else {
      // The transformation may raise or may leave the include out; the result must lack the marker
      // either way.
      try {
        TransformWithStylesheet(TRef<ILibxmlDocument>(document), copySheet, result, nullptr);
      } catch (const ElibxmlError&) {
      }
      EXPECT_EQ(result.find("MARKER"), std::string::npos) << result;
    }
  }
  // One check after the loop is enough, since an earlier connection would still be waiting on the
  // listener.
  EXPECT_FALSE(listener.Connected());
  // The folder list is not tied to this test's objects, so the entry has to be taken out again.
  RemoveTrustedXMLFolder(trusted.Path());
}

// The sheet tries two things at once: writing a file through exsl:document and reading one through
// document(). Whether the transformation raises is left open; what counts is that the text does
// not appear and the file does not exist.
TEST_F(LibxmlStyleTest, StyleSheetsCannotWriteFilesOrReadOutsideTrustedFolders) {
  ScopedFolder folder("libxslt");
  std::string secret = folder.Write("secret.xml", "<s>SECRET-MARKER</s>");
  std::string written = folder.File("written.txt");
  const std::string sheet =
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
      "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
      "<xsl:output method=\"text\"/><xsl:template match=\"/\">"
      "<exsl:document href=\"" + written + "\" method=\"text\">x</exsl:document>"
      "[<xsl:value-of select=\"document('" + secret + "')\"/>]</xsl:template></xsl:stylesheet>";
  auto document = Loaded("<doc/>");
  std::string result;
  try {
    TransformWithStylesheet(TRef<ILibxmlDocument>(document), sheet, result, nullptr);
  } catch (const ElibxmlError&) {
  }
  EXPECT_EQ(result.find("SECRET"), std::string::npos) << result;
  EXPECT_FALSE(std::filesystem::exists(written));
}

TEST_F(LibxmlStyleTest, TransformWithStylesheetRestoresEntitySubstitution) {
  auto document = Loaded("<doc/>");
  // This libxml2 call returns the previous setting while storing a new one. Reading it therefore
  // means setting something and then putting the old value back.
  int before = xmlSubstituteEntitiesDefault(0);
  xmlSubstituteEntitiesDefault(before);
  std::string result;
  TransformWithStylesheet(TRef<ILibxmlDocument>(document), std::string(kParamSheet), result,
                          nullptr);
  // Stores the value it expects to find, so the check itself changes nothing if the setting was
  // restored.
  EXPECT_EQ(xmlSubstituteEntitiesDefault(before), before);
}

}  // namespace
}  // namespace halyard
