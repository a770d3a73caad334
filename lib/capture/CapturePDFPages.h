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

}  // namespace halyard
