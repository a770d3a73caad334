// Small PDF documents for the capture tests.
#pragma once

#include <string>

namespace halyard {

// A document of `pages` pages, page n saying "Page n".
std::string CaptureTestPDF(int pages);

}  // namespace halyard
