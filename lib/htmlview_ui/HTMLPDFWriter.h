// A4 PDF documents drawn by the engine: each page of a paged document replayed from its one
// recording onto a PDF page, its https links made link areas, the document information written.
#pragma once

#include <string>

#include "html/HTMLPageRendererIntf.h"
#include "images/PDFDocuments.h"

namespace halyard {

class THTMLPagedDocument;
class TStream;

// Page geometry of every PDF page: A4 at 300 dots per inch, the page's picture half an inch from
// the left and top edges and scaled by one factor to fit 300 pixels short of each side.
inline constexpr int kHTMLPDFPageWidth = 2480;
inline constexpr int kHTMLPDFPageHeight = 3508;
inline constexpr int kHTMLPDFPageInset = 150;

// The scale of a page `pageWidth` × `pageHeight` document pixels on a PDF page.
double HTMLPDFPageScale(int pageWidth, int pageHeight);

// The document's pages as one PDF (A4, portrait, Flate-compressed streams; PDF/A-1b when `info`
// asks for it).
std::string WriteHTMLPagesAsPDF(THTMLPagedDocument& document, const TPDFDocumentInfo& info = {});

// The HTML paginated with `options` and written as PDF into `stream` from its position; nothing
// is written when drawing fails.
void WriteHTMLAsPDF(const std::string& html, const THTMLPageOptions& options, TStream& stream,
                    const TPDFDocumentInfo& info = {});

}  // namespace halyard
