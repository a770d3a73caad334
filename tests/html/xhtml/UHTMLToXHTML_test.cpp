#include "html/xhtml/UHTMLToXHTML.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XML/XMLLite.h"
#include "html/HTMLExceptions.h"
#include "html/HTMLTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using HTMLCleanUp = HTMLTest;

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST_F(HTMLCleanUp, StrictFormGivesTransitionalXMLWithNumericSpaceAndTitle) {
  const std::string xhtml = HTMLToXHTML(
      "<html><head><title></title></head><body><p>Zo\xC3\xAB&nbsp;37\xC2\xB0"
      "C<br></body></html>");
  EXPECT_TRUE(xhtml.starts_with("<?xml")) << xhtml;
  EXPECT_TRUE(Contains(xhtml, "XHTML 1.0 Transitional")) << xhtml;
  EXPECT_FALSE(Contains(xhtml, "&nbsp;"));
  EXPECT_FALSE(Contains(xhtml, "generator")) << xhtml;
  TXMLDoc doc;
  doc.ReadFromString(xhtml);
  EXPECT_EQ(doc.Root()->FindNode("title")->ValueAsString(), "title");
  // Accented text and the degree sign come back as UTF-8; the non-breaking space as U+00A0.
  EXPECT_EQ(doc.Root()->FindNode("p")->ValueAsString(), "Zo\xC3\xAB\xC2\xA0" "37\xC2\xB0" "C");
}

TEST_F(HTMLCleanUp, TitleWithTextIsKeptAndBrokenMarkupStillConverts) {
  const std::string xhtml =
      HTMLToXHTML("<title>Report</title><table><tr><td>1<td>2</table><p><b>bold<i>both</p>");
  TXMLDoc doc;
  doc.ReadFromString(xhtml);
  EXPECT_EQ(doc.Root()->FindNode("title")->ValueAsString(), "Report");
  EXPECT_TRUE(Contains(NormaliseMarkup(xhtml), "<td>1</td><td>2</td>")) << xhtml;
}

TEST_F(HTMLCleanUp, LenientFormKeepsTidyDefaultsAndNamedSpace) {
  const std::string xhtml = TidyHTMLToXHTML("<p>a&nbsp;b</p>");
  EXPECT_TRUE(xhtml.starts_with("<?xml")) << xhtml;
  EXPECT_TRUE(Contains(xhtml, "a&nbsp;b")) << xhtml;
  EXPECT_FALSE(Contains(xhtml, "Transitional")) << xhtml;
  EXPECT_FALSE(Contains(xhtml, "generator")) << xhtml;
}

TEST_F(HTMLCleanUp, SanitiserDropsLiveContentInBothForms) {
  struct Case {
    const char* name;
    const char* html;
    const char* gone;
    const char* kept;
  };
  const Case cases[] = {
      {"script element", "<p>a<script>alert(1)</script>b</p>", "alert", "<p>ab</p>"},
      {"iframe", "<p>x</p><iframe src=\"http://e.com\"></iframe>", "iframe", "<p>x</p>"},
      {"object and embed", "<object data=\"x.swf\"><embed src=\"y.swf\"></object><p>k</p>",
       "swf", "<p>k</p>"},
      {"applet", "<applet code=\"A.class\"></applet><p>k</p>", "applet", "<p>k</p>"},
      {"base", "<head><base href=\"http://evil/\"><title>t</title></head><p>k</p>", "evil",
       "<p>k</p>"},
      {"meta refresh",
       "<head><meta http-equiv=\"refresh\" content=\"0;url=http://evil\"><title>t</title></head>"
       "<p>k</p>",
       "evil", "<p>k</p>"},
      {"event handlers", "<p onclick=\"steal()\" ONMOUSEOVER=\"x()\" id=\"k\">k</p>", "()",
       "<p id=\"k\">k</p>"},
      {"javascript href", "<a href=\" JaVa&#x53;cript:go()\">k</a>", "go()", "<a>k</a>"},
      {"vbscript src", "<img src=\"vbscript:msgbox\" alt=\"k\">", "msgbox", "alt=\"k\""},
      {"form action", "<form action=\"javascript:post()\"><p>k</p></form>", "post()",
       "<p>k</p>"},
      {"style url", "<p style=\"background:url('javascript:x()')\">k</p>", "x()", "<p>k</p>"},
      {"data image stays", "<img src=\"data:image/png;base64,AAAA\" alt=\"k\">", "javascript",
       "src=\"data:image/png;base64,AAAA\""},
      {"frame", "<frameset><frame src=\"http://evil\"></frameset>", "evil", "html"},
      // A prefix declared nowhere would make the page unreadable to a namespace-aware reader.
      {"undeclared attribute prefix", "<p XCo:click=\"x\" xml:lang=\"en\">k</p>", "XCo",
       "xml:lang=\"en\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& xhtml : {TidyHTMLToXHTML(c.html), HTMLToXHTML(c.html)}) {
      const std::string normalised = NormaliseMarkup(xhtml);
      EXPECT_FALSE(Contains(normalised, c.gone)) << xhtml;
      EXPECT_TRUE(Contains(normalised, c.kept)) << xhtml;
    }
  }
}

