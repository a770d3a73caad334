// A4 PDF documents drawn by the engine: each page of a paged document replayed from its one
// recording onto a PDF page, with the links drawn on it, for the document builders above to
// finish (link areas, document information).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/HTMLPageRendererIntf.h"
#include "html/PDFLinkArea.h"

namespace halyard {

class THTMLPagedDocument;

// Page geometry of every PDF page: A4 at 300 dots per inch, the page's picture half an inch from
// the left and top edges and scaled by one factor to fit 300 pixels short of each side.
inline constexpr int kHTMLPDFPageWidth = 2480;
inline constexpr int kHTMLPDFPageHeight = 3508;
inline constexpr int kHTMLPDFPageInset = 150;

struct THTMLPDFOptions {
  std::string Title = "Generated document";
  std::string Creator = "Quandrel";
  bool PDFA1b = false;
};

// The PDF and every link of its pages, in page order.
struct THTMLPDFPages {
  std::string Pdf;
  std::vector<TPDFLinkArea> Links;
};

// The scale of a page `pageWidth` × `pageHeight` document pixels on a PDF page.
double HTMLPDFPageScale(int pageWidth, int pageHeight);

// The document's pages as one PDF: A4, portrait (wide pages are scaled onto it), Flate-compressed
// streams, PDF/A-1b when asked.
THTMLPDFPages WriteHTMLPagesAsPDF(THTMLPagedDocument& document,
                                  const THTMLPDFOptions& options = {});

// The HTML paginated with `pageOptions` and written as PDF.
THTMLPDFPages WriteHTMLAsPDF(const std::string& html, const THTMLPageOptions& pageOptions,
                             const THTMLPDFOptions& options = {});

}  // namespace halyard
