// QPdfWriter draws the pages; the link areas and the document information are added afterwards,
// since QPdfWriter writes neither from a painter.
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
#include "core/Streams.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/HTMLPagination.h"
#include "images/ResultPDFOutput.h"

namespace halyard {

namespace {

constexpr double kHTMLPDFPointsPerPixel = 72.0 / 300.0;

double HTMLPDFPoints(int documentPixels, double scale) {
  return (kHTMLPDFPageInset + std::round(documentPixels * scale)) * kHTMLPDFPointsPerPixel;
}

}  // namespace

double HTMLPDFPageScale(int pageWidth, int pageHeight) {
  if (pageWidth <= 0 || pageHeight <= 0) return 1;
  return std::min(static_cast<double>(kHTMLPDFPageWidth - 2 * kHTMLPDFPageInset) / pageWidth,
                  static_cast<double>(kHTMLPDFPageHeight - 2 * kHTMLPDFPageInset) / pageHeight);
}

std::string WriteHTMLPagesAsPDF(THTMLPagedDocument& document, const TPDFDocumentInfo& info) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const THTMLPageSetup setup = document.Setup();
  const double scale = HTMLPDFPageScale(setup.PageWidth, setup.PageHeight);
  std::vector<TPDFLinkArea> links;
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    if (info.PDFA1b) writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QString::fromStdString(info.Title));
    writer.setCreator(QString::fromStdString(info.Creator));
    QPainter painter;
    if (!painter.begin(&writer)) throw Exception("Unable to start the PDF document");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const THTMLEngineDocument& engine = document.Document();
    const auto& controls = engine.Controls();
    for (std::int32_t page = 0; page < document.PageCount(); ++page) {
      if (page > 0) writer.newPage();
      const THTMLPageRect slice = document.PageSlice(page);
      painter.save();
      painter.translate(kHTMLPDFPageInset, kHTMLPDFPageInset);
      painter.scale(scale, scale);
      painter.translate(0, setup.HeaderHeight - slice.Top);
      const QRect area(0, slice.Top, setup.PageWidth, slice.Height);
      painter.setClipRect(area);
      engine.DisplayList().Replay(
          painter, area, [&controls](QPainter& target, int index, const QRect& box) {
            PaintHTMLPlainControl(target, controls[static_cast<std::size_t>(index)], box);
          });
      painter.restore();
      for (const THTMLPageLink& link : document.PageLinks(page))
        links.push_back({page, HTMLPDFPoints(link.Box.Left, scale),
                         HTMLPDFPoints(link.Box.Top, scale),
                         HTMLPDFPoints(link.Box.Left + link.Box.Width, scale),
                         HTMLPDFPoints(link.Box.Top + link.Box.Height, scale), link.Url});
    }
    painter.end();
  }
  buffer.close();
  return FinishResultPDF(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                         links, info);
}

void WriteHTMLAsPDF(const std::string& html, const THTMLPageOptions& options, TStream& stream,
                    const TPDFDocumentInfo& info) {
  THTMLPagedDocument document(html, options, true);
  const std::string pdf = WriteHTMLPagesAsPDF(document, info);
  stream.WriteBuffer(pdf.data(), static_cast<std::int64_t>(pdf.size()));
}

}  // namespace halyard
