// The pages of a captured PDF job through qpdf: the first page split off for the page handler,
// and the returned page put back in its place. This unit sees only the standard library (qpdf's
// headers build as C++17 only with the clang in use) and raises std::runtime_error.
#pragma once

#include <string>

namespace halyard {

// The number of pages; raises when the document cannot be read.
int CapturePDFPageCount(const std::string& pdf);
// A document of the job's first page alone; raises when the job cannot be read or has no pages.
std::string CaptureFirstPDFPage(const std::string& pdf);
// The job with the first page of `firstPage` in place of its own first page, the others kept.
std::string CaptureReplaceFirstPDFPage(const std::string& pdf, const std::string& firstPage);

// A page's media box in points.
struct TCapturePDFBox {
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};
// The media box of the first page; raises when there is none.
TCapturePDFBox CaptureFirstPDFPageBox(const std::string& pdf);
// The document with the first page of `overlay` drawn over its first page, fitted to that page's
// media box; the page's own content is kept as it is.
std::string CaptureOverlayFirstPDFPage(const std::string& pdf, const std::string& overlay);
// The first page alone, with the document information's title and creator set.
std::string CaptureFirstPDFPageWithInfo(const std::string& pdf, const std::string& title,
                                        const std::string& creator);

}  // namespace halyard
