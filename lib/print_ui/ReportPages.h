// The pages of a letter-style report: the body laid out once at the print scale's width and cut
// into A4 pages below a header band and above a footer band, each band a small document laid out
// for its page number. Pages are replayed from the one recording onto any painter: a printer
// (vector text), a PDF or a preview picture.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/seams/HTMLPageRendererIntf.h"

class QImage;
class QPainter;
class QPagedPaintDevice;

namespace halyard {

class THTMLEngineDocument;

// Margins in centimetres; the header is drawn in the top margin, the footer in the bottom one.
struct TReportPageLayout {
  double MarginTop = 7.6;
  double MarginLeft = 1.0;
  double MarginRight = 1.0;
  double MarginBottom = 1.7;
  // Document pixels per page pixel: 1.25 lays the body out a quarter wider than the printable
  // width, so it prints smaller.
  double PrintScale = 1.25;
};

// A4 in page pixels (96 to the inch).
inline constexpr double kReportPageWidth = 210.0 / 25.4 * 96;
inline constexpr double kReportPageHeight = 297.0 / 25.4 * 96;

using TReportBandSource = std::function<std::string(std::int32_t page, std::int32_t pageCount)>;

class TReportPages {
 public:
  TReportPages(const std::string& bodyHTML, const TReportPageLayout& layout,
               THTMLImageSource images);
  ~TReportPages();
  TReportPages(const TReportPages&) = delete;
  TReportPages& operator=(const TReportPages&) = delete;

  // Asked per page while it is drawn (page from 1).
  TReportBandSource Header;
  TReportBandSource Footer;

  const TReportPageLayout& Layout() const { return FLayout; }
  std::int32_t PageCount() const { return static_cast<std::int32_t>(FCuts.size()); }
  // The body rows page `page` (from 0) shows, in document pixels.
  THTMLPageRect PageSlice(std::int32_t page) const;
  // The body's links on page `page`, in page pixels.
  std::vector<THTMLPageLink> PageLinks(std::int32_t page) const;
  // Page `page` (from 0) in page pixels from the painter's origin; nothing out of range.
  void DrawPage(QPainter& painter, std::int32_t page) const;
  // The page on white, `width` pixels wide and as tall as A4 makes it.
  QImage RenderPage(std::int32_t page, int width) const;
  // Pages `fromPage` to `toPage` (from 1, clamped to the pages there are) onto a printer or PDF
  // writer, one device page each. `pageEvent` is asked before each page (true stops); false when
  // stopped.
  bool Print(QPagedPaintDevice& device, std::int32_t fromPage, std::int32_t toPage,
             const std::function<bool(std::int32_t page)>& pageEvent = nullptr) const;

 private:
  void DrawBand(QPainter& painter, const TReportBandSource& source, std::int32_t page, double left,
                double top, double width, double height) const;
  const THTMLEngineDocument& Band(const std::string& html, int width) const;

  TReportPageLayout FLayout;
  THTMLImageSource FImages;
  std::unique_ptr<THTMLEngineDocument> FBody;
  std::vector<int> FCuts;
  int FBodyWidth = 0;   // document pixels
  int FBodyHeight = 0;  // document pixels a page holds
  // Band documents by width and text, laid out and recorded.
  mutable std::map<std::string, std::unique_ptr<THTMLEngineDocument>> FBands;
};

// The pages as the page seam's paged document, for the TIFF and picture writers of the
// document builders (a TLinkMetafilePrinter holds it); the engine's own PDF writer takes only
// pages the engine paginated.
class TReportPagedDocument : public TebInterfacedObject, public virtual IHTMLPagedDocument {
 public:
  explicit TReportPagedDocument(std::unique_ptr<TReportPages> pages);

  THTMLPageSetup Setup() const override;
  std::int32_t PageCount() const override { return FPages->PageCount(); }
  THTMLPageRect PageSlice(std::int32_t page) const override { return FPages->PageSlice(page); }
  std::vector<THTMLPageLink> PageLinks(std::int32_t page) const override {
    return FPages->PageLinks(page);
  }
  THTMLBitmap RenderPage(std::int32_t page, std::int32_t width) override;
  const TReportPages& Pages() const { return *FPages; }

 private:
  std::unique_ptr<TReportPages> FPages;
};

}  // namespace halyard
