// A4 PDF documents drawn by the engine: each page of a paged document replayed from its one
// recording onto a PDF page, with the links drawn on it, for the document builders above to
// finish (link areas, document information).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/seams/HTMLPDFWriterIntf.h"
#include "html/seams/HTMLPageRendererIntf.h"

namespace halyard {

class THTMLPagedDocument;

// Page geometry of every PDF page: A4 at 300 dots per inch, the page's picture half an inch from
// the left and top edges and scaled by one factor to fit 300 pixels short of each side.
inline constexpr int kHTMLPDFPageWidth = 2480;
inline constexpr int kHTMLPDFPageHeight = 3508;
inline constexpr int kHTMLPDFPageInset = 150;
// A PDF holds at most this many pages; a document that runs past them is cut, as a picture is
// cut at its greatest height, and the cut is logged.
inline constexpr std::int32_t kMaxHTMLPDFPages = 1000;
inline constexpr const char* kHTMLPDFPagesCut = "PDF output cut at %d of %d pages";

// The scale of a page `pageWidth` × `pageHeight` document pixels on a PDF page.
double HTMLPDFPageScale(int pageWidth, int pageHeight);

// The document's pages as one PDF, each with its header and footer: A4, portrait (wide pages
// are scaled onto it), Flate-compressed streams, PDF/A-1b when asked.
THTMLPDFPages WriteHTMLPagesAsPDF(THTMLPagedDocument& document,
                                  const THTMLPDFOptions& options = {});

// The HTML paginated with `pageOptions` and written as PDF.
THTMLPDFPages WriteHTMLAsPDF(const std::string& html, const THTMLPageOptions& pageOptions,
                             const THTMLPDFOptions& options = {});

// The writer installed for the layers below (RegisterHTMLView).
class THTMLPDFWriter : public TebInterfacedObject, public virtual IHTMLPDFWriter {
 public:
  THTMLPDFPages WritePagesAsPDF(IHTMLPagedDocument& pages,
                                const THTMLPDFOptions& options) override;
};

}  // namespace halyard