TEST_F(HTMLCleanUp, StrayTableEndAfterInferredRowDoesNotHang) {
  // This Tidy loops forever on these unless the end tag of the table that is not open goes.
  for (const char* html : {"<tr><a><dt>2</table>", "<tr><a><dl><dt>2</table>x",
                           "<tr<<a hrr<dt><>2</table><"}) {
    SCOPED_TRACE(html);
    EXPECT_TRUE(Contains(HTMLToXHTML(html), "<body>"));
    EXPECT_TRUE(Contains(TidyHTMLToXHTML(html), "<body>"));
  }
  // A table's own end tag stays.
  EXPECT_TRUE(Contains(NormaliseMarkup(HTMLToXHTML("<table><tr><td>1</td></tr></table><p>after")),
                       "</table><p>after"));
}

TEST_F(HTMLCleanUp, PagesThatMakeTidySpinAreRefusedWithinTheirBudget) {
  // The lenient form's Tidy grows without end on this page (its tab and control character hide
  // the table's end tag from the pre-scan); the arena's budget stops it, the process goes on.
  const std::string html = "<tr<<A h\trr<dt><>2</tab\x06le><";
  EXPECT_EQ(TidyHTMLToXHTML(html), "");
  EXPECT_TRUE(Contains(HTMLToXHTML(html), "<body>"));
  // In a head, Tidy reports the same repair without end: the count of reports stops it.
  const std::string head =
      "\xbd\x97tml><head><title></title><meta h<tr<<A h\trr<dt><>3</tab\x06le><\"0\"></head>"
      "<body onload=\"x(\" content=\"0\"></head><bodrt(1)</scr/pt>i<y></btml>";
  EXPECT_EQ(TidyHTMLToXHTML(head), "");
  const std::string strict = HTMLToXHTML(head);
  EXPECT_TRUE(Contains(strict, "<body>"));
  EXPECT_FALSE(Contains(strict, "onload"));
  // The same session type serves the next page as usual.
  EXPECT_TRUE(Contains(TidyHTMLToXHTML("<p>after</p>"), "<p>after</p>"));
}

