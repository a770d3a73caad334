// The seam through which code below the user-interface layer has the A4 pages of a paged
// document written as one PDF: the display library installs its writer, the document builders
// ask for it.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "html/seams/HTMLPageRendererIntf.h"
#include "html/seams/PDFLinkArea.h"

namespace halyard {

struct THTMLPDFOptions {
  std::string Title = "Generated document";
  std::string Creator = "Quandrel";
  bool PDFA1b = false;
};

// The PDF and every link of its pages, in page order. The writer draws no link areas: the
// caller puts in those it wants.
struct THTMLPDFPages {
  std::string Pdf;
  std::vector<TPDFLinkArea> Links;
};

class IHTMLPDFWriter : public virtual IInterface {
 public:
  // Every page of `pages` (made by the installed page renderer's Paginate), headers and footers
  // included, on its own A4 page. Raises for pages another renderer made.
  virtual THTMLPDFPages WritePagesAsPDF(IHTMLPagedDocument& pages,
                                        const THTMLPDFOptions& options) = 0;
};

// The display library installs its writer; null removes it.
void SetHTMLPDFWriter(TRef<IHTMLPDFWriter> writer);
// The installed writer, or null.
TRef<IHTMLPDFWriter> HTMLPDFWriter();

}  // namespace halyard
