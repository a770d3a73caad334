// Shared pieces of the HL7-aware screens' tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "html/UDisplaySegment.h"

namespace halyard {

// A PDF document of `pages` pages, each with one line of text.
std::string TestPDFDocument(int pages);

// A display-segment list of the kinds and HTML given, in order.
TRef<IDisplaySegmentList> TestDisplaySegments(
    const std::vector<std::pair<TDisplaySegmentType, std::string>>& segments);

// A short RTF letter of `paragraphs` paragraphs.
std::string TestRTFLetter(int paragraphs);

}  // namespace halyard
