// Tests of the gate in front of the engine: what the sanitiser takes out of the parsed tree,
// remote resources never requested, and the refusals for size and depth shown as the page.
#include "htmlview_ui/HTMLEngineGate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "html/xhtml/UHTMLToXHTML.h"
#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLViewTestSupport.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Checks both directions: the unwanted piece must be gone from the whole output and a fixed piece
// of plain markup must stand in it. The ONCLICK row shows that attribute names match in either
// case and that kept values are written back in double quotes, class=c as class="c".
TEST(HTMLEngineGateTest, TakesLiveContentOutOfTheParsedTree) {
  struct Case {
    const char* html;
    const char* absent;   // must not survive in any form
    const char* present;  // what stays
  };
  // The rows with "jav&#x09;ascript:" hold a tab written as a character reference, so the scheme
  // has to be recognised after references are decoded and the tab is ignored. The object row looks
  // for "swf" alone, which covers x.swf and y.swf at once.
  const Case cases[] = {
      {"<p>a<script>alert(1)</script>b</p>", "alert", "<p>ab</p>"},
      {"<p>a<SCRIPT src=x.js></SCRIPT>b</p>", "x.js", "<p>ab</p>"},
      {"<svg><script>alert(1)</script></svg>", "alert", "<svg></svg>"},
      {"<body onload=\"steal()\"><p>x</p>", "steal", "<body><p>x</p>"},
      {"<p ONCLICK='a()' class=c>x</p>", "a()", "<p class=\"c\">x</p>"},
      {"<iframe src=\"page.html\">inner</iframe><p>x</p>", "page.html", "<p>x</p>"},
      {"<frameset><frame src=f.html></frameset>", "f.html", "<html>"},
      {"<object data=\"x.swf\"><embed src=y.swf></object>", "swf", "<body></body>"},
      {"<a href=\"javascript:run()\">go</a>", "run()", "<a>go</a>"},
      {"<a href=\"jav&#x09;ascript:run()\">go</a>", "run()", "<a>go</a>"},
      {"<p style=\"background:url(javascript:run())\">x</p>", "run()", "<p>x</p>"},
      {"<meta http-equiv=\"Refresh\" content=\"0;url=http://x/\">", "Refresh", "<head></head>"},
      {"<base href=\"http://elsewhere/\"><p>x</p>", "elsewhere", "<p>x</p>"},
      {"<img src=\"http://tracker.example/p.gif\">", "tracker", "<img>"},
      {"<img src=\"//tracker.example/p.gif\">", "tracker", "<img>"},
      {"<img src=\"file:///etc/passwd\">", "passwd", "<img>"},
      {"<table><tr><td background=\"https://x.example/bg.png\">", "x.example", "<td>"},
      {"<p>1 &lt; 2 &amp; \"q\"</p><!-- note -->", "note", "<p>1 &lt; 2 &amp; \"q\"</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const THTMLGateResult result = GateHTMLDocument(c.html);
    // Taking content out is no refusal: the rest of the page is still to be drawn.
    EXPECT_TRUE(result.Refusal.empty());
    EXPECT_EQ(result.Html.find(c.absent), std::string::npos) << result.Html;
    EXPECT_NE(result.Html.find(c.present), std::string::npos) << result.Html;
  }
}

// The counterpart of the test above. A remote address stays on a link, which needs a click to be
// followed, while the same kind of address on a picture is dropped.
TEST(HTMLEngineGateTest, KeepsWhatThePagesUse) {
  const THTMLGateResult result = GateHTMLDocument(
      "<style>td > b { color: red }</style>"
      "<a href=\"action=CHANGE_DISPLAY_TYPE&amp;Type=PDF\">PDF</a>"
      "<a href=\"http://example.org/info\">info</a>"
      "<img src=\"hl7://OBX-1.jpeg\"><img src=\"wash:logo.png\"><img "
      "src=\"data:image/png;base64,AA\">"
      "<panel name=\"pdfview\" src=\"doc.pdf\" width=\"300\" height=\"50%\"></panel>");
  // The last piece shows a panel's size attributes turned into a style: the bare 300 gains px, the
  // percentage stays as it is, and name and src follow the style.
  for (const char* kept :
       {"<style>td > b { color: red }</style>", "href=\"action=CHANGE_DISPLAY_TYPE&amp;Type=PDF\"",
        "href=\"http://example.org/info\"", "src=\"hl7://OBX-1.jpeg\"", "src=\"wash:logo.png\"",
        "src=\"data:image/png;base64,AA\"",
        "<panel style=\"width:300px;height:50%;\" name=\"pdfview\" src=\"doc.pdf\""}) {
    SCOPED_TRACE(kept);
    EXPECT_NE(result.Html.find(kept), std::string::npos) << result.Html;
  }
}

// The engine parses what the gate writes: read again, it must be the same document.
TEST(HTMLEngineGateTest, WritesWhatReadsBackAsTheSameDocument) {
  struct Case {
    const char* html;
    const char* written;  // a piece of the gate's output
  };
  // A parser drops one line feed right after an opening pre or textarea, so the gate writes one
  // back: two in the source become one in the tree and two again in the output. Panel sizes go in
  // front of the author's own declarations, which win when both set the same property. An unclosed
  // style runs to the end of the text, so the script tag in it is only style text.
  const Case cases[] = {
      {"<tr<dt><x>at2/ble><", "<body><x>at2/ble&gt;&lt;</x></body>"},
      {"<p>a<b<i>b</i>c</p>", "<p>abc</p>"},
      {"<panel name=p width=20 height=10></panel>",
       "<panel style=\"width:20px;height:10px;\" name=\"p\""},
      {"<panel style='border:1px solid' width=20></panel>",
       "<panel style=\"width:20px;border:1px solid\""},
      {"<pre>\n\nafter two line feeds</pre>", "<pre>\n\nafter two line feeds</pre>"},
      {"<textarea>\n\nx</textarea>", "<textarea>\n\nx</textarea>"},
      {"<style>p { color: red } <script>x()</script>", "<style>p { color: red } <script>"},
      {"<xmp><b>shown as text</b></xmp>", "<xmp><b>shown as text</b></xmp>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const std::string once = GateHTMLDocument(c.html).Html;
    EXPECT_NE(once.find(c.written), std::string::npos) << once;
    // A second pass must give the same bytes. A difference would mean that the engine, parsing the
    // output, sees another tree than the one the gate went through.
    EXPECT_EQ(GateHTMLDocument(once).Html, once);
  }
}

// The size refusals stand one step past their limits; the depth rows bracket theirs, with 500 open
// spans kept and 520 refused.
TEST(HTMLEngineGateTest, RefusesDocumentsTooLargeOrTooDeep) {
  struct Case {
    std::string html;
    const char* refusal;
  };
  const Case cases[] = {
      {std::string(kMaxHTMLDocumentBytes + 1, ' '), kHTMLEngineTooLarge},
      {[] {
         // The loop runs to the limit inclusive, which makes one element more than is allowed,
         // while the text itself must stay within the byte limit for this row to test the element
         // count.
         std::string many;
         for (std::size_t index = 0; index <= kMaxHTMLEngineElements; ++index) many += "<br>";
         return many;
       }(),
       kHTMLEngineTooLarge},
      // Deeper than the parser may see at all, and deeper than the tree may be.
      {std::string(5000, '<') + "b", ""},
      {[] {
         std::string deep;
         for (int index = 0; index < 5000; ++index) deep += "<div>";
         return deep;
       }(),
       kHTMLEngineTooDeep},
      {[] {
         std::string deep;
         for (int index = 0; index < 520; ++index) deep += "<span>";
         return deep;
       }(),
       kHTMLEngineTooDeep},
      {[] {
         // The spans are left open on purpose: unclosed elements nest just like closed ones.
         std::string within;
         for (int index = 0; index < 500; ++index) within += "<span>";
         return within + "x";
       }(),
       ""},
  };
  for (const Case& c : cases) {
    // Only the first 40 characters go into a failure message, since these inputs run to thousands
    // of characters.
    SCOPED_TRACE(c.html.substr(0, 40));
    const THTMLGateResult result = GateHTMLDocument(c.html);
    EXPECT_EQ(result.Refusal, c.refusal);
    // A refused document is replaced as a whole: the output is a small page with the message in
    // one paragraph and nothing of the input.
    if (*c.refusal) {
      EXPECT_EQ(result.Html, std::string("<html><body><p>") + c.refusal + "</p></body></html>");
    }
  }
}

// The process's greatest resident size since the last reset, in KiB.
long PeakResidentKiB() {
  // Linux gives the figure as a line such as "VmHWM:   51200 kB". The 6 skips the label, and stol
  // passes over the blanks and stops before the unit.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  // Without that line two readings are both 0, and so is their difference.
  return 0;
}

// Every cell takes ten bytes of source, so 200 by 200 makes 40,000 cells out of some 400,000
// bytes.
std::string TableOf(int rows, int columns) {
  std::string html = "<table>";
  for (int row = 0; row < rows; ++row) {
    html += "<tr>";
    for (int column = 0; column < columns; ++column) html += "<td>x</td>";
    html += "</tr>";
  }
  return html + "</table>";
}

// A span of a million columns made the engine build a grid of twenty million cells out of 456
// bytes: spans are clamped as browsers clamp them, and a table whose grid would still pass the
// bound is refused like any document too large.
TEST(HTMLEngineGateTest, TableSpansAreClampedAndTableGridsBounded) {
  EnsureApplication();
  // The table gets one row more than `rows`: the first row holds the cells given, each later one a
  // single cell. With 39 the table has 40 rows.
  auto spannedRows = [](const std::string& first, int rows) {
    std::string html = "<table><tr>" + first + "</tr>";
    for (int row = 0; row < rows; ++row) html += "<tr><td>b</td></tr>";
    return html + "</table>";
  };
  struct Case {
    const char* Name;
    std::string Html;
    const char* Refusal;
    const char* Written;  // in the gated document, when it is drawn
  };
  // The grid counts, not the cells written. A clamped span of 1000 columns over 21 rows makes
  // 21,000 places and passes, over 41 rows 41,000 and fails. 200 by 200 is 40,000 and passes; 40
  // rows of 1001 columns are 40,040 and fail, 39 rows are 39,039 and pass. A rowspan past the last
  // row adds no rows. Two tables of 32,400 pass side by side, but inside one outer table their
  // 64,800 count together.
  const Case cases[] = {
      {"a million columns, 20 rows", spannedRows("<td colspan=1000000>a</td>", 20), "",
       "<td colspan=\"1000\">a</td>"},
      {"a spelt million columns, 20 rows",
       spannedRows("<td colspan=\" +1000000x\">a</td>", 20), "", "<td colspan=\"1000\">a</td>"},
      {"a million columns, 40 rows", spannedRows("<td colspan=1000000>a</td>", 40),
       kHTMLEngineTooLarge, ""},
      {"rows spanned past the table", spannedRows("<td rowspan=9999999>a</td>", 40), "",
       "<td rowspan=\"65534\">a</td>"},
      {"spans read as the engine reads them",
       spannedRows("<td colspan=-3 rowspan=\"x\">a</td><th colspan=\"07\">c</th>", 1), "",
       "<td colspan=\"1\" rowspan=\"1\">a</td><th colspan=\"7\">c</th>"},
      {"no spans but on cells",
       "<div style=\"display:table-cell\" colspan=\"5000\" rowspan=\"9\">a</div>", "",
       "<div style=\"display:table-cell\">a</div>"},
      {"700 by 700", TableOf(700, 700), kHTMLEngineTooLarge, ""},
      {"200 by 200, within the bound", TableOf(200, 200), "", "<td>x</td>"},
      // Each row below holds its own cell beside the 1000 columns spanning into it.
      {"1000 columns spanning down 40 rows",
       spannedRows("<td colspan=1000 rowspan=200>a</td>", 39), kHTMLEngineTooLarge, ""},
      {"1000 columns spanning down 39 rows",
       spannedRows("<td colspan=1000 rowspan=200>a</td>", 38), "", "<td colspan=\"1000\""},
      {"tables side by side counted apart", TableOf(180, 180) + TableOf(180, 180), "",
       "<td>x</td>"},
      {"nested grids counted with their outer table",
       "<table><tr><td>" + TableOf(180, 180) + "</td><td>" + TableOf(180, 180) +
           "</td></tr></table>",
       kHTMLEngineTooLarge, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const THTMLGateResult gated = GateHTMLDocument(c.Html);
    EXPECT_EQ(gated.Refusal, c.Refusal);
    // Only small accepted documents go on to be drawn and measured. For the big tables, 324,000
    // bytes and more, the verdict above is the whole test.
    if (*c.Refusal || c.Html.size() > 10000) continue;
    EXPECT_NE(gated.Html.find(c.Written), std::string::npos) << gated.Html.substr(0, 200);
    // Drawn, the small documents stay far from the gigabytes they once took.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    // Writing 5 to clear_refs resets the peak to the present size. The block around the stream
    // closes it, which flushes the write before this reading is taken.
    const long before = PeakResidentKiB();
    {
      // The ungated source is loaded here, so the clamping has to happen inside Load for the
      // memory to stay low. The document is gone before the next reading, but the peak it caused
      // remains.
      THTMLEngineDocument document;
      document.Load(c.Html);
      document.Layout(1280);
      document.Record();
    }
    // Both readings are in KiB, so the bound is 100 MiB.
    EXPECT_LT(PeakResidentKiB() - before, 100 * 1024);
  }
}

// Each table inside a table multiplies the engine's work: 16 nested one-cell tables took it half a
// minute, 14 with 1000 columns a minute. Deeper nests are refused; what may stay is drawn fast.
TEST(HTMLEngineGateTest, TablesInsideTablesAreBoundedInDepth) {
  EnsureApplication();
  // `cell` must end with an open td, which takes the next table; the closing loop ends one cell,
  // row and table per level. Depth 2 with "<td>" gives a table in a cell of a table, with the x
  // innermost.
  auto nested = [](std::size_t depth, const std::string& cell) {
    std::string html;
    for (std::size_t level = 0; level < depth; ++level) html += "<table><tr>" + cell;
    html += "x";
    for (std::size_t level = 0; level < depth; ++level) html += "</td></tr></table>";
    return html;
  };
  struct Case {
    const char* Name;
    std::string Html;
    const char* Refusal;
  };
  // Too many tables inside each other are reported as too large, not as too deep: the element
  // depth of these pages is far below what the earlier test allows. The last row puts two full
  // nests one after the other, so the count has to fall again when a table closes.
  const Case cases[] = {
      {"16 nested", nested(16, "<td>"), kHTMLEngineTooLarge},
      {"12 nested beside a cell each", nested(12, "<td>a</td><td>"), kHTMLEngineTooLarge},
      {"14 nested of 1000 columns", nested(14, "<td colspan=1000>"), kHTMLEngineTooLarge},
      {"one level too many", nested(kMaxHTMLTableNesting + 1, "<td>"), kHTMLEngineTooLarge},
      {"the deepest nest kept", nested(kMaxHTMLTableNesting, "<td>a</td><td>b</td><td>"), ""},
      {"the deepest nest of 1000 columns twice",
       nested(kMaxHTMLTableNesting, "<td colspan=1000>a</td><td colspan=1000>"), ""},
      {"tables after a closed nest start again",
       nested(kMaxHTMLTableNesting, "<td>") + nested(kMaxHTMLTableNesting, "<td>"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The clock covers gating, parsing, layout and recording. For a refused document the page
    // drawn is the one with the message.
    const auto started = std::chrono::steady_clock::now();
    const THTMLGateResult gated = GateHTMLDocument(c.Html);
    EXPECT_EQ(gated.Refusal, c.Refusal);
    THTMLEngineDocument document;
    document.Load(gated.Html);
    document.Layout(1280);
    document.Record();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  }
}

// An inch is 96 pixels, so a centimetre is 37.80, a point 1.33 and a pica 16. Each length is
// rounded to the nearest pixel once, and units match in either case.
TEST(HTMLEngineGateTest, WritesAbsoluteLengthsAsRoundedPixels) {
  struct Case {
    const char* css;
    const char* expected;
  };
  // Relative units and pixels stay as written. So does anything that only looks like a length:
  // text in quotes, a file name in url(), a hash or an identifier, and a number whose unit runs
  // on, as in 2cmx.
  const Case cases[] = {
      {"left:2cm;top:1cm", "left:76px;top:38px"},    // 75.59 and 37.80, not 74 and 37
      {"top:0.3cm", "top:11px"},                     // 11.34
      {"margin:3mm 1.5MM", "margin:11px 6px"},       // 11.34 and 5.67
      {"width:1in;height:.5in", "width:96px;height:48px"},
      {"font-size:11pt;line-height:1pc", "font-size:15px;line-height:16px"},  // 14.67
      {"margin-left:-0.3cm", "margin-left:-11px"},
      {"width:2px;height:50%;margin:1em 0", "width:2px;height:50%;margin:1em 0"},
      {"font-family:'10pt Sans';x:\"2cm\"", "font-family:'10pt Sans';x:\"2cm\""},
      {"background:url(tile2cm.png) 1cm", "background:url(tile2cm.png) 38px"},
      {"color:#12pt;grid-area:col-2cm", "color:#12pt;grid-area:col-2cm"},
      {"width:2cmx;top:1cm.", "width:2cmx;top:1cm."},
      {"@media print and (max-width:21cm){p{top:1cm}}",
       "@media print and (max-width:794px){p{top:38px}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    EXPECT_EQ(HTMLCSSAbsoluteLengthsInPixels(c.css), c.expected);
  }
  // Only style texts change, and only in what the engine reads: the gated document keeps them.
  const THTMLGateResult gated = GateHTMLDocument(
      "<style>p { top: 1cm }</style><p style=\"left:2cm\" title=\"2cm\">2cm</p>");
  // The two are the style element's text and the paragraph's style attribute. The title and the
  // paragraph's text also read 2cm but are no styles.
  ASSERT_EQ(gated.StyleTexts.size(), 2u);
  const std::string engineText = HTMLGateEngineText(gated);
  EXPECT_NE(engineText.find("p { top: 38px }"), std::string::npos) << engineText;
  EXPECT_NE(engineText.find("<p style=\"left:76px\" title=\"2cm\">2cm</p>"), std::string::npos)
      << engineText;
  EXPECT_NE(gated.Html.find("p { top: 1cm }"), std::string::npos);
}

TEST(HTMLEngineGateTest, TellsRemoteURLsFromLocalNames) {
  struct Case {
    const char* url;
    bool remote;
  };
  const Case cases[] = {
      {"http://x/a.png", true},    {"HTTPS://x/a.png", true},   {"ftp://x/a", true},
      {"//x/a.png", true},         {"\\\\server\\a.png", true}, {"file:///tmp/a", true},
      {"c:\\a.png", true},         {"h&#116;tp://x/", true},    {"data:image/png,xx", false},
      {"hl7://OBX-1.jpeg", false}, {"wash:logo.png", false},    {"logo.png", false},
      {"images/a b.png", false},   {"a.png?x=http://y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(HTMLGateURLIsRemote(c.url), c.remote);
  }
}

// The engine asks its host only for local names: nothing live from the page reaches a request.
TEST(HTMLEngineGateTest, HostileContentMakesNoRequestAndLeavesNoScript) {
  EnsureApplication();
  THTMLEngineDocument document;
  std::vector<std::string> asked;
  // The provider answers any name with a picture, so a name missing from `asked` was never
  // requested, rather than requested and turned down.
  document.SetImageProvider([&asked](const std::string& name) -> std::optional<QByteArray> {
    asked.push_back(name);
    return TestPNGBytes(4, 4);
  });
  document.Load(
      "<html><body onload=\"document.location='http://x/'\">"
      "<script>document.write('<img src=\"local-from-script.png\">')</script>"
      "<iframe src=\"http://x/frame.html\"></iframe>"
      "<img src=\"http://x/remote.png\"><img src=\"https://x/remote2.png\">"
      "<div style=\"background-image:url(http://x/bg.png)\">bg</div>"
      "<style>p { background: url('//x/css.png') }</style><p>para</p>"
      "<link rel=stylesheet href=\"http://x/sheet.css\">"
      "<img src=\"local.png\"></body></html>");
  document.Layout(600);
  document.Record();
  // An exact match: the remote pictures, backgrounds and style sheet are absent, and so is
  // local-from-script.png, which would turn up if the script ran or its text were read as markup.
  EXPECT_EQ(asked, std::vector<std::string>{"local.png"});
  EXPECT_EQ(document.RequestedImages(), asked);
  // The link element alone may stay in the tree, as its sheet is not fetched.
  for (const char* live : {"script", "iframe", "object", "link"}) {
    SCOPED_TRACE(live);
    EXPECT_EQ(document.CountElements(live), live == std::string("link") ? 1u : 0u);
  }
  // Three, because the remote pictures lose their address but keep their element; the one in the
  // script's text is none.
  EXPECT_EQ(document.CountElements("img"), 3u);
  // A word with "document" in it would be script text shown on the page.
  for (const THTMLWordBox& word : document.Words())
    EXPECT_EQ(word.Text.find("document"), std::string::npos) << word.Text;
}

}  // namespace
}  // namespace halyard
