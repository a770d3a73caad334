// Shared pieces of the HL7-aware screens' tests.
#pragma once

#include <string>

namespace halyard {

// A PDF document of `pages` pages, each with one line of text.
std::string TestPDFDocument(int pages);

// A short RTF letter of `paragraphs` paragraphs.
std::string TestRTFLetter(int paragraphs);

}  // namespace halyard
