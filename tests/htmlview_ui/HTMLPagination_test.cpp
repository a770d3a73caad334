// Tests of A4 pagination: the page setup rules, the cuts between pages on boxes and on real
// layouts (table rows, floats, forced and avoided breaks), links and headers per page, and pages
// drawn from the one recording.
#include "htmlview_ui/HTMLPagination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/HTMLReportSample.h"
#include "htmlview_ui/HTMLViewTestSupport.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

using TKind = THTMLBreakBox::TKind;

// The page (from 0) whose slice holds the document row `y`.
int PageOf(const THTMLPagedDocument& document, int y) {
  // Slices are half-open: the row at Top + Height belongs to the next page. A row in no slice,
  // such as one below the document's end, gives -1.
  for (int page = 0; page < document.PageCount(); ++page) {
    const THTMLPageRect slice = document.PageSlice(page);
    if (y >= slice.Top && y < slice.Top + slice.Height) return page;
  }
  return -1;
}

const THTMLWordBox& PagedWord(const THTMLPagedDocument& document, const std::string& text) {
  const auto& words = document.Document().Words();
  const auto found = std::find_if(words.begin(), words.end(),
                                  [&text](const THTMLWordBox& word) { return word.Text == text; });
  // Throwing fails the test with the missing word's name. Otherwise the first exact match is
  // returned by reference, so the document must outlive the result.
  if (found == words.end()) throw std::runtime_error("no word " + text);
  return *found;
}

TEST(HTMLPaginationTest, SetsThePageUpByWidthRatioAndLandscapeRule) {
  struct Case {
    int width;
    int height;
    bool singlePage;
    bool landscape;
    double scale;
    int pageWidth;
    int pageHeight;
  };
  // The scale is the width over 872, rounded up to hundredths: 900 / 872 = 1.032 gives 1.04, and
  // 872 x 1.04 = 906.9 gives a page 907 wide. Landscape needs a document both wider than the print
  // width and wider than tall. Above a scale of 2 the page takes the document's own width, unless
  // a single page is asked for: then 1745 keeps 2.01 and gets 1753.
  const Case cases[] = {
      {872, 5000, false, false, 1, 872, 1248},
      {600, 5000, false, false, 1, 872, 1248},       // never narrower than the print width
      {872, 100, false, false, 1, 872, 1248},        // not wider than the print width
      {900, 900, false, false, 1.04, 907, 1298},     // as wide as tall: portrait
      {1000, 2000, false, false, 1.15, 1003, 1435},  // 1.1468 rounded up
      {1000, 500, false, true, 1.15, 1003, 700},
      {1744, 100, false, true, 2, 1744, 1218},
      {1745, 100, false, true, 1, 1745, 1219},  // above 2: no print scale
      {1745, 100, true, true, 2.01, 1753, 1224},
      {872, 5000, true, false, 1, 872, 1248},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.singlePage ? " single" : ""));
    const THTMLPageSetup setup = HTMLPageSetupFor(c.width, c.height, c.singlePage);
    EXPECT_EQ(setup.Landscape, c.landscape);
    EXPECT_DOUBLE_EQ(setup.PrintScale, c.scale);
    EXPECT_EQ(setup.PageWidth, c.pageWidth);
    EXPECT_EQ(setup.PageHeight, c.pageHeight);
  }
}

