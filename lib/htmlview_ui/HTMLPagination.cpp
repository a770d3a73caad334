// Pagination: the page setup rules, the break finder over the layout's break boxes, and pages
// replayed as slices of the one display list, each with its header and footer.
#include "htmlview_ui/HTMLPagination.h"

#include <QPainter>
#include <algorithm>

#include "htmlview_ui/HTMLPageRenderer.h"

namespace halyard {

namespace {

// A page's body is never shorter than this part of the page, whatever its header and footer.
constexpr int kPagedMinimumBodyShare = 4;

// A vertical stretch in document pixels. A cut at Top or Bottom is allowed; one strictly between
// them goes through the content.
struct TPagedInterval {
  int Top;
  int Bottom;
};

// The boxes of the kinds asked for as disjoint intervals: overlapping boxes merge, touching ones
// stay apart (a cut may fall where one ends and the next begins).
std::vector<TPagedInterval> PagedMergedIntervals(
    const std::vector<THTMLBreakBox>& boxes, std::initializer_list<THTMLBreakBox::TKind> kinds) {
  std::vector<TPagedInterval> intervals;
  // Boxes without height hold nothing that a cut could go through, so they are dropped.
  for (const THTMLBreakBox& box : boxes)
    if (box.Bottom > box.Top && std::find(kinds.begin(), kinds.end(), box.Kind) != kinds.end())
      intervals.push_back({box.Top, box.Bottom});
  // The merge below compares only with the last interval, which is enough only when the tops
  // ascend.
  std::sort(intervals.begin(), intervals.end(),
            [](const TPagedInterval& a, const TPagedInterval& b) { return a.Top < b.Top; });
  std::vector<TPagedInterval> merged;
  for (const TPagedInterval& interval : intervals) {
    // [0, 25] and [20, 40] become [0, 40], while [0, 20] and [20, 40] stay two. The maximum keeps
    // [0, 50] whole when [10, 20] lies inside it.
    if (!merged.empty() && interval.Top < merged.back().Bottom)
      merged.back().Bottom = std::max(merged.back().Bottom, interval.Bottom);
    else
      merged.push_back(interval);
  }
  return merged;
}

// The lowest cut at or above `limit` that goes through none of the intervals.
int PagedCutAtOrAbove(const std::vector<TPagedInterval>& merged, int limit) {
  // Finds the first interval starting at or below the limit on the page, so the one before it is
  // the last that starts above the limit. Being disjoint, no earlier interval can reach the limit.
  auto after = std::upper_bound(merged.begin(), merged.end(), limit,
                                [](int value, const TPagedInterval& i) { return value <= i.Top; });
  if (after == merged.begin()) return limit;
  const TPagedInterval& holding = *(after - 1);
  // With [30, 70] and [80, 120], limit 100 gives 80 and limit 75 stays 75. The result may lie at
  // or before the current page's top, which the caller has to check.
  return holding.Bottom > limit ? holding.Top : limit;
}

// A header or footer: a small print document at the page's width.
std::unique_ptr<THTMLEngineDocument> PagedBand(const THTMLPageOptions& options,
                                               const std::string& html, int width) {
  if (html.empty()) return nullptr;
  auto band = std::make_unique<THTMLEngineDocument>(THTMLMedia::Print);
  SetHTMLImageSource(*band, options.Images);
  band->Load(html);
  band->Layout(width);
  return band;
}

// Measured once, with the text for page 1 of 1, and then kept for every page; PagedDrawBand clips
// a taller band to this height.
int PagedBandHeight(const THTMLPageOptions& options,
                    const std::function<std::string(std::int32_t, std::int32_t)>& source,
                    int width) {
  if (!source) return 0;
  const auto band = PagedBand(options, source(1, 1), width);
  return band ? band->Height() : 0;
}

// The document must have been recorded; `area` is in document pixels.
void PagedReplay(QPainter& painter, const THTMLEngineDocument& document, const QRect& area) {
  const auto& controls = document.Controls();
  document.DisplayList().Replay(
      painter, area, [&controls](QPainter& target, int index, const QRect& box) {
        PaintHTMLPlainControl(target, controls[static_cast<std::size_t>(index)], box);
      });
}

void PagedDrawBand(QPainter& painter, const THTMLPageOptions& options,
                   const std::function<std::string(std::int32_t, std::int32_t)>& source, int page,
                   int pageCount, int top, int width, int height) {
  if (!source || height <= 0) return;
  // Built anew for each page, because the source may put the page number and count into the text.
  const auto band = PagedBand(options, source(page, pageCount), width);
  if (!band) return;
  band->Record();
  painter.save();
  painter.translate(0, top);
  painter.setClipRect(QRect(0, 0, width, height));
  PagedReplay(painter, *band, QRect(0, 0, width, height));
  painter.restore();
}

// Compares whole tokens, so "freeText2" does not match "freeText". Repeated blanks only yield
// empty tokens, which match no real name.
bool PagedHasClassToken(std::string_view classes, std::string_view name) {
  std::size_t start = 0;
  while (start < classes.size()) {
    std::size_t end = classes.find(' ', start);
    if (end == std::string_view::npos) end = classes.size();
    if (classes.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

// The end of the element whose start tag ends just before `from` in the gate's writing (tags
// bare, attributes quoted, text escaped): after its matching end tag.
std::size_t PagedElementEnd(const std::string& html, std::size_t from, const std::string& name) {
  const std::string open = "<" + name;
  const std::string close = "</" + name + ">";
  // Starts at 1 for the start tag already passed. In "a<p>b</p>c</p>d" the depth goes 2, 1, 0 and
  // the result is the position of "d".
  int depth = 1;
  std::size_t at = from;
  while (depth > 0) {
    at = html.find('<', at);
    // Without a matching end tag the element counts as running to the end of the text.
    if (at == std::string::npos) return html.size();
    if (html.compare(at, close.size(), close) == 0) {
      --depth;
      at += close.size();
      continue;
    }
    // The character after the name must be a blank or ">", or "<pre>" would count as a nested
    // "<p>".
    if (html.compare(at, open.size(), open) == 0 && at + open.size() < html.size() &&
        (html[at + open.size()] == ' ' || html[at + open.size()] == '>'))
      ++depth;
    ++at;
  }
  return at;
}

// The gated document with the non-breaking spaces in the text of its "freeText" elements made
// plain blanks, so their lines may wrap.
std::string PagedFreeTextBreakable(const std::string& html) {
  constexpr std::string_view kClass = " class=\"";
  constexpr std::string_view kNonBreakingSpace = "\xC2\xA0";
  std::string out = html;
  std::size_t at = 0;
  while ((at = out.find(kClass, at)) != std::string::npos) {
    const std::size_t valueStart = at + kClass.size();
    const std::size_t valueEnd = out.find('"', valueStart);
    const std::size_t tagStart = out.rfind('<', at);
    if (valueEnd == std::string::npos || tagStart == std::string::npos) break;
    // Moved on before the class is tested, so the search advances past attributes that do not
    // match too.
    at = valueEnd;
    if (!PagedHasClassToken(std::string_view(out).substr(valueStart, valueEnd - valueStart),
                            "freeText"))
      continue;
    const std::size_t nameEnd = out.find_first_of(" >", tagStart);
    const std::size_t tagEnd = out.find('>', valueEnd);
    if (nameEnd == std::string::npos || tagEnd == std::string::npos) break;
    const std::string name = out.substr(tagStart + 1, nameEnd - tagStart - 1);
    std::size_t end = PagedElementEnd(out, tagEnd + 1, name);
    // Tracks whether the scan is inside a tag, so that non-breaking spaces in attribute values
    // stay as they are.
    bool inTag = false;
    for (std::size_t index = tagEnd + 1; index + 1 < end; ++index) {
      if (out[index] == '<') inTag = true;
      if (out[index] == '>') inTag = false;
      if (!inTag && out.compare(index, kNonBreakingSpace.size(), kNonBreakingSpace) == 0) {
        // Two bytes become one, so the element's end moves up by one with each replacement.
        out.replace(index, kNonBreakingSpace.size(), " ");
        --end;
      }
    }
    // Resumes just after the start tag, not after the element, so nested elements are visited too.
    // The position is still valid because all replacements lie behind it.
    at = tagEnd;
  }
  return out;
}

}  // namespace

// Call it before Load, as every caller here does. An empty source installs an empty provider.
void SetHTMLImageSource(THTMLEngineDocument& document, const THTMLImageSource& images) {
  document.SetServerImagePrefixKept(true);
  if (!images) {
    document.SetImageProvider({});
    return;
  }
  // The source is captured by value, so the provider does not depend on the caller's reference
  // staying alive.
  document.SetImageProvider([images](const std::string& name) -> std::optional<QByteArray> {
    std::string bytes;
    if (!images(name, bytes)) return std::nullopt;
    // This constructor copies the bytes, which is needed as the local string ends with the call.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  });
}

THTMLPageSetup HTMLPageSetupFor(int documentWidth, int documentHeight, bool singlePage) {
  THTMLPageSetup setup;
  // A narrower document still gets the full print width, so the ratio below is at least 100.
  setup.DocumentWidth = std::max(documentWidth, kHTMLPrintWidth);
  setup.DocumentHeight = std::max(documentHeight, 0);
  setup.Landscape =
      setup.DocumentWidth > kHTMLPrintWidth && setup.DocumentWidth > setup.DocumentHeight;
  // The width ratio rounded up to two decimals, in hundredths.
  const std::int64_t ratio =
      (static_cast<std::int64_t>(setup.DocumentWidth) * 100 + kHTMLPrintWidth - 1) /
      kHTMLPrintWidth;
  // Unless a single page is asked for, only documents up to twice the print width are scaled. At
  // 1.234 times that width the ratio is 124 and PrintScale 1.24; beyond 200 the page simply takes
  // the document's width at scale 1.
  const bool scaled = singlePage || (ratio > 100 && ratio <= 200);
  setup.PrintScale = scaled ? static_cast<double>(ratio) / 100 : 1;
  setup.PageWidth = scaled ? static_cast<std::int32_t>((kHTMLPrintWidth * ratio + 99) / 100)
                           : setup.DocumentWidth;
  setup.PageWidth = std::max(setup.PageWidth, setup.DocumentWidth);
  const std::int64_t width = setup.PageWidth;
  // The height follows from the width by the page's proportions, with the two sides swapped for
  // landscape.
  setup.PageHeight = static_cast<std::int32_t>(
      setup.Landscape ? width * kHTMLPageProportionShort / kHTMLPageProportionLong
                      : width * kHTMLPageProportionLong / kHTMLPageProportionShort);
  return setup;
}

std::vector<int> HTMLPageCuts(const std::vector<THTMLBreakBox>& boxes, int documentHeight,
                              int pageHeight) {
  using TKind = THTMLBreakBox::TKind;
  // Each entry is the top of a page. The leading 0 means that even an empty document has one page.
  std::vector<int> cuts{0};
  // Without a positive height the loop below could never move down the document.
  if (pageHeight <= 0) return cuts;
  // The rules from the strictest to the loosest; a page takes the first that leaves it a cut.
  const std::vector<TPagedInterval> tiers[] = {
      PagedMergedIntervals(
          boxes, {TKind::Word, TKind::Image, TKind::Float, TKind::Cell, TKind::AvoidInside}),
      PagedMergedIntervals(boxes, {TKind::Word, TKind::Image, TKind::Float}),
      PagedMergedIntervals(boxes, {TKind::Word, TKind::Image}),
  };
  // The strictest tier holds every kind of content box, so its lowest bottom is where the content
  // ends.
  int contentBottom = 0;
  for (const TPagedInterval& interval : tiers[0])
    contentBottom = std::max(contentBottom, interval.Bottom);
  // A forced break with nothing after it makes no empty page.
  std::vector<int> forced;
  // Breaks at the very top are dropped too, since page one starts there anyway.
  for (const THTMLBreakBox& box : boxes)
    if ((box.Kind == TKind::Before || box.Kind == TKind::After) && box.Top > 0 &&
        box.Top < contentBottom && box.Top < documentHeight)
      forced.push_back(box.Top);
  std::sort(forced.begin(), forced.end());
  int top = 0;
  while (true) {
    // Held in 64 bits, because top plus page height may pass the int range in a very tall
    // document.
    const std::int64_t limit64 = static_cast<std::int64_t>(top) + pageHeight;
    // Looks strictly below the current top, so several breaks at one position make a single cut.
    // With pages of 100, a forced break at 60 ends the first page there and the next may reach
    // 160.
    const auto nextForced = std::upper_bound(forced.begin(), forced.end(), top);
    if (nextForced != forced.end() && *nextForced <= limit64) {
      top = *nextForced;
      cuts.push_back(top);
      continue;
    }
    // The rest fits on the current page, so no cut is added at the document's end.
    if (limit64 >= documentHeight) break;
    const int limit = static_cast<int>(limit64);
    // Kept when no tier offers a cut below the top, as with an image taller than the page: the cut
    // then goes through it. The limit is always past the top, so the loop ends.
    int next = limit;
    // With pages of 100 from top 0, a cell [0, 150] and a word [90, 110], the strictest tier
    // offers only 0; the next one ignores cells and cuts at 90.
    for (const auto& tier : tiers) {
      const int cut = PagedCutAtOrAbove(tier, limit);
      if (cut > top) {
        next = cut;
        break;
      }
    }
    top = next;
    cuts.push_back(top);
  }
  return cuts;
}

THTMLPagedDocument::THTMLPagedDocument(const std::string& html, const THTMLPageOptions& options,
                                       bool record)
    : FDocument(std::make_unique<THTMLEngineDocument>(THTMLMedia::Print)), FOptions(options) {
  SetHTMLImageSource(*FDocument, options.Images);
  FDocument->Load(html);
  // Content that cannot shrink to this width makes Width() larger, and the page setup is reckoned
  // from that.
  FDocument->Layout(kHTMLPrintWidth);
  // Free text held on one line by non-breaking spaces would make every page tiny.
  if (FDocument->Width() > 2 * kHTMLPrintWidth) {
    const std::string breakable = PagedFreeTextBreakable(FDocument->GatedHTML());
    if (breakable != FDocument->GatedHTML()) {
      // Loaded a second time only if a space was really replaced; the setup below then sees the
      // new width and height.
      FDocument->Load(breakable);
      FDocument->Layout(kHTMLPrintWidth);
    }
  }
  FSetup = HTMLPageSetupFor(FDocument->Width(), FDocument->Height(), options.SinglePage);
  // The bands are measured at the final page width and before the cuts, since their heights decide
  // how much body a page holds.
  FSetup.HeaderHeight = PagedBandHeight(options, options.Header, FSetup.PageWidth);
  FSetup.FooterHeight = PagedBandHeight(options, options.Footer, FSetup.PageWidth);
  const int shortest = FSetup.PageHeight / kPagedMinimumBodyShare;
  if (FSetup.PageHeight - FSetup.HeaderHeight - FSetup.FooterHeight < shortest) {
    // With a page of 1000 the body keeps at least 250, so each band may take 375: a header of 600
    // and a footer of 300 become 375 and 300, leaving 325.
    FSetup.HeaderHeight = std::min(FSetup.HeaderHeight, (FSetup.PageHeight - shortest) / 2);
    FSetup.FooterHeight = std::min(FSetup.FooterHeight, (FSetup.PageHeight - shortest) / 2);
  }
  FCuts = HTMLPageCuts(FDocument->BreakBoxes(), FDocument->Height(),
                       FSetup.PageHeight - FSetup.HeaderHeight - FSetup.FooterHeight);
  // Needed only for drawing; a document made without it can still give its page count, slices and
  // links.
  if (record) FDocument->Record();
}

THTMLPagedDocument::~THTMLPagedDocument() = default;

THTMLPageSetup THTMLPagedDocument::Setup() const {
  return FSetup;
}

std::int32_t THTMLPagedDocument::PageCount() const {
  return static_cast<std::int32_t>(FCuts.size());
}

THTMLPageRect THTMLPagedDocument::PageSlice(std::int32_t page) const {
  if (page < 0 || page >= PageCount()) return {};
  const auto index = static_cast<std::size_t>(page);
  // A page ends where the next begins, and the last one at the document's end.
  const int bottom = index + 1 < FCuts.size() ? FCuts[index + 1] : FDocument->Height();
  return {0, FCuts[index], FSetup.PageWidth, std::max(0, bottom - FCuts[index])};
}

std::vector<THTMLPageLink> THTMLPagedDocument::PageLinks(std::int32_t page) const {
  std::vector<THTMLPageLink> links;
  const THTMLPageRect slice = PageSlice(page);
  if (slice.Height <= 0) return links;
  const QRect area(0, slice.Top, std::max(FSetup.PageWidth, FDocument->Width()), slice.Height);
  for (const THTMLLinkBox& link : FDocument->Links()) {
    // A link across a cut appears on both pages, each with its own part: a box from 990 to 1010
    // cut at 1000 gives 10 pixels to each.
    const QRect shown = link.Box.intersected(area);
    if (shown.isEmpty()) continue;
    // From document to page coordinates: with the slice starting at 1000 and a header of 50, a
    // link at 1200 lands at 250.
    links.push_back({link.Href,
                     link.Target,
                     {shown.left(), shown.top() - slice.Top + FSetup.HeaderHeight, shown.width(),
                      shown.height()},
                     page});
  }
  return links;
}

THTMLBitmap THTMLPagedDocument::RenderPage(std::int32_t page, std::int32_t width) {
  if (page < 0 || page >= PageCount() || width <= 0 || FSetup.PageWidth <= 0) return {};
  const double scale = static_cast<double>(width) / FSetup.PageWidth;
  const auto height = static_cast<int>(std::lround(FSetup.PageHeight * scale));
  // The product is taken in 64 bits and checked before the image is allocated.
  if (static_cast<std::int64_t>(width) * height > kHTMLMaxImagePixels || height <= 0) return {};
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  DrawPage(painter, page);
  painter.end();
  return HTMLBitmapFromImage(image);
}

void THTMLPagedDocument::DrawPage(QPainter& painter, std::int32_t page) const {
  if (page < 0 || page >= PageCount()) return;
  const THTMLPageRect slice = PageSlice(page);
  painter.save();
  // Pages count from 0 here, while the header and footer sources count from 1.
  PagedDrawBand(painter, FOptions, FOptions.Header, page + 1, PageCount(), 0, FSetup.PageWidth,
                FSetup.HeaderHeight);
  painter.save();
  // Brings the slice's top to just under the header: with a header of 50, document row 1000 of a
  // slice starting there is drawn at 50.
  painter.translate(0, FSetup.HeaderHeight - slice.Top);
  const QRect area(0, slice.Top, FSetup.PageWidth, slice.Height);
  // Set after the translate, so it is in document pixels; it keeps the neighbouring pages' content
  // out of the header and footer.
  painter.setClipRect(area);
  PagedReplay(painter, *FDocument, area);
  painter.restore();
  // Placed from the page's bottom edge, so it stays there when a slice is shorter than the body.
  PagedDrawBand(painter, FOptions, FOptions.Footer, page + 1, PageCount(),
                FSetup.PageHeight - FSetup.FooterHeight, FSetup.PageWidth, FSetup.FooterHeight);
  painter.restore();
}

}  // namespace halyard
