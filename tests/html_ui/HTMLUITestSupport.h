// Shared pieces of the HL7-aware screens' tests.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "html/pages/UDisplaySegment.h"
#include "html/pages/UHTMLPageIntf.h"

namespace halyard {

// A PDF document of `pages` pages, each with one line of text.
std::string TestPDFDocument(int pages);

// A display-segment list of the kinds and HTML given, in order.
TRef<IDisplaySegmentList> TestDisplaySegments(
    const std::vector<std::pair<TDisplaySegmentType, std::string>>& segments);

// A short RTF letter of `paragraphs` paragraphs.
std::string TestRTFLetter(int paragraphs);

// The bytes of a page's picture for the viewer's image provider; nothing when the page has none.
std::optional<QByteArray> PageImageBytes(IHTMLPage& page, const std::string& name);

}  // namespace halyard