TEST(HTMLPaginationTest, CutsWhereNoBoxIsCutAndLoosensTheRulesOnlyWhenAPageHasNoSuchCut) {
  struct Case {
    const char* name;
    std::vector<THTMLBreakBox> boxes;
    int documentHeight;
    int pageHeight;
    std::vector<int> cuts;
  };
  // Four lines of 10 rows with gaps of 2. Most cases add one box to them, so the cut shows what
  // that box changes.
  const std::vector<THTMLBreakBox> lines = {
      {TKind::Word, 0, 10}, {TKind::Word, 12, 22}, {TKind::Word, 24, 34}, {TKind::Word, 36, 46}};
  auto with = [&lines](std::initializer_list<THTMLBreakBox> more) {
    std::vector<THTMLBreakBox> boxes = lines;
    boxes.insert(boxes.end(), more);
    return boxes;
  };
  // Each cut starts at the previous one plus the page height and moves up until it crosses no box.
  // With the float at 20 to 40 and a page of 30, row 30 is inside the third line, 24 is inside the
  // float and 20 is inside the second line, so the cut lands on 12. The next limit, 42, moves up
  // to 36. A box may end or begin exactly on a cut. A cell or float taller than the page gives way
  // to the line rule, and a word taller than the page is cut at the full page height.
  const Case cases[] = {
      {"between lines", lines, 46, 25, {0, 24}},
      {"a line ending on the limit", lines, 46, 22, {0, 22, 36}},
      {"a cell kept whole", with({{TKind::Cell, 12, 34}}), 46, 30, {0, 12, 36}},
      {"touching cells apart",
       with({{TKind::Cell, 0, 12}, {TKind::Cell, 12, 34}}),
       46,
       30,
       {0, 12, 36}},
      {"a cell taller than the page", with({{TKind::Cell, 0, 46}}), 46, 30, {0, 24}},
      {"a float kept whole", with({{TKind::Float, 20, 40}}), 46, 30, {0, 12, 36}},
      {"a float taller than the page", with({{TKind::Float, 0, 46}}), 46, 30, {0, 24}},
      {"a box kept whole", with({{TKind::AvoidInside, 10, 40}}), 46, 30, {0, 10, 36}},
      {"an image", {{TKind::Image, 0, 20}, {TKind::Image, 20, 50}}, 50, 40, {0, 20}},
      {"one word taller than the page", {{TKind::Word, 0, 100}}, 100, 30, {0, 30, 60, 90}},
      {"a forced break", with({{TKind::After, 12, 12}}), 46, 100, {0, 12}},
      {"a break before", with({{TKind::Before, 36, 36}}), 46, 30, {0, 24, 36}},
      {"a forced break with nothing after", with({{TKind::After, 46, 46}}), 50, 100, {0}},
      {"everything on one page", lines, 46, 46, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HTMLPageCuts(c.boxes, c.documentHeight, c.pageHeight), c.cuts);
  }
}

TEST(HTMLPaginationTest, TheReportSamplesPotassiumRowStartsPageTwo) {
  EnsureApplication();
  THTMLPagedDocument document(HTMLReportSample(), {}, false);
  ASSERT_GT(document.PageCount(), 150);
  // The row of the first group that runs over the first page goes whole to the second.
  const THTMLWordBox& potassium = PagedWord(document, "Potassium");
  // Page 2 must begin after Sodium and no later than Potassium, so the cut falls between the two
  // rows and page 1 may end short of its full height.
  const THTMLPageRect second = document.PageSlice(1);
  EXPECT_EQ(PageOf(document, potassium.Box.top()), 1);
  EXPECT_LE(second.Top, potassium.Box.top());
  EXPECT_GT(second.Top, PagedWord(document, "Sodium").Box.bottom());
  EXPECT_LE(document.PageSlice(0).Height, document.Setup().PageHeight);
  // No page begins or ends inside a word.
  std::vector<int> cuts;
  for (int page = 1; page < document.PageCount(); ++page)
    cuts.push_back(document.PageSlice(page).Top);
  for (const THTMLWordBox& word : document.Document().Words()) {
    // The slice tops rise from page to page, as the binary search needs. It finds the first cut
    // below the word's top; that cut must also lie below its bottom. A cut equal to the top is
    // fine, as the word then opens the page.
    const auto cut = std::upper_bound(cuts.begin(), cuts.end(), word.Box.top());
    ASSERT_TRUE(cut == cuts.end() || *cut > word.Box.bottom()) << word.Text << " " << *cut;
  }
}

