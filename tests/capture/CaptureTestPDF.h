// Small PDF documents for the capture tests.
#pragma once

#include <string>

namespace halyard {

// A document of `pages` pages, page n saying "Page n".
std::string CaptureTestPDF(int pages);
// A one-page A4 document drawing `content` with `font` (a font dictionary) as /F1; `pageEntries`
// go into the page dictionary (a /Rotate, a /CropBox).
std::string CaptureTestPDFPage(const std::string& content, const std::string& font,
                               const std::string& pageEntries = "");

}  // namespace halyard