// Received pages at the 32 MiB bound: report paragraphs, and a page dense with tables, cells,
// handlers and images (a quarter of the bound here, the whole bound in the benchmark).
TEST_F(HTMLCleanUp, TheLargestReceivedPagesConvertWithinTheCeilings) {
  std::string plain = "<html><head><title>Report</title></head><body>";
  std::string plainLast;
  for (int line = 0; plain.size() < kMaxHTMLDocumentBytes - 128; ++line) {
    plainLast = "line " + std::to_string(line) + ",";
    plain += "<p>Haemoglobin " + std::to_string(120 + line % 40) + " g/L (115 - 165), " +
             plainLast + " stable since the last report.</p>\n";
  }
  std::string dense = "<html><head><title>Report</title></head><body>";
  std::string denseLast;
  for (int row = 0; dense.size() < kMaxHTMLDocumentBytes / 4; ++row) {
    denseLast = "Comment&#160;" + std::to_string(row) + " caf";
    dense += "<table border=1><tr><td>Sodium<td><b>" + std::to_string(130 + row % 15) +
             "</b> mmol/L<td>(135 - 145)</table><p onclick='x()'>Comment&nbsp;" +
             std::to_string(row) + " caf\xC3\xA9<br><img src=\"data:image/png;base64,AAAA\">\n";
  }
  for (const auto& [page, last] : {std::pair{&plain, plainLast}, std::pair{&dense, denseLast}}) {
    SCOPED_TRACE(last);
    std::string xhtml;
    ASSERT_NO_THROW(xhtml = HTMLToXHTML(*page));
    EXPECT_TRUE(Contains(xhtml, last));
    EXPECT_FALSE(Contains(xhtml, "onclick"));
  }
}

// A page that takes Tidy far more work than its size: refused by name in the strict form, empty
// in the lenient one.
std::string StrayEndsPage() {
  std::string strayEnds = "<body>";
  while (strayEnds.size() < (1u << 20)) strayEnds += "</p>";
  return strayEnds;
}

TEST_F(HTMLCleanUp, ACostlyPageIsRefusedByNameAndEmptyInTheLenientForm) {
  const std::string strayEnds = StrayEndsPage();
  ExpectRaises<EHTMLToXHTMLException>([&] { HTMLToXHTML(strayEnds); },
                                      "HTML document too costly to convert");
  EXPECT_EQ(TidyHTMLToXHTML(strayEnds), "");
}

// What a page comes back as in both forms, a refusal by its message, and what its clean-up took.
std::string BothForms(const std::string& page) {
  std::string strict;
  try {
    strict = HTMLToXHTML(page);
  } catch (const Exception& error) {
    strict = "raised: " + error.Message();
  }
  THTMLCleanUpCost cost;
  try {
    cost = MeasureHTMLToXHTML(page);
  } catch (const Exception&) {
  }
  return strict + "\n--\n" + TidyHTMLToXHTML(page) + "\n--\n" + std::to_string(cost.Work) +
         " units, " + std::to_string(cost.PeakBytes) + " bytes";
}