TEST(HTMLPaginationTest, AFloatedImageOrAnEmbeddedDocumentNeverCrossesACut) {
  EnsureApplication();
  THTMLPageOptions options;
  const QByteArray png = TestPNGBytes(100, 400);
  // The callback supplies the picture's bytes by name and returns false for other names. It
  // borrows the PNG data, which is declared outside the loop and outlives each document made in
  // it.
  options.Images = [&png](const std::string& name, std::string& bytes) {
    if (name != "pic.png") return false;
    bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
    return true;
  };
  struct Case {
    const char* name;
    const char* element;
  };
  const Case cases[] = {
      {"floated image", "<img src='pic.png' style='float:right'>"},
      {"image", "<p><img src='pic.png'></p>"},
      {"panel", "<panel name='pdfview' src='a.pdf' width='300' height='400'></panel>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string page = "<body style='margin:0;font-size:16px'>";
    // The 33 paragraphs push the 400-pixel element close to the end of the first page, and those
    // after it make sure there is more to paginate.
    for (int line = 0; line < 33; ++line) page += "<p>Paragraph " + std::to_string(line) + "</p>";
    page += c.element;
    for (int line = 33; line < 90; ++line) page += "<p>Paragraph " + std::to_string(line) + "</p>";
    THTMLPagedDocument document(page, options, false);
    const auto boxes = document.Document().BreakBoxes();
    // The embedded panel is reported with the same kind of break box as an image, so one search
    // serves the three cases.
    const auto atom = std::find_if(boxes.begin(), boxes.end(), [](const THTMLBreakBox& box) {
      return box.Kind == TKind::Image;
    });
    ASSERT_NE(atom, boxes.end());
    ASSERT_EQ(atom->Bottom - atom->Top, 400);
    // Laid out so that it would run over the first page.
    ASSERT_LT(atom->Top, 1248);
    ASSERT_GT(atom->Bottom, 1248);
    for (int index = 1; index < document.PageCount(); ++index) {
      const int cut = document.PageSlice(index).Top;
      // The comparison is strict on both sides: a cut on the element's edge is allowed, and page 2
      // is in fact expected to begin exactly at its top.
      EXPECT_FALSE(atom->Top < cut && cut < atom->Bottom) << cut;
    }
    EXPECT_EQ(document.PageSlice(1).Top, atom->Top);
  }
}

TEST(HTMLPaginationTest, HonoursPageBreakPropertiesAndTheRequestFormsPageBreak) {
  EnsureApplication();
  std::string tall;
  for (int line = 0; line < 30; ++line) tall += "<p>Line " + std::to_string(line) + "</p>";
  std::string kept = "<div style='page-break-inside:avoid'>";
  for (int line = 0; line < 8; ++line) kept += "<p>Kept " + std::to_string(line) + "</p>";
  kept += "</div>";
  struct Case {
    const char* name;
    std::string html;
    int pages;
    const char* word;  // the first word of the last page
  };
  // Property names and values are matched in any case, and a division of class pagebreak breaks
  // the page without a style sheet. A forced break after the last paragraph adds no empty page, so
  // that case stays at one page and its first word is First.
  const Case cases[] = {
      {"before", "<p>First</p><p style='page-break-before:always'>Second</p>", 2, "Second"},
      {"after", "<p style='page-break-after:always'>First</p><p>Second</p>", 2, "Second"},
      {"after in capitals", "<p style='PAGE-BREAK-AFTER:ALWAYS'>First</p><p>Second</p>", 2,
       "Second"},
      {"auto", "<p style='page-break-after:auto'>First</p><p>Second</p>", 1, "First"},
      {"the form's division", "<p>First</p><div class=\"pagebreak\"></div><p>Second</p>", 2,
       "Second"},
      {"a style sheet's rule",
       "<style>.pagebreak { page-break-after: always }</style><p class='x pagebreak'>First</p>"
       "<p>Second</p>",
       2, "Second"},
      {"after the last", "<p>First</p><p style='page-break-after:always'>Second</p>", 1, "First"},
      {"inside avoided", tall + kept, 2, "Kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLPagedDocument document(c.html, {}, false);
    ASSERT_EQ(document.PageCount(), c.pages);
    const THTMLPageRect last = document.PageSlice(c.pages - 1);
    const THTMLWordBox* first = nullptr;
    // The search takes the words in list order and skips blank ones, so that white space at the
    // page's start is not taken for its first word.
    for (const THTMLWordBox& word : document.Document().Words())
      if (!word.Blank && word.Box.top() >= last.Top) {
        first = &word;
        break;
      }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, c.word);
  }
}

TEST(HTMLPaginationTest, FreeTextHeldOnOneLineByNonBreakingSpacesIsWrappedWhenFarTooWide) {
  EnsureApplication();
  std::string words;
  // Non-breaking spaces leave no place to wrap, so the 400 words form one line far wider than a
  // page.
  for (int word = 0; word < 400; ++word) words += "word&nbsp;";
  struct Case {
    const char* name;
    std::string html;
    bool wrapped;
  };
  const Case cases[] = {
      {"free text", "<table><tr><td class='freeText'><b>" + words + "</b></td></tr></table>", true},
      {"another class", "<table><tr><td class='comment'>" + words + "</td></tr></table>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLPagedDocument document(c.html, {}, false);
    const THTMLPageSetup setup = document.Setup();
    // Only the freeText cell is wrapped. The document then fits the print width and stays
    // portrait, and its first word is a single "word" instead of the whole run. The other class
    // keeps its long line, which makes the page landscape.
    EXPECT_EQ(setup.Landscape, !c.wrapped);
    if (c.wrapped) {
      EXPECT_EQ(setup.DocumentWidth, kHTMLPrintWidth);
      EXPECT_EQ(setup.PageWidth, kHTMLPrintWidth);
      EXPECT_EQ(document.Document().Words().front().Text, "word");
    } else {
      EXPECT_GT(setup.DocumentWidth, 2 * kHTMLPrintWidth);
    }
  }
}

TEST(HTMLPaginationTest, LinksLandOnTheirPagesBelowTheHeader) {
  EnsureApplication();
  std::string page =
      "<body style='margin:0'><p><a href='https://one.example/' target=_blank>One"
      "</a></p>";
  for (int line = 0; line < 150; ++line) page += "<p>Line " + std::to_string(line) + "</p>";
  page += "<p><a href='action=PRINT'>Print</a> <a href='action=SAVE'>Save</a></p>";
  THTMLPageOptions options;
  // Records the page number and count of each header call. Drawing a page calls the header again,
  // so this list must outlive the document; being declared first, it does.
  std::vector<std::pair<int, int>> headers;
  options.Header = [&headers](std::int32_t number, std::int32_t count) {
    headers.emplace_back(number, count);
    return "<body style='margin:0'><p style='margin:0;height:40px'>Page " + std::to_string(number) +
           " of " + std::to_string(count) + "</p>";
  };
  THTMLPageRenderer renderer;
  const TRef<IHTMLPagedDocument> document = renderer.Paginate(page, options);
  const THTMLPageSetup setup = document->Setup();
  EXPECT_EQ(setup.HeaderHeight, 40);
  ASSERT_GE(document->PageCount(), 3);
  const int last = document->PageCount() - 1;
  const auto first = document->PageLinks(0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].Url, "https://one.example/");
  EXPECT_EQ(first[0].Target, "_blank");
  EXPECT_EQ(first[0].Page, 0);
  EXPECT_GE(first[0].Box.Top, setup.HeaderHeight);
  for (int index = 1; index < last; ++index) EXPECT_TRUE(document->PageLinks(index).empty());
  const auto links = document->PageLinks(last);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].Url, "action=PRINT");
  EXPECT_EQ(links[1].Url, "action=SAVE");
  // Page pixels: the document row less the slice's top, below the header.
  auto* paged = dynamic_cast<THTMLPagedDocument*>(document.get());
  ASSERT_NE(paged, nullptr);
  const THTMLWordBox& print = PagedWord(*paged, "Print");
  // For example, a word at row 5000 on a slice starting at 4900, under a header of 40, gives a
  // link at row 140 of the page.
  EXPECT_EQ(links[0].Box.Top, print.Box.top() - document->PageSlice(last).Top + setup.HeaderHeight);
  EXPECT_EQ(links[0].Box.Left, print.Box.left());
  EXPECT_EQ(links[1].Page, last);
  // Each page's body fits between its header and the page's foot.
  for (int index = 0; index <= last; ++index)
    EXPECT_LE(document->PageSlice(index).Height, setup.PageHeight - setup.HeaderHeight);
  // Every page drawn gets its own header, numbered of the page count.
  headers.clear();
  for (int index = 0; index <= last; ++index) {
    // Half the page width of 872 gives half its height of 1248, which is 624.
    const THTMLBitmap bitmap = document->RenderPage(index, 436);
    EXPECT_EQ(bitmap.Width, 436);
    EXPECT_EQ(bitmap.Height, 624);
  }
  ASSERT_EQ(headers.size(), static_cast<std::size_t>(last + 1));
  for (int index = 0; index <= last; ++index)
    EXPECT_EQ(headers[static_cast<std::size_t>(index)],
              std::make_pair(index + 1, document->PageCount()));
  // A page index past the end gives an empty bitmap, as does a width of 0 further down.
  EXPECT_TRUE(document->RenderPage(last + 1, 436).Pixels.empty());
  // The silent count makes the same pages and asks for no header.
  headers.clear();
  EXPECT_EQ(renderer.CountPages(page, options), document->PageCount());
  EXPECT_EQ(headers.size(), 1u);  // page 1's, measured for its band
  EXPECT_TRUE(document->RenderPage(0, 0).Pixels.empty());
}

