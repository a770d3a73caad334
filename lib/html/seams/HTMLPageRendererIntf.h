// The seam through which code below the user-interface layer has an HTML document drawn as a
// picture or put on A4 pages: the display library installs the renderer, pages and document
// builders ask for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// A drawn document: `Width` × `Height` pixels, each 0xAARRGGBB, row after row from the top.
struct THTMLBitmap {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// The print width: documents are laid out this many pixels wide for A4 pages, and a page is
// never narrower.
inline constexpr std::int32_t kHTMLPrintWidth = 872;
// An A4 page's proportion, height to width (3412 / 2384 portrait, the inverse landscape).
inline constexpr std::int32_t kHTMLPageProportionLong = 3412;
inline constexpr std::int32_t kHTMLPageProportionShort = 2384;

// The bytes of an image by the name the document uses (an "hl7://" name keeps its prefix and
// has the rest URL-decoded: "hl7://a%20b.png" is asked as "hl7://a b.png"); false when there is
// none, and the image stays empty.
using THTMLImageSource = std::function<bool(const std::string& name, std::string& bytes)>;

struct THTMLPageRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// A link drawn on a page: its address and target as the document gave them, and where it is in
// page pixels (from the page's top-left corner, header included).
struct THTMLPageLink {
  std::string Url;
  std::string Target;
  THTMLPageRect Box;
  std::int32_t Page = 0;  // from 0
};

struct THTMLPageOptions {
  // The document's width ratio to the print width is the print scale in every case; otherwise
  // only when it lies above 1 and at most 2.
  bool SinglePage = false;
  // A header or footer for page `page` (from 1) of `pageCount`: a small document laid out at the
  // page's width on every page; empty text for none. The band it takes is as tall as page 1's.
  std::function<std::string(std::int32_t page, std::int32_t pageCount)> Header;
  std::function<std::string(std::int32_t page, std::int32_t pageCount)> Footer;
  // The document's images; asked while the document and its bands are laid out.
  THTMLImageSource Images;
};

// How a document lies on its pages, in document pixels.
struct THTMLPageSetup {
  std::int32_t DocumentWidth = 0;  // laid out at the print width: at least that
  std::int32_t DocumentHeight = 0;
  bool Landscape = false;  // wider than the print width and wider than tall
  double PrintScale = 1;   // the width ratio, rounded up to two decimals, where it applies
  std::int32_t PageWidth = 0;
  std::int32_t PageHeight = 0;  // header and footer included
  std::int32_t HeaderHeight = 0;
  std::int32_t FooterHeight = 0;
};

// A document laid out and recorded once and cut into A4 pages; pages are drawn from that one
// recording. Used by one thread at a time.
class IHTMLPagedDocument : public virtual IInterface {
 public:
  virtual THTMLPageSetup Setup() const = 0;
  virtual std::int32_t PageCount() const = 0;
  // The document rows that page `page` (from 0) shows: from `Top` for `Height` pixels.
  virtual THTMLPageRect PageSlice(std::int32_t page) const = 0;
  // The links drawn on page `page`, in document order.
  virtual std::vector<THTMLPageLink> PageLinks(std::int32_t page) const = 0;
  // Page `page` drawn on white, scaled to `width` pixels wide and as tall as the page's
  // proportion makes it (header and footer with it). Nothing for a page out of range or a
  // picture that cannot be made.
  virtual THTMLBitmap RenderPage(std::int32_t page, std::int32_t width) = 0;
};

class IHTMLPageRenderer : public virtual IInterface {
 public:
  // Lays the document out `width` pixels wide (clamped as the engine clamps every layout) and
  // draws it on white, as tall as its content but at most `maxHeight` pixels (no limit when
  // `maxHeight` is 0 or less). One document per call; safe on any thread, and the same call
  // gives the same pixels on every thread.
  virtual THTMLBitmap RenderAsBitmap(const std::string& html, std::int32_t width,
                                     std::int32_t maxHeight) = 0;
  // The same with the document's images from `images`.
  virtual THTMLBitmap RenderAsBitmap(const std::string& html, std::int32_t width,
                                     std::int32_t maxHeight, const THTMLImageSource& images) = 0;
  // Lays the document out at the print width for print media and cuts it into A4 pages: at
  // table rows, blocks or between lines, never through a word, an image or a float, honouring
  // `page-break-before`, `page-break-after` and `page-break-inside` and the "pagebreak" class.
  // Safe on any thread.
  virtual TRef<IHTMLPagedDocument> Paginate(const std::string& html,
                                            const THTMLPageOptions& options) = 0;
  // The number of pages `Paginate` would make, without drawing anything.
  virtual std::int32_t CountPages(const std::string& html, const THTMLPageOptions& options) = 0;
};

// The display library installs its renderer; null removes it.
void SetHTMLPageRenderer(TRef<IHTMLPageRenderer> renderer);
// The installed renderer, or null.
TRef<IHTMLPageRenderer> HTMLPageRenderer();

}  // namespace halyard
