// QPdfWriter draws the pages; it writes no link areas from a painter, so the links go back to the
// caller beside the PDF.
#include "htmlview_ui/HTMLPDFWriter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "htmlview_ui/HTMLPagination.h"

namespace halyard {

namespace {

// One point is 1/72 inch, so a 300-dpi pixel is 0.24 points and the 2480-pixel page width comes to
// 595.2.
constexpr double kHTMLPDFPointsPerPixel = 72.0 / 300.0;

// Repeats the inset and scale that the painter gets in WriteHTMLPagesAsPDF; if either changes
// there alone, the link areas drift off the drawn text. At scale 2, pixel 100 becomes (150 + 200)
// * 0.24 = 84 points, counted from the left or top edge.
double HTMLPDFPoints(int documentPixels, double scale) {
  return (kHTMLPDFPageInset + std::round(documentPixels * scale)) * kHTMLPDFPointsPerPixel;
}

}  // namespace

double HTMLPDFPageScale(int pageWidth, int pageHeight) {
  if (pageWidth <= 0 || pageHeight <= 0) return 1;
  // The smaller ratio wins, so both sides fit: a 1090 × 2000 page gives min(2180 / 1090, 3208 /
  // 2000) = 1.604.
  return std::min(static_cast<double>(kHTMLPDFPageWidth - 2 * kHTMLPDFPageInset) / pageWidth,
                  static_cast<double>(kHTMLPDFPageHeight - 2 * kHTMLPDFPageInset) / pageHeight);
}

THTMLPDFPages WriteHTMLPagesAsPDF(THTMLPagedDocument& document, const THTMLPDFOptions& options) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const THTMLPageSetup setup = document.Setup();
  const double scale = HTMLPDFPageScale(setup.PageWidth, setup.PageHeight);
  THTMLPDFPages pages;
  {
    // The inner block destroys the painter and then the writer before the buffer is closed and its
    // bytes are copied.
    QPdfWriter writer(&buffer);
    // Makes one painter unit a 300-dpi pixel, the unit of the inset and the page constants.
    writer.setResolution(300);
    if (options.PDFA1b) writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    // Zero margins put the painter's origin at the paper's corner; the inset is applied once, by
    // the translate below.
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QString::fromStdString(options.Title));
    writer.setCreator(QString::fromStdString(options.Creator));
    QPainter painter;
    if (!painter.begin(&writer)) throw Exception("Unable to start the PDF document");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const std::int32_t pageCount = std::min(document.PageCount(), kMaxHTMLPDFPages);
    if (pageCount < document.PageCount())
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(2, "WriteHTMLPagesAsPDF",
                        Format(kHTMLPDFPagesCut, {pageCount, document.PageCount()}));
    for (std::int32_t page = 0; page < pageCount; ++page) {
      // The writer already stands on its first page when painting begins, so a call for page 0
      // would leave a blank sheet in front.
      if (page > 0) writer.newPage();
      painter.save();
      painter.translate(kHTMLPDFPageInset, kHTMLPDFPageInset);
      painter.scale(scale, scale);
      document.DrawPage(painter, page);
      painter.restore();
      // The boxes are in page pixels with the header's height already added, so they need only the
      // page's own transform.
      for (const THTMLPageLink& link : document.PageLinks(page))
        pages.Links.push_back({page, HTMLPDFPoints(link.Box.Left, scale),
                               HTMLPDFPoints(link.Box.Top, scale),
                               HTMLPDFPoints(link.Box.Left + link.Box.Width, scale),
                               HTMLPDFPoints(link.Box.Top + link.Box.Height, scale), link.Url});
    }
    painter.end();
  }
  buffer.close();
  pages.Pdf.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return pages;
}

THTMLPDFPages WriteHTMLAsPDF(const std::string& html, const THTMLPageOptions& pageOptions,
                             const THTMLPDFOptions& options) {
  // Recording is asked for because DrawPage replays the display list.
  THTMLPagedDocument document(html, pageOptions, true);
  return WriteHTMLPagesAsPDF(document, options);
}

THTMLPDFPages THTMLPDFWriter::WritePagesAsPDF(IHTMLPagedDocument& pages,
                                              const THTMLPDFOptions& options) {
  // Drawing needs DrawPage of the concrete class, so pages from another implementation of the
  // interface are refused.
  auto* document = dynamic_cast<THTMLPagedDocument*>(&pages);
  if (document == nullptr) throw Exception("Pages not made by the HTML engine");
  return WriteHTMLPagesAsPDF(*document, options);
}

}  // namespace halyard