TEST(HTMLPaginationTest, PagesAreSlicesOfTheOneRecording) {
  EnsureApplication();
  // Each page drawn shows its own slice: the blue band of page 2 is not on page 1.
  const std::string page =
      "<body style='margin:0'><div style='height:1200px;background:#ff0000'></div>"
      "<div style='height:600px;background:#0000ff'></div></body>";
  THTMLPageRenderer renderer;
  const TRef<IHTMLPagedDocument> document = renderer.Paginate(page, {});
  ASSERT_EQ(document->PageCount(), 2);
  // The document is 1800 rows high. A plain coloured box is not kept whole, so the cut stays at
  // the full 1248 although it runs through the blue one. Page 1 therefore shows blue from row 1200
  // on, and page 2 holds the remaining 552 rows.
  EXPECT_EQ(document->PageSlice(1).Top, 1248);
  const THTMLBitmap first = document->RenderPage(0, 872);
  const THTMLBitmap second = document->RenderPage(1, 872);
  ASSERT_EQ(first.Height, 1248);
  auto pixel = [](const THTMLBitmap& bitmap, int x, int y) {
    // Pixels are stored row by row; the mask drops the alpha byte so that only the colour is
    // compared.
    return bitmap.Pixels[static_cast<std::size_t>(y) * bitmap.Width + x] & 0xffffffu;
  };
  EXPECT_EQ(pixel(first, 400, 100), 0xff0000u);
  EXPECT_EQ(pixel(first, 400, 1230), 0x0000ffu);
  EXPECT_EQ(pixel(second, 400, 100), 0x0000ffu);
  EXPECT_EQ(pixel(second, 400, 700), 0xffffffu);  // below the document's end
  // The body stays within its slice: nothing of it runs into the footer's band.
  THTMLPageOptions options;
  options.Footer = [](std::int32_t, std::int32_t) {
    return std::string("<body style='margin:0'><div style='height:48px'></div></body>");
  };
  const TRef<IHTMLPagedDocument> footed = renderer.Paginate(page, options);
  ASSERT_EQ(footed->Setup().FooterHeight, 48);
  // The footer takes 48 of the 1248 rows, so the cut moves up to 1200, where red meets blue. Row
  // 1210 of page 1 lies in the footer's band and must be white; a body drawn past its slice would
  // show blue there.
  EXPECT_EQ(footed->PageSlice(1).Top, 1200);
  const THTMLBitmap above = footed->RenderPage(0, 872);
  EXPECT_EQ(pixel(above, 400, 1199), 0xff0000u);
  EXPECT_EQ(pixel(above, 400, 1210), 0xffffffu);
  EXPECT_EQ(pixel(footed->RenderPage(1, 872), 400, 10), 0x0000ffu);
}