// A page's answer, and what it takes, are the ones it gets alone, whatever runs on other threads
// at the same time and whatever the heap holds:
// pages Tidy cannot finish (refused in the middle of the document), pages in the other form, and
// pages whose doctype, or the lack of one, puts Tidy in the other mode (HTML4 or HTML5), which
// decides where a link, a caption, a map or an object may hold blocks.
TEST_F(HTMLCleanUp, APageGetsTheSameAnswerWhateverRunsBesideIt) {
  const std::string strayEnds = StrayEndsPage();
  const std::string html4 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
  const std::vector<std::string> pages = {
      "<tr<<A h\trr<dt><>2</tab\x06le><",
      "<tr><a><dt>2</table>",
      "<tr><a><dl><dt>2</table>x",
      "<tr<<a hrr<dt><>2</table><",
      "\xbd\x97tml><head><title></title><meta h<tr<<A h\trr<dt><>3</tab\x06le><\"0\"></head>"
      "<body onload=\"x(\" content=\"0\"></head><bodrt(1)</scr/pt>i<y></btml>",
      "<tr><a h rr><dt>x</dt></a>",
      "<p><a href=\"#n\"><div>block in a link</div></a>",
      html4 + "<p><a href=\"#n\"><div>block in a link</div></a>",
      "<!DOCTYPE html><p><a href=\"#n\"><div>block in a link</div></a>",
      "<table><caption><p>a caption</p><div>with blocks</div></caption><tr><td>1</table>",
      html4 + "<table><caption><p>a caption</p></caption><tr><td>1</table>",
      "<map name=\"m\"><p>a map</p><area href=\"#\" alt=\"a\"></map>",
      "<object data=\"x\"><p>an object</p><param name=\"a\"></object>",
      "<ul><li><a href=\"#\"><h2>heading</h2></a></ul><a><table><tr><td>t</table></a>"};
  ASSERT_EQ(pages.size(), 14u);
  std::vector<std::string> alone;
  for (const std::string& page : pages) alone.push_back(BothForms(page));
  const std::string strayEndsAlone = BothForms(strayEnds);
  ASSERT_TRUE(strayEndsAlone.starts_with("raised: HTML document too costly to convert\n--\n\n--\n"))
      << strayEndsAlone;

  std::mutex lock;
  std::size_t differing = 0;
  std::string firstDifference;
  auto expect = [&](const std::string& got, const std::string& wanted, std::size_t index) {
    if (got == wanted) return;
    std::lock_guard guard(lock);
    if (differing++ == 0)
      firstDifference = "page " + std::to_string(index) + ":\n" + got + "\nalone:\n" + wanted;
  };
  // Each thread takes every page in both forms, round after round, each in another order, so that
  // different pages meet: among them the first and the fifth, whose lenient forms Tidy cannot
  // finish and the arena stops in the middle of the document. One thread starts with the page
  // that runs out of work units.
  constexpr std::size_t kOrders[] = {1, 3, 5, 9, 11, 13};  // each prime to the 14 pages
  constexpr std::size_t kRounds = 6;
  std::vector<std::thread> threads;
  for (std::size_t thread = 0; thread < std::size(kOrders); ++thread)
    threads.emplace_back([&, thread] {
      if (thread == 0) expect(BothForms(strayEnds), strayEndsAlone, pages.size());
      for (std::size_t round = 0; round < kRounds; ++round)
        for (std::size_t step = 0; step < pages.size(); ++step) {
          const std::size_t index = (step * kOrders[thread] + round + thread) % pages.size();
          expect(BothForms(pages[index]), alone[index], index);
        }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing, 0u) << "answers other than the page's own, the first:\n" << firstDifference;
}

TEST_F(HTMLCleanUp, RefusesHugeAndDeepDocuments) {
  const std::string huge(kMaxHTMLDocumentBytes + 1, 'a');
  ExpectRaises<EHTMLToXHTMLException>(
      [&] { HTMLToXHTML(huge); },
      "HTML document too large (" + std::to_string(huge.size()) + " bytes)");
  EXPECT_EQ(TidyHTMLToXHTML(huge), "");

  std::string deep;
  for (int level = 0; level < kMaxHTMLNestingDepth + 10; ++level) deep += "<div>";
  deep += "x";
  ExpectRaises<EHTMLToXHTMLException>([&] { HTMLToXHTML(deep); }, "HTML nested too deeply");
  EXPECT_EQ(TidyHTMLToXHTML(deep), "");

  // Far deeper markup is refused before Tidy, whose parser recurses per level.
  std::string abyss;
  for (int level = 0; level < 200000; ++level) abyss += "<b>";
  ExpectRaises<EHTMLToXHTMLException>([&] { HTMLToXHTML(abyss); }, "HTML nested too deeply");
  EXPECT_EQ(TidyHTMLToXHTML(abyss), "");

  // Long flat pages of unclosed paragraphs, rows and line breaks are not deep.
  std::string flat = "<table>";
  for (int row = 0; row < 3000; ++row) flat += "<tr><td>c<td>d<p>x<br>y";
  flat += "</table>";
  EXPECT_TRUE(Contains(HTMLToXHTML(flat), "<td>d"));
  std::string fine;
  for (int level = 0; level < 100; ++level) fine += "<div>";
  EXPECT_TRUE(Contains(HTMLToXHTML(fine + "x"), "x"));
}

}  // namespace
}  // namespace halyard
