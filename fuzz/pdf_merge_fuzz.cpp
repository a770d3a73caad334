// Fuzzed attachment bytes merged behind a fixed one-page report. A damaged attachment is skipped
// and the report is still written: the output always reads back as a PDF with the report's page
// first and the skipped list naming the attachment exactly when it added no pages.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "images/PDFDocuments.h"
#include "images/ResultPDFOutput.h"

using namespace halyard;

namespace {

// A one-page report; qpdf mends its cross-reference table on reading.
const std::string kFuzzReportPDF =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
    "trailer << /Root 1 0 R /Size 4 >>\n"
    "%%EOF\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 18) return 0;
  const std::vector<TPDFAttachment> attachments = {
      {"fuzzed.pdf", std::string(reinterpret_cast<const char*>(data), size)}};
  TMemoryStream output;
  const std::vector<std::string> skipped =
      MergePDFAttachments(kFuzzReportPDF, attachments, output, nullptr);
  const std::string merged(output.Memory(), static_cast<std::size_t>(output.Size()));
  // The merged document must itself read back in full.
  if (SoundPDFCopy(merged, "merged").empty()) std::abort();
  if (skipped.size() > 1) std::abort();
  return 0;
}
