// The unpacked JSON form of XML documents: names, attributes in order, children and text pieces
// in document order, escapes, and text that is no document.
#include "email/XMLToJSON.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "XML/RegisterXML.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Registers the XML support again before each test, and both tests then only call XMLToJSON, which
// takes the XML as text and returns the JSON text or raises.
class XMLToJSONTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterXML(); }
};

TEST_F(XMLToJSONTest, Table) {
  struct Case {
    const char* Name;
    const char* Xml;
    const char* Json;
  };
  // The JSON is compared as one exact string, so member order and the lack of spaces count, and an
  // element without attributes or children must have no "#attributes" or "#children" member. In
  // the entities row, &#10; first becomes a line feed in the text and is then written as the JSON
  // escape \n.
  const Case cases[] = {
      {"empty element", "<a/>", R"({"#name":"a"})"},
      {"attributes in document order", R"(<a z="1" b="two"/>)",
       R"({"#name":"a","#attributes":{"z":"1","b":"two"}})"},
      {"text and elements in order", "<a>x<b/>y</a>",
       R"({"#name":"a","#children":["x",{"#name":"b"},"y"]})"},
      {"indentation left out, declaration not a child",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n  <b k=\"v\">t</b>\r\n</a>\r\n",
       R"({"#name":"a","#children":[{"#name":"b","#attributes":{"k":"v"},"#children":["t"]}]})"},
      {"entities unescaped, JSON escapes written",
       R"(<a q="&quot;&amp;&lt;">line&#10;"two"\</a>)",
       R"({"#name":"a","#attributes":{"q":"\"&<"},"#children":["line\n\"two\"\\"]})"},
      {"non-ASCII as it stands", "<a n=\"Müller\">Zoë €</a>",
       R"({"#name":"a","#attributes":{"n":"Müller"},"#children":["Zoë €"]})"},
      {"comment left out, CDATA as text", "<a><!-- c --><![CDATA[<raw>]]></a>",
       R"({"#name":"a","#children":["<raw>"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(XMLToJSON(c.Xml), c.Json);
  }
}

// An empty string, text without markup, a wrong end tag and a missing end tag must share one
// message.
TEST_F(XMLToJSONTest, TextThatIsNoDocumentRaises) {
  for (const char* text : {"", "not xml", "<a><b></a>", "<a>"}) {
    SCOPED_TRACE(text);
    ExpectRaises<Exception>([&] { XMLToJSON(text); }, kXMLToJSONFailed);
  }
}

}  // namespace
}  // namespace halyard
