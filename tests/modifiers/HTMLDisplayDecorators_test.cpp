// The XHTML display decorators: each case a message before and after.
#include "modifiers/HTMLDisplayDecorators.h"

#include <gtest/gtest.h>

#include "ModifierTestSupport.h"
#include "XML/XMLExceptions.h"
#include "hl7/HL7RegistrarFake.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Builds a result message around one HTML display OBX, runs a single decorator class on it by name
// and checks the reply. The helpers nest: a page becomes an ED value in Base64 or an FT value with
// escaped line breaks, and that value becomes an OBX segment placed last in the message. Most
// checks compare the whole message, so a change outside the display segment fails as well. The
// patient name in this head is what the replaced patient header is later searched for.
const std::string kHTMLTestHead =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
    "PID|1||123||Citizen^Jane||19700101|F\rOBR|1||F1^Path|GLU^Glucose^LN|||20240301\r";
// An FT segment whose code is not an HTML display code. It must come through unchanged, which
// shows that a display segment is recognised by OBX-3 and not by its value type alone.
const std::string kHTMLTestText = "OBX|1|FT|GLU^Glucose^LN||report\r";

// An HTML display OBX (set ID 2) of `code` holding `value`.
std::string HTMLTestOBX(const std::string& type, const std::string& value,
                        const std::string& code = "HTML^Display format in HTML^AUSPDI") {
  // The value goes in exactly as given. Text holding HL7 delimiters or line breaks must be encoded
  // beforehand, by HTMLTestED for an ED or FTLines for an FT.
  return "OBX|2|" + type + "|" + code + "||" + value + "\r";
}
// An ED value in Base64 of the XHTML text.
std::string HTMLTestED(const std::string& xhtml, const std::string& type = "TEXT^HTML") {
  // "Lab" is the source application, the first ED component, and type fills the next two. Base64
  // has no caret in its alphabet, so the data can be found again after the last caret.
  return "Lab^" + type + "^Base64^" + Base64EncodeString(xhtml);
}

// As the document writer puts them, each on a line of its own.
const std::string kHTMLTestDeclaration =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n";
// A display page in the writer's compact form, its body as given.
std::string HTMLTestPage(const std::string& body) {
  // The two attributes on the root element give the test of root attribute removal something to
  // take away.
  return kHTMLTestDeclaration + "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">" +
         "<body>" + body + "</body></html>";
}

// Text as an FT value carries it: line breaks as "\\.br\\".
std::string FTLines(std::string text) {
  // The search resumes where the replacement was put in. That ends, because the replacement holds
  // no line feed itself: "a", line feed, "b" becomes a\.br\b and the next search finds nothing.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
    text.replace(at, 1, "\\.br\\");
  return text;
}

class HTMLDisplayDecoratorsTest : public TModifierFrameworkTest {
 protected:
  // The patient header renders names through the registrar.
  HTMLDisplayDecoratorsTest() { FRegistrar = MakeRef<TFakeHL7Registrar>(); }
  // Registration comes before the base set-up, as in the factory tests, so the classes named in
  // the cases are known when Run asks for them.
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
  // Uses the process-wide factory, which exists only while the framework is started. The decorator
  // argument is a class name, not a preset name, and whatever a decorator throws passes through to
  // the caller.
  static std::string Run(const std::string& decorator, const std::string& before) {
    return MessageModifierFactory()->CreateSingleDecorator(before, decorator)->HL7Response(false);
  }
};