TEST(HTMLPaginationTest, AWorkerThreadMakesTheSamePagesAsTheMainThread) {
  EnsureApplication();
  const std::string page = HTMLReportSample(40000);
  THTMLPageRenderer renderer;
  struct TPages {
    std::vector<int> Tops;
    THTMLBitmap Second;
  };
  // Each call makes, draws and drops its own document on the calling thread and returns plain
  // results; the threads share just the renderer and the page text.
  auto paginate = [&renderer, &page] {
    const TRef<IHTMLPagedDocument> document = renderer.Paginate(page, {});
    TPages pages;
    for (int index = 0; index < document->PageCount(); ++index)
      pages.Tops.push_back(document->PageSlice(index).Top);
    pages.Second = document->RenderPage(1, 436);
    return pages;
  };
  const TPages main = paginate();
  // Makes sure there are several cuts to compare and that page 2, drawn by each call, exists.
  ASSERT_GT(main.Tops.size(), 3u);
  std::vector<std::future<TPages>> workers;
  for (int index = 0; index < 2; ++index)
    workers.push_back(std::async(std::launch::async, paginate));
  for (auto& worker : workers) {
    // get() waits for the worker and rethrows anything it threw, so a failure on a worker thread
    // fails the test here.
    const TPages pages = worker.get();
    EXPECT_EQ(pages.Tops, main.Tops);
    EXPECT_TRUE(pages.Second.Pixels == main.Second.Pixels);
  }
}

}  // namespace
}  // namespace halyard
