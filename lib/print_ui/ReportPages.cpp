/*
 * Lays a report body out once, cuts it into page-high slices, and replays the recorded drawing of
 * one slice at a time between a header and a footer band. Two units run through the code: document
 * pixels for the body and its cuts, page pixels (96 to the inch) for margins, bands and the
 * finished page, with PrintScale as the ratio between them. The constructor does the layout, the
 * cutting and the recording; preview pictures and printing both go through DrawPage, which scales
 * and clips the slice. Header and Footer are asked at drawing time, so they have to be set before
 * the first page is drawn.
 */
#include "print_ui/ReportPages.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/HTMLPagination.h"

namespace halyard {

namespace {

constexpr double kReportPixelsPerCm = 96 / 2.54;
// The bands keep this much of the page edge clear.
constexpr double kReportBandInset = 0.1 * kReportPixelsPerCm;
// Band layouts kept: a header and the footers of the pages drawn last.
constexpr std::size_t kReportBandCacheSize = 8;

// The recording refers to controls by index, so the callback looks each one up in the same
// document's list; `area` is in that document's own pixels.
void ReportReplay(QPainter& painter, const THTMLEngineDocument& document, const QRect& area) {
  const auto& controls = document.Controls();
  document.DisplayList().Replay(
      painter, area, [&controls](QPainter& target, int index, const QRect& box) {
        PaintHTMLPlainControl(target, controls[static_cast<std::size_t>(index)], box);
      });
}

}  // namespace

TReportPages::TReportPages(const std::string& bodyHTML, const TReportPageLayout& layout,
                           THTMLImageSource images)
    : FLayout(layout),
      FImages(std::move(images)),
      FBody(std::make_unique<THTMLEngineDocument>(THTMLMedia::Print)) {
  // The scale is a divisor when pages are drawn and links are placed, so zero or less is replaced
  // by 1.
  if (FLayout.PrintScale <= 0) FLayout.PrintScale = 1;
  const double printable =
      kReportPageWidth - (FLayout.MarginLeft + FLayout.MarginRight) * kReportPixelsPerCm;
  const double tall =
      kReportPageHeight - (FLayout.MarginTop + FLayout.MarginBottom) * kReportPixelsPerCm;
  // With the default layout the printable width is 793.7 - 75.6 = 718.1 page pixels, times 1.25
  // gives a body 898 document pixels wide; the height is 1122.5 - 351.5 = 771.0, which gives 964
  // per page. Margins larger than the paper still leave 1 pixel.
  FBodyWidth = std::max(1, static_cast<int>(std::lround(printable * FLayout.PrintScale)));
  FBodyHeight = std::max(1, static_cast<int>(std::lround(tall * FLayout.PrintScale)));
  SetHTMLImageSource(*FBody, FImages);
  FBody->Load(bodyHTML);
  FBody->Layout(FBodyWidth);
  // Space below the last thing drawn (a body's bottom margin) makes no page of its own.
  const std::vector<THTMLBreakBox> boxes = FBody->BreakBoxes();
  int contentBottom = 0;
  // Before and After boxes are left out of the measure, so one lying below the content does not
  // lengthen the last page.
  for (const THTMLBreakBox& box : boxes)
    if (box.Kind != THTMLBreakBox::TKind::Before && box.Kind != THTMLBreakBox::TKind::After)
      contentBottom = std::max(contentBottom, box.Bottom);
  // With no measurable box the whole body height counts as used.
  const int used = contentBottom > 0 ? std::min(FBody->Height(), contentBottom) : FBody->Height();
  FCuts = HTMLPageCuts(boxes, used, FBodyHeight);
  FBody->Record();
}

TReportPages::~TReportPages() = default;

// A slice runs from its own cut to the next one; the last runs to the full body height and so
// takes in the trailing space that got no page. Cuts {0, 950} in a body 1200 high give page 1 the
// top 950 and the height 250. Out of range gives an empty rectangle.
THTMLPageRect TReportPages::PageSlice(std::int32_t page) const {
  if (page < 0 || page >= PageCount()) return {};
  const auto index = static_cast<std::size_t>(page);
  const int bottom = index + 1 < FCuts.size() ? FCuts[index + 1] : FBody->Height();
  return {0, FCuts[index], FBodyWidth, std::max(0, bottom - FCuts[index])};
}

std::vector<THTMLPageLink> TReportPages::PageLinks(std::int32_t page) const {
  std::vector<THTMLPageLink> links;
  const THTMLPageRect slice = PageSlice(page);
  if (slice.Height <= 0) return links;
  const QRect area(0, slice.Top, FBodyWidth, slice.Height);
  const double left = FLayout.MarginLeft * kReportPixelsPerCm;
  const double top = FLayout.MarginTop * kReportPixelsPerCm;
  const double factor = 1 / FLayout.PrintScale;
  for (const THTMLLinkBox& link : FBody->Links()) {
    // A link that crosses a cut is listed on both pages, each time with just the part visible
    // there.
    const QRect shown = link.Box.intersected(area);
    if (shown.isEmpty()) continue;
    // Document pixels are divided by the scale and moved by the margins. With the default layout,
    // a link 100 from the left and 50 below the cut lands at 37.8 + 80 = 118 across and 287.2 + 40
    // = 327 down.
    links.push_back(
        {link.Href,
         link.Target,
         {static_cast<std::int32_t>(std::lround(left + shown.left() * factor)),
          static_cast<std::int32_t>(std::lround(top + (shown.top() - slice.Top) * factor)),
          static_cast<std::int32_t>(std::lround(shown.width() * factor)),
          static_cast<std::int32_t>(std::lround(shown.height() * factor))},
         page});
  }
  return links;
}

const THTMLEngineDocument& TReportPages::Band(const std::string& html, int width) const {
  // A header is usually the same on every page: it is laid out once.
  const std::string key = std::to_string(width) + '\n' + html;
  auto found = FBands.find(key);
  if (found == FBands.end()) {
    // The whole cache is dropped when full, so a returned reference holds only until the next call
    // that lays out a new band. DrawBand finishes with its band before another is asked for.
    if (FBands.size() >= kReportBandCacheSize) FBands.clear();
    auto band = std::make_unique<THTMLEngineDocument>(THTMLMedia::Print);
    SetHTMLImageSource(*band, FImages);
    band->Load(html);
    band->Layout(width);
    band->Record();
    found = FBands.emplace(key, std::move(band)).first;
  }
  return *found->second;
}

void TReportPages::DrawBand(QPainter& painter, const TReportBandSource& source, std::int32_t page,
                            double left, double top, double width, double height) const {
  // A margin no deeper than the band inset leaves no height, and the band is skipped without
  // asking its source.
  if (!source || width <= 0 || height <= 0) return;
  const std::string html = source(page + 1, PageCount());
  if (html.empty()) return;
  const int bandWidth = static_cast<int>(std::lround(width));
  const THTMLEngineDocument& band = Band(html, bandWidth);
  const QRect area(0, 0, bandWidth, static_cast<int>(std::lround(height)));
  painter.save();
  painter.translate(left, top);
  // Text taller than the band is cut off here rather than running into the body; intersecting
  // keeps a clip the caller has already set.
  painter.setClipRect(area, Qt::IntersectClip);
  ReportReplay(painter, band, area);
  painter.restore();
}

void TReportPages::DrawPage(QPainter& painter, std::int32_t page) const {
  if (page < 0 || page >= PageCount()) return;
  const double marginTop = FLayout.MarginTop * kReportPixelsPerCm;
  const double marginLeft = FLayout.MarginLeft * kReportPixelsPerCm;
  const double marginBottom = FLayout.MarginBottom * kReportPixelsPerCm;
  const double bodyWidth = kReportPageWidth - marginLeft - FLayout.MarginRight * kReportPixelsPerCm;
  // The header spans the paper's width less the insets, while the footer below keeps to the body's
  // width between the side margins.
  DrawBand(painter, Header, page, kReportBandInset, kReportBandInset,
           kReportPageWidth - 2 * kReportBandInset, marginTop - kReportBandInset);
  const THTMLPageRect slice = PageSlice(page);
  painter.save();
  // The order matters: the margin shift is in page pixels, and the shift that brings the slice's
  // top row to the margin comes after the scaling because it is in document pixels.
  painter.translate(marginLeft, marginTop);
  painter.scale(1 / FLayout.PrintScale, 1 / FLayout.PrintScale);
  painter.translate(0, -slice.Top);
  const QRect area(0, slice.Top, FBodyWidth, slice.Height);
  painter.setClipRect(area, Qt::IntersectClip);
  ReportReplay(painter, *FBody, area);
  painter.restore();
  DrawBand(painter, Footer, page, marginLeft, kReportPageHeight - marginBottom + kReportBandInset,
           bodyWidth, marginBottom - kReportBandInset);
}

QImage TReportPages::RenderPage(std::int32_t page, int width) const {
  if (page < 0 || page >= PageCount() || width <= 0) return {};
  // A width of 794 gives a scale of about 1.0004 and a height of 1123.
  const double scale = width / kReportPageWidth;
  QImage image(width, static_cast<int>(std::lround(kReportPageHeight * scale)),
               QImage::Format_ARGB32);
  // QImage is null when its memory could not be had, and a painter cannot draw on it.
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  DrawPage(painter, page);
  return image;
}

bool TReportPages::Print(QPagedPaintDevice& device, std::int32_t fromPage, std::int32_t toPage,
                         const std::function<bool(std::int32_t page)>& pageEvent) const {
  const std::int32_t first = std::max(fromPage, 1);
  const std::int32_t last = std::min(toPage, PageCount());
  // An empty range counts as finished: the device is not opened and the page event is not asked.
  if (first > last) return true;
  QPainter painter;
  // The formatting step is asked about before begin(), so stopping here starts nothing on the
  // device.
  if (pageEvent && pageEvent(0)) return false;
  if (!painter.begin(&device)) return false;
  const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
  // Page pixels are stretched to the device's full paper width: A4 at 600 dots per inch is about
  // 4960 dots across, a factor of about 6.25.
  const double scale = full.width() / kReportPageWidth;
  bool finished = true;
  for (std::int32_t page = first; page <= last; ++page) {
    if (pageEvent && pageEvent(page)) {
      finished = false;
      break;
    }
    // begin() has already opened the first page, so only the later ones need a new one.
    if (page > first) device.newPage();
    painter.save();
    painter.scale(scale, scale);
    DrawPage(painter, page - 1);
    painter.restore();
  }
  painter.end();
  return finished;
}

TReportPagedDocument::TReportPagedDocument(std::unique_ptr<TReportPages> pages)
    : FPages(std::move(pages)) {}

THTMLPageSetup TReportPagedDocument::Setup() const {
  const TReportPageLayout& layout = FPages->Layout();
  THTMLPageSetup setup;
  const THTMLPageRect last = FPages->PageSlice(FPages->PageCount() - 1);
  // The document's size is in document pixels, while the page, header and footer sizes below are
  // in page pixels: 794 by 1123, 287 and 64 with the default margins.
  setup.DocumentWidth = FPages->PageSlice(0).Width;
  setup.DocumentHeight = last.Top + last.Height;
  setup.PrintScale = layout.PrintScale;
  setup.PageWidth = static_cast<std::int32_t>(std::lround(kReportPageWidth));
  setup.PageHeight = static_cast<std::int32_t>(std::lround(kReportPageHeight));
  setup.HeaderHeight =
      static_cast<std::int32_t>(std::lround(layout.MarginTop * kReportPixelsPerCm));
  setup.FooterHeight =
      static_cast<std::int32_t>(std::lround(layout.MarginBottom * kReportPixelsPerCm));
  return setup;
}

THTMLBitmap TReportPagedDocument::RenderPage(std::int32_t page, std::int32_t width) {
  const QImage image = FPages->RenderPage(page, width);
  return image.isNull() ? THTMLBitmap{} : HTMLBitmapFromImage(image);
}

}  // namespace halyard