TEST_F(HTMLDisplayDecoratorsTest, ChangesTheDisplaySegment) {
  const std::string page = HTMLTestPage("<p>x</p>");
  // Before and After are only the display segment. Where they are equal, the case shows input the
  // decorator must leave alone.
  struct Case {
    const char* Label;
    const char* Decorator;
    std::string Before;
    std::string After;
  };
  // The character cases follow from the code points: the bytes C3 A9 are U+00E9, decimal 233, and
  // F0 9F 98 80 are U+1F600, decimal 128512. In an FT the ampersand of a reference is an HL7
  // delimiter and so appears as \T\, while in an ED it lies inside the Base64 and needs no escape.
  // Matching is exact: a div with a second class name stays, and so does the target of a capital A
  // element.
  const Case cases[] = {
      {"ED to FT", "TConvertHTMLDisplayEDToFT", HTMLTestOBX("ED", HTMLTestED("<p>caf\xC3\xA9</p>")),
       HTMLTestOBX("FT", "<p>caf\xC3\xA9</p>")},
      {"ED to FT: lower-case ed left", "TConvertHTMLDisplayEDToFT",
       HTMLTestOBX("ed", HTMLTestED("<p>x</p>")), HTMLTestOBX("ed", HTMLTestED("<p>x</p>"))},
      {"FT to ED in Base64", "TConvertHTMLDisplayFTToED", HTMLTestOBX("FT", "<p>x</p>"),
       HTMLTestOBX("ED", "^TEXT^HTML^Base64^" + Base64EncodeString("<p>x</p>"))},
      {"FT to ED: an alternate HTML code is chosen but not converted", "TConvertHTMLDisplayFTToED",
       HTMLTestOBX("FT", "<p>x</p>", "X^^L^HTML^^AUSPDI"),
       HTMLTestOBX("FT", "<p>x</p>", "X^^L^HTML^^AUSPDI")},
      {"OBX-3 text removed", "THTMLDisplaySegmentDeleteOBR3TextComponent",
       HTMLTestOBX("ED", HTMLTestED("x")), HTMLTestOBX("ED", HTMLTestED("x"), "HTML^^AUSPDI")},
      {"alternate HTML^^AUSPDI chosen", "THTMLDisplaySegmentDeleteOBR3TextComponent",
       HTMLTestOBX("ED", HTMLTestED("x"), "X^Text^L^HTML^^AUSPDI"),
       HTMLTestOBX("ED", HTMLTestED("x"), "X^^L^HTML^^AUSPDI")},
      {"XHTML to HTML: declaration and doctype cut", "TXHTMLToHTML",
       HTMLTestOBX("ED", HTMLTestED(page)),
       HTMLTestOBX("ED", HTMLTestED(page.substr(page.find("<html"))))},
      {"XHTML to HTML: capitals only left", "TXHTMLToHTML",
       HTMLTestOBX("ED", HTMLTestED("<?xml version=\"1.0\"?><HTML></HTML>")),
       HTMLTestOBX("ED", HTMLTestED("<?xml version=\"1.0\"?><HTML></HTML>"))},
      {"nested sending authority headers go together, a two-class div stays",
       "TXHTMLStripPatientHeader",
       HTMLTestOBX("ED", HTMLTestED(HTMLTestPage(
                             "<div class=\"sendingAuthorityHeader\"><p>a</p>"
                             "<div class=\"sendingAuthorityHeader\">b</div></div>"
                             "<div class=\"sendingAuthorityHeader wide\">c</div><p>d</p>"))),
       HTMLTestOBX("ED", HTMLTestED(HTMLTestPage(
                             "<div class=\"sendingAuthorityHeader wide\">c</div><p>d</p>")))},
      {"headers deep in the page, FT", "TXHTMLStripPatientHeader",
       HTMLTestOBX("FT", FTLines(HTMLTestPage("<div><span><div class=\"sendingAuthorityHeader\">"
                                              "x</div></span></div><p>y</p>"))),
       HTMLTestOBX("FT", FTLines(HTMLTestPage("<div><span></span></div><p>y</p>")))},
      {"results header stripped", "TXHTMLStripResultsHeader",
       HTMLTestOBX("ED", HTMLTestED(HTMLTestPage(
                             "<div class=\"resultsHeaderContainer\"><p>a</p></div><p>b</p>"))),
       HTMLTestOBX("ED", HTMLTestED(HTMLTestPage("<p>b</p>")))},
      {"link targets removed, other attributes kept", "TXHTMLRemoveHyperlinkTarget",
       HTMLTestOBX(
           "ED", HTMLTestED(HTMLTestPage("<p><a href=\"https://x.example/\" target=\"_blank\">x</a>"
                                         "<A target=\"t\">y</A></p>"))),
       HTMLTestOBX("ED", HTMLTestED(HTMLTestPage(
                             "<p><a href=\"https://x.example/\">x</a><A target=\"t\">y</A></p>")))},
      {"root attributes removed", "TXHTMLRemoveHTMLParentNodeAttributes",
       HTMLTestOBX("ED", HTMLTestED(page)),
       HTMLTestOBX("ED", HTMLTestED(kHTMLTestDeclaration + "<html><body><p>x</p></body></html>"))},
      {"HTML without declaration untouched", "TXHTMLRemoveHTMLParentNodeAttributes",
       HTMLTestOBX("ED", HTMLTestED("<html lang=\"en\"><p>x</p></html>")),
       HTMLTestOBX("ED", HTMLTestED("<html lang=\"en\"><p>x</p></html>"))},
      {"decimal references in an ED, its source application kept",
       "TConvertHTMLUnicodeCharsToDecimalEntities",
       HTMLTestOBX("ED", HTMLTestED("<p>caf\xC3\xA9 \xF0\x9F\x98\x80</p>")),
       HTMLTestOBX("ED", HTMLTestED("<p>caf&#233; &#128512;</p>"))},
      {"hex references in an FT", "TConvertHTMLUnicodeCharsToHexEntities",
       HTMLTestOBX("FT", "<p>caf\xC3\xA9 \xF0\x9F\x98\x80</p>"),
       HTMLTestOBX("FT", "<p>caf\\T\\#xE9; \\T\\#x1F600;</p>")},
      {"references: an FT under an alternate code is not an HTML display",
       "TConvertHTMLUnicodeCharsToHexEntities",
       HTMLTestOBX("FT", "caf\xC3\xA9", "X^^L^HTML^^AUSPDI"),
       HTMLTestOBX("FT", "caf\xC3\xA9", "X^^L^HTML^^AUSPDI")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // The head and the plain text OBX stand in front on both sides, so the comparison also proves
    // that the decorator left them as they were.
    EXPECT_EQ(Run(c.Decorator, kHTMLTestHead + kHTMLTestText + c.Before),
              kHTMLTestHead + kHTMLTestText + c.After);
  }
}

TEST_F(HTMLDisplayDecoratorsTest, LowerCaseDisplayCodesAreLeftAloneByEveryDecorator) {
  // The page holds content that some of the decorators would change under the proper code, such as
  // a sending authority header, a link target, a non-ASCII letter and a patient header. Only the
  // lower-case code in OBX-3 keeps it as it is.
  const std::string display =
      HTMLTestOBX("ED",
                  HTMLTestED(HTMLTestPage("<div class=\"sendingAuthorityHeader\"><a target=\"t\">"
                                          "caf\xC3\xA9</a></div><div class=\"patientHeader\"/>")),
                  "html^Display format in HTML^auspdi");
  const std::string message = kHTMLTestHead + kHTMLTestText + display;
  for (const char* decorator :
       {"TConvertHTMLDisplayEDToFT", "TConvertHTMLDisplayFTToED",
        "THTMLDisplaySegmentDeleteOBR3TextComponent", "TXHTMLToHTML", "TXHTMLStripPatientHeader",
        "TXHTMLStripResultsHeader", "TXHTMLRemoveHyperlinkTarget",
        "TXHTMLRemoveHTMLParentNodeAttributes", "TConvertHTMLUnicodeCharsToDecimalEntities",
        "TConvertHTMLUnicodeCharsToHexEntities", "TXHTMLReplacePatientHeader"}) {
    SCOPED_TRACE(decorator);
    EXPECT_EQ(Run(decorator, message), message);
  }
}

TEST_F(HTMLDisplayDecoratorsTest, XHTMLIsReadWithoutDTDOrEntityExpansion) {
  // The five XML entities and numeric references travel as they were written.
  const std::string kept =
      HTMLTestOBX("ED", HTMLTestED(kHTMLTestDeclaration +
                                   "<html><body><p>&lt;&amp;&quot;&#65;&#x42;</p></body></html>"));
  EXPECT_EQ(Run("TXHTMLStripPatientHeader", kHTMLTestHead + kept), kHTMLTestHead + kept);
  // No DTD is read: an entity declared in the document (here naming a local file), or one of
  // XHTML's own, is never expanded; the text is refused or passed on with the reference.
  for (const std::string body :
       {"<?xml version=\"1.0\"?><!DOCTYPE html [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
        "<html><p>&x;</p></html>",
        "<?xml version=\"1.0\"?><html><p>&eacute;</p></html>"}) {
    SCOPED_TRACE(body);
    // Two outcomes are accepted: a parse error, or a reply that still holds the reference. Another
    // kind of exception, or a reply with the reference expanded or dropped, fails the test.
    try {
      const std::string after =
          Run("TXHTMLStripPatientHeader", kHTMLTestHead + HTMLTestOBX("ED", HTMLTestED(body)));
      // The display OBX is the last segment and its data the last component, so the text after the
      // final caret is the Base64 followed by the segment's closing carriage return, which the
      // next line cuts off.
      const std::string ed = after.substr(after.rfind('^') + 1);
      const std::string xhtml = Base64DecodeToString(ed.substr(0, ed.size() - 1));
      // The two bodies hold different references, so the one to look for is chosen by what the
      // body contains.
      EXPECT_NE(xhtml.find(body.find("&x;") != std::string::npos ? "&x;" : "&eacute;"),
                std::string::npos)
          << xhtml;
    } catch (const EXMLParseError&) {
    }
  }
}

TEST_F(HTMLDisplayDecoratorsTest, TextThatIsNotWellFormedEndsTheRun) {
  // The p element is still open when html closes, which XML forbids although HTML readers tolerate
  // it. The text has an XML declaration because a case above shows text without one being left
  // untouched.
  const std::string message =
      kHTMLTestHead +
      HTMLTestOBX("ED", HTMLTestED("<?xml version=\"1.0\"?><html><p>unclosed</html>"));
  // The error leaves through HL7Response, so the caller gets no reply at all, neither the original
  // message nor a partly changed one.
  EXPECT_THROW(Run("TXHTMLRemoveHyperlinkTarget", message), EXMLParseError);
}

TEST_F(HTMLDisplayDecoratorsTest, ReplacesThePatientHeader) {
  // One header is a direct child of body, ahead of the report, and the other sits inside a div
  // ahead of a paragraph. In both places a new header put where the old one was could be told from
  // one appended to the parent.
  const std::string page = HTMLTestPage(
      "<div class=\"patientHeader\">old</div><p>report</p><div><div class=\"patientHeader\">"
      "nested</div><p>tail</p></div>");
  const std::string display = HTMLTestOBX("ED", HTMLTestED(page));
  const std::string after = Run("TXHTMLReplacePatientHeader", kHTMLTestHead + display);
  ASSERT_EQ(after.rfind(kHTMLTestHead, 0), 0u) << after;
  const std::string ed = after.substr(after.rfind('^') + 1);
  const std::string xhtml = Base64DecodeToString(ed.substr(0, ed.size() - 1));
  EXPECT_EQ(xhtml.find("old"), std::string::npos) << xhtml;
  EXPECT_EQ(xhtml.find("nested"), std::string::npos) << xhtml;
  // The name can only come from the PID segment, since the page itself doesn't contain it.
  EXPECT_NE(xhtml.find("Citizen"), std::string::npos) << xhtml;
  // Each new header is the last child of the parent the old one had.
  EXPECT_NE(xhtml.find("<p>report</p><div><p>tail</p><div class=\"patientHeader\">"),
            std::string::npos)
      << xhtml;
  // The header that stood first in body must now close it, so the page ends with that header's
  // closing div tag directly before the body's.
  EXPECT_TRUE(xhtml.ends_with("</div></body></html>")) << xhtml;
  EXPECT_LT(xhtml.find("<p>report</p>"), xhtml.rfind("<div class=\"patientHeader\">")) << xhtml;

  // Other messages are copied as they are; a result without PID fails.
  for (const char* type : {"MDM^T02", "ADT^A08"}) {
    std::string other = kHTMLTestHead + display;
    // The three message types are each seven characters long, so the replacement swaps MSH-9 and
    // shifts nothing else.
    other.replace(other.find("ORU^R01"), 7, type);
    EXPECT_EQ(Run("TXHTMLReplacePatientHeader", other), other) << type;
  }
  std::string noPID = kHTMLTestHead + display;
  // Erases from the start of PID up to the start of OBR, so the segment goes together with its
  // carriage return and OBR follows MSH directly.
  noPID.erase(noPID.find("PID|"), noPID.find("OBR|") - noPID.find("PID|"));
  ExpectRaises<EAssertionFailed>([&] { Run("TXHTMLReplacePatientHeader", noPID); },
                                 kReplacePatientHeaderNeedsPIDAndOBR);
}

}  // namespace
}  // namespace halyard
