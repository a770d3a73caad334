// A4 pages of an engine document: the page setup for a layout, the cuts between pages, and the
// paged document that draws each page as a slice of the one recording.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/seams/HTMLPageRendererIntf.h"
#include "htmlview_ui/HTMLEngine.h"

class QPainter;

namespace halyard {

// The document's images from a source of image bytes (none without one), "hl7://" names asked
// with their prefix, as the seam's callers expect.
void SetHTMLImageSource(THTMLEngineDocument& document, const THTMLImageSource& images);

// Orientation, print scale and page size for a document laid out at the print width; the header
// and footer heights are left at 0 for the caller, whose bands take their share of the page.
THTMLPageSetup HTMLPageSetupFor(int documentWidth, int documentHeight, bool singlePage);

// Where each page starts (the first at 0), for pages whose body holds `pageHeight` document
// pixels: a forced break that falls on the page wins; otherwise the lowest cut within the page
// that goes through no word, image, float, table cell or box kept whole. Where a page holds no
// such cut, cells and boxes kept whole may be cut, then floats, and last of all a word.
std::vector<int> HTMLPageCuts(const std::vector<THTMLBreakBox>& boxes, int documentHeight,
                              int pageHeight);

// The engine's paged document: one layout at the print width, one recording, pages replayed
// from slices of it with their headers and footers.
class THTMLPagedDocument : public TebInterfacedObject, public virtual IHTMLPagedDocument {
 public:
  // Lays `html` out and cuts it; `record` false gives the pages without drawing anything.
  THTMLPagedDocument(const std::string& html, const THTMLPageOptions& options, bool record);
  ~THTMLPagedDocument() override;

  THTMLPageSetup Setup() const override;
  std::int32_t PageCount() const override;
  THTMLPageRect PageSlice(std::int32_t page) const override;
  std::vector<THTMLPageLink> PageLinks(std::int32_t page) const override;
  THTMLBitmap RenderPage(std::int32_t page, std::int32_t width) override;
  // Page `page` (from 0) drawn in page pixels from the painter's origin: its header, its slice
  // of the recording clipped to it, its footer. The painter's state is kept.
  void DrawPage(QPainter& painter, std::int32_t page) const;

  const THTMLEngineDocument& Document() const { return *FDocument; }

 private:
  std::unique_ptr<THTMLEngineDocument> FDocument;
  THTMLPageOptions FOptions;
  THTMLPageSetup FSetup;
  std::vector<int> FCuts;
};

}  // namespace halyard
